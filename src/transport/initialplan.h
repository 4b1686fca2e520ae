#pragma once
// What every initial-plan method shares: its rule says which cells are due now, each step
// ships the largest quantity a due cell can take, and the method's own plan takes the first due
// cell, row by row, at every step.
#include <vector>

#include "transport/problem.h"

namespace transport {

// The cells a method allows next under a plan, row by row; none when the plan is complete.
using DueCellsRule = std::vector<Cell> (*)(const Problem& p, const Plan& plan);

// A method ships on a prohibited route only where its rule leaves nothing else: of a rule's
// cells, those whose cost has no M when there are any, else all of them.
std::vector<Cell> WithoutProhibited(const Problem& p, std::vector<Cell> cells);
// Ships the largest quantity the cell can take.
void PlaceLargest(const Problem& p, Plan& plan, Cell cell);
// One step of a plan being built: a cell and the quantity it ships.
struct PlacementStep {
  Cell cell;
  int32_t quantity = 0;
  bool operator==(const PlacementStep&) const = default;
};
// The steps of the plan a rule builds from nothing, always at the first due cell, in order.
std::vector<PlacementStep> OwnPlanSteps(const Problem& p, DueCellsRule rule);
// The plan those steps build.
Plan OwnPlan(const Problem& p, DueCellsRule rule);

}  // namespace transport
