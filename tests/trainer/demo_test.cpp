// The demonstrations: every method's steps walked over generated problems against models of
// the rules written here as a textbook states them, the improvements to the optimum of a
// min-cost flow; the keys and the reason's lines.
#include "trainer/demo.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "support/plans.h"
#include "support/sessiontest.h"
#include "trainer/bridge.h"
#include "trainer/demosteps.h"
#include "trainer/methods.h"
#include "trainer/problem.h"

namespace {

using support::MakeProblem;

// --- The models: plain vectors, each rule as the textbook says it --------------------------

struct Model {
  // Suppliers are rows 1..m and consumers columns 1..n; index 0 of every vector is padding, so the
  // indices match those of TransportProblem.
  int m = 0, n = 0;
  std::vector<std::vector<int>> cost;  // 1-based
  std::vector<int> stock, demand;      // what is left
  std::vector<std::vector<int>> x;     // -1: empty
};

// Copies costs and amounts but no placements: x starts empty even if p already carries a plan.
Model ModelOf(const TransportProblem& p) {
  Model t;
  t.m = p.SupplierCount, t.n = p.ConsumerCount;
  t.cost.assign(t.m + 1, std::vector<int>(t.n + 1));
  t.x.assign(t.m + 1, std::vector<int>(t.n + 1, -1));
  t.stock.assign(t.m + 1, 0);
  t.demand.assign(t.n + 1, 0);
  for (int r = 1; r <= t.m; ++r) {
    t.stock[r] = p.Stock[r];
    for (int c = 1; c <= t.n; ++c) t.cost[r][c] = p.Cost[r][c].units;
  }
  for (int c = 1; c <= t.n; ++c) t.demand[c] = p.Demand[c];
  return t;
}

// A cell can take a shipment only while both its row and its column have something left; every
// rule below looks at open cells alone.
bool Open(const Model& t, int r, int c) { return t.stock[r] > 0 && t.demand[c] > 0; }
bool AnyOpen(const Model& t) {
  for (int r = 1; r <= t.m; ++r)
    for (int c = 1; c <= t.n; ++c)
      if (Open(t, r, c)) return true;
  return false;
}

using Cell = std::pair<int, int>;
using ModelRule = Cell (*)(const Model& t);

// Needs at least one open cell, since neither loop checks for the end of its vector;
// ExpectPlacementsOfModel asks AnyOpen before each call.
Cell NorthWest(const Model& t) {
  int r = 1, c = 1;
  while (t.stock[r] == 0) ++r;
  while (t.demand[c] == 0) ++c;
  return {r, c};
}

// Takes the first cell, row by row, that no open cell of its row or column undercuts. The
// comparison is strict, so ties qualify. The cheapest open cell of the whole table passes the
// test, so {0, 0} comes back only when nothing is open.
Cell DoublePreference(const Model& t) {
  for (int r = 1; r <= t.m; ++r)
    for (int c = 1; c <= t.n; ++c) {
      if (!Open(t, r, c)) continue;
      bool least = true;
      for (int k = 1; k <= t.n; ++k) least = least && !(Open(t, r, k) && t.cost[r][k] < t.cost[r][c]);
      for (int k = 1; k <= t.m; ++k) least = least && !(Open(t, k, c) && t.cost[k][c] < t.cost[r][c]);
      if (least) return {r, c};
    }
  return {0, 0};
}

// Row 0 in best means nothing found yet. The strict comparison keeps the earlier cell on a tie, so
// equal costs are settled row by row.
Cell MinimalElement(const Model& t) {
  Cell best{0, 0};
  for (int r = 1; r <= t.m; ++r)
    for (int c = 1; c <= t.n; ++c)
      if (Open(t, r, c) && (best.first == 0 || t.cost[r][c] < t.cost[best.first][best.second])) best = {r, c};
  return best;
}

// u and v hold the largest open cost of each row and column, worked out afresh on each call
// because lines close as amounts run out. The most negative c - u - v wins: cost 2 with row
// maximum 9 and column maximum 7 gives -14. INT_MIN stays only in lines without an open cell,
// which the second pass skips, so it does not enter the subtraction.
Cell Russell(const Model& t) {
  std::vector<int> u(t.m + 1, INT_MIN), v(t.n + 1, INT_MIN);
  for (int r = 1; r <= t.m; ++r)
    for (int c = 1; c <= t.n; ++c)
      if (Open(t, r, c)) u[r] = std::max(u[r], t.cost[r][c]), v[c] = std::max(v[c], t.cost[r][c]);
  Cell best{0, 0};
  int least = INT_MAX;
  for (int r = 1; r <= t.m; ++r)
    for (int c = 1; c <= t.n; ++c)
      if (Open(t, r, c) && t.cost[r][c] - u[r] - v[c] < least) least = t.cost[r][c] - u[r] - v[c], best = {r, c};
  return best;
}

// Vogel: a line's penalty is the difference of its two least open costs (one open cell: its
// cost); of the lines of the largest penalty, rows first, the cheapest open cells, row by row.
Cell Vogel(const Model& t) {
  // Open costs 3, 5 and 9 give 5 - 3 = 2, and a single open cost 4 gives 4. A line with no open
  // cell gives -1, below the penalty of any open line as costs start at 1, so it cannot be chosen
  // while a cell is open.
  auto penalty = [&](bool row, int i) {
    std::vector<int> costs;
    for (int k = 1; k <= (row ? t.n : t.m); ++k)
      if (row ? Open(t, i, k) : Open(t, k, i)) costs.push_back(row ? t.cost[i][k] : t.cost[k][i]);
    std::sort(costs.begin(), costs.end());
    if (costs.empty()) return -1;
    return costs.size() == 1 ? costs[0] : costs[1] - costs[0];
  };
  int largest = -1;
  for (int r = 1; r <= t.m; ++r) largest = std::max(largest, penalty(true, r));
  for (int c = 1; c <= t.n; ++c) largest = std::max(largest, penalty(false, c));
  std::vector<Cell> due;
  // Adds every cell that ties for the least cost of the line. A cell may get in twice, through its
  // row and its column, which does not change the minimum taken at the end.
  auto cheapestOf = [&](bool row, int i) {
    int least = INT_MAX;
    for (int k = 1; k <= (row ? t.n : t.m); ++k)
      if (row ? Open(t, i, k) : Open(t, k, i)) least = std::min(least, row ? t.cost[i][k] : t.cost[k][i]);
    for (int k = 1; k <= (row ? t.n : t.m); ++k) {
      const Cell cell = row ? Cell{i, k} : Cell{k, i};
      if (Open(t, cell.first, cell.second) && t.cost[cell.first][cell.second] == least) due.push_back(cell);
    }
  };
  for (int r = 1; r <= t.m; ++r)
    if (penalty(true, r) == largest) cheapestOf(true, r);
  for (int c = 1; c <= t.n; ++c)
    if (penalty(false, c) == largest) cheapestOf(false, c);
  // Pairs compare by row, then by column, so this is the first due cell in reading order. At least
  // one cell must be open, or due is empty and there is nothing to dereference.
  return *std::min_element(due.begin(), due.end());
}

// An unknown key gives nullptr, which the test asserts against, so a new method in the table fails
// there until it gets a model here.
ModelRule RuleOf(std::string_view key) {
  if (key == "northwest") return NorthWest;
  if (key == "doublepref") return DoublePreference;
  if (key == "minelement") return MinimalElement;
  if (key == "russell") return Russell;
  if (key == "vogel") return Vogel;
  return nullptr;
}

// The least cost of the problem by successive shortest paths (Bellman-Ford over the residual
// network of source, suppliers, consumers, sink).
int64_t MinCostFlow(const Model& t) {
  // Node 0 is the source, 1..m the suppliers, m+1..m+n the consumers and m+n+1 the sink: two
  // suppliers and three consumers make 7 nodes with the sink at 6.
  const int nodes = t.m + t.n + 2, source = 0, sink = t.m + t.n + 1;
  struct Edge {
    int to, cap, cost;
  };
  std::vector<Edge> edges;
  std::vector<std::vector<int>> out(nodes);
  // Each edge is stored next to its reverse, which starts with no capacity and the negated cost.
  // Edges therefore sit in pairs 0/1, 2/3 and so on, and e ^ 1 is the partner of e; the path walk
  // below relies on it, so edges must be added only through here.
  auto add = [&](int a, int b, int cap, int cost) {
    out[a].push_back(static_cast<int>(edges.size()));
    edges.push_back({b, cap, cost});
    out[b].push_back(static_cast<int>(edges.size()));
    edges.push_back({a, 0, -cost});
  };
  for (int r = 1; r <= t.m; ++r) add(source, r, t.stock[r], 0);
  for (int c = 1; c <= t.n; ++c) add(t.m + c, sink, t.demand[c], 0);
  // Routes are in effect unlimited: the edges at source and sink bound the flow, and INT_MAX / 4
  // leaves room for adding push without overflow.
  for (int r = 1; r <= t.m; ++r)
    for (int c = 1; c <= t.n; ++c) add(r, t.m + c, INT_MAX / 4, t.cost[r][c]);
  int64_t total = 0;
  for (;;) {
    std::vector<int64_t> dist(nodes, INT64_MAX);
    std::vector<int> via(nodes, -1);
    dist[source] = 0;
    // Reverse edges have negative costs, which Bellman-Ford can handle. A shortest path has at
    // most nodes - 1 edges, so this many rounds settle every distance.
    for (int round = 0; round < nodes; ++round)
      for (int a = 0; a < nodes; ++a)
        if (dist[a] != INT64_MAX)
          for (int e : out[a])
            if (edges[e].cap > 0 && dist[a] + edges[e].cost < dist[edges[e].to])
              dist[edges[e].to] = dist[a] + edges[e].cost, via[edges[e].to] = e;
    // With no path left to the sink the flow is at its maximum, which for a balanced problem ships
    // every stock.
    if (dist[sink] == INT64_MAX) return total;
    int push = INT_MAX;
    // via[v] is the edge that reached v, and its partner points back to where that edge began, so
    // the walk goes from sink to source. The smallest capacity on the way is what the path can
    // carry.
    for (int v = sink; v != source; v = edges[via[v] ^ 1].to) push = std::min(push, edges[via[v]].cap);
    for (int v = sink; v != source; v = edges[via[v] ^ 1].to) edges[via[v]].cap -= push, edges[via[v] ^ 1].cap += push;
    // Each unit pushed costs the length of the path: 20 units over a path of cost 3 add 60.
    total += static_cast<int64_t>(push) * dist[sink];
  }
}

// Every line ships and receives its amount as generated.
bool Feasible(const Model& given, const transport::Plan& plan) {
  // An empty cell is negative in the plan, so max(0, ...) keeps it out of the sums. The model
  // passed in must hold the full amounts, not what is left after placements.
  for (int r = 1; r <= given.m; ++r) {
    int sum = 0;
    for (int c = 1; c <= given.n; ++c) sum += std::max(0, plan(r, c));
    if (sum != given.stock[r]) return false;
  }
  for (int c = 1; c <= given.n; ++c) {
    int sum = 0;
    for (int r = 1; r <= given.m; ++r) sum += std::max(0, plan(r, c));
    if (sum != given.demand[c]) return false;
  }
  return true;
}

int64_t CostOf(const Model& t, const transport::Plan& plan) {
  int64_t s = 0;
  for (int r = 1; r <= t.m; ++r)
    for (int c = 1; c <= t.n; ++c) s += static_cast<int64_t>(t.cost[r][c]) * std::max(0, plan(r, c));
  return s;
}

// Costs 1..3 (ties everywhere) or 1..9; amounts in tens, so rows and columns often run out
// together and plans come out degenerate.
TransportProblem RandomProblem(std::mt19937& rng) {
  std::uniform_int_distribution<int> rowsOf(2, 7), columnsOf(2, 6), amount(1, 5), kind(0, 1);
  const int rows = rowsOf(rng), columns = columnsOf(rng);
  std::uniform_int_distribution<int> cost(1, kind(rng) == 0 ? 3 : 9);
  std::vector<std::vector<int>> costs(rows, std::vector<int>(columns));
  for (auto& row : costs)
    for (int& c : row) c = cost(rng);
  // Each consumer starts with 10, so the total must reach 10 times the columns, and a shortfall
  // goes to the first stock: stocks 10 and 20 with five columns sum to 30, total becomes 50 and
  // the first stock 30.
  std::vector<int> stocks(rows), demands(columns, 10);
  int total = 0;
  for (int& s : stocks) total += s = 10 * amount(rng);
  total = std::max(total, 10 * columns);
  stocks[0] += total - [&] { int s = 0; for (int x : stocks) s += x; return s; }();
  // Whatever exceeds the starting demands is handed out in tens to random columns, so supply and
  // demand balance. All amounts are multiples of ten, so left ends at exactly 0.
  for (int left = total - 10 * columns; left > 0; left -= 10)
    demands[std::uniform_int_distribution<int>(0, columns - 1)(rng)] += 10;
  return MakeProblem(costs, stocks, demands);
}

class DemoTest : public support::SessionTest {
 protected:
  void SetUp() override {
    support::SessionTest::SetUp();
    Boot();
  }
};

// The placements of a demonstration against the model: one cell a step, highlighted, the
// model's cell and quantity, and nothing but a reason at the start and the end.
void ExpectPlacementsOfModel(const DemoSteps& steps, const TransportProblem& given, ModelRule rule, int n) {
  Model t = ModelOf(given);
  ASSERT_GE(steps.size(), 2u);
  EXPECT_EQ(steps.front().plan, transport::Plan());
  EXPECT_EQ(steps.front().row, -1);
  // Step 0 is the opening and the last step the closing, so the placements are steps 1 to size -
  // 2.
  std::size_t i = 1;
  while (AnyOpen(t)) {
    // Stops before steps[i] would reach the closing step or run past the end when the
    // demonstration has too few placements.
    ASSERT_LT(i, steps.size() - 1) << "problem " << n;
    const auto [r, c] = rule(t);
    // The smaller amount uses up at least one line, so the loop ends. If stock and demand are both
    // 20, one placement closes both, and the model expects no extra cell with a zero.
    const int q = std::min(t.stock[r], t.demand[c]);
    t.x[r][c] = q;
    t.stock[r] -= q;
    t.demand[c] -= q;
    const DemoStep& s = steps[i];
    EXPECT_EQ(s.row, r) << "problem " << n << " step " << i;
    EXPECT_EQ(s.column, c) << "problem " << n << " step " << i;
    // Compares the whole table, so a step that also changes an earlier placement fails.
    for (int rr = 1; rr <= t.m; ++rr)
      for (int cc = 1; cc <= t.n; ++cc) ASSERT_EQ(s.plan(rr, cc), t.x[rr][cc]) << "problem " << n << " step " << i;
    EXPECT_FALSE(s.reason.empty());
    EXPECT_NE(s.reason.view().find(std::to_string(q)), std::string_view::npos) << s.reason.str();
    ++i;
  }
  EXPECT_EQ(i, steps.size() - 1) << "problem " << n;
  // The closing step keeps the plan of the last placement and highlights no cell.
  EXPECT_EQ(steps.back().plan, steps[i - 1].plan);
  EXPECT_EQ(steps.back().row, -1);
}

TEST_F(DemoTest, EveryInitialPlanMethodShowsItsOwnPlanStepByStep) {
  std::vector<std::pair<std::string_view, DemoSteps (*)(const TransportProblem&)>> methods;
  for (const PlanMethod& m : Methods().Plan) {
    ASSERT_NE(m.info.demo, nullptr) << m.info.key;
    ASSERT_NE(RuleOf(m.info.key), nullptr) << m.info.key;
    methods.emplace_back(m.info.key, m.info.demo);
  }
  // Vogel's steps are there before its exercise has a line in the table.
  if (FindPlanMethod("vogel") == nullptr) methods.emplace_back("vogel", VogelDemo);
  // A fixed seed repeats the same problems on every run with the same library, so the problem
  // number in a failure message can be found again.
  std::mt19937 rng(20270104);
  for (int n = 0; n < 300; ++n) {
    const TransportProblem given = RandomProblem(rng);
    for (const auto& [key, demo] : methods) {
      SCOPED_TRACE(std::string(key));
      const DemoSteps steps = demo(given);
      ExpectPlacementsOfModel(steps, given, RuleOf(key), n);
      if (const PlanMethod* m = FindPlanMethod(key)) {
        // ownPlan writes its placements into the problem it gets, so it works on a copy; given is
        // still needed for the next method.
        TransportProblem own = given;
        m->info.ownPlan(own);
        EXPECT_EQ(AsPlan(own), DemoEndPlan(steps)) << "problem " << n;
      }
    }
  }
}

// An improvement's steps: every plan feasible, potentials that hold u + v = c in the filled
// cells, estimates c - u - v in every free cell, and the end at the least cost.
void ExpectWalkToOptimum(const DemoSteps& steps, const TransportProblem& start, bool potentials, int n) {
  // start already carries a plan, while Feasible sums against the full amounts, so these are
  // restored on a copy before the model is taken.
  TransportProblem whole = start;
  RestoreAmounts(whole);
  const Model given = ModelOf(whole);
  ASSERT_FALSE(steps.empty());
  for (const DemoStep& s : steps) {
    ASSERT_TRUE(Feasible(given, s.plan)) << "problem " << n << ": " << s.reason.str();
    // Potentials appear one at a time, so a cell is checked only once both its row and its column
    // have one. The test >= 0 takes in filled cells that hold zero: in a degenerate plan they must
    // satisfy u + v = c as well.
    if (potentials && s.headerValues)
      for (int r = 1; r <= given.m; ++r)
        for (int c = 1; c <= given.n; ++c)
          if (s.plan(r, c) >= 0 && s.rowValues[r] && s.columnValues[c]) {
            EXPECT_EQ(s.rowValues[r]->units + s.columnValues[c]->units, given.cost[r][c]) << "problem " << n;
          }
    for (const auto& [cell, value] : s.cellValues) {
      // Negative means empty, so a zero placement counts as filled and must not carry an estimate.
      EXPECT_LT(s.plan(cell.row, cell.column), 0) << "a value in a filled cell, problem " << n;
      if (potentials && s.rowValues[cell.row] && s.columnValues[cell.column]) {
        EXPECT_EQ(value.units, given.cost[cell.row][cell.column] - s.rowValues[cell.row]->units -
                                   s.columnValues[cell.column]->units);
      }
    }
  }
  const DemoStep& end = steps.back();
  // Costs are compared rather than plans, because several plans can share the least cost.
  EXPECT_EQ(CostOf(given, end.plan), MinCostFlow(given)) << "problem " << n;
  // The end shows every free cell's value, none negative.
  int free = 0;
  for (int r = 1; r <= given.m; ++r)
    for (int c = 1; c <= given.n; ++c) free += end.plan(r, c) < 0;
  EXPECT_EQ(static_cast<int>(end.cellValues.size()), free) << "problem " << n;
  for (const auto& [cell, value] : end.cellValues) EXPECT_GE(value.units, 0) << "problem " << n;
}

TEST_F(DemoTest, ImprovementsWalkFromAnInitialPlanToTheOptimum) {
  std::mt19937 rng(77);
  // Looked up and asserted once before the loop, which then calls the demonstration through the
  // pointer for each problem.
  const ImproveMethod* potentials = FindImproveMethod("potentials");
  ASSERT_NE(potentials, nullptr);
  ASSERT_NE(potentials->info.demo, nullptr);
  int iterations = 0, zeros = 0;
  for (int n = 0; n < 300; ++n) {
    TransportProblem start = RandomProblem(rng);
    // From the north-west plan (often degenerate) or the minimal element's.
    (n % 2 ? FindPlanMethod("minelement") : FindPlanMethod("northwest"))->info.ownPlan(start);
    const DemoSteps steps = potentials->info.demo(start);
    ExpectWalkToOptimum(steps, start, true, n);
    for (const DemoStep& s : steps) {
      iterations += s.marks.size() == 1;  // an entering cell marked
      zeros += s.reason.view().find(Text(TextId::DemoBasicZero)) != std::string_view::npos;
    }
    const DemoSteps stone = SteppingStoneDemo(start);
    // Passing false skips the checks on potentials; feasibility, values in empty cells only and
    // the least cost at the end still apply.
    ExpectWalkToOptimum(stone, start, false, n);
    EXPECT_EQ(DemoEndPlan(stone), DemoEndPlan(steps)) << "the same iterations, problem " << n;
  }
  // These two counts keep the test from passing on easy input alone: the problems must call for
  // more than one entering cell on average, and the text about a basic zero must turn up in more
  // than 50 steps.
  EXPECT_GT(iterations, 300);
  EXPECT_GT(zeros, 50);
}

TEST_F(DemoTest, TheWorkedExampleStepByStep) {
  // North-west on the example: 20, 10, 20, 20, 30 (410), then one iteration: A3/B1 enters
  // with estimate 1 - (-4) - 4... as the potentials give it.
  const DemoSteps nw = NorthWestDemo(support::Example());
  // An opening, five placements and a closing.
  ASSERT_EQ(nw.size(), 7u);
  EXPECT_EQ(nw[1].reason.str(), std::string(Text(TextId::TableCornerWords)).insert(0, "A1/B1 - ") +
                                    std::string(Text(TextId::DemoPlaceWords)) + "20 - " +
                                    std::string(Text(TextId::StockLeftWords)) + "A1.");
  EXPECT_EQ(AsPlan(support::ExampleNorthWest()), DemoEndPlan(nw));
  const DemoSteps pot = PotentialsDemo(support::ExampleNorthWest());
  // Start, u1 = 0, five potentials, the estimates.
  ASSERT_GE(pot.size(), 8u);
  // Column 0 stands for the row's header, so this step highlights u1. Each of the next five steps
  // likewise has a 0 for its row or column, as it sets one potential.
  EXPECT_EQ(pot[1].row, 1);
  EXPECT_EQ(pot[1].column, 0);
  for (std::size_t i = 2; i < 7; ++i) EXPECT_TRUE(pot[i].row == 0 || pot[i].column == 0) << i;
  // Five of the nine cells are filled, which leaves four estimates.
  EXPECT_EQ(pot[7].cellValues.size(), 4u);
}

TEST(DemoKeysTest, KeysAndTheStepsTheyLeadTo) {
  struct Case {
    KeyCode key;
    DemoAction action;
    // Steps count from 0, so with five of them 4 is the last. Next at 4 and Back at 0 stay where
    // they are, and End and None leave the step unchanged.
    std::size_t from, to;  // of 5 steps
  } cases[] = {
      {kKeyRight, DemoAction::Next, 0, 1}, {kKeySpace, DemoAction::Next, 3, 4}, {kKeyRight, DemoAction::Next, 4, 4},
      {kKeyLeft, DemoAction::Back, 2, 1},  {kKeyLeft, DemoAction::Back, 0, 0},  {kKeyHome, DemoAction::First, 3, 0},
      {kKeyEnd, DemoAction::Last, 1, 4},   {kKeyEsc, DemoAction::End, 2, 2},    {'x', DemoAction::None, 2, 2},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DemoActionOf(c.key), c.action) << c.key;
    EXPECT_EQ(DemoStepAfter(c.from, 5, c.action), c.to) << c.key;
  }
}

TEST(DemoKeysTest, TheSettingsValues) {
  // Blanks around the word and its case make no difference, and the Russian words count as well;
  // empty or unknown text gives nullopt rather than a default mode.
  struct Case {
    std::string_view text;
    std::optional<DemoMode> mode;
  } cases[] = {{"Yes", DemoMode::Yes}, {" only ", DemoMode::Only}, {"ONLY", DemoMode::Only}, {"no", DemoMode::No},
               {"Да"_cp, DemoMode::Yes}, {"Только"_cp, DemoMode::Only}, {"", std::nullopt}, {"maybe", std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(ParseDemoMode(c.text), c.mode) << c.text;
}

TEST(DemoKeysTest, AReasonIsBrokenAtBlanksIntoLinesThatFit) {
  // Every byte counts as 8 wide, so a room of 80 holds ten characters, enough for the longest word
  // of the reason. The lambda captures nothing, which lets it convert to a plain function pointer.
  int (*const width)(std::string_view) = [](std::string_view s) { return static_cast<int>(s.size()) * 8; };
  const std::string reason = "A2/B1 - the stocks of A1 are used up. Ship the largest: 100 - what is left of A2.";
  for (int room : {80, 160, 320, 2000}) {
    const std::vector<ShortString> lines = ReasonLines(reason, room, width);
    // Joining the lines with single blanks must give the reason back, so a break replaces exactly
    // one blank and no text is lost or repeated.
    std::string joined;
    for (const ShortString& l : lines) {
      EXPECT_LE(width(l.view()), room) << l.str();
      joined += (joined.empty() ? "" : " ") + l.str();
    }
    EXPECT_EQ(joined, reason);
  }
  // The reason's 81 characters take 648, well within 2000, so it must stay on one line.
  EXPECT_EQ(ReasonLines(reason, 2000, width).size(), 1u);
}

}  // namespace
