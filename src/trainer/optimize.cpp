/*
 * Runs the potentials exercise as a state machine over OptimizeRun, held in the current session
 * next to the kept plan and the starting plan. A key, the current step and the cursor give an
 * action; the action changes the run or the plan and gives a verdict; the verdict decides the
 * event, the redraw and the box. The steps go from potentials to estimates, cycle and θ, with a
 * choice of the leaving cell where needed, and a shift leads back to potentials. The functions up
 * to the screen part decide without drawing, so redrawing and events are left to PlayOptimizeKey.
 * RunOptimize sets up the plan, the run and the extra drawing before the first key and removes the
 * extras at the end.
 */
#include "trainer/optimize.h"

#include <algorithm>
#include <optional>

#include "graphics/bgi.h"
#include "graphics/grlayer.h"
#include "services/strnum.h"
#include "trainer/advice.h"
#include "trainer/bridge.h"
#include "trainer/demo.h"
#include "trainer/events.h"
#include "trainer/exercise.h"
#include "trainer/prompts.h"
#include "trainer/tableview.h"
#include "trainer/teacherini.h"
#include "trainer/trainer.h"
#include "trainer/session.h"
#include "trainer/texts.h"

namespace {

// Potentials stand out from the yellow table texts, as the cycle's marks do.
constexpr int kPotentialColor = 15;

// The three tests exclude one another, and the corner at row 0, column 0 fails them all, so Enter
// there asks for neither a potential nor a cell.
bool OnRowHeader(const OptimizeRun& run) { return run.CursorColumn == 0 && run.CursorRow > 0; }
bool OnColumnHeader(const OptimizeRun& run) { return run.CursorRow == 0 && run.CursorColumn > 0; }
bool OnCell(const OptimizeRun& run) { return run.CursorRow > 0 && run.CursorColumn > 0; }

// After a shift: the potentials of the new plan are due.
void NextIteration(OptimizeRun& run) {
  // A shift changes the basis, and the potentials follow from the basis, so the old ones must go
  // together with the step; left in Known, they would be refused as already known.
  run.Step = OptimizeStep::Potentials;
  run.Known = transport::StartPotentials();
}

}  // namespace

OptimizeState& Optimize() { return Current<Session>().optimize; }

// The switch wins over the setting: with the switch present even "No" gives true. A setting that
// cannot be read as yes or no counts as no.
bool OptimizeWantedBy(std::string_view setting, bool optSwitch) {
  return optSwitch || ParseYesNo(setting).value_or(false);
}

void ReadOptimizeSetting() {
  Optimize().Wanted = OptimizeWantedBy(ReadTeacherSetting(kOptimizeKey, "No").view(), HasSwitch(kOptimizeSwitch));
}

void NoteInitialPlan(const PlanMethod& method) {
  const TransportProblem& p = Transport();
  // An unfinished plan returns before anything is stored, so an earlier finished plan stays
  // available.
  if (!PlanFinished(p)) return;
  Optimize().Finished = p;
  // FinishedMethod is only a view, so the key's characters must outlive the state that holds it.
  // Being non-empty is also what tells TakeOptimizePlan that Finished holds a plan.
  Optimize().FinishedMethod = method.info.key;
}

// The kept problem replaces p as a whole, not just its quantities. With neither a kept plan nor a
// last method, p stays as it is.
void TakeOptimizePlan(TransportProblem& p, const PlanMethod* last) {
  if (!Optimize().FinishedMethod.empty())
    p = Optimize().Finished;
  else if (last != nullptr)
    last->info.ownPlan(p);
}

// The list serves two callers: PickOptimizeCell adds to the error count by it, and EmitStep
// chooses the wrong-step event by it. A new verdict falls to false until it is listed.
// WrongPotential and NotOptimal are counted where they arise, so counting them again by this list
// would double them.
bool CountsError(OptimizeVerdict v) {
  switch (v) {
    case OptimizeVerdict::WrongPotential:
    case OptimizeVerdict::BasicCell:
    case OptimizeVerdict::NotNegative:
    case OptimizeVerdict::NotOptimal:
    case OptimizeVerdict::NotOnCycle:
    case OptimizeVerdict::OutOfOrder:
    case OptimizeVerdict::WrongTheta:
    case OptimizeVerdict::WrongLeaving: return true;
    default: return false;
  }
}

// Decides from the key, the step and the cursor alone and changes nothing. The stop keys are
// tested before the step, so they work at every point of an iteration.
OptimizeAction OptimizeActionOf(const OptimizeRun& run, KeyCode key) {
  if (key == kKeyNone) return OptimizeAction::Reselect;
  if (key == kKeyEsc) return OptimizeAction::ConfirmStop;
  if (key == kKeyAltF10) return OptimizeAction::StopSilently;
  if (key == kKeyF9) {
    // F9 has three answers: a box while potentials are missing, the declaration while estimates
    // are due, and nothing once a cycle has been started.
    if (run.Step == OptimizeStep::Potentials) return OptimizeAction::NotYet;
    return run.Step == OptimizeStep::Estimates ? OptimizeAction::DeclareOptimal : OptimizeAction::None;
  }
  // A minus starts a potential, which may be negative, as a digit does; so does M, which a
  // potential holds on a problem with prohibited routes.
  if (key == kKeyMinus || (StartsCostKey(key) && !IsDigitKey(key)))
    return run.Step == OptimizeStep::Potentials && (OnRowHeader(run) || OnColumnHeader(run)) ? OptimizeAction::AskPotential
                                                                                               : OptimizeAction::None;
  if (key != kKeyEnter && !IsDigitKey(key)) return OptimizeAction::None;
  // θ belongs to the whole cycle, so it is asked wherever the cursor stands; this test must come
  // before those that look at the cursor.
  if (run.Step == OptimizeStep::Theta) return OptimizeAction::AskTheta;
  if (run.Step == OptimizeStep::Potentials) {
    if (OnRowHeader(run) || OnColumnHeader(run)) return OptimizeAction::AskPotential;
    return OnCell(run) ? OptimizeAction::NotYet : OptimizeAction::None;
  }
  // Only the estimates, cycle and leaving steps get this far, the three that PickOptimizeCell
  // handles. The headers are dead in them.
  return OnCell(run) ? OptimizeAction::PickCell : OptimizeAction::None;
}

// The cursor must be on a header, as OptimizeActionOf ensures; anything that is not a row header
// is taken for a column. The value is checked against the potentials entered so far and not
// against a full solution, so the student may enter them in any order the basic cells allow.
OptimizeVerdict EnterPotential(const TransportProblem& p, OptimizeRun& run, transport::Cost value) {
  const bool row = OnRowHeader(run);
  const int index = row ? run.CursorRow : run.CursorColumn;
  // A reference into the run: the assignment further down fills the student's own table of
  // potentials.
  std::optional<transport::Cost>& potential = (row ? run.Known.u : run.Known.v)[index];
  if (potential) return OptimizeVerdict::AlreadyKnown;
  const transport::Problem q = AsProblem(p);
  const std::optional<transport::Cost> right = transport::FollowingPotential(
      q, AsPlan(p), run.Known, row ? transport::PotentialSide::Row : transport::PotentialSide::Column, index);
  if (!right) return OptimizeVerdict::CannotYet;
  // A wrong value is counted but not stored, so the header stays open for another try and no later
  // potential is derived from it.
  if (value != *right) {
    ++run.Errors;
    return OptimizeVerdict::WrongPotential;
  }
  potential = value;
  // Tested after storing, so the entry that completes the set is the one that opens the estimates
  // step.
  if (!transport::AllPotentialsKnown(q, run.Known)) return OptimizeVerdict::Right;
  run.Step = OptimizeStep::Estimates;
  return OptimizeVerdict::AllPotentials;
}

namespace {

// The cell that enters the basis: open, with a negative estimate; its cycle is to be marked.
OptimizeVerdict PickEntering(const TransportProblem& p, OptimizeRun& run, PlanCell cell) {
  const transport::Problem q = AsProblem(p);
  const transport::Plan plan = AsPlan(p);
  // Tested before the estimate: a basic cell has estimate 0 and would otherwise be reported as not
  // negative, which hides the real mistake.
  if (transport::IsFilled(plan, cell.row, cell.column)) return OptimizeVerdict::BasicCell;
  // An estimate of 0 is refused as well, since a shift through such a cell would not lower the
  // cost.
  if (transport::Estimate(q, run.Known, cell.row, cell.column) >= transport::Cost(0)) return OptimizeVerdict::NotNegative;
  run.Cycle = transport::EnteringCycle(q, plan, AsCell(cell));
  // The entering cell counts as marked from the start, so the student goes on with a further cell
  // of the cycle.
  run.Marked = 1;
  run.Step = OptimizeStep::Cycle;
  return OptimizeVerdict::CycleStarted;
}

// The next cell of the cycle; θ is due once it is closed.
OptimizeVerdict MarkCycleCell(OptimizeRun& run, PlanCell cell) {
  const CycleWalk walk = WalkCycle(run, cell);
  // Every other outcome leaves the step at Cycle, and the next pick is again taken as a cell to
  // mark.
  if (walk == CycleWalk::Closed) run.Step = OptimizeStep::Theta;
  // In the order of CycleWalk.
  constexpr OptimizeVerdict kVerdicts[] = {OptimizeVerdict::Right, OptimizeVerdict::CycleClosed,
                                           OptimizeVerdict::AlreadyMarked, OptimizeVerdict::OutOfOrder,
                                           OptimizeVerdict::NotOnCycle};
  // The enum value is the index, so the order and number of CycleWalk values must match the table;
  // a value above 4 would read past its end.
  return kVerdicts[static_cast<int>(walk)];
}

// Of several minus cells at 0, the one that leaves the basis; the plan is shifted.
OptimizeVerdict PickLeaving(TransportProblem& p, OptimizeRun& run, PlanCell cell) {
  // After a wrong pick the step stays at Leaving and the student picks again.
  if (!TakeLeaving(p, run, cell)) return OptimizeVerdict::WrongLeaving;
  NextIteration(run);
  return OptimizeVerdict::Shifted;
}

}  // namespace

OptimizeVerdict PickOptimizeCell(TransportProblem& p, OptimizeRun& run) {
  const PlanCell cell{run.CursorRow, run.CursorColumn};
  // Right is the answer for a step without a cell to pick; OptimizeActionOf does not send PickCell
  // in such a step.
  OptimizeVerdict v = OptimizeVerdict::Right;
  switch (run.Step) {
    case OptimizeStep::Estimates: v = PickEntering(p, run, cell); break;
    case OptimizeStep::Cycle: v = MarkCycleCell(run, cell); break;
    case OptimizeStep::Leaving: v = PickLeaving(p, run, cell); break;
    default: break;
  }
  // The verdicts of all three picks are counted here, so a helper that counted its own verdict
  // would count it twice.
  if (CountsError(v)) ++run.Errors;
  return v;
}

// Needs every potential known, which holds because F9 leads here only in the estimates step. A
// wrong declaration keeps that step, so the student can still pick an entering cell.
OptimizeVerdict DeclareOptimal(const TransportProblem& p, OptimizeRun& run) {
  if (transport::PlanIsOptimal(AsProblem(p), AsPlan(p), run.Known)) return OptimizeVerdict::Optimal;
  ++run.Errors;
  return OptimizeVerdict::NotOptimal;
}

OptimizeVerdict EnterTheta(TransportProblem& p, OptimizeRun& run, int value) {
  switch (TakeTheta(p, run, value)) {
    case ThetaOutcome::Wrong: return OptimizeVerdict::WrongTheta;
    // The iteration is not over yet: the potentials are reset only when PickLeaving accepts a
    // cell.
    case ThetaOutcome::ChooseLeaving: run.Step = OptimizeStep::Leaving; return OptimizeVerdict::ChooseLeaving;
    case ThetaOutcome::Shifted: break;
  }
  NextIteration(run);
  return OptimizeVerdict::Shifted;
}

ShortString NewCostText(transport::Cost cost) {
  return ShortString(Text(TextId::ImprovedHead)) + PlanCostFigure(cost).view() + "~";
}

ShortString NotNegativeText(transport::Cost estimate) {
  ShortString s(kNotNegativeText);
  if (estimate.HasM()) s += ShortString("\r") + Text(TextId::EstimateWords) + TableCostText(estimate).view();
  return s;
}

// The number comes from the cursor: at row 2, column 0 the u prompt is followed by "2 =", at row
// 0, column 3 the v prompt by "3 =".
ShortString PotentialPrompt(const OptimizeRun& run) {
  const bool row = OnRowHeader(run);
  return ShortString(row ? Text(TextId::PotentialUPrompt) : Text(TextId::PotentialVPrompt)) +
         NumberText(row ? run.CursorRow : run.CursorColumn).view() + " =";
}

// ---- on screen ----

namespace {

// The potentials beside the row and column headers, the marks of the cycle in their cells.
void DrawOptimizeExtras(const TableLayout& t, const TransportProblem& p, const TableFont& font) {
  // Read from the session because this function is installed as the table's DrawExtras, whose
  // parameters carry no run.
  const OptimizeRun& run = Optimize().Run;
  const int x0 = t.TableLeft, y0 = t.TableTop, lw = t.LabelWidth, cw = t.ColumnWidth, rh = t.RowHeight;
  auto yIn = [&](int top, const ShortString& s) { return y0 + top + CenterOffset(rh, font.TextHeight(s.view())); };
  auto potential = [](char name, const std::optional<transport::Cost>& value) {
    // The view of the temporary cost text is used up within this one expression; kept in a
    // variable, it would dangle.
    return ShortString(std::string_view(&name, 1)) + "=" + (value ? TableCostText(*value).view() : "?");
  };
  // Right-aligned, as far from the line after them as the names are from the line before.
  const int gap = NameGap(font);
  SetColor(kPotentialColor);
  for (int r = 1; r <= p.SupplierCount; ++r) {
    const ShortString s = potential('u', run.Known.u[r]);
    // With x0 = 10, lw = 80, a text 24 wide and a gap of 4, the text starts at 62 and ends 4
    // before the label column's right edge at 90. Row r lies r + 1 row heights down, so supplier 1
    // starts at 2 * rh, below the row that holds the v values.
    grOutTextXY(x0 + lw - font.TextWidth(s.view()) - gap, yIn((r + 1) * rh, s), s.view());
  }
  for (int c = 1; c <= p.ConsumerCount; ++c) {
    const ShortString s = potential('v', run.Known.v[c]);
    grOutTextXY(x0 + lw + c * cw - font.TextWidth(s.view()) - gap, yIn(rh, s), s.view());
  }
  DrawCycleMarks(t, p, font, run);
}

// Room for the widest potential the plan's basis has ("?" before it is known).
uint8_t WidestPotential(const TransportProblem& p) {
  const transport::Potentials all = transport::SolvePotentials(AsProblem(p), AsPlan(p));
  auto width = [](const std::optional<transport::Cost>& v) {
    return v ? static_cast<std::size_t>(CostTextDigits(*v)) : std::size_t{1};
  };
  // Starts at 1 for the question mark, which is also the width of a potential the basis does not
  // reach.
  std::size_t widest = 1;
  for (int r = 1; r <= p.SupplierCount; ++r) widest = std::max(widest, width(all.u[r]));
  for (int c = 1; c <= p.ConsumerCount; ++c) widest = std::max(widest, width(all.v[c]));
  return static_cast<uint8_t>(widest);
}

void DrawOptimizeTable() {
  // Set before drawing and worked out anew each time, because a shift brings a new basis with
  // potentials of other widths.
  Layout().PotentialWidth = WidestPotential(Transport());
  DrawTransportTable();
  // No row or column has the number -1, so the remembered cursor position matches none after the
  // full redraw.
  Optimize().Run.DrawnRow = Optimize().Run.DrawnColumn = -1;
}

void ShowVerdict(OptimizeVerdict v, const TransportProblem& p) {
  std::string_view text;
  switch (v) {
    case OptimizeVerdict::AllPotentials: text = kPotentialsFoundText; break;
    case OptimizeVerdict::CannotYet: text = kCannotYetText; break;
    case OptimizeVerdict::AlreadyKnown: text = kAlreadyKnownText; break;
    case OptimizeVerdict::WrongPotential: text = kWrongPotentialText; break;
    case OptimizeVerdict::BasicCell: text = kBasicCellText; break;
    case OptimizeVerdict::NotNegative: {
      const OptimizeRun& run = Optimize().Run;
      // The verdict carries no figure, so the estimate is worked out again. Cursor and potentials
      // are unchanged since the pick, which gives the same value that was refused.
      const transport::Cost e = transport::Estimate(AsProblem(p), run.Known, run.CursorRow, run.CursorColumn);
      Prompts().MessageBox(kOptimizeTitle, NotNegativeText(e).view());
      return;
    }
    case OptimizeVerdict::NotOptimal: text = kNotOptimalText; break;
    case OptimizeVerdict::CycleStarted: text = kMarkCycleText; break;
    case OptimizeVerdict::NotOnCycle: text = kNotOnCycleText; break;
    case OptimizeVerdict::OutOfOrder: text = kOutOfOrderText; break;
    case OptimizeVerdict::AlreadyMarked: text = kAlreadyMarkedText; break;
    case OptimizeVerdict::WrongTheta: text = kWrongThetaText; break;
    case OptimizeVerdict::ChooseLeaving: text = kChooseLeavingText; break;
    case OptimizeVerdict::WrongLeaving: text = kWrongLeavingText; break;
    case OptimizeVerdict::Shifted:
      // The plan is already shifted at this point, so PlanCost gives the new cost.
      Prompts().MessageBox(kOptimizeTitle, NewCostText(PlanCost(p)).view());
      return;
    // Right and CycleClosed need no box, as the redrawn table shows them; Optimal gets its own box
    // from ShowOptimal.
    default: return;
  }
  Prompts().MessageBox(kOptimizeTitle, text);
}

// A verdict that changes what the table shows must be listed here, or the old figures and marks
// stay on screen.
bool Redraws(OptimizeVerdict v) {
  return v == OptimizeVerdict::Right || v == OptimizeVerdict::AllPotentials || v == OptimizeVerdict::CycleStarted ||
         v == OptimizeVerdict::CycleClosed || v == OptimizeVerdict::Shifted;
}

std::optional<int> AskTheta(KeyCode key) { return AskImproveNumber(kOptimizeTitle, kThetaPrompt, key); }

// A potential's prompt starts with the key that opened it (a digit or a minus), else empty:
// nothing to clear before typing. On a problem with prohibited routes it takes M as well.
std::optional<transport::Cost> AskPotentialValue(const TransportProblem& p, std::string_view prompt, KeyCode key) {
  if (HasProhibitedRoute(p)) return AskImproveCost(kOptimizeTitle, prompt, key);
  // OptimizeActionOf does not see the problem and lets M through on any; without prohibited routes
  // it is dropped here without a box.
  if (key != kKeyEnter && !IsDigitKey(key) && key != kKeyMinus) return std::nullopt;
  const char typed = static_cast<char>(key);
  const NumberAnswer a =
      AskNumberTyped(kOptimizeTitle, prompt, IsDigitKey(key) || key == kKeyMinus ? std::string_view(&typed, 1) : "");
  // A box that was given up returns no value, so it counts as no error and sends no event.
  if (!a.aborted) return transport::Cost(a.value);
  Prompts().MessageBox(kOptimizeTitle, kGaveUpText);
  return std::nullopt;
}

// The verdict of one key's step; none when the key ends in a box of its own or in nothing.
std::optional<OptimizeVerdict> StepOf(OptimizeAction action, KeyCode key, TransportProblem& p, OptimizeRun& run) {
  // The handlers change the run and the plan before they return, so the caller's redraw shows the
  // new state.
  switch (action) {
    case OptimizeAction::AskPotential: {
      const std::optional<transport::Cost> value = AskPotentialValue(p, PotentialPrompt(run).view(), key);
      if (!value) return std::nullopt;
      return EnterPotential(p, run, *value);
    }
    case OptimizeAction::AskTheta: {
      const std::optional<int> value = AskTheta(key);
      if (!value) return std::nullopt;
      return EnterTheta(p, run, *value);
    }
    case OptimizeAction::PickCell: return PickOptimizeCell(p, run);
    case OptimizeAction::DeclareOptimal: return DeclareOptimal(p, run);
    default: return std::nullopt;
  }
}

void ShowOptimal(const MethodInfo& self, const TransportProblem& p, OptimizeState& s) {
  // Stored first because the verdict text below reads the cost from the state.
  s.OptimalCost = PlanCost(p);
  FinishImprovement(self, kOptimizeTitle, OptimalVerdictText(s.OptimalCost, s.Run.Iterations).view(),
                    FinishVerdictText(s.Run.Errors).view(), p, s.Started, s.Run.Errors);
}

// What a step's verdict tells the listeners: a wrong pick of a cell is a wrong cell, the
// other errors are wrong numbers; a box that only says "not so" (no error) is no step.
void EmitStep(const MethodInfo& self, OptimizeAction action, OptimizeVerdict v, int16_t errors) {
  // Called after the step has run, so the number sent with a wrong potential or cell already
  // includes that error.
  if (CountsError(v))
    Emit(action == OptimizeAction::PickCell ? ExerciseEventKind::WrongCell : ExerciseEventKind::WrongQuantity, self,
         errors);
  else if (v != OptimizeVerdict::CannotYet && v != OptimizeVerdict::AlreadyKnown && v != OptimizeVerdict::AlreadyMarked)
    Emit(ExerciseEventKind::RightStep, self, errors);
}

void ShowStep(OptimizeVerdict v, const TransportProblem& p) {
  // The table is redrawn before the box opens, so the student reads the message with the result
  // already on screen.
  if (Redraws(v)) DrawOptimizeTable();
  ShowVerdict(v, p);
}

// One key of the exercise; true when the exercise is over.
bool PlayOptimizeKey(const MethodInfo& self, TransportProblem& p, OptimizeState& s, KeyCode key) {
  OptimizeRun& run = s.Run;
  const OptimizeAction action = OptimizeActionOf(run, key);
  switch (action) {
    case OptimizeAction::None: return false;
    case OptimizeAction::Reselect: SelectMainWindow(); return false;
    case OptimizeAction::NotYet: Prompts().MessageBox(kOptimizeTitle, kPotentialsFirstText); return false;
    case OptimizeAction::StopSilently: EndExercise(self, run.Errors, ExerciseEnd::StoppedSilently); return true;
    case OptimizeAction::ConfirmStop:
      // The last argument is true while nothing has been achieved: no iteration is done and only
      // u1 is known. Wrong entries do not alter it, since they are not stored.
      return StopIfConfirmed(self, run.Errors, run.Iterations == 0 && run.Known == transport::StartPotentials());
    default: break;
  }
  const std::optional<OptimizeVerdict> v = StepOf(action, key, p, run);
  if (!v) return false;
  EmitStep(self, action, *v, run.Errors);
  if (*v == OptimizeVerdict::Optimal) {
    ShowOptimal(self, p, s);
    return true;
  }
  ShowStep(*v, p);
  // θ is asked as soon as the cycle is closed.
  if (*v == OptimizeVerdict::CycleClosed)
    if (const std::optional<int> theta = AskTheta(kKeyEnter)) {
      // The step is already Theta. When the prompt gives no number this block is skipped, the step
      // stays, and Enter or a digit asks again.
      const OptimizeVerdict t = EnterTheta(p, run, *theta);
      EmitStep(self, OptimizeAction::AskTheta, t, run.Errors);
      ShowStep(t, p);
    }
  return false;
}

// The iterations, until the plan is declared optimal or the exercise is stopped.
void PlayOptimize(const MethodInfo& self, TransportProblem& p, OptimizeState& s) {
  // All the work is done in the condition, one key a turn; s.Run carries the progress from key to
  // key.
  while (!PlayOptimizeKey(self, p, s, NextImproveKey(s.Run, true))) {
  }
}

}  // namespace

void RunOptimize(const ImproveMethod& self, const PlanMethod* last) {
  TransportProblem& p = Transport();
  OptimizeState& s = Optimize();
  TakeOptimizePlan(p, last);
  // A fresh run drops the step, potentials and errors of an earlier exercise.
  s.Run = OptimizeRun{};
  const auto show = [] {
    // Installed before the first drawing, so the table shows the potentials from the start.
    TableView().DrawExtras = DrawOptimizeExtras;
    DrawOptimizeTable();
  };
  const ImproveStart start = StartImprovement(self.info, kOptimizeTitle, kOptimizeGreeting, p, s.Started, show);
  if (start == ImproveStart::NoBasicPlan) return;
  if (start == ImproveStart::Solve) PlayOptimize(self.info, p, s);
  // Both are reset whether or not the exercise was played, so that later tables have neither the
  // potentials nor the room kept for them.
  TableView().DrawExtras = nullptr;
  Layout().PotentialWidth = 0;
}
