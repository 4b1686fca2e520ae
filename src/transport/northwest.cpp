// The north-west corner's due cell and own plan.
#include "transport/northwest.h"

#include "transport/initialplan.h"

namespace transport {

// Skips used-up rows and columns from the top left and offers the corner it reaches as a list of
// one; an empty list ends OwnPlan's steps.
std::optional<Cell> NorthWestDueCell(const Problem& p, const Plan& plan) {
  const Amounts left = Left(p, plan);
  // The bound is tested before the index: with 10 rows, reading row 11 would end the program.
  int row = 1, column = 1;
  while (row <= p.rows && left.row[row] <= 0) ++row;
  while (column <= p.columns && left.column[column] <= 0) ++column;
  if (row > p.rows || column > p.columns) return std::nullopt;
  return Cell{row, column};
}

std::vector<Cell> NorthWestDueCells(const Problem& p, const Plan& plan) {
  const std::optional<Cell> due = NorthWestDueCell(p, plan);
  if (!due) return {};
  return {*due};
}

Plan NorthWestPlan(const Problem& p) { return OwnPlan(p, NorthWestDueCells); }

}  // namespace transport
