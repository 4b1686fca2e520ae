// The largest quantity and the own plan of any initial-plan rule.
#include "transport/initialplan.h"

namespace transport {

void PlaceLargest(const Problem& p, Plan& plan, Cell cell) {
  plan(cell) = LargestQuantity(p, plan, cell.row, cell.column);
}

Plan OwnPlan(const Problem& p, DueCellsRule rule) {
  Plan plan;
  // Each step closes a row or a column; the bound only guards against a rule that does not.
  for (int step = 0; step < p.rows * p.columns; ++step) {
    const std::vector<Cell> due = rule(p, plan);
    if (due.empty()) break;
    PlaceLargest(p, plan, due.front());
  }
  return plan;
}

}  // namespace transport
