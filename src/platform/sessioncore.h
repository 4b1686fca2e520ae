#pragma once
// One run of the program, or one test case: the emulated PC and the state of every unit,
// made together and gone together. Each layer's part of the session derives from the part
// of the layer below it and adds its units' states; the whole session (trainer/session.h)
// is the only kind ever made, so a layer reaches its own part by a cast of the current one.
#include <memory>

#include "platform/machine.h"

class SessionCore {
 public:
  SessionCore(const SessionCore&) = delete;
  SessionCore& operator=(const SessionCore&) = delete;

  pc::Machine& machine() { return *machine_; }

 protected:
  // Becomes the current session; only one exists at a time.
  explicit SessionCore(std::unique_ptr<pc::Machine> machine);
  virtual ~SessionCore();

 private:
  std::unique_ptr<pc::Machine> machine_;
};

namespace sessioncore_detail {
extern SessionCore* current;  // not unit state: which session the units work for
[[noreturn]] void NoSession();
}  // namespace sessioncore_detail

bool HasSession();
// Asserts that a session exists. Inline: every unit's state is reached through it.
inline SessionCore& CurrentSessionCore() {
  if (sessioncore_detail::current == nullptr) [[unlikely]]
    sessioncore_detail::NoSession();
  return *sessioncore_detail::current;
}

// A layer's part of the current session: Current<MemoryPart>().vmm.
template <class Part>
Part& Current() {
  return static_cast<Part&>(CurrentSessionCore());
}
