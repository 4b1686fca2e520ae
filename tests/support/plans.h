#pragma once
// Small transport problems written out by hand or generated full of ties, readable forms of
// plans and cycles, and what a student's step needs: a run at a cell, the end of the plan.
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "trainer/problem.h"
#include "trainer/rules.h"
#include "transport/basis.h"

namespace support {

// A small problem: rows of costs, the stocks and the demands; the plan empty.
inline TransportProblem MakeProblem(std::vector<std::vector<int>> costs, std::vector<int> stocks, std::vector<int> demands) {
  TransportProblem p;
  p.SupplierCount = static_cast<uint8_t>(stocks.size());
  p.ConsumerCount = static_cast<uint8_t>(demands.size());
  int total = 0;
  for (int r = 1; r <= p.SupplierCount; ++r) {
    p.Stock[r] = static_cast<int16_t>(stocks[r - 1]);
    total += stocks[r - 1];
    for (int c = 1; c <= p.ConsumerCount; ++c) {
      p.Cost[r][c] = costs[r - 1][c - 1];
      p.Plan[r][c] = kNoPlan;
    }
  }
  for (int c = 1; c <= p.ConsumerCount; ++c) p.Demand[c] = static_cast<int16_t>(demands[c - 1]);
  p.Total = static_cast<uint16_t>(total);
  return p;
}

// Costs 1..topCost (small ones give ties at almost every step), stocks of 10 to 40 in tens
// and the demands sharing their total out in tens, so that a row and a column often run out
// together.
inline TransportProblem TiedProblem(std::mt19937& rng, int rows, int columns, int topCost) {
  std::uniform_int_distribution<int> cost(1, topCost), amount(1, 4);
  std::vector<std::vector<int>> costs(rows, std::vector<int>(columns));
  for (auto& row : costs)
    for (int& c : row) c = cost(rng);
  std::vector<int> stocks(rows), demands(columns, 0);
  int total = 0;
  for (int& s : stocks) total += s = 10 * amount(rng);
  for (int left = total; left > 0; left -= 10) demands[std::uniform_int_distribution<int>(0, columns - 1)(rng)] += 10;
  return MakeProblem(costs, stocks, demands);
}

// Every stock or every demand used up: no cell is open any more, the plan is complete. Read
// off the amounts, not from the rules under test.
inline bool NothingOpen(const TransportProblem& p) {
  bool stocks = true, demands = true;
  for (int r = 1; r <= p.SupplierCount; ++r) stocks = stocks && p.Stock[r] == 0;
  for (int c = 1; c <= p.ConsumerCount; ++c) demands = demands && p.Demand[c] == 0;
  return stocks || demands;
}

// An initial-plan exercise's run with the cursor on a cell (row 0 or column 0: a header).
inline PlanRun RunAt(int row, int column) {
  PlanRun run;
  run.CursorRow = static_cast<int16_t>(row);
  run.CursorColumn = static_cast<int16_t>(column);
  return run;
}

// Places the given cells (row, column, quantity); everything else open. Stocks and demands
// are then used up, as after a finished exercise.
inline void SetPlan(TransportProblem& p, std::vector<std::vector<int>> cells) {
  for (int r = 1; r <= p.SupplierCount; ++r)
    for (int c = 1; c <= p.ConsumerCount; ++c) p.Plan[r][c] = kNoPlan;
  for (int r = 1; r <= p.SupplierCount; ++r) p.Stock[r] = 0;
  for (int c = 1; c <= p.ConsumerCount; ++c) p.Demand[c] = 0;
  for (const auto& cell : cells) p.Plan[cell[0]][cell[1]] = static_cast<int16_t>(cell[2]);
}

inline std::string PlanString(const TransportProblem& p) {
  std::ostringstream s;
  for (int r = 1; r <= p.SupplierCount; ++r) {
    for (int c = 1; c <= p.ConsumerCount; ++c) s << ' ' << p.Plan[r][c];
    s << " |";
  }
  return s.str();
}

inline std::string CycleString(const std::vector<transport::CycleCell>& cycle) {
  std::ostringstream s;
  for (const transport::CycleCell& cell : cycle) s << (cell.plus ? '+' : '-') << cell.row << cell.column << ' ';
  return s.str();
}

// The worked example: north-west gives a tree of five cells costing 410.
//        B1 B2 B3   stock
//   A1    4  2  5    20
//   A2    3  6  2    30
//   A3    1  3  4    50
//   demand 30 40 30
inline TransportProblem Example() { return MakeProblem({{4, 2, 5}, {3, 6, 2}, {1, 3, 4}}, {20, 30, 50}, {30, 40, 30}); }

inline TransportProblem ExampleNorthWest() {
  TransportProblem p = Example();
  SetPlan(p, {{1, 1, 20}, {2, 1, 10}, {2, 2, 20}, {3, 2, 20}, {3, 3, 30}});
  return p;
}

}  // namespace support
