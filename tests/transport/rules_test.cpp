// Each initial-plan rule step by step against its textbook statement, over generated problems
// with ties: the due cells, the largest quantity, the own plan and what every plan built so is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model.h"
#include "transport/basis.h"
#include "transport/doublepref.h"
#include "transport/initialplan.h"
#include "transport/minelement.h"
#include "transport/russell.h"
#include "transport/northwest.h"

namespace {

using model::CellSet;
using model::Table;
using transport::Cell;
using transport::Plan;
using transport::Problem;

// What is still to ship, kept by the model itself as shipments are made.
struct Left {
  std::vector<int64_t> stock, demand;
  explicit Left(const Table& t) : stock(t.stock), demand(t.demand) {}
  bool Open(int r, int c) const { return stock[r] > 0 && demand[c] > 0; }
  int64_t Largest(int r, int c) const { return std::min(stock[r], demand[c]); }
  void Ship(int r, int c, int64_t q) {
    stock[r] -= q;
    demand[c] -= q;
  }
};

// A prohibited route only where nothing else is left: the cells of a list that cost less
// than M, when there are any.
std::vector<Cell> AvoidingM(const Table& t, const std::vector<Cell>& cells) {
  std::vector<Cell> ordinary;
  for (const Cell& c : cells)
    if (t.cost[c.row][c.column] < model::kM) ordinary.push_back(c);
  return ordinary.empty() ? cells : ordinary;
}

// Double preference as stated: open, and its cost is the least of the open cells of its row
// and the least of the open cells of its column.
std::vector<Cell> CrossMinimaAsStated(const Table& t, const Left& left) {
  std::vector<Cell> cells;
  for (int r = 1; r <= t.m; ++r)
    for (int c = 1; c <= t.n; ++c) {
      if (!left.Open(r, c)) continue;
      std::vector<int64_t> row, column;
      for (int k = 1; k <= t.n; ++k)
        if (left.Open(r, k)) row.push_back(t.cost[r][k]);
      for (int k = 1; k <= t.m; ++k)
        if (left.Open(k, c)) column.push_back(t.cost[k][c]);
      if (t.cost[r][c] == *std::min_element(row.begin(), row.end()) &&
          t.cost[r][c] == *std::min_element(column.begin(), column.end()))
        cells.push_back({r, c});
    }
  return cells;
}

// The method's due cells: the cross minima, M among them only when all are M.
std::vector<Cell> CrossMinima(const Table& t, const Left& left) { return AvoidingM(t, CrossMinimaAsStated(t, left)); }

// Minimal element as stated: the open cells whose cost is the least of all open cells.
std::vector<Cell> LeastOpen(const Table& t, const Left& left) {
  std::vector<int64_t> open;
  for (int r = 1; r <= t.m; ++r)
    for (int c = 1; c <= t.n; ++c)
      if (left.Open(r, c)) open.push_back(t.cost[r][c]);
  std::vector<Cell> cells;
  if (open.empty()) return cells;
  const int64_t least = *std::min_element(open.begin(), open.end());
  for (int r = 1; r <= t.m; ++r)
    for (int c = 1; c <= t.n; ++c)
      if (left.Open(r, c) && t.cost[r][c] == least) cells.push_back({r, c});
  return cells;
}

std::string Name(const std::vector<Cell>& cells) {
  std::string s;
  for (const Cell& c : cells) s += "(" + std::to_string(c.row) + "," + std::to_string(c.column) + ")";
  return s;
}

// What every plan an initial-plan rule builds is: feasible, at most m + n − 1 cells, no cycle.
void ExpectBasicPlan(const Problem& p, const Plan& plan) {
  const Table t = model::FromProblem(p);
  const CellSet cells = model::FilledCells(p, plan);
  EXPECT_TRUE(model::Feasible(t, plan));
  EXPECT_LE(static_cast<int>(cells.size()), t.m + t.n - 1);
  EXPECT_TRUE(model::CycleCore(cells).empty());
  EXPECT_EQ(transport::IsDegenerate(p, plan), static_cast<int>(cells.size()) < t.m + t.n - 1);
  EXPECT_TRUE(transport::BasisIsForest(p, plan));
  EXPECT_EQ(transport::PlanCost(p, plan).m * model::kM + transport::PlanCost(p, plan).units, model::Cost(t, plan));
}

// The model's due cells of a set-valued rule at one state.
using ModelRule = std::vector<Cell> (*)(const Table&, const Left&);

// Walks a rule to its end, each step at a due cell picked at random (first: pickFirst), and
// checks at each step the due cells and the largest quantity against the model; the plan built.
Plan WalkSetRule(const Problem& p, transport::DueCellsRule rule, ModelRule modelRule, std::mt19937& rng,
                 bool pickFirst) {
  const Table t = model::FromProblem(p);
  Left left(t);
  Plan plan;
  for (int step = 0;; ++step) {
    const std::vector<Cell> expected = modelRule(t, left);
    const std::vector<Cell> due = rule(p, plan);
    EXPECT_EQ(Name(due), Name(expected)) << "step " << step;
    if (expected.empty() || due != expected) break;
    const Cell cell = pickFirst ? expected.front()
                                : expected[std::uniform_int_distribution<std::size_t>(0, expected.size() - 1)(rng)];
    EXPECT_EQ(transport::LargestQuantity(p, plan, cell.row, cell.column), left.Largest(cell.row, cell.column));
    const int64_t q = left.Largest(cell.row, cell.column);
    EXPECT_GT(q, 0);
    left.Ship(cell.row, cell.column, q);
    plan(cell) = static_cast<int32_t>(q);
  }
  EXPECT_TRUE(transport::NothingOpen(p, plan));
  return plan;
}

TEST(InitialPlanRules, DoublePreferenceAtEveryStepIsTheCrossMinimumOfTheOpenTable) {
  model::Generator gen(11);
  std::mt19937 rng(12);
  for (int i = 0; i < 400; ++i) {
    const Problem p = gen.Next();
    SCOPED_TRACE(i);
    const Plan walked = WalkSetRule(p, transport::DoublePreferenceDueCells, CrossMinima, rng, false);
    ExpectBasicPlan(p, walked);
    const Plan own = WalkSetRule(p, transport::DoublePreferenceDueCells, CrossMinima, rng, true);
    EXPECT_EQ(transport::DoublePreferencePlan(p), own);
    ExpectBasicPlan(p, own);
    // The cell test is the rule as stated, before M is avoided.
    for (int r = 1; r <= p.rows; ++r)
      for (int c = 1; c <= p.columns; ++c) {
        const std::vector<Cell> due = CrossMinimaAsStated(model::FromProblem(p), Left(model::FromProblem(p)));
        EXPECT_EQ(transport::IsCrossMinimum(p, Plan{}, r, c), std::find(due.begin(), due.end(), Cell{r, c}) != due.end());
      }
  }
}

TEST(InitialPlanRules, MinimalElementAtEveryStepIsTheLeastOpenCost) {
  model::Generator gen(21);
  std::mt19937 rng(22);
  for (int i = 0; i < 400; ++i) {
    const Problem p = gen.Next();
    SCOPED_TRACE(i);
    const Plan walked = WalkSetRule(p, transport::MinimalElementDueCells, LeastOpen, rng, false);
    ExpectBasicPlan(p, walked);
    const Plan own = WalkSetRule(p, transport::MinimalElementDueCells, LeastOpen, rng, true);
    EXPECT_EQ(transport::MinimalElementPlan(p), own);
    ExpectBasicPlan(p, own);
  }
}

TEST(InitialPlanRules, MinimalElementCellTestAndLeastCostAtEveryStep) {
  model::Generator gen(23);
  std::mt19937 rng(24);
  for (int i = 0; i < 200; ++i) {
    const Problem p = gen.Next();
    const Table t = model::FromProblem(p);
    Left left(t);
    Plan plan;
    for (;;) {
      const std::vector<Cell> due = LeastOpen(t, left);
      const std::optional<transport::Cost> least = transport::SmallestOpenCost(p, plan);
      ASSERT_EQ(least.has_value(), !due.empty());
      if (due.empty()) break;
      EXPECT_EQ(model::Value(*least), t.cost[due[0].row][due[0].column]);
      for (int r = 1; r <= p.rows; ++r)
        for (int c = 1; c <= p.columns; ++c)
          EXPECT_EQ(transport::IsMinimalElement(p, plan, r, c), std::find(due.begin(), due.end(), Cell{r, c}) != due.end());
      const Cell cell = due[std::uniform_int_distribution<std::size_t>(0, due.size() - 1)(rng)];
      plan(cell) = static_cast<int32_t>(left.Largest(cell.row, cell.column));
      left.Ship(cell.row, cell.column, plan(cell));
    }
  }
}

// The north-west corner as the textbook walks it: from A1/B1 the largest quantity, down when
// the row's stock is used up, right when the column's demand is met, both at once diagonally.
TEST(InitialPlanRules, NorthWestFollowsTheCornerWalk) {
  model::Generator gen(31);
  for (int i = 0; i < 500; ++i) {
    const Problem p = gen.Next();
    SCOPED_TRACE(i);
    const Table t = model::FromProblem(p);
    Left left(t);
    Plan plan;
    int r = 1, c = 1;
    while (r <= t.m && c <= t.n) {
      const std::optional<Cell> due = transport::NorthWestDueCell(p, plan);
      ASSERT_TRUE(due.has_value());
      ASSERT_EQ(*due, (Cell{r, c}));
      EXPECT_EQ(transport::NorthWestDueCells(p, plan), std::vector<Cell>{*due});
      const int64_t q = left.Largest(r, c);
      EXPECT_EQ(transport::LargestQuantity(p, plan, r, c), q);
      plan(r, c) = static_cast<int32_t>(q);
      left.Ship(r, c, q);
      const bool rowDone = left.stock[r] == 0, columnDone = left.demand[c] == 0;
      r += rowDone;
      c += columnDone;
    }
    EXPECT_FALSE(transport::NorthWestDueCell(p, plan).has_value());
    EXPECT_TRUE(transport::NorthWestDueCells(p, plan).empty());
    EXPECT_EQ(transport::NorthWestPlan(p), plan);
    ExpectBasicPlan(p, plan);
  }
}

// The own plan of any rule is the first due cell at every step.
TEST(InitialPlanRules, OwnPlanTakesTheFirstDueCell) {
  model::Generator gen(41);
  for (int i = 0; i < 100; ++i) {
    const Problem p = gen.Next();
    Plan expected;
    for (std::vector<Cell> due; !(due = transport::MinimalElementDueCells(p, expected)).empty();)
      transport::PlaceLargest(p, expected, due.front());
    EXPECT_EQ(transport::OwnPlan(p, transport::MinimalElementDueCells), expected);
  }
}

// Every step of minimal element is a step double preference allows; not the other way round.
TEST(InitialPlanRules, EveryMinimalElementIsACrossMinimum) {
  model::Generator gen(51);
  bool someCrossMinimumIsNoMinimalElement = false;
  for (int i = 0; i < 300; ++i) {
    const Problem p = gen.Next();
    Plan plan;
    for (std::vector<Cell> due; !(due = transport::MinimalElementDueCells(p, plan)).empty();) {
      const std::vector<Cell> cross = transport::DoublePreferenceDueCells(p, plan);
      for (const Cell& cell : due) EXPECT_NE(std::find(cross.begin(), cross.end(), cell), cross.end());
      someCrossMinimumIsNoMinimalElement |= cross.size() > due.size();
      transport::PlaceLargest(p, plan, due.back());
    }
  }
  EXPECT_TRUE(someCrossMinimumIsNoMinimalElement);
}

// A prohibited route is only taken where nothing else is open: every cost rule, every step,
// with M in several places.
TEST(InitialPlanRules, CostRulesTakeAnMRouteOnlyWhenNothingElseIsOpen) {
  model::Generator gen(61);
  int mSteps = 0;
  for (int i = 0; i < 400; ++i) {
    Problem p = gen.Next();
    p.cost(1, 1) = transport::Cost::M();
    p.cost(p.rows, p.columns) = transport::Cost::M();
    for (auto rule : {transport::MinimalElementDueCells, transport::DoublePreferenceDueCells,
                      transport::RussellDueCells}) {
      Plan plan;
      for (std::vector<Cell> due; !(due = rule(p, plan)).empty();) {
        for (const Cell& cell : due) {
          if (!p.cost(cell.row, cell.column).HasM()) continue;
          ++mSteps;
          for (const Cell& open : transport::OpenCells(p, plan)) EXPECT_TRUE(p.cost(open.row, open.column).HasM());
        }
        transport::PlaceLargest(p, plan, due.back());
      }
    }
  }
  EXPECT_GT(mSteps, 0);
}

}  // namespace
