#include "trainer/minelement.h"

#include "trainer/advice.h"

int SmallestOpenCost(const TransportProblem& p) {
  int least = -1;
  for (int r = 1; r <= p.SupplierCount; ++r)
    for (int c = 1; c <= p.ConsumerCount; ++c)
      if (IsOpenCell(p, r, c) && (least < 0 || p.Cost[r][c] < least)) least = p.Cost[r][c];
  return least;
}

bool IsMinimalElement(const TransportProblem& p, int row, int column) {
  return IsOpenCell(p, row, column) && p.Cost[row][column] == SmallestOpenCost(p);
}

std::vector<PlanCell> MinimalElementCells(const TransportProblem& p) {
  std::vector<PlanCell> cells;
  const int least = SmallestOpenCost(p);
  for (int r = 1; r <= p.SupplierCount; ++r)
    for (int c = 1; c <= p.ConsumerCount; ++c)
      if (IsOpenCell(p, r, c) && p.Cost[r][c] == least) cells.push_back({r, c});
  return cells;
}

bool MinimalElementComplete(const TransportProblem& p) { return AllDemandsMet(p) || AllStocksShipped(p); }

bool PlaceMinimalElement(TransportProblem& p, int row, int column) {
  if (!IsMinimalElement(p, row, column)) return false;
  PlaceQuantity(p, row, column, LargestQuantity(p, row, column));
  return true;
}

void MinimalElementOwnPlan(TransportProblem& p) {
  RestoreAmounts(p);
  while (!MinimalElementComplete(p)) {
    const std::vector<PlanCell> due = MinimalElementCells(p);
    if (due.empty()) return;  // unbalanced amounts: nothing open is left
    PlaceMinimalElement(p, due.front().row, due.front().column);
  }
}

bool MinimalElementCellDue(const TransportProblem& p, const PlanRun& run) {
  return IsMinimalElement(p, run.CursorRow, run.CursorColumn);
}

AnswerVerdict MinimalElementAnswer(TransportProblem& p, PlanRun& run, int16_t answer, bool aborted) {
  if (answer < 0 || aborted) return AnswerVerdict::Ignored;
  const AnswerVerdict v = PlaceIfRight(p, run, run.CursorRow, run.CursorColumn, answer);
  if (v != AnswerVerdict::Accepted) return v;
  return PlacedVerdict(run, MinimalElementComplete(p));
}

bool MinimalElementDone(const TransportProblem& p, const PlanRun&) { return MinimalElementComplete(p); }

ShortString MinimalElementRunHint(const TransportProblem& p, const PlanRun&) { return MinimalElementHint(p); }

ShortString MinimalElementRunExplain(const TransportProblem& p, const PlanRun&) {
  return MinimalElementCellExplain(p);
}

ShortString MinimalElementHint(const TransportProblem& p) {
  return ShortString("Наименьшая стоимость\rсреди открытых клеток: "_cp) + NumberText(SmallestOpenCost(p)).view() +
         DueCellLines(p, MinimalElementCells(p)).view();
}

ShortString MinimalElementCellExplain(const TransportProblem& p) {
  return CellsExplain(MinimalElementCells(p),
                      ShortString("наименьшая стоимость "_cp) + NumberText(SmallestOpenCost(p)).view());
}
