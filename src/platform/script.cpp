/*
 * Turns the text of an input script into commands and plays them to the program as it asks for
 * input. ParseScript cuts the text into lines, finds each command word in a table and lets that
 * row's parser fill a ScriptCommand; Load reads a file and passes its text through the same way.
 * Playback has no thread: after the leading flags it moves only inside AtKeyboardPoll and
 * AtMouseRead, which share next_, the deadlines and the unseen mouse change. PlayOn must come
 * before the first of these calls, since they use m_ unchecked. The process ends with 124 when the
 * script is used up, 125 when it stalls and 2 when a screenshot fails.
 */
#include "platform/script.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <thread>

#include "platform/cp866.h"
#include "platform/keymap.h"
#include "platform/machine.h"

namespace pc {

namespace {

// The steady clock does not follow changes of the system time, so stall and idle times cannot
// jump. It is separate from the machine's clock, which may be virtual.
int64_t RealMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string Lower(std::string_view s) {
  std::string r(s);
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

// The whole string must be the number: "12x" fails because p stops at the x. A leading minus is
// taken; a plus, a blank, an empty string or an overflow is refused. On failure out keeps its
// value.
bool ParseInt(std::string_view s, int lo, int hi, int& out) {
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || v < lo || v > hi) return false;
  out = v;
  return true;
}

bool IsMouseOp(ScriptOp op) {
  return op == ScriptOp::Mouse || op == ScriptOp::Press || op == ScriptOp::Release ||
         op == ScriptOp::Click;
}

// The values are single bits, because TakeMouse combines them with the buttons already held.
bool ParseButton(std::string_view s, int& b) {
  std::string l = Lower(s);
  if (l == "left") b = 1;
  else if (l == "right") b = 2;
  else if (l == "middle") b = 4;
  else return false;
  return true;
}

struct BaseKey {
  const char* name;
  int hid;
};
// f11 and f12 stand here because HidOfBase works out only f1 to f10 by adding to kHidF1.
constexpr BaseKey kBaseKeys[] = {
    {"enter", kHidEnter}, {"esc", kHidEsc},     {"tab", kHidTab},     {"backspace", kHidBackspace},
    {"space", kHidSpace}, {"up", kHidUp},       {"down", kHidDown},   {"left", kHidLeft},
    {"right", kHidRight}, {"home", kHidHome},   {"end", kHidEnd},     {"pgup", kHidPgUp},
    {"pgdn", kHidPgDn},   {"ins", kHidInsert},  {"del", kHidDelete},  {"f11", kHidF11},
    {"f12", kHidF12}};

// Expects a lower-case name without modifier prefix and returns 0 when it is unknown.
int HidOfBase(std::string_view name) {
  for (const BaseKey& k : kBaseKeys)
    if (name == k.name) return k.hid;
  if (name.size() >= 2 && name[0] == 'f') {
    int n;
    if (ParseInt(name.substr(1), 1, 10, n)) return kHidF1 + n - 1;
  }
  if (name.size() == 1 && name[0] >= 'a' && name[0] <= 'z') return kHidA + (name[0] - 'a');
  // In HID order the 0 key comes after 9, so it is treated apart: '3' gives kHid1 + 2, '0' gives
  // kHid0.
  if (name.size() == 1 && name[0] >= '0' && name[0] <= '9')
    return name[0] == '0' ? kHid0 : kHid1 + (name[0] - '1');
  return 0;
}

}  // namespace

// Special names are tried first, then numbers, then key names with a prefix. Because numbers come
// before names, "5" is character code 5 and not the digit key, which is reached only with a
// prefix, as in "alt-5".
bool ParseKeyName(std::string_view name, KeyPair& key, SpecialKey& special) {
  special = SpecialKey::None;
  const std::string l = Lower(name);
  if (l == "pause") return special = SpecialKey::Pause, key = {}, true;
  if (l == "alt-pause") return special = SpecialKey::AltPause, key = {}, true;
  if (l == "ctrl-break") return special = SpecialKey::CtrlBreak, key = {}, true;
  int code;
  // A positive number is a character code, a negative one a bare scan code: 166 gives character
  // 166 with the scan ScanOfChar finds, -72 gives character 0 with scan 72. Zero would name
  // neither and is refused.
  if (ParseInt(l, -255, 255, code)) {
    if (code == 0) return false;
    key = code < 0 ? KeyPair{0, static_cast<uint8_t>(-code)}
                   : KeyPair{static_cast<uint8_t>(code), ScanOfChar(static_cast<uint8_t>(code))};
    return true;
  }
  unsigned mods = 0;
  std::string_view base = l;
  // Only one prefix is removed. "ctrl-alt-x" leaves "alt-x", which HidOfBase does not know, so
  // combined modifiers are refused.
  if (base.starts_with("shift-")) mods = kModLShift, base.remove_prefix(6);
  else if (base.starts_with("ctrl-")) mods = kModLCtrl, base.remove_prefix(5);
  else if (base.starts_with("alt-")) mods = kModLAlt, base.remove_prefix(4);
  const int hid = HidOfBase(base);
  if (!hid) return false;
  // The plain space has to be answered here, since the text-key test below would refuse it.
  if (hid == kHidSpace && mods == 0) return key = {32, 0x39}, true;
  // The range test relies on the HID codes of the letters and digits lying together, from A
  // through Z and 1 to 9 up to 0. Shift alone does not make a text key acceptable.
  const bool textKey = hid == kHidSpace || (hid >= kHidA && hid <= kHid0);
  if (textKey && !(mods & (kModLCtrl | kModLAlt))) return false;  // `type` gives characters
  return ExtendedPair(hid, mods, true, key);
}

namespace {

// A command line taken apart: its word and what follows it.
struct CommandLine {
  // The views point into the script text, which must outlive the parsing of the line; what a
  // command keeps is copied into c.
  std::string_view written;            // the command word as written
  std::string word;                    // the same in lower case
  std::string_view rest;               // after the word and one blank
  std::vector<std::string_view> args;  // rest's blank-separated words, up to a comment
};

// Each command's parser fills its fields of c (op and line are set) and returns why the
// line cannot be taken, empty when it can.
using CommandParser = std::string (*)(const CommandLine& l, ScriptCommand& c);

// The rest of the line is the text, blanks and '#' included.
std::string ParseType(const CommandLine& l, ScriptCommand& c) {
  // The text must not be empty: TakeKeyboard reads text[typed_] before it compares typed_ with the
  // length.
  if (l.rest.empty()) return "type needs a text";
  // The loop has no step of its own; DecodeUtf8 moves i past the character it reads.
  for (std::size_t i = 0; i < l.rest.size();) {
    const char32_t u = DecodeUtf8(l.rest, i);
    const int ch = UnicodeToCp866(u);
    // U+FFFD is the Unicode replacement character, so it is refused whatever the conversion gives
    // for it.
    if (ch <= 0 || u == 0xFFFD) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "U+%04X", static_cast<unsigned>(u));
      return std::string("character ") + hex + " cannot be typed";
    }
    c.text.push_back(static_cast<char>(ch));
  }
  return {};
}

std::string ParseKey(const CommandLine& l, ScriptCommand& c) {
  const std::size_t n = l.args.size();
  if (n < 1 || n > 2) return "key needs a key name and an optional xN";
  if (!ParseKeyName(l.args[0], c.key, c.special))
    return "unknown key '" + std::string(l.args[0]) + "'";
  if (n == 2) {
    // The count must be at least 1, because TakeKeyboard counts down to 0 to finish the command
    // and reads 0 as "not started".
    std::string_view r = l.args[1];
    if (r.size() < 2 || (r[0] != 'x' && r[0] != 'X') || !ParseInt(r.substr(1), 1, 10000, c.count))
      return "repetition must be x1 to x10000, not '" + std::string(r) + "'";
  }
  return {};
}

// mouse X Y, click X Y [button].
std::string ParsePosition(const CommandLine& l, ScriptCommand& c) {
  const std::size_t n = l.args.size();
  // Only click takes a third word. Without it c.button keeps its default 1, the left button.
  const std::size_t maxArgs = c.op == ScriptOp::Click ? 3 : 2;
  if (n < 2 || n > maxArgs) return l.word + " needs X Y" + (maxArgs == 3 ? " [button]" : "");
  if (!ParseInt(l.args[0], 0, 4095, c.x) || !ParseInt(l.args[1], 0, 4095, c.y))
    return "bad screen position";
  if (n == 3 && !ParseButton(l.args[2], c.button)) return "button must be left, right or middle";
  return {};
}

// press and release.
std::string ParseButtonCommand(const CommandLine& l, ScriptCommand& c) {
  if (l.args.size() != 1 || !ParseButton(l.args[0], c.button))
    return l.word + " needs a button: left, right or middle";
  return {};
}

struct ShiftFlagName {
  std::string_view name;
  uint8_t flag;
};
constexpr ShiftFlagName kShiftFlags[] = {
    {"insert", kInsert}, {"capslock", kCapsLock}, {"numlock", kNumLock}, {"scrolllock", kScrollLock}};

std::string ParseFlag(const CommandLine& l, ScriptCommand& c) {
  if (l.args.size() != 2) return "flag needs a name and on or off";
  const std::string f = Lower(l.args[0]), v = Lower(l.args[1]);
  const auto known = std::find_if(std::begin(kShiftFlags), std::end(kShiftFlags),
                                  [&](const ShiftFlagName& k) { return k.name == f; });
  if (known == std::end(kShiftFlags)) return "unknown flag '" + std::string(l.args[0]) + "'";
  c.flag = known->flag;
  if (v != "on" && v != "off") return "flag value must be on or off";
  c.on = v == "on";
  return {};
}

// wait and idle.
std::string ParseMilliseconds(const CommandLine& l, ScriptCommand& c) {
  // The upper limit is one day, 24 * 3600 * 1000 ms, and fits an int.
  if (l.args.size() != 1 || !ParseInt(l.args[0], 0, 86400000, c.ms))
    return l.word + " needs milliseconds (0 to 86400000)";
  return {};
}

std::string ParseShot(const CommandLine& l, ScriptCommand& c) {
  if (l.args.size() != 1) return "shot needs a file name";
  // Words gives no empty words, so name[0] exists. The length test must stand before the substr,
  // whose start would wrap round for a name under four characters; 5 is one character and ".png".
  const std::string name(l.args[0]);
  // A plain file name only: the script must not write outside the shots directory.
  if (name.find_first_of("/\\") != std::string::npos || name[0] == '.' || name.size() < 5 ||
      Lower(name.substr(name.size() - 4)) != ".png")
    return "shot needs a plain file name ending in .png";
  c.text = name;
  return {};
}

std::string ParseClock(const CommandLine& l, ScriptCommand& c) {
  if (l.args.size() != 1) return "clock needs YYYY-MM-DDTHH:MM:SS.cc";
  // The copy gives Parse a string with a closing NUL, which a view into the line does not have.
  const std::string t(l.args[0]);
  if (!Clock::Parse(t.c_str(), c.at)) return "bad time '" + t + "'";
  return {};
}

struct Command {
  std::string_view word;
  ScriptOp op;
  CommandParser parse;
  bool wholeRest;  // the rest of the line is one text, not words
};
// The words must be in lower case, as the lookup compares them with the lowered command word. A
// new op also needs its case in TakeKeyboard, or in both IsMouseOp and TakeMouse.
constexpr Command kCommands[] = {
    {"key", ScriptOp::Key, ParseKey, false},
    {"type", ScriptOp::Type, ParseType, true},
    {"mouse", ScriptOp::Mouse, ParsePosition, false},
    {"click", ScriptOp::Click, ParsePosition, false},
    {"press", ScriptOp::Press, ParseButtonCommand, false},
    {"release", ScriptOp::Release, ParseButtonCommand, false},
    {"flag", ScriptOp::Flag, ParseFlag, false},
    {"wait", ScriptOp::Wait, ParseMilliseconds, false},
    {"idle", ScriptOp::Idle, ParseMilliseconds, false},
    {"shot", ScriptOp::Shot, ParseShot, false},
    {"clock", ScriptOp::Clock, ParseClock, false},
};

// Blank-separated words; a '#' after a blank starts a comment.
std::vector<std::string_view> Words(std::string_view rest) {
  std::vector<std::string_view> args;
  for (std::size_t i = 0; i < rest.size();) {
    std::size_t s = rest.find_first_not_of(" \t", i);
    if (s == std::string_view::npos) break;
    // Only a '#' that begins a word ends the list: "Enter x3 # go" gives "Enter" and "x3", while
    // "a#b" stays one word.
    if (rest[s] == '#') break;
    std::size_t e = rest.find_first_of(" \t", s);
    if (e == std::string_view::npos) e = rest.size();
    args.push_back(rest.substr(s, e - s));
    i = e;
  }
  return args;
}

// One line that is neither blank nor a comment, its leading blanks gone: the command into
// c, or why not.
std::string ParseCommandLine(std::string_view line, ScriptCommand& c) {
  CommandLine l;
  const std::size_t we = line.find_first_of(" \t");
  l.written = line.substr(0, we);
  l.word = Lower(l.written);
  // Just one blank is dropped, so "type" followed by two blanks and "a" types a blank and then
  // "a".
  l.rest = we == std::string_view::npos ? std::string_view{} : line.substr(we + 1);
  const auto command = std::find_if(std::begin(kCommands), std::end(kCommands),
                                    [&](const Command& k) { return k.word == l.word; });
  if (command == std::end(kCommands)) return "unknown command '" + std::string(l.written) + "'";
  if (!command->wholeRest) l.args = Words(l.rest);
  // op must be set before the parser runs, since ParsePosition reads it to tell click from mouse.
  c.op = command->op;
  return command->parse(l, c);
}

}  // namespace

// Stops at the first bad line; out then still holds the commands of the lines before it, so a
// caller must go by the result.
bool ParseScript(std::string_view text, std::vector<ScriptCommand>& out, std::string& error) {
  out.clear();
  int lineNo = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    std::size_t eol = text.find('\n', pos);
    if (eol == std::string_view::npos) eol = text.size();
    std::string_view line = text.substr(pos, eol - pos);
    // For a last line without a line end this goes one past the size, which ends the loop. A
    // closing line end does not count as a further empty line.
    pos = eol + 1;
    ++lineNo;
    // The CR goes before the length is measured, so a file with CR LF line ends has the same
    // limit.
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (line.size() > kScriptLineMax) {
      error = "input script line " + std::to_string(lineNo) + ": longer than " +
              std::to_string(kScriptLineMax) + " bytes";
      return false;
    }
    const std::size_t b = line.find_first_not_of(" \t");
    if (b == std::string_view::npos || line[b] == '#') continue;
    ScriptCommand c;
    // Blank and comment lines are counted too, so the number is the one an editor shows.
    c.line = lineNo;
    const std::string why = ParseCommandLine(line.substr(b), c);
    if (!why.empty()) {
      error = "input script line " + std::to_string(lineNo) + ": " + why;
      return false;
    }
    out.push_back(std::move(c));
  }
  return true;
}

InputScript::InputScript(std::vector<ScriptCommand> commands) : cmds_(std::move(commands)) {}

std::unique_ptr<InputScript> InputScript::Load(const std::string& path, std::string& error) {
  // Plain C files: the browser build carries no stream library for this one read.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> in(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!in) {
    error = "input script " + path + ": cannot be read";
    return nullptr;
  }
  // Read in pieces and stopped at the first line too long, so that an endless file without
  // line ends costs one line's worth of memory.
  std::string text;
  // lineStart and lines describe the line still open at the end of what has been read; they carry
  // over from one piece to the next.
  std::size_t lineStart = 0;
  int lines = 1;
  char buf[16384];
  while (const std::size_t got = std::fread(buf, 1, sizeof buf, in.get())) {
    const std::size_t from = text.size();
    text.append(buf, got);
    for (std::size_t i = from; i < text.size(); ++i)
      if (text[i] == '\n') {
        lineStart = i + 1;
        ++lines;
      }
    // Only the open line is measured here. A too long line that was closed within this piece is
    // left to ParseScript.
    if (text.size() - lineStart > kScriptLineMax + 1) {  // room for a CR before the LF
      error = "input script line " + std::to_string(lines) + ": longer than " +
              std::to_string(kScriptLineMax) + " bytes";
      return nullptr;
    }
    if (text.size() > kScriptSizeMax) {
      error = "input script " + path + ": longer than " + std::to_string(kScriptSizeMax) + " bytes";
      return nullptr;
    }
  }
  // A folder opens but does not read: no script rather than an empty one.
  if (std::ferror(in.get())) {
    error = "input script " + path + ": cannot be read";
    return nullptr;
  }
  std::vector<ScriptCommand> cmds;
  if (!ParseScript(text, cmds, error)) return nullptr;
  return std::make_unique<InputScript>(std::move(cmds));
}

// Takes the flags by moving next_, so playback does not apply them again. It stops at the first
// other command; a flag line after that waits its turn in TakeKeyboard.
void InputScript::ApplyLeadingFlags(Keyboard& kb) {
  while (next_ < cmds_.size() && cmds_[next_].op == ScriptOp::Flag) {
    const ScriptCommand& c = cmds_[next_++];
    if (c.on) kb.ShiftFlags() |= c.flag;
    else kb.ShiftFlags() &= static_cast<uint8_t>(~c.flag);
  }
}

int InputScript::NextLine() const { return next_ < cmds_.size() ? cmds_[next_].line : 0; }

// The end of the list is not enough: a closing wait or idle has already moved next_ on while its
// deadline still runs.
bool InputScript::UsedUp() const {
  return next_ >= cmds_.size() && !releasePending_ && waitUntilProgramMs_ < 0 &&
         idleUntilRealMs_ < 0;
}

// The program's output is let out first, so the message follows it. _Exit runs no destructors or
// exit functions and need not flush the C streams, hence the flushes by hand.
void InputScript::End(int code, const std::string& message) {
  if (m_ != nullptr) m_->console.Flush();
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", message.c_str());
  std::fflush(stderr);
  std::_Exit(code);
}

void InputScript::Progress() { blockedSinceMs_ = -1; }

// The first fruitless ask only notes the time; a later one ends the process once the limit has
// passed. With the default 10000 ms, a block noted at 5000 ends at the first ask from 15000 on, if
// no Progress and no waiting key came between.
void InputScript::Blocked(bool queueEmpty) {
  if (!queueEmpty) {  // the program has a key to read: it is not waiting on the script
    blockedSinceMs_ = -1;
    return;
  }
  const int64_t now = RealMs();
  if (blockedSinceMs_ < 0) {
    blockedSinceMs_ = now;
    return;
  }
  if (now - blockedSinceMs_ < stallLimitMs) return;
  if (UsedUp()) End(124, "input script ended");
  // Name the command the program has not taken up: an unseen mouse change, else the next.
  const int line = mouseUnseen_ ? mouseLine_ : releasePending_ ? cmds_[next_].line : NextLine();
  End(125, "input script stalled at line " + std::to_string(line));
}

// A wait is measured on the machine's clock, an idle in real time. When a deadline has passed it
// is cleared and the same call goes on to the next command.
bool InputScript::Busy() {
  if (waitUntilProgramMs_ >= 0) {
    if (m_->clock.MonotonicMs() < waitUntilProgramMs_) return true;
    waitUntilProgramMs_ = -1;
    Progress();
  }
  if (idleUntilRealMs_ >= 0) {
    if (RealMs() < idleUntilRealMs_) {
      // Without this sleep a program polling in a loop would spin through the real time being
      // waited out.
      if (m_->clock.IsVirtual()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
      return true;
    }
    idleUntilRealMs_ = -1;
    Progress();
  }
  return false;
}

void InputScript::TakeMouse(const ScriptCommand& c) {
  MouseDriver& m = m_->mouse;
  // The new state is built from the buttons now held, so pressing or releasing one leaves the
  // others as they are.
  int buttons = m.State().buttons;
  switch (c.op) {
    case ScriptOp::Mouse: m.HostMove(c.x, c.y); break;
    case ScriptOp::Press: m.HostButtons(buttons | c.button); break;
    case ScriptOp::Release: m.HostButtons(buttons & ~c.button); break;
    case ScriptOp::Click:
      m.HostMove(c.x, c.y);
      m.HostButtons(buttons | c.button);
      // A click is two changes, and the program must read the press before the release is given.
      // Until then next_ stays on the click, which Blocked relies on to name its line.
      releasePending_ = true;
      clickButton_ = c.button;
      break;
    default: break;
  }
  // Without a driver nobody can read the change; it counts as seen.
  mouseUnseen_ = m.Present();
  mouseLine_ = c.line;
  // Without a driver the click is finished at once, release included; with one, only the other
  // mouse commands move on here.
  if (!releasePending_ || !m.Present()) {
    if (releasePending_) {
      m.HostButtons(m.State().buttons & ~clickButton_);
      releasePending_ = false;
    }
    ++next_;
  }
}

// Gives one step per call: one key of a repetition, one character of a text, or one whole other
// command. It returns false only for an op it does not handle.
bool InputScript::TakeKeyboard(const ScriptCommand& c) {
  Machine& pc = *m_;
  Keyboard& kb = pc.keyboard;
  switch (c.op) {
    case ScriptOp::Key: {
      // Zero means the command has not begun; later polls find what is left and go on counting
      // down.
      if (repeatsLeft_ == 0) repeatsLeft_ = c.count;
      if (c.special != SpecialKey::None) {
        // Alt or Ctrl is held only for this press, as a hand would hold it.
        const uint8_t saved = kb.ShiftFlags();
        kb.ShiftFlags() = static_cast<uint8_t>(saved & ~(kAlt | kCtrl));
        if (c.special == SpecialKey::AltPause) kb.ShiftFlags() |= kAlt;
        if (c.special == SpecialKey::CtrlBreak) kb.ShiftFlags() |= kCtrl;
        kb.HostPause();
        // Put back after the press, or the keys that follow would find Alt or Ctrl still held or
        // wrongly cleared.
        kb.ShiftFlags() = saved;
      } else {
        // Character 0 with scan 0x52 is Insert, which also toggles its state bit. "key -82" takes
        // this path too, since 0x52 is 82.
        if (c.key.ch == 0 && c.key.scan == 0x52) kb.ShiftFlags() ^= kInsert;
        kb.HostPress(c.key, c.key.scan);
      }
      if (--repeatsLeft_ == 0) ++next_;
      return true;
    }
    case ScriptOp::Type: {
      // The cast keeps codes above 127 positive where char is signed.
      const uint8_t ch = static_cast<uint8_t>(c.text[typed_]);
      kb.HostPress(KeyPair{ch, ScanOfChar(ch)}, ScanOfChar(ch));
      if (++typed_ == c.text.size()) {
        typed_ = 0;
        ++next_;
      }
      return true;
    }
    case ScriptOp::Flag:
      if (c.on) kb.ShiftFlags() |= c.flag;
      else kb.ShiftFlags() &= static_cast<uint8_t>(~c.flag);
      break;
    case ScriptOp::Wait:
      // next_ moves on at once; it is the deadline, tested by Busy, that holds back the next
      // command.
      waitUntilProgramMs_ = pc.clock.MonotonicMs() + c.ms;
      break;
    case ScriptOp::Idle:
      idleUntilRealMs_ = RealMs() + c.ms;
      break;
    case ScriptOp::Clock:
      pc.clock.Set(c.at);
      break;
    case ScriptOp::Shot: {
      std::string path = shotsDir_.empty() ? c.text : shotsDir_ + "/" + c.text;
      pc.Present(true);
      if (!pc.Screenshot(path))
        End(2, "input script line " + std::to_string(c.line) + ": cannot write " + path);
      break;
    }
    default:
      return false;
  }
  // Reached by the commands done in one step; key and type return earlier and move next_
  // themselves.
  ++next_;
  return true;
}

void InputScript::AtKeyboardPoll(bool queueEmpty) {
  if (Busy()) return;
  if (releasePending_) {
    if (mouseUnseen_) return Blocked(queueEmpty);
    AtMouseRead();  // the click's second half may come at a keyboard poll too
    return;
  }
  if (next_ >= cmds_.size()) {
    // While keys are queued the program may still read them, so the end waits for an empty queue.
    if (queueEmpty) End(124, "input script ended");
    return;
  }
  const ScriptCommand& c = cmds_[next_];
  if (IsMouseOp(c.op)) {
    if (mouseUnseen_) return Blocked(queueEmpty);
    TakeMouse(c);
    Progress();
    return;
  }
  // A key goes in only when the queue is empty and the last mouse change has been read, so the
  // program meets keys and mouse changes in script order. Mouse commands above do not wait for the
  // queue.
  if (!queueEmpty || mouseUnseen_) return Blocked(queueEmpty);
  TakeKeyboard(c);
  Progress();
}

// Takes mouse commands only; a keyboard command stays for the next keyboard poll. For a click, the
// first read gets the press, MouseSeen marks it read, the second read gets the release and moves
// next_, and after another MouseSeen the third may take the next command.
void InputScript::AtMouseRead() {
  if (Busy()) return;
  const bool queueEmpty = m_->keyboard.State().queue.empty();
  if (releasePending_) {
    if (mouseUnseen_) return Blocked(queueEmpty);
    MouseDriver& m = m_->mouse;
    m.HostButtons(m.State().buttons & ~clickButton_);
    releasePending_ = false;
    // The release is a change of its own, so the next command waits until it too has been read.
    mouseUnseen_ = m.Present();
    ++next_;
    Progress();
    return;
  }
  // A used-up script does not end the process at once here, as it does at a keyboard poll; Blocked
  // ends it after the stall limit.
  if (next_ >= cmds_.size()) return Blocked(queueEmpty);
  const ScriptCommand& c = cmds_[next_];
  if (!IsMouseOp(c.op) || mouseUnseen_) return Blocked(queueEmpty);
  TakeMouse(c);
  Progress();
}

// Must follow the read of the state. Called before it, a change would count as seen and the next
// one could replace it unread.
void InputScript::MouseSeen() { mouseUnseen_ = false; }

}  // namespace pc
