/*
 * Drives the shell's start-up, desktop, disk-error box, hot-key actions and exit steps and checks
 * what they leave behind. ComFaceTest::SetUp starts a session, empties two global logs and puts in
 * hooks that note what they are shown. A test queues its answers in g_box.answers, calls the
 * shell, then reads the logs, the screen pixels or the state of the units. The command line has to
 * be set before SetGraph, which takes its switches from there. ComFaceBoxTest takes the box hooks
 * out again, so that the real boxes run and a played key script answers them.
 */
#include <string>
#include <vector>

#include "dialogs/gredstr.h"
#include "dialogs/grhelp.h"
#include "dialogs/setbox.h"
#include "input/keyname.h"
#include "platform/script.h"
#include "shell_fixture.h"

namespace {

using shelltest::ShellTest;
namespace fs = std::filesystem;

// What the box and status-bar hooks were shown, and the answers they give.
struct BoxLog {
  // One call of the choice box, with its texts turned to UTF-8 so that they compare with the
  // literals in the tests.
  struct Choice {
    std::string title, text;
    int defaultButton;
    int style;
    bool ownHookInPlace;  // the VMM's own I/O hook was in force during the box
  };
  std::vector<Choice> choices;
  std::vector<int16_t> answers;  // given in turn; Esc (0) when used up
  std::vector<std::pair<std::string, std::string>> messages;
  std::vector<std::string> status;
  int memoryInfo = 0;
};
// Global because the hooks are plain functions and have no test object to write to.
BoxLog g_box;

// Logs the call before answering, so a box is noted even when the answers have run out. With
// answers {3, 1} the first call returns 3, the second 1 and the third 0, as Esc would.
int16_t TestChoiceBox(std::string_view title, std::string_view text, uint8_t def, uint16_t style) {
  g_box.choices.push_back({pc::Cp866ToUtf8(title), pc::Cp866ToUtf8(text), def, style,
                           Vmm().MemIOErrorFunc == VmmMemIOErrorFunc});
  if (g_box.answers.empty()) return 0;
  const int16_t a = g_box.answers.front();
  g_box.answers.erase(g_box.answers.begin());
  return a;
}
void TestMessageBox(std::string_view title, std::string_view text) {
  g_box.messages.emplace_back(pc::Cp866ToUtf8(title), pc::Cp866ToUtf8(text));
}
void TestStatusBar(std::string_view text) { g_box.status.push_back(pc::Cp866ToUtf8(text)); }
void TestMemoryInfo() { ++g_box.memoryInfo; }

// A network shell that remembers its broadcast mode.
struct NetLog {
  // Starts at a value other than the 3 that ComFaceStart sets, so a restored mode can be told from
  // one left alone.
  int16_t mode = 1;
  // Every mode set, in order: a start followed by RestoreAtExit leaves {3, 1}.
  std::vector<int16_t> set;
  int polls = 0;
};
NetLog g_net;
uint16_t NetVersion() { return 400; }
int16_t NetGetMode() { return g_net.mode; }
void NetSetMode(int16_t m) {
  g_net.set.push_back(m);
  g_net.mode = m;
}
void NetPoll() { ++g_net.polls; }

class ComFaceTest : public ShellTest {
 protected:
  void SetUp() override {
    // The base goes first: it starts the session whose ComFace state takes the hooks below.
    ShellTest::SetUp();
    // The logs outlive a test, so what the one before noted must go, along with its unused
    // answers.
    g_box = BoxLog{};
    g_net = NetLog{};
    ComFaceState& st = ComFace();
    st.choiceBox = TestChoiceBox;
    st.messageBox = TestMessageBox;
    st.statusBar = TestStatusBar;
    st.showMemoryInfo = TestMemoryInfo;
  }
  // The byte that stands before each button's label inside a choice-box text.
  static std::string Mark() { return std::string(1, '\x0e'); }
};

// ---- start-up ----

TEST_F(ComFaceTest, SetGraphTakesTheDriverSwitchesAndHiOnlyWithThem) {
  struct Case {
    std::vector<std::string> words;
    int width, height;
  };
  const Case cases[] = {
      {{"/VGA", "/HI"}, 640, 480},
      {{"/vga", "/hi"}, 640, 480},
      {{"/HI"}, 640, 350},
      {{}, 640, 350},
      {{"/VGA"}, 640, 350},
      {{"/EGA", "/HI"}, 640, 350},
      {{"/CGA", "/HI"}, 640, 200},
      {{"/VGA", "/CGA", "/HI"}, 640, 200},  // a later row of the table wins
  };
  for (const Case& c : cases) {
    // Names a case by its first word and its number of words: {"/VGA", "/HI"} is traced as "/VGA
    // 2".
    SCOPED_TRACE(c.words.empty() ? std::string("none") : c.words[0] + " " + std::to_string(c.words.size()));
    CommandLine(c.words);
    SetGraph();
    // GetMaxX is the last column, 639 on a screen 640 wide, hence the + 1. The display is asked as
    // well, so the drawing unit and the machine have to agree on the size.
    EXPECT_EQ(GetMaxX() + 1, c.width);
    EXPECT_EQ(GetMaxY() + 1, c.height);
    EXPECT_EQ(M().display.Width(), c.width);
    EXPECT_EQ(M().display.Height(), c.height);
    CloseGraph();
  }
}

TEST_F(ComFaceTest, SetGraphSetsWindowDefaultsByScreenHeightAndLetsConsoleTextOntoTheScreen) {
  CommandLine({});
  // SaveBack and UsePages start as the opposite of what is expected after SetGraph, so a pass
  // shows that it wrote them.
  WinsMan().SaveBack = true;
  WinsMan().UsePages = false;
  SetGraph();
  EXPECT_FALSE(WinsMan().SaveBack);
  EXPECT_TRUE(WinsMan().RedrawAll);
  EXPECT_TRUE(WinsMan().UsePages);
  EXPECT_FALSE(M().console.DirectVideo());
  CloseGraph();

  // On the 200-line screen SaveBack goes on instead of off, and UsePages is not touched, so the
  // false set here must survive.
  CommandLine({"/CGA", "/HI"});
  WinsMan().SaveBack = false;
  WinsMan().RedrawAll = false;
  WinsMan().UsePages = false;
  SetGraph();
  EXPECT_TRUE(WinsMan().SaveBack);
  EXPECT_TRUE(WinsMan().RedrawAll);
  EXPECT_FALSE(WinsMan().UsePages);  // left as it was
}

TEST_F(ComFaceTest, AfterSetGraphConsoleTextShowsOnTheGraphicsScreen) {
  CommandLine({});
  SetGraph();
  FillScreen(0);
  // Serves only as a source of console text: it writes its line about saving, and with DirectVideo
  // off that line must turn up as lit pixels on the cleared screen.
  SaveSettingsAtExit();
  int lit = 0;
  for (int y = 0; y < 350; ++y)
    for (int x = 0; x < 640; ++x) lit += Px(x, y) != 0;
  // A lower bound and not an exact count, so the test does not hang on the shapes of the letters.
  EXPECT_GT(lit, 100);
}

// SetUp does not reset this counter, so a test that reads it has to zero it first.
int g_buttonColors = 0;
void CountButtonColors() { ++g_buttonColors; }

TEST_F(ComFaceTest, SetGraphChoosesTheControlColoursOnceGraphicsIsOn) {
  g_buttonColors = 0;
  ComFace().setButtonColors = CountButtonColors;
  CommandLine({});
  SetGraph();
  EXPECT_EQ(g_buttonColors, 1);
}

class ComFaceMouseTest : public ComFaceTest {
 protected:
  void SetUp() override {
    // Must be set before the base SetUp, which starts the session from shell_.
    shell_.mouse = true;
    ComFaceTest::SetUp();
  }
};

TEST_F(ComFaceMouseTest, TheMouseIsSetUpAndShownUnlessNoMouseIsGiven) {
  CommandLine({});
  SetGraph();
  EXPECT_TRUE(MouseUnit().MousePresent);
  EXPECT_EQ(MouseUnit().MouseShowLevel, 1);
  // A fresh session, so the mouse state of the first SetGraph cannot carry over. The machine still
  // has its mouse; only the switch keeps it out.
  StartShell(shell_);
  CommandLine({"/nomouse"});
  SetGraph();
  EXPECT_FALSE(MouseUnit().MousePresent);
  EXPECT_EQ(MouseUnit().MouseShowLevel, 0);
}

TEST_F(ComFaceTest, TheDesktopBandsTakeColoursOneToFifteenAndTheClearColourBelow) {
  CommandLine({"/VGA", "/HI"});
  SetGraph();
  // With the pattern on, its pixels would lie among the plain band colours read below.
  Settings().DoPattern = false;
  BuildDesktop(true);
  // Painted again over a blank screen: the rows below the last band get the clear colour, so
  // a repaint on the other page looks like the first painting.
  FillScreen(0);
  WindowRecord* w = FindWindow(ComFace().desktop);
  ASSERT_NE(w, nullptr);
  SetViewPort(0, 0, 639, 479, ClipOn);
  PaintDesktop(w->region, 0, 0, 639, 479);
  // Whole-number division: fifteen bands of 31 rows take 465 rows, and the rest of the 480 get the
  // clear colour, read at rows 466 and 479. For i = 1 the loop reads rows 32 and 61 and wants
  // colour 2.
  const int h = 479 / 15;  // 31
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(Px(0, h * i + 1), i + 1) << i;
    EXPECT_EQ(Px(639, h * (i + 1) - 1), i + 1) << i;
  }
  EXPECT_EQ(Px(320, 15 * h + 1), GrLayer().ClearColor);
  EXPECT_EQ(Px(320, 479), GrLayer().ClearColor);
}

TEST_F(ComFaceTest, TheDesktopIsOneFramelessWindowUnderAllOthersThatRepaintsItself) {
  CommandLine({"/VGA", "/HI"});
  SetGraph();
  Settings().DoPattern = false;
  BuildDesktop(true);
  BuildDesktop(true);  // the window is made once
  ASSERT_EQ(WindowCount(), 1);
  const WindowHandle desk = ComFace().desktop;
  ASSERT_NE(desk, 0u);
  // Position 1 is the bottom of the window order; the top is at WindowCount().
  EXPECT_EQ(WindowHandleAt(1), desk);
  EXPECT_TRUE(IsWindowOpen(desk));
  const WindowRecord* w = FindWindow(desk);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->style, 0x2001u);
  // The painter hangs on the window's region, which is how RedrawAllWindows below brings the
  // desktop back without another BuildDesktop.
  EXPECT_EQ(FindPainterSlot(w->region, PaintDesktop), 1);
  FillScreen(0);
  RedrawAllWindows();
  EXPECT_EQ(Px(10, 40), 2);  // the second band
}

TEST_F(ComFaceTest, TheDesktopPatternCoversTheScreen) {
  CommandLine({});
  SetGraph();
  FillScreen(0);
  BuildDesktop(true);
  int colored = 0;
  for (int y = 0; y < 350; y += 7)
    for (int x = 0; x < 640; x += 5) colored += Px(x, y) == 8;
  EXPECT_GT(colored, 0);
  // Four neighbouring pixels are tried, since the pattern need not light one exact spot; a single
  // hit shows that it reaches the last two rows.
  EXPECT_EQ(Px(320, 349) == 8 || Px(321, 349) == 8 || Px(320, 348) == 8 || Px(321, 348) == 8, true);
}

TEST_F(ComFaceTest, BuildDesktopWithoutDrawingOnlySetsTheColourRoles) {
  CommandLine({"/pc"});
  SetGraph();
  // Filled with a colour of its own, so any painting over the sampled point would show.
  FillScreen(3);
  BuildDesktop(false);
  EXPECT_EQ(Px(100, 100), 3);
  const GrLayerState& gl = GrLayer();
  EXPECT_EQ(gl.ViewerColor, 0);
  EXPECT_EQ(gl.TextColor, 0);
  EXPECT_EQ(gl.ViewerAltColor, 0);
  EXPECT_EQ(gl.HighlightColor, 14);
}

// ---- unit start and end ----

// Sessions one after another on heaps of different sizes, started up to different modules:
// each finds the shell's units as at load and what the modules before it put in place, and
// goes with its buffers and hooks.
TEST_F(ShellTest, SessionsComeAndGoStartedUpToAnyModule) {
  for (const char* upTo : {"Vmm", "TextBuf", "Network", "GrHelp", "SelfCheckNames", "GraphicsDrivers"}) {
    for (std::size_t heapKb : {std::size_t{200}, std::size_t{700}}) {
      SCOPED_TRACE(std::string(upTo) + " on " + std::to_string(heapKb) + " KB");
      shelltest::ShellOptions o;
      o.heapKb = heapKb;
      o.upTo = upTo;
      StartShell(o);
      const std::string_view last = upTo;
      // Walks the modules in their order. A name met no later than upTo counts as started, one
      // that would come after it does not. The name is compared before the stop, so upTo itself
      // counts as started.
      const auto started = [&](std::string_view name) {
        for (const Module& m : Modules()) {
          if (m.name == name) return true;
          if (m.name == last) return false;
        }
        return false;
      };
      // Both sides are truth values, so a hook that is there too early fails just as a missing one
      // does.
      EXPECT_EQ(TextBuf().registry != nullptr, started("TextBuf"));
      EXPECT_EQ(Ini().loginName != nullptr, started("Network"));
      EXPECT_EQ(KbdEvents().KeyFilter == HelpKeyFilter, started("GrHelp"));
      EXPECT_EQ(ComFace().showMemoryInfo != nullptr, started("SelfCheckNames"));
      EXPECT_EQ(Vmm().MemIOErrorFunc == grMemIOErrorFunc, started("ComFace"));
      EXPECT_EQ(GrEdStrUnit().LineEditHook == GrEdStr, started("GrEdStr"));
      // These come before the changes at the end of the round: a value left over from the session
      // before would show here as "Da" or false.
      EXPECT_EQ(SetBoxUnit().YesText, "Yes");
      EXPECT_EQ(Settings().DoPattern, true);
      if (started("TextBuf")) {
        // No buffer is open yet, so k=1 goes to the file itself. The later k=2 goes only into the
        // buffer, which is never closed.
        ASSERT_EQ(WriteIniString("S", "k", "1", "P:\\loop.ini"), 0);
        EXPECT_EQ(OpenTextBuffer("P:\\loop.ini", OptRewrite), 0);
        EXPECT_EQ(WriteIniString("S", "k", "2", "P:\\loop.ini"), 0);
      }
      // Left changed on purpose, for the next session to find at their load values again.
      SetYesNoTexts("Da", "Net");
      Settings().DoPattern = false;
    }
  }
  // The buffers went with their sessions unwritten.
  EXPECT_EQ(support::ReadHostFile(Host("loop.ini")), "[S]\r\nk=1\r\n");
}

TEST_F(ComFaceTest, UnitStartInstallsTheHooksAndExitProceduresAtBothEnds) {
  // Given before ComFaceStart, which during its call reads the network's mode and sets its own.
  ComFace().net = NetInterface{NetVersion, NetGetMode, NetSetMode, NetPoll};
  const int32_t before = ExitChainCount();
  ComFaceStart();
  EXPECT_EQ(Vmm().MemIOErrorFunc, grMemIOErrorFunc);
  EXPECT_EQ(KbdEvents().OnPlaybackEnd, EndOfPlayback);
  ASSERT_EQ(ExitChainCount(), before + 2);
  // The two new procedures go to opposite ends of the chain. Its items are untyped pointers, so
  // they are cast back before they are compared.
  List* chain = ExitChain().chain;
  EXPECT_EQ(reinterpret_cast<ExitProcedure>(ListItem(chain, 1)), RestoreAtExit);
  EXPECT_EQ(reinterpret_cast<ExitProcedure>(ListItem(chain, ExitChainCount())), SaveSettingsAtExit);
  EXPECT_EQ(g_net.set, std::vector<int16_t>{3});
  EXPECT_EQ(ComFace().savedBroadcastMode, 1);
  RunIdleProcs();
  EXPECT_EQ(g_net.polls, 1);
  ComFaceStop();
  EXPECT_EQ(Vmm().MemIOErrorFunc, VmmMemIOErrorFunc);
  EXPECT_EQ(KbdEvents().OnPlaybackEnd, DefaultOnPlaybackEnd);
  // Far beyond the 100 ms between polls, so a poll still hooked up would run now; the count
  // staying at 1 shows that the stop took it out.
  M().clock.Advance(1000);
  RunIdleProcs();
  EXPECT_EQ(g_net.polls, 1);
}

// However fast the keyboard is polled, the shared directory is looked into at most every
// 100 ms of program time.
TEST_F(ComFaceTest, TheNetworkPollRunsAtMostEveryHundredMilliseconds) {
  ComFace().net = NetInterface{NetVersion, NetGetMode, NetSetMode, NetPoll};
  ComFaceStart();
  // The first poll comes at once, the next at 100 ms and so on up to 900, which makes ten. The
  // loop leaves the clock at 1000 without another idle turn, so the one after the further 100 ms
  // gives the eleventh.
  for (int ms = 0; ms < 1000; ++ms) {
    RunIdleProcs();
    M().clock.Advance(1);
  }
  EXPECT_EQ(g_net.polls, 10);
  M().clock.Advance(100);
  RunIdleProcs();
  EXPECT_EQ(g_net.polls, 11);
}

TEST_F(ComFaceTest, WithoutNetworkTheBroadcastModeIsLeftAlone) {
  // The mode functions are given but not the version or the poll, so the network counts as absent.
  // RestoreAtExit must then not set a mode either.
  ComFace().net.getBroadcastMode = NetGetMode;
  ComFace().net.setBroadcastMode = NetSetMode;
  ComFaceStart();
  RunIdleProcs();
  RestoreAtExit();
  EXPECT_TRUE(g_net.set.empty());
}

TEST_F(ComFaceTest, RestoreAtExitPutsBackTheConsoleAttributeAndTheBroadcastMode) {
  ComFace().net = NetInterface{NetVersion, NetGetMode, NetSetMode, NetPoll};
  // Set before ComFaceStart, which notes the attribute to bring back; the 0x4F after it is a
  // change made during the run.
  M().console.TextAttr() = 0x1E;
  ComFaceStart();
  M().console.TextAttr() = 0x4F;
  RestoreAtExit();
  EXPECT_EQ(M().console.TextAttr(), 0x1E);
  EXPECT_EQ(g_net.set, (std::vector<int16_t>{3, 1}));
}

TEST_F(ComFaceTest, SavingAtExitEndsItsLineWithTheFailureWhenTheFileCannotBeWritten) {
  // A file where the directory should be: nothing can be written under it.
  support::WriteHostFile(Host("SAVE"), "not a directory");
  CommandLine({});
  // Noted to show that a failed save does not alter the exit code of the program.
  const int exitCode = M().runtime.ExitCode();
  SaveSettingsAtExit();
  const std::string out = ConsoleOut();
  EXPECT_EQ(out.find("Ok!"), std::string::npos) << out;
  EXPECT_NE(out.find("Сохраняю файл инициализации... Ошибка #"), std::string::npos) << out;
  EXPECT_NE(out.find(" при сохранении файла P:\\SAVE\\STANDARD.INI!\n"), std::string::npos) << out;
  EXPECT_EQ(M().runtime.ExitCode(), exitCode);
  EXPECT_EQ(support::ReadHostFile(Host("SAVE")), "not a directory");
}

TEST_F(ComFaceTest, ANormalEndSavesTheFileAndShowsOneConsoleLine) {
  // Halt ends the process, so this runs in a child whose exit code and output can be examined.
  // ComFaceStart puts SaveSettingsAtExit into the exit chain, and Halt sets that chain going.
  const ChildResult r = RunChild([] {
    CommandLine({});
    ComFaceStart();
    StartUp();
    pc::PC().runtime.Halt(0);
  });
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("Сохраняю файл инициализации... Ok!\n"), std::string::npos) << r.out;
  EXPECT_TRUE(fs::exists(ConfigHost()));
}

// ---- the disk-error box ----

TEST_F(ComFaceTest, DiskErrorBoxPreselectsRepeatFirstThenTheLastChoice) {
  ComFaceStart();
  auto& rt = M().runtime;
  // Buttons count from 1: ignore, repeat, stop the operation, stop the program. Ignoring and
  // stopping the operation both give 1, repeating gives 2, stopping the program gives 0, and Esc
  // (answer 0) gives 1.
  g_box.answers = {3, 1, 2, 4, 0};
  const int expected[] = {1, 1, 2, 0, 1};
  for (int i = 0; i < 5; ++i) {
    // Has to be set anew in each round, because the hook clears the pending error, as the check
    // below shows.
    rt.SetIOResult(101);
    EXPECT_EQ(grMemIOErrorFunc(), expected[i]) << i;
    EXPECT_EQ(rt.PeekIOResult(), 0);
    EXPECT_EQ(Vmm().VmmStatus, 101);
    // The VMM's own hook is in force while the box is up; this one must be back afterwards, or the
    // next disk error would bring no box.
    EXPECT_EQ(Vmm().MemIOErrorFunc, grMemIOErrorFunc);
  }
  ASSERT_EQ(g_box.choices.size(), 5u);
  // The first box starts on 2, repeat, and each later one on the answer before it: 3, 1, 2, 4.
  const int defaults[] = {2, 3, 1, 2, 4};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(g_box.choices[i].defaultButton, defaults[i]) << i;
  const auto& c = g_box.choices[0];
  EXPECT_EQ(c.title, "Ошибка на диске!");
  EXPECT_EQ(c.style, 0x1002);
  EXPECT_TRUE(c.ownHookInPlace);
  const std::string text = "~Произошла ошибка ввода/вывода :~\r" + pc::Cp866ToUtf8(ErrorText(101).view()) +
                           "\r" + Mark() + "~И~гнорировать" + Mark() + "~П~овторить" + Mark() +
                           "прекратить ~О~перацию~" + Mark() + "прекратить п~Р~ограмму";
  EXPECT_EQ(c.text, text);
}

TEST_F(ComFaceTest, NoPendingErrorMeansNoBox) {
  ComFaceStart();
  // With no error pending the answer is -1, apart from the 0, 1 and 2 that a choice gives.
  EXPECT_EQ(grMemIOErrorFunc(), -1);
  EXPECT_TRUE(g_box.choices.empty());
  EXPECT_EQ(Vmm().VmmStatus, 0);
}

TEST_F(ComFaceTest, TheDiskErrorIsLoggedAndTheMouseShapeComesBack) {
  ComFaceStart();
  uint8_t previous = 0;
  // Chosen before the error, so a shape changed for the box and not put back would be caught.
  SelectMouseShape(kMouseHand, previous);
  M().runtime.SetIOResult(103);
  g_box.answers = {1};
  grMemIOErrorFunc();
  EXPECT_EQ(MouseUnit().MouseShape, kMouseHand);
  const std::string log = support::ReadHostFile(Host("OPORPLAN.err"));
  EXPECT_NE(log.find("grMemIOErrorFunc from module VMM"), std::string::npos) << log;
}

// ---- hot-key actions ----

TEST_F(ComFaceTest, InitDemoWithoutADemonstrationFileShowsTheErrorBox) {
  ComFaceStart();
  InitDemo();
  ASSERT_EQ(g_box.messages.size(), 1u);
  EXPECT_EQ(g_box.messages[0].first, "~Ошибка!~");
  EXPECT_EQ(g_box.messages[0].second, "\rФайл демонстрации\rне найден!\r");
  // A failed start must leave nothing half done: no macro mode and no key hook.
  EXPECT_EQ(KbdEvents().MacroMode, kMacroNone);
  EXPECT_EQ(KbdEvents().OnMacroKey, DefaultOnMacroKey);
}

TEST_F(ComFaceTest, ARecordingShowsEveryKeyInTheStatusLineAndPlaybackEndSaysSo) {
  ComFaceStart();
  CommandLine({});
  SetGraph();
  ComFace().demoFile = "P:\\DEMO.KEY";
  ASSERT_TRUE(StartKeyRecorder(kMacroRecord));
  EXPECT_EQ(KbdEvents().OnMacroKey, ShowKeyInStatusLine);
  // A colour set by hand shows that writing the status line puts the drawing colour back.
  SetColor(5);
  ShowKeyInStatusLine(-59);
  EXPECT_EQ(GetColor(), 5);
  ASSERT_EQ(g_box.status.size(), 1u);
  EXPECT_EQ(g_box.status[0], "Нажата клавиша :  " + pc::Cp866ToUtf8(KeyName(-59).view()));
  StopKeyMacro();
  // Called directly here; ComFaceStart also installs it as the OnPlaybackEnd hook.
  EndOfPlayback();
  EXPECT_EQ(KbdEvents().OnMacroKey, DefaultOnMacroKey);
  EXPECT_EQ(g_box.status.back(), "Oporplan . │ ");
}

TEST_F(ComFaceTest, OptionsMenuTogglesTheClickChangesTheColourAndShowsMemory) {
  CommandLine({});
  SetGraph();
  // Button 1 switches the click, so two of them turn it off and on again; 3 shows the memory, and
  // the final 0 is Esc, which must change nothing.
  g_box.answers = {1, 1, 3, 0};
  ShowOptionsMenu();
  EXPECT_FALSE(KbdEvents().KeyClick);
  ShowOptionsMenu();
  EXPECT_TRUE(KbdEvents().KeyClick);
  ShowOptionsMenu();
  EXPECT_EQ(g_box.memoryInfo, 1);
  ShowOptionsMenu();  // Esc
  EXPECT_TRUE(KbdEvents().KeyClick);
  EXPECT_EQ(ComFace().backgroundIndex, 0);
  ASSERT_EQ(g_box.choices.size(), 4u);
  EXPECT_EQ(g_box.choices[0].title, "");
  EXPECT_EQ(g_box.choices[0].text, Mark() + "~З~вук" + Mark() + "~Ц~вет" + Mark() + "~П~амять");
  EXPECT_EQ(g_box.choices[0].defaultButton, 1);
}

TEST_F(ComFaceTest, ColourSixteenTimesBringsTheBackgroundBack) {
  CommandLine({});
  SetGraph();
  const int first = Bgi().bkColor;
  g_box.answers = std::vector<int16_t>(16, 2);
  for (int i = 1; i <= 16; ++i) {
    ShowOptionsMenu();
    // The index runs from 1 to 15 and then wraps, as 16 % 16 is 0.
    EXPECT_EQ(ComFace().backgroundIndex, i % 16);
    // Index 0 stands for the colour found at the start, whatever it was, so the last step is
    // compared with first after the loop.
    if (i < 16) {
      EXPECT_EQ(Bgi().bkColor, i);
    }
  }
  EXPECT_EQ(Bgi().bkColor, first);
}

// With the real boxes: the script answers them, an idle procedure looks at the box on top.
class ComFaceBoxTest : public ComFaceTest {
 protected:
  void SetUp() override {
    ComFaceTest::SetUp();
    ComFaceState& st = ComFace();
    // With no hooks in place the shell shows its own boxes.
    st.choiceBox = nullptr;
    st.messageBox = nullptr;
    st.statusBar = nullptr;
    CommandLine({});
    SetGraph();
    g_titles.clear();
    AddIdleProc(NoteTopTitle);
  }
  // Runs at the idle moments while a box waits for a key. A title is noted only when it differs
  // from the last one, or each idle turn would add a copy; with no window open the title is empty.
  static void NoteTopTitle() {
    const WindowRecord* w = FindWindow(WindowHandleAt(WindowCount()));
    const std::string t = w ? pc::Cp866ToUtf8(RegionTitle(w->region).view()) : std::string();
    if (g_titles.empty() || g_titles.back() != t) g_titles.push_back(t);
  }
  static inline std::vector<std::string> g_titles;
};

TEST_F(ComFaceBoxTest, TheRealDiskErrorBoxStartsOnRepeatAndThenOnTheLastChoice) {
  ComFaceStart();
  auto& rt = M().runtime;
  // The keys are queued before the call, since the box does not return until it is answered.
  Play("key Enter\n");
  rt.SetIOResult(101);
  EXPECT_EQ(grMemIOErrorFunc(), 2);  // Enter on the preselected "Повторить"
  // The box opens on 2, the last choice; Down moves to 3, which gives the result 1 and becomes the
  // next default.
  Play("key Down\nkey Enter\n");
  rt.SetIOResult(101);
  EXPECT_EQ(grMemIOErrorFunc(), 1);  // "прекратить Операцию" goes on
  EXPECT_EQ(ComFace().diskErrorDefault, 3);
  Play("key Enter\n");
  rt.SetIOResult(101);
  EXPECT_EQ(grMemIOErrorFunc(), 1);  // started on the third again
  EXPECT_EQ(ComFace().diskErrorDefault, 3);
  ASSERT_FALSE(g_titles.empty());
  EXPECT_NE(std::find(g_titles.begin(), g_titles.end(), "Ошибка на диске!"), g_titles.end());
  EXPECT_EQ(WindowCount(), 0);
}

TEST_F(ComFaceBoxTest, WithoutGraphicsADiskErrorGoesOnWithoutABox) {
  ComFaceStart();
  // With graphics closed no box is shown: the hook still takes over the error and clears it,
  // answers 1 and leaves the default at 2.
  grDone();
  M().runtime.SetIOResult(101);
  EXPECT_EQ(grMemIOErrorFunc(), 1);
  EXPECT_EQ(M().runtime.PeekIOResult(), 0);
  EXPECT_EQ(Vmm().VmmStatus, 101);
  EXPECT_EQ(Vmm().MemIOErrorFunc, grMemIOErrorFunc);
  EXPECT_EQ(ComFace().diskErrorDefault, 2);
  EXPECT_TRUE(g_titles.empty());
}

TEST_F(ComFaceBoxTest, ShiftF9ShowsTheRealErrorBoxOfTheMissingDemonstration) {
  ComFaceStart();
  Play("key Enter\n");
  InitDemo();
  EXPECT_NE(std::find(g_titles.begin(), g_titles.end(), "~Ошибка!~"), g_titles.end());
  EXPECT_EQ(WindowCount(), 0);
}

TEST_F(ComFaceTest, BeepSwitchPlaysThreeTones) {
  CommandLine({});
  BeepSwitch();
  EXPECT_TRUE(M().speaker.Log().empty());
  CommandLine({"/beep"});
  BeepSwitch();
  const auto& log = M().speaker.Log();
  ASSERT_EQ(log.size(), 3u);
  // Pairs of frequency in Hz and length in ms, in the order played.
  const int tones[3][2] = {{200, 200}, {300, 100}, {200, 360}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(log[i].hz, tones[i][0]);
    EXPECT_EQ(log[i].ms, tones[i][1]);
  }
}

}  // namespace
