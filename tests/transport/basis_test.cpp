// The basis: forests and trees, the basic zeros chosen, the cycle of each empty cell, θ and the
// shift, against a model that strikes out cells alone in their row or column.
#include <gtest/gtest.h>

#include <vector>

#include "model.h"
#include "ruleplans.h"
#include "transport/basis.h"
#include "transport/northwest.h"

namespace {

using model::CellSet;
using model::Table;
using transport::Cell;
using transport::CycleCell;
using transport::Plan;
using transport::Problem;

// The textbook's choice of basic zeros: while fewer than m + n − 1 cells are filled, the
// cheapest empty cell that closes no cycle with them (ties: upper row, then left column).
std::vector<Cell> ModelZeros(const Table& t, CellSet cells) {
  std::vector<Cell> zeros;
  while (static_cast<int>(cells.size()) < t.m + t.n - 1) {
    std::optional<Cell> best;
    for (int r = 1; r <= t.m; ++r)
      for (int c = 1; c <= t.n; ++c) {
        if (cells.count({r, c})) continue;
        CellSet with = cells;
        with.insert({r, c});
        if (!model::CycleCore(with).empty()) continue;
        if (!best || t.cost[r][c] < t.cost[best->row][best->column]) best = Cell{r, c};
      }
    if (!best) break;
    cells.insert({best->row, best->column});
    zeros.push_back(*best);
  }
  return zeros;
}

// A plan over a set of cells; the quantities do not matter to the basis.
Plan PlanOn(const CellSet& cells, int quantity = 1) {
  Plan plan;
  for (const auto& [r, c] : cells) plan(r, c) = quantity;
  return plan;
}

TEST(Basis, ForestAndTreeOfAnySetOfCells) {
  model::Generator gen(101);
  int trees = 0, cycles = 0;
  for (int i = 0; i < 2000; ++i) {
    const int m = gen.Uniform(1, 6), n = gen.Uniform(1, 6);
    Problem p;
    p.rows = m;
    p.columns = n;
    CellSet cells;
    const int want = gen.Uniform(0, m + n);
    for (int k = 0; k < want; ++k) cells.insert({gen.Uniform(1, m), gen.Uniform(1, n)});
    const Plan plan = PlanOn(cells, gen.Uniform(0, 1));
    const bool forest = model::CycleCore(cells).empty();
    EXPECT_EQ(transport::BasisIsForest(p, plan), forest);
    EXPECT_EQ(transport::BasisIsSpanningTree(p, plan), model::IsTree(m, n, cells));
    trees += model::IsTree(m, n, cells);
    cycles += !forest;
  }
  EXPECT_GT(trees, 50);
  EXPECT_GT(cycles, 50);
}

TEST(Basis, BasicZerosAreTheCheapestCellsThatCloseNoCycle) {
  model::Generator gen(111);
  int degenerate = 0;
  for (int i = 0; i < 400; ++i) {
    const Problem p = gen.Next();
    const Table t = model::FromProblem(p);
    for (Plan plan : ruleplans::Forests(p)) {
      const CellSet cells = model::FilledCells(p, plan);
      const std::vector<Cell> expected = ModelZeros(t, cells);
      degenerate += !expected.empty();
      EXPECT_EQ(transport::BasicZeros(p, plan), expected);
      ASSERT_TRUE(transport::AddBasicZeros(p, plan));
      for (const Cell& z : expected) EXPECT_EQ(plan(z), 0);
      EXPECT_TRUE(model::IsTree(t.m, t.n, model::FilledCells(p, plan)));
      EXPECT_TRUE(model::Feasible(t, plan));
      EXPECT_TRUE(transport::BasicZeros(p, plan).empty());
    }
  }
  EXPECT_GT(degenerate, 100);
}

TEST(Basis, ABasisWithACycleGetsNoZeros) {
  Problem p;
  p.rows = 3;
  p.columns = 3;
  Plan plan = PlanOn({{1, 1}, {1, 2}, {2, 1}, {2, 2}});
  const Plan before = plan;
  EXPECT_TRUE(transport::BasicZeros(p, plan).empty());
  EXPECT_FALSE(transport::AddBasicZeros(p, plan));
  EXPECT_EQ(plan, before);
  EXPECT_TRUE(transport::EnteringCycle(p, plan, {3, 3}).empty());
}

// Checks one cycle of an empty cell against the struck-out model and the textbook's shape.
void ExpectCycle(const Problem& p, const Plan& plan, Cell entering) {
  const std::vector<CycleCell> cycle = transport::EnteringCycle(p, plan, entering);
  CellSet with = model::FilledCells(p, plan);
  with.insert({entering.row, entering.column});
  const CellSet core = model::CycleCore(with);
  CellSet got;
  for (const CycleCell& cell : cycle) got.insert({cell.row, cell.column});
  ASSERT_EQ(got, core);
  ASSERT_EQ(got.size(), cycle.size());
  ASSERT_GE(cycle.size(), 4u);
  EXPECT_EQ(cycle[0], (CycleCell{entering.row, entering.column, true}));
  for (std::size_t i = 0; i < cycle.size(); ++i) {
    const CycleCell& a = cycle[i];
    const CycleCell& b = cycle[(i + 1) % cycle.size()];
    // Along the entering cell's row first, then by turns along a column and a row.
    if (i % 2 == 0)
      EXPECT_EQ(a.row, b.row);
    else
      EXPECT_EQ(a.column, b.column);
    EXPECT_EQ(a.plus, i % 2 == 0);
  }
  const std::vector<CycleCell> reversed = transport::ReversedCycle(cycle);
  ASSERT_EQ(reversed.size(), cycle.size());
  EXPECT_EQ(reversed[0], cycle[0]);
  EXPECT_EQ(reversed[1].column, entering.column);
  for (std::size_t i = 1; i < cycle.size(); ++i) EXPECT_EQ(reversed[i], cycle[cycle.size() - i]);

  // Σ of + costs − Σ of − costs.
  const Table t = model::FromProblem(p);
  int64_t change = 0;
  for (const CycleCell& cell : cycle) change += (cell.plus ? 1 : -1) * t.cost[cell.row][cell.column];
  EXPECT_EQ(model::Value(transport::CycleCostChange(p, cycle)), change);

  // θ is the least of the minus cells; those that reach it may leave; the shift keeps the plan
  // feasible and basic and changes its cost by θ times the cycle's change.
  int64_t theta = -1;
  for (const CycleCell& cell : cycle)
    if (!cell.plus && (theta < 0 || plan(cell.row, cell.column) < theta)) theta = plan(cell.row, cell.column);
  EXPECT_EQ(transport::CycleTheta(plan, cycle), theta);
  std::vector<Cell> leaving;
  for (const CycleCell& cell : cycle)
    if (!cell.plus && plan(cell.row, cell.column) == theta) leaving.push_back({cell.row, cell.column});
  EXPECT_EQ(transport::LeavingCells(plan, cycle), leaving);
  for (const Cell& out : leaving) {
    Plan shifted = plan;
    transport::ShiftAlongCycle(shifted, cycle, out);
    EXPECT_EQ(shifted(out), transport::kEmpty);
    EXPECT_GE(shifted(entering), 0);
    EXPECT_TRUE(model::Feasible(t, shifted));
    EXPECT_TRUE(model::IsTree(t.m, t.n, model::FilledCells(p, shifted)));
    EXPECT_EQ(model::Cost(t, shifted) - model::Cost(t, plan), theta * change);
    for (const Cell& other : leaving)
      if (!(other == out)) { EXPECT_EQ(shifted(other), 0); }
  }
}

TEST(Basis, EveryEmptyCellClosesOneCycleWithATree) {
  model::Generator gen(121);
  int cycles = 0;
  for (int i = 0; i < 300; ++i) {
    const Problem p = gen.Next();
    for (Plan plan : ruleplans::Forests(p)) {
      ASSERT_TRUE(transport::AddBasicZeros(p, plan));
      for (int r = 1; r <= p.rows; ++r)
        for (int c = 1; c <= p.columns; ++c) {
          if (plan(r, c) != transport::kEmpty) {
            EXPECT_TRUE(transport::EnteringCycle(p, plan, {r, c}).empty());
            continue;
          }
          SCOPED_TRACE(testing::Message() << "problem " << i << " cell " << r << "," << c);
          ExpectCycle(p, plan, {r, c});
          ++cycles;
        }
    }
  }
  EXPECT_GT(cycles, 10000);
}

TEST(Basis, NoCycleWithoutATree) {
  model::Generator gen(131);
  for (int i = 0; i < 200; ++i) {
    const Problem p = gen.Next();
    const Plan plan = transport::NorthWestPlan(p);
    if (!transport::IsDegenerate(p, plan)) continue;
    for (int r = 1; r <= p.rows; ++r)
      for (int c = 1; c <= p.columns; ++c)
        if (plan(r, c) == transport::kEmpty) { EXPECT_TRUE(transport::EnteringCycle(p, plan, {r, c}).empty()); }
  }
}

}  // namespace
