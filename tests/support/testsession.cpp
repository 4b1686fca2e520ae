#include "support/testsession.h"

#include <vector>

#include "graphics/bgi.h"
#include "platform/script.h"

namespace support {

TestSession::TestSession(const Sandbox& box, const SessionSetup& setup)
    : consolePath_(box.Root() / "console.out") {
  pc::MachineConfig cfg;
  cfg.headless = true;
  cfg.virtualClock = true;
  cfg.clockStart = setup.clock;
  cfg.heapKb = setup.heapKb;
  cfg.xmsKb = setup.xmsKb;
  cfg.mouse = setup.mouse;
  cfg.programDir = box.Prog().string();
  if (setup.configure) setup.configure(cfg);
  session_ = Session::Make(cfg);
  M().dos.SetHostTemp(box.CTemp().string());  // C:\TEMP stays inside the sandbox too
  // So do the current directories, which the machine takes from the folder the test was
  // started in: a TEMP that cannot be written falls back to the current directory.
  M().dos.ChDir("C:\\TEMP");
  M().dos.ChDir("P:\\");
  console_ = std::fopen(consolePath_.c_str(), "w");
  if (console_ != nullptr) M().console.State().out = console_;
  M().console.State().ansi = false;
  if (setup.prepare) setup.prepare();
  if (setup.upTo == nullptr) {
  } else if (*setup.upTo == '\0') {
    session_->StartToolkit();
  } else {
    session_->StartUpTo(setup.upTo);
  }
  if (setup.graphicsMode >= 0) {
    int driver = VGA, mode = setup.graphicsMode;
    grInit(driver, mode, "P:\\");
  }
}

TestSession::~TestSession() {
  // The session goes first, because its console still points at this file.
  session_.reset();
  if (console_ != nullptr) std::fclose(console_);
}

std::string TestSession::Play(std::string_view script) {
  std::vector<pc::ScriptCommand> cmds;
  std::string error;
  // An empty result means success, so a failure without a message needs a text.
  if (!pc::ParseScript(script, cmds, error)) return error.empty() ? "bad script" : error;
  M().SetScript(std::make_unique<pc::InputScript>(std::move(cmds)));
  return {};
}

std::string TestSession::ConsoleOut() {
  // Output still buffered would be missing when the file is read by path.
  if (console_ != nullptr) std::fflush(console_);
  return ReadHostFile(consolePath_);
}

}  // namespace support
