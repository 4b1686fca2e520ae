#pragma once
// Russell's approximation: for the open lines, ū is the largest open cost of each row and v̄ of
// each column; an open cell's Δ is c − ū − v̄, and the due cells are those of the most negative
// Δ (all of them on a tie).
#include <optional>
#include <vector>

#include "transport/problem.h"

namespace transport {

// ū of the open rows, v̄ of the open columns; none for a closed line.
struct RussellBounds {
  Lines<std::optional<Cost>> u, v;
  bool operator==(const RussellBounds&) const = default;
};

RussellBounds RussellLargestCosts(const Problem& p, const Plan& plan);
// c − ū − v̄ of a cell (a bound that is none counts as 0; only open cells have both).
Cost RussellDelta(const Problem& p, const RussellBounds& bounds, int row, int column);
// The open cells of the least Δ, row by row; of a tie the ones without M, when there are
// any (a cell with M has Δ = −M at the least, which an ordinary cell beside it equals or beats).
std::vector<Cell> RussellDueCells(const Problem& p, const Plan& plan);
// The method's own plan.
Plan RussellPlan(const Problem& p);

}  // namespace transport
