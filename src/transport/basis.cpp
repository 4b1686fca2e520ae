// Rows and columns as one graph: its parts, the basic zeros that join them, and the cycles.
#include "transport/basis.h"

#include <numeric>
#include <optional>

namespace transport {

namespace {

// Rows and columns as the nodes of one graph: row r is node r − 1, column c node m + c − 1.
int RowNode(int row) { return row - 1; }
int ColumnNode(const Problem& p, int column) { return p.rows + column - 1; }
int NodeCount(const Problem& p) { return p.rows + p.columns; }

// The parts the cells join so far, as a union-find forest.
struct Parts {
  std::vector<int> parent;
  // Every node a part of its own.
  explicit Parts(int n) : parent(static_cast<std::size_t>(n)) { std::iota(parent.begin(), parent.end(), 0); }
  // The part of a node.
  int Find(int x) {
    while (parent[x] != x) x = parent[x] = parent[parent[x]];
    return x;
  }
  // Joins the parts of two nodes; false when they are one part already.
  bool Join(int a, int b) {
    a = Find(a);
    b = Find(b);
    if (a == b) return false;
    parent[b] = a;
    return true;
  }
};

// The parts of the filled cells; false when one of them closes a cycle.
bool BasisParts(const Problem& p, const Plan& plan, Parts& parts) {
  for (int r = 1; r <= p.rows; ++r)
    for (int c = 1; c <= p.columns; ++c)
      if (IsFilled(plan, r, c) && !parts.Join(RowNode(r), ColumnNode(p, c))) return false;
  return true;
}

}  // namespace

bool BasisIsForest(const Problem& p, const Plan& plan) {
  Parts parts(NodeCount(p));
  return BasisParts(p, plan, parts);
}

bool BasisIsSpanningTree(const Problem& p, const Plan& plan) {
  // A forest of m + n nodes with m + n − 1 edges is one tree.
  return FilledCellCount(p, plan) == NodeCount(p) - 1 && BasisIsForest(p, plan);
}

std::vector<Cell> BasicZeros(const Problem& p, const Plan& plan) {
  std::vector<Cell> zeros;
  Parts parts(NodeCount(p));
  if (!BasisParts(p, plan, parts)) return zeros;
  for (;;) {
    std::optional<Cell> best;
    for (int r = 1; r <= p.rows; ++r)
      for (int c = 1; c <= p.columns; ++c) {
        if (IsFilled(plan, r, c) || parts.Find(RowNode(r)) == parts.Find(ColumnNode(p, c))) continue;
        if (!best || p.cost(r, c) < p.cost(best->row, best->column)) best = Cell{r, c};
      }
    if (!best) return zeros;
    parts.Join(RowNode(best->row), ColumnNode(p, best->column));
    zeros.push_back(*best);
  }
}

bool AddBasicZeros(const Problem& p, Plan& plan) {
  if (!BasisIsForest(p, plan)) return false;
  for (const Cell& z : BasicZeros(p, plan)) plan(z) = 0;
  return true;
}

std::vector<CycleCell> EnteringCycle(const Problem& p, const Plan& plan, Cell entering) {
  std::vector<CycleCell> cycle;
  if (IsFilled(plan, entering.row, entering.column) || !BasisIsSpanningTree(p, plan)) return cycle;
  // The tree path from the entering cell's row to its column, breadth first from the row;
  // each step of it is one filled cell.
  const int n = NodeCount(p);
  std::vector<int> from(static_cast<std::size_t>(n), -1);
  std::vector<int> queue{RowNode(entering.row)};
  from[queue[0]] = queue[0];
  // The cell between a row node and a column node, in either order.
  auto cellOf = [&](int a, int b) {
    return a < p.rows ? Cell{a + 1, b - p.rows + 1} : Cell{b + 1, a - p.rows + 1};
  };
  for (std::size_t head = 0; head < queue.size(); ++head) {
    const int a = queue[head];
    for (int b = 0; b < n; ++b) {
      if ((a < p.rows) == (b < p.rows) || from[b] >= 0) continue;
      const Cell cell = cellOf(a, b);
      if (!IsFilled(plan, cell.row, cell.column)) continue;
      from[b] = a;
      queue.push_back(b);
    }
  }
  // Walked back from the column, the path gives the cycle's cells from its far end.
  std::vector<Cell> path;
  for (int b = ColumnNode(p, entering.column); b != RowNode(entering.row);) {
    const int a = from[b];
    path.push_back(cellOf(a, b));
    b = a;
  }
  cycle.push_back({entering.row, entering.column, true});
  for (auto it = path.rbegin(); it != path.rend(); ++it)
    cycle.push_back({it->row, it->column, cycle.size() % 2 == 0});
  return cycle;
}

std::vector<CycleCell> ReversedCycle(const std::vector<CycleCell>& cycle) {
  std::vector<CycleCell> reversed;
  if (cycle.empty()) return reversed;
  reversed.push_back(cycle.front());
  // The cycle's length is even, so every cell keeps its sign.
  for (std::size_t i = cycle.size() - 1; i >= 1; --i) reversed.push_back(cycle[i]);
  return reversed;
}

int32_t CycleTheta(const Plan& plan, const std::vector<CycleCell>& cycle) {
  std::optional<int32_t> theta;
  for (const CycleCell& cell : cycle)
    if (!cell.plus && (!theta || plan(cell.row, cell.column) < *theta)) theta = plan(cell.row, cell.column);
  return theta.value_or(0);
}

std::vector<Cell> LeavingCells(const Plan& plan, const std::vector<CycleCell>& cycle) {
  std::vector<Cell> cells;
  const int32_t theta = CycleTheta(plan, cycle);
  for (const CycleCell& cell : cycle)
    if (!cell.plus && plan(cell.row, cell.column) == theta) cells.push_back({cell.row, cell.column});
  return cells;
}

void ShiftAlongCycle(Plan& plan, const std::vector<CycleCell>& cycle, Cell leaving) {
  const int32_t theta = CycleTheta(plan, cycle);
  for (const CycleCell& cell : cycle) {
    int32_t& x = plan(cell.row, cell.column);
    x = cell.plus ? (x == kEmpty ? 0 : x) + theta : x - theta;
  }
  plan(leaving) = kEmpty;
}

Cost CycleCostChange(const Problem& p, const std::vector<CycleCell>& cycle) {
  Cost change;
  for (const CycleCell& cell : cycle) change += cell.plus ? p.cost(cell.row, cell.column) : -p.cost(cell.row, cell.column);
  return change;
}

}  // namespace transport
