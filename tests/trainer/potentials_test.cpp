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

namespace {

using namespace support;

// The least cost of a problem by successive shortest paths on its own network (source,
// suppliers, consumers, sink): nothing of the code under test is used.
int32_t MinCostFlow(const std::vector<std::vector<int>>& cost, const std::vector<int>& stock,
                    const std::vector<int>& demand) {
  const int m = static_cast<int>(stock.size()), n = static_cast<int>(demand.size());
  const int source = 0, sink = m + n + 1, nodes = m + n + 2;
  struct Edge {
    int to, capacity, cost;
  };
  std::vector<Edge> edges;
  std::vector<std::vector<int>> out(nodes);
  auto add = [&](int a, int b, int capacity, int c) {
    out[a].push_back(static_cast<int>(edges.size()));
    edges.push_back({b, capacity, c});
    out[b].push_back(static_cast<int>(edges.size()));
    edges.push_back({a, 0, -c});
  };
  for (int i = 0; i < m; ++i) add(source, 1 + i, stock[i], 0);
  for (int j = 0; j < n; ++j) add(1 + m + j, sink, demand[j], 0);
  for (int i = 0; i < m; ++i)
    for (int j = 0; j < n; ++j) add(1 + i, 1 + m + j, 1 << 20, cost[i][j]);
  int32_t total = 0;
  for (;;) {
    std::vector<int> dist(nodes, 1 << 29), via(nodes, -1);
    dist[source] = 0;
    for (bool changed = true; changed;) {
      changed = false;
      for (int a = 0; a < nodes; ++a) {
        if (dist[a] >= 1 << 29) continue;
        for (int e : out[a])
          if (edges[e].capacity > 0 && dist[a] + edges[e].cost < dist[edges[e].to]) {
            dist[edges[e].to] = dist[a] + edges[e].cost;
            via[edges[e].to] = e;
            changed = true;
          }
      }
    }
    if (via[sink] < 0) return total;
    int push = 1 << 29;
    for (int b = sink; b != source; b = edges[via[b] ^ 1].to) push = std::min(push, edges[via[b]].capacity);
    for (int b = sink; b != source; b = edges[via[b] ^ 1].to) {
      edges[via[b]].capacity -= push;
      edges[via[b] ^ 1].capacity += push;
    }
    total += push * dist[sink];
  }
}

int32_t MinCostFlow(const TransportProblem& p) {
  std::vector<std::vector<int>> cost(p.SupplierCount, std::vector<int>(p.ConsumerCount));
  std::vector<int> stock(p.SupplierCount), demand(p.ConsumerCount);
  for (int r = 1; r <= p.SupplierCount; ++r) {
    stock[r - 1] = p.Stock[r];
    for (int c = 1; c <= p.ConsumerCount; ++c) cost[r - 1][c - 1] = p.Cost[r][c];
  }
  for (int c = 1; c <= p.ConsumerCount; ++c) demand[c - 1] = p.Demand[c];
  return MinCostFlow(cost, stock, demand);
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
  const int32_t expected = PlanCost(p) + theta * transport::Estimate(q, pot, entering.row, entering.column).units;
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
    const int32_t least = MinCostFlow(generated);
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
