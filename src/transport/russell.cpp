// Russell's ū, v̄, Δ and due cells.
#include "transport/russell.h"

#include "transport/initialplan.h"

namespace transport {

// One pass over the open cells raises the bound of the cell's row and of its column together, so a
// line without an open cell keeps none.
RussellBounds RussellLargestCosts(const Problem& p, const Plan& plan) {
  RussellBounds b;
  for (const Cell& cell : OpenCells(p, plan)) {
    const Cost c = p.cost(cell.row, cell.column);
    if (!b.u[cell.row] || c > *b.u[cell.row]) b.u[cell.row] = c;
    if (!b.v[cell.column] || c > *b.v[cell.column]) b.v[cell.column] = c;
  }
  return b;
}

Cost RussellDelta(const Problem& p, const RussellBounds& bounds, int row, int column) {
  // With c = 3, ū = 9 and v̄ = 8 the result is 3 − 9 − 8 = −14.
  return p.cost(row, column) - bounds.u[row].value_or(Cost(0)) - bounds.v[column].value_or(Cost(0));
}

std::vector<Cell> RussellDueCells(const Problem& p, const Plan& plan) {
  const RussellBounds bounds = RussellLargestCosts(p, plan);
  const std::vector<Cell> open = OpenCells(p, plan);
  std::optional<Cost> least;
  for (const Cell& cell : open) {
    const Cost delta = RussellDelta(p, bounds, cell.row, cell.column);
    if (!least || delta < *least) least = delta;
  }
  std::vector<Cell> cells;
  // A second pass is needed because the least Δ is known only after the first; comparing with the
  // final value keeps each tied cell.
  for (const Cell& cell : open)
    if (RussellDelta(p, bounds, cell.row, cell.column) == least) cells.push_back(cell);
  return WithoutProhibited(p, cells);
}

Plan RussellPlan(const Problem& p) { return OwnPlan(p, RussellDueCells); }

}  // namespace transport
