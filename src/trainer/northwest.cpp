/*
 * Runs the north-west corner exercise around a single due cell, worked out from the current plan
 * whenever it is needed. Placing a right quantity changes the plan and thereby moves the due cell;
 * nothing else has to be advanced. Judging, hints and explanations all start from
 * NorthWestDueCell, and each handles a complete plan, where there is none.
 */
#include "trainer/northwest.h"

#include "trainer/advice.h"
#include "trainer/bridge.h"
#include "transport/northwest.h"
#include "trainer/texts.h"

std::optional<PlanCell> NorthWestDueCell(const TransportProblem& p) {
  const std::optional<transport::Cell> due = transport::NorthWestDueCell(AsProblem(p), AsPlan(p));
  if (!due) return std::nullopt;
  return CellOf(*due);
}

bool NorthWestCellDue(const TransportProblem& p, const PlanRun& run) {
  // An empty due cell equals no cell, so once the plan is complete no cursor position passes.
  return NorthWestDueCell(p) == PlanCell{run.CursorRow, run.CursorColumn};
}

WrongCellVerdict NorthWestWrongCell(const TransportProblem& p, PlanRun& run) {
  const int16_t errors = CountError(run);
  // With the plan complete, a cell past the last row and column stands in, so every table cell is
  // judged already shipped.
  const PlanCell due = NorthWestDueCell(p).value_or(PlanCell{p.SupplierCount + 1, p.ConsumerCount + 1});
  // With A2/B2 due, A1/B3 lies in a finished row and is already shipped; A2/B3 is neither above
  // nor left, so it is not yet due.
  const bool done = run.CursorColumn < due.column || run.CursorRow < due.row;
  return {done ? CellFault::AlreadyShipped : CellFault::NotYetDue, errors >= kNorthWestShapeErrors};
}

bool NorthWestComplete(const TransportProblem& p, const PlanRun&) { return PlanComplete(p); }

AnswerVerdict NorthWestAnswer(TransportProblem& p, PlanRun& run, int16_t answer, bool aborted) {
  const std::optional<PlanCell> due = NorthWestDueCell(p);
  if (answer < 0 || aborted || !due) return AnswerVerdict::Ignored;
  // Places at the due cell found above, not at the cursor; that cell is out of date once the
  // quantity is accepted.
  const AnswerVerdict v = PlaceIfRight(p, run, due->row, due->column, answer);
  if (v != AnswerVerdict::Accepted) return v;
  return PlacedVerdict(run, PlanComplete(p));
}

ShortString NorthWestRunHint(const TransportProblem& p, const PlanRun&) {
  const std::optional<PlanCell> due = NorthWestDueCell(p);
  return due ? NorthWestHint(p, due->row, due->column) : ShortString();
}

ShortString NorthWestRunExplain(const TransportProblem& p, const PlanRun&) {
  const std::optional<PlanCell> due = NorthWestDueCell(p);
  return due ? NorthWestCellExplain(p, due->row, due->column) : ShortString();
}

void NorthWestOwnPlan(TransportProblem& p) { TakeOwnPlan(p, transport::NorthWestPlan); }

// Expects the due cell, with rows and columns counted from 1. For A2/B1 a quantity in A1/B1 means
// that A1's stock ran out; for A1/B2 it means that B1's demand was met. For A2/B2 with A1/B2 and
// A2/B1 both empty, the step came from A1/B1 and used up both.
ShortString NorthWestReason(const TransportProblem& p, int dueRow, int dueColumn) {
  // The step before the due cell lies above it, left of it or diagonally: the north-west
  // path only goes down and right.
  if (dueRow > 1 && p.Plan[dueRow - 1][dueColumn] != kNoPlan)
    return ShortString(Text(TextId::StocksWords)) + RowName(dueRow - 1).view() + Text(TextId::UsedUpWords);
  if (dueColumn > 1 && p.Plan[dueRow][dueColumn - 1] != kNoPlan)
    return ShortString(Text(TextId::DemandWords)) + ColumnName(dueColumn - 1).view() + Text(TextId::MetWords);
  if (dueRow > 1 && dueColumn > 1)
    return RowName(dueRow - 1) + Text(TextId::AndWords) + ColumnName(dueColumn - 1).view() + Text(TextId::UsedUpWords);
  return ShortString(Text(TextId::TableCornerWords));
}

ShortString NorthWestHint(const TransportProblem& p, int dueRow, int dueColumn) {
  return ShortString(Text(TextId::NorthWestHintHead)) + CellName(dueRow, dueColumn).view() + "\r(" +
         NorthWestReason(p, dueRow, dueColumn).view() + Text(TextId::NorthWestHintShip) +
         NumberText(LargestQuantity(p, dueRow, dueColumn)).view() + "\r(" +
         QuantityReason(p, dueRow, dueColumn).view() + ")";
}

ShortString NorthWestCellExplain(const TransportProblem& p, int dueRow, int dueColumn) {
  return CellsExplain({{dueRow, dueColumn}}, NorthWestReason(p, dueRow, dueColumn).view());
}
