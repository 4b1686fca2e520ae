#pragma once
// The minimal-element method: the due cells are the open cells of the least cost in the whole
// table (every one of them when several tie).
#include <optional>
#include <vector>

#include "transport/problem.h"

namespace transport {

// The least cost among the open cells; none when no cell is open.
std::optional<Cost> SmallestOpenCost(const Problem& p, const Plan& plan);
// Open, and no open cell of the table is cheaper.
bool IsMinimalElement(const Problem& p, const Plan& plan, int row, int column);
// Every such cell, row by row.
std::vector<Cell> MinimalElementDueCells(const Problem& p, const Plan& plan);
// The method's own plan.
Plan MinimalElementPlan(const Problem& p);

}  // namespace transport
