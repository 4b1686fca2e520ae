/*
 * Drives the keyboard unit on an emulated machine: a test pushes key pairs into the machine's
 * queue, reads them back through ReadKeyCode or GetKey, and compares codes, speaker log, clock and
 * files on the host. SetUp clears the global log and boots a session before the test body runs.
 * The recorder tests go further along the same path: GetKey passes a key through the filter, the
 * recorder stores the result with its delay, StopKeyMacro writes the file, and a playback feeds
 * the records back through KeyAvailable and GetKey. Time is the machine's own clock, so delays can
 * be compared to the millisecond.
 */
#include "input/kbdevents.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <functional>
#include <string>
#include <vector>

#include "input/mouse.h"
#include "input/pagedarr.h"
#include "memory/vmm.h"
#include "memory/xms.h"
#include "platform/machine.h"
#include "platform/script.h"
#include "services/error.h"
#include "services/exitchain.h"
#include "services/files.h"
#include "support/sessiontest.h"

namespace fs = std::filesystem;

namespace {

// What the hooks of a test saw; hooks are plain functions, so they report here.
struct HookLog {
  // Holds what ConsumeAltH was handed, noted before it decides, so a key later changed or
  // swallowed still shows here in its first form.
  std::vector<KeyCode> filtered;
  std::vector<KeyCode> macroKeys;
  int playbackEnds = 0;
  std::vector<char> idleOrder;
  int idleCalls = 0;
  // ConsumeAltH calls this for any key but Alt-H. SetUp leaves it null, so a test that installs
  // ConsumeAltH has to fill it before a key is read.
  KeyFilterFunc prevFilter = nullptr;
};
HookLog g_log;

// Keyboard events on the units below them, with the memory manager quiet about shortage.
class KbdEventsTest : public support::SessionTest {
 protected:
  // The log outlives a single test because it is global; without this reset the counts of one test
  // would leak into the next.
  void SetUp() override {
    g_log = HookLog{};
    Start();
  }
  // Boots in two steps, because the memory manager has to be up before its message flag can be
  // cleared, and the flag has to be clear before the units up to KbdEvents start. Tests that need
  // another machine configuration, such as an input script, call this again from their body to get
  // a new session.
  void Start(std::function<void(pc::MachineConfig&)> configure = {}) {
    support::SessionSetup setup;
    setup.clock = pc::MachineConfig{}.clockStart;
    setup.upTo = "Xms";
    setup.configure = std::move(configure);
    Boot(setup);
    Vmm().MsgOnMemError = false;
    StartUpTo("KbdEvents");
  }

  void Press(uint8_t ch, uint8_t scan) { M().keyboard.Push(pc::KeyPair{ch, scan}); }
  int64_t Now() { return M().clock.MonotonicMs(); }
  std::string HostPath(const std::string& name) { return Host(name).string(); }

  std::vector<uint8_t> ReadHostFile(const fs::path& name) {
    // An absolute path is taken as it stands, which lets a test look into the temporary directory;
    // other names are resolved through Host.
    const std::string bytes = support::ReadHostFile(name.is_absolute() ? name : Host(name.string()));
    return {bytes.begin(), bytes.end()};
  }
  void WriteHostFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    support::WriteHostFile(Host(name), std::string(bytes.begin(), bytes.end()));
  }
  // Builds the expected file image: four bytes a record, key first and then delay, low byte before
  // high. The cast keeps negative codes in two's complement, so key -72 with delay 63000 becomes
  // B8 FF 18 F6.
  static std::vector<uint8_t> Encode(const std::vector<KeyRecord>& recs) {
    std::vector<uint8_t> b;
    for (const KeyRecord& r : recs) {
      auto k = static_cast<uint16_t>(r.key);
      b.push_back(static_cast<uint8_t>(k & 0xFF));
      b.push_back(static_cast<uint8_t>(k >> 8));
      b.push_back(static_cast<uint8_t>(r.delay & 0xFF));
      b.push_back(static_cast<uint8_t>(r.delay >> 8));
    }
    return b;
  }
  // Keys of the speaker log at the click frequency.
  int Clicks() {
    // Clicks are told from other tones by frequency alone, so a tone that happens to share
    // KeyClickFrequency would be counted too.
    int n = 0;
    for (const pc::ToneRecord& t : M().speaker.Log())
      if (t.hz == KbdEvents().KeyClickFrequency) ++n;
    return n;
  }
};

// --- Key codes --------------------------------------------------------------------------

struct PairCase {
  pc::KeyPair pair;
  KeyCode code;
};
// googletest finds this by argument-dependent lookup when it prints a parameter. The casts to int
// keep the two bytes from being printed as raw characters.
void PrintTo(const PairCase& c, std::ostream* os) {
  *os << "(" << int(c.pair.ch) << "," << int(c.pair.scan) << ") -> " << c.code;
}

class KeyCodeOfPair : public KbdEventsTest, public ::testing::WithParamInterface<PairCase> {};

TEST_P(KeyCodeOfPair, ReadKeyCodeTranslates) {
  M().keyboard.Push(GetParam().pair);
  EXPECT_EQ(ReadKeyCode(), GetParam().code);
}

// The pairs pin down the translation rule: a nonzero character is the code itself and its scan
// code is ignored, while a zero character gives the negated scan code. The last two sit at the
// ends of the range, where a signed byte would turn 255 into -1.
INSTANTIATE_TEST_SUITE_P(
    Keys, KeyCodeOfPair,
    ::testing::Values(PairCase{{0, 71}, kKeyHome}, PairCase{{166, 39}, 166},  // "ж"
                      PairCase{{13, 28}, kKeyEnter}, PairCase{{27, 1}, kKeyEsc},
                      PairCase{{'5', 6}, 53}, PairCase{{0, 45}, kKeyAltX},
                      PairCase{{0, 59}, kKeyF1}, PairCase{{0, 113}, kKeyAltF10},
                      PairCase{{255, 0}, 255}, PairCase{{0, 255}, -255}));

// Two of the three keys are extended ones. A click for each byte of a pair instead of for each key
// would leave five tones in the log, not three.
TEST_F(KbdEventsTest, OneClickPerKeyAlsoForExtendedKeys) {
  Press(0, 71);
  Press('a', 30);
  Press(0, 59);
  for (int i = 0; i < 3; ++i) ReadKeyCode();
  ASSERT_EQ(M().speaker.Log().size(), 3u);
  for (const pc::ToneRecord& t : M().speaker.Log()) {
    EXPECT_EQ(t.hz, 360);
    EXPECT_EQ(t.ms, 3);
  }
}

TEST_F(KbdEventsTest, ClickFollowsItsSettings) {
  KbdEvents().KeyClickFrequency = 180;
  KbdEvents().KeyClickDuration = 1;
  Press(0, 72);
  ReadKeyCode();
  ASSERT_EQ(M().speaker.Log().size(), 1u);
  EXPECT_EQ(M().speaker.Log()[0].hz, 180);
  EXPECT_EQ(M().speaker.Log()[0].ms, 1);

  // The log still holds the one tone from before, so an unchanged size of 1 means the second key
  // was silent.
  KbdEvents().KeyClick = false;
  Press(0, 72);
  ReadKeyCode();
  EXPECT_EQ(M().speaker.Log().size(), 1u);
}

void IdleA() {
  g_log.idleOrder.push_back('A');
  // Ends the wait from inside: the third call supplies the key ReadKeyCode is waiting for. IdleB
  // still runs in that round, which is why the expected order is three full pairs and not ABABA.
  if (++g_log.idleCalls == 3) pc::PC().keyboard.Push(pc::KeyPair{'x', 45});
}
void IdleB() { g_log.idleOrder.push_back('B'); }

TEST_F(KbdEventsTest, IdleProcsRunInOrderWhileNoKeyWaits) {
  AddIdleProc(IdleA);
  AddIdleProc(IdleB);
  EXPECT_EQ(ReadKeyCode(), 'x');
  EXPECT_EQ(std::string(g_log.idleOrder.begin(), g_log.idleOrder.end()), "ABABAB");
  // A key already waiting: no idle procedure runs.
  Press('y', 21);
  EXPECT_EQ(ReadKeyCode(), 'y');
  EXPECT_EQ(g_log.idleOrder.size(), 6u);
}

TEST_F(KbdEventsTest, BeepSoundsForItsDuration) {
  int64_t t0 = Now();
  Beep(450, 90);
  ASSERT_EQ(M().speaker.Log().size(), 1u);
  EXPECT_EQ(M().speaker.Log()[0].hz, 450);
  EXPECT_EQ(M().speaker.Log()[0].ms, 90);
  // The log keeps the tone, but the speaker itself must be silent again once Beep returns; the
  // clock check below shows that Beep blocks for the whole 90 ms.
  EXPECT_EQ(M().speaker.State().hz, 0);
  EXPECT_EQ(Now() - t0, 90);
}

// --- Filters -----------------------------------------------------------------------------

KeyCode ConsumeAltH(KeyCode k) {
  // Noting the key comes before the decision, so a consumed Alt-H is logged as well.
  g_log.filtered.push_back(k);
  return k == kKeyAltH ? kKeyNone : g_log.prevFilter(k);
}
KeyCode UpperA(KeyCode k) { return k == 'a' ? 'A' : k; }

TEST_F(KbdEventsTest, DefaultFilterPassesKeysUnchanged) {
  EXPECT_EQ(KbdEvents().KeyFilter, &DefaultKeyFilter);
  Press(0, 35);
  EXPECT_EQ(GetKey(), kKeyAltH);
}

TEST_F(KbdEventsTest, ConsumedKeyYieldsZeroAndOthersPassTheChain) {
  KbdEvents().KeyFilter = UpperA;
  // The old filter is saved before ConsumeAltH is installed. In the other order ConsumeAltH would
  // find itself in prevFilter and call itself without end.
  g_log.prevFilter = KbdEvents().KeyFilter;
  KbdEvents().KeyFilter = ConsumeAltH;
  Press(0, 35);
  Press('a', 30);
  Press('b', 48);
  EXPECT_EQ(GetKey(), kKeyNone);
  EXPECT_EQ(GetKey(), 'A');
  EXPECT_EQ(GetKey(), 'b');
  // The log holds 'a' although GetKey delivered 'A': ConsumeAltH was installed last and so runs
  // first, and UpperA changes the key after it.
  EXPECT_EQ(g_log.filtered, (std::vector<KeyCode>{kKeyAltH, 'a', 'b'}));
}

TEST_F(KbdEventsTest, KeyAvailableReportsAWaitingKey) {
  EXPECT_FALSE(KeyAvailable());
  Press('q', 16);
  // Asking must not take the key: the GetKey that follows still gets it.
  EXPECT_TRUE(KeyAvailable());
  EXPECT_EQ(GetKey(), 'q');
  EXPECT_FALSE(KeyAvailable());
}

// --- Flags and flushing ------------------------------------------------------------------

TEST_F(KbdEventsTest, KeyboardFlagReadsTheLockBits) {
  // Rows cover no bits, one lock bit at a time, the held modifier keys, which must not show as
  // locks, and the whole upper half set at once.
  struct { uint8_t flags; bool ins, caps, num, scroll; } cases[] = {
      {0x00, false, false, false, false}, {pc::kInsert, true, false, false, false},
      {pc::kCapsLock, false, true, false, false}, {pc::kNumLock, false, false, true, false},
      {pc::kScrollLock, false, false, false, true},
      {pc::kAlt | pc::kCtrl | pc::kLeftShift | pc::kRightShift, false, false, false, false},
      {0xF0, true, true, true, true}};
  for (const auto& c : cases) {
    M().keyboard.ShiftFlags() = c.flags;
    EXPECT_EQ(KeyboardFlag(0), c.ins) << int(c.flags);
    EXPECT_EQ(KeyboardFlag(1), c.caps) << int(c.flags);
    EXPECT_EQ(KeyboardFlag(2), c.num) << int(c.flags);
    EXPECT_EQ(KeyboardFlag(3), c.scroll) << int(c.flags);
  }
  // With all bits set, a false answer can come only from the index being outside 0 to 3.
  M().keyboard.ShiftFlags() = 0xFF;
  EXPECT_FALSE(KeyboardFlag(4));
  EXPECT_FALSE(KeyboardFlag(-1));
}

TEST_F(KbdEventsTest, FlushInputDropsKeysWithoutFilterOrClick) {
  // A real filter is placed behind ConsumeAltH so that, should FlushInput run the chain, the test
  // fails on a filled log and not on a call through null.
  g_log.prevFilter = DefaultKeyFilter;
  KbdEvents().KeyFilter = ConsumeAltH;
  Press('a', 30);
  Press(0, 72);
  FlushInput();
  EXPECT_FALSE(KeyAvailable());
  EXPECT_TRUE(g_log.filtered.empty());
  EXPECT_TRUE(M().speaker.Log().empty());
}

TEST_F(KbdEventsTest, WaitInputReturnsOnAKeyOrAHeldButton) {
  Press('a', 30);
  WaitInput();
  EXPECT_TRUE(KeyAvailable());
  FlushInput();
  ASSERT_TRUE(ResetMouse());
  M().mouse.HostButtons(2);
  WaitInput();  // returns: the right button is held
  // The button is let go before FlushInput, which waits for a held button to be released and would
  // otherwise have nothing to end its wait.
  M().mouse.HostButtons(0);
  FlushInput();
  EXPECT_FALSE(KeyAvailable());
}

TEST_F(KbdEventsTest, FlushInputWaitsUntilTheButtonIsReleased) {
  {
    // The inner block closes the stream, so the script is completely on disk before Start boots
    // the machine that reads it.
    std::ofstream script(HostPath("flush.txt"));
    script << "press left\nrelease left\nwait 1\n";
  }
  Start([&](pc::MachineConfig& cfg) { cfg.inputScript = HostPath("flush.txt"); });
  ASSERT_TRUE(ResetMouse());
  FlushInput();
  EXPECT_EQ(M().mouse.State().buttons, 0);  // seen held, then seen released
}

TEST_F(KbdEventsTest, WaitAnyInputWaitsForANewKeyAndDropsIt) {
  {
    std::ofstream script(HostPath("any.txt"));
    script << "key Enter\nwait 5\n";
  }
  Start([&](pc::MachineConfig& cfg) { cfg.inputScript = HostPath("any.txt"); });
  Press('a', 30);  // waiting before: dropped, not taken as the answer
  WaitAnyInput();
  // Had the waiting 'a' counted as the answer, the script would not have advanced this far. The
  // empty queue and speaker log below show that both keys were dropped without a click.
  EXPECT_EQ(M().script()->NextLine(), 2);  // the scripted Enter was waited for
  EXPECT_TRUE(M().keyboard.State().queue.empty());
  EXPECT_TRUE(M().speaker.Log().empty());
}

// --- Stopwatch ---------------------------------------------------------------------------

TEST_F(KbdEventsTest, StopwatchMeasuresSinceItsRestart) {
  Stopwatch sw;
  // Passing true restarts the watch and gives zero even on its first use. The calls with false
  // leave the start alone, so both readings after the advance measure the same 1500 ms.
  EXPECT_EQ(ElapsedSeconds(sw, true), 0.0);
  M().clock.Advance(1500);
  EXPECT_DOUBLE_EQ(ElapsedSeconds(sw, false), 1.5);
  EXPECT_EQ(ElapsedMs(sw, false), 1500);
}

TEST_F(KbdEventsTest, StopwatchDoesNotJumpAtMidnight) {
  // One second from here carries the hour to 0. A watch built on the time of day would come out
  // almost a full day negative.
  M().clock.Set(pc::DosDateTime{2026, 12, 22, 2, 23, 59, 59, 50});
  Stopwatch sw;
  ElapsedSeconds(sw, true);
  M().clock.Advance(1000);
  EXPECT_EQ(M().clock.Now().hour, 0);
  EXPECT_DOUBLE_EQ(ElapsedSeconds(sw, false), 1.0);
  // Setting the time back does not move it either.
  M().clock.Set(pc::DosDateTime{2026, 12, 22, 2, 8, 0, 0, 0});
  EXPECT_DOUBLE_EQ(ElapsedSeconds(sw, false), 1.0);
}

TEST_F(KbdEventsTest, WaitMsWaitsTheGivenTime) {
  // The values include no wait at all, the largest 16-bit count, and one beyond it, which would
  // come out as 60464 if it were cut to 16 bits.
  for (uint32_t ms : {0u, 1u, 250u, 65535u, 126000u}) {
    int64_t t0 = Now();
    WaitMs(ms);
    EXPECT_EQ(Now() - t0, static_cast<int64_t>(ms));
  }
}

// --- Recorder ----------------------------------------------------------------------------

void NoteMacroKey(KeyCode k) { g_log.macroKeys.push_back(k); }
void NotePlaybackEnd() { ++g_log.playbackEnds; }

struct Typed {
  pc::KeyPair pair;
  int gapMs;  // time that passes before the key is pressed
};

// Types the keys through GetKey with the given gaps; returns what GetKey delivered.
std::vector<KeyCode> TypeKeys(pc::Machine& m, const std::vector<Typed>& keys) {
  std::vector<KeyCode> got;
  for (const Typed& t : keys) {
    // The gap passes before the key is pushed, and GetKey then finds it waiting, so with the click
    // off the recorded delay equals gapMs. Pushing several keys at once would lose the gaps
    // between them.
    m.clock.Advance(t.gapMs);
    m.keyboard.Push(t.pair);
    got.push_back(GetKey());
  }
  return got;
}

TEST_F(KbdEventsTest, RecordingIsWrittenByteExact) {
  // A click takes time on the machine's clock; with it off, the delays in the file can be compared
  // with the gaps exactly.
  KbdEvents().KeyClick = false;
  KbdEvents().OnMacroKey = NoteMacroKey;
  std::vector<Typed> keys = {{{'5', 6}, 120}, {{0, 72}, 0},   {{166, 39}, 2500},
                             {{13, 28}, 7},   {{0, 113}, 70000}, {{27, 1}, 63000}};
  ASSERT_TRUE(StartKeyMacro("P:\\REC.KEY", kMacroRecord));
  EXPECT_EQ(KbdEvents().MacroMode, kMacroRecord);
  std::vector<KeyCode> got = TypeKeys(M(), keys);
  EXPECT_EQ(got, (std::vector<KeyCode>{'5', kKeyUp, 166, kKeyEnter, kKeyAltF10, kKeyEsc}));
  // The hook reports the keys as GetKey delivered them, in the same order.
  EXPECT_EQ(g_log.macroKeys, got);
  EXPECT_TRUE(ReadHostFile("REC.KEY").empty());  // written only when the recording stops
  StopKeyMacro();
  EXPECT_EQ(KbdEvents().MacroMode, kMacroNone);

  // Delays above 63000 ms are cut to 63000.
  std::vector<KeyRecord> want = {{'5', 120},        {kKeyUp, 0},    {166, 2500},
                                 {kKeyEnter, 7}, {kKeyAltF10, 63000}, {kKeyEsc, 63000}};
  EXPECT_EQ(ReadHostFile("REC.KEY"), Encode(want));
}

// A link planted under the key file's name in a shared place is replaced, never written
// through; an older recording of the same name gives way to the new one.
TEST_F(KbdEventsTest, ARecordingReplacesALinkInsteadOfWritingThroughIt) {
  KbdEvents().KeyClick = false;
  std::ofstream(HostPath("victim.txt")) << "keep";
  fs::create_symlink(HostPath("victim.txt"), box_.CTemp() / "grstat.dem");
  const std::string name = "C:\\TEMP\\grstat.dem";
  ASSERT_TRUE(StartKeyMacro(name, kMacroRecord));
  TypeKeys(M(), {{{'1', 2}, 10}});
  StopKeyMacro();
  EXPECT_EQ(ReadHostFile("victim.txt"), (std::vector<uint8_t>{'k', 'e', 'e', 'p'}));
  EXPECT_FALSE(fs::is_symlink(box_.CTemp() / "grstat.dem"));
  EXPECT_EQ(ReadHostFile(box_.CTemp() / "grstat.dem").size(), 4u);
  ASSERT_TRUE(StartKeyMacro(name, kMacroRecord));
  TypeKeys(M(), {{{'1', 2}, 10}, {{'2', 3}, 10}});
  StopKeyMacro();
  // Two records make 8 bytes. Appending to the earlier one-key file would give 12.
  EXPECT_EQ(ReadHostFile(box_.CTemp() / "grstat.dem").size(), 8u);
}

TEST_F(KbdEventsTest, RecordingPlaysBackWithItsKeysAndDelays) {
  std::vector<Typed> keys = {{{'1', 2}, 300}, {{0, 80}, 45}, {{0, 59}, 1000}, {{'z', 44}, 12}};
  ASSERT_TRUE(StartKeyMacro("P:\\DEMO.KEY", kMacroRecord));
  std::vector<KeyCode> typed = TypeKeys(M(), keys);
  StopKeyMacro();
  std::vector<uint8_t> file = ReadHostFile("DEMO.KEY");
  ASSERT_EQ(file.size(), keys.size() * 4);
  // The click is on while recording and uses clock time of its own, so playback is measured
  // against the delays in the file and not against gapMs.
  std::vector<int> recorded;
  for (std::size_t i = 0; i < keys.size(); ++i) recorded.push_back(file[i * 4 + 2] | (file[i * 4 + 3] << 8));

  // At full speed the click and the keyboard check count into the delay; at other speeds
  // only what remains is scaled, so those runs go without the click.
  struct { double speed; bool click; } runs[] = {{1.0, true}, {0.5, false}, {2.0, false}};
  for (const auto& run : runs) {
    double speed = run.speed;
    SCOPED_TRACE(speed);
    KbdEvents().PlaybackSpeed = speed;
    KbdEvents().KeyClick = run.click;
    KbdEvents().OnMacroKey = NoteMacroKey;
    KbdEvents().OnPlaybackEnd = NotePlaybackEnd;
    // Log and speaker are cleared for each run, because the checks below count keys, clicks and
    // playback ends of a single playback.
    g_log = HookLog{};
    M().speaker.ClearLog();
    ASSERT_TRUE(StartKeyMacro("P:\\DEMO.KEY", kMacroPlay));
    std::vector<KeyCode> played;
    std::vector<int64_t> gaps;
    // A played key sounds its click after it is due, so it is due a click before it returns.
    int64_t click = run.click ? KbdEvents().KeyClickDuration : 0;
    int64_t t = Now();
    // KeyAvailable is true while records remain. After the last one it ends the playback, runs the
    // end hook and answers for the keyboard, which is empty, so the loop stops by itself.
    while (KeyAvailable()) {
      played.push_back(GetKey());
      // Both times are moved back by the click to the moment the key was due. With a 3 ms click
      // and a recorded delay of 45, the key returns 48 ms after the previous due time, and 48 - 3
      // gives 45.
      gaps.push_back(Now() - click - t);
      t = Now() - click;
    }
    EXPECT_EQ(played, typed);
    EXPECT_EQ(g_log.macroKeys, typed);
    EXPECT_EQ(g_log.playbackEnds, 1);
    EXPECT_EQ(KbdEvents().MacroMode, kMacroNone);
    EXPECT_EQ(Clicks(), run.click ? static_cast<int>(keys.size()) : 0);  // played keys click too
    ASSERT_EQ(gaps.size(), recorded.size());
    for (std::size_t i = 0; i < gaps.size(); ++i) {
      // The speed is a factor on the delay, so 2.0 plays slower and 0.5 faster. A delay of 45 at
      // 0.5 would be 22.5 ms, which a clock of whole milliseconds cannot hit.
      if (speed == 1.0) {
        EXPECT_EQ(gaps[i], recorded[i]) << i;
      } else {
        // Scaled, give or take the millisecond of the keyboard check and the rounding.
        EXPECT_NEAR(static_cast<double>(gaps[i]), recorded[i] * speed, 1.5) << i;
      }
    }
  }
}

TEST_F(KbdEventsTest, ConsumedHotKeyIsRecordedAsZeroAndNotActedOnAtPlayback) {
  KbdEvents().KeyClick = false;
  g_log.prevFilter = KbdEvents().KeyFilter;
  KbdEvents().KeyFilter = ConsumeAltH;
  ASSERT_TRUE(StartKeyMacro("P:\\HOT.KEY", kMacroRecord));
  std::vector<KeyCode> got = TypeKeys(M(), {{{'a', 30}, 10}, {{0, 35}, 20}, {{'b', 48}, 30}});
  EXPECT_EQ(got, (std::vector<KeyCode>{'a', kKeyNone, 'b'}));
  StopKeyMacro();
  // The swallowed key keeps its place and its delay of 20, so the keys after it stay in time at
  // playback.
  EXPECT_EQ(ReadHostFile("HOT.KEY"), Encode({{'a', 10}, {kKeyNone, 20}, {'b', 30}}));

  // Recording has already put three keys into this log; it is emptied so that anything found later
  // comes from the playback.
  g_log.filtered.clear();
  ASSERT_TRUE(StartKeyMacro("P:\\HOT.KEY", kMacroPlay));
  std::vector<KeyCode> played;
  while (KeyAvailable()) played.push_back(GetKey());
  EXPECT_EQ(played, got);
  EXPECT_TRUE(g_log.filtered.empty());  // played keys bypass the filters
}

TEST_F(KbdEventsTest, AltXEndsPlaybackAfterThatKey) {
  KbdEvents().OnPlaybackEnd = NotePlaybackEnd;
  WriteHostFile("ALTX.KEY", Encode({{'1', 5}, {'2', 5}, {'3', 5}, {'4', 5}, {'5', 5}}));
  ASSERT_TRUE(StartKeyMacro("P:\\ALTX.KEY", kMacroPlay));
  EXPECT_EQ(GetKey(), '1');
  Press('q', 16);  // any other key is dropped and playback goes on
  EXPECT_EQ(GetKey(), '2');
  // The queue is empty although nobody read 'q': the playback itself took the key from the
  // keyboard while it waited for '2'.
  EXPECT_FALSE(M().keyboard.Poll());
  EXPECT_EQ(KbdEvents().MacroMode, kMacroPlay);
  Press(0, 45);
  // Alt-X does not cut off the key in progress. '3' is still delivered, the mode is back to none
  // afterwards, and records '4' and '5' are never played.
  EXPECT_EQ(GetKey(), '3');
  EXPECT_EQ(KbdEvents().MacroMode, kMacroNone);
  EXPECT_FALSE(KeyAvailable());  // back on the keyboard, which is empty
  Press('k', 37);
  EXPECT_EQ(GetKey(), 'k');
}

TEST_F(KbdEventsTest, LongKeyFilePlaysOnlyItsFirst65520Bytes) {
  std::vector<KeyRecord> recs;
  // Numbering the keys makes each record different, so a skipped or repeated one is seen at its
  // index. Zero delays keep 16380 keys from costing playback time.
  for (int i = 0; i < 17500; ++i) recs.push_back({static_cast<KeyCode>(i + 1), 0});
  std::vector<uint8_t> bytes = Encode(recs);
  bytes.resize(70000);
  WriteHostFile("LONG.KEY", bytes);
  KbdEvents().KeyClick = false;
  KbdEvents().OnPlaybackEnd = NotePlaybackEnd;
  ASSERT_TRUE(StartKeyMacro("P:\\LONG.KEY", kMacroPlay));
  // The records live in a paged array: one full page and the rest.
  PagedArray* store = KbdEvents().store;
  // 65520 bytes are 16380 records. The first page takes 51200 bytes, or 12800 records, and the
  // second the remaining 14320 bytes, or 3580 records.
  ASSERT_EQ(PagedArrayPageCount(store), 2u);
  EXPECT_EQ(PagedArrayPageBytes(store, 1), 51200u);
  EXPECT_EQ(PagedArrayPageBytes(store, 2), 16380u * 4 - 51200u);
  std::vector<KeyCode> played;
  while (KeyAvailable()) played.push_back(GetKey());
  ASSERT_EQ(played.size(), 16380u);
  for (std::size_t i = 0; i < played.size(); ++i) ASSERT_EQ(played[i], recs[i].key) << i;
  EXPECT_EQ(g_log.playbackEnds, 1);
}

TEST_F(KbdEventsTest, RecordsSurviveTheirPagesLeavingMemory) {
  KbdEvents().KeyClick = false;
  ASSERT_TRUE(StartKeyMacro("P:\\SWAP.KEY", kMacroRecord));
  // The first page is there as soon as recording starts, before a key has been typed.
  ASSERT_EQ(PagedArrayPageCount(KbdEvents().store), 1u);
  EXPECT_EQ(DescriptorOf(PagedArrayPage(KbdEvents().store, 1))->Owner(), "LArL");
  TypeKeys(M(), {{{'a', 30}, 11}, {{'b', 48}, 22}});
  // The third key has to be stored in a page that has been out of memory, and after the second
  // swap StopKeyMacro has to bring the records back to write them.
  SwapOutAll();
  TypeKeys(M(), {{{'c', 46}, 33}});
  SwapOutAll();
  StopKeyMacro();
  EXPECT_EQ(KbdEvents().store, nullptr);
  EXPECT_EQ(ReadHostFile("SWAP.KEY"), Encode({{'a', 11}, {'b', 22}, {'c', 33}}));
}

TEST_F(KbdEventsTest, PartialRecordAtTheEndIsIgnored) {
  std::vector<uint8_t> bytes = Encode({{'a', 1}, {'b', 1}});
  // Ten bytes hold two whole records and two bytes over. Taken as a record, the rest would play as
  // an 'A'.
  bytes.push_back(0x41);
  bytes.push_back(0x00);
  WriteHostFile("ODD.KEY", bytes);
  ASSERT_TRUE(StartKeyMacro("P:\\ODD.KEY", kMacroPlay));
  std::vector<KeyCode> played;
  while (KeyAvailable()) played.push_back(GetKey());
  EXPECT_EQ(played, (std::vector<KeyCode>{'a', 'b'}));
}

// Files move in pieces of 100 records: a fault on the second piece shows where the first ended.
TEST_F(KbdEventsTest, KeyFileIsReadInPiecesOf400Bytes) {
  std::vector<KeyRecord> recs;
  for (int i = 0; i < 250; ++i) recs.push_back({static_cast<KeyCode>(i + 1), 0});
  WriteHostFile("PIECES.KEY", Encode(recs));
  // Of the 250 records the first read brings 100. StartKeyMacro still succeeds, since a read error
  // cuts the recording short without refusing it.
  M().dos.InjectFault(pc::DosFault{"PIECES.KEY", pc::DosOp::Read, 2, pc::kIoDiskRead});
  KbdEvents().KeyClick = false;
  ASSERT_TRUE(StartKeyMacro("P:\\PIECES.KEY", kMacroPlay));
  std::vector<KeyCode> played;
  while (KeyAvailable()) played.push_back(GetKey());
  EXPECT_EQ(played.size(), 100u);  // what was read is played
  EXPECT_EQ(played.back(), 100);
}

TEST_F(KbdEventsTest, KeyFileIsWrittenInPiecesOf400Bytes) {
  KbdEvents().KeyClick = false;
  ASSERT_TRUE(StartKeyMacro("P:\\PIECES.KEY", kMacroRecord));
  for (int i = 0; i < 250; ++i) {
    Press('a', 30);
    GetKey();
  }
  // The fault can be set this late because nothing is written before StopKeyMacro. The first 400
  // bytes stay on disk, and the recorder still returns to mode none.
  M().dos.InjectFault(pc::DosFault{"PIECES.KEY", pc::DosOp::Write, 2, pc::kIoDiskWrite});
  StopKeyMacro();
  EXPECT_EQ(ReadHostFile("PIECES.KEY").size(), 400u);
  EXPECT_EQ(KbdEvents().MacroMode, kMacroNone);
}

TEST_F(KbdEventsTest, EmptyKeyFileEndsAtOnce) {
  WriteHostFile("EMPTY.KEY", {});
  KbdEvents().OnPlaybackEnd = NotePlaybackEnd;
  // A file without records is not refused; the end shows at the first question for a key.
  ASSERT_TRUE(StartKeyMacro("P:\\EMPTY.KEY", kMacroPlay));
  EXPECT_FALSE(KeyAvailable());
  EXPECT_EQ(g_log.playbackEnds, 1);
  EXPECT_EQ(KbdEvents().MacroMode, kMacroNone);
}

TEST_F(KbdEventsTest, GetKeyAfterTheLastRecordEndsPlaybackWithZero) {
  WriteHostFile("ONE.KEY", Encode({{'a', 1}}));
  KbdEvents().OnPlaybackEnd = NotePlaybackEnd;
  ASSERT_TRUE(StartKeyMacro("P:\\ONE.KEY", kMacroPlay));
  EXPECT_EQ(GetKey(), 'a');
  // Without asking KeyAvailable first, the caller gets kKeyNone here and not a wait for the
  // keyboard. A consumed key looks the same, so the code alone does not tell that playback is
  // over.
  EXPECT_EQ(GetKey(), kKeyNone);
  EXPECT_EQ(g_log.playbackEnds, 1);
  EXPECT_EQ(KbdEvents().MacroMode, kMacroNone);
}

// Without room for the store nothing is recorded, and no empty recording is written.
TEST_F(KbdEventsTest, ARecorderWithoutRoomForItsStoreDoesNotStart) {
  Vmm().MemoryPolicy = kPolicyMemory;
  pc::Heap& heap = M().heap;
  std::vector<std::pair<void*, std::size_t>> taken;
  const pc::HeapErrorFunc hook = heap.HeapError();
  // With the hook off, a failed GetMem comes back to this loop as null. It is put back before
  // StartKeyMacro, so the recorder meets the shortage under the usual handler.
  heap.HeapError() = nullptr;
  while (heap.MaxAvail() > 2000) {
    // Takes what exceeds 2000 bytes of the largest block, at most 65536 at a time: a block of
    // 10000 loses 8000. When the loop ends, no free block larger than 2000 should be left.
    const std::size_t n = std::min<std::size_t>(heap.MaxAvail() - 2000, 65536);
    void* p = heap.GetMem(n);
    if (!p) break;
    taken.push_back({p, n});
  }
  heap.HeapError() = hook;
  EXPECT_FALSE(StartKeyMacro("P:\\NOROOM.KEY", kMacroRecord));
  EXPECT_EQ(KbdEvents().MacroMode, kMacroNone);
  // A stop with no recording running must do nothing; in particular it must not create the file.
  StopKeyMacro();
  EXPECT_FALSE(fs::exists(HostPath("NOROOM.KEY")));
  for (auto& [p, n] : taken) heap.FreeMem(p, n);
}

TEST_F(KbdEventsTest, StartKeyMacroRefusesBadKindsAndMissingFiles) {
  EXPECT_FALSE(StartKeyMacro("P:\\ANY.KEY", 0));
  EXPECT_FALSE(StartKeyMacro("P:\\ANY.KEY", 3));
  EXPECT_FALSE(StartKeyMacro("P:\\MISSING.KEY", kMacroPlay));
  EXPECT_EQ(KbdEvents().MacroMode, kMacroNone);
  // A refused start ends a recording that ran, without saving it.
  ASSERT_TRUE(StartKeyMacro("P:\\LOST.KEY", kMacroRecord));
  TypeKeys(M(), {{{'a', 30}, 5}});
  EXPECT_FALSE(StartKeyMacro("P:\\MISSING.KEY", kMacroPlay));
  EXPECT_EQ(KbdEvents().MacroMode, kMacroNone);
  StopKeyMacro();
  EXPECT_FALSE(fs::exists(HostPath("LOST.KEY")));
}

TEST_F(KbdEventsTest, RecordingKeepsAtMost9000Keys) {
  KbdEvents().KeyClick = false;
  KbdEvents().OnMacroKey = NoteMacroKey;
  ASSERT_TRUE(StartKeyMacro("P:\\FULL.KEY", kMacroRecord));
  // The last five keys reach the caller but are neither stored nor reported to OnMacroKey, so hook
  // count and file length both end at 9000 records.
  for (int i = 0; i < 9005; ++i) {
    Press('a', 30);
    ASSERT_EQ(GetKey(), 'a');  // delivered even when no longer recorded
  }
  EXPECT_EQ(g_log.macroKeys.size(), 9000u);
  StopKeyMacro();
  EXPECT_EQ(ReadHostFile("FULL.KEY").size(), 9000u * 4);
}

TEST_F(KbdEventsTest, RecordingThatCannotBeSavedIsLostQuietly) {
  // The start succeeds although the directory does not exist, because the file is not written
  // until the stop. The failure then costs the recording, but the mode and the file name are
  // cleared all the same.
  ASSERT_TRUE(StartKeyMacro("P:\\NODIR\\REC.KEY", kMacroRecord));
  TypeKeys(M(), {{{'a', 30}, 5}});
  StopKeyMacro();
  EXPECT_EQ(KbdEvents().MacroMode, kMacroNone);
  EXPECT_TRUE(KbdEvents().macroFile.empty());
  EXPECT_FALSE(fs::exists(HostPath("NODIR")));
}

// Runs inside GetKey, before the recorder stores the key, so the recording can end while one of
// its own keys is still on its way.
KeyCode StopOnF9(KeyCode k) {
  if (k == -67) {  // F9
    StopKeyMacro();
    return kKeyNone;
  }
  return k;
}
// Like StopOnF9, but the recorder's mode turns from record to play beneath the GetKey that called
// the filter. That GetKey must not store its key into the new playback.
KeyCode PlayOnF9(KeyCode k) {
  if (k == -67) {
    StartKeyMacro("P:\\PLAY.KEY", kMacroPlay);
    return kKeyNone;
  }
  return k;
}

TEST_F(KbdEventsTest, FilterThatStopsTheRecordingSavesItWithoutItsOwnKey) {
  KbdEvents().KeyFilter = StopOnF9;
  ASSERT_TRUE(StartKeyMacro("P:\\STOP.KEY", kMacroRecord));
  KbdEvents().KeyClick = false;
  std::vector<KeyCode> got = TypeKeys(M(), {{{'a', 30}, 5}, {{0, 67}, 6}, {{'b', 48}, 7}});
  EXPECT_EQ(got, (std::vector<KeyCode>{'a', kKeyNone, 'b'}));
  // Only 'a' is saved: F9 ended the recording before it could be stored, and 'b' came after.
  EXPECT_EQ(ReadHostFile("STOP.KEY"), Encode({{'a', 5}}));
}

TEST_F(KbdEventsTest, FilterThatStartsAPlaybackDoesNotOverwriteItsFirstKey) {
  WriteHostFile("PLAY.KEY", Encode({{'x', 1}, {'y', 1}}));
  KbdEvents().KeyFilter = PlayOnF9;
  ASSERT_TRUE(StartKeyMacro("P:\\REC.KEY", kMacroRecord));
  std::vector<KeyCode> got = TypeKeys(M(), {{{'a', 30}, 5}, {{0, 67}, 6}});
  EXPECT_EQ(got, (std::vector<KeyCode>{'a', kKeyNone}));
  EXPECT_EQ(KbdEvents().MacroMode, kMacroPlay);
  std::vector<KeyCode> played;
  while (KeyAvailable()) played.push_back(GetKey());
  EXPECT_EQ(played, (std::vector<KeyCode>{'x', 'y'}));
}

TEST_F(KbdEventsTest, LongFileNameIsCutTo126) {
  // Three characters of drive and root plus 130 letters make 133, so seven have to go.
  std::string name = "P:\\" + std::string(130, 'A');
  ASSERT_TRUE(StartKeyMacro(name, kMacroRecord));
  EXPECT_EQ(KbdEvents().macroFile.size(), 126u);
  StopKeyMacro();
}

TEST_F(KbdEventsTest, RecordingIsSavedWhenTheProgramEnds) {
  // The block runs in a child process, so its recording never exists in this one. What the parent
  // can check is the exit code and the file the child leaves on the host.
  EXPECT_EXIT(
      {
        ASSERT_TRUE(StartKeyMacro("P:\\EXIT.KEY", kMacroRecord));
        KbdEvents().KeyClick = false;
        TypeKeys(M(), {{{'a', 30}, 40}, {{0, 72}, 50}});
        pc::PC().runtime.Halt(0);
      },
      ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(ReadHostFile("EXIT.KEY"), Encode({{'a', 40}, {kKeyUp, 50}}));
}

// The module's stop: an open recording goes unsaved with its store, and the run time's exit
// procedure is the one before the unit's again.
TEST_F(KbdEventsTest, TheStopDropsAnOpenRecordingAndUnlinksTheExitProcedure) {
  const pc::ExitProcFunc before = KbdEvents().prevExitProc;
  ASSERT_NE(M().runtime.ExitProc(), before);
  // Measured before the recording takes its store, so that equality after the stop shows the store
  // was given back in full.
  const std::size_t free = M().heap.MemAvail();
  ASSERT_TRUE(StartKeyMacro("P:\\STOP.KEY", kMacroRecord));
  KbdEvents().KeyClick = false;
  TypeKeys(M(), {{{'a', 30}, 5}});
  KbdEventsStop();
  EXPECT_EQ(KbdEvents().MacroMode, kMacroNone);
  EXPECT_EQ(KbdEvents().store, nullptr);
  EXPECT_EQ(M().heap.MemAvail(), free);
  EXPECT_EQ(M().runtime.ExitProc(), before);
  // Ending the session gives a leftover exit procedure its chance to save; the file is looked for
  // only afterwards.
  session_.reset();
  EXPECT_FALSE(fs::exists(HostPath("STOP.KEY")));
}

// A session of its own links the exit procedures anew: nothing of the last one is left.
TEST_F(KbdEventsTest, ANewSessionStillEndsAndSavesOnce) {
  Start();
  // The code 3 must come through the exit chain unchanged, and the single record shows that the
  // second session saves its own recording.
  EXPECT_EXIT(
      {
        ASSERT_TRUE(StartKeyMacro("P:\\TWICE.KEY", kMacroRecord));
        KbdEvents().KeyClick = false;
        TypeKeys(M(), {{{'a', 30}, 40}});
        pc::PC().runtime.Halt(3);
      },
      ::testing::ExitedWithCode(3), "");
  EXPECT_EQ(ReadHostFile("TWICE.KEY"), Encode({{'a', 40}}));
}

}  // namespace
