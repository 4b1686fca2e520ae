#pragma once
// What the trainer tells a student beyond "wrong": the cost of a plan, whether it is
// degenerate, the F2 hint of each method (which cell is due, why, and how much it takes) and
// the one line an error box adds with [Trainer] Explain=Yes. All are texts built from the
// problem alone, so the exercises only show them.
#include <string_view>

#include "services/shortstr.h"
#include "trainer/problem.h"

inline constexpr std::string_view kHintTitle = "Подсказка"_cp;
// The most due cells a hint lists one by one; the rest are counted.
inline constexpr int kHintCellsMax = 5;

// A cell as the table labels its row and column: "A2/B1".
ShortString CellName(int row, int column);

// --- Cost and degeneracy ------------------------------------------------------------------------

// Filled cells (a placed quantity, 0 included) and the m + n − 1 a non-degenerate plan has.
int FilledCellCount(const TransportProblem& p);
int NeededCellCount(const TransportProblem& p);
bool PlanIsDegenerate(const TransportProblem& p);
// "Стоимость плана: 410".
ShortString PlanCostText(const TransportProblem& p);
// "План вырожденный: 8 заполненных клеток из 9"; empty for a plan that is not degenerate.
ShortString DegeneracyText(const TransportProblem& p);

// --- Why a cell and a quantity -----------------------------------------------------------------

// Why the north-west cell is where it is: the table's corner at the start, else what the
// step before it used up ("запасы A1 исчерпаны", "заявка B1 выполнена", or both).
ShortString NorthWestReason(const TransportProblem& p, int dueRow, int dueColumn);
// Why the largest quantity of a cell is what it is: "остаток запасов A2", "остаток заявки
// B1", or both when they are equal.
ShortString QuantityReason(const TransportProblem& p, int row, int column);

// --- Hints (F2) ---------------------------------------------------------------------------------

ShortString NorthWestHint(const TransportProblem& p, int dueRow, int dueColumn);
ShortString DoublePreferenceHint(const TransportProblem& p);
ShortString MinimalElementHint(const TransportProblem& p);

// --- Explanations (Explain=Yes) ---------------------------------------------------------------
// Each is one line, "Верно: ..." and why; empty when nothing is due any more.

ShortString NorthWestCellExplain(const TransportProblem& p, int dueRow, int dueColumn);
ShortString DoublePreferenceCellExplain(const TransportProblem& p);
ShortString MinimalElementCellExplain(const TransportProblem& p);
// A wrong quantity at a right cell: "Верно: 10 - остаток запасов A2".
ShortString QuantityExplain(const TransportProblem& p, int row, int column);
// A box text with the explanation as its last line; the text alone when the line is empty.
ShortString WithExplainLine(std::string_view text, std::string_view line);
