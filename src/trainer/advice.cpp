/*
 * Turns the state of a transport problem into the short texts that hints and explanations show.
 * Small builders for numbers and cell names feed the longer ones, while costs, counts and largest
 * quantities come from the transport and bridge functions. Nothing here changes the problem.
 * Several builders return an empty text when there is nothing to say, and WithExplainLine then
 * leaves the box text as it is.
 */
#include "trainer/advice.h"

#include <string>

#include "trainer/bridge.h"
#include "trainer/tableview.h"
#include "trainer/texts.h"

ShortString NumberText(int32_t value) { return ShortString(std::to_string(value)); }

ShortString RowName(int row) { return ShortString(kTextRowPrefix) + NumberText(row).view(); }

ShortString ColumnName(int column) { return ShortString(kTextColumnPrefix) + NumberText(column).view(); }

ShortString CellName(int row, int column) { return RowName(row) + "/" + ColumnName(column).view(); }

int FilledCellCount(const TransportProblem& p) { return transport::FilledCellCount(AsProblem(p), AsPlan(p)); }

int NeededCellCount(const TransportProblem& p) { return transport::NeededCellCount(AsProblem(p)); }

bool PlanIsDegenerate(const TransportProblem& p) { return transport::IsDegenerate(AsProblem(p), AsPlan(p)); }

// Without M the figure is the plain units. With M, a coefficient of 1 or -1 is left out and zero
// units add nothing: m 20 with units 0 gives "20M", m 1 with units 5 gives "M + 5".
ShortString PlanCostFigure(transport::Cost cost) {
  if (!cost.HasM()) return NumberText(cost.units);
  ShortString s = cost.m == 1 ? ShortString("M") : cost.m == -1 ? ShortString("-M") : NumberText(cost.m) + "M";
  if (cost.units > 0) s += ShortString(" + ") + NumberText(cost.units).view();
  // The sign is already written as the operator, so the amount is negated; widening it first keeps
  // the lowest 32-bit value from overflowing.
  if (cost.units < 0) s += ShortString(" - ") + std::to_string(-static_cast<int64_t>(cost.units));
  return s;
}

ShortString PlanCostText(const TransportProblem& p) {
  return ShortString(Text(TextId::PlanCostWords)) + PlanCostFigure(PlanCost(p)).view();
}

ShortString ProhibitedRouteText(const TransportProblem& p) {
  // Every cost with M is M alone, so the cost's M count is the quantity on those routes.
  const transport::Cost cost = PlanCost(p);
  if (!cost.HasM()) return {};
  return ShortString(Text(TextId::ProhibitedPlanWords)) + NumberText(cost.m).view();
}

std::string_view FilledCellsWords(int n) {
  // Russian agrees the words with the number: 1 (21, 31 ...), 2-4 (22-24 ...), the rest.
  const int tens = n % 100, units = n % 10;
  if (units == 1 && tens != 11) return Text(TextId::FilledCellOneOf);
  if (units >= 2 && units <= 4 && (tens < 12 || tens > 14)) return Text(TextId::FilledCellsFewOf);
  return Text(TextId::FilledCellsManyOf);
}

ShortString DegeneracyText(const TransportProblem& p) {
  if (!PlanIsDegenerate(p)) return {};
  const int filled = FilledCellCount(p);
  // The words agree with the filled count before them, not with the needed count after them.
  return ShortString(Text(TextId::DegeneratePlanWords)) + NumberText(filled).view() + FilledCellsWords(filled) +
         NumberText(NeededCellCount(p)).view();
}

ShortString QuantityReason(const TransportProblem& p, int row, int column) {
  // The smaller side limits the quantity: stock 10 against demand 25 names the row. Equal sides
  // fail both tests and name both.
  if (p.Stock[row] < p.Demand[column]) return ShortString(Text(TextId::StockLeftWords)) + RowName(row).view();
  if (p.Demand[column] < p.Stock[row]) return ShortString(Text(TextId::DemandLeftWords)) + ColumnName(column).view();
  return ShortString(Text(TextId::StockLeftWords)) + RowName(row).view() + Text(TextId::AndDemandWords) + ColumnName(column).view();
}

ShortString DueCellLines(const TransportProblem& p, const std::vector<PlanCell>& cells) {
  ShortString s;
  int listed = 0;
  for (const PlanCell& cell : cells) {
    // Tested before a cell is added, so exactly five cells get no closing count, while eight give
    // five lines and a count of 3.
    if (listed == kHintCellsMax) {
      s += Text(TextId::AndMoreLine);
      s += NumberText(static_cast<int32_t>(cells.size()) - listed).view();
      break;
    }
    // The break comes before each cell, so the result can follow directly after a heading.
    s += '\r';
    s += CellName(cell.row, cell.column).view();
    s += Text(TextId::ShipWords);
    s += NumberText(LargestQuantity(p, cell.row, cell.column)).view();
    ++listed;
  }
  return s;
}

ShortString CellsExplain(const std::vector<PlanCell>& cells, std::string_view why) {
  if (cells.empty()) return {};
  ShortString s = ShortString(Text(TextId::RightWords)) + CellName(cells.front().row, cells.front().column).view();
  // Only the first cell is named and the others are counted: three cells give a count of 2. The
  // bracket closed here is opened by the words before the number.
  if (cells.size() > 1) {
    s += Text(TextId::AndMoreWords);
    s += NumberText(static_cast<int32_t>(cells.size()) - 1).view();
    s += ')';
  }
  s += " - ";
  s += why;
  return s;
}

ShortString QuantityExplain(const TransportProblem& p, int row, int column) {
  return ShortString(Text(TextId::RightWords)) + NumberText(LargestQuantity(p, row, column)).view() + " - " +
         QuantityReason(p, row, column).view();
}

ShortString WithExplainLine(std::string_view text, std::string_view line) {
  ShortString s(text);
  if (line.empty()) return s;
  s += '\r';
  s += line;
  return s;
}
