// The minimal element's due cells and own plan.
#include "transport/minelement.h"

#include "transport/initialplan.h"

namespace transport {

// Finds the least cost of the open cells in one pass and gathers the open cells equal to it in a
// second, row by row; OwnPlan then places at the first of them.
std::optional<Cost> SmallestOpenCost(const Problem& p, const Plan& plan) {
  std::optional<Cost> least;
  for (const Cell& cell : OpenCells(p, plan))
    if (!least || p.cost(cell.row, cell.column) < *least) least = p.cost(cell.row, cell.column);
  return least;
}

bool IsMinimalElement(const Problem& p, const Plan& plan, int row, int column) {
  return IsOpen(p, plan, row, column) && p.cost(row, column) == SmallestOpenCost(p, plan);
}

std::vector<Cell> MinimalElementDueCells(const Problem& p, const Plan& plan) {
  std::vector<Cell> cells;
  // With nothing open there is no least cost and the loop adds no cell; the empty list is what
  // ends OwnPlanSteps.
  const std::optional<Cost> least = SmallestOpenCost(p, plan);
  for (const Cell& cell : OpenCells(p, plan))
    if (p.cost(cell.row, cell.column) == least) cells.push_back(cell);
  return cells;
}

Plan MinimalElementPlan(const Problem& p) { return OwnPlan(p, MinimalElementDueCells); }

}  // namespace transport
