// The real exercises on a headless machine: keys come from an input script, the boxes are
// the dialog unit's own, and every box text is watched on its way.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "dialogs/gredstr.h"
#include "dialogs/grhelp.h"
#include "dialogs/setbox.h"
#include "dialogs/viewer.h"
#include "graphics/bgi.h"
#include "graphics/buttons.h"
#include "graphics/grlayer.h"
#include "graphics/winsman.h"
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
#include "support/plans.h"
#include "support/trainertest.h"
#include "trainer/bridge.h"
#include "transport/basis.h"
#include "trainer/doublepref.h"
#include "trainer/exercise.h"
#include "trainer/journal.h"
#include "trainer/journalview.h"
#include "trainer/mainseq.h"
#include "trainer/methods.h"
#include "trainer/minelement.h"
#include "trainer/advice.h"
#include "trainer/northwest.h"
#include "trainer/optimize.h"
#include "trainer/problem.h"
#include "trainer/prompts.h"
#include "trainer/summary.h"
#include "trainer/tableview.h"
#include "trainer/trainer.h"
#include "trainer/variant.h"

namespace {

struct Shown {
  std::string kind, title, text;
  bool operator==(const Shown&) const = default;
};
std::vector<Shown> g_shown;
PromptsState g_real;

void WatchInfo(std::string_view title, std::string_view text) {
  g_shown.push_back({"info", std::string(title), std::string(text)});
  g_real.InfoBox(title, text);
}
void WatchMessage(std::string_view title, std::string_view text) {
  g_shown.push_back({"message", std::string(title), std::string(text)});
  g_real.MessageBox(title, text);
}
int WatchChoice(std::string_view title, std::string_view text, int defaultButton) {
  g_shown.push_back({"choice", std::string(title), std::string(text)});
  return g_real.ChoiceBox(title, text, defaultButton);
}
int WatchConfirm(std::string_view title, std::string_view text, int defaultButton) {
  g_shown.push_back({"confirm", std::string(title), std::string(text)});
  return g_real.ConfirmBox(title, text, defaultButton);
}

std::string S(std::string_view v) { return std::string(v); }
using support::PlanString;

// A method's exercise from its line of the table.
void RunMethod(std::string_view key) { RunPlanExercise(*FindPlanMethod(key)); }

class ExerciseRunTest : public support::TrainerTest {
 protected:
  void SetUp() override {
    support::TrainerTest::SetUp();
    g_shown.clear();
    Boot();  // 09:05:07.43
    SetUpWith({});
    SetYesNoTexts(kTrainerYesText, kTrainerNoText);
    if (ResetMouse()) ShowMouse();
    g_real = Prompts();
    Prompts().InfoBox = WatchInfo;
    Prompts().MessageBox = WatchMessage;
    Prompts().ChoiceBox = WatchChoice;
    Prompts().ConfirmBox = WatchConfirm;
    ListenToExercisesOfRun();
    // Seven suppliers with stocks 650 100 400 50 150 150 150, five consumers with demands
    // 800 400 200 50 200; costs by row 7 2 7 1 5 / 7 3 4 1 7 / 3 6 2 2 3 / 8 5 3 8 1 /
    // 4 7 2 6 7 / 7 1 6 6 2 / 3 7 7 3 1.
    GenerateProblem();
    ASSERT_EQ(Transport().Stock[1], 650);
    ASSERT_EQ(Transport().Demand[1], 800);
  }
  // Texts of the boxes of one kind, in order.
  std::vector<std::string> Texts(std::string_view kind) {
    std::vector<std::string> v;
    for (const Shown& s : g_shown)
      if (s.kind == kind) v.push_back(s.text);
    return v;
  }
  // A method's result in the summary; an empty one before its exercise.
  MethodResultEntry Result(std::string_view key) {
    const MethodResultEntry* r = ResultOf(key);
    return r ? *r : MethodResultEntry{};
  }
};

// Keys that give an answer through the number prompt, typed as a student types them: the
// first digit opens it with that digit, the editor takes the rest.
std::string Answer(int value) { return "type " + std::to_string(value) + "\nkey Enter\n"; }

TEST_F(ExerciseRunTest, NorthWestSolvedWithoutAnErrorCongratulatesAndCountsNone) {
  std::string script = "key Space\n";  // the greeting
  // The north-west plan: 650 100 50 350 50 150 50 50 50 150, each with the move to the next.
  script += Answer(650) + "key Down\n" + Answer(100) + "key Down\n" + Answer(50) + "key Right\n" + Answer(350) +
            "key Down\n" + Answer(50) + "key Down\nkey Right\n" + Answer(150) + "key Down\n" + Answer(50) +
            "key Right\n" + Answer(50) + "key Right\n" + Answer(50) + "key Down\n" + Answer(150);
  script += "key Enter\nkey Enter\n";  // the congratulation and the verdict
  Play(script);
  RunMethod("northwest");
  EXPECT_EQ(Result("northwest").MethodErrors, 0);
  EXPECT_FALSE(Result("northwest").MethodUnfinished);
  const TransportProblem& p = Transport();
  const int expected[7][5] = {{650, -1, -1, -1, -1}, {100, -1, -1, -1, -1}, {50, 350, -1, -1, -1},
                              {-1, 50, -1, -1, -1},  {-1, -1, 150, -1, -1}, {-1, -1, 50, 50, 50},
                              {-1, -1, -1, -1, 150}};
  for (int r = 1; r <= 7; ++r)
    for (int c = 1; c <= 5; ++c) EXPECT_EQ(p.Plan[r][c], expected[r - 1][c - 1]) << r << "," << c;
  EXPECT_EQ(Texts("info"), (std::vector<std::string>{S(kNorthWestGreeting)}));
  EXPECT_EQ(Texts("message"), (std::vector<std::string>{S(kCongratulationText),
                                      S("Вы совершили\r~ошибок : 0~\rСтоимость плана: 8900\r"
                                        "План вырожденный: 10 заполненных клеток из 11"_cp)}));
}

TEST_F(ExerciseRunTest, NorthWestWrongQuantitiesAreAnsweredAndCounted) {
  std::string script = "key Space\n";
  script += Answer(0) + "key Enter\n";         // too little: "~МАЛО~вато будет!"
  script += Answer(9999) + "type И\nkey Enter\n";  // above stock and demand: the choice, then "Ну-Ну !!!"
  script += Answer(700) + "key Esc\n";         // above the stock; the choice left with Esc
  script += "key Esc\nkey Enter\nkey Enter\n"; // stop: yes, then the verdict
  Play(script);
  RunMethod("northwest");
  EXPECT_EQ(Result("northwest").MethodErrors, 3);
  EXPECT_TRUE(Result("northwest").MethodUnfinished);
  EXPECT_EQ(Texts("choice"), (std::vector<std::string>{S(NoStockChoiceText()), S(NoStockChoiceText())}));
  EXPECT_EQ(Texts("confirm"), (std::vector<std::string>{S(kStopQuestion)}));
  EXPECT_EQ(Texts("message"),
            (std::vector<std::string>{S(kTooLittleText), S(kNuNuText), S(AbortVerdictText(3))}));
  EXPECT_EQ(Transport().Plan[1][1], kNoPlan);
  // The verdict names the errors with no blanks around the number.
  EXPECT_NE(Texts("message").back().find("~ошибок : 3~"_cp), std::string::npos);
}

TEST_F(ExerciseRunTest, NorthWestWrongCellsCountAndTheTenthSelectsTheErrorShape) {
  std::string script = "key Space\nkey Right\n";
  // Nine wrong cells: each "Вы еще не распределили..." closed with Enter.
  for (int i = 0; i < 9; ++i) script += "key Enter\nkey Enter\n";
  script += "key Left\n" + Answer(0) + "key Enter\n";  // a wrong quantity makes 10: no shape yet
  script += "key Right\nkey Enter\nkey Enter\n";  // the eleventh error is a wrong cell
  script += "key Alt-F10\n";
  Play(script);
  uint8_t before = MouseUnit().MouseShape;
  RunMethod("northwest");
  EXPECT_NE(before, kErrorCursorShape);
  EXPECT_EQ(MouseUnit().MouseShape, kErrorCursorShape);
  EXPECT_EQ(Result("northwest").MethodErrors, 11);
  EXPECT_FALSE(Result("northwest").MethodUnfinished);
  const std::vector<std::string> m = Texts("message");
  ASSERT_EQ(m.size(), 11u);
  EXPECT_EQ(m[0], S(kNotYetText));
  EXPECT_EQ(m[9], S(kTooLittleText));
}

TEST_F(ExerciseRunTest, NorthWestCellsAlreadyDoneAreTold) {
  std::string script = "key Space\n" + Answer(650) + "key Enter\nkey Enter\n";  // (1,1) after its row is done
  script += "key Alt-F10\n";
  Play(script);
  RunMethod("northwest");
  EXPECT_EQ(Texts("message"), (std::vector<std::string>{S(kAlreadyShippedText)}));
  EXPECT_EQ(Result("northwest").MethodErrors, 1);
}

TEST_F(ExerciseRunTest, EscThenNoAndAltF10CountNothing) {
  Play("key Space\nkey Esc\ntype Н\nkey Esc\nkey Esc\nkey Alt-F10\n");
  RunMethod("northwest");
  EXPECT_EQ(Texts("confirm").size(), 2u);
  EXPECT_EQ(Result("northwest").MethodErrors, 0);
  EXPECT_FALSE(Result("northwest").MethodUnfinished);
  EXPECT_TRUE(Texts("message").empty());
}

TEST_F(ExerciseRunTest, TheQuantityMenuTeasesGivesUpAndGivesReadyQuantities) {
  std::string script = "key Space\n";
  script += "key Enter\ntype М\nkey Enter\n";  // "~М~ного": "Ну-Ну !!!", no error
  script += "key Enter\nkey Esc\nkey Enter\n";  // Esc: "Не подумал-не нажимай!", no error
  script += "key Enter\ntype П\ntype abc\nkey Enter\nkey Esc\nkey Enter\n";  // letters: again from 0, then Esc
  script += "key Enter\ntype 0\nkey Enter\n";   // "15~0~": 150, too little
  script += "key Alt-F10\n";
  Play(script);
  RunMethod("northwest");
  const std::vector<std::string> c = Texts("choice");
  ASSERT_EQ(c.size(), 4u);
  EXPECT_EQ(c[0], S(QuantityMenuText(1, 1)));
  EXPECT_EQ(Texts("message"),
            (std::vector<std::string>{S(kNuNuText), S(kGaveUpText), S(kGaveUpText), S(kTooLittleText)}));
  EXPECT_EQ(Result("northwest").MethodErrors, 1);
}

// The prompt's close button, at its top-left corner.
constexpr const char* kClickPromptClose = "click 167 101\n";

TEST_F(ExerciseRunTest, TheNumberPromptsCloseButtonGivesUpAndAClickBesideItDoesNothing) {
  std::string script = "key Space\n";
  script += "type 6\n" + std::string(kClickPromptClose) + "key Enter\n";  // given up: nothing counted
  script += "type 6\nclick 5 5\nclick 620 200\ntype 50\nkey Enter\n";  // beside it: typing goes on
  script += "key Alt-F10\n";
  Play(script);
  RunMethod("northwest");
  EXPECT_EQ(Texts("message"), (std::vector<std::string>{S(kGaveUpText)}));
  EXPECT_EQ(Result("northwest").MethodErrors, 0);
  EXPECT_EQ(Transport().Plan[1][1], 650);
}

// The status line of the top window whenever a key is read, and whether it has size buttons.
std::vector<std::string> g_statusAtKey;
std::vector<bool> g_sizeableAtKey;
KeyCode StatusProbe(KeyCode k) {
  if (WindowCount() > 0) {
    const WindowRecord& w = *WindowRecordAt(WindowCount());
    g_statusAtKey.push_back(S(WindowStatus(w).view()));
    g_sizeableAtKey.push_back(w.hasSize);
  }
  return k;
}

TEST_F(ExerciseRunTest, ANumberTooLargeBecomesZeroAndThePromptSaysSo) {
  g_statusAtKey.clear();
  g_sizeableAtKey.clear();
  Play("key Space\ntype 99999\nkey Enter\nkey Backspace\nkey Esc\nkey Enter\nkey Alt-F10\n");
  const KeyFilterFunc next = Trainer().NextFilter;
  Trainer().NextFilter = StatusProbe;
  RunMethod("northwest");
  Trainer().NextFilter = next;
  // The prompt's own status line while 99999 is typed, the note once it was taken as 0.
  const auto note = std::find(g_statusAtKey.begin(), g_statusAtKey.end(), S(kNumberOutOfRangeStatus));
  ASSERT_NE(note, g_statusAtKey.end());
  EXPECT_EQ(std::count(g_statusAtKey.begin(), note, S(kNumberPromptStatus)), 5);
  // No size button: the prompt cannot become a blank full-screen window.
  for (std::size_t i = 0; i < g_statusAtKey.size(); ++i)
    if (g_statusAtKey[i] == S(kNumberPromptStatus)) {
      EXPECT_FALSE(g_sizeableAtKey[i]) << i;
    }
  EXPECT_EQ(Texts("message"), (std::vector<std::string>{S(kGaveUpText)}));
  EXPECT_EQ(Result("northwest").MethodErrors, 0);
}

TEST_F(ExerciseRunTest, F1ShowsTheGreetingAndTheExerciseGoesOn) {
  Play("key Space\nkey F1\nkey Space\nkey Alt-F10\n");
  RunMethod("northwest");
  ASSERT_EQ(g_shown.size(), 2u);
  EXPECT_EQ(g_shown[1], (Shown{"info", S(kGreetingTitle), S(kGreetingText)}));
}

TEST_F(ExerciseRunTest, DoublePreferenceJudgesCellsAndQuantities) {
  std::string script = "key Space\n";
  script += "key Enter\nkey Enter\n";                   // (1,1) costs 7: not a minimum
  script += "key Right\nkey Right\nkey Right\n";          // (1,4) costs 1, cheapest of row and column
  script += "key Enter\ntype 1\n";                      // 100 above the demand 50: "~МНОГО~вато будет!"
  script += "key Enter\n";
  script += "type 0\nkey Enter\nkey Enter\n";           // 0 is too little: the cell gets 50, no error, a box
  script += "key Down\nkey Enter\ntype л\nkey Enter\n";  // (2,4): its column is closed
  script += "key Esc\nkey Enter\nkey Enter\n";          // stop: yes, verdict
  Play(script);
  RunMethod("doublepref");
  EXPECT_EQ(Transport().Plan[1][4], 50);
  EXPECT_EQ(Transport().Stock[1], 600);
  EXPECT_EQ(Transport().Demand[4], 0);
  EXPECT_EQ(Result("doublepref").MethodErrors, 3);
  EXPECT_TRUE(Result("doublepref").MethodUnfinished);
  EXPECT_EQ(Texts("info"), (std::vector<std::string>{S(kDoublePreferenceGreeting)}));
  EXPECT_EQ(Texts("choice"), (std::vector<std::string>{S(QuantityMenuText(1, 4)), S(WhereToChoiceText())}));
  EXPECT_EQ(Texts("message"),
            (std::vector<std::string>{S(kNotMinimumText), S(kTooMuchText), S("Поставлено 50 - наибольшее возможное"_cp),
                                      S(kNuNuText), S(AbortVerdictText(3))}));
  for (const Shown& s : g_shown) {
    if (!s.title.empty() && s.kind != "confirm") {  // "Ну-Ну !!!" has none, "Прекратить ?" its own
      EXPECT_EQ(s.title, S(kDoublePreferenceTitle)) << s.text;
    }
  }
}

TEST_F(ExerciseRunTest, DoublePreferenceErrorShapeComesAtExactlyNineByAWrongCell) {
  std::string script = "key Space\n";
  for (int i = 0; i < 8; ++i) script += "key Enter\nkey Enter\n";  // eight dear cells at (1,1)
  script += "key Enter\nkey Enter\n";            // the ninth
  script += "key Alt-F10\n";
  Play(script);
  RunMethod("doublepref");
  EXPECT_EQ(MouseUnit().MouseShape, kErrorCursorShape);
  EXPECT_EQ(Result("doublepref").MethodErrors, 9);
}

// Keys that take the cursor from one cell to another.
std::string MoveKeys(int fromRow, int fromColumn, int toRow, int toColumn) {
  std::string s;
  for (int r = fromRow; r < toRow; ++r) s += "key Down\n";
  for (int r = fromRow; r > toRow; --r) s += "key Up\n";
  for (int c = fromColumn; c < toColumn; ++c) s += "key Right\n";
  for (int c = fromColumn; c > toColumn; --c) s += "key Left\n";
  return s;
}

TEST_F(ExerciseRunTest, MinimalElementSolvedWithoutAnErrorEndsWithItsCost) {
  // The student takes the last of the due cells at every step, where the method's own plan
  // takes the first: a tie choice of its own, right all the same.
  TransportProblem p = Transport();
  std::string script = "key Space\n";
  int row = 1, column = 1;
  while (!MinimalElementComplete(p)) {
    const PlanCell cell = MinimalElementCells(p).back();
    script += MoveKeys(row, column, cell.row, cell.column) + Answer(LargestQuantity(p, cell.row, cell.column));
    row = cell.row;
    column = cell.column;
    ASSERT_TRUE(PlaceMinimalElement(p, cell.row, cell.column));
  }
  script += "key Enter\nkey Enter\n";  // the congratulation and the verdict
  Play(script);
  RunMethod("minelement");
  EXPECT_EQ(Result("minelement").MethodErrors, 0);
  EXPECT_TRUE(Result("minelement").Ran);
  EXPECT_EQ(Result("minelement").Cost, PlanCost(p));
  EXPECT_EQ(PlanString(Transport()), PlanString(p));
  EXPECT_EQ(Texts("info"), (std::vector<std::string>{S(kMinimalElementGreeting)}));
  // Its plan is not the method's own: the verdict offers that one on F3.
  EXPECT_EQ(Texts("message"),
            (std::vector<std::string>{S(kCongratulationText),
                                      S(WithExplainLine(PlanVerdictText(0, p).view(), Text(TextId::OwnPlanKeyLine)))}));
  EXPECT_EQ(g_shown[0].title, S(kMinimalElementTitle));
}

TEST_F(ExerciseRunTest, MinimalElementMistakesOfEachKindHintsAndExplanations) {
  Trainer().Explain = true;
  std::string script = "key Space\n";
  script += "key Enter\n" "key Enter\n";        // (1,1) costs 7: not the least (error 1)
  script += "key F2\n" "key Enter\n";           // a hint: no error
  script += "key Right\nkey Right\nkey Right\n";  // A1/B4 costs 1
  script += Answer(60) + "key Enter\n";         // more than B4's 50 (error 2)
  script += Answer(40) + "key Enter\n";         // less (error 3)
  script += Answer(700) + "key Enter\nkey Enter\n";  // more than A1's stock: the choice, "Ну-Ну" (error 4)
  script += Answer(50);                         // right: B4 is met
  script += "key Enter\n" "key Enter\nkey Enter\n";  // B4 closed: the choice, "Ну-Ну" (error 5)
  script += "key PgDn\nkey Right\n" "key F2\nkey Enter\n";  // A7/B5, a second hint
  script += "key Esc\nkey Enter\nkey Enter\n";  // stop: yes, then the verdict
  Play(script);
  RunMethod("minelement");
  EXPECT_EQ(Result("minelement").MethodErrors, 5);
  EXPECT_TRUE(Result("minelement").MethodUnfinished);
  EXPECT_EQ(Result("minelement").Hints, 2);
  EXPECT_EQ(Result("minelement").Cost, -1);
  EXPECT_EQ(Journal().WrongCells, 2);
  EXPECT_EQ(Journal().Hints, 2);
  const std::string hint =
      S("Наименьшая стоимость\rсреди открытых клеток: 1\rA1/B4 - перевезти 50\rA2/B4 - перевезти 50\r"
        "A4/B5 - перевезти 50\rA6/B2 - перевезти 150\rA7/B5 - перевезти 150"_cp);
  const std::string hint2 =
      S("Наименьшая стоимость\rсреди открытых клеток: 1\rA4/B5 - перевезти 50\rA6/B2 - перевезти 150\r"
        "A7/B5 - перевезти 150"_cp);
  const std::string mark(1, kItemMark);
  const std::vector<Shown> expected = {
      {"info", S(kMinimalElementTitle), S(kMinimalElementGreeting)},
      {"message", S(kMinimalElementTitle),
       S("Это не минимум\rстоимости!\rВерно: A1/B4 (и еще 4) - наименьшая стоимость 1"_cp)},
      {"message", S(kHintTitle), hint},
      {"message", S(kMinimalElementTitle), S("~МНОГО~вато будет!\rВерно: 50 - остаток заявки B4"_cp)},
      {"message", S(kMinimalElementTitle), S("~МАЛО~вато будет!\rВерно: 50 - остаток заявки B4"_cp)},
      {"choice", S(kMinimalElementTitle),
       S("Откуда возьмете запасы ?\rВерно: 50 - остаток заявки B4\r"_cp) + mark + S("~И~з кармана"_cp) + mark +
           S("~Н~айду"_cp) + mark + S("~У~краду"_cp) + mark + S("~З~айму"_cp)},
      {"message", "", S(kNuNuText)},
      {"choice", S(kMinimalElementTitle),
       S("Куда будете перевозить ?\rВерно: A4/B5 (и еще 2) - наименьшая стоимость 1\r"_cp) + mark +
           S("на~л~ево"_cp) + mark + S("на~п~раво"_cp) + mark + S("за ~б~угор"_cp) + mark + S("на ~Л~уну"_cp)},
      {"message", "", S(kNuNuText)},
      {"message", S(kHintTitle), hint2},
  };
  ASSERT_GE(g_shown.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_EQ(g_shown[i], expected[i]) << i;
}

TEST_F(ExerciseRunTest, HintsInTheOtherMethodsAndExplanationsOnlyWhenAsked) {
  // North-west: F2 names the corner; a wrong cell without Explain says only the old text.
  Play("key Space\nkey F2\nkey Enter\nkey Right\nkey Enter\nkey Enter\nkey Alt-F10\n");
  RunMethod("northwest");
  EXPECT_EQ(Result("northwest").MethodErrors, 1);
  EXPECT_EQ(Result("northwest").Hints, 1);
  ASSERT_EQ(g_shown.size(), 3u);
  EXPECT_EQ(g_shown[1], (Shown{"message", S(kHintTitle),
                               S("Северо-западный угол\rтого, что осталось: A1/B1\r(угол таблицы)\rПеревезти: 650\r"
                                 "(остаток запасов A1)"_cp)}));
  EXPECT_EQ(g_shown[2].text, S(kNotYetText));
  // With Explain the same cell says which one was right.
  g_shown.clear();
  Trainer().Explain = true;
  Play("key Space\nkey Right\nkey Enter\nkey Enter\nkey Alt-F10\n");
  RunMethod("northwest");
  ASSERT_EQ(g_shown.size(), 2u);
  EXPECT_EQ(g_shown[1].text, S(kNotYetText) + S("\rВерно: A1/B1 - угол таблицы"_cp));
  // Double preference: F2 lists the cross-minimal cells.
  g_shown.clear();
  Play("key Space\nkey F2\nkey Enter\nkey Alt-F10\n");
  RunMethod("doublepref");
  ASSERT_EQ(g_shown.size(), 2u);
  EXPECT_EQ(g_shown[1], (Shown{"message", S(kHintTitle), S(DoublePreferenceHint(Transport()))}));
  EXPECT_EQ(Result("doublepref").MethodErrors, 0);
  EXPECT_EQ(Result("doublepref").Hints, 1);
}

TEST_F(ExerciseRunTest, SummaryAfterAnUnfinishedFirstMethod) {
  Summary().Records = {{&FindPlanMethod("northwest")->info, {2, true, true}},
                       {&FindPlanMethod("doublepref")->info, {0, false, true, 410}}};
  Play("key Enter\n");
  ShowRunSummary();
  ASSERT_EQ(g_shown.size(), 1u);
  EXPECT_EQ(g_shown[0].title, S(kSummaryTitle));
  const std::string& t = g_shown[0].text;
  EXPECT_EQ(t, S(SummaryText(PlanSummaryLines())));
  const std::string mark = S(kUnfinishedMark);
  EXPECT_EQ(t.find(mark), t.rfind(mark));
  EXPECT_NE(t.find(S("   2"_cp) + mark), std::string::npos);
  EXPECT_NE(t.find(S("   0     410"_cp)), std::string::npos);  // the finished plan's cost
  EXPECT_NE(t.find(S("~МИНИМАЛЬНЫЙ ЭЛЕМЕНТ~   не выполнялся"_cp)), std::string::npos);
}

// The title of the top window whenever a key is read: the number prompt's among them.
std::vector<std::string> g_titleAtKey;
KeyCode TitleProbe(KeyCode k) {
  if (WindowCount() > 0) g_titleAtKey.push_back(S(RegionTitle(WindowRecordAt(WindowCount())->region).view()));
  return k;
}

// The cell a method's student fills next: north-west's corner, else the first cell in
// reading order that the method's own test takes.
PlanCell NextDueCell(std::string_view method, const TransportProblem& p) {
  for (int r = 1; r <= p.SupplierCount; ++r)
    for (int c = 1; c <= p.ConsumerCount; ++c) {
      if (!IsOpenCell(p, r, c)) continue;
      if (method == "northwest") return {r, c};  // the first open cell is the corner
      if (method == "doublepref" && IsCrossMinimum(p, r, c)) return {r, c};
      if (method == "minelement" && IsMinimalElement(p, r, c)) return {r, c};
    }
  return {0, 0};
}

TEST_F(ExerciseRunTest, EveryBoxOfAnExerciseCarriesItsOwnMethodsTitle) {
  for (const std::string_view m : {"northwest", "doublepref", "minelement"}) {
    const PlanMethod& method = *FindPlanMethod(m);
    g_shown.clear();
    g_titleAtKey.clear();
    GenerateProblem();
    TransportProblem p = Transport();
    std::string script = "key Space\n";
    const PlanCell first = NextDueCell(m, p);
    PlanCell at = first;
    script += MoveKeys(1, 1, at.row, at.column);
    script += "key Enter\nkey Esc\nkey Enter\n";           // the menu left: "Не подумал-не нажимай!"
    script += "key Enter\ntype П\nkey Esc\nkey Enter\n";  // "По-другому", its prompt left alike
    int row = at.row, column = at.column;
    for (; at.row != 0; at = NextDueCell(m, p)) {
      script += MoveKeys(row, column, at.row, at.column) + Answer(LargestQuantity(p, at.row, at.column));
      row = at.row;
      column = at.column;
      PlaceQuantity(p, at.row, at.column, LargestQuantity(p, at.row, at.column));
    }
    script += "key Enter\nkey Enter\n";  // the congratulation and the verdict
    Play(script);
    const KeyFilterFunc next = Trainer().NextFilter;
    Trainer().NextFilter = TitleProbe;
    RunPlanExercise(method);
    Trainer().NextFilter = next;
    EXPECT_EQ(Result(m).MethodErrors, 0) << m;
    EXPECT_EQ(PlanString(Transport()), PlanString(p)) << m;
    const std::string title = S(method.info.title);
    const std::string menu = S(QuantityMenuText(first.row, first.column));
    EXPECT_EQ(g_shown, (std::vector<Shown>{{"info", title, S(method.greeting)},
                                           {"choice", title, menu},
                                           {"message", title, S(kGaveUpText)},
                                           {"choice", title, menu},
                                           {"message", title, S(kGaveUpText)},
                                           {"message", title, S(kCongratulationText)},
                                           {"message", title, S(PlanVerdictText(0, p))}}))
        << m;
    // The number prompt of "По-другому" was on top with the method's title.
    EXPECT_NE(std::find(g_titleAtKey.begin(), g_titleAtKey.end(), title), g_titleAtKey.end()) << m;
    if (m != "northwest") {
      EXPECT_EQ(std::find(g_titleAtKey.begin(), g_titleAtKey.end(), S(kNorthWestTitle)),
                g_titleAtKey.end())
          << m;
    }
  }
}

// A stop with nothing answered says so; one after right answers only praises.
TEST_F(ExerciseRunTest, AStopWithNothingDoneSaysSoInsteadOfPraising) {
  const TransportProblem given = Transport();
  const std::string stop = "key Esc\nkey Enter\nkey Enter\n";  // "Прекратить ?", yes, the verdict
  struct Case {
    const char* method;
    std::string keys;
    std::string verdict;
  };
  const Case cases[] = {
      {"northwest", "", S(kNothingDoneText)},
      // A hint and a menu given up are no answers.
      {"northwest", "key F2\nkey Enter\nkey Enter\nkey Esc\nkey Enter\n", S(kNothingDoneText)},
      {"northwest", Answer(650), S(AbortVerdictText(0))},
      {"doublepref", "", S(kNothingDoneText)},
      {"minelement", "", S(kNothingDoneText)},
  };
  for (const Case& c : cases) {
    g_shown.clear();
    Transport() = given;
    Play("key Space\n" + c.keys + stop);
    RunMethod(c.method);
    EXPECT_TRUE(Result(c.method).MethodUnfinished);
    ASSERT_FALSE(g_shown.empty());
    EXPECT_EQ(g_shown.back(), (Shown{"message", S(FindPlanMethod(c.method)->info.title), c.verdict})) << c.keys;
  }
  EXPECT_EQ(AbortVerdictText(2, true), AbortVerdictText(2));  // errors are told all the same
}

TEST_F(ExerciseRunTest, APotentialsStopWithNothingDoneSaysSoAndItsBoxesCarryItsTitle) {
  const TransportProblem given = Transport();
  TransportProblem start = given;
  NorthWestOwnPlan(start);
  ASSERT_FALSE(transport::BasisIsSpanningTree(AsProblem(start), AsPlan(start)));  // so the basic zeros are told
  struct Case {
    std::string keys, verdict;
  };
  // v1 = 7 follows from u1 = 0 through the filled A1/B1.
  for (const Case& c : {Case{"", S(kNothingDoneText)}, Case{"key Up\n" + Answer(7), S(AbortVerdictText(0))}}) {
    g_shown.clear();
    Transport() = given;
    Optimize() = OptimizeState{};
    Play("key Space\nkey Enter\n" + c.keys + "key Esc\nkey Enter\nkey Enter\n");
    RunOptimize(*FindImproveMethod("potentials"), FindPlanMethod("northwest"));
    ASSERT_FALSE(g_shown.empty());
    EXPECT_EQ(g_shown.back(), (Shown{"message", S(kOptimizeTitle), c.verdict})) << c.keys;
    for (const Shown& s : g_shown)
      if (s.kind != "confirm") {
        EXPECT_EQ(s.title, S(kOptimizeTitle)) << s.text;
      }
  }
}

// The screen lock around the real action: the screen before and after.
std::vector<uint8_t> g_before, g_after;

void ScreenOf(std::vector<uint8_t>& v) {
  pc::Display& d = pc::PC().display;
  const uint8_t* p = d.Active();
  v.assign(p, p + static_cast<std::size_t>(d.Width()) * d.Height());
}

void WatchLock(TrainerHotKey key) {
  if (key == TrainerHotKey::ScreenLock) ScreenOf(g_before);
  DispatchTrainerHotKey(key);
  if (key == TrainerHotKey::ScreenLock) ScreenOf(g_after);
}

TEST_F(ExerciseRunTest, TheScreenLockOpensOnlyForTheExactCode) {
  Trainer().HotKeyAction = WatchLock;
  // Wrong case, then a trailing blank, then the code.
  Play("key Space\nkey Alt-H\ntype qwz!\nkey Enter\ntype QWZ! \nkey Enter\ntype QWZ!\nkey Enter\nkey Alt-F10\n");
  RunMethod("northwest");
  ASSERT_FALSE(g_before.empty());
  EXPECT_EQ(g_after, g_before);
  EXPECT_EQ(Result("northwest").MethodErrors, 0);
}

TEST_F(ExerciseRunTest, AltQEndsAtOnceWithCodeZero) {
  EXPECT_EXIT(
      {
        Play("key Space\nkey Alt-Q\n");
        RunMethod("northwest");
        std::exit(3);  // not reached
      },
      ::testing::ExitedWithCode(0), "");
}

// A hot key's box reads the other hot keys as its own keys, but Alt-Q quits from there too.
TEST_F(ExerciseRunTest, AltQEndsAtOnceFromEveryBox) {
  for (const char* opens : {"key F1\n",                  // the greeting
                            "key Alt-M\n",               // the memory box
                            "key Alt-O\n",               // the options menu
                            "key Enter\n",               // the quantity menu
                            "type 6\n",                  // the number prompt
                            "key Esc\n",                 // "Прекратить ?"
                            "key Right\nkey Enter\n"}) { // a wrong cell's box
    EXPECT_EXIT(
        {
          Play(std::string("key Space\n") + opens + "key Alt-Q\n");
          RunMethod("northwest");
          std::exit(3);  // not reached
        },
        ::testing::ExitedWithCode(0), "")
        << opens;
  }
}

TEST_F(ExerciseRunTest, AltXGoesToTheClosingScreenAndEndsWithCodeZero) {
  EXPECT_EXIT(
      {
        Play("key Space\nkey Alt-X\n");
        RunMethod("northwest");
        std::exit(3);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
