#pragma once
// The minimal-element method: at each step the student ships into an open cell whose cost is
// the smallest of all open cells (every one of them is right when several tie), the largest
// quantity it can take. Its decisions are plain functions of the problem, as those of the
// other two methods.
#include <string_view>
#include <vector>

#include "services/shortstr.h"
#include "trainer/doublepref.h"
#include "trainer/problem.h"
#include "trainer/rules.h"
#include "trainer/texts.h"

inline constexpr TextRef kMinimalElementTitle{TextId::MinimalElementTitle};
inline constexpr TextRef kMinimalElementGreeting{TextId::MinimalElementGreeting};

// The smallest cost among the open cells; -1 when no cell is open.
transport::Cost SmallestOpenCost(const TransportProblem& p);
// Open, and no open cell of the whole table is cheaper (ties pass).
bool IsMinimalElement(const TransportProblem& p, int row, int column);
// Every cell that is due now, row by row; empty when the plan is complete.
std::vector<PlanCell> MinimalElementCells(const TransportProblem& p);
// The plan is complete when all demands are met or all stocks are shipped.
bool MinimalElementComplete(const TransportProblem& p);
// Places the largest quantity at a due cell; false, nothing changed, at any other cell.
bool PlaceMinimalElement(TransportProblem& p, int row, int column);
// The method's own plan on the problem as generated: every step at the first due cell row
// by row. Stocks and demands end at 0 as after a finished exercise.
void MinimalElementOwnPlan(TransportProblem& p);

// --- The exercise's rules --------------------------------------------------------------------

bool MinimalElementCellDue(const TransportProblem& p, const PlanRun& run);
// At the cursor's cell: only the largest quantity is right; too much, too little and more
// than the stock are errors.
AnswerVerdict MinimalElementAnswer(TransportProblem& p, PlanRun& run, int16_t answer, bool aborted);
bool MinimalElementDone(const TransportProblem& p, const PlanRun& run);
ShortString MinimalElementRunHint(const TransportProblem& p, const PlanRun& run);
ShortString MinimalElementRunExplain(const TransportProblem& p, const PlanRun& run);

// A wrong cell is judged as in double preference: its row closed, its column closed, or not
// the cheapest, with the error shape at the same count.
inline constexpr MethodRules kMinimalElementRules = {
    MinimalElementCellDue, DoublePreferenceWrongCell, MinimalElementAnswer,
    MinimalElementDone,    MinimalElementRunHint,     MinimalElementRunExplain,
};

// The F2 hint: the smallest open cost and its cells with their quantities.
ShortString MinimalElementHint(const TransportProblem& p);
// With Explain=Yes: "Верно: A3/B1 - наименьшая стоимость 1".
ShortString MinimalElementCellExplain(const TransportProblem& p);
