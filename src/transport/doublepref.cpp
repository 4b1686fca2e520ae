// The double preference's due cells and own plan.
#include "transport/doublepref.h"

#include "transport/initialplan.h"

namespace transport {

// Lists the open cells that no open cell of their row or column undercuts, and gives that rule to
// OwnPlan, which asks for a new list after each placement. One Left serves the whole listing, so
// each cell is judged against the same state of the table.
bool IsCrossMinimum(const Problem& p, const Amounts& left, int row, int column) {
  if (!IsOpen(left, row, column)) return false;
  const Cost own = p.cost(row, column);
  // The scan meets the cell itself too; the strict < lets it and equal costs pass.
  for (int k = 1; k <= p.columns; ++k)
    if (IsOpen(left, row, k) && p.cost(row, k) < own) return false;
  for (int k = 1; k <= p.rows; ++k)
    if (IsOpen(left, k, column) && p.cost(k, column) < own) return false;
  return true;
}

bool IsCrossMinimum(const Problem& p, const Plan& plan, int row, int column) {
  return IsCrossMinimum(p, Left(p, plan), row, column);
}

std::vector<Cell> DoublePreferenceDueCells(const Problem& p, const Plan& plan) {
  const Amounts left = Left(p, plan);
  std::vector<Cell> cells;
  for (int r = 1; r <= p.rows; ++r)
    for (int c = 1; c <= p.columns; ++c)
      if (IsCrossMinimum(p, left, r, c)) cells.push_back({r, c});
  return WithoutProhibited(p, cells);
}

Plan DoublePreferencePlan(const Problem& p) { return OwnPlan(p, DoublePreferenceDueCells); }

}  // namespace transport
