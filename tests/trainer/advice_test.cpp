/*
 * Checks the Russian text a student is shown about a transport plan, and how two of the teacher's
 * settings are read. The advice tests need no session: each puts a TransportProblem into the state
 * before a step, by hand or with a method's own plan, and compares the wording with the expected
 * text as CP866 bytes. The settings tests do need one, since they write an ini file, reload it and
 * then ask for the value. Plan, Stock and Demand must agree with each other, because the
 * explanations are worked out from what is left.
 */
#include "trainer/advice.h"
#include "trainer/northwest.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp866.h"
#include "support/sessiontest.h"
#include "trainer/methods.h"
#include "trainer/minelement.h"
#include "support/plans.h"
#include "trainer/problem.h"
#include "trainer/teacherini.h"

namespace {

using namespace support;

// Turns a view into a std::string, so that results compare by content with converted text and a
// message can be joined to an ini line with +.
std::string S(std::string_view v) { return std::string(v); }

// The row comes first and the column second; the unequal pairs would show a swap.
TEST(AdviceTest, CellsAreNamedAsTheTableLabelsThem) {
  EXPECT_EQ(CellName(2, 1), "A2/B1");
  EXPECT_EQ(CellName(12, 5), "A12/B5");
}

TEST(AdviceTest, TheCostIsTheSumOfCostTimesQuantity) {
  // Cells without a quantity add nothing, so the untouched Example() costs 0.
  // MinimalElementOwnPlan then fills the same p in place, which is why the second figure differs.
  EXPECT_EQ(PlanCostText(ExampleNorthWest()), "Стоимость плана: 410"_cp);
  TransportProblem p = Example();
  EXPECT_EQ(PlanCostText(p), "Стоимость плана: 0"_cp);
  MinimalElementOwnPlan(p);
  EXPECT_EQ(PlanCostText(p), "Стоимость плана: 190"_cp);
}

// The number of filled cells is measured against rows + columns - 1: in a 5 by 5 table 8 falls
// short of 9, while 9 is enough and the expected text is empty.
struct DegeneracyCase {
  int filled, rows, columns;
  const char* text;  // UTF-8; empty: not degenerate
};

TEST(AdviceTest, ADegeneratePlanSaysHowManyCellsItFills) {
  // The numbers are picked for Russian endings: 1, 4 and 8 each take a different form. 11, 12 and
  // 14 take the same form as 8, which a rule looking at the last digit alone would get wrong.
  const DegeneracyCase cases[] = {
      {8, 5, 5, "План вырожденный: 8 заполненных клеток из 9"},
      {9, 5, 5, ""},
      {4, 3, 3, "План вырожденный: 4 заполненные клетки из 5"},
      {1, 2, 2, "План вырожденный: 1 заполненная клетка из 3"},
      {11, 7, 7, "План вырожденный: 11 заполненных клеток из 13"},
      {13, 7, 7, ""},
      {12, 10, 10, "План вырожденный: 12 заполненных клеток из 19"},
      {14, 10, 10, "План вырожденный: 14 заполненных клеток из 19"},
  };
  for (const DegeneracyCase& k : cases) {
    // Rows equal columns in these cases, so stocks and demands of 10 each add up to the same
    // total. A new case with unequal sizes would need other amounts to stay balanced.
    TransportProblem p = MakeProblem(std::vector<std::vector<int>>(k.rows, std::vector<int>(k.columns, 1)),
                                     std::vector<int>(k.rows, 10), std::vector<int>(k.columns, 10));
    std::vector<std::vector<int>> cells;
    // Fills column by column from the top. With 8 cells in 5 rows, i = 0 to 4 take column 1 and i
    // = 5 to 7 take rows 1 to 3 of column 2. Only the first cell gets the quantity 0.
    for (int i = 0; i < k.filled; ++i) cells.push_back({i % k.rows + 1, i / k.rows % k.columns + 1, i == 0 ? 0 : 5});
    SetPlan(p, cells);
    EXPECT_EQ(FilledCellCount(p), k.filled);  // a placed 0 is a filled cell
    EXPECT_EQ(PlanIsDegenerate(p), *k.text != 0) << k.text;
    EXPECT_EQ(S(DegeneracyText(p)), pc::Utf8ToCp866(k.text)) << k.text;
  }
  // Past the tables' sizes the words still agree with the number.
  for (const auto& [n, words] : std::vector<std::pair<int, const char*>>{
           {21, " заполненная клетка из "}, {22, " заполненные клетки из "}, {24, " заполненные клетки из "},
           {111, " заполненных клеток из "}, {112, " заполненных клеток из "}, {101, " заполненная клетка из "}})
    EXPECT_EQ(S(FilledCellsWords(n)), pc::Utf8ToCp866(words)) << n;
}

// The worked example as a north-west run leaves it: each case fills the cells before the due one.
struct NorthWestCase {
  std::vector<std::vector<int>> placed;  // row, column, quantity
  int dueRow, dueColumn;
  const char* cellLine;
  const char* quantityLine;
};

TEST(AdviceTest, NorthWestSaysWhyTheCornerMovedAndWhyTheQuantity) {
  // Each case adds one cell to the one before, so together they walk the whole path of the corner.
  // The last quantity exhausts a stock and a demand at once, and its line has to name both.
  const NorthWestCase cases[] = {
      {{}, 1, 1, "Верно: A1/B1 - угол таблицы", "Верно: 20 - остаток запасов A1"},
      {{{1, 1, 20}}, 2, 1, "Верно: A2/B1 - запасы A1 исчерпаны", "Верно: 10 - остаток заявки B1"},
      {{{1, 1, 20}, {2, 1, 10}}, 2, 2, "Верно: A2/B2 - заявка B1 выполнена", "Верно: 20 - остаток запасов A2"},
      {{{1, 1, 20}, {2, 1, 10}, {2, 2, 20}}, 3, 2, "Верно: A3/B2 - запасы A2 исчерпаны",
       "Верно: 20 - остаток заявки B2"},
      {{{1, 1, 20}, {2, 1, 10}, {2, 2, 20}, {3, 2, 20}}, 3, 3, "Верно: A3/B3 - заявка B2 выполнена",
       "Верно: 30 - остаток запасов A3 и заявки B3"},
  };
  for (const NorthWestCase& k : cases) {
    TransportProblem p = Example();
    for (const auto& cell : k.placed) {
      // Stock and Demand hold what remains, not what was given, so all three arrays change
      // together. After 20 and 10 in column 1, A1 and B1 are at 0 and A2 at 20, which makes A2/B2
      // due with 20.
      p.Plan[cell[0]][cell[1]] = static_cast<int16_t>(cell[2]);
      p.Stock[cell[0]] = static_cast<int16_t>(p.Stock[cell[0]] - cell[2]);
      p.Demand[cell[1]] = static_cast<int16_t>(p.Demand[cell[1]] - cell[2]);
    }
    EXPECT_EQ(S(NorthWestCellExplain(p, k.dueRow, k.dueColumn)), pc::Utf8ToCp866(k.cellLine));
    EXPECT_EQ(S(QuantityExplain(p, k.dueRow, k.dueColumn)), pc::Utf8ToCp866(k.quantityLine));
  }
  // A row and a column used up at once: the corner moves diagonally.
  TransportProblem p = MakeProblem({{1, 2}, {3, 4}}, {30, 70}, {30, 70});
  // 30 uses up A1 and B1 together, so no cell beside the corner can take anything and 2,2 is next.
  // Its 70 is again both remainders.
  p.Plan[1][1] = 30;
  p.Stock[1] = p.Demand[1] = 0;
  EXPECT_EQ(NorthWestCellExplain(p, 2, 2), "Верно: A2/B2 - A1 и B1 исчерпаны"_cp);
  EXPECT_EQ(NorthWestHint(p, 2, 2),
            "Северо-западный угол\rтого, что осталось: A2/B2\r(A1 и B1 исчерпаны)\rПеревезти: 70\r"
            "(остаток запасов A2 и заявки B2)"_cp);
}

TEST(AdviceTest, HintsNameEveryDueCellWithItsQuantity) {
  TransportProblem p = Example();
  p.Plan[1][1] = 20;
  p.Stock[1] = 0;
  p.Demand[1] = 10;
  EXPECT_EQ(NorthWestHint(p, 2, 1),
            "Северо-западный угол\rтого, что осталось: A2/B1\r(запасы A1 исчерпаны)\rПеревезти: 10\r"
            "(остаток заявки B1)"_cp);
  p = Example();
  // Each quantity is the smaller of that cell's own stock and demand, as if it were filled first:
  // A3/B1 gets 30 of A3's 50, because B1 asks for no more.
  EXPECT_EQ(DoublePreferenceHint(p),
            "Дешевле всех и в строке,\rи в столбце:\rA1/B2 - перевезти 20\rA2/B3 - перевезти 30\r"
            "A3/B1 - перевезти 30"_cp);
  EXPECT_EQ(MinimalElementHint(p), "Наименьшая стоимость\rсреди открытых клеток: 1\rA3/B1 - перевезти 30"_cp);
  // Past five cells the rest are counted.
  TransportProblem flat = MakeProblem({{3, 3, 3}, {3, 3, 3}, {3, 3, 3}}, {10, 20, 30}, {30, 20, 10});
  // All nine cells cost 3, so the first five in row order are listed and 9 - 5 = 4 are counted.
  // The quantities overlap: they are alternatives, not one plan.
  EXPECT_EQ(MinimalElementHint(flat),
            "Наименьшая стоимость\rсреди открытых клеток: 3\rA1/B1 - перевезти 10\rA1/B2 - перевезти 10\r"
            "A1/B3 - перевезти 10\rA2/B1 - перевезти 20\rA2/B2 - перевезти 20\rи еще 4"_cp);
}

TEST(AdviceTest, ExplanationsNameTheFirstRightCellAndCountTheOthers) {
  TransportProblem p = Example();
  EXPECT_EQ(DoublePreferenceCellExplain(p), "Верно: A1/B2 (и еще 2) - минимум строки и столбца"_cp);
  EXPECT_EQ(MinimalElementCellExplain(p), "Верно: A3/B1 - наименьшая стоимость 1"_cp);
  PlaceMinimalElement(p, 3, 1);
  EXPECT_EQ(MinimalElementCellExplain(p), "Верно: A1/B2 (и еще 1) - наименьшая стоимость 2"_cp);
  // Placing 30 at A3/B1 left A3 with 20, less than B2 still wants, so the stock sets the quantity.
  EXPECT_EQ(QuantityExplain(p, 3, 2), "Верно: 20 - остаток запасов A3"_cp);
  MinimalElementOwnPlan(p);
  EXPECT_EQ(MinimalElementCellExplain(p), "");  // complete: nothing is due
  EXPECT_EQ(DoublePreferenceCellExplain(p), "");
  EXPECT_EQ(WithExplainLine("Это не минимум\rстоимости!"_cp, MinimalElementCellExplain(Example()).view()),
            "Это не минимум\rстоимости!\rВерно: A3/B1 - наименьшая стоимость 1"_cp);
  // With nothing to explain the message comes back unchanged, without a trailing \r.
  EXPECT_EQ(WithExplainLine("Ну-Ну !!!"_cp, ""), "Ну-Ну !!!"_cp);
}

// --- The teacher's settings ----------------------------------------------------------------------

class TeacherSettingTest : public support::SessionTest {
 protected:
  void SetUp() override { Boot(); }
  // The teacher's files are read once a run: each case reads them anew.
  void WriteIni(const std::string& lines) {
    // An empty argument leaves the section without keys, which is how the cases with no setting
    // are made.
    support::WriteHostFile(Host("OPORPLAN.INI"), "[Trainer]\r\n" + lines);
    LoadTeacherIni(nullptr);
  }
};

struct MethodsCase {
  const char* line;  // nullptr: no key
  bool one, two, three, logged;
};

TEST_F(TeacherSettingTest, MethodsListWhichExercisesRunAndABadListKeepsTheDefault) {
  // One bad item rejects the whole list, and the default of 1 and 2 is used. For "1,2,x" the
  // resulting set looks the same as the list's good part, so only the log shows the refusal.
  // Blanks and repeated numbers are accepted.
  const MethodsCase cases[] = {
      {nullptr, true, true, false, false},   {"Methods=1,2,3", true, true, true, false},
      {"Methods=3", false, false, true, false}, {"Methods= 3 , 1 ", true, false, true, false},
      {"Methods=2,2", false, true, false, false}, {"Methods=1,2", true, true, false, false},
      {"Methods=", true, true, false, true},    {"Methods=6", true, true, false, true},
      {"Methods=1,,2", true, true, false, true}, {"Methods=1;2", true, true, false, true},
      {"Methods=12", true, true, false, true},  {"Methods=1,2,x", true, true, false, true},
  };
  for (const MethodsCase& k : cases) {
    const std::string line = k.line ? k.line : "";
    WriteIni(k.line ? line + "\r\n" : "");
    // Removed after the ini is loaded and before the setting is read, so that a message found
    // below comes from this case's read and not from an earlier one.
    std::filesystem::remove(Host("OPORPLAN.err"));
    const MethodSet set = ReadMethodsSetting();
    EXPECT_EQ(set.Has(1), k.one) << line;
    EXPECT_EQ(set.Has(2), k.two) << line;
    EXPECT_EQ(set.Has(3), k.three) << line;
    EXPECT_FALSE(set.Has(0));
    EXPECT_FALSE(set.Has(6));
    const std::string log = std::filesystem::exists(Host("OPORPLAN.err")) ? support::ReadHostFile(Host("OPORPLAN.err")) : "";
    EXPECT_EQ(log.find(S(kBadMethodsSetting) + line) != std::string::npos, k.logged) << line << ": " << log;
  }
}

TEST_F(TeacherSettingTest, ExplainIsOnOnlyWithYes) {
  // Letter case and surrounding blanks do not matter, and the Russian word counts too. Everything
  // else, "1" and "Y" included, means off.
  const std::pair<const char*, bool> cases[] = {
      {nullptr, false}, {"Explain=Yes", true}, {"Explain=yes", true}, {"Explain= YES ", true},
      {"Explain=No", false}, {"Explain=1", false}, {"Explain=Y", false}, {"Explain=", false},
      {"Explain = Да", true}, {"Explain=нет", false},
  };
  for (const auto& [line, on] : cases) {
    WriteIni(line ? std::string(line) + "\r\n" : "");
    EXPECT_EQ(ReadExplainSetting(), on) << (line ? line : "none");
  }
}

}  // namespace
