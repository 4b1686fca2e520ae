/*
 * Fits the minimal-element rules of the transport library to the trainer's exercise. Each question
 * converts the problem and its current plan afresh, so no due cell is stored and the answers
 * follow every placement. The exercise asks whether the cursor's cell is due, then judges the
 * quantity; hints and explanations use the same due cells.
 */
#include "trainer/minelement.h"

#include "trainer/advice.h"
#include "trainer/bridge.h"
#include "transport/minelement.h"
#include "trainer/texts.h"

transport::Cost SmallestOpenCost(const TransportProblem& p) {
  return transport::SmallestOpenCost(AsProblem(p), AsPlan(p)).value_or(-1);
}

bool IsMinimalElement(const TransportProblem& p, int row, int column) {
  return transport::IsMinimalElement(AsProblem(p), AsPlan(p), row, column);
}

std::vector<PlanCell> MinimalElementCells(const TransportProblem& p) {
  return DueCells(p, transport::MinimalElementDueCells);
}

bool MinimalElementComplete(const TransportProblem& p) { return PlanComplete(p); }

bool PlaceMinimalElement(TransportProblem& p, int row, int column) {
  // Checked before anything is written, so a refused cell leaves the problem unchanged.
  if (!IsMinimalElement(p, row, column)) return false;
  PlaceQuantity(p, row, column, LargestQuantity(p, row, column));
  return true;
}

void MinimalElementOwnPlan(TransportProblem& p) { TakeOwnPlan(p, transport::MinimalElementPlan); }

bool MinimalElementCellDue(const TransportProblem& p, const PlanRun& run) {
  return IsMinimalElement(p, run.CursorRow, run.CursorColumn);
}

AnswerVerdict MinimalElementAnswer(TransportProblem& p, PlanRun& run, int16_t answer, bool aborted) {
  if (answer < 0 || aborted) return AnswerVerdict::Ignored;
  // Judges the quantity at the cursor without asking again whether the cell is due;
  // MinimalElementCellDue has to have passed it first.
  const AnswerVerdict v = PlaceIfRight(p, run, run.CursorRow, run.CursorColumn, answer);
  if (v != AnswerVerdict::Accepted) return v;
  // Completeness is asked after the placement, so the quantity that finishes the plan is
  // recognised as the last.
  return PlacedVerdict(run, MinimalElementComplete(p));
}

bool MinimalElementDone(const TransportProblem& p, const PlanRun&) { return MinimalElementComplete(p); }

ShortString MinimalElementRunHint(const TransportProblem& p, const PlanRun&) { return MinimalElementHint(p); }

ShortString MinimalElementRunExplain(const TransportProblem& p, const PlanRun&) {
  return MinimalElementCellExplain(p);
}

ShortString MinimalElementHint(const TransportProblem& p) {
  return ShortString(Text(TextId::MinimalElementHintHead)) + TableCostText(SmallestOpenCost(p)).view() +
         DueCellLines(p, MinimalElementCells(p)).view();
}

ShortString MinimalElementCellExplain(const TransportProblem& p) {
  // Lists every tied cell, not just the one under the cursor.
  return CellsExplain(MinimalElementCells(p),
                      ShortString(Text(TextId::MinimalElementWhy)) + TableCostText(SmallestOpenCost(p)).view());
}
