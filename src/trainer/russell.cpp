/*
 * Fits Russell's method to the exercise: the transport library finds the due cells and their
 * estimates, and the functions here turn them into verdicts and texts. Each query works its cells
 * out again from the problem as it stands, so no list has to be refreshed after a placement. Wrong
 * cells are counted here, while answers go through the minimal-element rule.
 */
#include "trainer/russell.h"

#include "trainer/advice.h"
#include "trainer/bridge.h"
#include "trainer/doublepref.h"
#include "trainer/minelement.h"
#include "trainer/texts.h"
#include "transport/russell.h"

namespace {

// "1-8-7=-14": the cell's cost less the largest costs of its row and column.
ShortString EstimateSum(const RussellCell& e) {
  return e.cost + "-" + e.rowLargest.view() + "-" + e.columnLargest.view() + "=" + e.estimate.view();
}

}  // namespace

std::vector<PlanCell> RussellCells(const TransportProblem& p) {
  return DueCells(p, transport::RussellDueCells);
}

std::vector<RussellCell> RussellEstimates(const TransportProblem& p) {
  const transport::Problem q = AsProblem(p);
  const transport::Plan plan = AsPlan(p);
  // One set of bounds serves every cell, taken from the same problem and plan as the due cells, so
  // that the terms written out belong to the estimate beside them.
  const transport::RussellBounds bounds = transport::RussellLargestCosts(q, plan);
  std::vector<RussellCell> cells;
  for (const transport::Cell& c : transport::RussellDueCells(q, plan))
    cells.push_back({{c.row, c.column},
                     TableCostText(q.cost(c.row, c.column)),
                     TableCostText(bounds.u[c.row].value_or(0)),
                     TableCostText(bounds.v[c.column].value_or(0)),
                     TableCostText(transport::RussellDelta(q, bounds, c.row, c.column))});
  return cells;
}

bool IsRussellCell(const TransportProblem& p, int row, int column) {
  for (const PlanCell& cell : RussellCells(p))
    if (cell.row == row && cell.column == column) return true;
  return false;
}

void RussellOwnPlan(TransportProblem& p) { TakeOwnPlan(p, transport::RussellPlan); }

bool RussellCellDue(const TransportProblem& p, const PlanRun& run) {
  return IsRussellCell(p, run.CursorRow, run.CursorColumn);
}

WrongCellVerdict RussellWrongCell(const TransportProblem& p, PlanRun& run) {
  // An equality, not a threshold: the shape is asked for at exactly one error count, and later
  // errors return false again.
  const bool shape = CountError(run) == kDoublePreferenceShapeErrors;
  return {OpenCellFault(p, run, CellFault::NotLeastEstimate), shape};
}

AnswerVerdict RussellAnswer(TransportProblem& p, PlanRun& run, int16_t answer, bool aborted) {
  return MinimalElementAnswer(p, run, answer, aborted);
}

bool RussellDone(const TransportProblem& p, const PlanRun&) { return PlanComplete(p); }

ShortString RussellHint(const TransportProblem& p, const PlanRun&) {
  ShortString s(Text(TextId::RussellHintHead));
  int listed = 0;
  const std::vector<RussellCell> cells = RussellEstimates(p);
  for (const RussellCell& e : cells) {
    // Tested before a cell is written, so the closing line appears only if cells remain: with a
    // limit of 4 and 6 cells due it would report 2.
    if (listed == kHintCellsMax) {
      s += Text(TextId::AndMoreLine);
      s += NumberText(static_cast<int32_t>(cells.size()) - listed).view();
      break;
    }
    s += '\r';
    s += CellName(e.cell.row, e.cell.column).view();
    s += ": ";
    s += EstimateSum(e).view();
    s += Text(TextId::RussellShipWords);
    s += NumberText(LargestQuantity(p, e.cell.row, e.cell.column)).view();
    ++listed;
  }
  return s;
}

ShortString RussellExplain(const TransportProblem& p, const PlanRun&) {
  const std::vector<RussellCell> cells = RussellEstimates(p);
  // A complete plan has no due cell, and front() below needs at least one.
  if (cells.empty()) return {};
  std::vector<PlanCell> due;
  for (const RussellCell& e : cells) due.push_back(e.cell);
  // Due cells tie for the least estimate, so all are named but only the first one's sum is worked
  // out.
  return CellsExplain(due, (ShortString(Text(TextId::RussellWhy)) + EstimateSum(cells.front()).view()).view());
}
