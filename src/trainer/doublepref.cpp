#include "trainer/doublepref.h"

#include "trainer/advice.h"

bool DoublePreferenceCellDue(const TransportProblem& p, const PlanRun& run) {
  return IsCrossMinimum(p, run.CursorRow, run.CursorColumn);
}

WrongCellVerdict DoublePreferenceWrongCell(const TransportProblem& p, PlanRun& run) {
  // Errors from wrong quantities can step past the mark without a wrong cell; then the
  // shape stays as it is.
  const bool shape = CountError(run) == kDoublePreferenceShapeErrors;
  CellFault fault = CellFault::NotMinimum;
  if (p.Stock[run.CursorRow] == 0)
    fault = CellFault::ClosedRow;
  else if (p.Demand[run.CursorColumn] == 0)
    fault = CellFault::ClosedColumn;
  return {fault, shape};
}

bool DoublePreferenceComplete(const TransportProblem& p, const PlanRun&) {
  return AllDemandsMet(p) || AllStocksShipped(p);
}

AnswerVerdict DoublePreferenceAnswer(TransportProblem& p, PlanRun& run, int16_t answer, bool aborted) {
  if (answer < 0 || aborted) return AnswerVerdict::Ignored;
  const int r = run.CursorRow, c = run.CursorColumn;
  const AnswerVerdict v = QuantityVerdict(p, r, c, answer);
  if (v == AnswerVerdict::NoStock || v == AnswerVerdict::TooMuch) {
    CountError(run);
    return v;
  }
  // Too little is no error here: the cell gets the largest quantity, and the student is told.
  if (v == AnswerVerdict::TooLittle) run.RaisedTo = LargestQuantity(p, r, c);
  PlaceQuantity(p, r, c, LargestQuantity(p, r, c));
  return PlacedVerdict(run, DoublePreferenceComplete(p, run));
}

ShortString DoublePreferenceRunHint(const TransportProblem& p, const PlanRun&) { return DoublePreferenceHint(p); }

ShortString DoublePreferenceRunExplain(const TransportProblem& p, const PlanRun&) {
  return DoublePreferenceCellExplain(p);
}

void DoublePreferenceOwnPlan(TransportProblem& p) {
  RestoreAmounts(p);
  PlanRun run;
  for (bool placed = true; placed && !DoublePreferenceComplete(p, run);) {
    placed = false;
    for (int r = 1; r <= p.SupplierCount && !placed; ++r)
      for (int c = 1; c <= p.ConsumerCount && !placed; ++c)
        if (IsCrossMinimum(p, r, c)) {
          run.CursorRow = static_cast<int16_t>(r);
          run.CursorColumn = static_cast<int16_t>(c);
          DoublePreferenceAnswer(p, run, LargestQuantity(p, r, c), false);
          placed = true;
        }
  }
}

std::vector<PlanCell> CrossMinimumCells(const TransportProblem& p) {
  std::vector<PlanCell> cells;
  for (int r = 1; r <= p.SupplierCount; ++r)
    for (int c = 1; c <= p.ConsumerCount; ++c)
      if (IsCrossMinimum(p, r, c)) cells.push_back({r, c});
  return cells;
}

ShortString DoublePreferenceHint(const TransportProblem& p) {
  return ShortString("Дешевле всех и в строке,\rи в столбце:"_cp) + DueCellLines(p, CrossMinimumCells(p)).view();
}

ShortString DoublePreferenceCellExplain(const TransportProblem& p) {
  return CellsExplain(CrossMinimumCells(p), "минимум строки и столбца"_cp);
}
