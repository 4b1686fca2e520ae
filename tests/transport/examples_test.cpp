// Hand-worked textbook examples, step by step: the problem of the program's help (3 × 3) and a
// classic 3 × 4 lecture problem solved by every method and improved to its optimum.
#include <gtest/gtest.h>

#include <vector>

#include "transport/basis.h"
#include "transport/doublepref.h"
#include "transport/initialplan.h"
#include "transport/minelement.h"
#include "transport/northwest.h"
#include "transport/potentials.h"

namespace {

using transport::Cell;
using transport::Cost;
using transport::CycleCell;
using transport::Plan;
using transport::Problem;

// Turns 0-based vectors into a 1-based Problem: stock[0] becomes p.stock[1], and cost[0][1]
// becomes p.cost(1, 2). The sizes come from stock and demand alone, so cost needs at least that
// many rows and columns. No check is made that the stocks and demands have equal sums, so the
// examples must supply balanced numbers.
Problem Make(const std::vector<std::vector<int>>& cost, const std::vector<int>& stock, const std::vector<int>& demand) {
  Problem p;
  p.rows = static_cast<int>(stock.size());
  p.columns = static_cast<int>(demand.size());
  for (int r = 1; r <= p.rows; ++r) {
    p.stock[r] = stock[r - 1];
    for (int c = 1; c <= p.columns; ++c) p.cost(r, c) = cost[r - 1][c - 1];
  }
  for (int c = 1; c <= p.columns; ++c) p.demand[c] = demand[c - 1];
  return p;
}

// The plan as {row, column, quantity} triples.
struct Shipment {
  int row, column, quantity;
};
// Cells not listed keep the value a new Plan gives them, so a comparison with the result also
// checks which cells are filled. A basic zero has to be listed with quantity 0, or it won't match.
Plan PlanOf(const std::vector<Shipment>& shipments) {
  Plan plan;
  for (const Shipment& s : shipments) plan(s.row, s.column) = s.quantity;
  return plan;
}

// Help: costs 3 1 4 / 2 5 1 / 6 2 3, stocks 30 40 30, demands 20 45 35.
Problem HelpProblem() { return Make({{3, 1, 4}, {2, 5, 1}, {6, 2, 3}}, {30, 40, 30}, {20, 45, 35}); }

// Replays the method by hand on a partial plan: each turn asks for the due cell, checks the
// quantity, then fills it. The next answer depends on that fill, so a wrong cell ends the test at
// once.
TEST(HelpExample, NorthWestStepByStep) {
  const Problem p = HelpProblem();
  Plan plan;
  const std::vector<Shipment> steps = {{1, 1, 20}, {1, 2, 10}, {2, 2, 35}, {2, 3, 5}, {3, 3, 30}};
  for (const Shipment& s : steps) {
    ASSERT_EQ(transport::NorthWestDueCell(p, plan), (Cell{s.row, s.column}));
    // The quantity is the smaller of what the row and the column have left. At A1/B2, row 1 has 30
    // − 20 = 10 and column 2 wants 45, so 10 is placed.
    ASSERT_EQ(transport::LargestQuantity(p, plan, s.row, s.column), s.quantity);
    plan(s.row, s.column) = s.quantity;
  }
  EXPECT_FALSE(transport::NorthWestDueCell(p, plan));
  EXPECT_EQ(transport::NorthWestPlan(p), plan);
  // 20·3 + 10·1 + 35·5 + 5·1 + 30·3 = 340.
  EXPECT_EQ(transport::PlanCost(p, plan), Cost(340));
  EXPECT_FALSE(transport::IsDegenerate(p, plan));
}

// A due cell here is the cheapest open one in both its row and its column. At step 4 only row 3 is
// open, with costs 6 and 2, so A3/B1 has to wait until B2 is served.
TEST(HelpExample, DoublePreferenceStepByStep) {
  const Problem p = HelpProblem();
  Plan plan;
  // The due cells at each step (several where the help says "any"), then the one taken.
  const std::vector<std::vector<Cell>> due = {
      {{1, 2}, {2, 3}}, {{2, 3}, {3, 2}}, {{2, 1}, {3, 2}}, {{3, 2}}, {{3, 1}}};
  // Each entry must be one of the due cells of the same step in the list above. Where two are due,
  // the choice follows the plan that DoublePreferencePlan is expected to build.
  const std::vector<Shipment> taken = {{1, 2, 30}, {2, 3, 35}, {2, 1, 5}, {3, 2, 15}, {3, 1, 15}};
  for (std::size_t i = 0; i < taken.size(); ++i) {
    ASSERT_EQ(transport::DoublePreferenceDueCells(p, plan), due[i]) << "step " << i + 1;
    ASSERT_EQ(transport::LargestQuantity(p, plan, taken[i].row, taken[i].column), taken[i].quantity);
    plan(taken[i].row, taken[i].column) = taken[i].quantity;
  }
  EXPECT_TRUE(transport::DoublePreferenceDueCells(p, plan).empty());
  EXPECT_EQ(transport::DoublePreferencePlan(p), plan);
  EXPECT_EQ(transport::PlanCost(p, plan), Cost(195));
}

// Only cells at the smallest open cost are due, which is stricter than double preference. At step
// 2, A3/B2 is the cheapest in its row and column, but its cost 2 loses to the 1 of A2/B3.
TEST(HelpExample, MinimalElementStepByStep) {
  const Problem p = HelpProblem();
  Plan plan;
  const std::vector<std::vector<Cell>> due = {{{1, 2}, {2, 3}}, {{2, 3}}, {{2, 1}, {3, 2}}, {{3, 2}}, {{3, 1}}};
  const std::vector<int> least = {1, 1, 2, 2, 6};
  const std::vector<Shipment> taken = {{1, 2, 30}, {2, 3, 35}, {2, 1, 5}, {3, 2, 15}, {3, 1, 15}};
  for (std::size_t i = 0; i < taken.size(); ++i) {
    ASSERT_EQ(transport::MinimalElementDueCells(p, plan), due[i]) << "step " << i + 1;
    ASSERT_EQ(transport::SmallestOpenCost(p, plan), Cost(least[i]));
    plan(taken[i].row, taken[i].column) = taken[i].quantity;
  }
  // With all stocks and demands used up no cell is open, so there is no smallest cost to return.
  EXPECT_FALSE(transport::SmallestOpenCost(p, plan));
  EXPECT_EQ(transport::MinimalElementPlan(p), plan);
  EXPECT_EQ(transport::PlanCost(p, plan), Cost(195));
  // Taking A3/B2 at step 3 gives the same plan, as the help says.
  Plan other;
  // Swapping steps 3 and 4 changes nothing because A2/B1 and A3/B2 share no row or column: filling
  // one leaves the other's limit as it was, 5 and 15.
  for (const Shipment& s : std::vector<Shipment>{{1, 2, 30}, {2, 3, 35}, {3, 2, 15}, {2, 1, 5}, {3, 1, 15}}) {
    const std::vector<Cell> now = transport::MinimalElementDueCells(p, other);
    ASSERT_NE(std::find(now.begin(), now.end(), Cell{s.row, s.column}), now.end());
    transport::PlaceLargest(p, other, {s.row, s.column});
    EXPECT_EQ(other(s.row, s.column), s.quantity);
  }
  EXPECT_EQ(other, plan);
}

// Works one full iteration by hand, from potentials to shift, then checks that the next potentials
// prove the plan optimal.
TEST(HelpExample, PotentialsFromTheDoublePreferencePlan) {
  const Problem p = HelpProblem();
  Plan plan = transport::DoublePreferencePlan(p);
  const transport::Potentials pot = transport::SolvePotentials(p, plan);
  // u1 is fixed at 0 and the rest follow from u + v = cost on the filled cells: A1/B2 gives v2 =
  // 1, A3/B2 gives u3 = 1, A3/B1 gives v1 = 5, A2/B1 gives u2 = −3 and A2/B3 gives v3 = 4.
  const std::vector<int> u = {0, -3, 1}, v = {5, 1, 4};
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(pot.u[r], Cost(u[r - 1]));
  for (int c = 1; c <= 3; ++c) EXPECT_EQ(pot.v[c], Cost(v[c - 1]));
  // An estimate is the cost minus both potentials: 3 − 0 − 5 = −2.
  EXPECT_EQ(transport::Estimate(p, pot, 1, 1), Cost(-2));
  EXPECT_EQ(transport::Estimate(p, pot, 1, 3), Cost(0));
  EXPECT_EQ(transport::Estimate(p, pot, 2, 2), Cost(7));
  EXPECT_EQ(transport::Estimate(p, pot, 3, 3), Cost(-2));
  EXPECT_EQ(transport::NegativeCells(p, plan, pot), (std::vector<Cell>{{1, 1}, {3, 3}}));
  // A1/B1 and A3/B3 tie at −2; the upper row is expected to win.
  EXPECT_EQ(transport::MostNegativeCell(p, plan, pot), (Cell{1, 1}));
  const std::vector<CycleCell> cycle = transport::EnteringCycle(p, plan, {1, 1});
  EXPECT_EQ(cycle, (std::vector<CycleCell>{{1, 1, true}, {1, 2, false}, {3, 2, true}, {3, 1, false}}));
  // The minus cells hold 30 and 15, and the smaller one limits the shift, as no quantity may fall
  // below zero.
  EXPECT_EQ(transport::CycleTheta(plan, cycle), 15);
  EXPECT_EQ(transport::LeavingCells(plan, cycle), (std::vector<Cell>{{3, 1}}));
  transport::ShiftAlongCycle(plan, cycle, {3, 1});
  EXPECT_EQ(plan, PlanOf({{1, 1, 15}, {1, 2, 15}, {2, 1, 5}, {2, 3, 35}, {3, 2, 30}}));
  // The shift moves 15 units at −2 each: 195 − 30 = 165.
  EXPECT_EQ(transport::PlanCost(p, plan), Cost(165));
  // The second iteration finds no negative estimate.
  const transport::Potentials second = transport::SolvePotentials(p, plan);
  const std::vector<int> u2 = {0, -1, 1}, v2 = {3, 1, 2};
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(second.u[r], Cost(u2[r - 1]));
  for (int c = 1; c <= 3; ++c) EXPECT_EQ(second.v[c], Cost(v2[c - 1]));
  EXPECT_EQ(transport::Estimate(p, second, 1, 3), Cost(2));
  EXPECT_EQ(transport::Estimate(p, second, 2, 2), Cost(5));
  EXPECT_EQ(transport::Estimate(p, second, 3, 1), Cost(2));
  // A zero estimate doesn't spoil optimality; it only means that bringing this cell in would leave
  // the cost unchanged.
  EXPECT_EQ(transport::Estimate(p, second, 3, 3), Cost(0));
  EXPECT_TRUE(transport::PlanIsOptimal(p, plan, second));
  Plan again = transport::DoublePreferencePlan(p);
  // Starting afresh, the solver must reach the same plan, and the 1 it returns matches the single
  // shift made by hand above.
  EXPECT_EQ(transport::OptimizePlan(p, again, 100), 1);
  EXPECT_EQ(again, plan);
}

// A lecture's 3 × 4 problem: costs 10 2 20 11 / 12 7 9 20 / 4 14 16 18, stocks 15 25 10,
// demands 5 15 15 15.
Problem LectureProblem() {
  return Make({{10, 2, 20, 11}, {12, 7, 9, 20}, {4, 14, 16, 18}}, {15, 25, 10}, {5, 15, 15, 15});
}

TEST(LectureExample, InitialPlansOfEveryMethod) {
  const Problem p = LectureProblem();
  const Plan northWest = transport::NorthWestPlan(p);
  EXPECT_EQ(northWest, PlanOf({{1, 1, 5}, {1, 2, 10}, {2, 2, 5}, {2, 3, 15}, {2, 4, 5}, {3, 4, 10}}));
  EXPECT_EQ(transport::PlanCost(p, northWest), Cost(520));
  // A1/B2 uses up stock 15 and demand 15 together, which is why only five cells get filled.
  const Plan least = PlanOf({{1, 2, 15}, {2, 3, 15}, {2, 4, 10}, {3, 1, 5}, {3, 4, 5}});
  EXPECT_EQ(transport::MinimalElementPlan(p), least);
  EXPECT_EQ(transport::PlanCost(p, least), Cost(475));
  // Double preference: A1/B2 and A3/B1 at first; after A1/B2, A2/B3 too; the same plan here.
  EXPECT_EQ(transport::DoublePreferenceDueCells(p, Plan{}), (std::vector<Cell>{{1, 2}, {3, 1}}));
  EXPECT_EQ(transport::DoublePreferenceDueCells(p, PlanOf({{1, 2, 15}})), (std::vector<Cell>{{2, 3}, {3, 1}}));
  EXPECT_EQ(transport::DoublePreferencePlan(p), least);
  // Five cells of six: degenerate; the zero goes to the cheapest cell joining A1/B2 to the rest, A2/B2.
  EXPECT_TRUE(transport::IsDegenerate(p, least));
  // A1/B2 stands apart from the other four cells. The cells that could join it cost 10, 20 and 11
  // in row 1, and 7 and 14 in column 2, so A2/B2 at 7 is chosen.
  EXPECT_EQ(transport::BasicZeros(p, least), (std::vector<Cell>{{2, 2}}));
}

TEST(LectureExample, PotentialsFromTheNorthWestPlanToTheOptimum) {
  const Problem p = LectureProblem();
  Plan plan = transport::NorthWestPlan(p);
  // One row of the hand-worked table. Everything but cost describes the plan before the shift.
  struct Iteration {
    std::vector<int> u, v;
    Cell entering;
    int estimate;
    std::vector<CycleCell> cycle;
    int theta;
    std::vector<Cell> leaving;
    int cost;  // after the shift
  };
  // The iterations form a chain. In the first, A2/B2 and A1/B1 both fall to 0 and A2/B2 is the one
  // that leaves; the second row's potentials hold only for that choice. The costs follow from θ
  // times the estimate: 520 − 5·9 = 475, then 475 − 0·13 = 475, then 475 − 10·4 = 435.
  const std::vector<Iteration> iterations = {
      {{0, 5, 3}, {10, 2, 4, 15}, {3, 1}, -9,
       {{3, 1, true}, {3, 4, false}, {2, 4, true}, {2, 2, false}, {1, 2, true}, {1, 1, false}}, 5,
       {{2, 2}, {1, 1}}, 475},
      // A1/B1 stays as a basic zero: θ = 0 moves nothing but the basis.
      {{0, -4, -6}, {10, 2, 13, 24}, {1, 4}, -13, {{1, 4, true}, {1, 1, false}, {3, 1, true}, {3, 4, false}}, 0,
       {{1, 1}}, 475},
      {{0, 9, 7}, {-3, 2, 0, 11}, {2, 2}, -4, {{2, 2, true}, {2, 4, false}, {1, 4, true}, {1, 2, false}}, 10,
       {{2, 4}}, 435},
  };
  for (std::size_t i = 0; i < iterations.size(); ++i) {
    SCOPED_TRACE(i + 1);
    const Iteration& it = iterations[i];
    const transport::Potentials pot = transport::SolvePotentials(p, plan);
    for (int r = 1; r <= 3; ++r) EXPECT_EQ(pot.u[r], Cost(it.u[r - 1]));
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(pot.v[c], Cost(it.v[c - 1]));
    ASSERT_EQ(transport::MostNegativeCell(p, plan, pot), it.entering);
    EXPECT_EQ(transport::Estimate(p, pot, it.entering.row, it.entering.column), Cost(it.estimate));
    const std::vector<CycleCell> cycle = transport::EnteringCycle(p, plan, it.entering);
    ASSERT_EQ(cycle, it.cycle);
    EXPECT_EQ(transport::CycleTheta(plan, cycle), it.theta);
    ASSERT_EQ(transport::LeavingCells(plan, cycle), it.leaving);
    // Has to come after the checks above, which describe the plan it is about to change. It finds
    // the step on its own, so the next turn's potentials also show whether it chose the same
    // leaving cell.
    ASSERT_TRUE(transport::ImprovePlan(p, plan));
    EXPECT_EQ(transport::PlanCost(p, plan), Cost(it.cost));
  }
  EXPECT_EQ(plan, PlanOf({{1, 2, 5}, {1, 4, 10}, {2, 2, 10}, {2, 3, 15}, {3, 1, 5}, {3, 4, 5}}));
  EXPECT_TRUE(transport::PlanIsOptimal(p, plan, transport::SolvePotentials(p, plan)));
  Plan again = transport::NorthWestPlan(p);
  EXPECT_EQ(transport::OptimizePlan(p, again, 100), 3);
  EXPECT_EQ(again, plan);
}

// Rows and columns that run out together: north-west moves diagonally and the plan needs two
// basic zeros, each the cheapest cell between two parts, upper row first on a tie.
TEST(DegenerateExample, NorthWestDiagonalAndItsBasicZeros) {
  // Stocks equal demands line by line, so each placement closes a row and a column at once and
  // leaves three separate parts.
  const Problem p = Make({{3, 1, 1}, {1, 3, 2}, {1, 2, 3}}, {10, 20, 30}, {10, 20, 30});
  Plan plan = transport::NorthWestPlan(p);
  EXPECT_EQ(plan, PlanOf({{1, 1, 10}, {2, 2, 20}, {3, 3, 30}}));
  EXPECT_TRUE(transport::IsDegenerate(p, plan));
  EXPECT_EQ(transport::FilledCellCount(p, plan), 3);
  EXPECT_EQ(transport::NeededCellCount(p), 5);
  // A1/B2, A1/B3, A2/B1 and A3/B1 all cost 1; A1/B2 joins A1 and A2 first, then A1/B3 joins A3.
  EXPECT_EQ(transport::BasicZeros(p, plan), (std::vector<Cell>{{1, 2}, {1, 3}}));
  ASSERT_TRUE(transport::AddBasicZeros(p, plan));
  // The added zeros count as filled cells, unlike empty ones, and this raises the count from 3 to
  // the needed 5 without moving any goods.
  EXPECT_EQ(plan, PlanOf({{1, 1, 10}, {1, 2, 0}, {1, 3, 0}, {2, 2, 20}, {3, 3, 30}}));
  EXPECT_FALSE(transport::IsDegenerate(p, plan));
  EXPECT_TRUE(transport::BasisIsSpanningTree(p, plan));
}

// A prohibited route: every method but the north-west avoids it; the optimum does not need it.
TEST(ProhibitedRouteExample, MIsAvoidedWhereverAnotherCellIsOpen) {
  Problem p = LectureProblem();
  p.cost(1, 2) = Cost::M();
  // The north-west method doesn't look at costs, so it still puts 10 on A1/B2. The former share of
  // that route, 10·2 = 20, drops out of 520 and leaves 500.
  EXPECT_EQ(transport::PlanCost(p, transport::NorthWestPlan(p)), Cost(10, 500));  // 10·M + 500
  EXPECT_EQ(transport::MinimalElementDueCells(p, Plan{}), (std::vector<Cell>{{3, 1}}));
  // Each plan is copied because OptimizePlan changes it in place. The north-west plan starts with
  // M in its cost, so the improvement has to drive it out.
  for (Plan plan : {transport::MinimalElementPlan(p), transport::DoublePreferencePlan(p), transport::NorthWestPlan(p)}) {
    ASSERT_GE(transport::OptimizePlan(p, plan, 100), 0);
    EXPECT_FALSE(transport::PlanCost(p, plan).HasM());
  }
}

// A prohibited route no plan can do without: the optimum still ships 5 on it, 5·M + 10.
TEST(ProhibitedRouteExample, AnOptimumThatNeedsM) {
  // Row 1 ships 10 but column 1 takes only 5, so at least 5 must go over A1/B2. The other ten
  // units cost 1 each, which gives 5·M + 10.
  Problem p = Make({{1, 1}, {1, 1}}, {10, 5}, {5, 10});
  p.cost(1, 2) = Cost::M();
  for (Plan plan : {transport::NorthWestPlan(p), transport::MinimalElementPlan(p), transport::DoublePreferencePlan(p)}) {
    ASSERT_GE(transport::OptimizePlan(p, plan, 100), 0);
    EXPECT_EQ(transport::PlanCost(p, plan), Cost(5, 10));
    EXPECT_EQ(plan(1, 2), 5);
  }
}

}  // namespace
