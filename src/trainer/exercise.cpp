#include "trainer/exercise.h"

#include <algorithm>
#include <utility>

#include "graphics/gridcur.h"
#include "input/mouse.h"
#include "graphics/bgi.h"
#include "dialogs/setbox.h"
#include "graphics/windowsl.h"
#include "graphics/winsman.h"
#include "trainer/advice.h"
#include "trainer/journal.h"
#include "trainer/optimize.h"
#include "trainer/prompts.h"
#include "trainer/tableview.h"
#include "trainer/teacherini.h"
#include "trainer/trainer.h"
#include "trainer/variant.h"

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

AnswerVerdict PlaceIfRight(TransportProblem& p, PlanRun& run, int row, int column, int16_t answer) {
  const AnswerVerdict v = QuantityVerdict(p, row, column, answer);
  if (v == AnswerVerdict::Accepted)
    PlaceQuantity(p, row, column, answer);
  else
    CountError(run);
  return v;
}

void RecordExerciseEnd(MethodResultEntry& result, int16_t errors, ExerciseEnd end) {
  if (end == ExerciseEnd::Stopped) result.MethodUnfinished = true;
  result.Ran = true;
  result.MethodErrors = errors;
  // Every ending passes here: the class journal gets its record.
  JournalExerciseEnd(errors, end);
}

ShortString RaisedQuantityText(int16_t quantity) {
  return ShortString("Поставлено "_cp) + NumberText(quantity).view() + " - наибольшее возможное"_cp;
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
  if (key == kKeyHint) return ExerciseAction::Hint;
  if (key != kKeyEnter && !IsDigitKey(key)) return ExerciseAction::None;
  if (!rules.cellDue(p, run)) return ExerciseAction::WrongCell;
  return key == kKeyEnter ? ExerciseAction::AskQuantity : ExerciseAction::AskNumber;
}

AnswerVerdict PlacedVerdict(PlanRun& run, bool complete) {
  run.DrawnRow = 0;
  ++run.Placed;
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
  // PgUp and PgDn: the first and the last row.
  if (key == kKeyPgUp || key == kKeyPgDn) {
    run.CursorRow = key == kKeyPgUp ? 1 : p.SupplierCount;
    return true;
  }
  if (MoveGridCursor(1, p.SupplierCount, run.CursorRow, kNoChars, kRowKeys, key)) return true;
  return MoveGridCursor(1, p.ConsumerCount, run.CursorColumn, kNoChars, kColumnKeys, key);
}

// Judges an answer and shows what follows it; true when it completed the plan.
bool TakeAnswer(const MethodRules& rules, TransportProblem& p, PlanRun& run, QuantityAnswer a,
                MethodResultEntry& result) {
  // What was right is said of the cell as it was before the answer.
  const ShortString explain = Trainer().Explain ? QuantityExplain(p, run.CursorRow, run.CursorColumn) : ShortString();
  const std::string_view title = MethodTitle(rules.method);
  const AnswerVerdict v = rules.answer(p, run, a.value, a.aborted);
  if (v == AnswerVerdict::Accepted || v == AnswerVerdict::Completed) DrawTransportTable();
  // A smaller answer placed as the largest quantity is no error, but the student is told.
  if (run.RaisedTo >= 0) {
    Prompts().MessageBox(title, RaisedQuantityText(run.RaisedTo).view());
    run.RaisedTo = -1;
  }
  if (v == AnswerVerdict::Completed) {
    FinishExercise(title, result, run.Errors, p);
    return true;
  }
  ShowWrongQuantity(v, title, explain.view());
  return false;
}

// One key of the exercise; true when the exercise is over.
bool PlayKey(const MethodRules& rules, TransportProblem& p, PlanRun& run, KeyCode key, MethodResultEntry& result) {
  const std::string_view title = MethodTitle(rules.method);
  switch (ExerciseActionOf(rules, p, run, key)) {
    case ExerciseAction::None: return false;
    case ExerciseAction::Reselect: SelectMainWindow(); return false;
    case ExerciseAction::StopSilently: RecordExerciseEnd(result, run.Errors, ExerciseEnd::StoppedSilently); return true;
    case ExerciseAction::ConfirmStop: return StopIfConfirmed(title, result, run.Errors, run.Placed == 0);
    case ExerciseAction::Hint:
      run.Hints = static_cast<int16_t>(run.Hints + 1);
      result.Hints = run.Hints;
      NoteHint();
      Prompts().MessageBox(kHintTitle, rules.hint(p, run).view());
      return false;
    case ExerciseAction::WrongCell: {
      const ShortString explain = Trainer().Explain ? rules.cellExplain(p, run) : ShortString();
      const WrongCellVerdict v = rules.wrongCell(p, run);
      if (v.selectErrorShape) SelectErrorShape();
      ShowCellFault(title, v.fault, explain.view());
      return false;
    }
    case ExerciseAction::AskQuantity:
      return TakeAnswer(rules, p, run, AskQuantity(title, run.CursorRow, run.CursorColumn), result);
    case ExerciseAction::AskNumber: {
      const std::optional<int16_t> typed = AskTypedQuantity(title, key);
      return typed && TakeAnswer(rules, p, run, {*typed, false}, result);
    }
  }
  return false;
}

}  // namespace

std::optional<PlanCell> ExerciseCellAt(const TransportProblem& p, int x, int y) {
  const std::optional<PlanCell> place = TablePlaceAt(Layout(), p, x, y);
  if (!place || place->row < 1 || place->column < 1) return std::nullopt;
  return place;
}

KeyCode NextExerciseKey(PlanRun& run) {
  const TransportProblem& p = Transport();
  for (;;) {
    SelectMainWindow();
    FollowHighlight(run);
    // While no key is waiting the idle procedures run: the network poll among them.
    while (!KeyAvailable()) {
      // A click moves the highlight to its cell; on the highlighted cell it is Enter. The
      // button is read before anything else can take its press.
      const MouseState ms = GetMouseState();
      ViewPortType view;
      GetViewSettings(view);
      const std::optional<PlanCell> cell = ms.left ? ExerciseCellAt(p, ms.x - view.x1, ms.y - view.y1) : std::nullopt;
      if (cell) {
        while (GetMouseState().left) RunIdleProcs();  // one step a click
        if (cell->row == run.CursorRow && cell->column == run.CursorColumn) return kKeyEnter;
        run.CursorRow = static_cast<int16_t>(cell->row);
        run.CursorColumn = static_cast<int16_t>(cell->column);
      }
      RunIdleProcs();
      FollowHighlight(run);
    }
    const KeyCode key = GetKey();
    if (!MoveCursor(run, key)) return key;
  }
}

void ShowExerciseStatus(bool exerciseRuns) {
  WindowRecord* w = FindWindow(Trainer().MainWindow);
  if (w == nullptr) return;
  // What is wrong in the teacher's files stays on the line until the first exercise begins.
  const bool notice = TeacherIni().startNotice;
  ShortString text = notice ? TeacherIniStatusText() : MainStatusText();
  if (exerciseRuns && !notice) text += kExerciseStatusHint;
  if (WindowStatus(*w) == text) return;
  SetWindowStatus(*w, text.view());
  // Only the status bar is drawn again: the frame's bars lie under the table's edge, and the
  // table itself is not laid out anew.
  const bool frame = w->hasFrame;
  w->hasFrame = false;
  HideMouse();
  RedrawFrame(w->region);
  w->hasFrame = frame;
  ShowMouse();
}

ShortString WithQuestionLine(std::string_view choiceText, std::string_view line) {
  if (line.empty()) return ShortString(choiceText);
  // The question ends at the first line break: the empty line or the first button.
  std::size_t end = choiceText.find('\r');
  const std::size_t mark = choiceText.find(kItemMark);
  if (end == std::string_view::npos || (mark != std::string_view::npos && mark < end)) end = mark;
  if (end == std::string_view::npos) return WithExplainLine(choiceText, line);
  ShortString s(choiceText.substr(0, end));
  s += '\r';
  s += line;
  s += choiceText.substr(end);
  return s;
}

bool ConfirmStop() { return Prompts().ConfirmBox(kStopTitle, kStopQuestion, 1) == 1; }

void SelectErrorShape() {
  uint8_t previous = 0;
  SelectMouseShape(kErrorCursorShape, previous);
}

void ShowWrongQuantity(AnswerVerdict v, std::string_view title, std::string_view explain) {
  if (v == AnswerVerdict::NoStock) ShowNoStockChoice(title, explain);
  if (v == AnswerVerdict::TooMuch) Prompts().MessageBox(title, WithExplainLine(kTooMuchText, explain).view());
  if (v == AnswerVerdict::TooLittle) Prompts().MessageBox(title, WithExplainLine(kTooLittleText, explain).view());
}

void ShowNoStockChoice(std::string_view title, std::string_view explain) {
  if (Prompts().ChoiceBox(title, WithQuestionLine(NoStockChoiceText().view(), explain).view(), 1) != 0)
    Prompts().MessageBox("", kNuNuText);
}

void ShowCellFault(std::string_view title, CellFault fault, std::string_view explain) {
  NoteWrongCell();
  if (FaultAsksChoice(fault)) {
    if (Prompts().ChoiceBox(title, WithQuestionLine(CellFaultText(fault).view(), explain).view(), 1) != 0)
      Prompts().MessageBox("", kNuNuText);
  } else {
    Prompts().MessageBox(title, WithExplainLine(CellFaultText(fault).view(), explain).view());
  }
}

bool StopIfConfirmed(std::string_view title, MethodResultEntry& result, int16_t errors, bool nothingDone) {
  if (!ConfirmStop()) return false;
  ShowAbortVerdict(title, errors, nothingDone);
  RecordExerciseEnd(result, errors, ExerciseEnd::Stopped);
  return true;
}

void FinishExercise(std::string_view title, MethodResultEntry& result, int16_t errors, const TransportProblem& p) {
  Prompts().MessageBox(title, kCongratulationText);
  ShowFinishVerdict(title, errors, p);
  result.Cost = PlanCost(p);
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
  ShowExerciseStatus(true);
  Prompts().InfoBox(MethodTitle(rules.method), rules.greeting);
  if (std::exchange(TeacherIni().startNotice, false)) ShowExerciseStatus(true);
  PlanRun run;
  while (!PlayKey(rules, p, run, NextExerciseKey(run), result)) {
  }
  ShowExerciseStatus(false);
}
