#pragma once
// The north-west corner method: the due cell starts in the corner and moves right when its
// column's demand is met, down when its row's stock is used up; only the due cell may be
// filled, and only with the largest quantity it can take.
#include <cstdint>
#include <optional>
#include <string_view>

#include "services/shortstr.h"
#include "trainer/problem.h"
#include "trainer/rules.h"
#include "trainer/texts.h"

inline constexpr TextRef kNorthWestTitle{TextId::NorthWestTitle};
inline constexpr TextRef kNorthWestGreeting{TextId::NorthWestGreeting};
// From this many errors on, every wrong cell selects the error shape.
inline constexpr int16_t kNorthWestShapeErrors = 10;

// The corner of what is still open; none when the plan is complete.
std::optional<PlanCell> NorthWestDueCell(const TransportProblem& p);
bool NorthWestCellDue(const TransportProblem& p, const PlanRun& run);
// A cell left of or above the due one lies in a row or column already done.
WrongCellVerdict NorthWestWrongCell(const TransportProblem& p, PlanRun& run);
// At the due cell: a right quantity is placed and moves the due cell, any other is an error.
AnswerVerdict NorthWestAnswer(TransportProblem& p, PlanRun& run, int16_t answer, bool aborted);
// Complete when nothing is open any more.
bool NorthWestComplete(const TransportProblem& p, const PlanRun& run);
ShortString NorthWestRunHint(const TransportProblem& p, const PlanRun& run);
ShortString NorthWestRunExplain(const TransportProblem& p, const PlanRun& run);

inline constexpr MethodRules kNorthWestRules = {
    NorthWestCellDue, NorthWestWrongCell, NorthWestAnswer, NorthWestComplete, NorthWestRunHint, NorthWestRunExplain,
};

// The method's own plan on the problem as generated: the plan emptied, then every step taken
// right at the due cell. Stocks and demands end at 0 as after a finished exercise.
void NorthWestOwnPlan(TransportProblem& p);

// Why the north-west cell is where it is: the table's corner at the start, else what the
// step before it used up ("запасы A1 исчерпаны", "заявка B1 выполнена", or both).
ShortString NorthWestReason(const TransportProblem& p, int dueRow, int dueColumn);
// The F2 hint: the due cell, why, and how much it takes.
ShortString NorthWestHint(const TransportProblem& p, int dueRow, int dueColumn);
// With Explain=Yes: "Верно: A2/B2 - why".
ShortString NorthWestCellExplain(const TransportProblem& p, int dueRow, int dueColumn);
