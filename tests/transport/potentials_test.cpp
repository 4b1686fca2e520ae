// The method of potentials against models: u + v = c in every filled cell, the estimates, the
// entering cell, one iteration's effect on the cost, and the optimum against an independent
// min-cost flow and, on tiny problems, against every integer plan.
#include <gtest/gtest.h>

#include <vector>

#include "model.h"
#include "ruleplans.h"
#include "transport/basis.h"
#include "transport/northwest.h"
#include "transport/potentials.h"

namespace {

using model::CellSet;
using model::Table;
using transport::Cell;
using transport::Plan;
using transport::PotentialSide;
using transport::Potentials;
using transport::Problem;

// Rows and columns joined to row 1 by filled cells.
void ReachedFromRowOne(const Table& t, const CellSet& cells, std::vector<bool>& rows, std::vector<bool>& columns) {
  // One slot more than the lines, because lines are numbered from 1; slot 0 stays false and
  // unused.
  rows.assign(t.m + 1, false);
  columns.assign(t.n + 1, false);
  rows[1] = true;
  // A filled cell joins its two lines, so when just one of them is reached the other becomes
  // reached too. Cells with neither end reached are passed over and seen again in a later pass,
  // whatever the order of the list. A pass that marks nothing ends the loop, which must come since
  // flags are only ever set.
  for (bool grew = true; grew;) {
    grew = false;
    for (const auto& [r, c] : cells)
      if (rows[r] != columns[c]) {
        rows[r] = columns[c] = true;
        grew = true;
      }
  }
}

// The solved potentials hold u1 = 0 and u + v = c wherever both are known over a filled cell,
// and are known exactly on the rows and columns joined to row 1.
void ExpectPotentials(const Problem& p, const Plan& plan, const Potentials& pot) {
  const Table t = model::FromProblem(p);
  const CellSet cells = model::FilledCells(p, plan);
  std::vector<bool> rows, columns;
  ReachedFromRowOne(t, cells, rows, columns);
  // The next line dereferences u[1], so a missing value has to stop here. ASSERT leaves only this
  // helper; the calling test goes on with its next plan.
  ASSERT_TRUE(pot.u[1].has_value());
  EXPECT_EQ(model::Value(*pot.u[1]), 0);
  for (int r = 1; r <= t.m; ++r) EXPECT_EQ(pot.u[r].has_value(), rows[r]);
  for (int c = 1; c <= t.n; ++c) EXPECT_EQ(pot.v[c].has_value(), columns[c]);
  // In a forest, cells in a part not joined to row 1 have neither potential and are passed over.
  // The two loops above already check that no potential is missing where it should be known.
  for (const auto& [r, c] : cells)
    if (pot.u[r] && pot.v[c]) { EXPECT_EQ(model::Value(*pot.u[r]) + model::Value(*pot.v[c]), t.cost[r][c]); }
}

TEST(Potentials, SolvedOverEveryTreeAndOverTheRowOnePartOfAForest) {
  model::Generator gen(201);
  for (int i = 0; i < 300; ++i) {
    const Problem p = gen.Next();
    SCOPED_TRACE(i);
    // These starting plans may be forests, so only the part joined to row 1 is checked for them.
    // That all potentials are known is demanded of the trees below.
    for (const Plan& forest : {transport::NorthWestPlan(p), transport::MinimalElementPlan(p)})
      ExpectPotentials(p, forest, transport::SolvePotentials(p, forest));
    for (const Plan& plan : ruleplans::Trees(p)) {
      const Potentials pot = transport::SolvePotentials(p, plan);
      ExpectPotentials(p, plan, pot);
      EXPECT_TRUE(transport::AllPotentialsKnown(p, pot));
    }
  }
}

// The student's way: any potential in any order, each from a filled cell to a known one.
TEST(Potentials, EachFollowsFromAFilledCellToAKnownOne) {
  model::Generator gen(211);
  std::mt19937 rng(212);
  for (int i = 0; i < 300; ++i) {
    const Problem p = gen.Next();
    const Table t = model::FromProblem(p);
    for (const Plan& plan : ruleplans::Trees(p)) {
      // Something must be known at the start, since each further potential is derived from a known
      // one. The comparison with SolvePotentials at the end also requires that start to be u1 = 0.
      Potentials known = transport::StartPotentials();
      EXPECT_FALSE(transport::AllPotentialsKnown(p, known));
      // Lines are drawn at random, so many draws hit a line that is known already or cannot be
      // derived yet. The limit keeps a fault from looping forever; if it runs out, known is
      // incomplete and the comparison after the loop fails.
      for (int tries = 0; tries < 400 && !transport::AllPotentialsKnown(p, known); ++tries) {
        const bool row = std::uniform_int_distribution<int>(0, 1)(rng) == 0;
        const int k = std::uniform_int_distribution<int>(1, row ? t.m : t.n)(rng);
        const std::optional<transport::Cost> got =
            transport::FollowingPotential(p, plan, known, row ? PotentialSide::Row : PotentialSide::Column, k);
        // The model: a known one is itself; else any filled cell of its line whose other side
        // is known gives c − that side (in a tree all of them agree).
        std::optional<int64_t> expected;
        if (row && known.u[k]) expected = model::Value(*known.u[k]);
        if (!row && known.v[k]) expected = model::Value(*known.v[k]);
        // The search stops at the first filled cell that gives a value. With cost 7 and v = 3 on
        // the other side, for example, the expected u is 4.
        for (int j = 1; !expected && j <= (row ? t.n : t.m); ++j) {
          const int r = row ? k : j, c = row ? j : k;
          if (plan(r, c) == transport::kEmpty) continue;
          const auto& other = row ? known.v[c] : known.u[r];
          if (other) expected = t.cost[r][c] - model::Value(*other);
        }
        ASSERT_EQ(got.has_value(), expected.has_value());
        // No value means no neighbour is known yet. Nothing is stored, and the same line may be
        // drawn again once a neighbour has been found.
        if (!got) continue;
        EXPECT_EQ(model::Value(*got), *expected);
        (row ? known.u[k] : known.v[k]) = got;
      }
      // The order of derivation must not matter: whatever path the draws took, the result equals
      // the solution found in one go.
      EXPECT_EQ(known, transport::SolvePotentials(p, plan));
    }
  }
}

TEST(Potentials, EstimatesNegativeCellsAndTheEnteringCell) {
  model::Generator gen(221);
  // Counts of both outcomes, checked at the end so that the test cannot pass by meeting only
  // optimal plans or only improvable ones.
  int optimal = 0, notOptimal = 0;
  for (int i = 0; i < 400; ++i) {
    const Problem p = gen.Next();
    const Table t = model::FromProblem(p);
    for (const Plan& plan : ruleplans::Trees(p)) {
      const Potentials pot = transport::SolvePotentials(p, plan);
      // Filled row by row, left to right. The vectors are compared element by element, so
      // NegativeCells must list its cells in this same order.
      std::vector<Cell> negative;
      std::optional<Cell> most;
      int64_t mostValue = 0;
      for (int r = 1; r <= t.m; ++r)
        for (int c = 1; c <= t.n; ++c) {
          // The potentials are dereferenced without a check, which relies on the plans being
          // trees: in a tree every line is joined to row 1.
          const int64_t e = t.cost[r][c] - model::Value(*pot.u[r]) - model::Value(*pot.v[c]);
          EXPECT_EQ(model::Value(transport::Estimate(p, pot, r, c)), e);
          if (plan(r, c) != transport::kEmpty) {
            EXPECT_EQ(e, 0);
            continue;
          }
          // The estimate is what a unit round the cell's cycle changes.
          EXPECT_EQ(model::Value(transport::CycleCostChange(p, transport::EnteringCycle(p, plan, {r, c}))), e);
          if (e >= 0) continue;
          negative.push_back({r, c});
          // The strict comparison keeps the first of equal estimates. With -3, -5, -5 in reading
          // order the second cell is the entering one, and MostNegativeCell must break the tie the
          // same way.
          if (!most || e < mostValue) {
            most = Cell{r, c};
            mostValue = e;
          }
        }
      EXPECT_EQ(transport::NegativeCells(p, plan, pot), negative);
      EXPECT_EQ(transport::MostNegativeCell(p, plan, pot), most);
      EXPECT_EQ(transport::PlanIsOptimal(p, plan, pot), negative.empty());
      (negative.empty() ? optimal : notOptimal)++;
    }
  }
  EXPECT_GT(optimal, 20);
  EXPECT_GT(notOptimal, 200);
}

// One iteration: the most negative cell enters, the first leaving cell of its cycle leaves.
TEST(Potentials, AnIterationLowersTheCostByThetaTimesTheEstimate) {
  model::Generator gen(231);
  for (int i = 0; i < 300; ++i) {
    const Problem p = gen.Next();
    const Table t = model::FromProblem(p);
    // Taken by value, because the plan is replaced after each iteration.
    for (Plan plan : ruleplans::Trees(p)) {
      // A bound on the walk only: a plan still not optimal after 50 steps is left without a
      // failure, since each step taken was checked by itself.
      for (int step = 0; step < 50; ++step) {
        const Potentials pot = transport::SolvePotentials(p, plan);
        const std::optional<Cell> entering = transport::MostNegativeCell(p, plan, pot);
        Plan next = plan;
        if (!entering) {
          EXPECT_FALSE(transport::ImprovePlan(p, next));
          EXPECT_EQ(next, plan);
          break;
        }
        // Cycle, theta and leaving cell are read from the plan before ImprovePlan changes the
        // copy, so they predict the step instead of describing its result.
        const std::vector<transport::CycleCell> cycle = transport::EnteringCycle(p, plan, *entering);
        const int64_t theta = transport::CycleTheta(plan, cycle);
        // Several cells may fall to zero at once. Just the first leaves; the others must stay as
        // basic zeros, or the tree check below would find too few cells.
        const Cell leaving = transport::LeavingCells(plan, cycle).front();
        ASSERT_TRUE(transport::ImprovePlan(p, next));
        EXPECT_EQ(next(leaving), transport::kEmpty);
        EXPECT_EQ(next(*entering), theta);
        // With theta 5 and an estimate of -3 the cost falls by 15. With theta 0, in a degenerate
        // plan, the cost stays the same though the basis changes.
        EXPECT_EQ(model::Cost(t, next) - model::Cost(t, plan),
                  theta * model::Value(transport::Estimate(p, pot, entering->row, entering->column)));
        EXPECT_TRUE(model::Feasible(t, next));
        EXPECT_TRUE(model::IsTree(t.m, t.n, model::FilledCells(p, next)));
        plan = next;
      }
    }
  }
}

TEST(Potentials, TheOptimumIsTheLeastCostOfAMinCostFlow) {
  model::Generator gen(241);
  for (int i = 0; i < 400; ++i) {
    const Problem p = gen.Next();
    SCOPED_TRACE(i);
    const Table t = model::FromProblem(p);
    const int64_t least = model::MinCostFlow(t);
    for (Plan plan : ruleplans::Forests(p)) {
      const int64_t start = model::Cost(t, plan);
      const int iterations = transport::OptimizePlan(p, plan, 1000);
      ASSERT_GE(iterations, 0);
      EXPECT_EQ(model::Cost(t, plan), least);
      EXPECT_LE(least, start);
      EXPECT_TRUE(model::Feasible(t, plan));
      EXPECT_TRUE(model::IsTree(t.m, t.n, model::FilledCells(p, plan)));
      EXPECT_TRUE(transport::PlanIsOptimal(p, plan, transport::SolvePotentials(p, plan)));
      // A second run must need no iterations, which shows that the first one stopped at a plan the
      // method itself accepts as final.
      EXPECT_EQ(transport::OptimizePlan(p, plan, 1000), 0);
    }
  }
}

TEST(Potentials, TheOptimumOfTinyProblemsIsTheBestOfAllPlans) {
  model::Generator gen(251);
  for (int i = 0; i < 300; ++i) {
    Problem p = gen.Next(gen.Uniform(2, 3), gen.Uniform(2, 3));
    // Amounts small enough to try every plan.
    int total = 0;
    // The assignment is done first and its value added, so total gathers the new stocks: between 2
    // and 9 for two or three rows.
    for (int r = 1; r <= p.rows; ++r) total += p.stock[r] = gen.Uniform(1, 3);
    for (int c = 1; c <= p.columns; ++c) p.demand[c] = 0;
    // The first units go one to each column and the rest at random, so demands add up to total.
    // With total 5 and 3 columns, each gets 1 and two units are scattered.
    for (int k = 0; k < total; ++k) ++p.demand[k < p.columns ? k + 1 : gen.Uniform(1, p.columns)];
    // Two rows of 1 cannot give each of three columns a unit, and a demand would stay 0.
    if (total < p.columns) continue;
    const Table t = model::FromProblem(p);
    const int64_t best = model::BruteForceOptimum(t);
    EXPECT_EQ(model::MinCostFlow(t), best);
    Plan plan = transport::NorthWestPlan(p);
    ASSERT_GE(transport::OptimizePlan(p, plan, 1000), 0);
    EXPECT_EQ(model::Cost(t, plan), best);
  }
}

TEST(Potentials, ABasisWithACycleIsNotOptimized) {
  Problem p;
  p.rows = p.columns = 2;
  p.stock[1] = p.stock[2] = p.demand[1] = p.demand[2] = 2;
  Plan plan;
  // Four filled cells where a 2 × 2 tree has three. Each line still adds up to its amount of 2, so
  // the cycle is the reason for the refusal, not the quantities.
  plan(1, 1) = plan(1, 2) = plan(2, 1) = plan(2, 2) = 1;
  const Plan before = plan;
  EXPECT_EQ(transport::OptimizePlan(p, plan, 1000), -1);
  EXPECT_EQ(plan, before);
  EXPECT_FALSE(transport::ImprovePlan(p, plan));
}

}  // namespace
