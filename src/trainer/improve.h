#pragma once
// What the two improvement exercises share (the potentials and the stepping stone): the walk
// of the entering cell's cycle cell by cell, θ and the leaving cell, and on screen the
// cycle's marks, the highlight that follows the cursor, the key loop and the number prompt.
// Each exercise keeps its own run, which begins with an ImproveRun.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "input/kbdevents.h"
#include "services/shortstr.h"
#include "trainer/problem.h"
#include "trainer/rules.h"
#include "trainer/tableview.h"
#include "trainer/texts.h"
#include "transport/basis.h"
#include "transport/cost.h"

inline constexpr TextRef kBasicZerosText{TextId::BasicZerosText};

// What both exercises keep of their run: the cursor, the counts, the cycle being walked.
struct ImproveRun {
  int16_t CursorRow = 1, CursorColumn = 1;  // with headers, row 0: the column headers, column 0: the row headers
  int16_t DrawnRow = -1, DrawnColumn = -1;  // -1: no highlight drawn
  int16_t Errors = 0;
  int16_t Iterations = 0;
  std::vector<transport::CycleCell> Cycle;  // the entering cell's cycle, in the direction being marked
  int Marked = 0;                           // cells of Cycle marked so far
};

// How the next cell of the cycle came out; each exercise says it in its own words.
enum class CycleWalk { Marked, Closed, AlreadyMarked, OutOfOrder, NotOnCycle };
// The next cell of the cycle, in the order the student walks it; the second cell chooses the
// way round.
CycleWalk WalkCycle(ImproveRun& run, PlanCell cell);
// The sign of a marked cycle cell: '+', '-', or 0 when the cell is not marked.
char CycleMark(const ImproveRun& run, int row, int column);

// How θ came out: wrong (an error counted), right with several minus cells at 0 (the student
// chooses the leaving one), or right with one (the plan shifted).
enum class ThetaOutcome { Wrong, ChooseLeaving, Shifted };
// A shift moves θ round the cycle, empties the leaving cell and begins the next iteration:
// one more counted, the cycle gone; what else a new iteration clears is the exercise's.
ThetaOutcome TakeTheta(TransportProblem& p, ImproveRun& run, int value);
// The cell chosen among several minus cells at 0: true when it is one of them (the plan
// shifted), false when it may not leave (no error counted here).
bool TakeLeaving(TransportProblem& p, ImproveRun& run, PlanCell cell);

// The optimum's box: its head, the cost and the iterations; an optimum with M says the
// problem has no plan without a prohibited route.
ShortString OptimalVerdictText(transport::Cost cost, int iterations, TextId head = TextId::OptimalHead);

// ---- on screen ----

// The start of an improvement exercise on the plan in p: its basic zeros put in (started
// gets that plan), the start event, the table shown by show, the greeting or the
// demonstration offered, the box that says zeros were added. No basic plan: nothing shown
// (the exercises only build plans without a cycle).
enum class ImproveStart { NoBasicPlan, DemonstrationOnly, Solve };
ImproveStart StartImprovement(const MethodInfo& self, std::string_view title, std::string_view greeting,
                              TransportProblem& p, TransportProblem& started, void (*show)());
// The optimum reached: the end event (first, so that Alt-X in a box loses no record), its
// box, the verdict beside the optimum the method itself reaches from the same start
// (another optimum is no error).
void FinishImprovement(const MethodInfo& self, std::string_view title, std::string_view optimalText,
                       std::string_view verdict, const TransportProblem& p, const TransportProblem& started,
                       int16_t errors);

// The marks of the cycle in their cells, beside the cell's number.
void DrawCycleMarks(const TableLayout& t, const TransportProblem& p, const TableFont& font, const ImproveRun& run);
// The highlight follows the cursor over the cells (and the headers).
void FollowImproveCursor(ImproveRun& run);
// The next key that is not a cursor move, the highlight kept on the cursor; a click on a cell
// takes the cursor there and is Enter. With headers the cursor and a click reach the row and
// column headers too.
KeyCode NextImproveKey(ImproveRun& run, bool headers);
inline constexpr KeyCode kKeyMinus = '-';
// A number's prompt (θ's, a net change's), started by a digit key as the quantities are or
// by a minus; none when the student gave it up (a box says so).
std::optional<int> AskImproveNumber(std::string_view title, std::string_view prompt, KeyCode key);
// A value with M on a problem with prohibited routes, started by the key that opened it (a
// digit, a minus or M), else empty: after a 0 there, M-3 would read 0M-3. None when given up.
std::optional<transport::Cost> AskImproveCost(std::string_view title, std::string_view prompt, KeyCode key);
