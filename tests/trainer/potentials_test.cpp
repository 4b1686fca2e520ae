#include "trainer/bridge.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "transport/basis.h"
#include "transport/potentials.h"
#include "trainer/doublepref.h"
#include "trainer/minelement.h"
#include "trainer/northwest.h"
#include "trainer/problem.h"
#include "trainer/tableview.h"
#include "support/plans.h"
#include "support/sessiontest.h"
#include "support/steppingclock.h"
#include "../transport/model.h"  // the transport tests' independent models

namespace {

using namespace support;

// The least cost of a problem by the transport tests' min-cost flow, read straight from the
// trainer's table: nothing of the code under test (the bridge included) is used.
int64_t MinCostFlow(const TransportProblem& p) {
  model::Table t;
  t.m = p.SupplierCount;
  t.n = p.ConsumerCount;
  t.cost.assign(t.m + 1, std::vector<int64_t>(t.n + 1, 0));
  t.stock.assign(t.m + 1, 0);
  t.demand.assign(t.n + 1, 0);
  for (int r = 1; r <= t.m; ++r) {
    t.stock[r] = p.Stock[r];
    for (int c = 1; c <= t.n; ++c) t.cost[r][c] = model::Value(p.Cost[r][c]);
  }
  for (int c = 1; c <= t.n; ++c) t.demand[c] = p.Demand[c];
  return model::MinCostFlow(t);
}

TEST(PotentialsTest, OwnPlansOfTheWorkedExample) {
  TransportProblem p = Example();
  NorthWestOwnPlan(p);
  EXPECT_EQ(PlanString(p), PlanString(ExampleNorthWest()));
  EXPECT_TRUE(PlanFinished(p));
  // Built again on a finished plan: the amounts come back from the plan first.
  DoublePreferenceOwnPlan(p);
  TransportProblem expected = Example();
  SetPlan(expected, {{1, 2, 20}, {2, 3, 30}, {3, 1, 30}, {3, 2, 20}});
  EXPECT_EQ(PlanString(p), PlanString(expected));
  RestoreAmounts(p);
  EXPECT_TRUE(p.Stock == Example().Stock);
  EXPECT_TRUE(p.Demand == Example().Demand);
  EXPECT_EQ(PlanString(p), PlanString(Example()));
}

// --- Generated problems ----------------------------------------------------------------------

class GeneratedPotentialsTest : public support::SessionTest {
 protected:
  void SetUp() override {
    Boot({.upTo = nullptr});
    Problem().ReadDosTime = ReadSteppingClock;
  }
  // The problem of one clock, as generated.
  TransportProblem Generated(int i) {
    GeneratorClock() = {i * 2861 % (24 * 360000), i % 5, 0};
    GenerateProblem();
    return Transport();
  }
};

// The plan ships every stock and meets every demand of the problem as generated.
void ExpectFeasible(const TransportProblem& plan, const TransportProblem& generated, const std::string& where) {
  for (int r = 1; r <= plan.SupplierCount; ++r) {
    int sum = 0;
    for (int c = 1; c <= plan.ConsumerCount; ++c) {
      ASSERT_GE(plan.Plan[r][c], kNoPlan) << where;
      if (plan.Plan[r][c] != kNoPlan) sum += plan.Plan[r][c];
    }
    ASSERT_EQ(sum, generated.Stock[r]) << where << " row " << r;
  }
  for (int c = 1; c <= plan.ConsumerCount; ++c) {
    int sum = 0;
    for (int r = 1; r <= plan.SupplierCount; ++r)
      if (plan.Plan[r][c] != kNoPlan) sum += plan.Plan[r][c];
    ASSERT_EQ(sum, generated.Demand[c]) << where << " column " << c;
  }
}

// One iteration checked step by step: potentials fit every basic cell, the cycle alternates
// rows and columns, and the cost falls by θ times the estimate.
void CheckedIteration(TransportProblem& p, transport::Cell entering, int leavingPick, const std::string& where) {
  const transport::Problem q = AsProblem(p);
  transport::Plan plan = AsPlan(p);
  const transport::Potentials pot = transport::SolvePotentials(q, plan);
  for (int r = 1; r <= p.SupplierCount; ++r)
    for (int c = 1; c <= p.ConsumerCount; ++c)
      if (transport::IsFilled(plan, r, c)) {
        ASSERT_EQ(transport::Estimate(q, pot, r, c), transport::Cost(0)) << where;
      }
  const std::vector<transport::CycleCell> cycle = transport::EnteringCycle(q, plan, entering);
  ASSERT_GE(cycle.size(), 4u) << where;
  ASSERT_EQ(cycle.size() % 2, 0u) << where;
  for (std::size_t i = 0; i < cycle.size(); ++i) {
    const transport::CycleCell& a = cycle[i];
    const transport::CycleCell& b = cycle[(i + 1) % cycle.size()];
    // Odd steps go along a row, even ones along a column, closing on the entering cell.
    const bool alongRow = i % 2 == 0;
    ASSERT_TRUE(alongRow ? a.row == b.row && a.column != b.column : a.column == b.column && a.row != b.row)
        << where << " " << CycleString(cycle);
    ASSERT_EQ(a.plus, i % 2 == 0) << where;
    ASSERT_EQ(transport::IsFilled(plan, a.row, a.column), i > 0) << where;
  }
  const std::vector<transport::Cell> leaving = transport::LeavingCells(plan, cycle);
  ASSERT_FALSE(leaving.empty()) << where;
  const int theta = transport::CycleTheta(plan, cycle);
  const int32_t expected = PlanCost(p).units + theta * transport::Estimate(q, pot, entering.row, entering.column).units;
  transport::ShiftAlongCycle(plan, cycle, leaving[static_cast<std::size_t>(leavingPick) % leaving.size()]);
  TakePlan(p, plan);
  ASSERT_EQ(PlanCost(p), expected) << where;
  ASSERT_TRUE(transport::BasisIsSpanningTree(q, plan)) << where;
}

// The trainer's own plans of its generated problems, and the library's iterations from them,
// against a minimum-cost flow.
TEST_F(GeneratedPotentialsTest, EveryInitialPlanReachesTheLeastCost) {
  using OwnPlan = void (*)(TransportProblem&);
  const std::pair<const char*, OwnPlan> methods[] = {{"north-west", NorthWestOwnPlan},
                                                     {"double preference", DoublePreferenceOwnPlan},
                                                     {"minimal element", MinimalElementOwnPlan}};
  std::mt19937 random(26);
  int degenerate = 0, studentWays = 0;
  for (int i = 0; i < 2500; ++i) {
    const TransportProblem generated = Generated(i);
    const int64_t least = MinCostFlow(generated);
    for (const auto& [name, ownPlan] : methods) {
      const std::string where = std::string(name) + " of problem " + std::to_string(i);
      TransportProblem p = generated;
      ownPlan(p);
      ExpectFeasible(p, generated, where);
      const transport::Problem q = AsProblem(p);
      ASSERT_TRUE(transport::BasisIsForest(q, AsPlan(p))) << where;
      degenerate += !transport::BasisIsSpanningTree(q, AsPlan(p));

      // The textbook way: the most negative cell, the first leaving cell.
      transport::Plan textbook = AsPlan(p);
      ASSERT_GE(transport::OptimizePlan(q, textbook, 200), 0) << where;
      TransportProblem optimum = p;
      TakePlan(optimum, textbook);
      ExpectFeasible(optimum, generated, where);
      ASSERT_EQ(PlanCost(optimum), least) << where << PlanString(optimum);
      ASSERT_TRUE(transport::PlanIsOptimal(q, textbook, transport::SolvePotentials(q, textbook))) << where;

      // A student's way: any negative cell, any leaving cell; every step checked.
      transport::Plan zeros = AsPlan(p);
      ASSERT_TRUE(transport::AddBasicZeros(q, zeros)) << where;
      TakePlan(p, zeros);
      ASSERT_TRUE(transport::BasisIsSpanningTree(q, zeros)) << where;
      int iterations = 0;
      for (;; ++iterations) {
        ASSERT_LT(iterations, 500) << where;
        const transport::Plan plan = AsPlan(p);
        const std::vector<transport::Cell> negative =
            transport::NegativeCells(q, plan, transport::SolvePotentials(q, plan));
        if (negative.empty()) break;
        const transport::Cell entering = negative[random() % negative.size()];
        CheckedIteration(p, entering, static_cast<int>(random() % 4), where);
      }
      ExpectFeasible(p, generated, where);
      ASSERT_EQ(PlanCost(p), least) << where;
      studentWays += iterations > 0;
    }
  }
  // The generated problems are degenerate often enough that the zeros are exercised.
  EXPECT_GT(degenerate, 100);
  EXPECT_GT(studentWays, 1000);
}

}  // namespace
