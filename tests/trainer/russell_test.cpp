/*
 * Checks the trainer's Russell method against a small independent model that recomputes the
 * estimates from the stock and demand still left. Generated problems are played to the end, and at
 * each step the due cells, their estimates, the verdicts and the error counts are compared with
 * the model's. The method's own plan is compared with one built from the model's first due cell
 * each time. Fixed examples pin the hint and explanation texts, and a last test covers the
 * method's entry in the table.
 */
#include "trainer/russell.h"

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
using support::NothingOpen;
using support::RunAt;

std::string U(std::string_view cp866) { return pc::Cp866ToUtf8(cp866); }

// The rule as a textbook states it, over the trainer's problem: u is the largest cost of an
// open cell in the row, v in the column, and the due cells have the least c - u - v.
struct ModelStep {
  std::vector<PlanCell> due;
  // Has no meaning while due is empty: it then stays at its initial 0.
  int least = 0;
};

// Works from the remaining amounts, so the largest costs are found anew at each step. With nothing
// open, due comes back empty.
ModelStep ModelRussell(const TransportProblem& p) {
  auto open = [&](int r, int c) { return p.Stock[r] > 0 && p.Demand[c] > 0; };
  // Sized one more than the counts because rows and columns are numbered from 1. A closed row or
  // column keeps -1, which is never read since its cells are skipped below.
  std::vector<int> u(p.SupplierCount + 1, -1), v(p.ConsumerCount + 1, -1);
  for (int r = 1; r <= p.SupplierCount; ++r)
    for (int c = 1; c <= p.ConsumerCount; ++c)
      if (open(r, c)) {
        u[r] = std::max<int>(u[r], p.Cost[r][c].units);
        v[c] = std::max<int>(v[c], p.Cost[r][c].units);
      }
  ModelStep step;
  bool any = false;
  // Going row by row fixes the order of due: the tests compare it as a whole list and take its
  // front as the first due cell.
  for (int r = 1; r <= p.SupplierCount; ++r)
    for (int c = 1; c <= p.ConsumerCount; ++c) {
      if (!open(r, c)) continue;
      const int delta = p.Cost[r][c].units - u[r] - v[c];
      // In the help's example the least falls from -7 (A1/B1) to -8 (A1/B2) and -9 (A2/B1),
      // clearing the list each time; A3/B2, also -9, is then added as a tie.
      if (!any || delta < step.least) {
        step.least = delta;
        step.due.clear();
      }
      if (delta == step.least) step.due.push_back({r, c});
      any = true;
    }
  return step;
}

// The model's own test of a step: the smaller of what is left.
int16_t ModelLargest(const TransportProblem& p, int r, int c) { return std::min(p.Stock[r], p.Demand[c]); }

bool Contains(const std::vector<PlanCell>& cells, int r, int c) {
  return std::find(cells.begin(), cells.end(), PlanCell{r, c}) != cells.end();
}

// Costs 1..3 give ties of estimates at almost every step.
TransportProblem RandomProblem(std::mt19937& rng) {
  std::uniform_int_distribution<int> size(2, 7);
  // Gives 2 to 7 rows and 2 to 5 columns; draws of 5, 6 and 7 all become five columns.
  const int rows = size(rng), columns = std::min(size(rng), 5);
  return support::TiedProblem(rng, rows, columns, 3);
}

TEST(RussellTest, EveryStepAgreesWithTheTextbookRuleOverGeneratedProblems) {
  // A fixed seed repeats the same problems on each run, so a reported problem number can be found
  // again.
  std::mt19937 rng(4711);
  int ties = 0;
  for (int n = 0; n < 400; ++n) {
    TransportProblem p = RandomProblem(rng);
    while (!NothingOpen(p)) {
      const ModelStep model = ModelRussell(p);
      // Must stop the test here: the random pick below takes size() - 1, which would wrap on an
      // empty list.
      ASSERT_FALSE(model.due.empty());
      ASSERT_EQ(RussellCells(p), model.due) << "problem " << n;
      if (model.due.size() > 1) ++ties;
      const std::vector<RussellCell> estimates = RussellEstimates(p);
      ASSERT_EQ(estimates.size(), model.due.size());
      for (const RussellCell& e : estimates) EXPECT_EQ(e.estimate.view(), std::to_string(model.least));
      for (int r = 1; r <= p.SupplierCount; ++r)
        for (int c = 1; c <= p.ConsumerCount; ++c) {
          // A fresh run for each cell, so the count of one error below comes from this cell alone.
          PlanRun run = RunAt(r, c);
          const bool due = Contains(model.due, r, c);
          ASSERT_EQ(RussellCellDue(p, run), due) << "problem " << n << " at " << r << "/" << c;
          if (due) continue;
          // The row is tested first, so a cell whose row and column are both closed is expected to
          // report the row.
          const CellFault want = p.Stock[r] == 0   ? CellFault::ClosedRow
                                 : p.Demand[c] == 0 ? CellFault::ClosedColumn
                                                    : CellFault::NotLeastEstimate;
          EXPECT_EQ(RussellWrongCell(p, run).fault, want);
          EXPECT_EQ(run.Errors, 1);
        }
      // Any due cell is right: the run goes on from a random one of them.
      const PlanCell pick = model.due[std::uniform_int_distribution<std::size_t>(0, model.due.size() - 1)(rng)];
      PlanRun run = RunAt(pick.row, pick.column);
      const int16_t q = ModelLargest(p, pick.row, pick.column);
      // With q of 1 the short answer would be 0, so that case is left out.
      if (q > 1) {
        EXPECT_EQ(RussellAnswer(p, run, static_cast<int16_t>(q - 1), false), AnswerVerdict::TooLittle);
      }
      // The loop relies on this answer to use up stock and demand in p; NothingOpen below
      // therefore sees the state after the step.
      const AnswerVerdict v = RussellAnswer(p, run, q, false);
      EXPECT_EQ(v == AnswerVerdict::Completed, NothingOpen(p));
      EXPECT_NE(v, AnswerVerdict::TooLittle);
    }
  }
  EXPECT_GT(ties, 400);  // the ties were really there
}

TEST(RussellTest, TheOwnPlanTakesTheFirstDueCellAtEachStep) {
  std::mt19937 rng(1234);
  for (int n = 0; n < 200; ++n) {
    const TransportProblem generated = RandomProblem(rng);
    TransportProblem model = generated;
    while (!NothingOpen(model)) {
      // Copied by value, since the list it comes from is a temporary gone at the end of this
      // statement.
      const PlanCell c = ModelRussell(model).due.front();
      PlaceQuantity(model, c.row, c.column, ModelLargest(model, c.row, c.column));
    }
    TransportProblem own = generated;
    RussellOwnPlan(own);
    EXPECT_EQ(support::PlanString(own), support::PlanString(model)) << "problem " << n;
    // From a plan already made it starts again from the amounts as generated.
    RussellOwnPlan(own);
    EXPECT_EQ(support::PlanString(own), support::PlanString(model)) << "problem " << n;
  }
}

// The help's example, worked by hand:
//        B1 B2 B3   stock
//   A1    3  1  4    30
//   A2    2  5  1    40
//   A3    6  2  3    30
//   demand 20 45 35
TEST(RussellTest, TheHelpsExampleStepByStep) {
  TransportProblem p = MakeProblem({{3, 1, 4}, {2, 5, 1}, {6, 2, 3}}, {30, 40, 30}, {20, 45, 35});
  struct Step {
    const char* hint;  // the lines of the due cells
    int row, column, quantity;
  };
  // Each quantity is the smaller amount left: A2/B1 takes min(40, 20) = 20, which leaves A2 with
  // 20 for its later step at B3.
  const Step steps[] = {
      {"A2/B1: 2-5-6=-9, перевезти 20\rA3/B2: 2-6-5=-9, перевезти 30", 2, 1, 20},
      {"A1/B2: 1-4-5=-8, перевезти 30\rA2/B3: 1-5-4=-8, перевезти 20", 1, 2, 30},
      {"A2/B3: 1-5-3=-7, перевезти 20", 2, 3, 20},
      {"A3/B2: 2-3-2=-3, перевезти 15\rA3/B3: 3-3-3=-3, перевезти 15", 3, 2, 15},
      {"A3/B3: 3-3-3=-3, перевезти 15", 3, 3, 15},
  };
  for (const Step& s : steps) {
    const std::string hint = U(RussellHint(p, PlanRun{}).view());
    // Skips the heading up to and including "):\r", three characters, so only the lines of the due
    // cells are compared.
    EXPECT_EQ(hint.substr(hint.find("):\r") + 3), s.hint);
    EXPECT_TRUE(IsRussellCell(p, s.row, s.column));
    PlaceQuantity(p, s.row, s.column, static_cast<int16_t>(s.quantity));
  }
  EXPECT_TRUE(NothingOpen(p));
  // 20*2 + 30*1 + 20*1 + 15*2 + 15*3 = 165.
  EXPECT_EQ(PlanCost(p), 165);
  EXPECT_TRUE(RussellCells(p).empty());
}

TEST(RussellTest, TheExplanationNamesTheFirstDueCellAndItsEstimate) {
  const TransportProblem p = MakeProblem({{3, 1, 4}, {2, 5, 1}, {6, 2, 3}}, {30, 40, 30}, {20, 45, 35});
  EXPECT_EQ(U(RussellExplain(p, PlanRun{}).view()), "Верно: A2/B1 (и еще 1) - оценка 2-5-6=-9");
  TransportProblem done = p;
  RussellOwnPlan(done);
  // With the plan complete no cell is due, so there is nothing to name.
  EXPECT_EQ(RussellExplain(done, PlanRun{}).view(), "");
}

// A hint lists five due cells and counts the rest.
TEST(RussellTest, AHintWithManyTiesCountsThoseBeyondFive) {
  const TransportProblem p = MakeProblem({{1, 1, 1, 1}, {1, 1, 1, 1}}, {20, 20}, {10, 10, 10, 10});
  const std::string hint = U(RussellHint(p, PlanRun{}).view());
  // All eight cells tie at 1-1-1=-1. Row by row the fifth is A2/B1, the last one listed, and three
  // remain to be counted.
  EXPECT_NE(hint.find("A2/B1: 1-1-1=-1, перевезти 10\rи еще 3"), std::string::npos) << hint;
}

using RussellTableTest = support::SessionTest;

TEST_F(RussellTableTest, TheMethodIsNumberFiveUnderItsOwnKeyAndJournalName) {
  Boot({.upTo = nullptr});
  const PlanMethod* m = FindPlanMethod("russell");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->number, 5);
  // Compares addresses: the journal name must lead to the very entry found by key, not to an equal
  // copy.
  EXPECT_EQ(MethodOfJournalName("МЕТОД РАССЕЛА"_cp), &m->info);
  MethodSet set;
  ASSERT_TRUE(ParseMethodList("5,1", set));
  // The numbers are expected in ascending order, although the list was given as 5,1.
  EXPECT_EQ(set.Numbers, (std::vector<int>{1, 5}));
}

}  // namespace
