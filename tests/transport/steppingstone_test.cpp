// The stepping-stone method: each empty cell's loop found by walking the struck-out model,
// its net cost change summed by hand, the loop accepted either way round, iterations to the
// optimum of a min-cost flow, and the help's example by hand.
#include <gtest/gtest.h>

#include <vector>

#include "model.h"
#include "ruleplans.h"
#include "transport/basis.h"
#include "transport/northwest.h"
#include "transport/potentials.h"
#include "transport/steppingstone.h"

namespace {

using model::CellSet;
using model::Table;
using transport::Cell;
using transport::CycleCell;
using transport::Plan;
using transport::Problem;

// The loop as a textbook walks it: what is left of the basis and the cell once cells alone in
// their row or column are struck out, from the cell along its row, then along a column, by
// turns; + and − by turns.
std::vector<CycleCell> ModelLoop(const Problem& p, const Plan& plan, Cell cell) {
  CellSet with = model::FilledCells(p, plan);
  with.insert({cell.row, cell.column});
  const CellSet core = model::CycleCore(with);
  std::vector<CycleCell> loop{{cell.row, cell.column, true}};
  for (bool alongRow = true;; alongRow = !alongRow) {
    const CycleCell& at = loop.back();
    std::optional<std::pair<int, int>> next;
    for (const auto& c : core)
      if ((alongRow ? c.first == at.row : c.second == at.column) && !(c.first == at.row && c.second == at.column))
        next = c;
    if (!next || (next->first == cell.row && next->second == cell.column)) break;
    loop.push_back({next->first, next->second, !at.plus});
  }
  return loop;
}

std::vector<Cell> Cells(const std::vector<CycleCell>& loop) {
  std::vector<Cell> cells;
  for (const CycleCell& c : loop) cells.push_back({c.row, c.column});
  return cells;
}

TEST(SteppingStone, EveryEmptyCellsLoopAndChange) {
  model::Generator gen(501);
  int loops = 0;
  for (int i = 0; i < 300; ++i) {
    const Problem p = gen.Next();
    const Table t = model::FromProblem(p);
    for (const Plan& plan : ruleplans::Trees(p)) {
      const transport::Potentials pot = transport::SolvePotentials(p, plan);
      const std::vector<transport::LoopEvaluation> all = transport::EvaluateEmptyCells(p, plan);
      std::size_t k = 0;
      for (int r = 1; r <= t.m; ++r)
        for (int c = 1; c <= t.n; ++c) {
          if (plan(r, c) != transport::kEmpty) {
            EXPECT_FALSE(transport::EvaluateCell(p, plan, {r, c}));
            continue;
          }
          ASSERT_LT(k, all.size());
          const transport::LoopEvaluation& e = all[k++];
          EXPECT_EQ(e.cell, (Cell{r, c}));
          const std::vector<CycleCell> loop = ModelLoop(p, plan, {r, c});
          ASSERT_EQ(e.loop, loop);
          int64_t change = 0;
          for (const CycleCell& cell : loop) change += (cell.plus ? 1 : -1) * t.cost[cell.row][cell.column];
          EXPECT_EQ(model::Value(e.change), change);
          // What the potentials call the cell's estimate.
          EXPECT_EQ(model::Value(transport::Estimate(p, pot, r, c)), change);
          // Marked either way round it is the loop; out of order, short or from elsewhere not.
          std::vector<Cell> marked = Cells(loop);
          EXPECT_TRUE(transport::IsLoopOf(p, plan, {r, c}, marked));
          std::vector<Cell> back{marked[0]};
          back.insert(back.end(), marked.rbegin(), marked.rend() - 1);
          EXPECT_TRUE(transport::IsLoopOf(p, plan, {r, c}, back));
          std::vector<Cell> swapped = marked;
          std::swap(swapped[1], swapped[2]);
          EXPECT_FALSE(transport::IsLoopOf(p, plan, {r, c}, swapped));
          EXPECT_FALSE(transport::IsLoopOf(p, plan, {r, c}, {marked.begin(), marked.end() - 1}));
          std::vector<Cell> rotated(marked.begin() + 1, marked.end());
          rotated.push_back(marked[0]);
          EXPECT_FALSE(transport::IsLoopOf(p, plan, {r, c}, rotated));
          ++loops;
        }
      EXPECT_EQ(k, all.size());
    }
  }
  EXPECT_GT(loops, 10000);
}

TEST(SteppingStone, ToTheOptimumAsThePotentialsGo) {
  model::Generator gen(511);
  for (int i = 0; i < 300; ++i) {
    const Problem p = gen.Next();
    SCOPED_TRACE(i);
    const Table t = model::FromProblem(p);
    for (const Plan& start : {transport::NorthWestPlan(p), transport::MinimalElementPlan(p)}) {
      Plan stones = start, potentials = start;
      const int n = transport::SteppingStoneOptimize(p, stones, 1000);
      ASSERT_GE(n, 0);
      EXPECT_EQ(model::Cost(t, stones), model::MinCostFlow(t));
      EXPECT_TRUE(model::Feasible(t, stones));
      EXPECT_FALSE(transport::SteppingStoneEntering(p, stones));
      for (const transport::LoopEvaluation& e : transport::EvaluateEmptyCells(p, stones))
        EXPECT_GE(e.change, transport::Cost(0));
      // The changes are the estimates, so the same cells enter and leave.
      EXPECT_EQ(transport::OptimizePlan(p, potentials, 1000), n);
      EXPECT_EQ(stones, potentials);
    }
  }
}

TEST(SteppingStone, HelpExampleByHand) {
  Problem p;
  p.rows = p.columns = 3;
  const int cost[3][3] = {{3, 1, 4}, {2, 5, 1}, {6, 2, 3}};
  const int stock[3] = {30, 40, 30}, demand[3] = {20, 45, 35};
  for (int r = 1; r <= 3; ++r) {
    p.stock[r] = stock[r - 1];
    p.demand[r] = demand[r - 1];
    for (int c = 1; c <= 3; ++c) p.cost(r, c) = cost[r - 1][c - 1];
  }
  Plan plan = transport::DoublePreferencePlan(p);  // A1/B2 30, A2/B1 5, A2/B3 35, A3/B1 15, A3/B2 15
  const std::vector<transport::LoopEvaluation> all = transport::EvaluateEmptyCells(p, plan);
  const std::vector<transport::LoopEvaluation> expected = {
      {{1, 1}, {{1, 1, true}, {1, 2, false}, {3, 2, true}, {3, 1, false}}, -2},
      {{1, 3}, {{1, 3, true}, {1, 2, false}, {3, 2, true}, {3, 1, false}, {2, 1, true}, {2, 3, false}}, 0},
      {{2, 2}, {{2, 2, true}, {2, 1, false}, {3, 1, true}, {3, 2, false}}, 7},
      {{3, 3}, {{3, 3, true}, {3, 1, false}, {2, 1, true}, {2, 3, false}}, -2},
  };
  EXPECT_EQ(all, expected);
  EXPECT_EQ(transport::SteppingStoneEntering(p, plan), (Cell{1, 1}));
  ASSERT_TRUE(transport::SteppingStoneImprove(p, plan));
  EXPECT_EQ(transport::PlanCost(p, plan), transport::Cost(165));
  EXPECT_FALSE(transport::SteppingStoneEntering(p, plan));
  for (const transport::LoopEvaluation& e : transport::EvaluateEmptyCells(p, plan)) EXPECT_GE(e.change, transport::Cost(0));
}

}  // namespace
