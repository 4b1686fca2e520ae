#pragma once
// What the trainer tells a student beyond "wrong", as far as every method shares it: the
// names of cells, the cost of a plan, whether it is degenerate, why a quantity is the
// largest, and the lines the hints and explanations of the methods are made of. All are
// texts built from the problem alone, so the exercises only show them.
#include <cstdint>
#include <string_view>
#include <vector>

#include "services/shortstr.h"
#include "trainer/problem.h"
#include "trainer/texts.h"
#include "transport/cost.h"

inline constexpr TextRef kHintTitle{TextId::HintTitle};
// The most due cells a hint lists one by one; the rest are counted.
inline constexpr int kHintCellsMax = 5;

// Decimal without blanks: 0, -25.
ShortString NumberText(int32_t value);
// A row, a column and a cell as the table labels them: "A2", "B1", "A2/B1".
ShortString RowName(int row);
ShortString ColumnName(int column);
ShortString CellName(int row, int column);

// --- Cost and degeneracy ------------------------------------------------------------------------

// Filled cells (a placed quantity, 0 included) and the m + n − 1 a non-degenerate plan has.
int FilledCellCount(const TransportProblem& p);
int NeededCellCount(const TransportProblem& p);
bool PlanIsDegenerate(const TransportProblem& p);
// A plan's cost as the boxes show it: "410", "152535"; with prohibited routes "M·q + …",
// such as "50M + 1230", "M + 5", "20M".
ShortString PlanCostFigure(transport::Cost cost);
// "Стоимость плана: 410".
ShortString PlanCostText(const TransportProblem& p);
// What the plan ships on prohibited routes: "По запрещённым маршрутам (M): 50"; empty when
// nothing.
ShortString ProhibitedRouteText(const TransportProblem& p);
// The words after a number of filled cells, agreed with it: " заполненная клетка из ".
std::string_view FilledCellsWords(int n);
// "План вырожденный: 8 заполненных клеток из 9"; empty for a plan that is not degenerate.
ShortString DegeneracyText(const TransportProblem& p);

// --- What hints and explanations are made of ----------------------------------------------------

// Why the largest quantity of a cell is what it is: "остаток запасов A2", "остаток заявки
// B1", or both when they are equal.
ShortString QuantityReason(const TransportProblem& p, int row, int column);
// The due cells one a line with their quantities, the ones past kHintCellsMax counted.
ShortString DueCellLines(const TransportProblem& p, const std::vector<PlanCell>& cells);
// "Верно: A1/B1 - why", "Верно: A1/B1 (и еще 2) - why" when several cells are right; empty
// when none is (nothing is due any more).
ShortString CellsExplain(const std::vector<PlanCell>& cells, std::string_view why);
// A wrong quantity at a right cell: "Верно: 10 - остаток запасов A2".
ShortString QuantityExplain(const TransportProblem& p, int row, int column);
// A box text with the explanation as its last line; the text alone when the line is empty.
ShortString WithExplainLine(std::string_view text, std::string_view line);
