#include "trainer/optimize.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/plans.h"
#include "support/sessiontest.h"
#include "support/trainerprint.h"
#include "trainer/bridge.h"
#include "trainer/doublepref.h"
#include "trainer/methods.h"
#include "trainer/northwest.h"
#include "trainer/summary.h"
#include "services/strnum.h"
#include "trainer/prompts.h"

namespace {

using namespace support;

// One student step on the worked example: where the cursor goes, what is entered (a
// potential or θ by value, a cell by Enter, F9), what comes back and the errors after it.
enum class Do { Potential, Cell, Theta, Optimal };
struct Step {
  Do what;
  int row, column, value;
  OptimizeVerdict verdict;
  int errors;
};

void Play(TransportProblem& p, OptimizeRun& run, const std::vector<Step>& steps) {
  int n = 0;
  for (const Step& s : steps) {
    ++n;
    run.CursorRow = static_cast<int16_t>(s.row);
    run.CursorColumn = static_cast<int16_t>(s.column);
    OptimizeVerdict v = OptimizeVerdict::Right;
    switch (s.what) {
      case Do::Potential: v = EnterPotential(p, run, s.value); break;
      case Do::Cell: v = PickOptimizeCell(p, run); break;
      case Do::Theta: v = EnterTheta(p, run, s.value); break;
      case Do::Optimal: v = DeclareOptimal(p, run); break;
    }
    EXPECT_EQ(v, s.verdict) << "step " << n;
    EXPECT_EQ(run.Errors, s.errors) << "step " << n;
    EXPECT_EQ(CountsError(v), CountsError(s.verdict));
  }
}

// The potentials of the north-west plan: u = 0 -1 -4, v = 4 7 8.
const std::vector<Step> kPotentials = {
    {Do::Potential, 2, 0, 3, OptimizeVerdict::CannotYet, 0},  // u2 needs v1 or v2 first
    {Do::Potential, 1, 0, 0, OptimizeVerdict::AlreadyKnown, 0},
    {Do::Potential, 0, 1, 5, OptimizeVerdict::WrongPotential, 1},
    {Do::Potential, 0, 1, 4, OptimizeVerdict::Right, 1},
    {Do::Potential, 2, 0, -1, OptimizeVerdict::Right, 1},
    {Do::Potential, 0, 2, 7, OptimizeVerdict::Right, 1},
    {Do::Potential, 0, 3, 8, OptimizeVerdict::CannotYet, 1},  // v3 only through u3
    {Do::Potential, 3, 0, -4, OptimizeVerdict::Right, 1},
    {Do::Potential, 0, 3, 8, OptimizeVerdict::AllPotentials, 1},
};

TEST(OptimizeTest, OneIterationWithAMistakeOfEachKind) {
  TransportProblem p = ExampleNorthWest();
  OptimizeRun run;
  Play(p, run, kPotentials);
  EXPECT_EQ(run.Step, OptimizeStep::Estimates);
  Play(p, run,
       {
           {Do::Cell, 2, 2, 0, OptimizeVerdict::BasicCell, 2},
           {Do::Cell, 3, 1, 0, OptimizeVerdict::NotNegative, 3},  // estimate +1
           {Do::Optimal, 1, 1, 0, OptimizeVerdict::NotOptimal, 4},
           // -3 is not the most negative, and right all the same.
           {Do::Cell, 1, 3, 0, OptimizeVerdict::CycleStarted, 4},
           // Its cycle: +13 -11 +21 -22 +32 -33.
           {Do::Cell, 3, 1, 0, OptimizeVerdict::NotOnCycle, 5},
           {Do::Cell, 2, 1, 0, OptimizeVerdict::OutOfOrder, 6},
           {Do::Cell, 1, 3, 0, OptimizeVerdict::AlreadyMarked, 6},
           {Do::Cell, 1, 1, 0, OptimizeVerdict::Right, 6},
           {Do::Cell, 2, 1, 0, OptimizeVerdict::Right, 6},
           {Do::Cell, 2, 2, 0, OptimizeVerdict::Right, 6},
           {Do::Cell, 3, 2, 0, OptimizeVerdict::Right, 6},
           {Do::Cell, 3, 3, 0, OptimizeVerdict::CycleClosed, 6},
           {Do::Theta, 0, 0, 30, OptimizeVerdict::WrongTheta, 7},
           // (1,1) and (2,2) both reach 0: the student picks which leaves.
           {Do::Theta, 0, 0, 20, OptimizeVerdict::ChooseLeaving, 7},
           {Do::Cell, 3, 3, 0, OptimizeVerdict::WrongLeaving, 8},
           {Do::Cell, 2, 2, 0, OptimizeVerdict::Shifted, 8},
       });
  EXPECT_EQ(run.Iterations, 1);
  EXPECT_EQ(run.Step, OptimizeStep::Potentials);
  EXPECT_TRUE(run.Known == transport::StartPotentials());
  EXPECT_EQ(PlanCost(p), 410 - 3 * 20);
  EXPECT_EQ(p.Plan[2][2], kNoPlan);
  EXPECT_EQ(p.Plan[1][1], 0);  // the other minus cell at 0 stays a basic zero
  EXPECT_TRUE(transport::BasisIsSpanningTree(AsProblem(p), AsPlan(p)));
}

TEST(OptimizeTest, TheCycleMayBeWalkedEitherWayAndShowsItsMarks) {
  TransportProblem p = ExampleNorthWest();
  OptimizeRun run;
  Play(p, run, kPotentials);
  // (2,3)'s cycle is +23 -22 +32 -33; along the column first it is +23 -33 +32 -22.
  Play(p, run,
       {
           {Do::Cell, 2, 3, 0, OptimizeVerdict::CycleStarted, 1},
           {Do::Cell, 3, 3, 0, OptimizeVerdict::Right, 1},
       });
  EXPECT_EQ(CycleMark(run, 2, 3), '+');
  EXPECT_EQ(CycleMark(run, 3, 3), '-');
  EXPECT_EQ(CycleMark(run, 3, 2), 0);  // on the cycle, not yet marked
  Play(p, run,
       {
           {Do::Cell, 2, 2, 0, OptimizeVerdict::OutOfOrder, 2},
           {Do::Cell, 3, 2, 0, OptimizeVerdict::Right, 2},
       });
  EXPECT_EQ(CycleMark(run, 3, 2), '+');
  Play(p, run,
       {
           {Do::Cell, 2, 2, 0, OptimizeVerdict::CycleClosed, 2},
           // One minus cell reaches 0: the plan shifts at once.
           {Do::Theta, 0, 0, 20, OptimizeVerdict::Shifted, 2},
       });
  EXPECT_EQ(PlanCost(p), 410 - 5 * 20);
  EXPECT_EQ(p.Plan[2][2], kNoPlan);
  EXPECT_EQ(CycleMark(run, 2, 3), 0);  // a new iteration shows no marks
}

TEST(OptimizeTest, OptimalDeclaredAtTheOptimum) {
  TransportProblem p = Example();
  DoublePreferenceOwnPlan(p);
  transport::Plan zeros = AsPlan(p);
  ASSERT_TRUE(transport::AddBasicZeros(AsProblem(p), zeros));  // zero at (2,1); the plan costs 190, the least
  TakePlan(p, zeros);
  OptimizeRun run;
  Play(p, run,
       {
           {Do::Potential, 0, 2, 2, OptimizeVerdict::Right, 0},
           {Do::Potential, 3, 0, 1, OptimizeVerdict::Right, 0},
           {Do::Potential, 0, 1, 0, OptimizeVerdict::Right, 0},
           {Do::Potential, 2, 0, 3, OptimizeVerdict::Right, 0},
           {Do::Potential, 0, 3, -1, OptimizeVerdict::AllPotentials, 0},
           {Do::Cell, 2, 2, 0, OptimizeVerdict::NotNegative, 1},  // estimate +1
           {Do::Optimal, 1, 1, 0, OptimizeVerdict::Optimal, 1},
       });
  EXPECT_EQ(PlanCost(p), 190);
}

struct ActionCase {
  OptimizeStep step;
  int row, column;
  KeyCode key;
  OptimizeAction action;
};

TEST(OptimizeTest, WhatAKeyAsksFor) {
  using S = OptimizeStep;
  using A = OptimizeAction;
  const ActionCase cases[] = {
      {S::Potentials, 0, 2, kKeyEnter, A::AskPotential}, {S::Potentials, 3, 0, '7', A::AskPotential},
      {S::Potentials, 0, 0, kKeyEnter, A::None},         {S::Potentials, 2, 2, kKeyEnter, A::NotYet},
      {S::Potentials, 2, 2, kKeyF9, A::NotYet},          {S::Estimates, 2, 2, kKeyEnter, A::PickCell},
      {S::Estimates, 0, 2, kKeyEnter, A::None},          {S::Estimates, 1, 1, kKeyF9, A::DeclareOptimal},
      {S::Cycle, 1, 1, '0', A::PickCell},                {S::Cycle, 1, 1, kKeyF9, A::None},
      {S::Theta, 0, 0, kKeyEnter, A::AskTheta},          {S::Theta, 2, 3, '5', A::AskTheta},
      {S::Leaving, 2, 3, kKeyEnter, A::PickCell},        {S::Estimates, 2, 3, 'x', A::None},
      {S::Cycle, 1, 1, kKeyEsc, A::ConfirmStop},         {S::Theta, 1, 1, kKeyAltF10, A::StopSilently},
      {S::Potentials, 1, 1, kKeyNone, A::Reselect},
      // A minus starts a potential at a header, as a digit does; nowhere else.
      {S::Potentials, 0, 3, '-', A::AskPotential},       {S::Potentials, 2, 0, '-', A::AskPotential},
      {S::Potentials, 2, 2, '-', A::None},               {S::Theta, 0, 0, '-', A::None},
      {S::Estimates, 0, 2, '-', A::None},
  };
  for (const ActionCase& k : cases) {
    OptimizeRun run;
    run.Step = k.step;
    run.CursorRow = static_cast<int16_t>(k.row);
    run.CursorColumn = static_cast<int16_t>(k.column);
    EXPECT_EQ(OptimizeActionOf(run, k.key), k.action)
        << "step " << static_cast<int>(k.step) << " at " << k.row << "," << k.column << " key " << k.key;
  }
}

TEST(OptimizeTest, TurnedOnByTheSettingOrTheSwitch) {
  EXPECT_TRUE(OptimizeWantedBy("Yes", false));
  EXPECT_TRUE(OptimizeWantedBy("yes", false));
  EXPECT_TRUE(OptimizeWantedBy("No", true));
  EXPECT_FALSE(OptimizeWantedBy("No", false));
  EXPECT_FALSE(OptimizeWantedBy("", false));
  EXPECT_FALSE(OptimizeWantedBy("Yes please", false));
}

using OptimizeSessionTest = support::SessionTest;

TEST_F(OptimizeSessionTest, StartsFromTheLastFinishedPlanElseTheMethodsOwn) {
  Boot({.upTo = nullptr});
  // Unfinished (a stopped exercise): not kept, so the double preference's own plan is taken.
  Transport() = Example();
  Transport().Plan[1][1] = 20;
  Transport().Stock[1] = 0;
  Transport().Demand[1] = 10;
  const PlanMethod& doublePref = *FindPlanMethod("doublepref");
  NoteInitialPlan(doublePref);
  EXPECT_EQ(Optimize().FinishedMethod, "");
  TakeOptimizePlan(Transport(), &doublePref);
  TransportProblem own = Example();
  DoublePreferenceOwnPlan(own);
  EXPECT_EQ(PlanString(Transport()), PlanString(own));

  // With none finished: the own plan of the method that ran last, on its problem (the one on
  // the screen), worked by hand: north-west as in ExampleNorthWest; double preference and
  // minimal element both take A3/B1 30, A1/B2 20, A2/B3 30, A3/B2 20 (cost 190).
  TransportProblem cheap = Example();
  SetPlan(cheap, {{1, 2, 20}, {2, 3, 30}, {3, 1, 30}, {3, 2, 20}});
  struct Case {
    const char* lastMethod;
    TransportProblem start;
  };
  for (const Case& c : {Case{"northwest", ExampleNorthWest()}, Case{"doublepref", cheap}, Case{"minelement", cheap}}) {
    Transport() = Example();
    Transport().Plan[3][1] = 10;  // stopped after one cell
    Transport().Stock[3] = 40;
    Transport().Demand[1] = 20;
    const PlanMethod& last = *FindPlanMethod(c.lastMethod);
    NoteInitialPlan(last);
    TakeOptimizePlan(Transport(), &last);
    EXPECT_EQ(PlanString(Transport()), PlanString(c.start)) << c.lastMethod;
    EXPECT_EQ(PlanCost(Transport()), std::string_view(c.lastMethod) == "northwest" ? 410 : 190);
  }

  // A finished north-west plan is kept, and wins over the problem that came after it.
  Transport() = ExampleNorthWest();
  NoteInitialPlan(*FindPlanMethod("northwest"));
  EXPECT_EQ(Optimize().FinishedMethod, "northwest");
  Transport() = Example();
  TakeOptimizePlan(Transport(), &doublePref);
  EXPECT_EQ(PlanString(Transport()), PlanString(ExampleNorthWest()));
}

TEST(OptimizeTest, VerdictAndSummaryTexts) {
  EXPECT_EQ(OptimalVerdictText(3300, 2), ShortString("План оптимален!\r\rСтоимость : ~3300~\rИтераций : 2"_cp));
  EXPECT_EQ(NewCostText(3450), ShortString("План улучшен.\rНовая стоимость : ~3450~"_cp));
  const ShortString line = ImproveSummaryLine({kOptimizeTitle, MethodResultEntry{3, true}});
  EXPECT_TRUE(line.view().starts_with(CenterText(kOptimizeTitle, 22, true).view()));
  EXPECT_TRUE(line.view().ends_with(std::string("   3") + std::string(kUnfinishedMark)));
  OptimizeRun run;
  run.CursorRow = 0;
  run.CursorColumn = 3;
  EXPECT_EQ(PotentialPrompt(run), ShortString("Потенциал v3 ="_cp));
  run.CursorRow = 5;
  run.CursorColumn = 0;
  EXPECT_EQ(PotentialPrompt(run), ShortString("Потенциал u5 ="_cp));
}

}  // namespace

namespace {

TEST(OptimizeTest, WhereAClickLands) {
  TableLayout t;  // rows 14 high, label 112 and columns 72 wide, at (3, 2)
  const TransportProblem p = ExampleNorthWest();
  struct Case {
    int x, y;
    bool inside;
    int row, column;
  };
  const Case cases[] = {
      {3 + 112 + 10, 2 + 14 + 5, true, 0, 1},       // the header of B1
      {3 + 112 + 2 * 72 + 71, 2 + 14, true, 0, 3},  // the last pixel of B3's header, its top line
      {3 + 10, 2 + 2 * 14, true, 1, 0},             // the name of A1
      {3 + 112, 2 + 4 * 14 + 13, true, 3, 1},       // cell (3,1), its first column
      {3 + 112 + 3 * 72, 2 + 3 * 14, false, 0, 0},  // the stocks column
      {3 + 112 + 5, 2 + 5 * 14, false, 0, 0},       // the demands row
      {3 + 10, 2 + 14 + 3, false, 0, 0},            // the corner above the row names
      {3 + 120, 2 + 5, false, 0, 0},                // the title row
      {2, 2 + 2 * 14, false, 0, 0},                 // left of the table
  };
  for (const Case& k : cases) {
    const std::optional<PlanCell> place = TablePlaceAt(t, p, k.x, k.y);
    EXPECT_EQ(place.has_value(), k.inside) << k.x << "," << k.y;
    if (k.inside && place) {
      EXPECT_EQ(place->row, k.row) << k.x << "," << k.y;
      EXPECT_EQ(place->column, k.column) << k.x << "," << k.y;
    }
  }
}

}  // namespace
