#pragma once
// The north-west corner method: the due cell is the top left corner of what is still open, the
// first row with stock left and the first column with demand left. It ignores costs. When a
// row and a column run out together it moves on diagonally and places no zero.
#include <optional>
#include <vector>

#include "transport/problem.h"

namespace transport {

// The corner of the open table; none when every stock is shipped or every demand met.
std::optional<Cell> NorthWestDueCell(const Problem& p, const Plan& plan);
// The same as a rule: that one cell, or none.
std::vector<Cell> NorthWestDueCells(const Problem& p, const Plan& plan);
// The method's own plan.
Plan NorthWestPlan(const Problem& p);

}  // namespace transport
