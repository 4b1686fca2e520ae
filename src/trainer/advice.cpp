/*
 * Turns the state of a transport problem into Russian texts: cost, degeneracy, F2 hints and the
 * explanation of a right answer. The hints and explanations find the due cells first, then join
 * cell names, quantities and reasons taken from the same p. Nothing here changes p or keeps state
 * between calls. The quantity and reason texts read the stocks and demands still left, so they
 * must be built before the answer is placed.
 */
#include "trainer/advice.h"

#include <vector>

#include "trainer/minelement.h"
#include "trainer/potentials.h"
#include "trainer/prompts.h"
#include "trainer/tableview.h"

namespace {

ShortString RowName(int row) { return ShortString(kTextRowPrefix) + NumberText(row).view(); }
ShortString ColumnName(int column) { return ShortString(kTextColumnPrefix) + NumberText(column).view(); }

// Russian agrees the words with the number: 1 (21, 31 ...), 2-4 (22-24 ...), the rest.
std::string_view FilledCellsWords(int n) {
  // The last two digits are needed to catch the teens: 21 takes the singular, but 11 and 111 end
  // in 1 and still take the last form, as do 12 to 14.
  const int tens = n % 100, units = n % 10;
  if (units == 1 && tens != 11) return " заполненная клетка из "_cp;
  if (units >= 2 && units <= 4 && (tens < 12 || tens > 14)) return " заполненные клетки из "_cp;
  return " заполненных клеток из "_cp;
}

// Row by row from the top and left to right, so the front cell, which CellsExplain names, is the
// topmost and then the leftmost one.
std::vector<PlanCell> CrossMinimumCells(const TransportProblem& p) {
  std::vector<PlanCell> cells;
  for (int r = 1; r <= p.SupplierCount; ++r)
    for (int c = 1; c <= p.ConsumerCount; ++c)
      if (IsCrossMinimum(p, r, c)) cells.push_back({r, c});
  return cells;
}

// The due cells one a line with their quantities, the ones past the limit counted.
ShortString DueCellLines(const TransportProblem& p, const std::vector<PlanCell>& cells) {
  // Each line begins with its break, so the text can be joined straight to a heading, and no cells
  // give an empty string. With kHintCellsMax at 5, seven cells give five lines and then a count of
  // 7 - 5 = 2.
  ShortString s;
  int listed = 0;
  for (const PlanCell& cell : cells) {
    if (listed == kHintCellsMax) {
      s += "\rи еще "_cp;
      s += NumberText(static_cast<int32_t>(cells.size()) - listed).view();
      break;
    }
    s += '\r';
    s += CellName(cell.row, cell.column).view();
    s += " - перевезти "_cp;
    s += NumberText(LargestQuantity(p, cell.row, cell.column)).view();
    ++listed;
  }
  return s;
}

// "Верно: A1/B1 - why", "Верно: A1/B1 (и еще 2) - why" when several cells are right.
ShortString CellsExplain(const std::vector<PlanCell>& cells, std::string_view why) {
  if (cells.empty()) return {};
  ShortString s = ShortString("Верно: "_cp) + CellName(cells.front().row, cells.front().column).view();
  if (cells.size() > 1) {
    s += " (и еще "_cp;
    s += NumberText(static_cast<int32_t>(cells.size()) - 1).view();
    s += ')';
  }
  s += " - ";
  s += why;
  return s;
}

}  // namespace

ShortString CellName(int row, int column) { return RowName(row) + "/" + ColumnName(column).view(); }

int FilledCellCount(const TransportProblem& p) { return BasicCellCount(p); }

int NeededCellCount(const TransportProblem& p) { return p.SupplierCount + p.ConsumerCount - 1; }

// Means degeneracy only for a finished plan, since an unfinished one can have too few cells as
// well. With 4 suppliers and 6 consumers 4 + 6 - 1 = 9 cells are needed, so 8 are too few.
bool PlanIsDegenerate(const TransportProblem& p) { return FilledCellCount(p) < NeededCellCount(p); }

ShortString PlanCostText(const TransportProblem& p) {
  return ShortString("Стоимость плана: "_cp) + NumberText(PlanCost(p)).view();
}

ShortString DegeneracyText(const TransportProblem& p) {
  if (!PlanIsDegenerate(p)) return {};
  const int filled = FilledCellCount(p);
  return ShortString("План вырожденный: "_cp) + NumberText(filled).view() + FilledCellsWords(filled) +
         NumberText(NeededCellCount(p)).view();
}

ShortString NorthWestReason(const TransportProblem& p, int dueRow, int dueColumn) {
  // The step before the due cell lies above it, left of it or diagonally: the north-west
  // path only goes down and right.
  if (dueRow > 1 && p.Plan[dueRow - 1][dueColumn] != kNoPlan)
    return ShortString("запасы "_cp) + RowName(dueRow - 1).view() + " исчерпаны"_cp;
  if (dueColumn > 1 && p.Plan[dueRow][dueColumn - 1] != kNoPlan)
    return ShortString("заявка "_cp) + ColumnName(dueColumn - 1).view() + " выполнена"_cp;
  // Neither neighbour holds a quantity, so the step came diagonally: for A2/B2 row A1 and column
  // B1 ran out together.
  if (dueRow > 1 && dueColumn > 1)
    return RowName(dueRow - 1) + " и "_cp + ColumnName(dueColumn - 1).view() + " исчерпаны"_cp;
  return ShortString("угол таблицы"_cp);
}

ShortString QuantityReason(const TransportProblem& p, int row, int column) {
  // With 10 left in the row and 25 wanted by the column, the row's remainder sets the limit; once
  // the quantity is placed, this comparison would no longer explain it.
  if (p.Stock[row] < p.Demand[column]) return ShortString("остаток запасов "_cp) + RowName(row).view();
  if (p.Demand[column] < p.Stock[row]) return ShortString("остаток заявки "_cp) + ColumnName(column).view();
  return ShortString("остаток запасов "_cp) + RowName(row).view() + " и заявки "_cp + ColumnName(column).view();
}

ShortString NorthWestHint(const TransportProblem& p, int dueRow, int dueColumn) {
  return ShortString("Северо-западный угол\rтого, что осталось: "_cp) + CellName(dueRow, dueColumn).view() + "\r(" +
         NorthWestReason(p, dueRow, dueColumn).view() + ")\rПеревезти: "_cp +
         NumberText(LargestQuantity(p, dueRow, dueColumn)).view() + "\r(" +
         QuantityReason(p, dueRow, dueColumn).view() + ")";
}

ShortString DoublePreferenceHint(const TransportProblem& p) {
  return ShortString("Дешевле всех и в строке,\rи в столбце:"_cp) + DueCellLines(p, CrossMinimumCells(p)).view();
}

ShortString MinimalElementHint(const TransportProblem& p) {
  return ShortString("Наименьшая стоимость\rсреди открытых клеток: "_cp) + NumberText(SmallestOpenCost(p)).view() +
         DueCellLines(p, MinimalElementCells(p)).view();
}

ShortString NorthWestCellExplain(const TransportProblem& p, int dueRow, int dueColumn) {
  return CellsExplain({{dueRow, dueColumn}}, NorthWestReason(p, dueRow, dueColumn).view());
}

ShortString DoublePreferenceCellExplain(const TransportProblem& p) {
  return CellsExplain(CrossMinimumCells(p), "минимум строки и столбца"_cp);
}

ShortString MinimalElementCellExplain(const TransportProblem& p) {
  // The cost text is built even when no cell is due; CellsExplain then drops it and returns an
  // empty string.
  return CellsExplain(MinimalElementCells(p),
                      ShortString("наименьшая стоимость "_cp) + NumberText(SmallestOpenCost(p)).view());
}

ShortString QuantityExplain(const TransportProblem& p, int row, int column) {
  return ShortString("Верно: "_cp) + NumberText(LargestQuantity(p, row, column)).view() + " - " +
         QuantityReason(p, row, column).view();
}

ShortString WithExplainLine(std::string_view text, std::string_view line) {
  ShortString s(text);
  if (line.empty()) return s;
  s += '\r';
  s += line;
  return s;
}
