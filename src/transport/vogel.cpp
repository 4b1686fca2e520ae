// Vogel's penalties, due lines and cells.
#include "transport/vogel.h"

#include <algorithm>

#include "transport/initialplan.h"

namespace transport {

namespace {

// The cells of a line in order: a row's by column, a column's by row.
Cell CellOf(const TableLine& line, int k) { return line.row ? Cell{line.index, k} : Cell{k, line.index}; }
// How many cells a line has.
int Length(const Problem& p, const TableLine& line) { return line.row ? p.columns : p.rows; }

// Finds the two smallest open costs in one scan. Costs 7, 3, 5 give least 7, then least 3 with
// next 7, then next 5; with 4, 4 the second 4 becomes next, so a tie gives equal values.
LeastCosts LineLeastCosts(const Problem& p, const Amounts& left, const TableLine& line) {
  LeastCosts two;
  for (int k = 1; k <= Length(p, line); ++k) {
    const Cell cell = CellOf(line, k);
    if (!IsOpen(left, cell.row, cell.column)) continue;
    const Cost c = p.cost(cell.row, cell.column);
    if (!two.least || c < *two.least) {
      // The old least moves down before it is overwritten; the other order would lose it.
      two.next = two.least;
      two.least = c;
    } else if (!two.next || c < *two.next) {
      two.next = c;
    }
  }
  return two;
}

// The penalty of one line: its two least open costs apart, or its only one; none when closed.
std::optional<Cost> LinePenalty(const Problem& p, const Amounts& left, const TableLine& line) {
  const LeastCosts two = LineLeastCosts(p, left, line);
  if (!two.least) return std::nullopt;
  // Costs 3 and 5 give 2, two equal least costs give 0, and a lone 7 gives 7.
  return two.next ? *two.next - *two.least : *two.least;
}

}  // namespace

LeastCosts VogelLeastCosts(const Problem& p, const Plan& plan, const TableLine& line) {
  return LineLeastCosts(p, Left(p, plan), line);
}

Penalties VogelPenalties(const Problem& p, const Plan& plan) {
  const Amounts left = Left(p, plan);
  Penalties pen;
  for (int r = 1; r <= p.rows; ++r) pen.row[r] = LinePenalty(p, left, {true, r});
  for (int c = 1; c <= p.columns; ++c) pen.column[c] = LinePenalty(p, left, {false, c});
  return pen;
}

std::vector<TableLine> VogelDueLines(const Problem& p, const Plan& plan) {
  const Penalties pen = VogelPenalties(p, plan);
  // Rows and columns compete for one maximum, so both are scanned before a line is collected.
  std::optional<Cost> largest;
  for (int r = 1; r <= p.rows; ++r)
    if (pen.row[r] && (!largest || *pen.row[r] > *largest)) largest = pen.row[r];
  for (int c = 1; c <= p.columns; ++c)
    if (pen.column[c] && (!largest || *pen.column[c] > *largest)) largest = pen.column[c];
  std::vector<TableLine> lines;
  // Without this return the empty penalties of closed lines would equal the empty largest, and
  // every line would be listed as due.
  if (!largest) return lines;
  for (int r = 1; r <= p.rows; ++r)
    if (pen.row[r] == largest) lines.push_back({true, r});
  for (int c = 1; c <= p.columns; ++c)
    if (pen.column[c] == largest) lines.push_back({false, c});
  return lines;
}

std::vector<Cell> VogelDueCells(const Problem& p, const Plan& plan) {
  const Amounts left = Left(p, plan);
  // The grid lists a cell once even when it is the least of both a due row and a due column, and
  // lets the result come out row by row whatever the order of the lines.
  Grid<bool> due(false);
  for (const TableLine& line : VogelDueLines(p, plan)) {
    std::optional<Cost> least;
    for (int k = 1; k <= Length(p, line); ++k) {
      const Cell cell = CellOf(line, k);
      if (IsOpen(left, cell.row, cell.column) && (!least || p.cost(cell.row, cell.column) < *least))
        least = p.cost(cell.row, cell.column);
    }
    for (int k = 1; k <= Length(p, line); ++k) {
      const Cell cell = CellOf(line, k);
      // Openness is tested again because a closed cell of the line can have the same cost as the
      // least open one.
      if (IsOpen(left, cell.row, cell.column) && p.cost(cell.row, cell.column) == least) due(cell.row, cell.column) = true;
    }
  }
  std::vector<Cell> cells;
  for (int r = 1; r <= p.rows; ++r)
    for (int c = 1; c <= p.columns; ++c)
      if (due(r, c)) cells.push_back({r, c});
  return cells;
}

Plan VogelPlan(const Problem& p) { return OwnPlan(p, VogelDueCells); }

}  // namespace transport
