// Every status line the trainer shows, and the run's summary box, measured against their room
// on every screen the program draws on: nothing is cut, at most said shorter.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <tuple>
#include <vector>

#include "dialogs/setbox.h"
#include "graphics/bgi.h"
#include "graphics/windowsl.h"
#include "input/kbdevents.h"
#include "services/toolkittexts.h"
#include "support/trainertest.h"
#include "trainer/exercise.h"
#include "trainer/journal.h"
#include "trainer/methods.h"
#include "trainer/optimize.h"
#include "trainer/problem.h"
#include "trainer/prompts.h"
#include "trainer/summary.h"
#include "trainer/trainer.h"
#include "trainer/variant.h"

namespace {

struct ScreenMode {
  std::vector<const char*> switches;
  int maxX, maxY;
};

std::string S(std::string_view v) { return std::string(v); }

// Whenever a key is read: the status text of the top window that has one, and its room.
struct StatusSeen {
  std::string text;
  int width, room;
};
std::vector<StatusSeen> g_seen;
KeyCode StatusProbe(KeyCode k) {
  for (int i = WindowCount(); i >= 1; --i) {
    const WindowRecord& w = *WindowRecordAt(i);
    const ShortString s = WindowStatus(w);
    if (s.empty()) continue;
    g_seen.push_back({S(s.view()), StatusTextWidth(s.view()), StatusTextRoom(w.x1, w.x2, w.vert != nullptr)});
    break;
  }
  return k;
}

class StatusFitTest : public support::TrainerTest,
                      public ::testing::WithParamInterface<std::tuple<ScreenMode, Language>> {
 protected:
  static const ScreenMode& GetScreen() { return std::get<0>(GetParam()); }
  void SetUp() override {
    support::TrainerTest::SetUp();
    Boot();
    Texts().language = ToolkitTexts().language = std::get<1>(GetParam());
    std::filesystem::copy_file(std::filesystem::path(OPORPLAN_FONT_DIR) / "IBM8514.VRL", Host("IBM8514.VRL"));
    std::vector<ShortString> switches;
    for (const char* s : GetScreen().switches) switches.emplace_back(s);
    SetUpWith(switches);
    ASSERT_EQ(GetMaxX(), GetScreen().maxX);
    ASSERT_EQ(GetMaxY(), GetScreen().maxY);
    g_seen.clear();
  }
  void Watch() {
    next_ = Trainer().NextFilter;
    Trainer().NextFilter = StatusProbe;
  }
  void TearDown() override {
    if (next_) Trainer().NextFilter = next_;
    support::TrainerTest::TearDown();
  }
  KeyFilterFunc next_ = nullptr;
};

TEST_P(StatusFitTest, TheMainStatusLineFitsWithTheVariantAndF2AlwaysThere) {
  const TrainerRect r = MainWindowRect(GetMaxX(), GetMaxY());
  const int room = StatusTextRoom(r.left, r.right, false);
  for (int32_t variant : {0, 17, 99999}) {
    Variant().Number = variant;
    for (bool exercise : {false, true}) {
      const ShortString s = MainStatusText(exercise);
      EXPECT_LE(StatusTextWidth(s.view()), room) << S(s.view());
      // Only whole forms: the longest that fits, never a cut one.
      const std::vector<ShortString> forms = MainStatusForms(exercise);
      const auto at = std::find(forms.begin(), forms.end(), s);
      ASSERT_NE(at, forms.end()) << S(s.view());
      if (at != forms.begin()) {
        EXPECT_GT(StatusTextWidth(at[-1].view()), room) << S(at[-1].view());
      }
      EXPECT_EQ(s.view().find(kVariantLabel) != std::string_view::npos, variant != 0) << S(s.view());
      EXPECT_EQ(s.view().find(kExerciseStatusKey) != std::string_view::npos, exercise) << S(s.view());
    }
  }
  // Without a variant, at 640 across and more, the whole: the keys are said in full.
  Variant().Number = 0;
  if (GetMaxX() >= 639) {
    EXPECT_EQ(MainStatusText(false), MainStatusForms(false).front());
  }
}

TEST_P(StatusFitTest, EveryStatusLineOfAnExerciseAndItsPromptsFits) {
  Variant().Number = 99999;
  GenerateProblem();
  Watch();
  // The table in the exercise; the number prompt, then its note of a number too large; the
  // name prompt.
  Play("key Space\ntype 99999\nkey Enter\nkey Backspace\nkey Esc\nkey Enter\nkey Alt-F10\n");
  RunPlanExercise(*FindPlanMethod("northwest"));
  Play("type A\nkey Enter\n");
  AskStudentName();
  ASSERT_FALSE(g_seen.empty());
  bool prompt = false, note = false, main = false, name = false;
  for (const StatusSeen& s : g_seen) {
    EXPECT_LE(s.width, s.room) << s.text.size() << " " << s.text;
    prompt |= s.text == S(kNumberPromptStatus);
    note |= s.text == S(kNumberOutOfRangeStatus);
    main |= s.text.find(S(kExerciseStatusKey)) != std::string::npos;
    name |= s.text == S(kNamePromptStatus);
  }
  EXPECT_TRUE(prompt && note && main && name);
}

TEST_P(StatusFitTest, TheSummaryBoxLiesWholeOnTheScreen) {
  // The widest lines a summary has, and every line it can have: every method of the table,
  // each improvement too, the hints and the variant.
  std::vector<SummaryRecord>& records = Summary().Records;
  records.clear();
  const std::vector<MethodResultEntry> results = {
      {999, false, true, 1234567, 99}, {999, true, true, -1, 99}, {999, false, true, 1234567, 99}, {}};
  std::size_t i = 0;
  for (const PlanMethod& m : Methods().Plan) records.push_back({&m.info, results[std::min(i++, results.size() - 1)]});
  for (const ImproveMethod& m : Methods().Improve) records.push_back({&m.info, {999, true, true}});
  Variant().Number = 99999;
  // So many lines take more than one box; each box holds its text whole.
  const std::vector<ShortString> pages = RunSummaryPages();
  std::string text;
  for (const ShortString& page : pages) {
    EXPECT_LT(page.size(), ShortString::kMax);
    EXPECT_TRUE(BoxFitsScreen(MessageBoxText(page.view()).view(), kChoiceBoxExtra));
    text += page.view();
  }
  // Every method is there.
  for (const SummaryRecord& r : records) EXPECT_NE(text.find(r.method->title), std::string::npos);
  EXPECT_NE(text.find(S(kVariantLabel) + "99999"), std::string::npos);
  EXPECT_NE(text.find(S(Text(TextId::HintsWords)) + "297"), std::string::npos);
  // On the screen: each box is not cut to the screen, and its button lies inside it.
  for (const ShortString& page : pages) {
    SCOPED_TRACE(pc::Cp866ToUtf8(page.view()));
    Play("key Enter\n");
    const int before = WindowCount();
    struct Seen {
      int x1, y1, x2, y2;
    } box{};
    static Seen* g_box;
    g_box = &box;
    next_ = Trainer().NextFilter;
    Trainer().NextFilter = [](KeyCode k) {
      const WindowRecord& w = *WindowRecordAt(WindowCount());
      *g_box = {w.x1, w.y1, w.x2, w.y2};
      return k;
    };
    Prompts().MessageBox(kSummaryTitle, page.view());
    EXPECT_EQ(WindowCount(), before);
    EXPECT_GE(box.x1, 0);
    EXPECT_GE(box.y1, 0);
    EXPECT_LE(box.x2, GetMaxX());
    EXPECT_LE(box.y2, GetMaxY());
    const BoxExtent need = BoxExtentFor(MessageBoxText(page.view()).view());
    EXPECT_LE(need.height, GetMaxY());
    EXPECT_EQ(box.y2 - box.y1, need.height + kChoiceBoxExtra);
    Trainer().NextFilter = next_;
  }
}

// The widest line of a text and its count of lines, as the status line's font draws it.
struct TextSize {
  int width = 0, lines = 0;
};
TextSize SizeOf(std::string_view text) {
  TextSize size;
  for (std::size_t at = 0; at <= text.size();) {
    const std::size_t end = std::min(text.find('\r', at), text.size());
    size.width = std::max(size.width, StatusTextWidth(text.substr(at, end - at)));
    ++size.lines;
    at = end + 1;
  }
  return size;
}

// Every text of both tables in English, against the room its Russian text has had on this
// screen: no wider, and no more lines, so it fits wherever the Russian one does; a short
// text (a label, a button, a few words of a line) may take a little more, as every room
// holds 22 letters. The status lines and the summary are measured against their room above.
TEST_P(StatusFitTest, EveryEnglishTextTakesNoMoreRoomThanTheRussianOne) {
  const int shortText = StatusTextWidth(std::string(22, 'n'));
  auto check = [&](std::string_view en, std::string_view ru, const std::string& what) {
    const TextSize e = SizeOf(en), r = SizeOf(ru);
    EXPECT_LE(e.width, std::max(r.width, shortText)) << what << " " << S(en);
    EXPECT_LE(e.lines, r.lines) << what << " " << S(en);
  };
  for (int i = 0; i < static_cast<int>(TextId::Count); ++i)
    check(Text(Language::English, static_cast<TextId>(i)), Text(Language::Russian, static_cast<TextId>(i)),
          "text " + std::to_string(i));
  for (int i = 0; i < static_cast<int>(KitText::Count); ++i)
    check(Kit(Language::English, static_cast<KitText>(i)), Kit(Language::Russian, static_cast<KitText>(i)),
          "toolkit text " + std::to_string(i));
}

INSTANTIATE_TEST_SUITE_P(
    EveryScreen, StatusFitTest,
    ::testing::Combine(::testing::Values(ScreenMode{{"/CGA"}, 319, 199}, ScreenMode{{"/CGA", "/HI"}, 639, 199},
                                         ScreenMode{{"/EGA"}, 639, 199}, ScreenMode{{"/EGA", "/HI"}, 639, 349},
                                         ScreenMode{{}, 639, 349}, ScreenMode{{"/VGA", "/HI"}, 639, 479},
                                         ScreenMode{{"/IBM8514"}, 639, 479}, ScreenMode{{"/IBM8514", "/HI"}, 1023, 767}),
                       ::testing::Values(Language::Russian, Language::English)),
    [](const auto& info) {
      std::string name;
      for (const char* sw : std::get<0>(info.param).switches) name += std::string(sw + 1);
      return (name.empty() ? std::string("Default") : name) +
             (std::get<1>(info.param) == Language::English ? "English" : "Russian");
    });

}  // namespace
