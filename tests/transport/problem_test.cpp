// Costs with M, what is left to ship, open cells, the plan's cost, feasibility and degeneracy,
// against plain arithmetic over the same numbers.
#include <gtest/gtest.h>

#include <limits>
#include <numeric>
#include <vector>

#include "model.h"
#include "transport/cost.h"
#include "transport/problem.h"

namespace {

using transport::Cost;
using transport::Plan;
using transport::Problem;

TEST(CostWithM, OrdersAndAddsAsANumberWithAHugeM) {
  std::mt19937 rng(1);
  // Units stay far below M in size, so comparing the M parts first must agree with comparing
  // single numbers. Negative M parts are drawn as well, since estimates and potentials can hold
  // them.
  std::uniform_int_distribution<int> ms(-3, 3), units(-200000, 200000);
  for (int i = 0; i < 20000; ++i) {
    const Cost a(ms(rng), units(rng)), b(ms(rng), units(rng));
    const int64_t x = model::Value(a), y = model::Value(b);
    EXPECT_EQ(a < b, x < y);
    EXPECT_EQ(a == b, x == y);
    EXPECT_EQ(model::Value(a + b), x + y);
    EXPECT_EQ(model::Value(a - b), x - y);
    EXPECT_EQ(model::Value(-a), -x);
    EXPECT_EQ(model::Value(a * 7), 7 * x);
  }
  // M outweighs any ordinary cost, and the largest ordinary plan cost.
  EXPECT_LT(Cost(9999 * 32767), Cost::M());
  // The units decide only between equal M parts: here both have one M, and -9999 is below 0.
  EXPECT_LT(Cost(1, -9999), Cost::M());
  EXPECT_LT(-Cost::M(), Cost(-9999 * 32767));
  EXPECT_TRUE(Cost::M().HasM());
  EXPECT_FALSE(Cost(5).HasM());
}

TEST(Amounts, LeftOpenLargestAndComplete) {
  model::Generator gen(2);
  std::mt19937 rng(3);
  for (int i = 0; i < 500; ++i) {
    const Problem p = gen.Next();
    const model::Table t = model::FromProblem(p);
    Plan plan;
    for (int r = 1; r <= p.rows; ++r)
      for (int c = 1; c <= p.columns; ++c) {
        const int pick = std::uniform_int_distribution<int>(0, 3)(rng);
        // About a quarter of the cells are empty, a quarter are basic zeros and half carry 1 to
        // 60. The quantities ignore the stocks and demands, so lines may be shipped beyond their
        // amount.
        plan(r, c) = pick == 0 ? transport::kEmpty : pick == 1 ? 0 : std::uniform_int_distribution<int>(1, 60)(rng);
      }
    std::vector<int64_t> stock = t.stock, demand = t.demand;
    for (int r = 1; r <= t.m; ++r)
      for (int c = 1; c <= t.n; ++c)
        if (plan(r, c) > 0) {
          stock[r] -= plan(r, c);
          demand[c] -= plan(r, c);
        }
    // Worked out once and passed to the overloads below, which must answer the same as those that
    // take the problem and plan.
    const transport::Amounts left = transport::Left(p, plan);
    bool anyStock = false, anyDemand = false;
    for (int r = 1; r <= t.m; ++r) {
      // What is left may be negative and must not be cut off at 0: a stock of 20 with 35 shipped
      // leaves -15.
      EXPECT_EQ(left.row[r], stock[r]);
      EXPECT_EQ(transport::RowLeft(p, plan, r), stock[r]);
      anyStock |= stock[r] > 0;
    }
    for (int c = 1; c <= t.n; ++c) {
      EXPECT_EQ(left.column[c], demand[c]);
      EXPECT_EQ(transport::ColumnLeft(p, plan, c), demand[c]);
      anyDemand |= demand[c] > 0;
    }
    std::vector<transport::Cell> open;
    for (int r = 1; r <= t.m; ++r)
      for (int c = 1; c <= t.n; ++c) {
        // Open depends only on what both lines have left. A cell that already holds a quantity can
        // still be open.
        const bool isOpen = stock[r] > 0 && demand[c] > 0;
        EXPECT_EQ(transport::IsOpen(p, plan, r, c), isOpen);
        EXPECT_EQ(transport::IsOpen(left, r, c), isOpen);
        if (isOpen) open.push_back({r, c});
        // The smaller remainder is returned even when negative: -15 in the row and 4 in the column
        // give -15.
        EXPECT_EQ(transport::LargestQuantity(p, plan, r, c), std::min(stock[r], demand[c]));
        EXPECT_EQ(transport::LargestQuantity(left, r, c), std::min(stock[r], demand[c]));
      }
    EXPECT_EQ(transport::OpenCells(p, plan), open);
    // An overshipped row counts as shipped, because only a remainder above 0 is looked for.
    EXPECT_EQ(transport::AllStocksShipped(p, plan), !anyStock);
    EXPECT_EQ(transport::AllDemandsMet(p, plan), !anyDemand);
    EXPECT_EQ(transport::NothingOpen(p, plan), open.empty());
    EXPECT_EQ(model::Value(transport::PlanCost(p, plan)), model::Cost(t, plan));
    const int filled = static_cast<int>(model::FilledCells(p, plan).size());
    EXPECT_EQ(transport::FilledCellCount(p, plan), filled);
    // Only the number of cells is compared, not whether they form a tree. In a 3 × 4 table fewer
    // than 6 filled cells make the plan degenerate.
    EXPECT_EQ(transport::IsDegenerate(p, plan), filled < t.m + t.n - 1);
    EXPECT_EQ(transport::IsFeasible(p, plan), model::Feasible(t, plan));
    // The sum starts at slot 0, which no line uses, so that slot has to be 0. The int64_t start
    // value makes the addition run in 64 bits.
    EXPECT_EQ(transport::TotalStock(p), std::accumulate(t.stock.begin(), t.stock.end(), int64_t{0}));
    EXPECT_EQ(transport::TotalDemand(p), std::accumulate(t.demand.begin(), t.demand.end(), int64_t{0}));
  }
}

TEST(PlanCost, ThirtyTwoBitsAndMRoutes) {
  Problem p;
  p.rows = p.columns = 2;
  p.cost(1, 1) = 9999;
  p.cost(1, 2) = Cost::M();
  p.cost(2, 1) = 0;
  p.cost(2, 2) = 3;
  Plan plan;
  plan(1, 1) = 32767;
  plan(1, 2) = 5;
  plan(2, 1) = 0;
  plan(2, 2) = 2;
  // Ordinary routes give 9999 × 32767 = 327637233 plus 2 × 3 = 6, which still fits 32 bits. The 5
  // units on the M route go into the M part alone, and the basic zero adds nothing.
  EXPECT_EQ(transport::PlanCost(p, plan), Cost(5, 9999 * 32767 + 6));
}

TEST(PlanCost, FeasibleOnlyWithEveryAmountExactlyShipped) {
  Problem p;
  p.rows = 2;
  p.columns = 2;
  p.stock[1] = 3;
  p.stock[2] = 4;
  p.demand[1] = 5;
  p.demand[2] = 2;
  Plan plan;
  // Row 1 ships 3, row 2 ships 2 + 2 = 4; column 1 gets 3 + 2 = 5 and column 2 gets 2, so each
  // amount is met exactly.
  plan(1, 1) = 3;
  plan(2, 1) = 2;
  plan(2, 2) = 2;
  EXPECT_TRUE(transport::IsFeasible(p, plan));
  plan(1, 2) = 0;  // a basic zero changes nothing
  EXPECT_TRUE(transport::IsFeasible(p, plan));
  // Row 2 now ships 3 of 4 and column 2 gets 1 of 2.
  plan(2, 2) = 1;
  EXPECT_FALSE(transport::IsFeasible(p, plan));
  plan(2, 2) = 2;
  // If negative quantities were simply skipped, all sums would still be right. The plan must be
  // refused all the same.
  plan(1, 2) = -2;
  EXPECT_FALSE(transport::IsFeasible(p, plan));
}

TEST(ProblemEquality, OnlyTheTableCounts) {
  Problem a;
  a.rows = 2;
  a.columns = 3;
  a.stock[1] = a.demand[3] = 4;
  a.cost(2, 3) = Cost::M();
  Problem b = a;
  b.cost(3, 3) = 7;  // outside the table
  b.stock[5] = 9;
  EXPECT_EQ(a, b);
  // Lambdas without captures convert to plain function pointers, which lets one vector hold them
  // all.
  for (auto change : std::vector<void (*)(Problem&)>{
           [](Problem& p) { p.cost(2, 3) = 5; }, [](Problem& p) { p.stock[2] = 1; },
           [](Problem& p) { p.demand[3] = 1; }, [](Problem& p) { p.columns = 2; },
           [](Problem& p) { p.dummy = transport::Dummy::Consumer; }}) {
    // A fresh copy for each change, so that each difference alone has to make the problems
    // unequal.
    Problem c = a;
    change(c);
    EXPECT_NE(a, c);
  }
}

TEST(LinesAndGrid, AnIndexOutsideTheTableEndsTheProgram) {
  transport::Lines<int> lines;
  transport::Grid<int> grid;
  lines[1] = grid(transport::kMaxLines, transport::kMaxLines) = 1;
  // The statement runs in a child process, so the death leaves this test running. The empty
  // pattern accepts any message.
  EXPECT_DEATH(lines[0] = 1, "");
  EXPECT_DEATH(lines[transport::kMaxLines + 1] = 1, "");
  EXPECT_DEATH(grid(1, 0) = 1, "");
  EXPECT_DEATH(grid(transport::kMaxLines + 1, 1) = 1, "");
}

}  // namespace
