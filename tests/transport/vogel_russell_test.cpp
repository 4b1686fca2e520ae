// Vogel's and Russell's approximations step by step against their textbook statements over
// generated problems with ties and M, and the lecture problem by hand.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "model.h"
#include "transport/basis.h"
#include "transport/initialplan.h"
#include "transport/russell.h"
#include "transport/vogel.h"

namespace {

using model::Table;
using transport::Cell;
using transport::Cost;
using transport::Plan;
using transport::Problem;

// What a textbook computes at one state, from the model's own amounts left.
struct State {
  // A reference, so the table must outlive the state; each test declares its table before the
  // state it builds on it.
  const Table& t;
  // Copies that Ship lowers, indexed from 1 like the table's own lines.
  std::vector<int64_t> stock, demand;
  explicit State(const Table& table) : t(table), stock(table.stock), demand(table.demand) {}
  bool Open(int r, int c) const { return stock[r] > 0 && demand[c] > 0; }
  // The open costs of a row (row = true) or a column.
  std::vector<int64_t> OpenCosts(bool row, int k) const {
    // Sorted ascending, so costs[0] is the least, costs[1] the second least and back() the
    // largest. Equal costs stay as separate entries: open costs 7, 7, 9 give a penalty of 0, not
    // 2. A closed line gives an empty list.
    std::vector<int64_t> costs;
    for (int j = 1; j <= (row ? t.n : t.m); ++j)
      if (row ? Open(k, j) : Open(j, k)) costs.push_back(row ? t.cost[k][j] : t.cost[j][k]);
    std::sort(costs.begin(), costs.end());
    return costs;
  }
  // Empty for a closed line, which must stay distinct from a penalty of 0. With a single open cell
  // there is no second cost to subtract, so the cost itself counts.
  std::optional<int64_t> Penalty(bool row, int k) const {
    const std::vector<int64_t> costs = OpenCosts(row, k);
    if (costs.empty()) return std::nullopt;
    return costs.size() == 1 ? costs[0] : costs[1] - costs[0];
  }
  // Vogel: the least-cost open cells of every line with the largest penalty.
  std::vector<Cell> VogelDue() const {
    // Stays empty when no line is open. The rows and then the columns compete for one maximum, so
    // a row and a column can tie for it.
    std::optional<int64_t> largest;
    for (int r = 1; r <= t.m; ++r)
      if (auto pen = Penalty(true, r); pen && (!largest || *pen > *largest)) largest = pen;
    for (int c = 1; c <= t.n; ++c)
      if (auto pen = Penalty(false, c); pen && (!largest || *pen > *largest)) largest = pen;
    // A cell may be the least of both its row and its column when both lines tie; the set keeps it
    // once. It also orders the cells by row, then column, which matters because the tests compare
    // the lists element by element.
    std::set<std::pair<int, int>> due;
    // When nothing is open, largest is empty and would equal the empty penalty of every closed
    // line, hence the second half of the condition.
    for (int r = 1; r <= t.m; ++r)
      if (Penalty(true, r) == largest && largest)
        for (int c = 1; c <= t.n; ++c)
          if (Open(r, c) && t.cost[r][c] == OpenCosts(true, r)[0]) due.insert({r, c});
    for (int c = 1; c <= t.n; ++c)
      if (Penalty(false, c) == largest && largest)
        for (int r = 1; r <= t.m; ++r)
          if (Open(r, c) && t.cost[r][c] == OpenCosts(false, c)[0]) due.insert({r, c});
    std::vector<Cell> cells;
    for (const auto& [r, c] : due) cells.push_back({r, c});
    return cells;
  }
  // Russell: Δ = c − (largest open cost of the row) − (largest open cost of the column).
  int64_t Delta(int r, int c) const { return t.cost[r][c] - OpenCosts(true, r).back() - OpenCosts(false, c).back(); }
  std::vector<Cell> RussellDue() const {
    // Delta takes back() of the row's and the column's open costs, so it may only be called for an
    // open cell, where neither list is empty. Open is therefore tested first in both passes.
    std::optional<int64_t> least;
    for (int r = 1; r <= t.m; ++r)
      for (int c = 1; c <= t.n; ++c)
        if (Open(r, c) && (!least || Delta(r, c) < *least)) least = Delta(r, c);
    // Ties between M and ordinary cells do arise: an M cell has Δ = M − M − M = −M, and an
    // ordinary cell that is the largest of its column, in a row that holds an open M, has c − M −
    // c = −M as well.
    std::vector<Cell> cells, ordinary;
    for (int r = 1; r <= t.m; ++r)
      for (int c = 1; c <= t.n; ++c)
        if (Open(r, c) && Delta(r, c) == least) cells.push_back({r, c});
    // Of a tie, a prohibited route only when every cell of it is one.
    for (const Cell& cell : cells)
      if (t.cost[cell.row][cell.column] < model::kM) ordinary.push_back(cell);
    return ordinary.empty() ? cells : ordinary;
  }
  // Updates the plan the library reads and the model's own amounts together; if they drifted
  // apart, later steps would compare different states. The minimum uses up the row, the column or
  // both, so at least one line closes per shipment and the tests' loops end.
  void Ship(const Cell& cell, Plan& plan) {
    const int64_t q = std::min(stock[cell.row], demand[cell.column]);
    plan(cell) = static_cast<int32_t>(q);
    stock[cell.row] -= q;
    demand[cell.column] -= q;
  }
};

// What every plan an initial-plan rule builds is: feasible, at most m + n − 1 cells, no cycle.
void ExpectBasicPlan(const Problem& p, const Plan& plan) {
  const Table t = model::FromProblem(p);
  const model::CellSet cells = model::FilledCells(p, plan);
  EXPECT_TRUE(model::Feasible(t, plan));
  // A forest over m row nodes and n column nodes has at most m + n − 1 edges: 6 for a 3 × 4
  // problem. A degenerate plan has fewer, so this is a bound and not an equality.
  EXPECT_LE(static_cast<int>(cells.size()), t.m + t.n - 1);
  EXPECT_TRUE(model::CycleCore(cells).empty());
}

TEST(Vogel, EveryStepAgainstTheTextbook) {
  model::Generator gen(401);
  std::mt19937 rng(402);
  // Guard against a test that passes because the generated problems never contain the hard cases;
  // both are checked against a minimum at the end.
  int lineTies = 0, withM = 0;
  for (int i = 0; i < 400; ++i) {
    const Problem p = gen.Next();
    SCOPED_TRACE(i);
    const Table t = model::FromProblem(p);
    // The first pass takes the first due cell at each step, the path VogelPlan must follow. The
    // second picks at random among the due cells, reaching states the first pass does not.
    for (bool first : {true, false}) {
      State s(t);
      Plan plan;
      for (;;) {
        const transport::Penalties pen = transport::VogelPenalties(p, plan);
        for (int r = 1; r <= t.m; ++r) {
          const std::optional<int64_t> want = s.Penalty(true, r);
          // An assertion that stops the test, since the next line dereferences the library's value
          // whenever the model has one.
          ASSERT_EQ(pen.row[r].has_value(), want.has_value());
          if (want) { EXPECT_EQ(model::Value(*pen.row[r]), *want); }
          // A penalty M − c lies a little below M, so half of M serves as the threshold. Two open
          // M costs as the least pair give 0 and are not counted.
          if (want && *want >= model::kM / 2) ++withM;
        }
        for (int c = 1; c <= t.n; ++c) {
          const std::optional<int64_t> want = s.Penalty(false, c);
          ASSERT_EQ(pen.column[c].has_value(), want.has_value());
          if (want) { EXPECT_EQ(model::Value(*pen.column[c]), *want); }
        }
        // The two least open costs each penalty comes from, as the exercise names them.
        for (bool row : {true, false})
          for (int k = 1; k <= (row ? t.m : t.n); ++k) {
            // One open cost must leave next empty, and a closed line must leave both empty.
            const std::vector<int64_t> costs = s.OpenCosts(row, k);
            const transport::LeastCosts two = transport::VogelLeastCosts(p, plan, {row, k});
            ASSERT_EQ(two.least.has_value(), !costs.empty());
            ASSERT_EQ(two.next.has_value(), costs.size() > 1);
            if (two.least) { EXPECT_EQ(model::Value(*two.least), costs[0]); }
            if (two.next) { EXPECT_EQ(model::Value(*two.next), costs[1]); }
          }
        const std::vector<Cell> due = s.VogelDue();
        ASSERT_EQ(transport::VogelDueCells(p, plan), due);
        const std::vector<transport::TableLine> lines = transport::VogelDueLines(p, plan);
        lineTies += lines.size() > 1;
        // The line's row flag selects which of the two penalty arrays its index refers to.
        for (const transport::TableLine& line : lines)
          EXPECT_EQ(model::Value(*(line.row ? pen.row[line.index] : pen.column[line.index])),
                    *s.Penalty(line.row, line.index));
        // Placed after the comparisons so that the closed table is checked too, and before the
        // pick, because front() and size() - 1 need a list that is not empty.
        if (due.empty()) break;
        s.Ship(first ? due.front() : due[std::uniform_int_distribution<std::size_t>(0, due.size() - 1)(rng)], plan);
      }
      ExpectBasicPlan(p, plan);
      if (first) { EXPECT_EQ(transport::VogelPlan(p), plan); }
    }
  }
  EXPECT_GT(lineTies, 100);
  EXPECT_GT(withM, 10);
}

TEST(Russell, EveryStepAgainstTheTextbook) {
  model::Generator gen(411);
  std::mt19937 rng(412);
  int ties = 0;
  for (int i = 0; i < 400; ++i) {
    const Problem p = gen.Next();
    SCOPED_TRACE(i);
    const Table t = model::FromProblem(p);
    // As for Vogel, only the pass with the first due cell can be compared with the rule's own
    // plan.
    for (bool first : {true, false}) {
      State s(t);
      Plan plan;
      for (;;) {
        // Computed afresh at each step: closing a line can remove the largest open cost of the
        // lines that cross it.
        const transport::RussellBounds b = transport::RussellLargestCosts(p, plan);
        for (int r = 1; r <= t.m; ++r) {
          const std::vector<int64_t> costs = s.OpenCosts(true, r);
          ASSERT_EQ(b.u[r].has_value(), !costs.empty());
          if (!costs.empty()) { EXPECT_EQ(model::Value(*b.u[r]), costs.back()); }
        }
        for (int c = 1; c <= t.n; ++c) {
          const std::vector<int64_t> costs = s.OpenCosts(false, c);
          ASSERT_EQ(b.v[c].has_value(), !costs.empty());
          if (!costs.empty()) { EXPECT_EQ(model::Value(*b.v[c]), costs.back()); }
        }
        // Δ is compared for open cells only, since a closed line has no largest cost to subtract.
        for (int r = 1; r <= t.m; ++r)
          for (int c = 1; c <= t.n; ++c)
            if (s.Open(r, c)) { EXPECT_EQ(model::Value(transport::RussellDelta(p, b, r, c)), s.Delta(r, c)); }
        const std::vector<Cell> due = s.RussellDue();
        ASSERT_EQ(transport::RussellDueCells(p, plan), due);
        ties += due.size() > 1;
        if (due.empty()) break;
        s.Ship(first ? due.front() : due[std::uniform_int_distribution<std::size_t>(0, due.size() - 1)(rng)], plan);
      }
      ExpectBasicPlan(p, plan);
      if (first) { EXPECT_EQ(transport::RussellPlan(p), plan); }
    }
  }
  EXPECT_GT(ties, 100);
}

Problem LectureProblem() {
  Problem p;
  p.rows = 3;
  p.columns = 4;
  // The arrays count from 0, the problem's lines from 1, hence the − 1 in the loops below. Stock
  // and demand both total 50, so the problem is balanced.
  const int cost[3][4] = {{10, 2, 20, 11}, {12, 7, 9, 20}, {4, 14, 16, 18}};
  const int stock[3] = {15, 25, 10}, demand[4] = {5, 15, 15, 15};
  for (int r = 1; r <= 3; ++r) {
    p.stock[r] = stock[r - 1];
    for (int c = 1; c <= 4; ++c) p.cost(r, c) = cost[r - 1][c - 1];
  }
  for (int c = 1; c <= 4; ++c) p.demand[c] = demand[c - 1];
  return p;
}

TEST(Vogel, LectureProblemByHand) {
  const Problem p = LectureProblem();
  struct Step {
    std::vector<int> rowPenalty, columnPenalty;  // -1: closed
    std::vector<Cell> due;
    int quantity;
  };
  // In the first step row 3 has 14 − 4 = 10, the largest penalty, so A3/B1 is due with min(10, 5)
  // = 5. In the second, 15 units use up row 1 and column 2 at once, which is why five placements
  // suffice.
  const std::vector<Step> steps = {
      {{8, 2, 10}, {6, 5, 7, 7}, {{3, 1}}, 5},
      {{9, 2, 2}, {-1, 5, 7, 7}, {{1, 2}}, 15},
      {{-1, 11, 2}, {-1, -1, 7, 2}, {{2, 3}}, 15},
      {{-1, 20, 18}, {-1, -1, -1, 2}, {{2, 4}}, 10},  // one open cell left: its cost
      {{-1, -1, 18}, {-1, -1, -1, 18}, {{3, 4}}, 5},
  };
  Plan plan;
  for (std::size_t i = 0; i < steps.size(); ++i) {
    SCOPED_TRACE(i + 1);
    const transport::Penalties pen = transport::VogelPenalties(p, plan);
    for (int r = 1; r <= 3; ++r)
      EXPECT_EQ(pen.row[r], steps[i].rowPenalty[r - 1] < 0 ? std::nullopt : std::optional<Cost>(steps[i].rowPenalty[r - 1]));
    for (int c = 1; c <= 4; ++c)
      EXPECT_EQ(pen.column[c],
                steps[i].columnPenalty[c - 1] < 0 ? std::nullopt : std::optional<Cost>(steps[i].columnPenalty[c - 1]));
    // Stops on a mismatch, because the lines below rely on the list having a first cell.
    ASSERT_EQ(transport::VogelDueCells(p, plan), steps[i].due);
    EXPECT_EQ(transport::LargestQuantity(p, plan, steps[i].due[0].row, steps[i].due[0].column), steps[i].quantity);
    transport::PlaceLargest(p, plan, steps[i].due[0]);
  }
  EXPECT_TRUE(transport::VogelDueCells(p, plan).empty());
  // 5·4 + 15·2 + 15·9 + 10·20 + 5·18 = 475.
  EXPECT_EQ(transport::PlanCost(p, plan), Cost(475));
  EXPECT_EQ(transport::VogelPlan(p), plan);
}

TEST(Russell, LectureProblemByHand) {
  const Problem p = LectureProblem();
  Plan plan;
  // Step 1: ū = 20 20 18, v̄ = 12 14 20 20; Δ of A1/B2 = 2 − 20 − 14 = −32 is the least.
  transport::RussellBounds b = transport::RussellLargestCosts(p, plan);
  EXPECT_EQ(b.u[1], Cost(20));
  EXPECT_EQ(b.u[3], Cost(18));
  EXPECT_EQ(b.v[1], Cost(12));
  EXPECT_EQ(b.v[2], Cost(14));
  EXPECT_EQ(transport::RussellDelta(p, b, 1, 2), Cost(-32));
  EXPECT_EQ(transport::RussellDelta(p, b, 2, 3), Cost(-31));
  // In the fourth step A2/B4 gives 20 − 20 − 20 and A3/B4 gives 18 − 18 − 20, both −20. The first
  // is taken; then column 4's largest open cost falls to 18 and A3/B4 stands at 18 − 18 − 18 =
  // −18.
  const std::vector<std::pair<std::vector<Cell>, int>> steps = {
      {{{1, 2}}, -32}, {{{2, 3}}, -27}, {{{3, 1}}, -26}, {{{2, 4}, {3, 4}}, -20}, {{{3, 4}}, -18}};
  for (const auto& [due, delta] : steps) {
    b = transport::RussellLargestCosts(p, plan);
    ASSERT_EQ(transport::RussellDueCells(p, plan), due);
    EXPECT_EQ(transport::RussellDelta(p, b, due[0].row, due[0].column), Cost(delta));
    transport::PlaceLargest(p, plan, due[0]);
  }
  // The placements are the same as in Vogel's walk, though in another order, so the cost is the
  // same.
  EXPECT_EQ(transport::PlanCost(p, plan), Cost(475));
  EXPECT_EQ(transport::RussellPlan(p), plan);
}

// M counts as M: a line with M as its second least cost gets a penalty of the form M − c.
TEST(Vogel, MInAPenalty) {
  Problem p = LectureProblem();
  // Row 3 keeps 4 as its only ordinary cost. The columns still have two ordinary costs each, so
  // their penalties stay free of M.
  p.cost(3, 2) = p.cost(3, 3) = p.cost(3, 4) = Cost::M();
  const transport::Penalties pen = transport::VogelPenalties(p, Plan{});
  EXPECT_EQ(pen.row[3], Cost(1, -4));  // M − 4
  // Every other penalty is a plain number, the largest being 20 − 9 = 11 in column 3, so M − 4
  // wins alone.
  EXPECT_EQ(transport::VogelDueLines(p, Plan{}), (std::vector<transport::TableLine>{{true, 3}}));
  EXPECT_EQ(transport::VogelDueCells(p, Plan{}), (std::vector<Cell>{{3, 1}}));
}

}  // namespace
