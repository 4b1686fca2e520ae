/*
 * Works out what a demonstration shows, without drawing anything. Each step carries a whole plan
 * with its values, marks, highlighted cell and reason, so steps can be shown in any order. The
 * placement methods share PlacementDemo, which follows the library's placements and explains each
 * on the table as it stood before. The two improvement methods retell a walk to the optimum: basic
 * zeros first, then for each iteration the values, the entering cell, the cycle and the shift. The
 * plan of the last step is the demonstration's result.
 */
#include "trainer/demosteps.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "trainer/advice.h"
#include "trainer/bridge.h"
#include "trainer/northwest.h"
#include "trainer/russell.h"
#include "trainer/texts.h"
#include "transport/doublepref.h"
#include "transport/initialplan.h"
#include "transport/minelement.h"
#include "transport/northwest.h"
#include "transport/russell.h"
#include "transport/steppingstone.h"
#include "transport/vogel.h"

namespace {

// A number inside a sum: a negative one or one with M in brackets.
ShortString Term(transport::Cost c) {
  // Brackets keep a sum readable after a minus sign: 4 stays 4, while -3 becomes (-3), as in 7 -
  // (-3) = 10. A cost with M always gets them.
  const ShortString s = TableCostText(c);
  if (c.m == 0 && c.units >= 0) return s;
  return ShortString("(") + s.view() + ")";
}

// The table of the problem under a plan: stocks and demands what the plan leaves.
TransportProblem TableOf(const TransportProblem& start, const transport::Plan& plan) {
  // The start is copied and not changed. A plan it already holds does no harm, since TakePlan adds
  // its quantities back before applying the new one.
  TransportProblem t = start;
  TakePlan(t, plan);
  return t;
}

ShortString PlanEndText(const TransportProblem& t) {
  ShortString s = ShortString(Text(TextId::DemoPlanDone)) + PlanCostText(t).view() + ".";
  const ShortString degenerate = DegeneracyText(t);
  if (!degenerate.empty()) s += (ShortString(" ") + degenerate.view() + ".").view();
  return s + Text(TextId::DemoEnd);
}

// Why a due cell is due, on the table before its step.
using CellWhy = ShortString (*)(const TransportProblem& before, PlanCell cell);
// What a step shows beside the headers, on the table before it (Vogel's penalties).
using HeaderValues = void (*)(const TransportProblem& before, DemoStep& step);

DemoSteps PlacementDemo(const TransportProblem& start, transport::DueCellsRule rule, TextId intro, CellWhy why,
                        HeaderValues values = nullptr) {
  TransportProblem t = start;
  // The start may come with quantities placed, but a placement method begins from an empty plan
  // and full amounts.
  RestoreAmounts(t);
  DemoSteps steps;
  DemoStep first;
  first.plan = AsPlan(t);
  first.reason = ShortString(Text(intro));
  if (values) values(t, first);
  steps.push_back(first);
  transport::Plan plan = first.plan;
  // The placements are worked out once, before the first pass, so changing t inside the loop does
  // not affect them.
  for (const transport::PlacementStep& s : transport::OwnPlanSteps(AsProblem(t), rule)) {
    const PlanCell cell = CellOf(s.cell);
    DemoStep step;
    // Values and reason describe the table that led to the choice, so both are taken while t is
    // still the table before this placement. The step's plan already includes it.
    if (values) values(t, step);
    step.reason = CellName(cell.row, cell.column) + " - " + why(t, cell).view() + Text(TextId::DemoPlaceWords) +
                  NumberText(s.quantity).view() + " - " + QuantityReason(t, cell.row, cell.column).view() + ".";
    plan(s.cell) = s.quantity;
    // Rebuilt from the start under the whole plan so far, not adjusted cell by cell. With stock 10
    // and demand 6, placing 6 leaves 4 and 0 for the next reason.
    t = TableOf(start, plan);
    step.plan = plan;
    step.row = static_cast<int16_t>(cell.row);
    step.column = static_cast<int16_t>(cell.column);
    steps.push_back(std::move(step));
  }
  // Repeats the finished plan without a new placement, for the closing text with its cost. It gets
  // no header values, so Vogel's penalties are gone here.
  DemoStep last;
  last.plan = plan;
  last.reason = PlanEndText(t);
  steps.push_back(last);
  return steps;
}

ShortString NorthWestWhy(const TransportProblem& before, PlanCell cell) {
  return NorthWestReason(before, cell.row, cell.column);
}

ShortString DoublePreferenceWhy(const TransportProblem&, PlanCell) {
  return ShortString(Text(TextId::DoublePreferenceWhy));
}

ShortString MinimalElementWhy(const TransportProblem& before, PlanCell cell) {
  return ShortString(Text(TextId::MinimalElementWhy)) + TableCostText(AsProblem(before).cost(cell.row, cell.column)).view();
}

ShortString RussellWhy(const TransportProblem& before, PlanCell cell) {
  // The estimates are worked out again for the table before the step, since the largest costs
  // depend on what is still open. The reason shows the whole sum, for example 3-9-8=-14, and stays
  // empty when the cell has no estimate.
  for (const RussellCell& r : RussellEstimates(before))
    if (r.cell == cell)
      return ShortString(Text(TextId::DemoRussellWhy)) + r.cost.view() + "-" + r.rowLargest.view() + "-" +
             r.columnLargest.view() + "=" + r.estimate.view();
  return {};
}

void VogelPenaltiesShown(const TransportProblem& before, DemoStep& step) {
  const transport::Penalties pen = transport::VogelPenalties(AsProblem(before), AsPlan(before));
  // Rows and columns without a penalty keep an empty value, which the table shows as a question
  // mark.
  step.headerValues = true;
  step.rowName = step.columnName = 'd';
  for (int r = 1; r <= before.SupplierCount; ++r) step.rowValues[r] = pen.row[r];
  for (int c = 1; c <= before.ConsumerCount; ++c) step.columnValues[c] = pen.column[c];
}

ShortString VogelWhy(const TransportProblem& before, PlanCell cell) {
  const transport::Penalties pen = transport::VogelPenalties(AsProblem(before), AsPlan(before));
  // The maximum runs over rows and columns together. Row penalties 2 and 5 with a column penalty 4
  // give 5; absent ones are passed over, and if there are none at all the text says 0.
  std::optional<transport::Cost> largest;
  for (int r = 1; r <= before.SupplierCount; ++r)
    if (pen.row[r] && (!largest || *pen.row[r] > *largest)) largest = pen.row[r];
  for (int c = 1; c <= before.ConsumerCount; ++c)
    if (pen.column[c] && (!largest || *pen.column[c] > *largest)) largest = pen.column[c];
  (void)cell;
  return ShortString(Text(TextId::DemoVogelWhy)) + (largest ? TableCostText(*largest) : ShortString("0")).view();
}

// --- The improvements ---

ShortString PotentialName(transport::PotentialSide side, int index) {
  return ShortString(side == transport::PotentialSide::Row ? "u" : "v") + NumberText(index).view();
}

// The potentials known so far beside the headers, room kept for all of the plan's, as the
// exercise keeps it.
void ShowPotentials(DemoStep& step, const transport::Potentials& known, const transport::Plan& plan,
                    const transport::Problem& q) {
  DemoStep all;
  // Solved for the whole plan only to measure the widest value. If some value will need 3
  // characters, the step keeps room for 3 from the start, and the table does not change size while
  // the potentials appear one by one.
  const transport::Potentials solved = transport::SolvePotentials(q, plan);
  all.headerValues = step.headerValues = true;
  for (int r = 1; r <= q.rows; ++r) step.rowValues[r] = known.u[r], all.rowValues[r] = solved.u[r];
  for (int c = 1; c <= q.columns; ++c) step.columnValues[c] = known.v[c], all.columnValues[c] = solved.v[c];
  step.headerWidth = WidestHeaderValue(all, q.rows, q.columns);
}

ShortString CycleSign(bool plus) { return ShortString(plus ? "+" : "-"); }

// The cells of an iteration's free cells and their estimates.
std::vector<std::pair<transport::Cell, transport::Cost>> EstimatesOf(const transport::Problem& q,
                                                                     const transport::Plan& plan,
                                                                     const transport::Potentials& pot) {
  // Filled cells are left out. The potentials have to be solved for the whole plan, which is why
  // callers pass the iteration's solved ones and not those known so far.
  std::vector<std::pair<transport::Cell, transport::Cost>> v;
  for (int r = 1; r <= q.rows; ++r)
    for (int c = 1; c <= q.columns; ++c)
      if (!transport::IsFilled(plan, r, c)) v.push_back({{r, c}, transport::Estimate(q, pot, r, c)});
  return v;
}

// θ and the shift of an iteration, after its cycle is marked.
void ThetaAndShift(const TransportProblem& start, const transport::IterationWalk& it, DemoStep base, DemoSteps& steps) {
  const transport::Plan after = [&] {
    // The shift is made on a copy, because the step with θ still has to show the plan before it.
    transport::Plan x = it.plan;
    transport::ShiftAlongCycle(x, it.cycle, it.leaving);
    return x;
  }();
  // Keeps the marks and values of the step before and moves only the highlight, to the leaving
  // cell.
  DemoStep theta = base;
  theta.row = static_cast<int16_t>(it.leaving.row);
  theta.column = static_cast<int16_t>(it.leaving.column);
  theta.reason = ShortString(Text(TextId::DemoTheta)) + NumberText(it.theta).view() + ", " +
                 CellName(it.leaving.row, it.leaving.column).view() + ".";
  steps.push_back(theta);
  // Starts from an empty step, because marks, estimates and potentials belong to the old plan. The
  // header flag and width are carried over so that the table keeps its size; the potentials show
  // as question marks until they are solved again.
  DemoStep shifted;
  shifted.plan = after;
  shifted.headerValues = base.headerValues;
  shifted.headerWidth = base.headerWidth;
  shifted.reason = ShortString(Text(TextId::DemoShifted)) + PlanCostText(TableOf(start, after)).view() + ".";
  steps.push_back(shifted);
}

// The problem's plan, its basic zeros placed one step each.
transport::Plan ZeroSteps(const TransportProblem& start, const transport::ImprovementWalk& walk, DemoStep base,
                          DemoSteps& steps) {
  transport::Plan plan = AsPlan(start);
  for (const transport::Cell& z : walk.zeros) {
    // A basic zero is not an empty cell: it makes the cell part of the basis, so potentials and
    // loops can pass through it.
    plan(z) = 0;
    DemoStep step = base;
    // The plan grows with each pass, so the second step shows two zeros. Everything else comes
    // from the base step, and a walk without zeros adds no steps.
    step.plan = plan;
    step.row = static_cast<int16_t>(z.row);
    step.column = static_cast<int16_t>(z.column);
    step.reason = CellName(z.row, z.column) + Text(TextId::DemoBasicZero);
    steps.push_back(step);
  }
  return plan;
}

}  // namespace

DemoSteps NorthWestDemo(const TransportProblem& start) {
  return PlacementDemo(start, transport::NorthWestDueCells, TextId::DemoNorthWestStart, NorthWestWhy);
}

DemoSteps DoublePreferenceDemo(const TransportProblem& start) {
  return PlacementDemo(start, transport::DoublePreferenceDueCells, TextId::DemoDoublePreferenceStart,
                       DoublePreferenceWhy);
}

DemoSteps MinimalElementDemo(const TransportProblem& start) {
  return PlacementDemo(start, transport::MinimalElementDueCells, TextId::DemoMinimalElementStart, MinimalElementWhy);
}

DemoSteps RussellDemo(const TransportProblem& start) {
  return PlacementDemo(start, transport::RussellDueCells, TextId::DemoRussellStart, RussellWhy);
}

DemoSteps VogelDemo(const TransportProblem& start) {
  DemoSteps steps = PlacementDemo(start, transport::VogelDueCells, TextId::DemoVogelStart, VogelWhy, VogelPenaltiesShown);
  // Room for the widest penalty of all steps, so that the table keeps its size.
  uint8_t widest = 0;
  // The widest value is known only after all the steps are built, hence the second pass. Widths of
  // 2, 3 and 0 all become 3, including the last step, which has no penalties.
  for (const DemoStep& s : steps) widest = std::max(widest, WidestHeaderValue(s, start.SupplierCount, start.ConsumerCount));
  for (DemoStep& s : steps) s.headerWidth = widest;
  return steps;
}

DemoSteps PotentialsDemo(const TransportProblem& start) {
  const transport::Problem q = AsProblem(start);
  // The walk is solved completely before the first step is built; the rest only retells it. The
  // amounts and costs in q hold for all iterations, since only the plan changes.
  const transport::ImprovementWalk walk = transport::WalkToOptimum(q, AsPlan(start), 1000);
  DemoSteps steps;
  DemoStep first;
  first.plan = AsPlan(start);
  // Only the starting potentials are known here. This step is also the base for the zeros' steps,
  // which therefore show the same headers.
  ShowPotentials(first, transport::StartPotentials(), first.plan, q);
  first.reason = ShortString(Text(TextId::DemoPotentialsStart));
  steps.push_back(first);
  ZeroSteps(start, walk, first, steps);
  for (const transport::IterationWalk& it : walk.iterations) {
    // Each iteration starts again from the starting potentials, because a changed plan needs a new
    // solution.
    transport::Potentials known = transport::StartPotentials();
    // One step is changed and copied into the list again and again, so whatever a later part does
    // not set stays on screen. Plan, potentials and estimates reach the cycle's steps this way.
    DemoStep step;
    step.plan = it.plan;
    ShowPotentials(step, known, it.plan, q);
    // Column 0 is the label column, so this highlights the first supplier's header.
    step.row = 1;
    step.column = 0;
    step.reason = ShortString(Text(TextId::DemoFirstPotential));
    steps.push_back(step);
    for (const transport::PotentialStep& s : it.potentials) {
      const bool row = s.side == transport::PotentialSide::Row;
      (row ? known.u[s.index] : known.v[s.index]) = s.value;
      // The potential at the other end of the basic cell must already be known, so the order of
      // the walk's steps matters. With cost 7 in cell (2, 3) and v3 = 4, u2 is 7 - 4 = 3, and the
      // reason spells out that sum.
      const transport::Cost other = row ? *known.v[s.through.column] : *known.u[s.through.row];
      ShowPotentials(step, known, it.plan, q);
      step.row = static_cast<int16_t>(row ? s.index : 0);
      step.column = static_cast<int16_t>(row ? 0 : s.index);
      step.reason = PotentialName(s.side, s.index) + " = " + TableCostText(q.cost(s.through.row, s.through.column)).view() +
                    " - " + Term(other).view() + " = " + TableCostText(s.value).view() +
                    Text(TextId::DemoPotentialThrough) + CellName(s.through.row, s.through.column).view() + " " +
                    PotentialName(transport::PotentialSide::Row, s.through.row).view() + " + " +
                    PotentialName(transport::PotentialSide::Column, s.through.column).view() + " = c.";
      steps.push_back(step);
    }
    // Set once all the potentials have been shown. The estimates then stay in the free cells up to
    // and including the step with θ.
    step.cellValues = EstimatesOf(q, it.plan, it.solved);
    if (!it.entering) {
      // At the optimum no cell is singled out, so the highlight of the last potential is taken
      // off.
      step.row = step.column = -1;
      step.reason = ShortString(Text(TextId::DemoEstimates)) + Text(TextId::DemoOptimal) +
                    PlanCostText(TableOf(start, it.plan)).view() + "." + Text(TextId::DemoEnd);
      steps.push_back(step);
      break;
    }
    const transport::Cell e = *it.entering;
    step.row = static_cast<int16_t>(e.row);
    step.column = static_cast<int16_t>(e.column);
    // The cycle is drawn cell by cell, starting with its first cell, which goes with the entering
    // step. The loop below therefore begins at 1, and a cycle of four cells adds three more steps.
    step.marks = {it.cycle.front()};
    step.reason = ShortString(Text(TextId::DemoEstimates)) + Text(TextId::DemoEntering) + CellName(e.row, e.column).view() +
                  ", " + TableCostText(transport::Estimate(q, it.solved, e.row, e.column)).view() + ".";
    steps.push_back(step);
    for (std::size_t k = 1; k < it.cycle.size(); ++k) {
      const transport::CycleCell& c = it.cycle[k];
      step.marks.push_back(c);
      step.row = static_cast<int16_t>(c.row);
      step.column = static_cast<int16_t>(c.column);
      step.reason = CellName(c.row, c.column) + Text(TextId::DemoCycleCell) + CycleSign(c.plus).view() + ".";
      steps.push_back(step);
    }
    // By now the step has the whole cycle marked, and θ is shown on top of that.
    ThetaAndShift(start, it, step, steps);
  }
  return steps;
}

DemoSteps SteppingStoneDemo(const TransportProblem& start) {
  const transport::Problem q = AsProblem(start);
  const transport::ImprovementWalk walk = transport::WalkToOptimum(q, AsPlan(start), 1000);
  DemoSteps steps;
  DemoStep first;
  first.plan = AsPlan(start);
  first.reason = ShortString(Text(TextId::DemoSteppingStoneStart));
  steps.push_back(first);
  ZeroSteps(start, walk, first, steps);
  // The loops' changes are the estimates, so the iterations are the potentials' walk.
  for (const transport::IterationWalk& it : walk.iterations) {
    DemoStep step;
    step.plan = it.plan;
    // The changes pile up in the cells while each loop replaces the one before. After the third
    // free cell three values are visible, but only the third loop's signs.
    for (const transport::LoopEvaluation& ev : transport::EvaluateEmptyCells(q, it.plan)) {
      step.cellValues.push_back({ev.cell, ev.change});
      step.marks = ev.loop;
      step.row = static_cast<int16_t>(ev.cell.row);
      step.column = static_cast<int16_t>(ev.cell.column);
      step.reason = CellName(ev.cell.row, ev.cell.column) + Text(TextId::DemoLoopOf) + TableCostText(ev.change).view() + ".";
      steps.push_back(step);
    }
    // Without this the last loop evaluated would stay marked on the optimum's step.
    step.marks.clear();
    if (!it.entering) {
      step.row = step.column = -1;
      step.reason = ShortString(Text(TextId::DemoOptimal)) + PlanCostText(TableOf(start, it.plan)).view() + "." +
                    Text(TextId::DemoEnd);
      steps.push_back(step);
      break;
    }
    const transport::Cell e = *it.entering;
    step.row = static_cast<int16_t>(e.row);
    step.column = static_cast<int16_t>(e.column);
    // The full cycle appears at once, unlike in the potentials' demonstration, because the
    // entering cell's loop has already been shown among the evaluations.
    step.marks = it.cycle;
    step.reason = ShortString(Text(TextId::DemoEntering)) + CellName(e.row, e.column).view() + ", " +
                  TableCostText(transport::CycleCostChange(q, it.cycle)).view() + ".";
    steps.push_back(step);
    ThetaAndShift(start, it, step, steps);
  }
  return steps;
}

uint8_t WidestHeaderValue(const DemoStep& step, int rows, int columns) {
  // The result becomes the table's extra header width, so 0 means that no room is kept.
  if (!step.headerValues) return 0;
  // An unknown value still takes one character, the question mark shown in its place.
  auto width = [](const std::optional<transport::Cost>& v) { return v ? TableCostText(*v).size() : std::size_t{1}; };
  std::size_t widest = 1;
  for (int r = 1; r <= rows; ++r) widest = std::max(widest, width(step.rowValues[r]));
  for (int c = 1; c <= columns; ++c) widest = std::max(widest, width(step.columnValues[c]));
  return static_cast<uint8_t>(widest);
}

// The list must not be empty; the demonstrations here put in at least their opening step. The
// reference is good only as long as the steps are neither cleared nor changed.
const transport::Plan& DemoEndPlan(const DemoSteps& steps) { return steps.back().plan; }
