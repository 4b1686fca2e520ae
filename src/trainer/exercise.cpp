#include "trainer/exercise.h"

#include <algorithm>

#include "graphics/gridcur.h"
#include "input/mouse.h"
#include "trainer/journal.h"
#include "trainer/prompts.h"
#include "trainer/tableview.h"
#include "trainer/trainer.h"

bool IsDigitKey(KeyCode key) { return key >= '0' && key <= '9'; }

int DigitOf(KeyCode key) { return key - '0'; }

bool HighlightMoved(const PlanRun& run) {
  return run.CursorRow != run.DrawnRow || run.CursorColumn != run.DrawnColumn;
}

HighlightStep FollowCursor(PlanRun& run) {
  HighlightStep h;
  if (!HighlightMoved(run)) return h;
  h.redraw = true;
  h.removeOld = run.DrawnRow != 0;
  h.oldRow = run.DrawnRow;
  h.oldColumn = run.DrawnColumn;
  h.newRow = run.CursorRow;
  h.newColumn = run.CursorColumn;
  run.DrawnRow = run.CursorRow;
  run.DrawnColumn = run.CursorColumn;
  return h;
}

int16_t CountError(PlanRun& run) {
  run.Errors = static_cast<int16_t>(run.Errors + 1);
  return run.Errors;
}

AnswerVerdict QuantityVerdict(const TransportProblem& p, int row, int column, int16_t answer) {
  if (answer == LargestQuantity(p, row, column)) return AnswerVerdict::Accepted;
  if (answer > p.Stock[row]) return AnswerVerdict::NoStock;
  if (answer > p.Demand[column]) return AnswerVerdict::TooMuch;
  return AnswerVerdict::TooLittle;  // below the stock and the demand, so below the smaller side
}

void PlaceQuantity(TransportProblem& p, int row, int column, int16_t quantity) {
  p.Plan[row][column] = quantity;
  p.Stock[row] = static_cast<int16_t>(p.Stock[row] - quantity);
  p.Demand[column] = static_cast<int16_t>(p.Demand[column] - quantity);
}

void RecordExerciseEnd(MethodResultEntry& result, int16_t errors, ExerciseEnd end) {
  if (end == ExerciseEnd::Stopped) result.MethodUnfinished = true;
  result.MethodErrors = errors;
  // Every ending passes here: the class journal gets its record.
  JournalExerciseEnd(errors, end);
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

ExerciseAction ExerciseActionOf(const MethodRules& rules, const TransportProblem& p, const PlanRun& run,
                                KeyCode key) {
  if (key == kKeyNone) return ExerciseAction::Reselect;
  if (key == kKeyEsc) return ExerciseAction::ConfirmStop;
  if (key == kKeyAltF10) return ExerciseAction::StopSilently;
  if (key != kKeyEnter && !IsDigitKey(key)) return ExerciseAction::None;
  if (!rules.cellDue(p, run)) return ExerciseAction::WrongCell;
  return key == kKeyEnter ? ExerciseAction::AskQuantity : ExerciseAction::AskNumber;
}

AnswerVerdict PlacedVerdict(PlanRun& run, bool complete) {
  run.DrawnRow = 0;
  return complete ? AnswerVerdict::Completed : AnswerVerdict::Accepted;
}

// ---- on screen ----

namespace {

// Brings the highlight to the cursor cell: the old one inverted back, the new one inverted.
void FollowHighlight(PlanRun& run) {
  const HighlightStep h = FollowCursor(run);
  if (!h.redraw) return;
  HideMouse();
  if (h.removeOld) ToggleCellHighlight(h.oldRow, h.oldColumn);
  ToggleCellHighlight(h.newRow, h.newColumn);
  ShowMouse();
}

// The cursor keys of the exercises move the row (Home, Up, End, Down) and the column
// (Left, Right); true when the cursor moved.
bool MoveCursor(PlanRun& run, KeyCode key) {
  const TransportProblem& p = Transport();
  const ByteSet kNoChars;
  const ByteSet kRowKeys{ScanOf(kKeyHome), ScanOf(kKeyUp), ScanOf(kKeyEnd), ScanOf(kKeyDown)};
  const ByteSet kColumnKeys{ScanOf(kKeyLeft), ScanOf(kKeyRight)};
  if (MoveGridCursor(1, p.SupplierCount, run.CursorRow, kNoChars, kRowKeys, key)) return true;
  return MoveGridCursor(1, p.ConsumerCount, run.CursorColumn, kNoChars, kColumnKeys, key);
}

// Judges an answer and shows what follows it; true when it completed the plan.
bool TakeAnswer(const MethodRules& rules, TransportProblem& p, PlanRun& run, QuantityAnswer a,
                MethodResultEntry& result) {
  const AnswerVerdict v = rules.answer(p, run, a.value, a.aborted);
  if (v == AnswerVerdict::Accepted || v == AnswerVerdict::Completed) DrawTransportTable();
  if (v == AnswerVerdict::Completed) {
    FinishExercise(result, run.Errors);
    return true;
  }
  ShowWrongQuantity(v, MethodTitle(rules.method));
  return false;
}

// One key of the exercise; true when the exercise is over.
bool PlayKey(const MethodRules& rules, TransportProblem& p, PlanRun& run, KeyCode key, MethodResultEntry& result) {
  const std::string_view title = MethodTitle(rules.method);
  switch (ExerciseActionOf(rules, p, run, key)) {
    case ExerciseAction::None: return false;
    case ExerciseAction::Reselect: SelectMainWindow(); return false;
    case ExerciseAction::StopSilently: RecordExerciseEnd(result, run.Errors, ExerciseEnd::StoppedSilently); return true;
    case ExerciseAction::ConfirmStop: return StopIfConfirmed(result, run.Errors);
    case ExerciseAction::WrongCell: {
      const WrongCellVerdict v = rules.wrongCell(p, run);
      if (v.selectErrorShape) SelectErrorShape();
      ShowCellFault(title, v.fault);
      return false;
    }
    case ExerciseAction::AskQuantity:
      return TakeAnswer(rules, p, run, AskQuantity(run.CursorRow, run.CursorColumn), result);
    case ExerciseAction::AskNumber: {
      const std::optional<int16_t> typed = AskTypedQuantity(title, key);
      return typed && TakeAnswer(rules, p, run, {*typed, false}, result);
    }
  }
  return false;
}

}  // namespace

KeyCode NextExerciseKey(PlanRun& run) {
  for (;;) {
    SelectMainWindow();
    FollowHighlight(run);
    // While no key is waiting the idle procedures run: the network poll among them.
    while (!KeyAvailable()) {
      RunIdleProcs();
      FollowHighlight(run);
    }
    const KeyCode key = GetKey();
    if (!MoveCursor(run, key)) return key;
  }
}

bool ConfirmStop() { return Prompts().ConfirmBox(kStopTitle, kStopQuestion, 1) == 1; }

void SelectErrorShape() {
  uint8_t previous = 0;
  SelectMouseShape(kErrorCursorShape, previous);
}

void ShowWrongQuantity(AnswerVerdict v, std::string_view title) {
  if (v == AnswerVerdict::NoStock) ShowNoStockChoice(title);
  if (v == AnswerVerdict::TooMuch) Prompts().MessageBox(title, kTooMuchText);
  if (v == AnswerVerdict::TooLittle) Prompts().MessageBox(title, kTooLittleText);
}

void ShowNoStockChoice(std::string_view title) {
  if (Prompts().ChoiceBox(title, NoStockChoiceText().view(), 1) != 0) Prompts().MessageBox("", kNuNuText);
}

void ShowCellFault(std::string_view title, CellFault fault) {
  NoteWrongCell();
  if (FaultAsksChoice(fault)) {
    if (Prompts().ChoiceBox(title, CellFaultText(fault).view(), 1) != 0) Prompts().MessageBox("", kNuNuText);
  } else {
    Prompts().MessageBox(title, CellFaultText(fault).view());
  }
}

bool StopIfConfirmed(MethodResultEntry& result, int16_t errors) {
  if (!ConfirmStop()) return false;
  ShowAbortVerdict(errors);
  RecordExerciseEnd(result, errors, ExerciseEnd::Stopped);
  return true;
}

void FinishExercise(MethodResultEntry& result, int16_t errors) {
  // The congratulation carries the first exercise's title in every exercise.
  Prompts().MessageBox(kPromptTitle, kCongratulationText);
  ShowFinishVerdict(errors);
  RecordExerciseEnd(result, errors, ExerciseEnd::Completed);
}

std::optional<int16_t> AskTypedQuantity(std::string_view title, KeyCode key) {
  const NumberAnswer a = AskNumber(title, kQuantityPrompt, DigitOf(key), true);
  if (!a.aborted) return static_cast<int16_t>(a.value);
  Prompts().MessageBox(title, kGaveUpText);
  return std::nullopt;
}

void RunPlanExercise(const MethodRules& rules) {
  TransportProblem& p = Transport();
  MethodResultEntry& result = Problem().MethodResult[rules.method];
  SetTrainerHelpTopic(rules.helpTopic);
  DrawTransportTable();
  Prompts().InfoBox(MethodTitle(rules.method), rules.greeting);
  PlanRun run;
  while (!PlayKey(rules, p, run, NextExerciseKey(run), result)) {
  }
}
