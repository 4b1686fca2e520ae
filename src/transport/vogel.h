#pragma once
// Vogel's approximation: every open row and column has a penalty, the difference of its two
// least open costs (a line with one open cell left: that cost; M counts as M). The due cells
// are the least-cost open cells of the lines with the largest penalty; ties of lines or of
// cells are all due.
#include <optional>
#include <vector>

#include "transport/problem.h"

namespace transport {

// The penalties of the open lines; none for a closed one.
struct Penalties {
  Lines<std::optional<Cost>> row, column;
  bool operator==(const Penalties&) const = default;
};

// A row or a column of the table.
struct TableLine {
  bool row = true;
  int index = 0;
  bool operator==(const TableLine&) const = default;
};

// The two least open costs of a line, the least first: none of either when it has no open
// cell, no second when it has one.
struct LeastCosts {
  std::optional<Cost> least, next;
  bool operator==(const LeastCosts&) const = default;
};
LeastCosts VogelLeastCosts(const Problem& p, const Plan& plan, const TableLine& line);

Penalties VogelPenalties(const Problem& p, const Plan& plan);
// The open lines whose penalty is the largest, rows first, each in order; none when nothing
// is open.
std::vector<TableLine> VogelDueLines(const Problem& p, const Plan& plan);
// The least-cost open cells of those lines, row by row, each once.
std::vector<Cell> VogelDueCells(const Problem& p, const Plan& plan);
// The method's own plan.
Plan VogelPlan(const Problem& p);

}  // namespace transport
