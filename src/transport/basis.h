#pragma once
// The basis of a plan, its filled cells, seen as edges between rows and columns: a basic plan
// is a spanning tree of m + n − 1 cells. A degenerate plan gets basic zeros until it is one;
// an empty cell then closes exactly one cycle with the tree, along which θ is shifted.
#include <vector>

#include "transport/problem.h"

namespace transport {

// A cell of a cycle: the entering cell and every second one after it gain (+), the others give.
struct CycleCell {
  int row = 0, column = 0;
  bool plus = false;
  bool operator==(const CycleCell&) const = default;
};

// The filled cells hold no cycle (they may leave rows and columns apart).
bool BasisIsForest(const Problem& p, const Plan& plan);
// The filled cells join every row and column without a cycle.
bool BasisIsSpanningTree(const Problem& p, const Plan& plan);

// The zeros a degenerate plan needs: cells that join the parts of a forest into one tree, each
// the cheapest empty cell between two parts at its step (ties: upper row, then left column).
// None when the basis is a tree already or holds a cycle.
std::vector<Cell> BasicZeros(const Problem& p, const Plan& plan);
// Places those zeros; false, nothing placed, when the basis holds a cycle.
bool AddBasicZeros(const Problem& p, Plan& plan);

// The one cycle an empty cell makes with a tree basis: the entering cell first (+), then the
// cell of its row, and on along the tree back to the entering cell's column; only corners are
// cells of the cycle. None for a filled cell or a basis that is no tree.
std::vector<CycleCell> EnteringCycle(const Problem& p, const Plan& plan, Cell entering);
// The same cycle walked the other way round: the entering cell, then the cell of its column.
std::vector<CycleCell> ReversedCycle(const std::vector<CycleCell>& cycle);
// θ: the smallest quantity of the minus cells (0 when there are none).
int32_t CycleTheta(const Plan& plan, const std::vector<CycleCell>& cycle);
// The minus cells that reach 0 with θ, in the cycle's order: each may leave the basis.
std::vector<Cell> LeavingCells(const Plan& plan, const std::vector<CycleCell>& cycle);
// θ moved round the cycle; the leaving cell (one of LeavingCells) is emptied, other minus
// cells at 0 stay as basic zeros.
void ShiftAlongCycle(Plan& plan, const std::vector<CycleCell>& cycle, Cell leaving);
// Σ cost of the plus cells − Σ cost of the minus cells: what a unit shipped round the cycle
// changes in the plan's cost.
Cost CycleCostChange(const Problem& p, const std::vector<CycleCell>& cycle);

}  // namespace transport
