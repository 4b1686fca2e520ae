/*
 * Checks the input script that stands in for a user: its parser, its file loader and its playing
 * on a machine. The parsing tests hand text to ParseScript and compare whole error messages or the
 * commands it yields. The playing tests put parsed commands into the fixture's machine and then
 * act as the program, so keyboard polls and mouse reads are what move the script on. The order of
 * those reads is therefore part of each test. The last tests cover how a script ends: used up,
 * stalled, or not loadable at all.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "machine_fixture.h"
#include "platform/picture.h"
#include "platform/script.h"

namespace pc::test {
namespace {

class ScriptTest : public MachineTest {
 protected:
  // Parses text and hands the commands to the machine, which owns the script from then on. The
  // returned reference is for settings such as the stall limit or the shots folder; it must not be
  // used after another script has been set. A parse error fails the test but does not stop it.
  InputScript& Play(const char* text) {
    std::vector<ScriptCommand> cmds;
    std::string error;
    EXPECT_TRUE(ParseScript(text, cmds, error)) << error;
    M().SetScript(std::make_unique<InputScript>(std::move(cmds)));
    return *M().script();
  }
  // What a program waiting for a key does.
  KeyPair NextKey() { return M().keyboard.Read(); }
};

// --- parsing -------------------------------------------------------------------------

struct BadLine {
  const char* script;
  // The whole message, compared for equality, so any rewording in the parser has to be repeated in
  // the table.
  const char* error;
};

class ScriptErrors : public ::testing::TestWithParam<BadLine> {};

TEST_P(ScriptErrors, NameTheLineAndTheFault) {
  std::vector<ScriptCommand> cmds;
  std::string error;
  EXPECT_FALSE(ParseScript(GetParam().script, cmds, error));
  EXPECT_EQ(error, GetParam().error);
}

INSTANTIATE_TEST_SUITE_P(
    Table, ScriptErrors,
    ::testing::Values(
        BadLine{"key Enter\nkey Foo\n", "input script line 2: unknown key 'Foo'"},
        BadLine{"# comment\n\nkey Down x0\n",
                "input script line 3: repetition must be x1 to x10000, not 'x0'"},
        BadLine{"jump 3\n", "input script line 1: unknown command 'jump'"},
        BadLine{"key\n", "input script line 1: key needs a key name and an optional xN"},
        BadLine{"mouse 10\n", "input script line 1: mouse needs X Y"},
        BadLine{"click 1 2 thumb\n", "input script line 1: button must be left, right or middle"},
        BadLine{"press\n", "input script line 1: press needs a button: left, right or middle"},
        BadLine{"flag Shift on\n", "input script line 1: unknown flag 'Shift'"},
        BadLine{"flag Insert maybe\n", "input script line 1: flag value must be on or off"},
        BadLine{"wait -5\n", "input script line 1: wait needs milliseconds (0 to 86400000)"},
        BadLine{"idle soon\n", "input script line 1: idle needs milliseconds (0 to 86400000)"},
        BadLine{"shot ../x.png\n", "input script line 1: shot needs a plain file name ending in .png"},
        BadLine{"shot pic.jpg\n", "input script line 1: shot needs a plain file name ending in .png"},
        BadLine{"clock 2026-02-30T00:00:00.00\n",
                "input script line 1: bad time '2026-02-30T00:00:00.00'"},
        BadLine{"type\n", "input script line 1: type needs a text"},
        BadLine{"key Esc\r\ntype 日本\r\n",
                "input script line 2: character U+65E5 cannot be typed"},
        BadLine{"key 0\n", "input script line 1: unknown key '0'"},
        BadLine{"key 256\n", "input script line 1: unknown key '256'"},
        BadLine{"key A\n", "input script line 1: unknown key 'A'"}));

struct NamedKey {
  const char* name;
  // A ch of 0 marks a key without a character; the program then tells it by scan alone.
  int ch, scan;
};

class ScriptKeyNames : public ::testing::TestWithParam<NamedKey> {};

TEST_P(ScriptKeyNames, GiveTheBiosPair) {
  KeyPair k;
  SpecialKey sp;
  ASSERT_TRUE(ParseKeyName(GetParam().name, k, sp)) << GetParam().name;
  EXPECT_EQ(sp, SpecialKey::None);
  EXPECT_EQ(k.ch, GetParam().ch) << GetParam().name;
  EXPECT_EQ(k.scan, GetParam().scan) << GetParam().name;
}

// Function keys count up from a base for each shift state: F1 is 59 and F10 is 68, with Shift 84
// to 93, with Ctrl 94 to 103, with Alt 104 to 113. Ctrl with a letter gives the letter's place in
// the alphabet, so Ctrl-Z is 26. A negative number is a bare scan code (-72 equals Up), while a
// positive one is a character code whose scan is looked up: 53 is '5' on scan 6. The alt-q row
// shows that case does not matter.
INSTANTIATE_TEST_SUITE_P(
    Table, ScriptKeyNames,
    ::testing::Values(NamedKey{"Enter", 13, 0x1C}, NamedKey{"Esc", 27, 1}, NamedKey{"Tab", 9, 15},
                      NamedKey{"Backspace", 8, 14}, NamedKey{"Space", 32, 0x39},
                      NamedKey{"Up", 0, 72}, NamedKey{"Down", 0, 80}, NamedKey{"Left", 0, 75},
                      NamedKey{"Right", 0, 77}, NamedKey{"Home", 0, 71}, NamedKey{"End", 0, 79},
                      NamedKey{"PgUp", 0, 73}, NamedKey{"PgDn", 0, 81}, NamedKey{"Ins", 0, 82},
                      NamedKey{"Del", 0, 83}, NamedKey{"F1", 0, 59}, NamedKey{"F10", 0, 68},
                      NamedKey{"Shift-F1", 0, 84}, NamedKey{"Shift-F10", 0, 93},
                      NamedKey{"Ctrl-F1", 0, 94}, NamedKey{"Ctrl-F10", 0, 103},
                      NamedKey{"Alt-F1", 0, 104}, NamedKey{"Alt-F10", 0, 113},
                      NamedKey{"Alt-A", 0, 30}, NamedKey{"Alt-X", 0, 45}, NamedKey{"alt-q", 0, 16},
                      NamedKey{"Alt-Z", 0, 44}, NamedKey{"Ctrl-A", 1, 30}, NamedKey{"Ctrl-Z", 26, 44},
                      NamedKey{"Ctrl-Home", 0, 0x77}, NamedKey{"Ctrl-End", 0, 0x75},
                      NamedKey{"Ctrl-PgUp", 0, 0x84}, NamedKey{"Ctrl-PgDn", 0, 0x76},
                      NamedKey{"-72", 0, 72}, NamedKey{"-59", 0, 59}, NamedKey{"166", 166, 0x27},
                      NamedKey{"53", '5', 0x06}));

// These have no plain key pair to deliver, so the parser succeeds and reports them through sp; k
// is not looked at here.
TEST(ScriptKeyNamesSpecial, PauseKeys) {
  KeyPair k;
  SpecialKey sp;
  ASSERT_TRUE(ParseKeyName("Pause", k, sp));
  EXPECT_EQ(sp, SpecialKey::Pause);
  ASSERT_TRUE(ParseKeyName("Alt-Pause", k, sp));
  EXPECT_EQ(sp, SpecialKey::AltPause);
  ASSERT_TRUE(ParseKeyName("Ctrl-Break", k, sp));
  EXPECT_EQ(sp, SpecialKey::CtrlBreak);
}

TEST(ScriptParse, TypeKeepsTheWholeRestOfTheLine) {
  std::vector<ScriptCommand> cmds;
  std::string error;
  ASSERT_TRUE(ParseScript("type a #b  \nkey Enter # comment\n", cmds, error)) << error;
  ASSERT_EQ(cmds.size(), 2u);
  // Both the # and the two trailing spaces belong to the typed text, whereas the # after key Enter
  // starts a comment.
  EXPECT_EQ(cmds[0].text, "a #b  ");
  EXPECT_EQ(cmds[1].line, 2);
  ASSERT_TRUE(ParseScript("type Жук\n", cmds, error));
  // The UTF-8 input is stored as one byte a letter in code page 866. Finding it at index 0 also
  // shows that a new parse replaces what cmds held before.
  EXPECT_EQ(cmds[0].text, "\x86\xE3\xAA");
}

// A line past the bound is refused by the parser and by the file reader, which stops
// reading there: /dev/zero (one endless line) is an error at once, not a full memory.
TEST(ScriptParse, ALineLongerThanTheBoundIsAnError) {
  std::vector<ScriptCommand> cmds;
  std::string error;
  // "type " takes 5 bytes, so this line is exactly kScriptLineMax long and must still pass. The
  // "\r" added below does not count towards the length; the extra "a" in the second parse does.
  const std::string longest = "type " + std::string(kScriptLineMax - 5, 'a');
  ASSERT_TRUE(ParseScript(longest + "\r\nkey Enter\n", cmds, error)) << error;
  EXPECT_EQ(cmds[0].text.size(), kScriptLineMax - 5);
  EXPECT_FALSE(ParseScript("key Enter\n" + longest + "a\n", cmds, error));
  EXPECT_EQ(error, "input script line 2: longer than 65536 bytes");
}

// Each case is written to a real file, because the limits also have to hold while reading and not
// just in the parser.
TEST(ScriptLoad, LongLinesEndlessDevicesAndHugeFilesAreRefused) {
  const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                    ("oporplan-script-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  struct Case {
    // The message is only searched for this text, since the one for a huge file may carry the
    // folder in front of the name.
    std::string name, text, error;  // error: what the message holds; empty: loads
  };
  std::string huge;
  // Each line is 1000 bytes, far below the line bound, so only the size bound can refuse the file.
  // The loop stops at the first length above it: 16778 lines, or 16778000 bytes against 16777216.
  const std::string comment = "#" + std::string(998, 'x') + "\n";
  while (huge.size() <= kScriptSizeMax) huge += comment;
  const std::vector<Case> cases = {
      {"fine.txt", "key Enter\r\ntype " + std::string(60000, 'b') + "\r\n", ""},
      {"long.txt", "key Enter\nkey Enter\n# " + std::string(kScriptLineMax + 10, 'c') + "\nkey Enter\n",
       "input script line 3: longer than 65536 bytes"},
      {"huge.txt", huge, "huge.txt: longer than 16777216 bytes"},
  };
  for (const Case& c : cases) {
    const std::filesystem::path file = dir / c.name;
    // The stream is a temporary that is flushed and closed at the end of this statement, so Load
    // below sees the complete file.
    std::ofstream(file, std::ios::binary) << c.text;
    std::string error;
    const auto script = InputScript::Load(file.string(), error);
    if (c.error.empty()) {
      EXPECT_TRUE(script) << c.name << ": " << error;
    } else {
      EXPECT_FALSE(script) << c.name;
      EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    }
  }
  std::string error;
  EXPECT_FALSE(InputScript::Load("/dev/zero", error));
  EXPECT_EQ(error, "input script line 1: longer than 65536 bytes");
  // A folder opens as a file would, but nothing reads from it.
  EXPECT_FALSE(InputScript::Load(dir.string(), error));
  EXPECT_EQ(error, "input script " + dir.string() + ": cannot be read");
  std::filesystem::remove_all(dir);
}

// --- playing -------------------------------------------------------------------------

TEST_F(ScriptTest, KeysComeOneAPollAndInOrder) {
  Play("key Enter\nkey Down x2\ntype ж1\nkey Alt-X\n");
  EXPECT_EQ(NextKey(), (KeyPair{13, 0x1C}));
  EXPECT_EQ(NextKey(), (KeyPair{0, 80}));
  EXPECT_EQ(NextKey(), (KeyPair{0, 80}));
  EXPECT_EQ(NextKey(), (KeyPair{166, 0x27}));
  EXPECT_EQ(NextKey(), (KeyPair{'1', 0x02}));
  ASSERT_TRUE(M().keyboard.Poll());
  EXPECT_EQ(M().keyboard.State().queue.size(), 1u);  // never more than one key ahead
  EXPECT_EQ(NextKey(), (KeyPair{0, 45}));
}

// The script hands over one character a poll, so when Drop empties the queue the next letter is
// still in the script. Queueing the whole text at once would lose "bc" here.
TEST_F(ScriptTest, TypedTextSurvivesADropBetweenItsKeys) {
  Play("type abc\n");
  std::string got;
  for (int i = 0; i < 3; ++i) {
    got.push_back(static_cast<char>(NextKey().ch));
    M().keyboard.Drop();  // a flush between keys takes nothing from the script
  }
  EXPECT_EQ(got, "abc");
}

// Press and release are given to separate reads; otherwise a loop that samples the buttons could
// miss the click. The two clicks use up four reads as 1, 0, 2, 0, and the last two find the
// buttons up and the pointer where the second click left it.
TEST_F(ScriptTest, ALoopReadingOnlyTheMouseSeesBothHalvesOfAClick) {
  ASSERT_TRUE(M().display.SetGraphicsMode(kVGA, 2));
  M().mouse.Reset();
  Play("click 100 120\nclick 5 6 right\n");
  std::vector<int> seen;
  int x = 0, y = 0, b = 0;
  for (int i = 0; i < 6; ++i) {
    M().mouse.GetState(x, y, b);
    seen.push_back(b);
    if (i == 0) {
      EXPECT_EQ(x, 100);
      EXPECT_EQ(y, 120);
    }
  }
  EXPECT_EQ(seen, (std::vector<int>{1, 0, 2, 0, 0, 0}));
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 6);
}

// The first mouse read sees the press and the second the release; only then may Esc come through.
// This keeps a program from getting the key before it has reacted to the click.
TEST_F(ScriptTest, AKeyWaitsUntilTheClickWasSeen) {
  M().mouse.Reset();
  Play("click 10 10\nkey Esc\n");
  EXPECT_FALSE(M().keyboard.Poll());  // takes the click; the key must wait for a mouse read
  EXPECT_FALSE(M().keyboard.Poll());
  int x, y, b;
  M().mouse.GetState(x, y, b);
  EXPECT_EQ(b, 1);
  M().mouse.GetState(x, y, b);
  EXPECT_EQ(b, 0);
  EXPECT_EQ(NextKey(), (KeyPair{27, 1}));
}

// A key waiting in the queue holds back further keys but not mouse commands, so a program that
// polls the keyboard without reading still sees the pointer move.
TEST_F(ScriptTest, MouseCommandsDoNotWaitForAKeyToBeRead) {
  M().mouse.Reset();
  Play("key Enter\nmouse 30 40\n");
  ASSERT_TRUE(M().keyboard.Poll());  // Enter waits in the queue
  int x, y, b;
  M().mouse.GetState(x, y, b);
  EXPECT_EQ(x, 30);
  EXPECT_EQ(y, 40);
  EXPECT_EQ(NextKey(), (KeyPair{13, 0x1C}));
}

// With no driver there may be no mouse read to wait for, so holding the key back until the click
// was seen would stall the script.
TEST_F(ScriptTest, WithoutAMouseDriverMouseCommandsPassUnseen) {
  M().mouse.Init(false);
  Play("click 10 10\nkey Esc\n");
  EXPECT_EQ(NextKey(), (KeyPair{27, 1}));
}

// The first three flags are checked before any poll, as a program may read them at start-up. The
// Insert flag stands after a key, so it takes effect only once Enter has been read and the
// keyboard is polled again.
TEST_F(ScriptTest, LeadingFlagsAreInForceAtStart) {
  Play("flag CapsLock on\nflag NumLock off\nflag ScrollLock on\nkey Enter\nflag Insert on\n");
  const uint8_t f = M().keyboard.ShiftFlags();
  EXPECT_TRUE(f & kCapsLock);
  EXPECT_FALSE(f & kNumLock);
  EXPECT_TRUE(f & kScrollLock);
  EXPECT_FALSE(f & kInsert);  // not at the top: taken in turn
  NextKey();
  M().keyboard.Poll();
  EXPECT_TRUE(M().keyboard.ShiftFlags() & kInsert);
}

TEST_F(ScriptTest, InsToggleTheInsertFlagLikeTheBios) {
  Play("key Ins\n");
  EXPECT_EQ(NextKey(), (KeyPair{0, 82}));
  EXPECT_TRUE(M().keyboard.ShiftFlags() & kInsert);
}

TEST_F(ScriptTest, WaitLetsProgramTimePassBeforeTheNextCommand) {
  Play("wait 500\nkey Enter\n");
  const int64_t t0 = M().clock.MonotonicMs();
  NextKey();
  const int64_t waited = M().clock.MonotonicMs() - t0;
  // Measured on the machine's own clock; the upper bound catches a wait that is served twice or
  // overshoots.
  EXPECT_GE(waited, 500);
  EXPECT_LE(waited, 502);
}

TEST_F(ScriptTest, ClockSetsTheTimeOfDay) {
  Play("clock 2027-05-01T07:30:00.00\nkey Enter\n");
  NextKey();
  const DosDateTime t = M().clock.Now();
  EXPECT_EQ(t.year, 2027);
  EXPECT_EQ(t.month, 5);
  EXPECT_EQ(t.hour, 7);
  EXPECT_EQ(t.minute, 30);
}

TEST_F(ScriptTest, IdleKeepsPollsEmptyForRealTime) {
  Play("idle 30\nkey Enter\n");
  int empty = 0;
  while (!M().keyboard.Poll()) ++empty;
  // The loop's last poll found Enter and left it in the queue, so the read below returns that key
  // and does not ask the script for more.
  EXPECT_GT(empty, 1);
  EXPECT_EQ(NextKey(), (KeyPair{13, 0x1C}));
}

// Globals, because the interrupt handlers below capture nothing and have no other place to count.
int g_irqs = 0, g_breaks = 0;
uint8_t g_flags = 0;

TEST_F(ScriptTest, PauseKeysReachTheRunTime) {
  g_irqs = g_breaks = 0;
  M().runtime.SetVector(kIntKeyboard, [] {
    if (PC().runtime.InPort(kPortKbdData) == kPauseScanByte) {
      ++g_irqs;
      g_flags = PC().keyboard.ShiftFlags();
    }
  });
  M().runtime.SetVector(kIntCtrlBreak, [] { ++g_breaks; });
  Play("key Alt-Pause\nkey Ctrl-Break x2\nkey Enter\n");
  EXPECT_EQ(NextKey(), (KeyPair{13, 0x1C}));
  // One from Alt-Pause and two from Ctrl-Break x2: both keys send the pause scan byte, but only
  // Ctrl-Break also raises the break interrupt.
  EXPECT_EQ(g_irqs, 3);
  EXPECT_EQ(g_breaks, 2);
  EXPECT_FALSE(M().keyboard.ShiftFlags() & (kAlt | kCtrl));  // released again
}

TEST_F(ScriptTest, ShotWritesTheScreenIntoTheShotsDirectory) {
  const auto dir = std::filesystem::temp_directory_path() /
                   ("oporplan-script-shot-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  std::filesystem::create_directories(dir);
  ASSERT_TRUE(M().display.SetGraphicsMode(kVGA, 1));
  M().display.Page(0)[0] = 12;
  InputScript& s = Play("shot first.png\nkey Enter\n");
  // Must be set before the first key is read, since the shot is taken on the way to Enter. For the
  // same reason the file is complete once NextKey returns.
  s.SetShotsDir(dir.string());
  NextKey();
  Picture p;
  ASSERT_TRUE(ReadPng((dir / "first.png").string(), p));
  EXPECT_EQ(p.width, 640);
  EXPECT_EQ(p.height, 350);
  // Colour 12, put into the top left pixel above, comes back from the PNG as the light red of the
  // default palette.
  EXPECT_EQ(p.pixels[0], 0xFF5555u);
  std::filesystem::remove_all(dir);
}

// --- the end of a script ---------------------------------------------------------------

using ScriptDeathTest = ScriptTest;

// The first read gets Enter; the second waits for a key that cannot come, and ending the process
// keeps an unattended run from hanging.
TEST_F(ScriptDeathTest, AUsedUpScriptEndsWith124) {
  EXPECT_EXIT(
      {
        Play("key Enter\n");
        NextKey();
        NextKey();
      },
      ::testing::ExitedWithCode(124), "input script ended");
}

TEST_F(ScriptDeathTest, AStalledScriptEndsWith125AndNamesTheLine) {
  EXPECT_EXIT(
      {
        M().mouse.Reset();
        InputScript& s = Play("# a click nobody reads\nclick 1 1\nkey Enter\n");
        s.stallLimitMs = 50;
        NextKey();  // the program only reads keys: the click is never seen
      },
      ::testing::ExitedWithCode(125), "input script stalled at line 2");
}

// A script that fails to load does not end the process: the machine is still constructed and keeps
// the message and exit code in Error(), with no script set. The same config is used twice, first
// with a faulty line in the file and then with the file removed.
TEST_F(ScriptTest, AnUnreadableScriptIsAMessageAndCode2) {
  const auto path = std::filesystem::temp_directory_path() /
                    ("oporplan-bad-script-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
  {
    std::ofstream(path) << "key Enter\nkey Nothing\n";
  }
  MachineConfig cfg;
  cfg.inputScript = path.string();
  {
    Machine m(cfg);
    EXPECT_EQ(m.Error().exitCode, 2);
    EXPECT_EQ(m.Error().message, "input script line 2: unknown key 'Nothing'");
    EXPECT_EQ(m.script(), nullptr);
  }
  std::filesystem::remove(path);
  Machine m(cfg);
  EXPECT_EQ(m.Error().exitCode, 2);
  EXPECT_NE(m.Error().message.find("cannot be read"), std::string::npos) << m.Error().message;
}

}  // namespace
}  // namespace pc::test
