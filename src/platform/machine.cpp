/*
 * Builds the emulated PC from its configuration, keeps its window up to date and lets time pass
 * for the program. FromEnvironment turns the OPORPLAN_* variables into a configuration, and the
 * constructor starts the devices from it, then the backend, then the input script. After that,
 * polls and waits come through Pump, which takes in host events, and Present, which compares the
 * generation counters of display and mouse with the last shown ones and redraws only on a
 * difference. Closing the window and holding the last text screen share the flags closed_ and
 * holding_.
 */
#include "platform/machine.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>

#include "platform/backend.h"
#include "platform/picture.h"
#include "platform/programdirs.h"
#include "platform/script.h"

namespace pc {

namespace {

// Steady host time, independent of the emulated clock, so a virtual clock or a change of the
// host's date does not disturb frame pacing and deadlines.
int64_t RealMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A number of kilobytes 0..max, nothing else around it.
std::optional<long> ParseKb(const char* text, long max) {
  char* end = nullptr;
  // "640k" stops at the k and is refused; a number too big for long comes back as LONG_MAX and
  // fails the test against max.
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < 0 || v > max) return std::nullopt;
  return v;
}

}  // namespace

Machine::Machine(const MachineConfig& cfg) : cfg_(cfg) {
  if (cfg_.virtualClock)
    clock.StartVirtual(cfg_.clockStart);
  else
    clock.StartReal();
  display.SetTextMode();
  mouse.Init(cfg_.mouse);
  console.Init(stdout, isatty(STDOUT_FILENO) == 1);
  heap.Init(cfg_.heapKb * 1024);
  heap.AttachRunTime(&runtime);
  xms.Init(cfg_.xmsKb);
  dos.SetProgramName(cfg_.programName);
  if (!cfg_.programDir.empty()) dos.SetProgramDir(cfg_.programDir);
  dos.SetShareDir(cfg_.shareDir);
  // A window keeps the last text screen until a key, as the monitor of a PC would.
  runtime.BeforeEnd() = [this](int) {
    // The program is over: its connection is free for the next one at once.
    net.Close();
    HoldTextScreen();
  };
  runtime.FlushOutput() = [this] { console.Flush(); };
  // A network that cannot be opened is only reported: the machine goes on without a connection and
  // Error() stays empty.
  if (!cfg_.netDir.empty() && !net.Open(cfg_.netDir, cfg_.login)) {
    std::fprintf(stderr, "oporplan: no network: %s\n", net.State().openError.c_str());
    std::fflush(stderr);
  }
  // SIGINT is Ctrl-Break, SIGFPE the divide error; the newest machine receives them.
  runtime.InstallSignals();

  if (cfg_.headless) {
    backend_ = MakeHeadlessBackend();
  } else {
    std::string error;
    // Gets the machine while its constructor is still running: the devices exist by now, but
    // backend_ is still null, so Pump and SetTone do nothing until this returns.
    backend_ = MakeWindowBackend(*this, cfg_.programName, error);
    if (!backend_) {
      error_ = {"oporplan: cannot open a window: " + error +
                    "\nSet OPORPLAN_VIDEO=headless to run without one.",
                1};
      return;
    }
  }
  if (!cfg_.inputScript.empty()) {
    std::string error;
    auto s = InputScript::Load(cfg_.inputScript, error);
    if (!s) {
      error_ = {error, 2};
      return;
    }
    SetScript(std::move(s));
  }
}

// Defined here because the header only declares Backend and InputScript, and unique_ptr needs the
// complete types to delete them.
Machine::~Machine() = default;

void Machine::SetScript(std::unique_ptr<InputScript> s) {
  script_ = std::move(s);
  if (script_) {
    script_->PlayOn(*this);
    script_->SetShotsDir(cfg_.shotsDir);
    script_->ApplyLeadingFlags(keyboard);
  }
}

EnvironmentConfig Machine::FromEnvironment(const char* argv0) {
  EnvironmentConfig env;
  MachineConfig& cfg = env.cfg;
  // Returns a copy of env with the error set, so the first bad variable ends the reading with exit
  // code 2.
  auto invalid = [&env](const char* name, const char* value) {
    env.error = {std::string("oporplan: ") + name + "=" + value + " is not a valid setting", 2};
    return env;
  };
  const char* v;
  cfg.headless = false;
  // A variable set to an empty string counts as unset, here and for the other settings below.
  if ((v = std::getenv("OPORPLAN_VIDEO")) && *v) {
    if (std::strcmp(v, "headless") == 0)
      cfg.headless = true;
    else if (std::strcmp(v, "window") != 0)
      return invalid("OPORPLAN_VIDEO", v);
  }
  cfg.virtualClock = false;
  if ((v = std::getenv("OPORPLAN_CLOCK")) && *v) {
    if (!Clock::Parse(v, cfg.clockStart)) return invalid("OPORPLAN_CLOCK", v);
    cfg.virtualClock = true;
  }
  if ((v = std::getenv("OPORPLAN_MOUSE")) && *v) {
    if (std::strcmp(v, "none") == 0)
      cfg.mouse = false;
    else if (std::strcmp(v, "present") != 0)
      return invalid("OPORPLAN_MOUSE", v);
  }
  if ((v = std::getenv("OPORPLAN_HEAP_KB")) && *v) {
    const std::optional<long> kb = ParseKb(v, 65535);
    if (!kb || *kb < 1) return invalid("OPORPLAN_HEAP_KB", v);
    cfg.heapKb = static_cast<std::size_t>(*kb);
  }
  if ((v = std::getenv("OPORPLAN_XMS_KB")) && *v) {
    const std::optional<long> kb = ParseKb(v, 65535);
    if (!kb) return invalid("OPORPLAN_XMS_KB", v);
    cfg.xmsKb = static_cast<uint32_t>(*kb);
  }
  if ((v = std::getenv("OPORPLAN_INPUT")) && *v) cfg.inputScript = v;
  if ((v = std::getenv("OPORPLAN_SHOTS")) && *v) cfg.shotsDir = v;
  if ((v = std::getenv("OPORPLAN_NET_DIR")) && *v) cfg.netDir = v;
  if ((v = std::getenv("OPORPLAN_LOGIN")) && *v) cfg.login = v;

  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec && argv0) exe = std::filesystem::absolute(argv0, ec);
  // With no path to the executable the directories stay empty, and this is not an error.
  if (exe.empty()) return env;
  ProgramDirs dirs = FindProgramDirs(exe.parent_path().string(), std::getenv("XDG_DATA_HOME"),
                                     std::getenv("HOME"));
  if (!dirs.error.empty()) {
    env.error = {"oporplan: no directory for the user's files: " + dirs.error, 1};
    return env;
  }
  cfg.programDir = dirs.programDir;
  cfg.shareDir = dirs.shareDir;
  cfg.exeDir = dirs.exeDir;
  cfg.sysConfDir = dirs.sysConfDir;
  return env;
}

void Machine::Pump(int waitMs) {
  if (backend_) backend_->Pump(waitMs);
}

void Machine::PlayScriptAtPoll(bool queueEmpty) {
  if (script_) script_->AtKeyboardPoll(queueEmpty);
}

void Machine::SetTone(int hz) {
  if (backend_) backend_->SetTone(hz);
}

void Machine::Present(bool force) {
  const uint64_t mouseGen = mouse.State().generation;
  const bool cursor = mouse.Visible();
  // Pointer movement counts only while the cursor is visible; showing or hiding it is a change by
  // itself.
  const bool changed = display.Generation() != shownDisplayGen_ || cursor != shownCursor_ ||
                       (cursor && mouseGen != shownMouseGen_);
  if (!changed && !force) return;
  if (!backend_ || !backend_->IsWindow()) {
    shownDisplayGen_ = display.Generation();
    shownMouseGen_ = mouseGen;
    shownCursor_ = cursor;
    return;
  }
  const int64_t now = RealMs();
  // Leaves the shown generations as they were, so a change that comes 5 ms after the last picture
  // stays pending and a later call draws it.
  if (!force && now - lastShowMs_ < 16) return;  // at most about 60 a second
  lastShowMs_ = now;
  // Must be worked out before the shown values are overwritten below.
  const bool cursorChanged = cursor != shownCursor_ || mouseGen != shownMouseGen_;
  shownDisplayGen_ = display.Generation();
  shownMouseGen_ = mouseGen;
  shownCursor_ = cursor;
  UpdateFrame(*this, frame_, cursorChanged);
  backend_->Show(frame_.picture, frame_.runs);
  ++presents_;
}

void Machine::Delay(int ms) {
  runtime.ServiceInterrupts();
  if (ms <= 0) {
    Pump(0);
    Present();
    return;
  }
  if (clock.IsVirtual()) {
    clock.Advance(ms);
    Pump(0);
    Present();
    return;
  }
  // Pump may return early on a host event, so the time left is taken from the deadline each round.
  // Undisturbed, 25 ms become waits of about 10, 10 and 5, with interrupts and the picture served
  // in between.
  const int64_t deadline = RealMs() + ms;
  for (;;) {
    Present();
    const int64_t left = deadline - RealMs();
    if (left <= 0) break;
    Pump(static_cast<int>(std::min<int64_t>(left, 10)));
    runtime.ServiceInterrupts();
  }
}

bool Machine::Screenshot(const std::string& hostPath) {
  return WritePng(ComposePicture(*this), hostPath);
}

void Machine::HoldTextScreen() {
  // A played script has nobody at the keyboard to let the window go.
  if (!backend_ || !backend_->IsWindow() || display.InGraphics() || closed_ || script_) return;
  console.Flush();
  // Forced, since the 16 ms limit could otherwise hold back the program's last output.
  Present(true);
  holding_ = true;
  // Keys typed before the end must not dismiss the screen. The buttons are compared with their
  // state at this point, so releasing one that was held ends the wait too.
  keyboard.State().queue.clear();
  const int buttons = mouse.State().buttons;
  while (!closed_ && keyboard.State().queue.empty() && mouse.State().buttons == buttons) {
    Pump(50);
    runtime.ServiceInterrupts();  // Ctrl-C from the terminal ends the wait
    Present();
  }
  holding_ = false;
}

void Machine::WindowClosed() {
  // Set first: it ends a running hold loop, and a later HoldTextScreen returns at once. During a
  // hold nothing more is done, as the program is already ending.
  closed_ = true;
  if (holding_) return;
  if (display.State().closeHook) {
    display.State().closeHook();
    return;
  }
  runtime.Halt(0);
}

}  // namespace pc
