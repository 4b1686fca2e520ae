#include "trainer/northwest.h"

namespace {

int16_t CountError(int16_t& errors) {
  errors = static_cast<int16_t>(errors + 1);
  return errors;
}

}  // namespace

bool IsDigitKey(KeyCode key) { return key >= '0' && key <= '9'; }

int DigitOf(KeyCode key) { return key - '0'; }

bool AtDueCell(const NorthWestRun& run) {
  return run.CursorRow == run.DueRow && run.CursorColumn == run.DueColumn;
}

ExerciseAction NorthWestAction(const NorthWestRun& run, KeyCode key) {
  if (key == kKeyNone) return ExerciseAction::Reselect;
  if (key == kKeyEsc) return ExerciseAction::ConfirmStop;
  if (key == kKeyAltF10) return ExerciseAction::StopSilently;
  if (key == kKeyEnter) return AtDueCell(run) ? ExerciseAction::AskQuantity : ExerciseAction::WrongCell;
  if (IsDigitKey(key)) return AtDueCell(run) ? ExerciseAction::AskNumber : ExerciseAction::WrongCell;
  return ExerciseAction::None;
}

WrongCellVerdict NorthWestWrongCell(NorthWestRun& run) {
  int16_t errors = CountError(run.Errors);
  // A cell left of or above the due one lies in a column or row that is already done.
  bool done = run.CursorColumn < run.DueColumn || run.CursorRow < run.DueRow;
  return {done ? CellFault::AlreadyShipped : CellFault::NotYetDue, errors >= kNorthWestShapeErrors};
}

bool NorthWestComplete(const TransportProblem& p, const NorthWestRun& run) {
  return run.DueColumn > p.ConsumerCount || run.DueRow > p.SupplierCount;
}

AnswerVerdict NorthWestAnswer(TransportProblem& p, NorthWestRun& run, int16_t answer, bool aborted) {
  if (answer < 0 || aborted) return AnswerVerdict::Ignored;
  const int r = run.DueRow, c = run.DueColumn;
  const int16_t correct = LargestQuantity(p, r, c);
  if (answer != correct) {
    CountError(run.Errors);
    if (answer > p.Stock[r]) return AnswerVerdict::NoStock;
    if (answer > p.Demand[c]) return AnswerVerdict::TooMuch;
    return AnswerVerdict::TooLittle;  // below the stock, which is then the smaller side
  }
  p.Plan[r][c] = answer;
  p.Stock[r] = static_cast<int16_t>(p.Stock[r] - answer);
  if (p.Stock[r] == 0) ++run.DueRow;
  p.Demand[c] = static_cast<int16_t>(p.Demand[c] - answer);
  // Both running out together moves the due cell diagonally: no zero shipment is placed.
  if (p.Demand[c] == 0) ++run.DueColumn;
  run.DrawnRow = 0;
  return NorthWestComplete(p, run) ? AnswerVerdict::Completed : AnswerVerdict::Accepted;
}

void RecordExerciseEnd(MethodResultEntry& result, int16_t errors, ExerciseEnd end) {
  if (end == ExerciseEnd::Stopped) result.MethodUnfinished = true;
  result.MethodErrors = errors;
}

ShortString ChoiceText(std::string_view question, bool emptyLine, const std::string_view* items, int count) {
  ShortString s(question);
  if (emptyLine) s += '\r';
  for (int i = 0; i < count; ++i) {
    s += kBoxItemMark;
    s += items[i];
  }
  return s;
}

ShortString NoStockChoiceText() { return ChoiceText(kNoStockQuestion, true, kNoStockItems, 4); }

ShortString WhereToChoiceText() { return ChoiceText(kWhereToQuestion, true, kWhereToItems, 4); }

bool FaultAsksChoice(CellFault fault) { return fault == CellFault::ClosedRow || fault == CellFault::ClosedColumn; }

ShortString CellFaultText(CellFault fault) {
  switch (fault) {
    case CellFault::AlreadyShipped: return kAlreadyShippedText;
    case CellFault::NotYetDue: return kNotYetText;
    case CellFault::ClosedRow: return NoStockChoiceText();
    case CellFault::ClosedColumn: return WhereToChoiceText();
    case CellFault::NotMinimum: return kNotMinimumText;
  }
  return {};
}
