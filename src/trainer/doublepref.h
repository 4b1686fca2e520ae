#pragma once
// The double-preference method: the student picks the cell; a cell is right when it is open
// and no open cell of its row or column is cheaper, and it always gets the largest quantity
// it can take.
#include <cstdint>
#include <string_view>
#include <vector>

#include "services/shortstr.h"
#include "trainer/problem.h"
#include "trainer/rules.h"
#include "trainer/texts.h"

inline constexpr TextRef kDoublePreferenceTitle{TextId::DoublePreferenceTitle};
inline constexpr TextRef kDoublePreferenceGreeting{TextId::DoublePreferenceGreeting};
// Here the error shape comes at exactly this many errors, by a wrong cell only.
inline constexpr int16_t kDoublePreferenceShapeErrors = 9;

bool DoublePreferenceCellDue(const TransportProblem& p, const PlanRun& run);
// Why the cursor's cell is wrong: its row closed, its column closed, or not the cheapest.
WrongCellVerdict DoublePreferenceWrongCell(const TransportProblem& p, PlanRun& run);
// At the cursor's cell: too much is an error; a right or too small answer places the
// largest possible quantity (a too small one notes it in RaisedTo, to be told).
AnswerVerdict DoublePreferenceAnswer(TransportProblem& p, PlanRun& run, int16_t answer, bool aborted);
// The plan is complete when all demands are met or all stocks are shipped.
bool DoublePreferenceComplete(const TransportProblem& p, const PlanRun& run);
ShortString DoublePreferenceRunHint(const TransportProblem& p, const PlanRun& run);
ShortString DoublePreferenceRunExplain(const TransportProblem& p, const PlanRun& run);

inline constexpr MethodRules kDoublePreferenceRules = {
    DoublePreferenceCellDue,  DoublePreferenceWrongCell, DoublePreferenceAnswer, DoublePreferenceComplete,
    DoublePreferenceRunHint, DoublePreferenceRunExplain,
};

// The method's own plan on the problem as generated: the plan emptied, then every step at
// the first cross-minimum row by row. Stocks and demands end at 0 as after a finished
// exercise.
void DoublePreferenceOwnPlan(TransportProblem& p);

// Open, and no open cell of its row or its column is cheaper (ties pass).
bool IsCrossMinimum(const TransportProblem& p, int row, int column);
// Every cross-minimum cell, row by row.
std::vector<PlanCell> CrossMinimumCells(const TransportProblem& p);
// The F2 hint: the cross-minimum cells with their quantities.
ShortString DoublePreferenceHint(const TransportProblem& p);
// With Explain=Yes: "Верно: A1/B2 (и еще 2) - минимум строки и столбца".
ShortString DoublePreferenceCellExplain(const TransportProblem& p);
