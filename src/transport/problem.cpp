// Amounts left, open cells and the plan's cost and degeneracy.
#include "transport/problem.h"

#include <algorithm>
#include <cstdlib>

namespace transport {

// Works out what a plan leaves to ship and judges the plan by it: open cells, largest quantity,
// completeness, feasibility, cost and degeneracy. Nothing is cached, so a plan may change freely
// between calls. Amounts and cost count only quantities above 0, while the cell count takes in
// basic zeros, which is why a plan can ship everything and still be degenerate or not by its zeros
// alone.
void LineIndexError(int) { std::abort(); }

bool Problem::operator==(const Problem& other) const {
  // Sizes go first, because the loops below use this problem's bounds for both tables.
  if (rows != other.rows || columns != other.columns || dummy != other.dummy) return false;
  for (int r = 1; r <= rows; ++r) {
    if (stock[r] != other.stock[r]) return false;
    for (int c = 1; c <= columns; ++c)
      if (cost(r, c) != other.cost(r, c)) return false;
  }
  for (int c = 1; c <= columns; ++c)
    if (demand[c] != other.demand[c]) return false;
  return true;
}

int32_t TotalStock(const Problem& p) {
  int32_t sum = 0;
  for (int r = 1; r <= p.rows; ++r) sum += p.stock[r];
  return sum;
}

int32_t TotalDemand(const Problem& p) {
  int32_t sum = 0;
  for (int c = 1; c <= p.columns; ++c) sum += p.demand[c];
  return sum;
}

bool Balance(Problem& p) {
  const int32_t stock = TotalStock(p), demand = TotalDemand(p);
  if (stock == demand) return true;
  // A table that already has a dummy is not given a second one, even if its totals differ again.
  if (p.dummy != Dummy::None) return false;
  if (stock > demand) {
    // Checked before the table grows: an eleventh column would end the program at its first index.
    // Stocks of 50 against demands of 40 add a consumer with demand 10.
    if (p.columns == kMaxLines) return false;
    ++p.columns;
    // The new column may hold costs from outside the former table, so each is set to 0.
    for (int r = 1; r <= p.rows; ++r) p.cost(r, p.columns) = Cost(0);
    p.demand[p.columns] = stock - demand;
    p.dummy = Dummy::Consumer;
  } else {
    if (p.rows == kMaxLines) return false;
    ++p.rows;
    for (int c = 1; c <= p.columns; ++c) p.cost(p.rows, c) = Cost(0);
    p.stock[p.rows] = demand - stock;
    p.dummy = Dummy::Supplier;
  }
  return true;
}

Amounts Left(const Problem& p, const Plan& plan) {
  // A line given more than its amount goes below 0: stock 5 with 7 placed leaves −2, which IsOpen
  // takes as closed and IsFeasible refuses.
  Amounts left{p.stock, p.demand};
  for (int r = 1; r <= p.rows; ++r)
    for (int c = 1; c <= p.columns; ++c)
      if (plan(r, c) > 0) {
        left.row[r] -= plan(r, c);
        left.column[c] -= plan(r, c);
      }
  return left;
}

int32_t RowLeft(const Problem& p, const Plan& plan, int row) {
  int32_t left = p.stock[row];
  // Without the max each empty cell would add 1 back, as kEmpty is −1: stock 5 with one cell of 3
  // and two empty ones leaves 2, not 4.
  for (int c = 1; c <= p.columns; ++c) left -= std::max(plan(row, c), 0);
  return left;
}

int32_t ColumnLeft(const Problem& p, const Plan& plan, int column) {
  int32_t left = p.demand[column];
  for (int r = 1; r <= p.rows; ++r) left -= std::max(plan(r, column), 0);
  return left;
}

bool IsFilled(const Plan& plan, int row, int column) { return plan(row, column) != kEmpty; }

bool IsOpen(const Amounts& left, int row, int column) { return left.row[row] > 0 && left.column[column] > 0; }

// Sums a row and a column on each call; a scan of the whole table takes Left once instead, as
// OpenCells does.
bool IsOpen(const Problem& p, const Plan& plan, int row, int column) {
  return RowLeft(p, plan, row) > 0 && ColumnLeft(p, plan, column) > 0;
}

std::vector<Cell> OpenCells(const Problem& p, const Plan& plan) {
  const Amounts left = Left(p, plan);
  std::vector<Cell> cells;
  for (int r = 1; r <= p.rows; ++r)
    for (int c = 1; c <= p.columns; ++c)
      if (IsOpen(left, r, c)) cells.push_back({r, c});
  return cells;
}

int32_t LargestQuantity(const Amounts& left, int row, int column) {
  return std::min(left.row[row], left.column[column]);
}

// What the cell itself holds counts as used: with 4 in it, stock 5 and demand 9, the answer is 1.
int32_t LargestQuantity(const Problem& p, const Plan& plan, int row, int column) {
  return std::min(RowLeft(p, plan, row), ColumnLeft(p, plan, column));
}

bool AllDemandsMet(const Problem& p, const Plan& plan) {
  const Amounts left = Left(p, plan);
  for (int c = 1; c <= p.columns; ++c)
    if (left.column[c] > 0) return false;
  return true;
}

bool AllStocksShipped(const Problem& p, const Plan& plan) {
  const Amounts left = Left(p, plan);
  for (int r = 1; r <= p.rows; ++r)
    if (left.row[r] > 0) return false;
  return true;
}

// Either is enough, as an open cell needs both: stock 10 against demand 7 ends with 3 unshipped
// and nothing open.
bool NothingOpen(const Problem& p, const Plan& plan) { return AllDemandsMet(p, plan) || AllStocksShipped(p, plan); }

Cost PlanCost(const Problem& p, const Plan& plan) {
  // A kEmpty cell must stay out of the sum, or it would take one unit's cost off. 4 units at M and
  // 3 at cost 2 give 4M+6.
  Cost sum;
  for (int r = 1; r <= p.rows; ++r)
    for (int c = 1; c <= p.columns; ++c)
      if (plan(r, c) > 0) sum += p.cost(r, c) * plan(r, c);
  return sum;
}

bool IsFeasible(const Problem& p, const Plan& plan) {
  // Left passes over quantities below 0, so a wrong negative has to be caught here first.
  for (int r = 1; r <= p.rows; ++r)
    for (int c = 1; c <= p.columns; ++c)
      if (plan(r, c) < kEmpty) return false;
  // Both sides must come to exactly 0, which can happen only when total stock equals total demand.
  const Amounts left = Left(p, plan);
  for (int r = 1; r <= p.rows; ++r)
    if (left.row[r] != 0) return false;
  for (int c = 1; c <= p.columns; ++c)
    if (left.column[c] != 0) return false;
  return true;
}

int FilledCellCount(const Problem& p, const Plan& plan) {
  int n = 0;
  for (int r = 1; r <= p.rows; ++r)
    for (int c = 1; c <= p.columns; ++c) n += IsFilled(plan, r, c);
  return n;
}

int NeededCellCount(const Problem& p) { return p.rows + p.columns - 1; }

// Compares counts only: a 3 × 4 table needs 6 cells, so 5 are degenerate, but 6 that hold a cycle
// are not reported here.
bool IsDegenerate(const Problem& p, const Plan& plan) { return FilledCellCount(p, plan) < NeededCellCount(p); }

}  // namespace transport
