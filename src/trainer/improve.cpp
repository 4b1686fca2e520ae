/*
 * Takes an improvement exercise through its steps: the plan gets its basic zeros, the cycle of the
 * entering cell is marked cell by cell, θ is checked, and the shift round the cycle gives the next
 * plan. After StartImprovement the keys and clicks from NextImproveKey move the cursor, and the
 * cell under it is what WalkCycle judges until it answers Closed. TakeTheta follows, and
 * TakeLeaving only when that answered ChooseLeaving. An ImproveRun carries cursor, cycle and
 * counts between these calls; its Cycle must be filled in by the caller beforehand.
 */
#include "trainer/improve.h"

#include "graphics/bgi.h"
#include "graphics/gridcur.h"
#include "graphics/grlayer.h"
#include "input/mouse.h"
#include "services/strnum.h"
#include "trainer/advice.h"
#include "trainer/bridge.h"
#include "trainer/demo.h"
#include "trainer/events.h"
#include "trainer/exercise.h"
#include "trainer/prompts.h"
#include "trainer/session.h"
#include "trainer/trainer.h"

namespace {

// Marks stand out from the yellow table texts.
constexpr int kPlusMarkColor = 15, kMinusMarkColor = 12;

bool SameCell(const transport::CycleCell& a, const PlanCell& b) { return a.row == b.row && a.column == b.column; }

// θ moved round the cycle in the table, the leaving cell emptied; the next iteration begins.
void Shift(TransportProblem& p, ImproveRun& run, PlanCell leaving) {
  transport::Plan plan = AsPlan(p);
  transport::ShiftAlongCycle(plan, run.Cycle, AsCell(leaving));
  TakePlan(p, plan);
  ++run.Iterations;
  // Cycle and Marked go together: WalkCycle indexes Cycle by Marked, so a count left over from the
  // old cycle would point at the wrong cell of the new one.
  run.Cycle.clear();
  run.Marked = 0;
}

}  // namespace

// Needs a cycle with at least one cell still unmarked. No error is counted here, and a refused
// cell leaves the run as it was, so the walk goes on from the same place.
CycleWalk WalkCycle(ImproveRun& run, PlanCell cell) {
  for (int i = 0; i < run.Marked; ++i)
    if (SameCell(run.Cycle[static_cast<std::size_t>(i)], cell)) return CycleWalk::AlreadyMarked;
  if (run.Marked == 1) {
    // With only the entering cell marked both directions are still open. On a cycle A B C D,
    // picking D after A turns the list into A D C B; Marked stays 1, which relies on the turned
    // list still starting with A.
    const std::vector<transport::CycleCell> reversed = transport::ReversedCycle(run.Cycle);
    if (SameCell(reversed[1], cell)) run.Cycle = reversed;
  }
  if (SameCell(run.Cycle[static_cast<std::size_t>(run.Marked)], cell)) {
    ++run.Marked;
    // On a cycle of 4 cells the fourth one takes Marked from 3 to 4, no longer less than the size,
    // so the cycle is closed.
    return run.Marked < static_cast<int>(run.Cycle.size()) ? CycleWalk::Marked : CycleWalk::Closed;
  }
  // Marked cells and the next one have returned above, so a match here is a cell further along the
  // cycle.
  for (const transport::CycleCell& c : run.Cycle)
    if (SameCell(c, cell)) return CycleWalk::OutOfOrder;
  return CycleWalk::NotOnCycle;
}

char CycleMark(const ImproveRun& run, int row, int column) {
  for (int i = 0; i < run.Marked; ++i) {
    const transport::CycleCell& c = run.Cycle[static_cast<std::size_t>(i)];
    if (c.row == row && c.column == column) return c.plus ? '+' : '-';
  }
  return 0;
}

ThetaOutcome TakeTheta(TransportProblem& p, ImproveRun& run, int value) {
  // A wrong value leaves plan and cycle untouched, so θ can simply be asked again. With 20 and 35
  // in the minus cells θ is 20 and one cell empties; with 20 and 20 two would, and the student
  // must choose.
  if (value != transport::CycleTheta(AsPlan(p), run.Cycle)) {
    ++run.Errors;
    return ThetaOutcome::Wrong;
  }
  const std::vector<PlanCell> leaving = CellsOf(transport::LeavingCells(AsPlan(p), run.Cycle));
  // Returns before any shift: TakeLeaving works out the same candidates again from the unchanged
  // plan and cycle.
  if (leaving.size() > 1) return ThetaOutcome::ChooseLeaving;
  Shift(p, run, leaving.front());
  return ThetaOutcome::Shifted;
}

bool TakeLeaving(TransportProblem& p, ImproveRun& run, PlanCell cell) {
  for (const PlanCell& leaving : CellsOf(transport::LeavingCells(AsPlan(p), run.Cycle)))
    if (leaving == cell) {
      Shift(p, run, cell);
      return true;
    }
  return false;
}

ShortString OptimalVerdictText(transport::Cost cost, int iterations, TextId head) {
  ShortString s = ShortString(Text(head)) + PlanCostFigure(cost).view() + "~\r" + Text(TextId::IterationsWords) +
                  NumberText(iterations).view();
  if (cost.HasM()) s += ShortString("\r\r") + Text(TextId::ProhibitedOptimumText);
  return s;
}

// ---- on screen ----

ImproveStart StartImprovement(const MethodInfo& self, std::string_view title, std::string_view greeting,
                              TransportProblem& p, TransportProblem& started, void (*show)()) {
  const TransportProblem given = p;
  const transport::Problem q = AsProblem(p);
  transport::Plan plan = AsPlan(p);
  // Must be read before AddBasicZeros, which mends the very thing tested. For 3 suppliers and 4
  // consumers a spanning tree takes 6 cells, so a plan with 5 is degenerate.
  const bool degenerate = !transport::BasisIsSpanningTree(q, plan);
  if (!transport::AddBasicZeros(q, plan)) return ImproveStart::NoBasicPlan;
  TakePlan(p, plan);
  // Kept apart from p, which the shifts will change; FinishImprovement starts the method's own
  // solution from this copy.
  started = p;
  // With the demonstration offered the exercise begins once the student chooses to solve.
  const bool offered = DemoOffered(self);
  if (!offered) Emit(ExerciseEventKind::Start, self);
  SetTrainerHelpTopic(self.helpTopic);
  show();
  bool solve = true;
  if (!offered) {
    Prompts().InfoBox(title, greeting);
  } else {
    solve = GreetWithDemonstration(self, greeting, given);
    if (solve) Emit(ExerciseEventKind::Start, self);
  }
  if (!solve) return ImproveStart::DemonstrationOnly;
  if (degenerate) Prompts().MessageBox(title, kBasicZerosText);
  return ImproveStart::Solve;
}

void FinishImprovement(const MethodInfo& self, std::string_view title, std::string_view optimalText,
                       std::string_view verdict, const TransportProblem& p, const TransportProblem& started,
                       int16_t errors) {
  EndExercise(self, errors, ExerciseEnd::Completed);
  Prompts().MessageBox(title, optimalText);
  // ownPlan works in place, so it gets a copy; started and the student's p stay as they are for
  // the comparison.
  TransportProblem own = started;
  self.ownPlan(own);
  VerdictWithOwnPlan(title, verdict, p, own);
}

void DrawCycleMarks(const TableLayout& t, const TransportProblem& p, const TableFont& font, const ImproveRun& run) {
  const int x0 = t.TableLeft, y0 = t.TableTop, lw = t.LabelWidth, cw = t.ColumnWidth, rh = t.RowHeight;
  for (int r = 1; r <= p.SupplierCount; ++r)
    for (int c = 1; c <= p.ConsumerCount; ++c) {
      const char mark = CycleMark(run, r, c);
      if (mark == 0) continue;
      SetColor(mark == '+' ? kPlusMarkColor : kMinusMarkColor);
      const ShortString s(std::string_view(&mark, 1));
      // With a label 80 wide and columns of 60, the mark of column 3 stands at 80 + 120 + 4 = 204
      // from the table's left edge. Row 1 begins two row heights down.
      grOutTextXY(x0 + lw + (c - 1) * cw + 4, y0 + (r + 1) * rh + CenterOffset(rh, font.TextHeight(s.view())),
                  s.view());
    }
}

void FollowImproveCursor(ImproveRun& run) {
  if (run.CursorRow == run.DrawnRow && run.CursorColumn == run.DrawnColumn) return;
  HideMouse();
  // Toggling twice restores a cell, so the old one is toggled only if it was drawn. After the
  // table is painted anew DrawnRow must be -1, or this would light the old cell.
  if (run.DrawnRow >= 0) ToggleCellHighlight(run.DrawnRow, run.DrawnColumn);
  ToggleCellHighlight(run.CursorRow, run.CursorColumn);
  ShowMouse();
  run.DrawnRow = run.CursorRow;
  run.DrawnColumn = run.CursorColumn;
}

KeyCode NextImproveKey(ImproveRun& run, bool headers) {
  const TransportProblem& p = Transport();
  const int first = headers ? 0 : 1;
  const ByteSet kNoChars;
  const ByteSet kRowKeys{ScanOf(kKeyHome), ScanOf(kKeyUp), ScanOf(kKeyEnd), ScanOf(kKeyDown)};
  const ByteSet kColumnKeys{ScanOf(kKeyLeft), ScanOf(kKeyRight)};
  for (;;) {
    SelectMainWindow();
    FollowImproveCursor(run);
    while (!KeyAvailable()) {
      // The button is read before anything else can take its press.
      const MouseState ms = GetMouseState();
      ViewPortType view;
      GetViewSettings(view);
      // The mouse reports screen coordinates, the table is laid out in the view: with the view's
      // left edge at 8, a click at 108 becomes 100.
      const int x = ms.x - view.x1, y = ms.y - view.y1;
      const std::optional<PlanCell> place =
          !ms.left ? std::nullopt : headers ? TablePlaceAt(Layout(), p, x, y) : ExerciseCellAt(p, x, y);
      if (place) {
        while (GetMouseState().left) RunIdleProcs();  // one pick a click
        run.CursorRow = static_cast<int16_t>(place->row);
        run.CursorColumn = static_cast<int16_t>(place->column);
        FollowImproveCursor(run);
        return kKeyEnter;
      }
      RunIdleProcs();
      FollowImproveCursor(run);
    }
    const KeyCode key = GetKey();
    // Each call handles one axis; a key that either takes goes back to the top, where the
    // highlight catches up. What neither takes is the caller's.
    if (MoveGridCursor(first, p.SupplierCount, run.CursorRow, kNoChars, kRowKeys, key)) continue;
    if (MoveGridCursor(first, p.ConsumerCount, run.CursorColumn, kNoChars, kColumnKeys, key)) continue;
    return key;
  }
}

std::optional<int> AskImproveNumber(std::string_view title, std::string_view prompt, KeyCode key) {
  // A minus cannot be passed as a first digit, so it goes in as typed text. Key 7 opens the prompt
  // with 7 in it, a key that is neither opens it without a first digit.
  const NumberAnswer a = key == kKeyMinus ? AskNumberTyped(title, prompt, "-")
                                          : AskNumber(title, prompt, IsDigitKey(key) ? DigitOf(key) : 0, IsDigitKey(key));
  if (!a.aborted) return a.value;
  Prompts().MessageBox(title, kGaveUpText);
  return std::nullopt;
}

std::optional<transport::Cost> AskImproveCost(std::string_view title, std::string_view prompt, KeyCode key) {
  // A local variable because the string_view below points at it; it has to live until AskCost
  // returns.
  const char typed = static_cast<char>(key);
  const CostAnswer a = AskCost(title, prompt, StartsCostKey(key) ? std::string_view(&typed, 1) : "");
  if (!a.aborted) return a.value;
  Prompts().MessageBox(title, kGaveUpText);
  return std::nullopt;
}
