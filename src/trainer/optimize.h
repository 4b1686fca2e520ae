#pragma once
// The potentials exercise: the plan of the last finished initial-plan exercise improved by
// hand to the optimum. Each iteration the student enters the potentials, picks a cell with a
// negative estimate (or declares the plan optimal with F9), marks the cycle in order and
// enters θ; the program shifts the plan. The decisions are plain functions over the problem
// and the run, the mathematics is the potentials unit's.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "input/kbdevents.h"
#include "services/shortstr.h"
#include "trainer/improve.h"
#include "trainer/teacherini.h"
#include "trainer/problem.h"
#include "trainer/rules.h"
#include "transport/basis.h"
#include "transport/potentials.h"
#include "trainer/texts.h"

inline constexpr TextRef kOptimizeTitle{TextId::OptimizeTitle};
// The teacher's setting and the switch that turn the exercise on.
inline constexpr std::string_view kOptimizeSwitch = "/OPT";
inline constexpr KeyCode kKeyF9 = kKeyF1 - 8;

inline constexpr TextRef kOptimizeGreeting{TextId::OptimizeGreeting};
inline constexpr TextRef kPotentialsFoundText{TextId::PotentialsFoundText};
inline constexpr TextRef kCannotYetText{TextId::CannotYetText};
inline constexpr TextRef kAlreadyKnownText{TextId::AlreadyKnownText};
inline constexpr TextRef kWrongPotentialText{TextId::WrongPotentialText};
inline constexpr TextRef kPotentialsFirstText{TextId::PotentialsFirstText};
inline constexpr TextRef kBasicCellText{TextId::BasicCellText};
inline constexpr TextRef kNotNegativeText{TextId::NotNegativeText};
inline constexpr TextRef kNotOptimalText{TextId::NotOptimalText};
inline constexpr TextRef kMarkCycleText{TextId::MarkCycleText};
inline constexpr TextRef kNotOnCycleText{TextId::NotOnCycleText};
inline constexpr TextRef kOutOfOrderText{TextId::OutOfOrderText};
inline constexpr TextRef kAlreadyMarkedText{TextId::AlreadyMarkedText};
inline constexpr TextRef kThetaPrompt{TextId::ThetaPrompt};
inline constexpr TextRef kWrongThetaText{TextId::WrongThetaText};
inline constexpr TextRef kChooseLeavingText{TextId::ChooseLeavingText};
inline constexpr TextRef kWrongLeavingText{TextId::WrongLeavingText};

// Where an iteration stands.
enum class OptimizeStep { Potentials, Estimates, Cycle, Theta, Leaving };

// What a key asks for.
enum class OptimizeAction {
  None,
  Reselect,        // key 0: bring the main window to the front
  ConfirmStop,     // Esc
  StopSilently,    // Alt-F10
  AskPotential,    // Enter or a digit on a row or column header while potentials are due
  AskTheta,        // Enter or a digit while θ is due
  PickCell,        // Enter or a digit on a cell: the entering, a cycle or the leaving cell
  DeclareOptimal,  // F9 while estimates are due
  NotYet,          // a cell or F9 before all potentials are known: a box, no error
};

// The answer to a step, i.e. the box that follows; the wrong ones count an error.
enum class OptimizeVerdict {
  Right,           // taken; redraw
  AllPotentials,   // the last potential: estimates are due
  CannotYet,       // no basic cell joins it to a known potential yet (no error)
  AlreadyKnown,    // no error
  WrongPotential,
  BasicCell,       // a basic cell chosen to enter
  NotNegative,
  NotOptimal,
  Optimal,         // declared rightly: the exercise is over
  CycleStarted,    // entering cell chosen: its cycle is to be marked
  NotOnCycle,
  OutOfOrder,
  AlreadyMarked,   // no error
  CycleClosed,     // every cell marked: θ is due
  WrongTheta,
  ChooseLeaving,   // θ right, and several minus cells reach 0
  WrongLeaving,
  Shifted,         // the plan is shifted: the next iteration starts
};
bool CountsError(OptimizeVerdict v);

// The cursor reaches the headers: row 0 the column headers, column 0 the row headers.
struct OptimizeRun : ImproveRun {
  OptimizeStep Step = OptimizeStep::Potentials;
  transport::Potentials Known = transport::StartPotentials();
};

struct OptimizeState {
  bool Wanted = false;               // the teacher's setting or the switch
  TransportProblem Finished;         // the plan of the last finished initial-plan exercise
  std::string_view FinishedMethod;   // its method's key; empty: none finished
  transport::Cost OptimalCost;
  TransportProblem Started;          // the plan the exercise started from, basic zeros in
  OptimizeRun Run;
};

OptimizeState& Optimize();

// [Trainer] Optimize=Yes or /OPT.
bool OptimizeWantedBy(std::string_view setting, bool optSwitch);
void ReadOptimizeSetting();
// After an initial-plan exercise: a finished plan is kept for the potentials.
void NoteInitialPlan(const PlanMethod& method);
// The plan the exercise starts from: the last finished one, else the own plan of the method
// that ran last on the problem in Transport().
void TakeOptimizePlan(TransportProblem& p, const PlanMethod* last);

OptimizeAction OptimizeActionOf(const OptimizeRun& run, KeyCode key);
OptimizeVerdict EnterPotential(const TransportProblem& p, OptimizeRun& run, transport::Cost value);
OptimizeVerdict PickOptimizeCell(TransportProblem& p, OptimizeRun& run);
OptimizeVerdict DeclareOptimal(const TransportProblem& p, OptimizeRun& run);
OptimizeVerdict EnterTheta(TransportProblem& p, OptimizeRun& run, int value);

ShortString NewCostText(transport::Cost cost);
// A cell picked to enter whose estimate is not negative; the estimate is named when it holds M,
// where its sign is easily misread.
ShortString NotNegativeText(transport::Cost estimate);
ShortString PotentialPrompt(const OptimizeRun& run);

// The exercise on screen, from its start event and greeting to its end event; self is its
// line of the improvement table.
void RunOptimize(const ImproveMethod& self, const PlanMethod* last);
