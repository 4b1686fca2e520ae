/*
 * Holds the one current session in a global pointer, set by the constructor and cleared by the
 * destructor, through which PC reaches the session's machine.
 */
#include "platform/sessioncore.h"

#include <cassert>
#include <cstdio>
#include <cstdlib>

namespace sessioncore_detail {

SessionCore* current = nullptr;

void NoSession() {
  std::fputs("oporplan: a unit was used without a session\n", stderr);
  std::abort();
}

}  // namespace sessioncore_detail

using sessioncore_detail::current;

SessionCore::SessionCore(std::unique_ptr<pc::Machine> machine) : machine_(std::move(machine)) {
  assert(current == nullptr && "one session at a time");
  current = this;
}

SessionCore::~SessionCore() {
  // A session that is not the current one leaves the pointer alone.
  if (current == this) current = nullptr;
}

bool HasSession() { return current != nullptr; }

namespace pc {

Machine& PC() { return CurrentSessionCore().machine(); }
bool HasPC() { return HasSession(); }

}  // namespace pc
