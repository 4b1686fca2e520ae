#include "trainer/trainer.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "support/trainerprint.h"
#include "support/sessiontest.h"

namespace {

// Global because the two hooks below are plain functions with no object to write to. The lists are
// results; nestedKey is an input a test sets beforehand, 0 meaning that no key is read during the
// action.
struct FilterLog {
  std::vector<KeyCode> nextCalls;
  std::vector<TrainerHotKey> actions;
  std::vector<KeyCode> nestedResults;
  KeyCode nestedKey = 0;  // a key the action's dialog reads while it runs
};
FilterLog g_log;

// A swallowed hot key arrives as 0 and comes back as 1000, '5' (53) as 1053. A key that never got
// here keeps its own code.
KeyCode RecordingNext(KeyCode key) {
  g_log.nextCalls.push_back(key);
  return static_cast<KeyCode>(key + 1000);  // shows that the next filter's answer is returned
}

// Calls the filter again while the outer call is still inside its action, as a dialog reading keys
// would.
void RecordingAction(TrainerHotKey which) {
  g_log.actions.push_back(which);
  if (g_log.nestedKey != 0) g_log.nestedResults.push_back(TrainerHotKeyFilter(g_log.nestedKey));
}

class TrainerTest : public support::SessionTest {
 protected:
  // The hooks go in after Boot, so that nothing set during start-up can replace them.
  void SetUp() override {
    Boot({.upTo = nullptr});
    g_log = {};
    Trainer().NextFilter = RecordingNext;
    Trainer().HotKeyAction = RecordingAction;
  }
};

// The arguments are the largest coordinates, not the sizes. The margin is 10 at the left and top
// and 9 at the right: 319 gives 310. The bottom is also 9 up at heights 199 and 767, but 69 up at
// 201, 349 and 479: 479 - 69 = 410.
TEST_F(TrainerTest, TheMainWindowFillsTheScreenOfEverySize) {
  EXPECT_EQ(MainWindowRect(319, 199), (TrainerRect{10, 10, 310, 190}));
  EXPECT_EQ(MainWindowRect(639, 199), (TrainerRect{10, 10, 630, 190}));
  EXPECT_EQ(MainWindowRect(639, 201), (TrainerRect{10, 10, 630, 132}));
  EXPECT_EQ(MainWindowRect(639, 349), (TrainerRect{10, 10, 630, 280}));
  EXPECT_EQ(MainWindowRect(639, 479), (TrainerRect{10, 10, 630, 410}));
  EXPECT_EQ(MainWindowRect(1023, 767), (TrainerRect{10, 10, 1014, 758}));  // no band of desktop below
}

TEST_F(TrainerTest, EveryKeyOfTheTableIsAHotKeyAndNoOther) {
  struct Case {
    KeyCode key;
    TrainerHotKey which;
  };
  // A key without a character has its scan code negated: F1, scan code 59, is -59.
  const Case table[] = {
      {-59, TrainerHotKey::Greeting},        {-48, TrainerHotKey::ToggleSaveBack},
      {-46, TrainerHotKey::NextBackgroundColor}, {-35, TrainerHotKey::ScreenLock},
      {-50, TrainerHotKey::MemoryInfo},      {-24, TrainerHotKey::OptionsMenu},
      {-16, TrainerHotKey::QuitAtOnce},      {-19, TrainerHotKey::ToggleReDrawAll},
      {-31, TrainerHotKey::ToggleUsePages},  {-22, TrainerHotKey::SwapOutAll},
      {-45, TrainerHotKey::ClosingScreen},   {-104, TrainerHotKey::VmmState},
      {-94, TrainerHotKey::ProgramCheck},    {-92, TrainerHotKey::PlayDemo},
      {-112, TrainerHotKey::StartRecorder},  {-102, TrainerHotKey::StopMacro},
  };
  for (const Case& k : table) EXPECT_EQ(TrainerHotKeyOf(k.key), k.which) << k.key;
  // Most of the negative codes here lie right beside one in the table, such as -93 between -92 and
  // -94, so a range check in place of exact codes would fail.
  for (KeyCode key : {KeyCode(0), KeyCode(13), KeyCode(27), KeyCode('h'), KeyCode(-60), KeyCode(-113),
                      KeyCode(-72), KeyCode(-93), KeyCode(-103), KeyCode(-44)})
    EXPECT_EQ(TrainerHotKeyOf(key), std::nullopt) << key;
}

TEST_F(TrainerTest, AHotKeyIsActedOnAndHandedOnAsZero) {
  EXPECT_EQ(TrainerHotKeyFilter(kKeyF1), 1000);
  EXPECT_EQ(g_log.actions, (std::vector<TrainerHotKey>{TrainerHotKey::Greeting}));
  EXPECT_EQ(g_log.nextCalls, (std::vector<KeyCode>{0}));
  // True means that hot keys are acted on. It must be true again after the action, or the next hot
  // key would pass as an ordinary key.
  EXPECT_TRUE(Trainer().HotKeyGuard);
}

TEST_F(TrainerTest, OtherKeysGoToTheNextFilter) {
  EXPECT_EQ(TrainerHotKeyFilter('5'), '5' + 1000);
  EXPECT_EQ(TrainerHotKeyFilter(kKeyAltF10), kKeyAltF10 + 1000);
  EXPECT_TRUE(g_log.actions.empty());
  EXPECT_EQ(g_log.nextCalls, (std::vector<KeyCode>{'5', kKeyAltF10}));
  EXPECT_TRUE(Trainer().HotKeyGuard);
}

TEST_F(TrainerTest, KeysReadDuringAHotKeyPassUnchanged) {
  // The greeting box reads Alt-X: it gets Alt-X itself, no closing screen, no next filter.
  g_log.nestedKey = kKeyAltX;
  EXPECT_EQ(TrainerHotKeyFilter(kKeyF1), 1000);
  EXPECT_EQ(g_log.actions, (std::vector<TrainerHotKey>{TrainerHotKey::Greeting}));
  EXPECT_EQ(g_log.nestedResults, (std::vector<KeyCode>{kKeyAltX}));
  EXPECT_EQ(g_log.nextCalls, (std::vector<KeyCode>{0}));
  EXPECT_TRUE(Trainer().HotKeyGuard);
  // Afterwards the guard is back: Alt-X is a hot key again.
  g_log.nestedKey = 0;
  TrainerHotKeyFilter(kKeyAltX);
  EXPECT_EQ(g_log.actions.back(), TrainerHotKey::ClosingScreen);
}

// With no next filter the chain ends here, and the caller gets what would have been handed on: the
// key itself, or 0 for a hot key.
TEST_F(TrainerTest, WithoutANextFilterKeysComeBackAsTheyAre) {
  Trainer().NextFilter = nullptr;
  EXPECT_EQ(TrainerHotKeyFilter('x'), 'x');
  EXPECT_EQ(TrainerHotKeyFilter(kKeyAltB), 0);
}

TEST_F(TrainerTest, OnlyTheExactCodeOpensTheScreenLock) {
  EXPECT_EQ(Trainer().ScreenLockCode, "QWZ!");
  EXPECT_TRUE(ScreenLockOpens("QWZ!"));
  for (const char* wrong : {"qwz!", "QWZ! ", " QWZ!", "QWZ", "QWZ!!", "", "QWz!"}) EXPECT_FALSE(ScreenLockOpens(wrong)) << wrong;
  // Setting a code cuts it to 45 characters, but ScreenLockOpens compares its argument uncut, so
  // the same 50 characters no longer match.
  SetScreenLockCode(std::string(50, 'k'));
  EXPECT_EQ(Trainer().ScreenLockCode.size(), 45u);
  EXPECT_TRUE(ScreenLockOpens(std::string(45, 'k')));
  EXPECT_FALSE(ScreenLockOpens(std::string(50, 'k')));
}

TEST_F(TrainerTest, TheGreetingIsAboutTenLinesAndNamesNoOneElse) {
  // Starts at 1 because '\r' separates lines: a text with none is still one line.
  int lines = 1;
  for (char ch : kGreetingText.view()) lines += ch == '\r';
  EXPECT_GE(lines, 8);
  EXPECT_LE(lines, 12);
  EXPECT_NE(std::string(kGreetingText).find("Oporplan"), std::string::npos);
  EXPECT_NE(std::string(kGreetingText).find("2026"), std::string::npos);
  EXPECT_NE(std::string(kClosingMakerLine).find("Oporplan"), std::string::npos);
  EXPECT_LE(kGreetingText.size(), 255u);
}

}  // namespace

namespace {

// On the emulated PC: the filter sits in the keyboard unit's chain, in front of the filter
// that was there before.
class TrainerOnPcTest : public TrainerTest {
 protected:
  // RecordingNext has to be in the chain before the install, which puts the trainer's filter in
  // front of whatever is there.
  void SetUp() override {
    TrainerTest::SetUp();
    KbdEvents().KeyFilter = RecordingNext;
    InstallTrainerHotKeys();
  }
};

TEST_F(TrainerOnPcTest, F1ShowsTheGreetingAndTheExerciseReadsTheNextFiltersAnswerToZero) {
  EXPECT_EQ(Trainer().NextFilter, &RecordingNext);
  EXPECT_EQ(KbdEvents().KeyFilter, &TrainerHotKeyFilter);
  M().keyboard.Push(pc::KeyPair{0, 59});   // F1
  M().keyboard.Push(pc::KeyPair{'7', 8});  // an ordinary key afterwards
  EXPECT_EQ(GetKey(), 1000);
  EXPECT_EQ(GetKey(), '7' + 1000);
  EXPECT_EQ(g_log.actions, (std::vector<TrainerHotKey>{TrainerHotKey::Greeting}));
  EXPECT_EQ(g_log.nextCalls, (std::vector<KeyCode>{0, '7'}));
}

}  // namespace

namespace {

// The whole input is queued before the wait begins, as nothing types while the test is blocked in
// it.
void Type(pc::Machine& m, std::string_view text) {
  for (char ch : text) m.keyboard.Push(pc::KeyPair{static_cast<uint8_t>(ch), 0});
}

TEST_F(TrainerOnPcTest, TheScreenLockWaitsForTheExactCode) {
  Type(M(), "qwz!\rQWZ! \r QWZ!\rQWZ\rQWZ!\rz");
  WaitForScreenLockCode();
  // Only the fifth line opened it: the key typed after it is still waiting.
  ASSERT_EQ(M().keyboard.State().queue.size(), 1u);
  EXPECT_EQ(M().keyboard.State().queue.front().ch, 'z');
}

// The 44-character line is one short and fails. The 60 are cut to 45 and match, leaving only the
// 'z' in the queue.
TEST_F(TrainerOnPcTest, AnOverlongLineIsCutTo45CharactersBeforeTheCompare) {
  SetScreenLockCode(std::string(45, 'k'));
  Type(M(), std::string(44, 'k') + "\r" + std::string(60, 'k') + "\rz");
  WaitForScreenLockCode();
  ASSERT_EQ(M().keyboard.State().queue.size(), 1u);
}

// Rows count from 1 and the cells from 0, 80 to a row, so row 2 starts at cell 80. The attribute
// is that of the first column alone. Trailing blanks are dropped, which makes an empty row "".
std::string RowText(const pc::ConsoleState& st, int row, uint8_t* attr = nullptr) {
  std::string s;
  for (int x = 0; x < 80; ++x) s += static_cast<char>(st.cells[(row - 1) * 80 + x].ch);
  if (attr) *attr = st.cells[(row - 1) * 80].attr;
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

TEST_F(TrainerOnPcTest, TheClosingScreenWritesItsLinesInTheirColours) {
  // Console output goes to a temporary file during the test and back to stdout at the end, so the
  // console does not keep a closed file.
  std::FILE* out = std::tmpfile();
  ASSERT_NE(out, nullptr);
  M().console.State().out = out;
  // Old text and a graphics mode are set up first, so that the empty first row and the return to
  // text mode 3 prove something.
  M().console.Write("left over");
  ASSERT_TRUE(M().display.SetGraphicsMode(pc::kVGA, 2));
  WriteClosingScreenText();
  EXPECT_FALSE(M().display.InGraphics());
  EXPECT_EQ(M().display.Mode().mode, 3);
  const pc::ConsoleState& st = M().console.State();
  uint8_t attr = 0;
  EXPECT_EQ(RowText(st, 1), "");
  EXPECT_EQ(RowText(st, 2, &attr), std::string(kClosingMakerLine));
  // Text attributes on black: 4 is red, 15 white, and 7 the usual light grey, which must be back
  // at the end.
  EXPECT_EQ(attr, 4);
  EXPECT_EQ(RowText(st, 3, &attr), std::string(kClosingLine1));
  EXPECT_EQ(attr, 15);
  EXPECT_EQ(RowText(st, 4, &attr), std::string(kClosingLine2));
  EXPECT_EQ(attr, 15);
  EXPECT_EQ(RowText(st, 5), "");
  EXPECT_EQ(st.textAttr, 7);
  EXPECT_EQ(st.curY, 6);
  std::fclose(out);
  M().console.State().out = stdout;
}

}  // namespace
