#include "trainer/northwest.h"

#include "trainer/advice.h"

bool NorthWestCellDue(const TransportProblem&, const PlanRun& run) {
  return run.CursorRow == run.DueRow && run.CursorColumn == run.DueColumn;
}

WrongCellVerdict NorthWestWrongCell(const TransportProblem&, PlanRun& run) {
  const int16_t errors = CountError(run);
  const bool done = run.CursorColumn < run.DueColumn || run.CursorRow < run.DueRow;
  return {done ? CellFault::AlreadyShipped : CellFault::NotYetDue, errors >= kNorthWestShapeErrors};
}

bool NorthWestComplete(const TransportProblem& p, const PlanRun& run) {
  return run.DueColumn > p.ConsumerCount || run.DueRow > p.SupplierCount;
}

AnswerVerdict NorthWestAnswer(TransportProblem& p, PlanRun& run, int16_t answer, bool aborted) {
  if (answer < 0 || aborted) return AnswerVerdict::Ignored;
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

void NorthWestOwnPlan(TransportProblem& p) {
  RestoreAmounts(p);
  PlanRun run;
  while (!NorthWestComplete(p, run)) {
    run.CursorRow = run.DueRow;
    run.CursorColumn = run.DueColumn;
    NorthWestAnswer(p, run, LargestQuantity(p, run.DueRow, run.DueColumn), false);
  }
}

ShortString NorthWestReason(const TransportProblem& p, int dueRow, int dueColumn) {
  // The step before the due cell lies above it, left of it or diagonally: the north-west
  // path only goes down and right.
  if (dueRow > 1 && p.Plan[dueRow - 1][dueColumn] != kNoPlan)
    return ShortString("запасы "_cp) + RowName(dueRow - 1).view() + " исчерпаны"_cp;
  if (dueColumn > 1 && p.Plan[dueRow][dueColumn - 1] != kNoPlan)
    return ShortString("заявка "_cp) + ColumnName(dueColumn - 1).view() + " выполнена"_cp;
  if (dueRow > 1 && dueColumn > 1)
    return RowName(dueRow - 1) + " и "_cp + ColumnName(dueColumn - 1).view() + " исчерпаны"_cp;
  return ShortString("угол таблицы"_cp);
}

ShortString NorthWestHint(const TransportProblem& p, int dueRow, int dueColumn) {
  return ShortString("Северо-западный угол\rтого, что осталось: "_cp) + CellName(dueRow, dueColumn).view() + "\r(" +
         NorthWestReason(p, dueRow, dueColumn).view() + ")\rПеревезти: "_cp +
         NumberText(LargestQuantity(p, dueRow, dueColumn)).view() + "\r(" +
         QuantityReason(p, dueRow, dueColumn).view() + ")";
}

ShortString NorthWestCellExplain(const TransportProblem& p, int dueRow, int dueColumn) {
  return CellsExplain({{dueRow, dueColumn}}, NorthWestReason(p, dueRow, dueColumn).view());
}
