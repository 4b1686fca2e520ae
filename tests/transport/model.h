#pragma once
// Independent models of the transport problem for the tests: plain vectors, costs as 64-bit
// numbers with M a billion (larger than any sum of ordinary costs these tests make), and each
// rule written the way a textbook states it. Nothing here calls the library but to read a
// problem or a plan into these terms.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <ostream>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "transport/basis.h"
#include "transport/problem.h"

namespace transport {

// Cells as gtest prints them.
inline void PrintTo(const Cell& cell, std::ostream* os) { *os << "(" << cell.row << "," << cell.column << ")"; }
inline void PrintTo(const CycleCell& cell, std::ostream* os) {
  *os << "(" << cell.row << "," << cell.column << (cell.plus ? "+)" : "-)");
}

}  // namespace transport

namespace model {

inline constexpr int64_t kM = 1'000'000'000;

using Matrix = std::vector<std::vector<int64_t>>;
using CellSet = std::set<std::pair<int, int>>;  // (row, column) from 1

// A problem in the model's terms, 1-based with row and column 0 unused.
struct Table {
  int m = 0, n = 0;
  Matrix cost;                         // cost[r][c]
  std::vector<int64_t> stock, demand;  // [1..m], [1..n]
};

// A library cost as a number.
inline int64_t Value(transport::Cost c) { return c.m * kM + c.units; }

inline Table FromProblem(const transport::Problem& p) {
  Table t;
  t.m = p.rows;
  t.n = p.columns;
  t.cost.assign(t.m + 1, std::vector<int64_t>(t.n + 1, 0));
  t.stock.assign(t.m + 1, 0);
  t.demand.assign(t.n + 1, 0);
  for (int r = 1; r <= t.m; ++r) {
    t.stock[r] = p.stock[r];
    for (int c = 1; c <= t.n; ++c) t.cost[r][c] = Value(p.cost(r, c));
  }
  for (int c = 1; c <= t.n; ++c) t.demand[c] = p.demand[c];
  return t;
}

// The cells of a plan that hold something (basic zeros too).
inline CellSet FilledCells(const transport::Problem& p, const transport::Plan& plan) {
  CellSet cells;
  for (int r = 1; r <= p.rows; ++r)
    for (int c = 1; c <= p.columns; ++c)
      if (plan(r, c) != transport::kEmpty) cells.insert({r, c});
  return cells;
}

// The cells that lie on a cycle: cells alone in their row or column are struck out until none
// is; what is left holds a cycle (empty: the cells are a forest).
inline CellSet CycleCore(CellSet cells) {
  for (bool struck = true; struck;) {
    struck = false;
    for (auto it = cells.begin(); it != cells.end();) {
      int inRow = 0, inColumn = 0;
      for (const auto& other : cells) {
        inRow += other.first == it->first;
        inColumn += other.second == it->second;
      }
      if (inRow == 1 || inColumn == 1) {
        it = cells.erase(it);
        struck = true;
      } else {
        ++it;
      }
    }
  }
  return cells;
}

// Rows and columns all joined by the cells (breadth first over rows and columns).
inline bool Connected(int m, int n, const CellSet& cells) {
  std::vector<bool> rowSeen(m + 1), columnSeen(n + 1);
  std::vector<std::pair<bool, int>> queue{{true, 1}};
  rowSeen[1] = true;
  for (std::size_t i = 0; i < queue.size(); ++i) {
    const auto [isRow, k] = queue[i];
    for (const auto& [r, c] : cells) {
      if (isRow && r == k && !columnSeen[c]) {
        columnSeen[c] = true;
        queue.push_back({false, c});
      }
      if (!isRow && c == k && !rowSeen[r]) {
        rowSeen[r] = true;
        queue.push_back({true, r});
      }
    }
  }
  return std::count(rowSeen.begin() + 1, rowSeen.end(), true) == m &&
         std::count(columnSeen.begin() + 1, columnSeen.end(), true) == n;
}

// A tree basis: m + n − 1 cells, no cycle, everything joined.
inline bool IsTree(int m, int n, const CellSet& cells) {
  return static_cast<int>(cells.size()) == m + n - 1 && CycleCore(cells).empty() && Connected(m, n, cells);
}

// Every line ships and receives exactly its amount; nothing below −1 (empty).
inline bool Feasible(const Table& t, const transport::Plan& plan) {
  for (int r = 1; r <= t.m; ++r) {
    int64_t sum = 0;
    for (int c = 1; c <= t.n; ++c) {
      if (plan(r, c) < -1) return false;
      sum += std::max<int64_t>(plan(r, c), 0);
    }
    if (sum != t.stock[r]) return false;
  }
  for (int c = 1; c <= t.n; ++c) {
    int64_t sum = 0;
    for (int r = 1; r <= t.m; ++r) sum += std::max<int64_t>(plan(r, c), 0);
    if (sum != t.demand[c]) return false;
  }
  return true;
}

inline int64_t Cost(const Table& t, const transport::Plan& plan) {
  int64_t sum = 0;
  for (int r = 1; r <= t.m; ++r)
    for (int c = 1; c <= t.n; ++c)
      if (plan(r, c) > 0) sum += t.cost[r][c] * plan(r, c);
  return sum;
}

// The least cost by successive shortest paths (Bellman-Ford on the residual network of source,
// suppliers, consumers, sink).
inline int64_t MinCostFlow(const Table& t) {
  const int source = 0, sink = t.m + t.n + 1, nodes = t.m + t.n + 2;
  struct Edge {
    int to;
    int64_t capacity, cost;
  };
  std::vector<Edge> edges;
  std::vector<std::vector<int>> out(nodes);
  auto add = [&](int a, int b, int64_t capacity, int64_t c) {
    out[a].push_back(static_cast<int>(edges.size()));
    edges.push_back({b, capacity, c});
    out[b].push_back(static_cast<int>(edges.size()));
    edges.push_back({a, 0, -c});
  };
  for (int r = 1; r <= t.m; ++r) add(source, r, t.stock[r], 0);
  for (int c = 1; c <= t.n; ++c) add(t.m + c, sink, t.demand[c], 0);
  for (int r = 1; r <= t.m; ++r)
    for (int c = 1; c <= t.n; ++c) add(r, t.m + c, int64_t{1} << 40, t.cost[r][c]);
  const int64_t kFar = int64_t{1} << 62;
  int64_t total = 0;
  for (;;) {
    std::vector<int64_t> dist(nodes, kFar);
    std::vector<int> via(nodes, -1);
    dist[source] = 0;
    for (bool changed = true; changed;) {
      changed = false;
      for (int a = 0; a < nodes; ++a) {
        if (dist[a] == kFar) continue;
        for (int e : out[a])
          if (edges[e].capacity > 0 && dist[a] + edges[e].cost < dist[edges[e].to]) {
            dist[edges[e].to] = dist[a] + edges[e].cost;
            via[edges[e].to] = e;
            changed = true;
          }
      }
    }
    if (via[sink] < 0) return total;
    int64_t push = kFar;
    for (int b = sink; b != source; b = edges[via[b] ^ 1].to) push = std::min(push, edges[via[b]].capacity);
    for (int b = sink; b != source; b = edges[via[b] ^ 1].to) {
      edges[via[b]].capacity -= push;
      edges[via[b] ^ 1].capacity += push;
    }
    total += push * dist[sink];
  }
}

// The least cost over every integer plan (tiny problems only).
inline int64_t BruteForceOptimum(const Table& t) {
  std::vector<int64_t> stock = t.stock, demand = t.demand;
  int64_t best = -1;
  std::function<void(int, int64_t)> place = [&](int k, int64_t sum) {
    if (k == t.m * t.n) {
      if (std::all_of(stock.begin() + 1, stock.end(), [](int64_t s) { return s == 0; }) &&
          std::all_of(demand.begin() + 1, demand.end(), [](int64_t d) { return d == 0; }) &&
          (best < 0 || sum < best))
        best = sum;
      return;
    }
    const int r = k / t.n + 1, c = k % t.n + 1;
    for (int64_t q = 0; q <= std::min(stock[r], demand[c]); ++q) {
      stock[r] -= q;
      demand[c] -= q;
      place(k + 1, sum + q * t.cost[r][c]);
      stock[r] += q;
      demand[c] += q;
    }
  };
  place(0, 0);
  return best;
}

// --- Generated problems ---------------------------------------------------------------------------

// Random balanced problems of every kind the trainer meets or will meet: few cost values (many
// ties), the trainer's costs 1..8, costs up to 9999, some M routes; amounts in 50s as the
// generator draws them (the last supplier may get 0), or small and equal ones that make plans
// degenerate.
class Generator {
 public:
  explicit Generator(uint32_t seed) : rng_(seed) {}

  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng_); }

  // A problem of rows × columns (either 0: drawn 2..10).
  transport::Problem Next(int rows = 0, int columns = 0, bool withM = true) {
    transport::Problem p;
    p.rows = rows ? rows : Uniform(2, 10);
    p.columns = columns ? columns : Uniform(2, 10);
    const int kind = Uniform(0, 3);
    const int top = kind == 0 ? 3 : kind == 1 ? 8 : kind == 2 ? 9999 : 20;
    const bool mCells = withM && Uniform(0, 4) == 0;
    for (int r = 1; r <= p.rows; ++r)
      for (int c = 1; c <= p.columns; ++c)
        p.cost(r, c) = mCells && Uniform(0, 5) == 0 ? transport::Cost::M() : transport::Cost(Uniform(kind == 2 ? 0 : 1, top));
    switch (Uniform(0, 2)) {
      case 0: {  // the trainer's draw
        const int total = (Uniform(0, 17) + 20) * 50;
        Draw(p.stock, p.rows, total);
        Draw(p.demand, p.columns, total);
        // Ten lines can use the total up early; only the last supplier may keep 0, as there.
        NoZeros(p.stock, p.rows - 1, p.rows);
        NoZeros(p.demand, p.columns, p.columns);
        break;
      }
      case 1: {  // small amounts: often equal, so rows and columns run out together
        const int step = Uniform(1, 3);
        int total = 0;
        for (int r = 1; r <= p.rows; ++r) total += p.stock[r] = step * Uniform(1, 3);
        if (total / step < p.columns) {
          p.stock[1] += (p.columns - total / step) * step;
          total = p.columns * step;
        }
        Split(p.demand, p.columns, total, step);
        break;
      }
      default: {  // anything
        int total = 0;
        for (int r = 1; r <= p.rows; ++r) total += p.stock[r] = Uniform(1, 500);
        if (total < p.columns) {
          p.stock[1] += p.columns - total;
          total = p.columns;
        }
        Split(p.demand, p.columns, total, 1);
      }
    }
    return p;
  }

 private:
  // n amounts summing to total: each 50 to half of what is left, the last the rest (maybe 0).
  void Draw(transport::Lines<int32_t>& amounts, int n, int total) {
    int sum = 0;
    for (int i = 1; i < n; ++i) {
      const int left = total - sum;
      amounts[i] = left >= 100 ? (Uniform(0, left / 100 - 1) + 1) * 50 : (left >= 50 ? 50 : 0);
      sum += amounts[i];
    }
    amounts[n] = total - sum;
  }
  // Amounts 1..upTo made positive by taking from the largest of 1..n.
  static void NoZeros(transport::Lines<int32_t>& amounts, int upTo, int n) {
    for (int i = 1; i <= upTo; ++i)
      while (amounts[i] == 0) {
        int largest = 1;
        for (int j = 2; j <= n; ++j)
          if (amounts[j] > amounts[largest]) largest = j;
        const int32_t moved = amounts[largest] >= 100 ? 50 : 1;
        amounts[largest] -= moved;
        amounts[i] += moved;
      }
  }
  // n positive amounts in steps summing to total (total ≥ n·step).
  void Split(transport::Lines<int32_t>& amounts, int n, int total, int step) {
    const int units = total / step;
    std::vector<int> cuts;
    for (int i = 1; i < units; ++i) cuts.push_back(i);
    std::shuffle(cuts.begin(), cuts.end(), rng_);
    cuts.resize(n - 1);
    std::sort(cuts.begin(), cuts.end());
    int last = 0;
    for (int i = 1; i < n; ++i) {
      amounts[i] = (cuts[i - 1] - last) * step;
      last = cuts[i - 1];
    }
    amounts[n] = (units - last) * step + total % step;
  }

  std::mt19937 rng_;
};

}  // namespace model
