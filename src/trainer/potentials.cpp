/*
 * Computes the method of potentials on a transport problem, treating rows and columns as nodes of
 * a graph and basic cells as its edges. A basis without cycles is completed to a spanning tree
 * with zeros; on the tree the potentials follow from u1 = 0, the estimates from the potentials,
 * and a negative estimate gives the cycle along which θ is shifted. ImprovePlan chains these steps
 * once and OptimizePlan repeats them. Only AddBasicZeros and ShiftAlongCycle write to the plan
 * directly, and a shift opens one cell as another enters, which keeps the basis a tree.
 */
#include "trainer/potentials.h"

#include <numeric>


namespace {

// Rows and columns as the nodes of one graph: row r is r - 1, column c is m + c - 1.
int RowNode(int row) { return row - 1; }
// With 3 suppliers the rows are nodes 0 to 2, and column 2 is node 3 + 2 - 1 = 4.
int ColumnNode(const TransportProblem& p, int column) { return p.SupplierCount + column - 1; }
int NodeCount(const TransportProblem& p) { return p.SupplierCount + p.ConsumerCount; }

// Disjoint sets of nodes: a node that is its own parent is the root and stands for its whole part.
struct Parts {
  std::vector<int> parent;
  explicit Parts(int n) : parent(static_cast<std::size_t>(n)) { std::iota(parent.begin(), parent.end(), 0); }
  // Shortens the chain on the way up by hanging nodes on their grandparents. In the chain 3, 2, 1,
  // 0, Find(3) hangs 3 on 1, goes on from 1 and returns 0.
  int Find(int x) {
    while (parent[x] != x) x = parent[x] = parent[parent[x]];
    return x;
  }
  // False when both already lie in one part.
  bool Join(int a, int b) {
    // The roots are joined, not the nodes given; hanging a node that is no root elsewhere would
    // cut it off from its old part.
    a = Find(a);
    b = Find(b);
    if (a == b) return false;
    parent[b] = a;
    return true;
  }
};

// The parts of the basis; false when a basic cell closes a cycle.
bool BasisParts(const TransportProblem& p, Parts& parts) {
  // Stops at the first cell that closes a cycle and leaves parts half built, so they may be used
  // only after true. With four basic cells in a 2 by 2 plan, the fourth fails.
  for (int r = 1; r <= p.SupplierCount; ++r)
    for (int c = 1; c <= p.ConsumerCount; ++c)
      if (IsBasicCell(p, r, c) && !parts.Join(RowNode(r), ColumnNode(p, c))) return false;
  return true;
}

}  // namespace

// Compares with kNoPlan and not with 0, since a placed 0 belongs to the basis.
bool IsBasicCell(const TransportProblem& p, int row, int column) { return p.Plan[row][column] != kNoPlan; }

int BasicCellCount(const TransportProblem& p) {
  int n = 0;
  for (int r = 1; r <= p.SupplierCount; ++r)
    for (int c = 1; c <= p.ConsumerCount; ++c) n += IsBasicCell(p, r, c);
  return n;
}

bool BasisIsForest(const TransportProblem& p) {
  Parts parts(NodeCount(p));
  return BasisParts(p, parts);
}

// For 3 suppliers and 4 consumers there must be exactly 6 basic cells.
bool BasisIsSpanningTree(const TransportProblem& p) {
  // A forest of m + n nodes with m + n - 1 edges is one tree.
  return BasicCellCount(p) == NodeCount(p) - 1 && BasisIsForest(p);
}

std::vector<PlanCell> BasicZeros(const TransportProblem& p) {
  std::vector<PlanCell> zeros;
  Parts parts(NodeCount(p));
  if (!BasisParts(p, parts)) return zeros;
  // Each round joins two parts, so the loop ends once a single part is left.
  for (;;) {
    std::optional<PlanCell> best;
    for (int r = 1; r <= p.SupplierCount; ++r)
      for (int c = 1; c <= p.ConsumerCount; ++c) {
        // A zero between nodes of one part would close a cycle.
        if (IsBasicCell(p, r, c) || parts.Find(RowNode(r)) == parts.Find(ColumnNode(p, c))) continue;
        if (!best || p.Cost[r][c] < p.Cost[best->row][best->column]) best = PlanCell{r, c};
      }
    if (!best) return zeros;
    // The plan itself is not written here; joining the parts is what keeps the same cell from
    // being chosen again.
    parts.Join(RowNode(best->row), ColumnNode(p, best->column));
    zeros.push_back(*best);
  }
}

bool AddBasicZeros(TransportProblem& p) {
  if (!BasisIsForest(p)) return false;
  for (const PlanCell& z : BasicZeros(p)) p.Plan[z.row][z.column] = 0;
  return true;
}

// The m + n - 1 basic cells of a tree fix m + n potentials only up to one free value, so one must
// be set.
Potentials StartPotentials() {
  Potentials pot;
  pot.U[1] = 0;
  pot.UKnown[1] = true;
  return pot;
}

std::optional<int> FollowingPotential(const TransportProblem& p, const Potentials& known, PotentialSide side,
                                      int index) {
  if (side == PotentialSide::Row) {
    // In the other case a basic cell with cost 9 and known v = 4 gives u = 9 - 4 = 5.
    if (known.UKnown[index]) return known.U[index];
    for (int c = 1; c <= p.ConsumerCount; ++c)
      if (IsBasicCell(p, index, c) && known.VKnown[c]) return p.Cost[index][c] - known.V[c];
  } else {
    if (known.VKnown[index]) return known.V[index];
    for (int r = 1; r <= p.SupplierCount; ++r)
      if (IsBasicCell(p, r, index) && known.UKnown[r]) return p.Cost[r][index] - known.U[r];
  }
  return std::nullopt;
}

Potentials SolvePotentials(const TransportProblem& p) {
  Potentials pot = StartPotentials();
  // Sweeps until nothing new is found. With costs 3 at (1,1) and 5 at (2,1), u1 = 0 gives v1 = 3
  // and then u2 = 2. Parts not joined to row 1 stay unknown.
  for (bool grew = true; grew;) {
    grew = false;
    for (int r = 1; r <= p.SupplierCount; ++r)
      for (int c = 1; c <= p.ConsumerCount; ++c) {
        if (!IsBasicCell(p, r, c) || pot.UKnown[r] == pot.VKnown[c]) continue;
        if (pot.UKnown[r]) {
          pot.V[c] = static_cast<int16_t>(p.Cost[r][c] - pot.U[r]);
          pot.VKnown[c] = true;
        } else {
          pot.U[r] = static_cast<int16_t>(p.Cost[r][c] - pot.V[c]);
          pot.UKnown[r] = true;
        }
        grew = true;
      }
  }
  return pot;
}

bool AllPotentialsKnown(const TransportProblem& p, const Potentials& pot) {
  for (int r = 1; r <= p.SupplierCount; ++r)
    if (!pot.UKnown[r]) return false;
  for (int c = 1; c <= p.ConsumerCount; ++c)
    if (!pot.VKnown[c]) return false;
  return true;
}

int Estimate(const TransportProblem& p, const Potentials& pot, int row, int column) {
  // Cost 4 with u = 2 and v = 5 gives -3: each unit moved through this cell lowers the total by 3.
  return p.Cost[row][column] - pot.U[row] - pot.V[column];
}

std::vector<PlanCell> NegativeCells(const TransportProblem& p, const Potentials& pot) {
  std::vector<PlanCell> cells;
  for (int r = 1; r <= p.SupplierCount; ++r)
    for (int c = 1; c <= p.ConsumerCount; ++c)
      if (!IsBasicCell(p, r, c) && Estimate(p, pot, r, c) < 0) cells.push_back({r, c});
  return cells;
}

std::optional<PlanCell> MostNegativeCell(const TransportProblem& p, const Potentials& pot) {
  std::optional<PlanCell> best;
  for (const PlanCell& cell : NegativeCells(p, pot))
    if (!best || Estimate(p, pot, cell.row, cell.column) < Estimate(p, pot, best->row, best->column)) best = cell;
  return best;
}

bool PlanIsOptimal(const TransportProblem& p, const Potentials& pot) { return NegativeCells(p, pot).empty(); }

std::vector<CycleCell> EnteringCycle(const TransportProblem& p, PlanCell entering) {
  std::vector<CycleCell> cycle;
  // The tree guarantees exactly one path; without it the walk back below could meet a node never
  // reached and index with -1.
  if (IsBasicCell(p, entering.row, entering.column) || !BasisIsSpanningTree(p)) return cycle;
  // The tree path from the entering cell's row to its column, found breadth first from the
  // row; each step of it is one basic cell.
  const int n = NodeCount(p);
  std::vector<int> from(static_cast<std::size_t>(n), -1);
  std::vector<int> queue{RowNode(entering.row)};
  // The start is its own predecessor, so it counts as visited.
  from[queue[0]] = queue[0];
  auto cellOf = [&](int a, int b) {  // the cell between a row node and a column node
    return a < p.SupplierCount ? PlanCell{a + 1, b - p.SupplierCount + 1} : PlanCell{b + 1, a - p.SupplierCount + 1};
  };
  for (std::size_t head = 0; head < queue.size(); ++head) {
    const int a = queue[head];
    for (int b = 0; b < n; ++b) {
      // Two rows or two columns have no cell between them, and a node already reached keeps its
      // first predecessor.
      if ((a < p.SupplierCount) == (b < p.SupplierCount) || from[b] >= 0) continue;
      const PlanCell cell = cellOf(a, b);
      if (!IsBasicCell(p, cell.row, cell.column)) continue;
      from[b] = a;
      queue.push_back(b);
    }
  }
  // Walked back from the column, the path gives the cycle's cells from its far end.
  std::vector<PlanCell> path;
  for (int b = ColumnNode(p, entering.column); b != RowNode(entering.row);) {
    const int a = from[b];
    path.push_back(cellOf(a, b));
    b = a;
  }
  // With basic cells (1,1), (2,1) and (2,2), entering (1,2) gives (1,2)+, (1,1)-, (2,1)+, (2,2)-.
  cycle.push_back({entering.row, entering.column, true});
  for (auto it = path.rbegin(); it != path.rend(); ++it)
    cycle.push_back({it->row, it->column, cycle.size() % 2 == 0});
  return cycle;
}

std::vector<CycleCell> ReversedCycle(const std::vector<CycleCell>& cycle) {
  std::vector<CycleCell> reversed;
  // On an empty cycle size() - 1 would wrap round to a huge index.
  if (cycle.empty()) return reversed;
  reversed.push_back(cycle.front());
  // The cycle's length is even, so every cell keeps its sign.
  for (std::size_t i = cycle.size() - 1; i >= 1; --i) reversed.push_back(cycle[i]);
  return reversed;
}

int16_t CycleTheta(const TransportProblem& p, const std::vector<CycleCell>& cycle) {
  // Stays 32767 when the cycle has no minus cell.
  int16_t theta = 32767;
  for (const CycleCell& cell : cycle)
    if (!cell.plus && p.Plan[cell.row][cell.column] < theta) theta = p.Plan[cell.row][cell.column];
  return theta;
}

std::vector<PlanCell> LeavingCells(const TransportProblem& p, const std::vector<CycleCell>& cycle) {
  std::vector<PlanCell> cells;
  const int16_t theta = CycleTheta(p, cycle);
  for (const CycleCell& cell : cycle)
    if (!cell.plus && p.Plan[cell.row][cell.column] == theta) cells.push_back({cell.row, cell.column});
  return cells;
}

void ShiftAlongCycle(TransportProblem& p, const std::vector<CycleCell>& cycle, PlanCell leaving) {
  // Taken before the loop, because the quantities it depends on change there.
  const int16_t theta = CycleTheta(p, cycle);
  for (const CycleCell& cell : cycle) {
    int16_t& x = p.Plan[cell.row][cell.column];
    if (cell.plus)
      x = static_cast<int16_t>((x == kNoPlan ? 0 : x) + theta);
    else
      x = static_cast<int16_t>(x - theta);
  }
  // Done last, after the cell has come down to 0.
  p.Plan[leaving.row][leaving.column] = kNoPlan;
}

bool ImprovePlan(TransportProblem& p) {
  if (!BasisIsSpanningTree(p)) return false;
  const std::optional<PlanCell> entering = MostNegativeCell(p, SolvePotentials(p));
  if (!entering) return false;
  const std::vector<CycleCell> cycle = EnteringCycle(p, *entering);
  // A tree basis gives a cycle with a minus cell, so front() has an element. θ may be 0 at a basic
  // zero: the basis then changes but the cost does not.
  ShiftAlongCycle(p, cycle, LeavingCells(p, cycle).front());
  return true;
}

int OptimizePlan(TransportProblem& p, int limit) {
  if (!AddBasicZeros(p)) return -1;
  // After the zeros the basis is a tree, so false from ImprovePlan means optimal. Limit 3 allows
  // three improvements and a fourth call that must find none.
  for (int iterations = 0; iterations <= limit; ++iterations)
    if (!ImprovePlan(p)) return iterations;
  return -1;
}
