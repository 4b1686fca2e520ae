#pragma once
// Vogel's approximation: each step the student first types the penalties of the open rows
// and columns at their headers (the difference of the two least open costs of the line; one
// open cell left: its cost), at the first step every one, later only those that changed;
// then ships into a least-cost open cell of a line with the largest penalty (ties: any), the
// largest quantity it can take. The rule is the transport library's; this unit asks it,
// keeps what the headers show and words the answers. Every step is a plain function of the
// problem and the run, so a demonstration can walk them as the exercise does.
#include <cstdint>
#include <optional>
#include <vector>

#include "services/shortstr.h"
#include "trainer/problem.h"
#include "trainer/rules.h"
#include "trainer/texts.h"
#include "transport/cost.h"
#include "transport/vogel.h"

inline constexpr TextRef kVogelTitle{TextId::VogelTitle};
inline constexpr TextRef kVogelGreeting{TextId::VogelGreeting};

// The penalties of the open lines now.
transport::Penalties VogelPenalties(const TransportProblem& p);
// A header's line: row 0 is column `column`'s header, column 0 row `row`'s.
transport::TableLine HeaderLine(int row, int column);
// "A2", "B3": the name of a header's line.
ShortString HeaderLineName(int row, int column);
// The penalty of a header's line now; none when the line is closed.
std::optional<transport::Cost> PenaltyAt(const TransportProblem& p, int row, int column);
// How it comes about: "5-2=3", or "4" when the line has one open cell left; empty when closed.
ShortString PenaltySum(const TransportProblem& p, int row, int column);
// The line is open and its penalty is not the one last typed: it is to be typed now.
bool PenaltyBlank(const TransportProblem& p, const PlanRun& run, int row, int column);
// Every header whose penalty is to be typed, rows first; empty when the cell is due.
std::vector<PlanCell> BlankPenalties(const TransportProblem& p, const PlanRun& run);
// A typed penalty at a blank header: a right one is shown from now on, a wrong one counted.
HeaderVerdict EnterPenalty(const TransportProblem& p, PlanRun& run, int row, int column, transport::Cost value);
// What a header shows: "(3)", "(?)" while blank, nothing for a closed line.
ShortString PenaltyNote(const TransportProblem& p, const PlanRun& run, int row, int column);

// The due cells, row by row; empty when the plan is complete.
std::vector<PlanCell> VogelCells(const TransportProblem& p);
bool IsVogelCell(const TransportProblem& p, int row, int column);
// Why a cell that is not due is wrong: its row closed, its column closed, neither of its
// lines of the largest penalty, or a cheaper open cell in the line that is.
CellFault VogelCellFault(const TransportProblem& p, int row, int column);
// The method's own plan on the problem as generated: every step at the first due cell row
// by row. Stocks and demands end at 0 as after a finished exercise.
void VogelOwnPlan(TransportProblem& p);

// --- The exercise's rules --------------------------------------------------------------------

bool VogelCellDue(const TransportProblem& p, const PlanRun& run);
// The error shape comes at the same count as in double preference.
WrongCellVerdict VogelWrongCell(const TransportProblem& p, PlanRun& run);
// At the cursor's cell: only the largest quantity is right, as in minimal element.
AnswerVerdict VogelAnswer(TransportProblem& p, PlanRun& run, int16_t answer, bool aborted);
bool VogelDone(const TransportProblem& p, const PlanRun& run);
// F2: while penalties are blank, each of them worked out; then the largest penalty, its
// lines and the due cells with their quantities.
ShortString VogelHint(const TransportProblem& p, const PlanRun& run);
// With Explain=Yes: "Верно: A3/B1 - штраф A3 = 10, стоимость 6" (a line of the largest penalty).
ShortString VogelExplain(const TransportProblem& p, const PlanRun& run);

// At the cursor's header.
bool VogelHeaderDue(const TransportProblem& p, const PlanRun& run);
bool VogelPenaltiesPending(const TransportProblem& p, const PlanRun& run);
// "Штраф строки A1 =".
ShortString VogelPenaltyPrompt(const PlanRun& run);
HeaderVerdict VogelPenaltyAnswer(const TransportProblem& p, PlanRun& run, transport::Cost value);
// "Верно: 5-2=3", "Верно: 4 - одна открытая клетка".
ShortString VogelPenaltyExplain(const TransportProblem& p, const PlanRun& run);
// Already known, or a closed line.
ShortString VogelPenaltyNotDue(const TransportProblem& p, const PlanRun& run);
ShortString VogelHeaderNote(const TransportProblem& p, const PlanRun& run, int row, int column);
// The characters of the widest penalty the problem can give (a penalty is at most the
// largest cost; with M it is written as M-terms are).
uint8_t WidestPenalty(const TransportProblem& p);

inline constexpr HeaderRules kVogelHeaderRules = {
    VogelHeaderNote,     VogelHeaderDue,      VogelPenaltiesPending, VogelPenaltyPrompt,
    VogelPenaltyAnswer,  VogelPenaltyExplain, VogelPenaltyNotDue,    WidestPenalty,
    TextId::WrongPenaltyText, TextId::PenaltiesFirstText,
};

inline constexpr MethodRules kVogelRules = {
    VogelCellDue, VogelWrongCell, VogelAnswer, VogelDone, VogelHint, VogelExplain, &kVogelHeaderRules,
};
