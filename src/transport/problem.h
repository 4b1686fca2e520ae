#pragma once
// The transport problem and its plans: suppliers are the rows, consumers the columns, cells
// (row, column) counted from 1. A plan holds a quantity in each cell it uses (0 is a basic
// zero) and kEmpty elsewhere; what a row or column has still to ship is its amount less what
// the plan places in it, so a plan being built and a finished one are the same type.
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "transport/cost.h"

namespace transport {

// Rows or columns of a table, a dummy included.
inline constexpr int kMaxLines = 10;
// A cell outside the plan.
inline constexpr int32_t kEmpty = -1;

// Ends the program: an index outside 1..kMaxLines is a fault of the caller, never of input.
[[noreturn]] void LineIndexError(int index);

// Values of rows or of columns, indexed from 1.
template <typename T>
class Lines {
 public:
  constexpr Lines() = default;
  // Every line holds the same value.
  explicit constexpr Lines(const T& fill) { items_.fill(fill); }
  // The value of line i (1..kMaxLines).
  T& operator[](int i) { return items_[Index(i)]; }
  const T& operator[](int i) const { return items_[Index(i)]; }
  bool operator==(const Lines&) const = default;

 private:
  // The checked position of line i.
  static std::size_t Index(int i) {
    if (i < 1 || i > kMaxLines) LineIndexError(i);
    return static_cast<std::size_t>(i - 1);
  }
  std::array<T, kMaxLines> items_{};
};

// Values of cells, indexed (row, column) from 1.
template <typename T>
class Grid {
 public:
  constexpr Grid() = default;
  // Every cell holds the same value.
  explicit constexpr Grid(const T& fill) { items_.fill(fill); }
  // The value of cell (row, column).
  T& operator()(int row, int column) { return items_[Index(row, column)]; }
  const T& operator()(int row, int column) const { return items_[Index(row, column)]; }
  bool operator==(const Grid&) const = default;

 private:
  // The checked position of a cell.
  static std::size_t Index(int row, int column) {
    if (row < 1 || row > kMaxLines) LineIndexError(row);
    if (column < 1 || column > kMaxLines) LineIndexError(column);
    return static_cast<std::size_t>((row - 1) * kMaxLines + column - 1);
  }
  std::array<T, kMaxLines * kMaxLines> items_{};
};

struct Cell {
  int row = 0, column = 0;
  bool operator==(const Cell&) const = default;
};

// A line added so that stocks and demands balance: its cells cost 0.
enum class Dummy { None, Supplier, Consumer };

struct Problem {
  int rows = 0, columns = 0;  // suppliers, consumers
  Grid<Cost> cost;
  Lines<int32_t> stock;   // of each supplier, as given
  Lines<int32_t> demand;  // of each consumer, as given
  Dummy dummy = Dummy::None;  // the last row or the last column when not None
  // The same sizes, costs, amounts and dummy; what lies outside the table does not count.
  bool operator==(const Problem& other) const;
};

// Quantities by cell; kEmpty where the plan does not go.
class Plan {
 public:
  // The quantity at a cell, kEmpty outside the plan.
  int32_t& operator()(int row, int column) { return x_(row, column); }
  int32_t operator()(int row, int column) const { return x_(row, column); }
  int32_t& operator()(Cell cell) { return x_(cell.row, cell.column); }
  int32_t operator()(Cell cell) const { return x_(cell.row, cell.column); }
  bool operator==(const Plan&) const = default;

 private:
  Grid<int32_t> x_{kEmpty};
};

// What the rows and columns have still to ship and to receive under a plan.
struct Amounts {
  Lines<int32_t> row, column;
};

// --- Amounts ----------------------------------------------------------------------------------

// Σ stocks and Σ demands as given.
int32_t TotalStock(const Problem& p);
int32_t TotalDemand(const Problem& p);
// Stock and demand of every line less what the plan places in it.
Amounts Left(const Problem& p, const Plan& plan);
// The row's stock and the column's demand still to ship under the plan.
int32_t RowLeft(const Problem& p, const Plan& plan, int row);
int32_t ColumnLeft(const Problem& p, const Plan& plan, int column);

// Adds a dummy consumer (stock above demand) or a dummy supplier (demand above stock) with
// the difference and cost 0; nothing when balanced. False, nothing changed, when the table
// has no room for another line or holds a dummy already.
bool Balance(Problem& p);

// --- Cells ------------------------------------------------------------------------------------

// In the plan: a quantity placed, a basic zero included.
bool IsFilled(const Plan& plan, int row, int column);
// Open: its row still has stock and its column still has demand.
bool IsOpen(const Amounts& left, int row, int column);
bool IsOpen(const Problem& p, const Plan& plan, int row, int column);
// Every open cell, row by row.
std::vector<Cell> OpenCells(const Problem& p, const Plan& plan);
// The most a cell can take: the smaller of its row's and its column's amount left.
int32_t LargestQuantity(const Amounts& left, int row, int column);
int32_t LargestQuantity(const Problem& p, const Plan& plan, int row, int column);
// Nothing open is left: every demand met or every stock shipped.
bool AllDemandsMet(const Problem& p, const Plan& plan);
bool AllStocksShipped(const Problem& p, const Plan& plan);
bool NothingOpen(const Problem& p, const Plan& plan);

// --- The plan as a whole ----------------------------------------------------------------------

// Σ cost × quantity over the cells of the plan.
Cost PlanCost(const Problem& p, const Plan& plan);
// Every line ships and receives exactly its amount, nothing negative placed.
bool IsFeasible(const Problem& p, const Plan& plan);
// Filled cells (basic zeros included) and the m + n − 1 of a basic plan.
int FilledCellCount(const Problem& p, const Plan& plan);
int NeededCellCount(const Problem& p);
// Fewer filled cells than a basic plan has.
bool IsDegenerate(const Problem& p, const Plan& plan);

}  // namespace transport
