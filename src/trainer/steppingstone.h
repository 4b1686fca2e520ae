#pragma once
// The stepping-stone exercise ("распределительный метод"): a finished plan improved by hand to
// the optimum without potentials. Each iteration the student evaluates empty cells in any
// order (the cell, its loop marked cell by cell, the loop's net cost change), lets a cell of
// negative change enter (θ and the leaving cell as in the potentials) or declares the plan
// optimal with F9 once every empty cell is evaluated and none is negative. The decisions are
// plain functions over the problem and the run, the mathematics is the transport library's;
// StoneRightMove says what a right step is now, for the hint and for anyone who shows one.
#include <cstdint>
#include <optional>
#include <vector>

#include "input/kbdevents.h"
#include "services/shortstr.h"
#include "trainer/improve.h"
#include "trainer/problem.h"
#include "trainer/rules.h"
#include "trainer/texts.h"
#include "transport/basis.h"
#include "transport/cost.h"
#include "transport/problem.h"

inline constexpr TextRef kStoneTitle{TextId::StoneTitle};

// Where an iteration stands.
enum class StoneStep {
  Evaluate,  // an empty cell to evaluate, an evaluated negative one to enter, or F9
  Loop,      // the loop of the cell being evaluated, cell by cell
  Change,    // its net cost change
  Theta,     // the entering cell's θ
  Leaving,   // which of several minus cells at 0 leaves
};

// What a key asks for.
enum class StoneAction {
  None,
  Reselect,        // key 0: bring the main window to the front
  ConfirmStop,     // Esc
  StopSilently,    // Alt-F10
  Hint,            // F2
  PickCell,        // Enter or a digit on a cell: to evaluate, a loop cell, to enter, to leave
  AskChange,       // Enter or a digit while the change is due
  AskTheta,        // Enter or a digit while θ is due
  DeclareOptimal,  // F9 while cells are evaluated
};

// The answer to a step, i.e. the box that follows; the wrong ones count an error.
enum class StoneVerdict {
  Right,            // a loop cell marked; redraw
  LoopStarted,      // an empty cell chosen: its loop is to be marked
  BasicCell,        // a filled cell chosen to evaluate
  AlreadyMarked,    // no error
  NotOnLoop,
  OutOfOrder,
  LoopClosed,       // every loop cell marked: the change is due
  WrongChange,
  Evaluated,        // the change is right and not negative
  NegativeChange,   // the change is right and negative: the cell may enter
  NotNegative,      // an evaluated cell whose change is not negative chosen to enter
  Entering,         // an evaluated negative cell enters: θ is due
  WrongTheta,
  ChooseLeaving,    // θ right, and several minus cells reach 0
  WrongLeaving,
  Shifted,          // the plan is shifted: the next iteration starts
  NotAllEvaluated,  // F9 while an empty cell is not evaluated
  NotOptimal,       // F9 while an evaluated change is negative
  Optimal,          // declared rightly: the exercise is over
};
bool CountsError(StoneVerdict v);

// The cursor stays on the cells; Cycle is the loop of the cell being evaluated or entering.
struct StoneRun : ImproveRun {
  int16_t Hints = 0;
  StoneStep Step = StoneStep::Evaluate;
  // The changes evaluated this iteration, by cell.
  transport::Grid<std::optional<transport::Cost>> Changes;
  PlanCell Evaluating;  // the cell whose loop is marked or entering
};

struct StoneState {
  StoneRun Run;
  TransportProblem Started;  // the plan the exercise started from, basic zeros in
};

StoneState& SteppingStone();

// The change evaluated for a cell this iteration; none when it is not.
std::optional<transport::Cost> StoneChange(const StoneRun& run, int row, int column);
// Every empty cell is evaluated this iteration.
bool AllEvaluated(const TransportProblem& p, const StoneRun& run);

StoneAction StoneActionOf(const StoneRun& run, KeyCode key);
// Enter on the cursor's cell, whatever the step wants of a cell.
StoneVerdict PickStoneCell(TransportProblem& p, StoneRun& run);
StoneVerdict EnterChange(const TransportProblem& p, StoneRun& run, transport::Cost value);
StoneVerdict EnterStoneTheta(TransportProblem& p, StoneRun& run, int value);
StoneVerdict DeclareStoneOptimal(const TransportProblem& p, StoneRun& run);

// A right step from where the run stands: what the hint names and a demonstration does.
struct StoneMove {
  enum class Kind { Evaluate, MarkLoop, Change, Enter, Theta, Leaving, Optimal };
  Kind kind = Kind::Optimal;
  std::vector<PlanCell> cells;  // the cell to evaluate or to enter, the next loop cell(s), the leaving ones
  std::vector<transport::CycleCell> loop;  // Evaluate, Change: the cell's loop
  transport::Cost change;                  // Change, Enter: the loop's net change
  int32_t theta = 0;                       // Theta
};
StoneMove StoneRightMove(const TransportProblem& p, const StoneRun& run);

// "3-2+4-5=0": the loop's + costs and − costs in its order, and their sum.
ShortString ChangeSumText(const TransportProblem& p, const std::vector<transport::CycleCell>& loop);
// "A1/B3+ A1/B1- A2/B1+ A2/B3-".
ShortString LoopText(const std::vector<transport::CycleCell>& loop);
// The F2 hint and the Explain line of a wrong step, from the right move.
ShortString StoneHint(const TransportProblem& p, const StoneRun& run);
ShortString StoneExplain(const TransportProblem& p, const StoneRun& run, StoneVerdict v);
ShortString ChangePrompt(const StoneRun& run);

// The method's own plan: the optimum the stepping stone reaches from the plan given.
void StoneOptimum(TransportProblem& p);

// The exercise on screen, from its start event and greeting to its end event; self is its
// line of the improvement table.
void RunSteppingStone(const ImproveMethod& self, const PlanMethod* last);
