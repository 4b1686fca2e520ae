#include "trainer/vogel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "platform/cp866.h"
#include "support/plans.h"
#include "support/sessiontest.h"
#include "trainer/advice.h"
#include "trainer/bridge.h"
#include "trainer/methods.h"
#include "trainer/problem.h"

namespace {

using support::MakeProblem;
using support::RunAt;

std::string U(std::string_view cp866) { return pc::Cp866ToUtf8(cp866); }

// The rule as a textbook states it, over the trainer's problem: a line's penalty is the
// difference of its two least open costs (its only one when one is left); the due cells are
// the least-cost open cells of the lines with the largest penalty.
struct Model {
  const TransportProblem& p;
  bool Open(int r, int c) const { return p.Stock[r] > 0 && p.Demand[c] > 0; }
  // Header (r, 0) is row r, header (0, c) column c.
  std::vector<int> Costs(int r, int c) const {
    std::vector<int> costs;
    for (int k = 1; k <= (r == 0 ? p.SupplierCount : p.ConsumerCount); ++k) {
      const int row = r == 0 ? k : r, column = r == 0 ? c : k;
      if (Open(row, column)) costs.push_back(p.Cost[row][column].units);
    }
    std::sort(costs.begin(), costs.end());
    return costs;
  }
  int Penalty(int r, int c) const {  // -1: closed
    const std::vector<int> costs = Costs(r, c);
    if (costs.empty()) return -1;
    return costs.size() == 1 ? costs[0] : costs[1] - costs[0];
  }
  std::vector<PlanCell> Headers() const {
    std::vector<PlanCell> h;
    for (int r = 1; r <= p.SupplierCount; ++r) h.push_back({r, 0});
    for (int c = 1; c <= p.ConsumerCount; ++c) h.push_back({0, c});
    return h;
  }
  int Largest() const {
    int largest = -1;
    for (const PlanCell& h : Headers()) largest = std::max(largest, Penalty(h.row, h.column));
    return largest;
  }
  bool LeastIn(int r, int c, const PlanCell& h) const {
    return Open(r, c) && Penalty(h.row, h.column) == Largest() && p.Cost[r][c] == Costs(h.row, h.column)[0];
  }
  bool Due(int r, int c) const { return LeastIn(r, c, {r, 0}) || LeastIn(r, c, {0, c}); }
  CellFault Fault(int r, int c) const {
    if (p.Stock[r] == 0) return CellFault::ClosedRow;
    if (p.Demand[c] == 0) return CellFault::ClosedColumn;
    if (Penalty(r, 0) == Largest() || Penalty(0, c) == Largest()) return CellFault::NotLeastInLine;
    return CellFault::NotLargestPenalty;
  }
  bool Complete() const { return support::NothingOpen(p); }
};

// Costs 1..3 (often 1..9) give ties of penalties and of costs at almost every step.
TransportProblem RandomProblem(std::mt19937& rng) {
  std::uniform_int_distribution<int> size(2, 7);
  const int top = std::uniform_int_distribution<int>(0, 2)(rng) == 0 ? 9 : 3;
  const int rows = size(rng), columns = std::min(size(rng), 6);
  return support::TiedProblem(rng, rows, columns, top);
}

// The whole exercise as a student plays it, every answer checked against the model: the
// headers blank at the first step and then exactly where the penalty changed, a wrong
// penalty an error, each cell due or wrong for the model's reason, any due cell taken.
TEST(VogelTest, EveryStepAgreesWithTheTextbookRuleOverGeneratedProblems) {
  std::mt19937 rng(4712);
  int ties = 0, kept = 0, faults[2] = {0, 0};
  for (int n = 0; n < 400; ++n) {
    SCOPED_TRACE(n);
    TransportProblem p = RandomProblem(rng);
    const Model m{p};
    PlanRun run;
    std::vector<int> before;  // the penalties of the step before; none at the first
    while (!m.Complete()) {
      // Penalties: blank where they changed; a wrong one, then the right one.
      std::vector<PlanCell> blank;
      std::vector<int> now;
      for (const PlanCell& h : m.Headers()) {
        now.push_back(m.Penalty(h.row, h.column));
        const bool changed = before.empty() || before[now.size() - 1] != now.back();
        if (now.back() >= 0 && changed) blank.push_back(h);
        kept += now.back() >= 0 && !changed;
      }
      ASSERT_EQ(BlankPenalties(p, run), blank);
      for (const PlanCell& h : m.Headers()) {
        run.CursorRow = static_cast<int16_t>(h.row), run.CursorColumn = static_cast<int16_t>(h.column);
        const bool due = std::find(blank.begin(), blank.end(), h) != blank.end();
        ASSERT_EQ(ExerciseActionOf(kVogelRules, p, run, kKeyEnter),
                  due ? ExerciseAction::AskHeader : ExerciseAction::HeaderNotDue);
        const int penalty = m.Penalty(h.row, h.column);
        EXPECT_EQ(PenaltyNote(p, run, h.row, h.column).view(),
                  penalty < 0 ? "" : due ? "(?)" : "(" + std::to_string(penalty) + ")");
        if (!due) continue;
        ASSERT_EQ(ExerciseActionOf(kVogelRules, p, RunAt(1, 1), kKeyEnter), ExerciseAction::HeadersFirst);
        const int16_t errors = run.Errors;
        EXPECT_EQ(VogelPenaltyAnswer(p, run, transport::Cost(penalty + 1)), HeaderVerdict::Wrong);
        EXPECT_EQ(run.Errors, errors + 1);
        EXPECT_TRUE(VogelHeaderDue(p, run));
        EXPECT_EQ(VogelPenaltyAnswer(p, run, transport::Cost(penalty)), HeaderVerdict::Right);
        EXPECT_EQ(run.Errors, errors + 1);
        EXPECT_EQ(PenaltyNote(p, run, h.row, h.column).view(), "(" + std::to_string(penalty) + ")");
      }
      EXPECT_FALSE(VogelPenaltiesPending(p, run));
      before = now;
      // The cells.
      std::vector<PlanCell> due;
      for (int r = 1; r <= p.SupplierCount; ++r)
        for (int c = 1; c <= p.ConsumerCount; ++c) {
          PlanRun cell = RunAt(r, c);
          cell.Shown = run.Shown;
          const bool isDue = m.Due(r, c);
          ASSERT_EQ(ExerciseActionOf(kVogelRules, p, cell, kKeyEnter),
                    isDue ? ExerciseAction::AskQuantity : ExerciseAction::WrongCell)
              << r << "/" << c;
          if (isDue) {
            due.push_back({r, c});
            continue;
          }
          const CellFault want = m.Fault(r, c);
          EXPECT_EQ(VogelWrongCell(p, cell).fault, want) << r << "/" << c;
          EXPECT_EQ(cell.Errors, 1);
          if (want == CellFault::NotLargestPenalty) ++faults[0];
          if (want == CellFault::NotLeastInLine) ++faults[1];
        }
      ASSERT_EQ(VogelCells(p), due);
      ties += due.size() > 1;
      // Any due cell is right; only the largest quantity.
      const PlanCell pick = due[std::uniform_int_distribution<std::size_t>(0, due.size() - 1)(rng)];
      run.CursorRow = static_cast<int16_t>(pick.row), run.CursorColumn = static_cast<int16_t>(pick.column);
      const int16_t q = std::min(p.Stock[pick.row], p.Demand[pick.column]);
      if (q > 1) { EXPECT_EQ(VogelAnswer(p, run, static_cast<int16_t>(q - 1), false), AnswerVerdict::TooLittle); }
      const AnswerVerdict v = VogelAnswer(p, run, q, false);
      EXPECT_EQ(v == AnswerVerdict::Completed, m.Complete());
      EXPECT_NE(v, AnswerVerdict::TooLittle);
    }
  }
  // The cases were really there.
  EXPECT_GT(ties, 300);
  EXPECT_GT(kept, 1000);
  EXPECT_GT(faults[0], 1000);
  EXPECT_GT(faults[1], 1000);
}

TEST(VogelTest, TheOwnPlanTakesTheFirstDueCellAtEachStep) {
  std::mt19937 rng(4713);
  for (int n = 0; n < 200; ++n) {
    const TransportProblem generated = RandomProblem(rng);
    TransportProblem model = generated;
    const Model m{model};
    while (!m.Complete()) {
      PlanCell first{0, 0};
      for (int r = 1; r <= model.SupplierCount && first.row == 0; ++r)
        for (int c = 1; c <= model.ConsumerCount && first.row == 0; ++c)
          if (m.Due(r, c)) first = {r, c};
      PlaceQuantity(model, first.row, first.column, std::min(model.Stock[first.row], model.Demand[first.column]));
    }
    TransportProblem own = generated;
    VogelOwnPlan(own);
    EXPECT_EQ(support::PlanString(own), support::PlanString(model)) << "problem " << n;
  }
}

// The help's example, worked by hand:
//        B1 B2 B3   stock
//   A1    3  1  4    30
//   A2    2  5  1    40
//   A3    6  2  3    30
//   demand 20 45 35
TEST(VogelTest, TheHelpsExampleStepByStep) {
  TransportProblem p = MakeProblem({{3, 1, 4}, {2, 5, 1}, {6, 2, 3}}, {30, 40, 30}, {20, 45, 35});
  struct Step {
    const char* blank;  // the F2 hint's lines of the penalties to type
    const char* cells;  // then its lines of the largest penalty and the due cells
    int row, column, quantity;
  };
  const Step steps[] = {
      {"A1: 3-1=2\rA2: 2-1=1\rA3: 3-2=1\rB1: 3-2=1\rB2: 2-1=1\rи еще 1",
       "Наибольший штраф: 2 (A1, B3)\rНаименьшая стоимость в них:\rA1/B2 - перевезти 30\rA2/B3 - перевезти 35", 1, 2,
       30},
      {"B1: 6-2=4\rB2: 5-2=3", "Наибольший штраф: 4 (B1)\rНаименьшая стоимость в них:\rA2/B1 - перевезти 20", 2, 1, 20},
      {"A2: 5-1=4", "Наибольший штраф: 4 (A2)\rНаименьшая стоимость в них:\rA2/B3 - перевезти 20", 2, 3, 20},
      {"B2: 2\rB3: 3", "Наибольший штраф: 3 (B3)\rНаименьшая стоимость в них:\rA3/B3 - перевезти 15", 3, 3, 15},
      {"A3: 2", "Наибольший штраф: 2 (A3, B2)\rНаименьшая стоимость в них:\rA3/B2 - перевезти 15", 3, 2, 15},
  };
  PlanRun run;
  for (const Step& s : steps) {
    SCOPED_TRACE(s.cells);
    const std::string hint = U(VogelHint(p, run).view());
    EXPECT_EQ(hint.substr(hint.find("):\r") + 3), s.blank);
    for (const PlanCell& h : BlankPenalties(p, run)) {
      run.CursorRow = static_cast<int16_t>(h.row), run.CursorColumn = static_cast<int16_t>(h.column);
      ASSERT_EQ(VogelPenaltyAnswer(p, run, *PenaltyAt(p, h.row, h.column)), HeaderVerdict::Right);
    }
    EXPECT_EQ(U(VogelHint(p, run).view()), s.cells);
    EXPECT_TRUE(IsVogelCell(p, s.row, s.column));
    PlaceQuantity(p, s.row, s.column, static_cast<int16_t>(s.quantity));
  }
  EXPECT_TRUE(Model{p}.Complete());
  EXPECT_EQ(PlanCost(p), 165);
  EXPECT_EQ(run.Errors, 0);
}

// What the boxes add with Explain=Yes, and the prompts and the boxes of headers that take no
// number.
TEST(VogelTest, ExplanationsPromptsAndHeadersThatTakeNoNumber) {
  TransportProblem p = MakeProblem({{3, 1, 4}, {2, 5, 1}, {6, 2, 3}}, {30, 40, 30}, {20, 45, 35});
  EXPECT_EQ(U(VogelExplain(p, PlanRun{}).view()), "Верно: A1/B2 (и еще 1) - штраф A1 = 2, стоимость 1");
  EXPECT_EQ(U(VogelPenaltyExplain(p, RunAt(0, 3)).view()), "Верно: 3-1=2");  // B3: 4, 1, 3
  EXPECT_EQ(U(VogelPenaltyPrompt(RunAt(0, 3)).view()), "Штраф столбца B3 =");
  EXPECT_EQ(U(VogelPenaltyPrompt(RunAt(2, 0)).view()), "Штраф строки A2 =");
  PlaceQuantity(p, 1, 2, 30);
  PlaceQuantity(p, 2, 1, 20);
  PlaceQuantity(p, 2, 3, 20);
  // Only A3 is open: each column has one open cell, its cost.
  EXPECT_EQ(U(VogelPenaltyExplain(p, RunAt(0, 3)).view()), "Верно: 3 - одна открытая клетка");
  // The second due line is a column: the explanation names it.
  PlaceQuantity(p, 3, 3, 15);
  EXPECT_EQ(U(VogelExplain(p, PlanRun{}).view()), "Верно: A3/B2 - штраф A3 = 2, стоимость 2");
  // The corner above the row names is no header: nothing happens there.
  EXPECT_EQ(ExerciseActionOf(kVogelRules, p, RunAt(0, 0), kKeyEnter), ExerciseAction::None);
  EXPECT_EQ(ExerciseActionOf(kVogelRules, p, RunAt(0, 0), '1'), ExerciseAction::None);
  PlanRun run = RunAt(1, 0);
  EXPECT_EQ(ExerciseActionOf(kVogelRules, p, run, kKeyEnter), ExerciseAction::HeaderNotDue);
  EXPECT_EQ(U(VogelPenaltyNotDue(p, run).view()), "Строка закрыта:\rштрафа у нее нет.");
  EXPECT_EQ(U(VogelPenaltyNotDue(p, RunAt(0, 1)).view()), "Столбец закрыт:\rштрафа у него нет.");
  run = RunAt(3, 0);
  ASSERT_EQ(VogelPenaltyAnswer(p, run, 2), HeaderVerdict::Right);
  EXPECT_EQ(U(VogelPenaltyNotDue(p, run).view()), "Этот штраф\rуже известен.");
  EXPECT_FALSE(NothingDone(run));
  EXPECT_TRUE(NothingDone(PlanRun{}));
}

TEST(VogelTest, TheHeadersHoldTheWidestPenalty) {
  EXPECT_EQ(WidestPenalty(MakeProblem({{3, 1}, {2, 5}}, {10, 10}, {10, 10})), 1);
  EXPECT_EQ(WidestPenalty(MakeProblem({{3, 12}, {2, 5}}, {10, 10}, {10, 10})), 2);
}

using VogelTableTest = support::SessionTest;

TEST_F(VogelTableTest, TheMethodIsNumberFourUnderItsOwnKeyAndJournalName) {
  Boot({.upTo = nullptr});
  const PlanMethod* m = FindPlanMethod("vogel");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->number, 4);
  EXPECT_EQ(MethodOfJournalName("АППРОКСИМАЦИЯ ФОГЕЛЯ"_cp), &m->info);
  EXPECT_EQ(U(m->info.title), "~АППРОКСИМАЦИЯ ФОГЕЛЯ~");
  MethodSet set;
  ASSERT_TRUE(ParseMethodList("5,4,1", set));
  EXPECT_EQ(set.Numbers, (std::vector<int>{1, 4, 5}));
  // The table runs in number order: Vogel's before Russell's.
  const auto at = [](std::string_view key) {
    const auto& plan = Methods().Plan;
    return std::find_if(plan.begin(), plan.end(), [&](const PlanMethod& p) { return p.info.key == key; }) - plan.begin();
  };
  EXPECT_EQ(at("vogel") + 1, at("russell"));
}

}  // namespace
