// The largest quantity, the own plan and the prohibited routes of any initial-plan rule.
#include "transport/initialplan.h"

namespace transport {

std::vector<Cell> WithoutProhibited(const Problem& p, std::vector<Cell> cells) {
  std::vector<Cell> allowed;
  for (const Cell& cell : cells)
    if (!p.cost(cell.row, cell.column).HasM()) allowed.push_back(cell);
  return allowed.empty() ? cells : allowed;
}

void PlaceLargest(const Problem& p, Plan& plan, Cell cell) {
  plan(cell) = LargestQuantity(p, plan, cell.row, cell.column);
}

std::vector<PlacementStep> OwnPlanSteps(const Problem& p, DueCellsRule rule) {
  Plan plan;
  std::vector<PlacementStep> steps;
  // Each step closes a row or a column; the bound only guards against a rule that does not.
  for (int step = 0; step < p.rows * p.columns; ++step) {
    const std::vector<Cell> due = rule(p, plan);
    if (due.empty()) break;
    PlaceLargest(p, plan, due.front());
    steps.push_back({due.front(), plan(due.front())});
  }
  return steps;
}

Plan OwnPlan(const Problem& p, DueCellsRule rule) {
  Plan plan;
  for (const PlacementStep& s : OwnPlanSteps(p, rule)) plan(s.cell) = s.quantity;
  return plan;
}

}  // namespace transport
