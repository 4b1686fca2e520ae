#pragma once
// The double-preference method: a cell is due when it is open and no open cell of its row or
// of its column is cheaper (ties pass). The cheapest open cell of the table always passes, so
// a prohibited route is due only when every open cell is one.
#include <vector>

#include "transport/problem.h"

namespace transport {

// Open, and the cheapest among the open cells of its row and of its column.
bool IsCrossMinimum(const Problem& p, const Amounts& left, int row, int column);
bool IsCrossMinimum(const Problem& p, const Plan& plan, int row, int column);
// Every cross minimum, row by row; one with M only when every one has M.
std::vector<Cell> DoublePreferenceDueCells(const Problem& p, const Plan& plan);
// The method's own plan.
Plan DoublePreferencePlan(const Problem& p);

}  // namespace transport
