// The trainer with a help file beside it: F1 shows the topic of where the student is, the
// greeting moves to Shift-F1; without the file, or with a damaged one, F1 is the greeting.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "dialogs/gredstr.h"
#include "dialogs/grhelp.h"
#include "dialogs/setbox.h"
#include "dialogs/viewer.h"
#include "graphics/bgi.h"
#include "graphics/buttons.h"
#include "graphics/grlayer.h"
#include "graphics/regions.h"
#include "graphics/winsman.h"
#include "helpsource.h"
#include "input/kbdevents.h"
#include "input/mouse.h"
#include "input/pagedarr.h"
#include "memory/selfcheck.h"
#include "memory/vmm.h"
#include "memory/xms.h"
#include "platform/machine.h"
#include "services/error.h"
#include "services/exitchain.h"
#include "services/files.h"
#include "services/strnum.h"
#include "shell/comface.h"
#include "shell/ini.h"
#include "shell/netmsg.h"
#include "shell/settings.h"
#include "shell/textbuf.h"
#include "support/trainerprint.h"
#include "support/trainertest.h"
#include "trainer/doublepref.h"
#include "trainer/exercise.h"
#include "trainer/journal.h"
#include "trainer/journalview.h"
#include "trainer/mainseq.h"
#include "trainer/methods.h"
#include "trainer/northwest.h"
#include "trainer/summary.h"
#include "trainer/northwest.h"
#include "trainer/optimize.h"
#include "trainer/problem.h"
#include "trainer/prompts.h"
#include "trainer/tableview.h"
#include "trainer/trainer.h"
#include "trainer/variant.h"

namespace {

// Turns text views into strings, so that they can be compared with the recorded titles and lines
// and joined to them.
std::string S(std::string_view v) { return std::string(v); }

// What each help window showed first: its title and its first line.
struct HelpSeen {
  std::string title, first;
  bool operator==(const HelpSeen&) const = default;
};
// The two watchers are free functions, so what they see is kept in globals for the tests to read.
std::vector<HelpSeen> g_help;
// Stops the idle watcher from recording one open window again on each poll. A later help window is
// recorded only if its handle differs from this one.
WindowHandle g_lastHelpWindow = 0;
std::vector<std::string> g_boxes;  // info box titles, in order
// The prompts as they were before WatchInfo took over the info box.
PromptsState g_real;

// Notes the title first, then shows the real box, so the scripted keys still have a box to close.
void WatchInfo(std::string_view title, std::string_view text) {
  g_boxes.push_back(std::string(title));
  g_real.InfoBox(title, text);
}

// Runs as an idle procedure and looks at the topmost window only. A window counts as help when the
// viewer's painter is attached to its region; the painter's data is then the list of lines.
void WatchHelpWindow() {
  const WindowHandle top = WindowHandleAt(WindowCount());
  WindowRecord* w = FindWindow(top);
  if (w == nullptr || top == g_lastHelpWindow) return;
  // Slots count from 1, with 0 for not found, hence the minus one when the data is read.
  const uint8_t slot = FindPainterSlot(w->region, PaintViewerWindow);
  if (slot == 0) return;
  List* lines = static_cast<List*>(w->region.painterData[slot - 1]);
  // An empty list returns before the handle is stored, so the window is tried again at the next
  // poll.
  if (ListCount(lines) == 0) return;
  g_help.push_back({RegionTitle(w->region).str(), ListString(lines, 1).str()});
  g_lastHelpWindow = top;
}

// The first body line of each topic differs from its title in case, so the lower-case text the
// tests expect can only come from the body.
const char* const kSource =
    "@ 1 Содержание\nиндекс\n"
    "@ 20 Северо-запад\nсеверо-запад\n{Двойное}\n"
    "@ 21 Двойное\nдвойное\n{Северо-запад}\n";

class TrainerHelpTest : public support::TrainerTest {
 protected:
  // The globals outlive a single test, so they are emptied before each one.
  void SetUp() override {
    support::TrainerTest::SetUp();
    g_help.clear();
    g_lastHelpWindow = 0;
    g_boxes.clear();
  }
  // The program's start with this help file beside it (none: no file).
  void Start(const std::string* image) {
    // The stream closes at the end of this block, so the file is complete on disk before Boot
    // runs.
    if (image) {
      std::ofstream out(box_.Prog() / "OPORPLAN.HLP", std::ios::binary);
      out << *image;
    }
    Boot();
    SetUpWith({});
    SetYesNoTexts(kTrainerYesText, kTrainerNoText);
    AddIdleProc(WatchHelpWindow);
    // Must come before the replacement below; otherwise WatchInfo would forward to itself without
    // end.
    g_real = Prompts();
    Prompts().InfoBox = WatchInfo;
    GenerateProblem();
  }
  // Compiles the topics in memory and starts with the resulting image as the help file.
  void StartWithHelp() {
    const HelpCompiled h = CompileHelpSources({{"help.txt", kSource}});
    ASSERT_TRUE(h.errors.empty());
    const std::string image(h.image.begin(), h.image.end());
    Start(&image);
    ASSERT_TRUE(GrHelp().available);
  }
  // The help viewer draws its lines over a few polls.
  static std::string Waits() {
    // Twenty waits keep the help window open long enough for the idle watcher to find its lines
    // before the script sends Esc.
    std::string s;
    for (int i = 0; i < 20; ++i) s += "wait 1\n";
    return s;
  }
};

TEST_F(TrainerHelpTest, WithHelpF1IsHelpsAndShiftF1IsTheGreeting) {
  StartWithHelp();
  // No value means the trainer does not claim F1 itself and leaves it to the help system.
  EXPECT_EQ(TrainerHotKeyOf(kKeyF1), std::nullopt);
  EXPECT_EQ(TrainerHotKeyOf(kKeyShiftF1), TrainerHotKey::Greeting);
  EXPECT_EQ(TrainerHotKeyOf(kKeyAltF1), TrainerHotKey::VmmState);  // the others stay
  // Outside the exercises the index is the topic.
  EXPECT_EQ(Buttons().CurrentHelpTopic, kHelpIndexTopic);
  EXPECT_EQ(Buttons().NewItemHelpTopic, kHelpIndexTopic);
}

TEST_F(TrainerHelpTest, F1InEachExerciseShowsItsMethod) {
  StartWithHelp();
  // In the table, then in the box of a wrong cell, whose button was built with the topic.
  Play("key Space\nkey F1\n" + Waits() + "key Esc\nkey Right\nkey Enter\nkey F1\n" + Waits() +
       "key Esc\nkey Enter\nkey Alt-F10\n");
  ListenToExercisesOfRun();
  // The keys are queued beforehand because this call returns only when the exercise ends, here
  // through Alt-F10.
  RunPlanExercise(*FindPlanMethod("northwest"));
  const HelpSeen northWest{S("Помогите !!!"_cp), S("северо-запад"_cp)};
  // Two equal entries: one window opened from the table, the other from the wrong-cell box.
  EXPECT_EQ(g_help, (std::vector<HelpSeen>{northWest, northWest}));
  EXPECT_EQ(g_boxes, (std::vector<std::string>{S(kNorthWestTitle)}));  // no greeting
  EXPECT_EQ(ResultOf("northwest")->MethodErrors, 1);   // the wrong cell only

  // Only the help list is emptied. The box titles keep growing, which is why the greeting is
  // looked for at the back.
  g_help.clear();
  Play("key Space\nkey F1\n" + Waits() + "key Esc\nkey Shift-F1\nkey Enter\nkey Alt-F10\n");
  RunPlanExercise(*FindPlanMethod("doublepref"));
  EXPECT_EQ(g_help, (std::vector<HelpSeen>{{S("Помогите !!!"_cp), S("двойное"_cp)}}));
  EXPECT_EQ(g_boxes.back(), S(kGreetingTitle));
  EXPECT_EQ(Buttons().CurrentHelpTopic, kHelpDoublePreferenceTopic);
}

TEST_F(TrainerHelpTest, WithoutAHelpFileF1IsTheGreetingAndShiftF1Nothing) {
  Start(nullptr);
  EXPECT_FALSE(GrHelp().available);
  EXPECT_EQ(Buttons().CurrentHelpTopic, 0u);
  EXPECT_EQ(Buttons().NewItemHelpTopic, 0u);
  // Exactly two boxes are expected afterwards, the method's title and the greeting, so the
  // Shift-F1 between them must open nothing.
  Play("key Space\nkey Shift-F1\nkey F1\nkey Enter\nkey Alt-F10\n");
  RunPlanExercise(*FindPlanMethod("northwest"));
  EXPECT_TRUE(g_help.empty());
  EXPECT_EQ(g_boxes, (std::vector<std::string>{S(kNorthWestTitle), S(kGreetingTitle)}));
  EXPECT_EQ(Buttons().CurrentHelpTopic, 0u);
}

// A file that exists but cannot be loaded must leave the trainer usable: the failure goes to the
// error log and the keys behave as if there were no file.
TEST_F(TrainerHelpTest, ADamagedHelpFileIsLoggedAndF1IsTheGreeting) {
  const std::string junk = "$VRL Help? not an image" + std::string(300, ' ');
  Start(&junk);
  EXPECT_FALSE(GrHelp().available);
  // Opened in binary so that the encoded bytes are compared unchanged.
  std::ifstream log(box_.Prog() / "OPORPLAN.err", std::ios::binary);
  const std::string text((std::istreambuf_iterator<char>(log)), {});
  EXPECT_NE(text.find(S("P:\\OPORPLAN.HLP: файл помощи не загружен, код 2"_cp)), std::string::npos) << text;
  Play("key Space\nkey F1\nkey Enter\nkey Alt-F10\n");
  RunPlanExercise(*FindPlanMethod("northwest"));
  EXPECT_TRUE(g_help.empty());
  EXPECT_EQ(g_boxes, (std::vector<std::string>{S(kNorthWestTitle), S(kGreetingTitle)}));
}

}  // namespace
