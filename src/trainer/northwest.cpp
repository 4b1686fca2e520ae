/*
 * Implements the north-west corner rules around the due cell kept in PlanRun, which only
 * NorthWestAnswer moves here. The shared exercise loop calls them through kNorthWestRules.
 */
#include "trainer/northwest.h"

#include "trainer/advice.h"

bool NorthWestCellDue(const TransportProblem&, const PlanRun& run) {
  return run.CursorRow == run.DueRow && run.CursorColumn == run.DueColumn;
}

WrongCellVerdict NorthWestWrongCell(const TransportProblem&, PlanRun& run) {
  const int16_t errors = CountError(run);
  // With the due cell at row 2, column 3, a pick at row 3, column 1 counts as shipped and one at
  // row 2, column 4 as not yet due.
  const bool done = run.CursorColumn < run.DueColumn || run.CursorRow < run.DueRow;
  return {done ? CellFault::AlreadyShipped : CellFault::NotYetDue, errors >= kNorthWestShapeErrors};
}

bool NorthWestComplete(const TransportProblem& p, const PlanRun& run) {
  return run.DueColumn > p.ConsumerCount || run.DueRow > p.SupplierCount;
}

AnswerVerdict NorthWestAnswer(TransportProblem& p, PlanRun& run, int16_t answer, bool aborted) {
  if (answer < 0 || aborted) return AnswerVerdict::Ignored;
  // Copied because the due cell moves below while the amounts of the cell just filled are still
  // being tested.
  const int r = run.DueRow, c = run.DueColumn;
  const AnswerVerdict v = PlaceIfRight(p, run, r, c, answer);
  if (v != AnswerVerdict::Accepted) return v;
  // Both running out together moves the due cell diagonally: no zero shipment is placed.
  if (p.Stock[r] == 0) ++run.DueRow;
  if (p.Demand[c] == 0) ++run.DueColumn;
  return PlacedVerdict(run, NorthWestComplete(p, run));
}

ShortString NorthWestRunHint(const TransportProblem& p, const PlanRun& run) {
  return NorthWestHint(p, run.DueRow, run.DueColumn);
}

ShortString NorthWestRunExplain(const TransportProblem& p, const PlanRun& run) {
  return NorthWestCellExplain(p, run.DueRow, run.DueColumn);
}

void RunNorthWest() { RunPlanExercise(kNorthWestRules); }
