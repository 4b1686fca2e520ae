#pragma once
// Russell's approximation: at each step the student ships into an open cell of the least
// estimate c - u - v, where u and v are the largest open costs of its row and of its column
// (any such cell when several tie), the largest quantity it can take. The rule is the
// transport library's; this unit asks it and words its answers.
#include <string_view>
#include <vector>

#include "services/shortstr.h"
#include "trainer/problem.h"
#include "trainer/rules.h"
#include "trainer/texts.h"

inline constexpr TextRef kRussellTitle{TextId::RussellTitle};
inline constexpr TextRef kRussellGreeting{TextId::RussellGreeting};

// A due cell and how its estimate comes about.
struct RussellCell {
  PlanCell cell;
  ShortString cost, rowLargest, columnLargest, estimate;  // as the table writes costs
};

// Every due cell, row by row; empty when the plan is complete.
std::vector<PlanCell> RussellCells(const TransportProblem& p);
// The same with their estimates.
std::vector<RussellCell> RussellEstimates(const TransportProblem& p);
bool IsRussellCell(const TransportProblem& p, int row, int column);
// The method's own plan on the problem as generated: every step at the first due cell row
// by row. Stocks and demands end at 0 as after a finished exercise.
void RussellOwnPlan(TransportProblem& p);

// --- The exercise's rules --------------------------------------------------------------------

bool RussellCellDue(const TransportProblem& p, const PlanRun& run);
// Its row closed, its column closed, or not the least estimate; the error shape comes at the
// same count as in double preference.
WrongCellVerdict RussellWrongCell(const TransportProblem& p, PlanRun& run);
// At the cursor's cell: only the largest quantity is right, as in minimal element.
AnswerVerdict RussellAnswer(TransportProblem& p, PlanRun& run, int16_t answer, bool aborted);
bool RussellDone(const TransportProblem& p, const PlanRun& run);
// F2: what the estimate is, then each due cell with its estimate worked out and its quantity.
ShortString RussellHint(const TransportProblem& p, const PlanRun& run);
// With Explain=Yes: "Верно: A4/B5 - оценка 1-8-7=-14".
ShortString RussellExplain(const TransportProblem& p, const PlanRun& run);

inline constexpr MethodRules kRussellRules = {
    RussellCellDue, RussellWrongCell, RussellAnswer, RussellDone, RussellHint, RussellExplain,
};
