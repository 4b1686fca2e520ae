// The steps the demonstrations show, against the models: an initial plan's placements one by
// one, the potentials in the order they follow, and the walk of the potentials to the optimum
// of a min-cost flow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "model.h"
#include "transport/basis.h"
#include "transport/initialplan.h"
#include "transport/minelement.h"
#include "transport/northwest.h"
#include "transport/potentials.h"

namespace {

using transport::Cell;
using transport::Plan;
using transport::Problem;

// The minimal-element rule as the textbook states it: the first open cell of the least cost.
Cell FirstLeastOpen(const model::Table& t, const std::vector<int64_t>& stock, const std::vector<int64_t>& demand) {
  // Row 0 means no cell found yet, as real rows count from 1. That test comes before the cost
  // comparison, so no cost is looked up for the empty cell, and the strict < keeps the first of
  // equal costs in row order.
  Cell best;
  for (int r = 1; r <= t.m; ++r)
    for (int c = 1; c <= t.n; ++c)
      if (stock[r] > 0 && demand[c] > 0 && (best.row == 0 || t.cost[r][c] < t.cost[best.row][best.column])) best = {r, c};
  return best;
}

TEST(DemonstrationSteps, AnOwnPlanStepByStepIsTheModelsWalk) {
  model::Generator gen(3101);
  for (int n = 0; n < 300; ++n) {
    const Problem p = gen.Next();
    const model::Table t = model::FromProblem(p);
    std::vector<int64_t> stock = t.stock, demand = t.demand;
    // The library's list is replayed against amounts the test lowers itself, so a wrong cell or
    // quantity shows at the step where it occurs.
    const std::vector<transport::PlacementStep> steps = transport::OwnPlanSteps(p, transport::MinimalElementDueCells);
    Plan plan;
    for (const transport::PlacementStep& s : steps) {
      const Cell want = FirstLeastOpen(t, stock, demand);
      ASSERT_EQ(s.cell, want) << "problem " << n;
      const int64_t q = std::min(stock[want.row], demand[want.column]);
      ASSERT_EQ(s.quantity, q) << "problem " << n;
      stock[want.row] -= q;
      demand[want.column] -= q;
      plan(s.cell) = s.quantity;
    }
    // Catches a list that stops too early; one that goes on too long fails in the loop, where the
    // wanted cell would have row 0.
    EXPECT_EQ(FirstLeastOpen(t, stock, demand).row, 0) << "nothing open at the end, problem " << n;
    EXPECT_EQ(plan, transport::OwnPlan(p, transport::MinimalElementDueCells));
    EXPECT_TRUE(model::Feasible(t, plan));
  }
}

TEST(DemonstrationSteps, PotentialsFollowOneAnotherThroughFilledCells) {
  model::Generator gen(3102);
  for (int n = 0; n < 300; ++n) {
    const Problem p = gen.Next();
    const model::Table t = model::FromProblem(p);
    Plan plan = transport::NorthWestPlan(p);
    // A degenerate corner plan is a forest in several pieces, and potentials could not be passed
    // from one piece to another. The basic zeros join them into one tree.
    ASSERT_TRUE(transport::AddBasicZeros(p, plan));
    // One slot more than there are lines, for indices from 1; an empty value is a potential not
    // found yet.
    std::vector<std::optional<int64_t>> u(t.m + 1), v(t.n + 1);
    // The m + n − 1 basic cells give one equation fewer than there are potentials, so one is
    // fixed. Because it is already set, a step that finds u1 again fails as found twice.
    u[1] = 0;
    const std::vector<transport::PotentialStep> steps = transport::PotentialSteps(p, plan);
    ASSERT_EQ(static_cast<int>(steps.size()), t.m + t.n - 1) << "every potential but u1, problem " << n;
    for (const transport::PotentialStep& s : steps) {
      ASSERT_TRUE(transport::IsFilled(plan, s.through.row, s.through.column));
      const int64_t c = t.cost[s.through.row][s.through.column];
      if (s.side == transport::PotentialSide::Row) {
        ASSERT_EQ(s.index, s.through.row);
        ASSERT_FALSE(u[s.index].has_value()) << "found twice, problem " << n;
        ASSERT_TRUE(v[s.through.column].has_value()) << "from a potential not known yet, problem " << n;
        // From u + v = c at a filled cell: with c = 7 and v = 2 the row's potential is 5.
        u[s.index] = c - *v[s.through.column];
        EXPECT_EQ(model::Value(s.value), *u[s.index]);
      } else {
        ASSERT_EQ(s.index, s.through.column);
        ASSERT_FALSE(v[s.index].has_value()) << "found twice, problem " << n;
        ASSERT_TRUE(u[s.through.row].has_value()) << "from a potential not known yet, problem " << n;
        v[s.index] = c - *u[s.through.row];
        EXPECT_EQ(model::Value(s.value), *v[s.index]);
      }
    }
    // Both dereferences hold because m + n − 1 steps without a repeat have filled every potential.
    for (const auto& [r, c] : model::FilledCells(p, plan)) EXPECT_EQ(*u[r] + *v[c], t.cost[r][c]) << "problem " << n;
  }
}

TEST(DemonstrationSteps, TheWalkToTheOptimumIteratesAsTheTextbookSays) {
  model::Generator gen(3103);
  int iterations = 0, zeros = 0;
  for (int n = 0; n < 300; ++n) {
    const Problem p = gen.Next();
    const model::Table t = model::FromProblem(p);
    const Plan start = transport::NorthWestPlan(p);
    const transport::ImprovementWalk walk = transport::WalkToOptimum(p, start, 1000);
    ASSERT_TRUE(walk.optimal) << "problem " << n;
    // The walk records at least one iteration even when the start is already optimal, and front()
    // and back() below depend on it.
    ASSERT_FALSE(walk.iterations.empty());
    zeros += static_cast<int>(walk.zeros.size());
    // A basic zero may only go into a cell that the starting plan leaves empty.
    for (const Cell& z : walk.zeros) EXPECT_FALSE(transport::IsFilled(start, z.row, z.column));
    int64_t cost = model::Cost(t, walk.iterations.front().plan);
    for (const transport::IterationWalk& it : walk.iterations) {
      const model::CellSet basis = model::FilledCells(p, it.plan);
      ASSERT_TRUE(model::Feasible(t, it.plan)) << "problem " << n;
      ASSERT_TRUE(model::IsTree(t.m, t.n, basis)) << "problem " << n;
      // Equality is allowed: in a degenerate plan θ can be 0, and then the basis changes while the
      // cost does not.
      EXPECT_LE(model::Cost(t, it.plan), cost) << "the cost never rises, problem " << n;
      cost = model::Cost(t, it.plan);
      // A cell's cost less its two potentials, the amount by which one unit sent there changes the
      // total cost.
      auto estimate = [&](int r, int c) {
        return t.cost[r][c] - model::Value(*it.solved.u[r]) - model::Value(*it.solved.v[c]);
      };
      // No entering cell means the optimum, so no cell may have a negative estimate. The rest of
      // the loop body reads the entering cell and must be skipped.
      if (!it.entering) {
        for (int r = 1; r <= t.m; ++r)
          for (int c = 1; c <= t.n; ++c) EXPECT_GE(estimate(r, c), 0) << "optimal, problem " << n;
        continue;
      }
      ++iterations;
      const Cell e = *it.entering;
      EXPECT_LT(estimate(e.row, e.column), 0);
      // The cycle: the entering cell and basic cells, turning at each, signs alternating.
      ASSERT_GE(it.cycle.size(), 4u);
      ASSERT_EQ(it.cycle.size() % 2, 0u);
      EXPECT_EQ((Cell{it.cycle[0].row, it.cycle[0].column}), e);
      // Replaced for certain, since a cycle of at least four cells has a minus cell at k = 1.
      int64_t theta = INT64_MAX;
      for (std::size_t k = 0; k < it.cycle.size(); ++k) {
        const transport::CycleCell& a = it.cycle[k];
        // The remainder leads from the last cell back to the first, so the closing side, along the
        // entering cell's column, is checked as well.
        const transport::CycleCell& b = it.cycle[(k + 1) % it.cycle.size()];
        EXPECT_EQ(a.plus, k % 2 == 0);
        EXPECT_TRUE(k % 2 == 0 ? a.row == b.row : a.column == b.column) << "problem " << n << " at " << k;
        // The entering cell at k = 0 is not basic yet; the others must be.
        if (k > 0) {
          EXPECT_TRUE(basis.count({a.row, a.column}));
        }
        // Only minus cells lose quantity, so the smallest of them limits the shift: 15 and 5 allow
        // θ = 5, as more would make the second negative.
        if (!a.plus) theta = std::min<int64_t>(theta, it.plan(a.row, a.column));
      }
      EXPECT_EQ(it.theta, theta);
      EXPECT_EQ(it.plan(it.leaving), theta) << "the leaving cell is a minus cell at θ";
    }
    EXPECT_EQ(model::Cost(t, walk.iterations.back().plan), model::MinCostFlow(t)) << "problem " << n;
  }
  // These totals show that the generated problems really led to improvements and to degenerate
  // starts, without which the checks above would prove little.
  EXPECT_GT(iterations, 300);
  EXPECT_GT(zeros, 30);
}

}  // namespace
