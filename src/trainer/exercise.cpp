#include "trainer/exercise.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "graphics/gridcur.h"
#include "input/mouse.h"
#include "graphics/bgi.h"
#include "graphics/grlayer.h"
#include "dialogs/setbox.h"
#include "graphics/windowsl.h"
#include "graphics/winsman.h"
#include "trainer/advice.h"
#include "trainer/bridge.h"
#include "trainer/demo.h"
#include "trainer/events.h"
#include "trainer/prompts.h"
#include "trainer/tableview.h"
#include "trainer/teacherini.h"
#include "trainer/trainer.h"
#include "trainer/session.h"
#include "trainer/texts.h"

bool HighlightMoved(const PlanRun& run) {
  return run.CursorRow != run.DrawnRow || run.CursorColumn != run.DrawnColumn;
}

HighlightStep FollowCursor(PlanRun& run) {
  HighlightStep h;
  if (!HighlightMoved(run)) return h;
  h.redraw = true;
  h.removeOld = run.DrawnRow != kNoHighlight;
  h.oldRow = run.DrawnRow;
  h.oldColumn = run.DrawnColumn;
  h.newRow = run.CursorRow;
  h.newColumn = run.CursorColumn;
  run.DrawnRow = run.CursorRow;
  run.DrawnColumn = run.CursorColumn;
  return h;
}

ShortString RaisedQuantityText(int16_t quantity) {
  return ShortString(Text(TextId::RaisedWords)) + NumberText(quantity).view() + Text(TextId::RaisedWhy);
}

ShortString NoStockChoiceText() { return ChoiceText(kNoStockQuestion, true, kNoStockItems, 4); }

ShortString WhereToChoiceText() { return ChoiceText(kWhereToQuestion, true, kWhereToItems, 4); }

bool FaultAsksChoice(CellFault fault) { return fault == CellFault::ClosedRow || fault == CellFault::ClosedColumn; }

ShortString CellFaultText(CellFault fault) {
  switch (fault) {
    case CellFault::AlreadyShipped: return ShortString(kAlreadyShippedText);
    case CellFault::NotYetDue: return ShortString(kNotYetText);
    case CellFault::ClosedRow: return NoStockChoiceText();
    case CellFault::ClosedColumn: return WhereToChoiceText();
    case CellFault::NotMinimum: return ShortString(kNotMinimumText);
    case CellFault::NotLeastEstimate: return ShortString(kNotLeastEstimateText);
    case CellFault::NotLargestPenalty: return ShortString(kNotLargestPenaltyText);
    case CellFault::NotLeastInLine: return ShortString(kNotLeastInLineText);
    case CellFault::ProhibitedRoute: return ShortString(Text(TextId::ProhibitedRouteText));
  }
  return {};
}

ExerciseState& Exercise() { return Current<Session>().exercise; }

// ---- on screen ----

namespace {

// The numbers of the headers stand out from the yellow table texts, as the potentials do.
constexpr int kHeaderNoteColor = 15;

// Brings the highlight to the cursor cell: the old one inverted back, the new one inverted.
void FollowHighlight(PlanRun& run) {
  const HighlightStep h = FollowCursor(run);
  if (!h.redraw) return;
  HideMouse();
  // The toggle inverts, so it must run exactly once on the old cell to restore it.
  if (h.removeOld) ToggleCellHighlight(h.oldRow, h.oldColumn);
  ToggleCellHighlight(h.newRow, h.newColumn);
  ShowMouse();
}

// The numbers at the headers, right-aligned in them as the potentials are.
void DrawHeaderNotes(const TableLayout& t, const TransportProblem& p, const TableFont& font) {
  const ExerciseState& e = Exercise();
  if (e.Headers == nullptr) return;
  const int x0 = t.TableLeft, y0 = t.TableTop, lw = t.LabelWidth, cw = t.ColumnWidth, rh = t.RowHeight;
  const int gap = NameGap(font);
  auto draw = [&](int right, int top, const ShortString& s) {
    if (s.empty()) return;
    grOutTextXY(x0 + right - font.TextWidth(s.view()) - gap, y0 + top + CenterOffset(rh, font.TextHeight(s.view())),
                s.view());
  };
  SetColor(GetMaxColor() < 15 ? GetMaxColor() : kHeaderNoteColor);
  for (int r = 1; r <= p.SupplierCount; ++r) draw(lw, (r + 1) * rh, e.Headers->note(p, e.Run, r, 0));
  for (int c = 1; c <= p.ConsumerCount; ++c) draw(lw + c * cw, rh, e.Headers->note(p, e.Run, 0, c));
}

// The cursor keys of the exercises move the row (Home, Up, End, Down) and the column
// (Left, Right); true when the cursor moved. With headers, row 0 and column 0 are theirs.
bool MoveCursor(PlanRun& run, KeyCode key, bool headers) {
  const int first = headers ? 0 : 1;
  const TransportProblem& p = Transport();
  const ByteSet kNoChars;
  const ByteSet kRowKeys{ScanOf(kKeyHome), ScanOf(kKeyUp), ScanOf(kKeyEnd), ScanOf(kKeyDown)};
  const ByteSet kColumnKeys{ScanOf(kKeyLeft), ScanOf(kKeyRight)};
  // PgUp and PgDn: the first and the last row.
  if (key == kKeyPgUp || key == kKeyPgDn) {
    run.CursorRow = static_cast<int16_t>(key == kKeyPgUp ? first : p.SupplierCount);
    return true;
  }
  if (MoveGridCursor(first, p.SupplierCount, run.CursorRow, kNoChars, kRowKeys, key)) return true;
  return MoveGridCursor(first, p.ConsumerCount, run.CursorColumn, kNoChars, kColumnKeys, key);
}

bool IsWrongQuantity(AnswerVerdict v) {
  return v == AnswerVerdict::NoStock || v == AnswerVerdict::TooMuch || v == AnswerVerdict::TooLittle;
}

// Judges an answer and shows what follows it; true when it completed the plan.
bool TakeAnswer(const PlanMethod& method, TransportProblem& p, PlanRun& run, QuantityAnswer a) {
  // What was right is said of the cell as it was before the answer.
  const ShortString explain = Trainer().Explain ? QuantityExplain(p, run.CursorRow, run.CursorColumn) : ShortString();
  const AnswerVerdict v = method.rules.answer(p, run, a.value, a.aborted);
  if (v == AnswerVerdict::Accepted || v == AnswerVerdict::Completed) {
    Emit(ExerciseEventKind::RightStep, method.info, run.Errors);
    DrawTransportTable();
  }
  // A smaller answer placed as the largest quantity is no error, but the student is told.
  if (run.RaisedTo >= 0) {
    Prompts().MessageBox(method.info.title, RaisedQuantityText(run.RaisedTo).view());
    run.RaisedTo = -1;
  }
  if (IsWrongQuantity(v)) Emit(ExerciseEventKind::WrongQuantity, method.info, run.Errors);
  if (v == AnswerVerdict::Completed) {
    FinishExercise(method.info, run.Errors, p);
    return true;
  }
  ShowWrongQuantity(v, method.info.title, explain.view());
  return false;
}

// A number typed at the cursor's header, judged by the method's header rules.
void TakeHeaderNumber(const PlanMethod& method, const TransportProblem& p, PlanRun& run, KeyCode key) {
  const HeaderRules& h = *method.rules.headers;
  const std::string_view title = method.info.title;
  // The prompt starts with the key that opened it, else empty: nothing to clear first. On a
  // problem with prohibited routes a number there may hold M (a penalty of M - 3).
  const char typed = static_cast<char>(key);
  const std::string_view start = key == kKeyEnter ? std::string_view() : std::string_view(&typed, 1);
  std::optional<transport::Cost> value;
  if (HasProhibitedRoute(p)) {
    const CostAnswer a = AskCost(title, h.prompt(run).view(), start);
    if (!a.aborted) value = a.value;
  } else {
    const NumberAnswer a = AskNumberTyped(title, h.prompt(run).view(), start);
    if (!a.aborted) value = transport::Cost(a.value);
  }
  if (!value) {
    Prompts().MessageBox(title, kGaveUpText);
    return;
  }
  // What was right is said before the answer is taken.
  const ShortString explain = Trainer().Explain ? h.explain(p, run) : ShortString();
  if (h.answer(p, run, *value) == HeaderVerdict::Right) {
    Emit(ExerciseEventKind::RightStep, method.info, run.Errors);
    DrawTransportTable();
    run.DrawnRow = kNoHighlight;
    return;
  }
  Emit(ExerciseEventKind::WrongQuantity, method.info, run.Errors);
  Prompts().MessageBox(title, WithExplainLine(h.wrongText, explain.view()).view());
}

// One key of the exercise; true when the exercise is over.
bool PlayKey(const PlanMethod& method, TransportProblem& p, PlanRun& run, KeyCode key) {
  const MethodRules& rules = method.rules;
  const std::string_view title = method.info.title;
  switch (ExerciseActionOf(rules, p, run, key)) {
    case ExerciseAction::None: return false;
    case ExerciseAction::Reselect: SelectMainWindow(); return false;
    case ExerciseAction::StopSilently: EndExercise(method.info, run.Errors, ExerciseEnd::StoppedSilently); return true;
    case ExerciseAction::ConfirmStop: return StopIfConfirmed(method.info, run.Errors, NothingDone(run));
    case ExerciseAction::AskHeader: TakeHeaderNumber(method, p, run, key); return false;
    case ExerciseAction::HeaderNotDue: Prompts().MessageBox(title, rules.headers->notDue(p, run).view()); return false;
    case ExerciseAction::HeadersFirst: Prompts().MessageBox(title, rules.headers->firstText); return false;
    case ExerciseAction::Hint:
      run.Hints = static_cast<int16_t>(run.Hints + 1);
      Emit(ExerciseEventKind::Hint, method.info, run.Errors);
      Prompts().MessageBox(kHintTitle, rules.hint(p, run).view());
      return false;
    case ExerciseAction::WrongCell: {
      const ShortString explain = Trainer().Explain ? rules.cellExplain(p, run) : ShortString();
      const WrongCellVerdict v = rules.wrongCell(p, run);
      Emit(ExerciseEventKind::WrongCell, method.info, run.Errors);
      if (v.selectErrorShape) SelectErrorShape();
      ShowCellFault(title, v.fault, explain.view());
      return false;
    }
    case ExerciseAction::AskQuantity:
      return TakeAnswer(method, p, run, AskQuantity(title, run.CursorRow, run.CursorColumn));
    case ExerciseAction::AskNumber: {
      const std::optional<int16_t> typed = AskTypedQuantity(title, key);
      return typed && TakeAnswer(method, p, run, {*typed, false});
    }
  }
  return false;
}

}  // namespace

std::optional<PlanCell> ExerciseCellAt(const TransportProblem& p, int x, int y) {
  const std::optional<PlanCell> place = TablePlaceAt(Layout(), p, x, y);
  // A place with a row or column below 1 is no cell of the plan, so a click there does not move
  // the cursor.
  if (!place || place->row < 1 || place->column < 1) return std::nullopt;
  return place;
}

KeyCode NextExerciseKey(PlanRun& run, bool headers) {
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
      const int x = ms.x - view.x1, y = ms.y - view.y1;
      const std::optional<PlanCell> cell =
          !ms.left ? std::nullopt : headers ? TablePlaceAt(Layout(), p, x, y) : ExerciseCellAt(p, x, y);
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
    if (!MoveCursor(run, key, headers)) return key;
  }
}

void ShowExerciseStatus(bool exerciseRuns) {
  if (FindWindow(Trainer().MainWindow) == nullptr) return;
  // What is wrong in the teacher's files stays on the line until the first exercise begins.
  SetMainStatus((TeacherIni().startNotice ? TeacherIniStatusText() : MainStatusText(exerciseRuns)).view());
}

ShortString WithQuestionLine(std::string_view choiceText, std::string_view line) {
  if (line.empty()) return ShortString(choiceText);
  // The question ends at the first line break: the empty line or the first button.
  std::size_t end = choiceText.find('\r');
  const std::size_t mark = choiceText.find(kItemMark);
  // Takes whichever comes first; with neither, end becomes npos and the line goes last. For a
  // question, an empty line and buttons, the line lands right under the question.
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
  // A result other than 0 brings the second box; 0 ends the matter without it.
  if (Prompts().ChoiceBox(title, WithQuestionLine(NoStockChoiceText().view(), explain).view(), 1) != 0)
    Prompts().MessageBox("", kNuNuText);
}

void ShowCellFault(std::string_view title, CellFault fault, std::string_view explain) {
  if (FaultAsksChoice(fault)) {
    if (Prompts().ChoiceBox(title, WithQuestionLine(CellFaultText(fault).view(), explain).view(), 1) != 0)
      Prompts().MessageBox("", kNuNuText);
  } else {
    Prompts().MessageBox(title, WithExplainLine(CellFaultText(fault).view(), explain).view());
  }
}

bool StopIfConfirmed(const MethodInfo& method, int16_t errors, bool nothingDone) {
  if (!ConfirmStop()) return false;
  EndExercise(method, errors, ExerciseEnd::Stopped);
  ShowAbortVerdict(method.title, errors, nothingDone);
  return true;
}

void FinishExercise(const MethodInfo& method, int16_t errors, const TransportProblem& p) {
  EndExercise(method, errors, ExerciseEnd::Completed);
  Prompts().MessageBox(method.title, kCongratulationText);
  TransportProblem own = p;
  method.ownPlan(own);
  VerdictWithOwnPlan(method.title, PlanVerdictText(errors, p).view(), p, own);
}

// Before the verdict's boxes: a key there that ends the program (Alt-X) loses no record.
void EndExercise(const MethodInfo& method, int16_t errors, ExerciseEnd end) {
  Emit(ExerciseEventKind::End, method, errors, end);
}

std::optional<int16_t> AskTypedQuantity(std::string_view title, KeyCode key) {
  // The pressed key goes in as a number, 7 for '7', so the student need not type it again; key
  // must be a digit key.
  const NumberAnswer a = AskNumber(title, kQuantityPrompt, DigitOf(key), true);
  if (!a.aborted) return static_cast<int16_t>(a.value);
  Prompts().MessageBox(title, kGaveUpText);
  return std::nullopt;
}

ShortString StartGreetingText(std::string_view greeting) {
  if (!Trainer().AfterStartGreeting) return ShortString(greeting);
  const ShortString offered = ShortString(greeting) + "\r\r" + kOwnTaskGreetingLine.view();
  return BoxFitsScreen(offered.view(), kInfoBoxExtra) ? offered : ShortString(greeting);
}

void RunPlanExercise(const PlanMethod& method) {
  TransportProblem& p = Transport();
  ExerciseState& e = Exercise();
  e.Run = PlanRun{};
  e.Headers = method.rules.headers;
  PlanRun& run = e.Run;
  // With the demonstration offered the exercise begins once the student chooses to solve.
  const bool offered = DemoOffered(method.info);
  if (!offered) Emit(ExerciseEventKind::Start, method.info);
  // The student's own problem is offered at an information box's greeting, not at the choice.
  if (offered) Trainer().AfterStartGreeting = nullptr;
  SetTrainerHelpTopic(method.info.helpTopic);
  if (e.Headers != nullptr) {
    Layout().PotentialWidth = e.Headers->width(p);
    TableView().DrawExtras = DrawHeaderNotes;
  }
  const auto end = [&e] {
    if (e.Headers != nullptr) {
      TableView().DrawExtras = nullptr;
      Layout().PotentialWidth = 0;
      e.Headers = nullptr;
    }
    ShowExerciseStatus(false);
  };
  DrawTransportTable();
  ShowExerciseStatus(true);
  if (!offered) {
    Prompts().InfoBox(method.info.title, StartGreetingText(method.greeting).view());
    if (const auto after = std::exchange(Trainer().AfterStartGreeting, nullptr)) {
      // Another problem in place of this one: the exercise begins on it.
      if (after()) {
        Emit(ExerciseEventKind::Start, method.info);
        DrawTransportTable();
      }
      ShowExerciseStatus(true);
    }
  } else if (!GreetWithDemonstration(method.info, method.greeting, p)) {
    TeacherIni().startNotice = false;
    end();
    return;
  } else {
    Emit(ExerciseEventKind::Start, method.info);
  }
  if (std::exchange(TeacherIni().startNotice, false)) ShowExerciseStatus(true);
  while (!PlayKey(method, p, run, NextExerciseKey(run, e.Headers != nullptr))) {
  }
  end();
}
