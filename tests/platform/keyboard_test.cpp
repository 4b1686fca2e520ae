/*
 * Follows host key events through KeyTranslator into the Keyboard's queue of character and scan
 * code pairs, and checks the shift flags, port byte and interrupt vectors they touch on the way. A
 * key that produces text needs two calls, KeyDown and then Text, and yields its pair on the
 * second; special keys and Ctrl or Alt combinations yield theirs without text. The tests run on
 * the fixture's virtual clock, so the time a poll takes can be compared exactly.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "machine_fixture.h"
#include "platform/keyboard.h"
#include "platform/keymap.h"

namespace pc {
// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of KeyPair.
// The casts to int print the bytes as numbers instead of raw characters.
void PrintTo(const KeyPair& k, std::ostream* os) {
  *os << "(" << int(k.ch) << ", " << int(k.scan) << ")";
}
}  // namespace pc

namespace pc::test {
namespace {

using KeyboardTest = MachineTest;

TEST_F(KeyboardTest, PollReadAndDrop) {
  Keyboard& kb = M().keyboard;
  EXPECT_FALSE(kb.Poll());
  kb.Push({'a', 0x1E});
  // Character 0 marks a key without a character, which its scan code alone identifies: 72 is the
  // up arrow.
  kb.Push({0, 72});
  EXPECT_TRUE(kb.Poll());
  EXPECT_EQ(kb.Read(), (KeyPair{'a', 0x1E}));
  EXPECT_EQ(kb.Read(), (KeyPair{0, 72}));
  EXPECT_FALSE(kb.Poll());
  kb.Push({'b', 0x30});
  kb.Drop();
  EXPECT_FALSE(kb.Poll());
}

// A program that spins on Poll waiting for a key would otherwise freeze a virtual clock. Five
// empty polls move it by exactly 5 ms.
TEST_F(KeyboardTest, AnEmptyPollLetsOneMillisecondPass) {
  Keyboard& kb = M().keyboard;
  const int64_t t0 = M().clock.MonotonicMs();
  for (int i = 0; i < 5; ++i) kb.Poll();
  EXPECT_EQ(M().clock.MonotonicMs(), t0 + 5);
  kb.Push({'x', 0x2D});
  kb.Poll();  // a key is waiting: no time passes
  EXPECT_EQ(M().clock.MonotonicMs(), t0 + 5);
}

TEST_F(KeyboardTest, DropDoesNotLetTimePass) {
  const int64_t t0 = M().clock.MonotonicMs();
  // The queue is empty here, the case in which Poll would have moved the clock.
  M().keyboard.Drop();
  EXPECT_EQ(M().clock.MonotonicMs(), t0);
}

TEST_F(KeyboardTest, NumLockIsOnAtStart) {
  EXPECT_EQ(M().keyboard.ShiftFlags(), kNumLock);
}

// One host key press: modifiers, the key, and the text the window sends for it.
struct KeyCase {
  // Appears in failure messages and, with punctuation replaced, in the test's name, so it must
  // stay unique after that replacement.
  const char* what;
  int hid;
  unsigned mods;
  const char* text;  // nullptr: the host sends no text
  // A negative ch alone means that no pair is expected; scan is then ignored.
  int ch, scan;      // the expected pair; -1: none
};

class KeyTranslation : public MachineTest, public ::testing::WithParamInterface<KeyCase> {};

// Plays one full press in host order: key-down, text if any, key-up. Checking the whole queue
// rather than reading one key also catches a pair delivered twice, once for the key and once for
// its text.
TEST_P(KeyTranslation, DeliversExactlyTheBiosPair) {
  const KeyCase& c = GetParam();
  KeyTranslator t(M().keyboard);
  t.KeyDown(c.hid, c.mods);
  if (c.text) t.Text(c.text);
  t.KeyUp(c.hid, c.mods);
  auto& q = M().keyboard.State().queue;
  if (c.ch < 0) {
    EXPECT_TRUE(q.empty()) << c.what;
    return;
  }
  ASSERT_EQ(q.size(), 1u) << c.what;
  EXPECT_EQ(q.front(), (KeyPair{static_cast<uint8_t>(c.ch), static_cast<uint8_t>(c.scan)}))
      << c.what;
}

// Letters are reached by offset from kHidA and function keys from kHidF1, as HID codes run in
// sequence. Cyrillic text arrives as UTF-8 and leaves as a code page 866 byte, so "ж" gives 166.
// Ctrl with a letter gives its place in the alphabet, 26 for Z. The function keys have a separate
// scan range for each modifier: F1 is 59 plain, 84 with Shift, 94 with Ctrl and 104 with Alt, and
// F9 lies 8 above each start.
INSTANTIATE_TEST_SUITE_P(
    Table, KeyTranslation,
    ::testing::Values(
        KeyCase{"a", kHidA, 0, "a", 'a', 0x1E},
        KeyCase{"A", kHidA, kModLShift, "A", 'A', 0x1E},
        KeyCase{"zh", kHidSemicolon, 0, "ж", 166, 0x27},
        KeyCase{"ZH", kHidSemicolon, kModRShift, "Ж", 134, 0x27},
        KeyCase{"yo", kHidGrave, 0, "ё", 241, 0x29},
        KeyCase{"digit", kHid1 + 4, 0, "5", '5', 0x06},
        KeyCase{"space", kHidSpace, 0, " ", 32, 0x39},
        KeyCase{"enter", kHidEnter, 0, nullptr, 13, 0x1C},
        KeyCase{"keypad enter", kHidKpEnter, 0, nullptr, 13, 0x1C},
        KeyCase{"esc", kHidEsc, 0, nullptr, 27, 0x01},
        KeyCase{"tab", kHidTab, 0, nullptr, 9, 0x0F},
        KeyCase{"shift tab", kHidTab, kModLShift, nullptr, 0, 0x0F},
        KeyCase{"backspace", kHidBackspace, 0, nullptr, 8, 0x0E},
        KeyCase{"ctrl a", kHidA, kModLCtrl, nullptr, 1, 0x1E},
        KeyCase{"ctrl z", kHidZ, kModRCtrl, nullptr, 26, 0x2C},
        KeyCase{"ctrl a with stray text", kHidA, kModLCtrl, "a", 1, 0x1E},
        KeyCase{"alt x", kHidA + ('x' - 'a'), kModLAlt, nullptr, 0, 45},
        KeyCase{"alt q with text", kHidA + ('q' - 'a'), kModLAlt, "q", 0, 16},
        KeyCase{"alt h", kHidA + ('h' - 'a'), kModRAlt, nullptr, 0, 35},
        KeyCase{"home", kHidHome, 0, nullptr, 0, 71},
        KeyCase{"end", kHidEnd, 0, nullptr, 0, 79},
        KeyCase{"pgup", kHidPgUp, 0, nullptr, 0, 73},
        KeyCase{"pgdn", kHidPgDn, 0, nullptr, 0, 81},
        KeyCase{"up", kHidUp, 0, nullptr, 0, 72},
        KeyCase{"down", kHidDown, 0, nullptr, 0, 80},
        KeyCase{"left", kHidLeft, 0, nullptr, 0, 75},
        KeyCase{"right", kHidRight, 0, nullptr, 0, 77},
        KeyCase{"ins", kHidInsert, 0, nullptr, 0, 82},
        KeyCase{"del", kHidDelete, 0, nullptr, 0, 83},
        KeyCase{"ctrl home", kHidHome, kModLCtrl, nullptr, 0, 0x77},
        KeyCase{"ctrl end", kHidEnd, kModLCtrl, nullptr, 0, 0x75},
        KeyCase{"ctrl pgup", kHidPgUp, kModLCtrl, nullptr, 0, 0x84},
        KeyCase{"ctrl pgdn", kHidPgDn, kModLCtrl, nullptr, 0, 0x76},
        KeyCase{"f1", kHidF1, 0, nullptr, 0, 59},
        KeyCase{"f10", kHidF10, 0, nullptr, 0, 68},
        KeyCase{"shift f1", kHidF1, kModLShift, nullptr, 0, 84},
        KeyCase{"shift f9", kHidF1 + 8, kModRShift, nullptr, 0, 92},
        KeyCase{"ctrl f1", kHidF1, kModLCtrl, nullptr, 0, 94},
        KeyCase{"ctrl f9", kHidF1 + 8, kModLCtrl, nullptr, 0, 102},
        KeyCase{"alt f1", kHidF1, kModLAlt, nullptr, 0, 104},
        KeyCase{"alt f9", kHidF1 + 8, kModLAlt, nullptr, 0, 112},
        KeyCase{"alt f10", kHidF10, kModLAlt, nullptr, 0, 113},
        KeyCase{"keypad 7 with num lock", kHidKp1 + 6, 0, "7", '7', 0x47},
        KeyCase{"alt enter is the window's", kHidEnter, kModLAlt, nullptr, -1, 0},
        KeyCase{"lone shift", kHidLShift, kModLShift, nullptr, -1, 0},
        KeyCase{"dead key without text", kHidApostrophe, 0, nullptr, -1, 0}),
    [](const auto& info) {
      // GoogleTest accepts letters, digits and underscores in a parameter name, so "shift f1"
      // becomes "shift_f1".
      std::string n = info.param.what;
      for (char& ch : n)
        if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
      return n;
    });

TEST_F(KeyboardTest, TextKeysInARowAreNeitherLostNorDoubled) {
  KeyTranslator t(M().keyboard);
  // Text keys, extended keys and Alt keys mixed, each text after its own key-down.
  t.KeyDown(kHidSemicolon, 0);
  t.Text("ж");
  t.KeyDown(kHidF1, 0);
  // The key-down supplies the scan code 0x21 and the text supplies the character 160; a translator
  // that mixed up pending keys would pair them wrongly.
  t.KeyDown(kHidA + ('f' - 'a'), 0);
  t.Text("а");
  t.KeyDown(kHidA, kModLAlt);
  t.Text("a");  // some hosts send text for Alt keys: not a second key
  t.KeyDown(kHidA, 0);
  t.Text("ф");
  auto& q = M().keyboard.State().queue;
  // Five key-downs must give five pairs in the order pressed, with the text after the Alt key
  // adding none.
  ASSERT_EQ(q.size(), 5u);
  EXPECT_EQ(q[0], (KeyPair{166, 0x27}));
  EXPECT_EQ(q[1], (KeyPair{0, 59}));
  EXPECT_EQ(q[2], (KeyPair{160, 0x21}));
  EXPECT_EQ(q[3], (KeyPair{0, 0x1E}));
  EXPECT_EQ(q[4], (KeyPair{228, 0x1E}));
}

TEST_F(KeyboardTest, ShiftFlagsFollowTheKeys) {
  Keyboard& kb = M().keyboard;
  KeyTranslator t(kb);
  // The modifier mask is still 0 here, yet the flag must be set: the flags follow the key that
  // moves, not the mask the host sends with it.
  t.KeyDown(kHidLShift, 0);
  EXPECT_EQ(kb.ShiftFlags() & (kLeftShift | kRightShift), kLeftShift);
  t.KeyDown(kHidRShift, kModLShift);
  EXPECT_EQ(kb.ShiftFlags() & (kLeftShift | kRightShift), kLeftShift | kRightShift);
  // Left Shift is still in the mask while it is being released, and its flag must clear all the
  // same without touching the right one.
  t.KeyUp(kHidLShift, kModLShift | kModRShift);
  EXPECT_EQ(kb.ShiftFlags() & (kLeftShift | kRightShift), kRightShift);
  t.KeyUp(kHidRShift, kModRShift);
  t.KeyDown(kHidLCtrl, 0);
  EXPECT_TRUE(kb.ShiftFlags() & kCtrl);
  t.KeyUp(kHidLCtrl, kModLCtrl);
  t.KeyDown(kHidRAlt, 0);
  EXPECT_TRUE(kb.ShiftFlags() & kAlt);
  t.KeyUp(kHidRAlt, kModRAlt);
  // The mask leaves out the lock bits, because Num Lock is on from the start.
  EXPECT_EQ(kb.ShiftFlags() & (kCtrl | kAlt | kLeftShift | kRightShift), 0);

  struct Toggle {
    int hid;
    uint8_t bit;
  };
  // A press flips the bit and the release leaves it alone, so two full presses restore it.
  // Comparing with the earlier value suits Num Lock too, which starts set while the others start
  // clear.
  for (Toggle tg : {Toggle{kHidInsert, kInsert}, Toggle{kHidCapsLock, kCapsLock},
                    Toggle{kHidNumLock, kNumLock}, Toggle{kHidScrollLock, kScrollLock}}) {
    const bool before = kb.ShiftFlags() & tg.bit;
    t.KeyDown(tg.hid, 0);
    t.KeyUp(tg.hid, 0);
    EXPECT_EQ(static_cast<bool>(kb.ShiftFlags() & tg.bit), !before) << tg.hid;
    t.KeyDown(tg.hid, 0);
    t.KeyUp(tg.hid, 0);
    EXPECT_EQ(static_cast<bool>(kb.ShiftFlags() & tg.bit), before) << tg.hid;
  }
}

TEST_F(KeyboardTest, KeypadWithoutNumLockGivesTheGreyKeys) {
  Keyboard& kb = M().keyboard;
  KeyTranslator t(kb);
  // Num Lock is on at the start, so one press turns it off.
  t.KeyDown(kHidNumLock, 0);
  ASSERT_FALSE(kb.ShiftFlags() & kNumLock);
  t.KeyDown(kHidKp1 + 6, 0);  // 7
  t.Text("7");                // a host with its own Num Lock on still sends the digit
  t.KeyDown(kHidKp1 + 7, 0);  // 8
  auto& q = kb.State().queue;
  // Two key-downs and one stray text give two pairs: the digit is dropped, and keypad 7 and 8 act
  // as Home (71) and Up (72).
  ASSERT_EQ(q.size(), 2u);
  EXPECT_EQ(q[0], (KeyPair{0, 71}));
  EXPECT_EQ(q[1], (KeyPair{0, 72}));
}

// The handlers are lambdas without captures, so they report through globals.
int g_breaks = 0;
int g_interrupts = 0;
uint8_t g_lastPort = 0;
uint8_t g_flagsAtInterrupt = 0;

TEST_F(KeyboardTest, PauseReachesTheHooksWithThePortByteAndFlags) {
  Keyboard& kb = M().keyboard;
  g_breaks = g_interrupts = 0;
  M().runtime.SetVector(kIntKeyboard, [] {
    ++g_interrupts;
    // The port and flags are read inside the handler, since that is where a program's own keyboard
    // interrupt would look at them.
    g_lastPort = PC().runtime.InPort(kPortKbdData);
    g_flagsAtInterrupt = PC().keyboard.ShiftFlags();
  });
  M().runtime.SetVector(kIntCtrlBreak, [] { ++g_breaks; });
  KeyTranslator t(kb);
  t.KeyDown(kHidPause, kModLAlt);  // the panic key
  EXPECT_EQ(g_lastPort, kPauseScanByte);
  EXPECT_TRUE(g_flagsAtInterrupt & kAlt);
  // Pause with Alt raises the keyboard interrupt but not the break vector; with Ctrl it raises
  // both.
  EXPECT_EQ(g_breaks, 0);
  t.KeyDown(kHidPause, kModLCtrl);  // Ctrl-Break
  EXPECT_EQ(g_breaks, 1);
  t.KeyDown(kHidScrollLock, kModRCtrl);  // Break on keyboards without Pause
  EXPECT_EQ(g_breaks, 2);
  // The port already shows the scan code at key-down, while the pair for a letter waits for its
  // text, which this test never sends.
  t.KeyDown(kHidA, 0);
  EXPECT_EQ(g_lastPort, 0x1E);
  EXPECT_EQ(g_interrupts, 4);
  EXPECT_TRUE(kb.State().queue.empty());  // no pair for any of them yet
}

TEST_F(KeyboardTest, TheBiosBufferHoldsFifteenKeys) {
  Keyboard& kb = M().keyboard;
  // Of 20 presses the first 15 fill the buffer and the last 5 are discarded.
  for (int i = 0; i < 20; ++i) kb.HostPress({'a', 0x1E}, 0x1E);
  EXPECT_EQ(kb.State().queue.size(), 15u);
}

// Goes back from a character to the key that types it. Both cases of a letter share a key, and so
// do letters of the two layouts: "q" and "й" are both 0x10.
TEST(ScanOfChar, RussianLayout) {
  EXPECT_EQ(ScanOfChar(166), 0x27);  // ж
  EXPECT_EQ(ScanOfChar(134), 0x27);  // Ж
  EXPECT_EQ(ScanOfChar(169), 0x10);  // й
  EXPECT_EQ(ScanOfChar(239), 0x2C);  // я
  EXPECT_EQ(ScanOfChar('q'), 0x10);
  EXPECT_EQ(ScanOfChar('5'), 0x06);
  EXPECT_EQ(ScanOfChar(0xB0), 0);  // a picture character: no key
}

}  // namespace
}  // namespace pc::test
