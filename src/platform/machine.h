#pragma once
// The emulated PC. One Machine owns the devices; tests create one per case.
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/console.h"
#include "platform/display.h"
#include "platform/dos.h"
#include "platform/heap.h"
#include "platform/keyboard.h"
#include "platform/mousedrv.h"
#include "platform/netshell.h"
#include "platform/picture.h"
#include "platform/runtime.h"
#include "platform/speaker.h"
#include "platform/xms.h"

namespace pc {

struct MachineConfig {
  bool headless = true;
  bool virtualClock = true;
  DosDateTime clockStart{2026, 12, 22, 2, 9, 0, 0, 0};
  std::size_t heapKb = 400;
  uint32_t xmsKb = 16384;
  bool mouse = true;
  std::string programDir;   // host directory of P:; empty = the executable's directory
  std::string shareDir;     // installed files read through P: ("" none)
  std::string exeDir;       // the executable's own directory ("" = programDir)
  std::string sysConfDir;   // the system's settings directory ("" none)
  std::string inputScript;  // OPORPLAN_INPUT
  std::string shotsDir;     // OPORPLAN_SHOTS
  std::string programName = "OPORPLAN";
  std::string netDir;       // OPORPLAN_NET_DIR: the network shell's shared directory
  std::string login;        // OPORPLAN_LOGIN (UTF-8); empty: the user's login name
};

// Why the program cannot start as asked: the text it prints on standard error and the code
// it ends with. None: exit code 0.
struct StartError {
  std::string message;
  int exitCode = 0;
  explicit operator bool() const { return exitCode != 0; }
};

// The configuration the program's environment asks for, or what is wrong with it.
struct EnvironmentConfig {
  MachineConfig cfg;
  StartError error;
};

class Backend;  // window or headless presentation, inside the platform
class InputScript;

class Machine {
 public:
  explicit Machine(const MachineConfig& cfg);
  ~Machine();
  Machine(const Machine&) = delete;
  Machine& operator=(const Machine&) = delete;

  // The configuration the program's environment asks for (OPORPLAN_* variables, the
  // program's directories).
  static EnvironmentConfig FromEnvironment(const char* argv0);

  const MachineConfig& Config() const { return cfg_; }
  // What kept the machine from being made as configured (no window, an input script that
  // cannot be read); such a machine is not to be run.
  const StartError& Error() const { return error_; }
  // The devices that work with others of the machine are given it.
  Clock clock;
  Display display{*this};
  Keyboard keyboard{*this};
  MouseDriver mouse{*this};
  Speaker speaker{*this};
  Console console{*this};
  Dos dos{*this};
  Heap heap;
  Xms xms;
  RunTime runtime;
  NetShell net;

  // Presents the visual page (mouse cursor on top) if something changed and enough time
  // passed; called by polls and waits.
  void Present(bool force = false);
  // How many pictures went to the window so far.
  uint64_t PresentCount() const { return presents_; }
  // The picture the window shows and the rows the last present redid.
  const ShownFrame& Shown() const { return frame_; }
  // Sleeps and pumps events (real clock) or advances the virtual clock.
  void Delay(int ms);
  // Writes the visible screen with the cursor at the mode's own resolution as PNG.
  bool Screenshot(const std::string& hostPath);

  // Handles waiting host events (window, keys, mouse); waits up to waitMs for the first.
  void Pump(int waitMs);
  // A keyboard poll: the input script, if one plays, may take its next command.
  void PlayScriptAtPoll(bool queueEmpty);
  // The speaker's square wave on the audio device (0: silence).
  void SetTone(int hz);
  // At process end: while the text console is shown in a window, keeps it open until a
  // key, a click or closing the window. Returns at once headless, in graphics mode or
  // while an input script plays.
  void HoldTextScreen();
  // The window was closed: the display's close hook, or the end of the process with 0.
  void WindowClosed();

  Backend* backend() { return backend_.get(); }
  InputScript* script() { return script_.get(); }
  // Tests: play a script without the environment.
  void SetScript(std::unique_ptr<InputScript> s);

 private:
  MachineConfig cfg_;
  StartError error_;
  uint64_t shownDisplayGen_ = ~0ull, shownMouseGen_ = ~0ull;
  bool shownCursor_ = false;
  int64_t lastShowMs_ = -1000;
  uint64_t presents_ = 0;
  ShownFrame frame_;
  bool holding_ = false, closed_ = false;
  std::unique_ptr<Backend> backend_;
  std::unique_ptr<InputScript> script_;
};

// The machine of the current session (platform/sessioncore.cpp), for the units above that
// have no machine of their own to pass; aborts without a session.
Machine& PC();
bool HasPC();

}  // namespace pc
