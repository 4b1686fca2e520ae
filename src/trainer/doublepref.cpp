#include "trainer/doublepref.h"

#include "trainer/prompts.h"
#include "trainer/tableview.h"
#include "trainer/trainer.h"

namespace {

int16_t CountError(int16_t& errors) {
  errors = static_cast<int16_t>(errors + 1);
  return errors;
}

}  // namespace

ExerciseAction DoublePreferenceAction(const TransportProblem& p, const DoublePreferenceRun& run, KeyCode key) {
  if (key == kKeyNone) return ExerciseAction::Reselect;
  if (key == kKeyEsc) return ExerciseAction::ConfirmStop;
  if (key == kKeyAltF10) return ExerciseAction::StopSilently;
  if (key != kKeyEnter && !IsDigitKey(key)) return ExerciseAction::None;
  if (!IsCrossMinimum(p, run.CursorRow, run.CursorColumn)) return ExerciseAction::WrongCell;
  return key == kKeyEnter ? ExerciseAction::AskQuantity : ExerciseAction::AskNumber;
}

WrongCellVerdict DoublePreferenceWrongCell(const TransportProblem& p, DoublePreferenceRun& run) {
  // Errors from wrong quantities can step past the mark without a wrong cell; then the
  // shape stays as it is.
  bool shape = CountError(run.Errors) == kDoublePreferenceShapeErrors;
  CellFault fault = CellFault::NotMinimum;
  if (p.Stock[run.CursorRow] == 0)
    fault = CellFault::ClosedRow;
  else if (p.Demand[run.CursorColumn] == 0)
    fault = CellFault::ClosedColumn;
  return {fault, shape};
}

bool DoublePreferenceComplete(const TransportProblem& p) { return AllDemandsMet(p) || AllStocksShipped(p); }

AnswerVerdict DoublePreferenceAnswer(TransportProblem& p, DoublePreferenceRun& run, int16_t answer, bool aborted) {
  if (answer < 0 || aborted) return AnswerVerdict::Ignored;
  const int r = run.CursorRow, c = run.CursorColumn;
  const int16_t correct = LargestQuantity(p, r, c);
  if (answer != correct) {
    if (answer > p.Stock[r]) {
      CountError(run.Errors);
      return AnswerVerdict::NoStock;
    }
    if (answer > p.Demand[c]) {
      CountError(run.Errors);
      return AnswerVerdict::TooMuch;
    }
    // Too little is no error here: the cell simply gets the largest quantity.
  }
  p.Plan[r][c] = correct;
  p.Stock[r] = static_cast<int16_t>(p.Stock[r] - correct);
  p.Demand[c] = static_cast<int16_t>(p.Demand[c] - correct);
  run.DrawnRow = 0;
  return DoublePreferenceComplete(p) ? AnswerVerdict::Completed : AnswerVerdict::Accepted;
}

void RunDoublePreference() {
  TransportProblem& p = Transport();
  MethodResultEntry& result = Problem().MethodResult[kMethodDoublePreference];
  SetTrainerHelpTopic(kHelpDoublePreferenceTopic);
  DrawTransportTable();
  Prompts().InfoBox(kDoublePreferenceTitle, kDoublePreferenceGreeting);
  DoublePreferenceRun run;
  for (;;) {
    const KeyCode key = NextExerciseKey(run.CursorRow, run.CursorColumn, run.DrawnRow, run.DrawnColumn);
    int16_t answer = -1;
    bool aborted = false;
    switch (DoublePreferenceAction(p, run, key)) {
      case ExerciseAction::None: continue;
      case ExerciseAction::Reselect: SelectMainWindow(); continue;
      case ExerciseAction::StopSilently: RecordExerciseEnd(result, run.Errors, ExerciseEnd::StoppedSilently); return;
      case ExerciseAction::ConfirmStop:
        if (StopIfConfirmed(result, run.Errors)) return;
        continue;
      case ExerciseAction::WrongCell: {
        const WrongCellVerdict v = DoublePreferenceWrongCell(p, run);
        if (v.selectErrorShape) SelectErrorShape();
        ShowCellFault(kDoublePreferenceTitle, v.fault);
        continue;
      }
      case ExerciseAction::AskQuantity: answer = AskQuantity(run.CursorRow, run.CursorColumn, aborted); break;
      case ExerciseAction::AskNumber:
        if (!AskTypedQuantity(kDoublePreferenceTitle, key, answer, aborted)) continue;
        break;
    }
    const AnswerVerdict v = DoublePreferenceAnswer(p, run, answer, aborted);
    if (v == AnswerVerdict::Accepted || v == AnswerVerdict::Completed) DrawTransportTable();
    if (v == AnswerVerdict::Completed) {
      FinishExercise(result, run.Errors);
      return;
    }
    ShowWrongQuantity(v, kDoublePreferenceTitle);
  }
}
