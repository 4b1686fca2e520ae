#pragma once
// A session as tests, benchmarks and fuzz runs want it: headless, a virtual clock, P: and
// the temporary directories in a sandbox, the console written to a file of the sandbox's,
// the modules started up to a given one and graphics on in a given mode.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/machine.h"
#include "support/sandbox.h"
#include "trainer/session.h"

namespace support {

struct SessionSetup {
  std::size_t heapKb = 400;
  uint32_t xmsKb = 16384;
  bool mouse = true;
  pc::DosDateTime clock{2026, 12, 22, 2, 9, 5, 7, 43};
  const char* upTo = "";    // the last module started: "" the toolkit's, nullptr none
  int graphicsMode = -1;    // a VGA mode graphics is switched on in; -1 text
  std::function<void(pc::MachineConfig&)> configure;  // last changes to the machine's
  std::function<void()> prepare;  // on the new session before any module starts (what a start reads)
};

class TestSession {
 public:
  TestSession(const Sandbox& box, const SessionSetup& setup = {});
  ~TestSession();
  TestSession(const TestSession&) = delete;
  TestSession& operator=(const TestSession&) = delete;

  Session& S() { return *session_; }
  pc::Machine& M() { return session_->machine(); }

  // Plays a script of user input (the script's own syntax); a script used up while the
  // program still asks for input ends the process, so each gives all it needs. Returns the
  // parser's error, empty when the script was taken.
  std::string Play(std::string_view script);

  // Pixels of the active page.
  int W() { return M().display.Width(); }
  uint8_t Px(int x, int y) { return M().display.Active()[y * W() + x]; }
  // What the console wrote so far.
  std::string ConsoleOut();

 private:
  fs::path consolePath_;
  std::FILE* console_ = nullptr;
  std::unique_ptr<Session> session_;
};

// A session in a sandbox of its own, for benchmarks and fuzz runs (tests have SessionTest).
struct SandboxSession {
  SandboxSession(std::string_view name, const SessionSetup& setup = {})
      : box(name), session(box, setup) {}
  Sandbox box;
  TestSession session;
};

}  // namespace support
