/*
 * Judges the student's steps in the double-preference method and builds the method's own plan. The
 * cell under the cursor is checked first; then the typed quantity is judged and, unless refused,
 * the cell gets the largest amount it can take. One list of due cells serves the check, the hint
 * and the explanation, so the three agree.
 */
#include "trainer/doublepref.h"

#include <algorithm>

#include "trainer/advice.h"
#include "trainer/bridge.h"
#include "transport/doublepref.h"
#include "trainer/texts.h"

bool DoublePreferenceCellDue(const TransportProblem& p, const PlanRun& run) {
  const std::vector<PlanCell> due = CrossMinimumCells(p);
  return std::find(due.begin(), due.end(), PlanCell{run.CursorRow, run.CursorColumn}) != due.end();
}

// With 8 errors counted, a wrong quantity makes 9 and the next wrong cell 10: the equality is
// missed and no shape is asked for.
WrongCellVerdict DoublePreferenceWrongCell(const TransportProblem& p, PlanRun& run) {
  // Errors from wrong quantities can step past the mark without a wrong cell; then the
  // shape stays as it is.
  const bool shape = CountError(run) == kDoublePreferenceShapeErrors;
  return {OpenCellFault(p, run, CellFault::NotMinimum), shape};
}

bool DoublePreferenceComplete(const TransportProblem& p, const PlanRun&) { return PlanComplete(p); }

bool IsCrossMinimum(const TransportProblem& p, int row, int column) {
  return transport::IsCrossMinimum(AsProblem(p), AsPlan(p), row, column);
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
  // With stock 30 and demand 20, the answers 20 and 5 both place 20, while 25 has already returned
  // as an error with the table untouched. RaisedTo is set before this call because placing uses up
  // the stock and demand it is worked out from.
  PlaceQuantity(p, r, c, LargestQuantity(p, r, c));
  return PlacedVerdict(run, DoublePreferenceComplete(p, run));
}

ShortString DoublePreferenceRunHint(const TransportProblem& p, const PlanRun&) { return DoublePreferenceHint(p); }

ShortString DoublePreferenceRunExplain(const TransportProblem& p, const PlanRun&) {
  return DoublePreferenceCellExplain(p);
}

void DoublePreferenceOwnPlan(TransportProblem& p) { TakeOwnPlan(p, transport::DoublePreferencePlan); }

std::vector<PlanCell> CrossMinimumCells(const TransportProblem& p) {
  return DueCells(p, transport::DoublePreferenceDueCells);
}

ShortString DoublePreferenceHint(const TransportProblem& p) {
  return ShortString(Text(TextId::DoublePreferenceHintHead)) + DueCellLines(p, CrossMinimumCells(p)).view();
}

ShortString DoublePreferenceCellExplain(const TransportProblem& p) {
  return CellsExplain(CrossMinimumCells(p), Text(TextId::DoublePreferenceWhy));
}
