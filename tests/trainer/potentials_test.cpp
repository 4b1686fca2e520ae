#include "trainer/potentials.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "trainer/doublepref.h"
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

TEST(PotentialsTest, WorkedExampleStepByStep) {
  TransportProblem p = ExampleNorthWest();
  ASSERT_TRUE(BasisIsSpanningTree(p));
  EXPECT_EQ(PlanCost(p), 410);

  const Potentials pot = SolvePotentials(p);
  ASSERT_TRUE(AllPotentialsKnown(p, pot));
  const int u[] = {0, -1, -4}, v[] = {4, 7, 8};
  for (int i = 1; i <= 3; ++i) {
    EXPECT_EQ(pot.U[i], u[i - 1]) << "u" << i;
    EXPECT_EQ(pot.V[i], v[i - 1]) << "v" << i;
  }
  // Basic cells estimate 0; the open ones as worked out by hand.
  const int estimates[3][3] = {{0, -5, -3}, {0, 0, -5}, {1, 0, 0}};
  for (int r = 1; r <= 3; ++r)
    for (int c = 1; c <= 3; ++c) EXPECT_EQ(Estimate(p, pot, r, c), estimates[r - 1][c - 1]) << r << "," << c;
  EXPECT_EQ(NegativeCells(p, pot), (std::vector<PlanCell>{{1, 2}, {1, 3}, {2, 3}}));
  // (1,2) and (2,3) tie at -5: the first row by row is the textbook one.
  EXPECT_EQ(MostNegativeCell(p, pot), (PlanCell{1, 2}));
  EXPECT_FALSE(PlanIsOptimal(p, pot));
}

struct CycleCase {
  PlanCell entering;
  std::string cycle;     // in order, from the entering cell along its row
  int theta;
  std::vector<PlanCell> leaving;
};

TEST(PotentialsTest, CyclesOfEveryOpenCell) {
  const TransportProblem p = ExampleNorthWest();
  const CycleCase cases[] = {
      {{1, 2}, "+12 -11 +21 -22 ", 20, {{1, 1}, {2, 2}}},  // two minus cells reach 0
      {{1, 3}, "+13 -11 +21 -22 +32 -33 ", 20, {{1, 1}, {2, 2}}},
      {{2, 3}, "+23 -22 +32 -33 ", 20, {{2, 2}}},
      {{3, 1}, "+31 -32 +22 -21 ", 10, {{2, 1}}},
  };
  for (const CycleCase& k : cases) {
    const std::vector<CycleCell> cycle = EnteringCycle(p, k.entering);
    EXPECT_EQ(CycleString(cycle), k.cycle) << k.entering.row << "," << k.entering.column;
    EXPECT_EQ(CycleTheta(p, cycle), k.theta) << k.cycle;
    EXPECT_EQ(LeavingCells(p, cycle), k.leaving) << k.cycle;
  }
  // The other way round: along the column first, every cell keeping its sign.
  EXPECT_EQ(CycleString(ReversedCycle(EnteringCycle(p, {3, 1}))), "+31 -21 +22 -32 ");
  // A basic cell has no cycle.
  EXPECT_TRUE(EnteringCycle(p, {2, 2}).empty());
}

TEST(PotentialsTest, ShiftKeepsTheOtherZeroBasic) {
  for (PlanCell leaving : {PlanCell{1, 1}, PlanCell{2, 2}}) {
    TransportProblem p = ExampleNorthWest();
    const std::vector<CycleCell> cycle = EnteringCycle(p, {1, 2});
    ShiftAlongCycle(p, cycle, leaving);
    // 410 - 5 * 20; the minus cell that did not leave is a basic zero, the basis a tree again.
    EXPECT_EQ(PlanCost(p), 310);
    EXPECT_TRUE(BasisIsSpanningTree(p));
    EXPECT_EQ(p.Plan[1][2], 20);
    EXPECT_EQ(p.Plan[2][1], 30);
    EXPECT_EQ(p.Plan[leaving.row][leaving.column], kNoPlan);
    const PlanCell stays = leaving == PlanCell{1, 1} ? PlanCell{2, 2} : PlanCell{1, 1};
    EXPECT_EQ(p.Plan[stays.row][stays.column], 0);
  }
}

TEST(PotentialsTest, ZeroThetaMovesOnlyTheBasis) {
  TransportProblem p = ExampleNorthWest();
  ShiftAlongCycle(p, EnteringCycle(p, {1, 2}), {1, 1});
  // Now (2,2) holds a basic 0; a cycle through it shifts nothing but swaps the cells.
  const Potentials pot = SolvePotentials(p);
  ASSERT_TRUE(AllPotentialsKnown(p, pot));
  const std::vector<CycleCell> cycle = EnteringCycle(p, {2, 3});
  EXPECT_EQ(CycleString(cycle), "+23 -22 +32 -33 ");
  EXPECT_EQ(CycleTheta(p, cycle), 0);
  EXPECT_EQ(LeavingCells(p, cycle), (std::vector<PlanCell>{{2, 2}}));
  const int32_t before = PlanCost(p);
  ShiftAlongCycle(p, cycle, {2, 2});
  EXPECT_EQ(PlanCost(p), before);
  EXPECT_EQ(p.Plan[2][3], 0);
  EXPECT_EQ(p.Plan[2][2], kNoPlan);
  EXPECT_TRUE(BasisIsSpanningTree(p));
}

TEST(PotentialsTest, WorkedExampleReachesTheOptimum) {
  TransportProblem p = ExampleNorthWest();
  const int iterations = OptimizePlan(p, 50);
  EXPECT_GT(iterations, 0);
  EXPECT_EQ(PlanCost(p), 190);
  EXPECT_EQ(MinCostFlow({{4, 2, 5}, {3, 6, 2}, {1, 3, 4}}, {20, 30, 50}, {30, 40, 30}), 190);
  EXPECT_TRUE(PlanIsOptimal(p, SolvePotentials(p)));
  EXPECT_FALSE(ImprovePlan(p));
}

TEST(PotentialsTest, PotentialsFollowOnlyFromKnownOnes) {
  const TransportProblem p = ExampleNorthWest();
  Potentials known = StartPotentials();
  EXPECT_EQ(FollowingPotential(p, known, PotentialSide::Row, 1), 0);
  // From u1 only v1 follows (cell (1,1)); u2 needs v1 or v2.
  EXPECT_EQ(FollowingPotential(p, known, PotentialSide::Column, 1), 4);
  for (auto [side, index] : {std::pair{PotentialSide::Row, 2}, {PotentialSide::Row, 3}, {PotentialSide::Column, 2},
                             {PotentialSide::Column, 3}})
    EXPECT_FALSE(FollowingPotential(p, known, side, index).has_value());
  known.V[1] = 4;
  known.VKnown[1] = true;
  EXPECT_EQ(FollowingPotential(p, known, PotentialSide::Row, 2), -1);
  EXPECT_FALSE(FollowingPotential(p, known, PotentialSide::Row, 3).has_value());
  // A plan whose basis is no tree leaves some potentials unknown.
  TransportProblem degenerate = MakeProblem({{1, 5}, {4, 2}}, {20, 30}, {20, 30});
  SetPlan(degenerate, {{1, 1, 20}, {2, 2, 30}});
  EXPECT_FALSE(AllPotentialsKnown(degenerate, SolvePotentials(degenerate)));
}

struct ZerosCase {
  const char* name;
  TransportProblem problem;
  std::vector<std::vector<int>> plan;
  std::vector<PlanCell> zeros;
};

TEST(PotentialsTest, BasicZerosJoinTheBasisIntoATree) {
  const ZerosCase cases[] = {
      // North-west runs out of row and column together: two separate cells.
      {"diagonal step", MakeProblem({{1, 5}, {4, 2}}, {20, 30}, {20, 30}), {{1, 1, 20}, {2, 2, 30}}, {{2, 1}}},
      // Ties go to the upper row, then the left column.
      {"tie", MakeProblem({{1, 3}, {3, 2}}, {20, 30}, {20, 30}), {{1, 1, 20}, {2, 2, 30}}, {{1, 2}}},
      // Double preference on the worked example: four cells, the cheapest joining cell added.
      {"double preference", Example(), {{1, 2, 20}, {2, 3, 30}, {3, 1, 30}, {3, 2, 20}}, {{2, 1}}},
      // A supplier with nothing to ship has no cell at all.
      {"empty row", MakeProblem({{3, 1}, {2, 5}, {4, 6}}, {0, 30, 20}, {30, 20}), {{2, 1, 30}, {3, 2, 20}},
       {{1, 2}, {1, 1}}},
      {"tree already", Example(), {{1, 1, 20}, {2, 1, 10}, {2, 2, 20}, {3, 2, 20}, {3, 3, 30}}, {}},
  };
  for (const ZerosCase& k : cases) {
    TransportProblem p = k.problem;
    SetPlan(p, k.plan);
    EXPECT_TRUE(BasisIsForest(p)) << k.name;
    EXPECT_EQ(BasicZeros(p), k.zeros) << k.name;
    ASSERT_TRUE(AddBasicZeros(p)) << k.name;
    EXPECT_TRUE(BasisIsSpanningTree(p)) << k.name;
    for (const PlanCell& z : k.zeros) EXPECT_EQ(p.Plan[z.row][z.column], 0) << k.name;
    EXPECT_TRUE(AllPotentialsKnown(p, SolvePotentials(p))) << k.name;
  }
}

TEST(PotentialsTest, ABasisWithACycleIsRefused) {
  TransportProblem p = MakeProblem({{1, 2, 3}, {4, 5, 6}}, {20, 30}, {10, 20, 20});
  SetPlan(p, {{1, 1, 10}, {1, 2, 10}, {2, 1, 0}, {2, 2, 10}, {2, 3, 20}});
  const TransportProblem before = p;
  EXPECT_FALSE(BasisIsForest(p));
  EXPECT_FALSE(BasisIsSpanningTree(p));  // five cells for 2 + 3 - 1 = 4, and a cycle
  EXPECT_TRUE(BasicZeros(p).empty());
  EXPECT_FALSE(AddBasicZeros(p));
  EXPECT_EQ(PlanString(p), PlanString(before));
  EXPECT_TRUE(EnteringCycle(p, {1, 3}).empty());
  EXPECT_FALSE(ImprovePlan(p));
  EXPECT_EQ(OptimizePlan(p, 10), -1);
}

TEST(PotentialsTest, OwnPlansOfTheWorkedExample) {
  TransportProblem p = Example();
  NorthWestOwnPlan(p);
  EXPECT_EQ(PlanString(p), PlanString(ExampleNorthWest()));
  EXPECT_TRUE(AllStocksShipped(p) && AllDemandsMet(p));
  // Built again on a finished plan: the amounts come back from the plan first.
  DoublePreferenceOwnPlan(p);
  TransportProblem expected = Example();
  SetPlan(expected, {{1, 2, 20}, {2, 3, 30}, {3, 1, 30}, {3, 2, 20}});
  EXPECT_EQ(PlanString(p), PlanString(expected));
  RestoreAmounts(p);
  EXPECT_TRUE(p.Stock == Example().Stock);
  EXPECT_TRUE(p.Demand == Example().Demand);
  EXPECT_EQ(BasicCellCount(p), 0);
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
      if (IsBasicCell(plan, r, c)) sum += plan.Plan[r][c];
    }
    ASSERT_EQ(sum, generated.Stock[r]) << where << " row " << r;
  }
  for (int c = 1; c <= plan.ConsumerCount; ++c) {
    int sum = 0;
    for (int r = 1; r <= plan.SupplierCount; ++r)
      if (IsBasicCell(plan, r, c)) sum += plan.Plan[r][c];
    ASSERT_EQ(sum, generated.Demand[c]) << where << " column " << c;
  }
}

// One iteration checked step by step: potentials fit every basic cell, the cycle alternates
// rows and columns, and the cost falls by θ times the estimate.
void CheckedIteration(TransportProblem& p, PlanCell entering, int leavingPick, const std::string& where) {
  const Potentials pot = SolvePotentials(p);
  for (int r = 1; r <= p.SupplierCount; ++r)
    for (int c = 1; c <= p.ConsumerCount; ++c)
      if (IsBasicCell(p, r, c)) {
        ASSERT_EQ(Estimate(p, pot, r, c), 0) << where;
      }
  const std::vector<CycleCell> cycle = EnteringCycle(p, entering);
  ASSERT_GE(cycle.size(), 4u) << where;
  ASSERT_EQ(cycle.size() % 2, 0u) << where;
  for (std::size_t i = 0; i < cycle.size(); ++i) {
    const CycleCell& a = cycle[i];
    const CycleCell& b = cycle[(i + 1) % cycle.size()];
    // Odd steps go along a row, even ones along a column, closing on the entering cell.
    const bool alongRow = i % 2 == 0;
    ASSERT_TRUE(alongRow ? a.row == b.row && a.column != b.column : a.column == b.column && a.row != b.row)
        << where << " " << CycleString(cycle);
    ASSERT_EQ(a.plus, i % 2 == 0) << where;
    ASSERT_EQ(IsBasicCell(p, a.row, a.column), i > 0) << where;
  }
  const std::vector<PlanCell> leaving = LeavingCells(p, cycle);
  ASSERT_FALSE(leaving.empty()) << where;
  const int theta = CycleTheta(p, cycle);
  const int32_t expected = PlanCost(p) + theta * Estimate(p, pot, entering.row, entering.column);
  ShiftAlongCycle(p, cycle, leaving[static_cast<std::size_t>(leavingPick) % leaving.size()]);
  ASSERT_EQ(PlanCost(p), expected) << where;
  ASSERT_TRUE(BasisIsSpanningTree(p)) << where;
}

TEST_F(GeneratedPotentialsTest, EveryInitialPlanReachesTheLeastCost) {
  using OwnPlan = void (*)(TransportProblem&);
  const std::pair<const char*, OwnPlan> methods[] = {{"north-west", NorthWestOwnPlan},
                                                     {"double preference", DoublePreferenceOwnPlan}};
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
      ASSERT_TRUE(BasisIsForest(p)) << where;
      degenerate += !BasisIsSpanningTree(p);

      // The textbook way: the most negative cell, the first leaving cell.
      TransportProblem textbook = p;
      ASSERT_GE(OptimizePlan(textbook, 200), 0) << where;
      ExpectFeasible(textbook, generated, where);
      ASSERT_EQ(PlanCost(textbook), least) << where << PlanString(textbook);
      ASSERT_TRUE(PlanIsOptimal(textbook, SolvePotentials(textbook))) << where;

      // A student's way: any negative cell, any leaving cell; every step checked.
      ASSERT_TRUE(AddBasicZeros(p)) << where;
      ASSERT_TRUE(BasisIsSpanningTree(p)) << where;
      int iterations = 0;
      for (;; ++iterations) {
        ASSERT_LT(iterations, 500) << where;
        const std::vector<PlanCell> negative = NegativeCells(p, SolvePotentials(p));
        if (negative.empty()) break;
        const PlanCell entering = negative[random() % negative.size()];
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
