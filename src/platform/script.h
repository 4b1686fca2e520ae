#pragma once
// The input script (OPORPLAN_INPUT): user input played to the program, one command a line.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"
#include "platform/keyboard.h"

namespace pc {

enum class ScriptOp { Key, Type, Mouse, Press, Release, Click, Flag, Wait, Shot, Clock, Idle };
// Keys that give no pair but reach the run time.
enum class SpecialKey { None, Pause, AltPause, CtrlBreak };

struct ScriptCommand {
  ScriptOp op = ScriptOp::Key;
  int line = 0;
  KeyPair key;
  SpecialKey special = SpecialKey::None;
  int count = 1;       // key: repetitions
  std::string text;    // type: CP866 characters; shot: the file name
  int x = 0, y = 0;    // mouse, click
  int button = 1;      // press, release, click: 1 left, 2 right, 4 middle
  uint8_t flag = 0;    // flag: the shift-flags bit
  bool on = false;
  int ms = 0;          // wait, idle
  DosDateTime at{};    // clock
};

// A script is typed by hand: a longer line, or a longer file, is a mistake (or a device
// such as /dev/zero) and is refused before it fills memory.
inline constexpr std::size_t kScriptLineMax = 64 * 1024;
inline constexpr std::size_t kScriptSizeMax = 16 * 1024 * 1024;

// Parses a script; false with "input script line N: reason" in error.
bool ParseScript(std::string_view text, std::vector<ScriptCommand>& out, std::string& error);
// A key name of the script (Enter, Alt-X, F10, -72, 166, ...); false when unknown.
bool ParseKeyName(std::string_view name, KeyPair& key, SpecialKey& special);

class Machine;

class InputScript {
 public:
  explicit InputScript(std::vector<ScriptCommand> commands);
  // The machine it plays to (Machine::SetScript says so).
  void PlayOn(Machine& m) { m_ = &m; }
  // Reads and parses a script file; nullptr with the reason in error.
  static std::unique_ptr<InputScript> Load(const std::string& path, std::string& error);

  void SetShotsDir(std::string dir) { shotsDir_ = std::move(dir); }
  // The flag lines at the very top are in force from the start.
  void ApplyLeadingFlags(Keyboard& kb);

  // A keyboard poll: takes the next command if it may be taken now.
  void AtKeyboardPoll(bool queueEmpty);
  // A read of the mouse state (before the state is read).
  void AtMouseRead();
  // The program has read the mouse state: a change made before is seen.
  void MouseSeen();

  // How long a command may wait to be taken, in real milliseconds (tests shorten it).
  int64_t stallLimitMs = 10000;
  // The line of the next command, 0 when the script is used up.
  int NextLine() const;
  bool UsedUp() const;

 private:
  bool Busy();                       // a command is still under way
  bool TakeKeyboard(const ScriptCommand& c);
  void TakeMouse(const ScriptCommand& c);
  void Blocked(bool queueEmpty);     // the program asked, nothing could be given
  void Progress();
  [[noreturn]] void End(int code, const std::string& message);

  Machine* m_ = nullptr;
  std::vector<ScriptCommand> cmds_;
  std::size_t next_ = 0;
  int repeatsLeft_ = 0;             // key xN: keys still to give
  std::size_t typed_ = 0;           // type: characters given
  bool mouseUnseen_ = false;        // a mouse change waits to be read
  int mouseLine_ = 0;               // the line that made it
  bool releasePending_ = false;     // click: the release is due at a later read
  int clickButton_ = 0;
  int64_t waitUntilProgramMs_ = -1; // wait
  int64_t idleUntilRealMs_ = -1;    // idle
  int64_t blockedSinceMs_ = -1;     // real time of the first ask that got nothing
  std::string shotsDir_;
};

}  // namespace pc
