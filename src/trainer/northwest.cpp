#include "trainer/northwest.h"

#include "graphics/gridcur.h"
#include "input/mouse.h"
#include "trainer/journal.h"
#include "trainer/prompts.h"
#include "trainer/tableview.h"
#include "trainer/trainer.h"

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
  // Every ending passes here: the class journal gets its record.
  JournalExerciseEnd(errors, end);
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

// ---- on screen ----

namespace {

struct CursorRef {
  int16_t &CursorRow, &CursorColumn, &DrawnRow, &DrawnColumn;
};

// Brings the highlight to the cursor cell: the old one inverted back, the new one inverted.
void FollowHighlight(CursorRef run) {
  const HighlightStep h = FollowCursor(run);
  if (!h.redraw) return;
  HideMouse();
  if (h.removeOld) ToggleCellHighlight(h.oldRow, h.oldColumn);
  ToggleCellHighlight(h.newRow, h.newColumn);
  ShowMouse();
}

// The cursor keys of the exercises move the row (Home, Up, End, Down) and the column
// (Left, Right); true when the cursor moved.
bool MoveCursor(CursorRef run, KeyCode key) {
  const TransportProblem& p = Transport();
  const ByteSet kNoChars;
  const ByteSet kRowKeys{ScanOf(kKeyHome), ScanOf(kKeyUp), ScanOf(kKeyEnd), ScanOf(kKeyDown)};
  const ByteSet kColumnKeys{ScanOf(kKeyLeft), ScanOf(kKeyRight)};
  if (MoveGridCursor(1, p.SupplierCount, run.CursorRow, kNoChars, kRowKeys, key)) return true;
  return MoveGridCursor(1, p.ConsumerCount, run.CursorColumn, kNoChars, kColumnKeys, key);
}

}  // namespace

KeyCode NextExerciseKey(int16_t& cursorRow, int16_t& cursorColumn, int16_t& drawnRow, int16_t& drawnColumn) {
  CursorRef run{cursorRow, cursorColumn, drawnRow, drawnColumn};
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
  // The congratulation carries the first exercise's title in both exercises.
  Prompts().MessageBox(kNorthWestTitle, kCongratulationText);
  ShowFinishVerdict(errors);
  RecordExerciseEnd(result, errors, ExerciseEnd::Completed);
}

bool AskTypedQuantity(std::string_view title, KeyCode key, int16_t& answer, bool& aborted) {
  answer = static_cast<int16_t>(AskNumber(title, kQuantityPrompt, DigitOf(key), aborted, true));
  if (!aborted) return true;
  Prompts().MessageBox(title, kGaveUpText);
  return false;
}

void RunNorthWest() {
  TransportProblem& p = Transport();
  MethodResultEntry& result = Problem().MethodResult[kMethodNorthWest];
  SetTrainerHelpTopic(kHelpNorthWestTopic);
  DrawTransportTable();
  Prompts().InfoBox(kNorthWestTitle, kNorthWestGreeting);
  NorthWestRun run;
  for (;;) {
    const KeyCode key = NextExerciseKey(run.CursorRow, run.CursorColumn, run.DrawnRow, run.DrawnColumn);
    int16_t answer = -1;
    bool aborted = false;
    switch (NorthWestAction(run, key)) {
      case ExerciseAction::None: continue;
      case ExerciseAction::Reselect: SelectMainWindow(); continue;
      case ExerciseAction::StopSilently: RecordExerciseEnd(result, run.Errors, ExerciseEnd::StoppedSilently); return;
      case ExerciseAction::ConfirmStop:
        if (StopIfConfirmed(result, run.Errors)) return;
        continue;
      case ExerciseAction::WrongCell: {
        const WrongCellVerdict v = NorthWestWrongCell(run);
        if (v.selectErrorShape) SelectErrorShape();
        ShowCellFault(kNorthWestTitle, v.fault);
        continue;
      }
      case ExerciseAction::AskQuantity: answer = AskQuantity(run.DueRow, run.DueColumn, aborted); break;
      case ExerciseAction::AskNumber:
        if (!AskTypedQuantity(kNorthWestTitle, key, answer, aborted)) continue;
        break;
    }
    const AnswerVerdict v = NorthWestAnswer(p, run, answer, aborted);
    if (v == AnswerVerdict::Accepted || v == AnswerVerdict::Completed) DrawTransportTable();
    if (v == AnswerVerdict::Completed) {
      FinishExercise(result, run.Errors);
      return;
    }
    ShowWrongQuantity(v, kNorthWestTitle);
  }
}

