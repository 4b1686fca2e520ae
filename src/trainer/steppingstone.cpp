/*
 * Runs the hand improvement of a transport plan by stepping stones, from the opening table to the
 * closing verdict. A key becomes an action, the action changes the plan or the run and gives a
 * verdict, and the verdict decides the event sent, the redraw and the box shown. The run's Step is
 * the state machine: evaluating a cell goes through Loop and Change back to Evaluate, while an
 * entering cell goes through Theta, and Leaving where several cells tie, to a shifted plan. The
 * decision functions work only on the problem and run passed to them; the drawing and prompting
 * code sits in the later unnamed namespace and reaches the shared run through the current session.
 * The right move is worked out afresh from the same run, so hints and explanations need no record
 * of their own.
 */
#include "trainer/steppingstone.h"

#include <algorithm>
#include <string>

#include "graphics/bgi.h"
#include "graphics/grlayer.h"
#include "trainer/advice.h"
#include "trainer/bridge.h"
#include "trainer/demo.h"
#include "trainer/events.h"
#include "trainer/exercise.h"
#include "trainer/optimize.h"
#include "trainer/prompts.h"
#include "trainer/session.h"
#include "trainer/tableview.h"
#include "trainer/trainer.h"
#include "transport/steppingstone.h"

namespace {

// Changes apart from the yellow quantities, a negative one red.
constexpr int kChangeColor = 10, kNegativeChangeColor = 12;
// Loop cells and sum terms a line of a box holds.
constexpr int kLoopCellsPerLine = 5, kTermsPerLine = 10;

// After a shift: every empty cell of the new plan is to be evaluated.
void NextIteration(StoneRun& run) {
  // The recorded changes belong to loops of the old plan and say nothing about the new one, so
  // they go together with the step. Evaluating may keep its old cell: the next accepted pick
  // overwrites it before it is used.
  run.Step = StoneStep::Evaluate;
  run.Changes = {};
}

// The empty cells not evaluated yet, row by row.
std::vector<PlanCell> NotEvaluated(const TransportProblem& p, const StoneRun& run) {
  // Rows and columns count from 1. The test is whether a change is recorded, not its value, so a
  // cell evaluated to 0 is not listed again.
  std::vector<PlanCell> cells;
  const transport::Plan plan = AsPlan(p);
  for (int r = 1; r <= p.SupplierCount; ++r)
    for (int c = 1; c <= p.ConsumerCount; ++c)
      if (!transport::IsFilled(plan, r, c) && !run.Changes(r, c)) cells.push_back({r, c});
  return cells;
}

// The evaluated cell of the most negative change (ties: the first row by row).
std::optional<PlanCell> BestNegative(const TransportProblem& p, const StoneRun& run) {
  // The strict comparison keeps the earlier cell on a tie: with -3, -5 and -5 met in that order
  // the first -5 is returned. A change of 0 never qualifies, so without a negative change the
  // result is empty.
  std::optional<PlanCell> best;
  for (int r = 1; r <= p.SupplierCount; ++r)
    for (int c = 1; c <= p.ConsumerCount; ++c)
      if (const std::optional<transport::Cost>& e = run.Changes(r, c))
        if (*e < transport::Cost(0) && (!best || *e < *run.Changes(best->row, best->column))) best = PlanCell{r, c};
  return best;
}

// The cell to evaluate or to enter.
StoneVerdict PickToEvaluate(const TransportProblem& p, StoneRun& run, PlanCell cell) {
  const transport::Plan plan = AsPlan(p);
  // A filled cell is refused before the run is touched, so the step and the recorded changes stay
  // as they were.
  if (transport::IsFilled(plan, cell.row, cell.column)) return StoneVerdict::BasicCell;
  run.Cycle = transport::EnteringCycle(AsProblem(p), plan, AsCell(cell));
  run.Evaluating = cell;
  // The same pick has two meanings: a cell with a recorded change is asked to enter, one without
  // starts its evaluation.
  if (const std::optional<transport::Cost> change = run.Changes(cell.row, cell.column)) {
    if (*change >= transport::Cost(0)) {
      // The loop was already built above; it is dropped because this cell does not enter and the
      // step stays Evaluate.
      run.Cycle.clear();
      return StoneVerdict::NotNegative;
    }
    // The whole loop counts as marked at once: a change is recorded only after the student has
    // closed that cell's loop, so it need not be walked again before θ.
    run.Marked = static_cast<int>(run.Cycle.size());
    run.Step = StoneStep::Theta;
    return StoneVerdict::Entering;
  }
  // The chosen cell is the loop's first and counts as marked, so the student goes on with the
  // second one.
  run.Marked = 1;
  run.Step = StoneStep::Loop;
  return StoneVerdict::LoopStarted;
}

// The next cell of the loop; its net change is due once it is closed.
StoneVerdict MarkLoopCell(StoneRun& run, PlanCell cell) {
  const CycleWalk walk = WalkCycle(run, cell);
  // Only a closed loop moves the step on; after the other outcomes the student is still marking
  // the same loop.
  if (walk == CycleWalk::Closed) run.Step = StoneStep::Change;
  // In the order of CycleWalk.
  constexpr StoneVerdict kVerdicts[] = {StoneVerdict::Right, StoneVerdict::LoopClosed, StoneVerdict::AlreadyMarked,
                                        StoneVerdict::OutOfOrder, StoneVerdict::NotOnLoop};
  // The outcome's number is the index here, so a CycleWalk value added or moved needs the same
  // change in kVerdicts.
  return kVerdicts[static_cast<int>(walk)];
}

StoneVerdict PickLeaving(TransportProblem& p, StoneRun& run, PlanCell cell) {
  // A wrong cell returns before the step is reset, so the choice of the leaving cell stays open.
  if (!TakeLeaving(p, run, cell)) return StoneVerdict::WrongLeaving;
  NextIteration(run);
  return StoneVerdict::Shifted;
}

ShortString CellsText(const std::vector<PlanCell>& cells, std::string_view joint) {
  ShortString s;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    if (i > 0) s += joint;
    s += CellName(cells[i].row, cells[i].column).view();
  }
  return s;
}

// A cost as a term of a sum: a cost with M and a number in parentheses.
std::string TermText(transport::Cost c) {
  const std::string t = transport::CostText(c);
  // Parentheses are needed only when both the M part and the units are present, so that the sign
  // ChangeSumText puts in front covers the whole cost. A plain 7 or a cost of M alone goes
  // without.
  return c.HasM() && c.units != 0 ? "(" + t + ")" : t;
}

}  // namespace

StoneState& SteppingStone() { return Current<Session>().steppingStone; }

// This list also decides whether a step gets an Explain line and which event it sends. A new wrong
// verdict left out of it would pass as no error in all of these.
bool CountsError(StoneVerdict v) {
  switch (v) {
    case StoneVerdict::BasicCell:
    case StoneVerdict::NotOnLoop:
    case StoneVerdict::OutOfOrder:
    case StoneVerdict::WrongChange:
    case StoneVerdict::NotNegative:
    case StoneVerdict::WrongTheta:
    case StoneVerdict::WrongLeaving:
    case StoneVerdict::NotAllEvaluated:
    case StoneVerdict::NotOptimal: return true;
    default: return false;
  }
}

std::optional<transport::Cost> StoneChange(const StoneRun& run, int row, int column) { return run.Changes(row, column); }

// A plan without empty cells counts as fully evaluated.
bool AllEvaluated(const TransportProblem& p, const StoneRun& run) { return NotEvaluated(p, run).empty(); }

StoneAction StoneActionOf(const StoneRun& run, KeyCode key) {
  if (key == kKeyNone) return StoneAction::Reselect;
  if (key == kKeyEsc) return StoneAction::ConfirmStop;
  if (key == kKeyAltF10) return StoneAction::StopSilently;
  if (key == kKeyHint) return StoneAction::Hint;
  // Declaring the optimum is possible only between evaluations; in the middle of a loop or with a
  // number due, F9 does nothing.
  if (key == kKeyF9) return run.Step == StoneStep::Evaluate ? StoneAction::DeclareOptimal : StoneAction::None;
  // A net change on a problem with prohibited routes may start with M.
  if (run.Step == StoneStep::Change && StartsCostKey(key)) return StoneAction::AskChange;
  // From here on the key is Enter or a digit, and the step alone decides what it means.
  if (key != kKeyEnter && !IsDigitKey(key)) return StoneAction::None;
  if (run.Step == StoneStep::Change) return StoneAction::AskChange;
  if (run.Step == StoneStep::Theta) return StoneAction::AskTheta;
  // Evaluate, Loop and Leaving are left, the three steps that want a cell; PickStoneCell tells
  // them apart.
  return StoneAction::PickCell;
}

StoneVerdict PickStoneCell(TransportProblem& p, StoneRun& run) {
  const PlanCell cell{run.CursorRow, run.CursorColumn};
  // In the Change and Theta steps a number is due, not a cell, so a pick then keeps this verdict,
  // which counts no error.
  StoneVerdict v = StoneVerdict::AlreadyMarked;
  switch (run.Step) {
    case StoneStep::Evaluate: v = PickToEvaluate(p, run, cell); break;
    case StoneStep::Loop: v = MarkLoopCell(run, cell); break;
    case StoneStep::Leaving: v = PickLeaving(p, run, cell); break;
    default: break;
  }
  if (CountsError(v)) ++run.Errors;
  return v;
}

StoneVerdict EnterChange(const TransportProblem& p, StoneRun& run, transport::Cost value) {
  // The expected value comes from the costs around the stored loop, so Cycle must still be that of
  // the Evaluating cell.
  const transport::Cost right = transport::CycleCostChange(AsProblem(p), run.Cycle);
  if (value != right) {
    // The loop and the step are kept, so the change can be asked again for the same cell.
    ++run.Errors;
    return StoneVerdict::WrongChange;
  }
  // Recording the change is what lets a second pick of this cell mean entering. Clearing the loop
  // and its marks frees the run for the next cell.
  run.Changes(run.Evaluating.row, run.Evaluating.column) = right;
  run.Cycle.clear();
  run.Marked = 0;
  run.Step = StoneStep::Evaluate;
  // Zero counts as not negative: 0 gives Evaluated, -1 gives NegativeChange.
  return right < transport::Cost(0) ? StoneVerdict::NegativeChange : StoneVerdict::Evaluated;
}

StoneVerdict EnterStoneTheta(TransportProblem& p, StoneRun& run, int value) {
  // A wrong θ leaves the step at Theta. A right one either shifts the plan at once or, when
  // several cells tie, waits for PickLeaving to finish the shift.
  switch (TakeTheta(p, run, value)) {
    case ThetaOutcome::Wrong: return StoneVerdict::WrongTheta;
    case ThetaOutcome::ChooseLeaving: run.Step = StoneStep::Leaving; return StoneVerdict::ChooseLeaving;
    case ThetaOutcome::Shifted: break;
  }
  NextIteration(run);
  return StoneVerdict::Shifted;
}

StoneVerdict DeclareStoneOptimal(const TransportProblem& p, StoneRun& run) {
  StoneVerdict v = StoneVerdict::Optimal;
  // Missing cells are reported before negative ones: with one cell not evaluated and another at -2
  // the verdict is NotAllEvaluated.
  if (!AllEvaluated(p, run))
    v = StoneVerdict::NotAllEvaluated;
  else if (BestNegative(p, run))
    v = StoneVerdict::NotOptimal;
  if (CountsError(v)) ++run.Errors;
  return v;
}

StoneMove StoneRightMove(const TransportProblem& p, const StoneRun& run) {
  // The kind starts as Optimal and stays so when Evaluate finds neither a negative change nor a
  // cell left to evaluate.
  StoneMove m;
  const transport::Problem q = AsProblem(p);
  switch (run.Step) {
    case StoneStep::Evaluate:
      // A negative change already found comes before the cells still open, since a cell may enter
      // without the rest being evaluated.
      if (const std::optional<PlanCell> best = BestNegative(p, run)) {
        m.kind = StoneMove::Kind::Enter;
        m.cells = {*best};
        m.change = *run.Changes(best->row, best->column);
      } else if (const std::vector<PlanCell> left = NotEvaluated(p, run); !left.empty()) {
        m.kind = StoneMove::Kind::Evaluate;
        m.cells = {left.front()};
        // The loop is computed into the move, not the run, so asking for a hint does not start the
        // evaluation.
        m.loop = transport::EnteringCycle(q, AsPlan(p), AsCell(left.front()));
        m.change = transport::CycleCostChange(q, m.loop);
      }
      break;
    case StoneStep::Loop:
      m.kind = StoneMove::Kind::MarkLoop;
      m.loop = run.Cycle;
      // The first Marked cells are done, so index Marked is the next one. It is within the loop
      // because closing the loop leaves this step.
      m.cells = {CellOf({run.Cycle[static_cast<std::size_t>(run.Marked)].row,
                         run.Cycle[static_cast<std::size_t>(run.Marked)].column})};
      // With only the first cell marked the loop may be walked either way, so both neighbours are
      // right. For A1/B3, A1/B1, A2/B1, A2/B3 these are A1/B1 and A2/B3; later the direction is
      // settled.
      if (run.Marked == 1) {
        const transport::CycleCell other = transport::ReversedCycle(run.Cycle)[1];
        m.cells.push_back(CellOf({other.row, other.column}));
      }
      break;
    case StoneStep::Change:
      m.kind = StoneMove::Kind::Change;
      m.cells = {run.Evaluating};
      m.loop = run.Cycle;
      m.change = transport::CycleCostChange(q, run.Cycle);
      break;
    case StoneStep::Theta:
      m.kind = StoneMove::Kind::Theta;
      m.theta = transport::CycleTheta(AsPlan(p), run.Cycle);
      break;
    case StoneStep::Leaving:
      m.kind = StoneMove::Kind::Leaving;
      m.cells = CellsOf(transport::LeavingCells(AsPlan(p), run.Cycle));
      break;
  }
  return m;
}

ShortString ChangeSumText(const TransportProblem& p, const std::vector<transport::CycleCell>& loop) {
  std::string s;
  for (std::size_t i = 0; i < loop.size(); ++i) {
    // The break goes before the sign, so a new line begins with it: a loop of 12 cells has ten
    // terms on the first line and two on the second.
    if (i > 0 && i % kTermsPerLine == 0) s += '\r';
    // A leading plus is left out, a leading minus would be written.
    if (i > 0 || !loop[i].plus) s += loop[i].plus ? "+" : "-";
    s += TermText(p.Cost[loop[i].row][loop[i].column]);
  }
  s += "=" + transport::CostText(transport::CycleCostChange(AsProblem(p), loop));
  return ShortString(s);
}

ShortString LoopText(const std::vector<transport::CycleCell>& loop) {
  ShortString s;
  for (std::size_t i = 0; i < loop.size(); ++i) {
    // The separator of every sixth cell is a line break in place of the space: six cells make a
    // line of five and a line of one.
    if (i > 0) s += i % kLoopCellsPerLine == 0 ? "\r" : " ";
    s += CellName(loop[i].row, loop[i].column).view();
    s += loop[i].plus ? "+" : "-";
  }
  return s;
}

namespace {

// What is right now, in a few words: the Explain lines' and the hints' common part.
ShortString RightMoveWords(const TransportProblem& p, const StoneMove& m) {
  // Reading cells[0] relies on StoneRightMove, which puts exactly one cell in the move for Enter
  // and Evaluate.
  switch (m.kind) {
    case StoneMove::Kind::Enter:
      return CellName(m.cells[0].row, m.cells[0].column) + Text(TextId::StoneChangeWords) +
             transport::CostText(m.change);
    case StoneMove::Kind::Evaluate:
      return ShortString(Text(TextId::StoneAnyEmptyWords)) + CellName(m.cells[0].row, m.cells[0].column).view();
    case StoneMove::Kind::MarkLoop: return CellsText(m.cells, Text(TextId::StoneOrWords));
    case StoneMove::Kind::Change: return ChangeSumText(p, m.loop);
    case StoneMove::Kind::Theta: return NumberText(m.theta) + Text(TextId::StoneThetaWhy);
    case StoneMove::Kind::Leaving: return CellsText(m.cells, Text(TextId::StoneOrWords));
    case StoneMove::Kind::Optimal: return ShortString(Text(TextId::StoneOptimalWords));
  }
  return {};
}

}  // namespace

ShortString StoneHint(const TransportProblem& p, const StoneRun& run) {
  const StoneMove m = StoneRightMove(p, run);
  switch (m.kind) {
    case StoneMove::Kind::Enter:
      return RightMoveWords(p, m) + Text(TextId::StoneHintEnter);
    // The loop with its signs is added on lines of its own, so this hint shows the way round as
    // well as the cell.
    case StoneMove::Kind::Evaluate:
      return ShortString(Text(TextId::StoneHintEvaluate)) + CellName(m.cells[0].row, m.cells[0].column).view() + "\r" +
             LoopText(m.loop).view();
    case StoneMove::Kind::MarkLoop: return ShortString(Text(TextId::StoneHintNext)) + RightMoveWords(p, m).view();
    case StoneMove::Kind::Change: return ShortString(Text(TextId::StoneHintChange)) + RightMoveWords(p, m).view();
    case StoneMove::Kind::Theta: return ShortString(Text(TextId::StoneHintTheta)) + NumberText(m.theta).view();
    case StoneMove::Kind::Leaving: return ShortString(Text(TextId::StoneHintLeaving)) + CellsText(m.cells, ", ").view();
    case StoneMove::Kind::Optimal: return ShortString(Text(TextId::StoneHintOptimal));
  }
  return {};
}

ShortString StoneExplain(const TransportProblem& p, const StoneRun& run, StoneVerdict v) {
  if (!CountsError(v)) return {};
  ShortString line(Text(TextId::RightWords));
  // This verdict is answered apart because StoneRightMove could name a negative cell to enter, not
  // the cell that was missed.
  if (v == StoneVerdict::NotAllEvaluated) {
    const std::vector<PlanCell> left = NotEvaluated(p, run);
    line += Text(TextId::StoneNotEvaluatedWords);
    // The list is not empty here: the verdict is given only when a cell is left. With four left
    // the first is named and the number added is 3.
    line += CellName(left.front().row, left.front().column).view();
    if (left.size() > 1) line += ShortString(Text(TextId::AndMoreWords)) + NumberText(static_cast<int32_t>(left.size() - 1)).view() + ")";
    return line;
  }
  // A wrong step does not move Step on, so the right move computed now is the one that was wanted
  // then.
  return line + RightMoveWords(p, StoneRightMove(p, run)).view();
}

ShortString ChangePrompt(const StoneRun& run) {
  return ShortString(Text(TextId::StoneChangePrompt)) + CellName(run.Evaluating.row, run.Evaluating.column).view() +
         " =";
}

void StoneOptimum(TransportProblem& p) {
  // The optimisation works on a separate Plan; the problem changes only when TakePlan writes the
  // result back.
  transport::Plan plan = AsPlan(p);
  transport::SteppingStoneOptimize(AsProblem(p), plan, 1000);
  TakePlan(p, plan);
}

// ---- on screen ----

namespace {

// The evaluated changes in their empty cells instead of "-", the marks of the loop.
void DrawStoneExtras(const TableLayout& t, const TransportProblem& p, const TableFont& font) {
  // The table calls this through its DrawExtras hook, which passes no run, so the run is taken
  // from the session.
  const StoneRun& run = SteppingStone().Run;
  const int y0 = t.TableTop, rh = t.RowHeight;
  auto yIn = [&](int top, const ShortString& s) { return y0 + top + CenterOffset(rh, font.TextHeight(s.view())); };
  FillPatternType pattern;
  std::copy(std::begin(kTablePattern), std::end(kTablePattern), pattern.begin());
  for (int r = 1; r <= p.SupplierCount; ++r)
    for (int c = 1; c <= p.ConsumerCount; ++c) {
      const std::optional<transport::Cost> change = run.Changes(r, c);
      // Loop cells are skipped because their marks are drawn at the end, and a change beneath them
      // would clash.
      if (!change || CycleMark(run, r, c) != 0) continue;
      // The cell's own background over its "-": the pattern lies on the screen's grid.
      const TableRect area = HighlightRect(t, r, c);
      SetFillPattern(pattern, kTablePatternColor);
      // Both corners belong to the bar, hence the -1: from x 100 a width of 60 covers 100 to 159.
      grBar(area.x, area.y, area.x + area.width - 1, area.y + area.height - 1);
      const ShortString s = TableCostText(*change);
      SetColor(*change < transport::Cost(0) ? kNegativeChangeColor : kChangeColor);
      // Row r starts r + 1 row heights below the table's top: with a top of 50 and a height of 20,
      // row 3 starts at 130.
      grOutTextXY(area.x + CenterOffset(area.width, font.TextWidth(s.view())), yIn((r + 1) * rh, s) - 1, s.view());
    }
  DrawCycleMarks(t, p, font, run);
}

void DrawStoneTable() {
  DrawTransportTable();
  // The full redraw has painted over the cursor, so its remembered place is reset to -1, which is
  // no cell as rows and columns start at 1.
  SteppingStone().Run.DrawnRow = SteppingStone().Run.DrawnColumn = -1;
}

// An empty text means no box of its own: Right, LoopClosed, Evaluated, Entering and Optimal are
// shown by other means, and ShowVerdict handles Shifted before asking here.
std::string_view VerdictText(StoneVerdict v) {
  switch (v) {
    case StoneVerdict::LoopStarted: return kMarkCycleText;
    case StoneVerdict::BasicCell: return Text(TextId::StoneBasicCellText);
    case StoneVerdict::AlreadyMarked: return Text(TextId::StoneAlreadyMarkedText);
    case StoneVerdict::NotOnLoop: return Text(TextId::StoneNotOnLoopText);
    case StoneVerdict::OutOfOrder: return Text(TextId::StoneOutOfOrderText);
    case StoneVerdict::WrongChange: return Text(TextId::StoneWrongChangeText);
    case StoneVerdict::NegativeChange: return Text(TextId::StoneNegativeText);
    case StoneVerdict::NotNegative: return Text(TextId::StoneNotNegativeText);
    case StoneVerdict::WrongTheta: return kWrongThetaText;
    case StoneVerdict::ChooseLeaving: return kChooseLeavingText;
    case StoneVerdict::WrongLeaving: return Text(TextId::StoneWrongLeavingText);
    case StoneVerdict::NotAllEvaluated: return Text(TextId::StoneNotAllText);
    case StoneVerdict::NotOptimal: return Text(TextId::StoneNotOptimalText);
    default: return {};
  }
}

bool NothingDone(const StoneRun& run) {
  // Both tests are needed, since a shift empties Changes again. A loop only partly marked is not
  // seen here, nor are errors and hints.
  return run.Iterations == 0 && run.Changes == decltype(run.Changes){};
}

void ShowVerdict(StoneVerdict v, const TransportProblem& p, const StoneRun& run) {
  if (v == StoneVerdict::Shifted) {
    Prompts().MessageBox(kStoneTitle, NewCostText(PlanCost(p)).view());
    return;
  }
  // How a loop is marked is told at the first one only.
  if (v == StoneVerdict::LoopStarted && !NothingDone(run)) return;
  const std::string_view text = VerdictText(v);
  if (text.empty()) return;
  const ShortString explain = Trainer().Explain ? StoneExplain(p, run, v) : ShortString();
  Prompts().MessageBox(kStoneTitle, WithExplainLine(text, explain.view()).view());
}

// These are the verdicts after which the table looks different: marks, a change or the plan
// itself. The rest leave the picture as it is.
bool Redraws(StoneVerdict v) {
  switch (v) {
    case StoneVerdict::Right:
    case StoneVerdict::LoopStarted:
    case StoneVerdict::LoopClosed:
    case StoneVerdict::Evaluated:
    case StoneVerdict::NegativeChange:
    case StoneVerdict::Entering:
    case StoneVerdict::Shifted: return true;
    default: return false;
  }
}

std::optional<int> AskValue(std::string_view prompt, KeyCode key) { return AskImproveNumber(kStoneTitle, prompt, key); }

// A net change: a number as θ is asked (a minus starts it too: changes are often negative),
// or on a problem with prohibited routes a value with M.
std::optional<transport::Cost> AskChange(const TransportProblem& p, const StoneRun& run, KeyCode key) {
  if (HasProhibitedRoute(p)) return AskImproveCost(kStoneTitle, ChangePrompt(run).view(), key);
  // StoneActionOf lets cost keys through without knowing the problem, so a key that only suits a
  // value with M is dropped here when no route is prohibited.
  if (key != kKeyEnter && key != kKeyMinus && !IsDigitKey(key)) return std::nullopt;
  const std::optional<int> value = AskValue(ChangePrompt(run).view(), key);
  if (!value) return std::nullopt;
  return transport::Cost(*value);
}

// An empty result means no step was made, as when a prompt gives no value: no error is counted and
// no event sent.
std::optional<StoneVerdict> StepOf(StoneAction action, KeyCode key, TransportProblem& p, StoneRun& run) {
  switch (action) {
    case StoneAction::AskChange: {
      const std::optional<transport::Cost> value = AskChange(p, run, key);
      if (!value) return std::nullopt;
      return EnterChange(p, run, *value);
    }
    case StoneAction::AskTheta: {
      const std::optional<int> value = AskValue(kThetaPrompt, key);
      if (!value) return std::nullopt;
      return EnterStoneTheta(p, run, *value);
    }
    case StoneAction::PickCell: return PickStoneCell(p, run);
    case StoneAction::DeclareOptimal: return DeclareStoneOptimal(p, run);
    default: return std::nullopt;
  }
}

// A wrong pick of a cell is a wrong cell, the other errors are wrong numbers; a box that only
// says "not so" (no error) is no step.
void EmitStep(const MethodInfo& self, StoneAction action, StoneVerdict v, int16_t errors) {
  if (CountsError(v))
    Emit(action == StoneAction::PickCell ? ExerciseEventKind::WrongCell : ExerciseEventKind::WrongQuantity, self, errors);
  else if (v != StoneVerdict::AlreadyMarked)
    Emit(ExerciseEventKind::RightStep, self, errors);
}

void ShowStep(StoneVerdict v, const TransportProblem& p, const StoneRun& run) {
  // The table is redrawn before the box opens, so the student reads the message over the new
  // state.
  if (Redraws(v)) DrawStoneTable();
  ShowVerdict(v, p, run);
}

// A step's verdict on screen, and the number a closed loop or an entering cell asks at once.
void PlayVerdict(const MethodInfo& self, StoneAction action, StoneVerdict v, TransportProblem& p, StoneRun& run) {
  EmitStep(self, action, v, run.Errors);
  ShowStep(v, p, run);
  // The next number is asked without waiting for a key. If none is given, the step stays at Change
  // or Theta and Enter or a digit asks again. The inner call goes no deeper, as neither
  // EnterChange nor EnterStoneTheta returns LoopClosed or Entering.
  if (v == StoneVerdict::LoopClosed) {
    if (const std::optional<transport::Cost> change = AskChange(p, run, kKeyEnter))
      PlayVerdict(self, StoneAction::AskChange, EnterChange(p, run, *change), p, run);
  } else if (v == StoneVerdict::Entering) {
    if (const std::optional<int> theta = AskValue(kThetaPrompt, kKeyEnter))
      PlayVerdict(self, StoneAction::AskTheta, EnterStoneTheta(p, run, *theta), p, run);
  }
}

void ShowOptimal(const MethodInfo& self, const TransportProblem& p, const StoneRun& run) {
  FinishImprovement(self, kStoneTitle, OptimalVerdictText(PlanCost(p), run.Iterations, TextId::StoneOptimalHead).view(),
                    PlanVerdictText(run.Errors, p).view(), p, SteppingStone().Started, run.Errors);
}

// One key of the exercise; true when the exercise is over.
bool PlayStoneKey(const MethodInfo& self, TransportProblem& p, StoneRun& run, KeyCode key) {
  const StoneAction action = StoneActionOf(run, key);
  switch (action) {
    case StoneAction::None: return false;
    case StoneAction::Reselect: SelectMainWindow(); return false;
    case StoneAction::StopSilently: EndExercise(self, run.Errors, ExerciseEnd::StoppedSilently); return true;
    case StoneAction::ConfirmStop:
      // The step is tested too because NothingDone does not notice a loop begun but not yet
      // evaluated.
      return StopIfConfirmed(self, run.Errors, NothingDone(run) && run.Step == StoneStep::Evaluate);
    case StoneAction::Hint:
      // Hints have their own count; the event carries the error count unchanged.
      ++run.Hints;
      Emit(ExerciseEventKind::Hint, self, run.Errors);
      Prompts().MessageBox(kHintTitle, StoneHint(p, run).view());
      return false;
    default: break;
  }
  const std::optional<StoneVerdict> v = StepOf(action, key, p, run);
  if (!v) return false;
  // The optimum skips PlayVerdict: it ends the exercise and has a closing report in place of a
  // verdict box.
  if (*v == StoneVerdict::Optimal) {
    EmitStep(self, action, *v, run.Errors);
    ShowOptimal(self, p, run);
    return true;
  }
  PlayVerdict(self, action, *v, p, run);
  return false;
}

}  // namespace

void RunSteppingStone(const ImproveMethod& self, const PlanMethod* last) {
  TransportProblem& p = Transport();
  StoneRun& run = SteppingStone().Run;
  TakeOptimizePlan(p, last);
  // The assignment resets the session's run in place, so no changes, marks or counts of an earlier
  // exercise carry over and the reference stays valid.
  run = StoneRun{};
  // The hook must be set before the table is drawn, or the first picture would lack the loop marks
  // and changes.
  const auto show = [] {
    TableView().DrawExtras = DrawStoneExtras;
    DrawStoneTable();
    ShowExerciseStatus(true);
  };
  const ImproveStart start = StartImprovement(self.info, kStoneTitle, Text(TextId::StoneGreeting), p,
                                              SteppingStone().Started, show);
  if (start == ImproveStart::NoBasicPlan) return;
  // The empty body is intended: PlayStoneKey does the work of each key and returns true once the
  // exercise is over.
  if (start == ImproveStart::Solve)
    while (!PlayStoneKey(self.info, p, run, NextImproveKey(run, false))) {
    }
  ShowExerciseStatus(false);
  // Without this a table drawn after the exercise would still get this run's changes and marks.
  TableView().DrawExtras = nullptr;
}
