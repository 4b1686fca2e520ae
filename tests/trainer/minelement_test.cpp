#include "trainer/minelement.h"

#include <gtest/gtest.h>

#include <climits>
#include <set>
#include <string>
#include <vector>

#include "support/sessiontest.h"
#include "support/plans.h"
#include "trainer/bridge.h"
#include "transport/basis.h"
#include "trainer/problem.h"

namespace {

using namespace support;

std::string CellsString(const std::vector<PlanCell>& cells) {
  std::string s;
  for (const PlanCell& c : cells) s += std::to_string(c.row) + std::to_string(c.column) + " ";
  return s;
}

// Costs with a tie of the least cost 1 at (1,2) and (3,1); (2,3) is the cheapest of its row
// and column (double preference's choice) but dearer than both.
//        B1 B2 B3
//   A1    4  1  5
//   A2    6  3  2
//   A3    1  7  8
TransportProblem TieProblem() {
  return MakeProblem({{4, 1, 5}, {6, 3, 2}, {1, 7, 8}}, {50, 60, 40}, {30, 70, 50});
}

struct DueCase {
  const char* what;
  int closedRow, closedColumn;  // 0: none closed
  int least;
  const char* due;
};

TEST(MinimalElementTest, TheDueCellsAreTheOpenCellsOfTheLeastCost) {
  const DueCase cases[] = {
      {"everything open: the tie", 0, 0, 1, "12 31 "},
      {"A3 used up: the other of the tie", 3, 0, 1, "12 "},
      {"B2 met: the other of the tie", 0, 2, 1, "31 "},
      {"both of the tie closed: the next cost", 3, 2, 2, "23 "},
  };
  for (const DueCase& k : cases) {
    TransportProblem p = TieProblem();
    if (k.closedRow != 0) p.Stock[k.closedRow] = 0;
    if (k.closedColumn != 0) p.Demand[k.closedColumn] = 0;
    EXPECT_EQ(SmallestOpenCost(p), k.least) << k.what;
    EXPECT_EQ(CellsString(MinimalElementCells(p)), k.due) << k.what;
    for (int r = 1; r <= 3; ++r)
      for (int c = 1; c <= 3; ++c) {
        const std::string cell = std::to_string(r) + std::to_string(c) + " ";
        EXPECT_EQ(IsMinimalElement(p, r, c), std::string(k.due).find(cell) != std::string::npos)
            << k.what << " at " << cell;
      }
  }
  // Only A1 and B1 left open: the dearest cell of the table is the one due.
  TransportProblem p = TieProblem();
  p.Stock[2] = p.Stock[3] = 0;
  p.Demand[2] = p.Demand[3] = 0;
  EXPECT_EQ(CellsString(MinimalElementCells(p)), "11 ");
  // Nothing open: nothing due.
  p.Stock[1] = 0;
  EXPECT_EQ(SmallestOpenCost(p), -1);
  EXPECT_TRUE(MinimalElementCells(p).empty());
  EXPECT_FALSE(IsMinimalElement(p, 1, 1));
}

struct PlaceCase {
  int row, column;
  bool placed;
  int quantity;
};

TEST(MinimalElementTest, ADueCellTakesTheSmallerOfStockAndDemand) {
  const PlaceCase cases[] = {
      {1, 2, true, 50},   // stock 50 < demand 70
      {3, 1, true, 30},   // demand 30 < stock 40
      {2, 3, false, -1},  // double preference's cell, not the least cost
      {1, 1, false, -1},
  };
  for (const PlaceCase& k : cases) {
    TransportProblem p = TieProblem();
    const TransportProblem before = p;
    EXPECT_EQ(PlaceMinimalElement(p, k.row, k.column), k.placed) << k.row << "," << k.column;
    EXPECT_EQ(p.Plan[k.row][k.column], k.quantity) << k.row << "," << k.column;
    const int q = k.placed ? k.quantity : 0;
    EXPECT_EQ(p.Stock[k.row], before.Stock[k.row] - q);
    EXPECT_EQ(p.Demand[k.column], before.Demand[k.column] - q);
  }
}

TEST(MinimalElementTest, TheOwnPlanOfTheWorkedExample) {
  // Least costs first: A3/B1 30 (1), then 2s: A1/B2 20 and A2/B3 30 (B3 met, A2 used up at
  // once: degenerate), then A3/B2 20 (3).
  TransportProblem p = Example();
  MinimalElementOwnPlan(p);
  EXPECT_EQ(PlanString(p), " -1 20 -1 | -1 -1 30 | 30 20 -1 |");
  EXPECT_EQ(PlanCost(p), 30 * 1 + 20 * 2 + 30 * 2 + 20 * 3);
  EXPECT_TRUE(MinimalElementComplete(p));
  // From a finished plan of another method it starts over from the amounts as generated.
  TransportProblem q = ExampleNorthWest();
  MinimalElementOwnPlan(q);
  EXPECT_EQ(PlanString(q), PlanString(p));
}

// --- Generated problems ------------------------------------------------------------------------

struct TestClock {
  int base = 0, step = 0, reads = 0;
};
TestClock g_clock;

pc::DosDateTime ReadTestClock() {
  const int hundredths = (g_clock.base + g_clock.step * g_clock.reads++) % (24 * 360000);
  pc::DosDateTime t{2026, 12, 24, 4, 0, 0, 0, 0};
  t.hour = static_cast<uint8_t>(hundredths / 360000);
  t.minute = static_cast<uint8_t>(hundredths / 6000 % 60);
  t.second = static_cast<uint8_t>(hundredths / 100 % 60);
  t.hundredths = static_cast<uint8_t>(hundredths % 100);
  return t;
}

// The rule written out on its own: the open cells (stock and demand left) whose cost no
// open cell undercuts, row by row.
std::vector<PlanCell> ModelDue(const TransportProblem& p) {
  int least = INT_MAX;
  for (int r = 1; r <= p.SupplierCount; ++r)
    for (int c = 1; c <= p.ConsumerCount; ++c)
      if (p.Stock[r] > 0 && p.Demand[c] > 0 && p.Cost[r][c] < least) least = p.Cost[r][c].units;
  std::vector<PlanCell> due;
  for (int r = 1; r <= p.SupplierCount; ++r)
    for (int c = 1; c <= p.ConsumerCount; ++c)
      if (p.Stock[r] > 0 && p.Demand[c] > 0 && p.Cost[r][c] == least) due.push_back({r, c});
  return due;
}

class GeneratedMinimalElementTest : public support::SessionTest {
 protected:
  void SetUp() override {
    Boot({.upTo = nullptr});
    Problem().ReadDosTime = ReadTestClock;
  }
  TransportProblem Generated(int i) {
    g_clock = {i * 7919 % (24 * 360000), i % 7, 0};
    GenerateProblem();
    return Transport();
  }

  // Every way a student may go: at each step each due cell in turn, the plans reached once
  // checked once. Ends are checked for a complete, feasible plan.
  void Walk(const TransportProblem& p, const TransportProblem& generated, const std::string& where) {
    if (!seen_.insert(PlanString(p)).second) return;
    const std::vector<PlanCell> due = ModelDue(p);
    ASSERT_EQ(CellsString(MinimalElementCells(p)), CellsString(due)) << where << PlanString(p);
    for (int r = 1; r <= p.SupplierCount; ++r)
      for (int c = 1; c <= p.ConsumerCount; ++c) {
        bool isDue = false;
        for (const PlanCell& d : due) isDue |= d.row == r && d.column == c;
        ASSERT_EQ(IsMinimalElement(p, r, c), isDue) << where << " at " << r << "," << c;
      }
    if (due.empty()) {
      ++ends_;
      ExpectCompleteAndFeasible(p, generated, where);
      return;
    }
    ASSERT_FALSE(MinimalElementComplete(p)) << where;
    for (const PlanCell& d : due) {
      TransportProblem next = p;
      const int q = std::min(p.Stock[d.row], p.Demand[d.column]);
      ASSERT_TRUE(PlaceMinimalElement(next, d.row, d.column)) << where;
      ASSERT_EQ(next.Plan[d.row][d.column], q) << where;
      Walk(next, generated, where);
    }
  }

  void ExpectCompleteAndFeasible(const TransportProblem& p, const TransportProblem& generated,
                                 const std::string& where) {
    ASSERT_TRUE(MinimalElementComplete(p)) << where;
    for (int r = 1; r <= p.SupplierCount; ++r) {
      int sum = 0;
      for (int c = 1; c <= p.ConsumerCount; ++c) sum += std::max<int>(p.Plan[r][c], 0);
      ASSERT_EQ(p.Stock[r], 0) << where;
      ASSERT_EQ(sum, generated.Stock[r]) << where << " row " << r;
    }
    for (int c = 1; c <= p.ConsumerCount; ++c) {
      int sum = 0;
      for (int r = 1; r <= p.SupplierCount; ++r) sum += std::max<int>(p.Plan[r][c], 0);
      ASSERT_EQ(p.Demand[c], 0) << where;
      ASSERT_EQ(sum, generated.Demand[c]) << where << " column " << c;
    }
    // Each step closes a row or a column: at most m + n - 1 cells, and never a cycle.
    ASSERT_LE(transport::FilledCellCount(AsProblem(p), AsPlan(p)), p.SupplierCount + p.ConsumerCount - 1) << where;
    ASSERT_TRUE(transport::BasisIsForest(AsProblem(p), AsPlan(p))) << where;
  }

  std::set<std::string> seen_;
  int ends_ = 0;
};

TEST_F(GeneratedMinimalElementTest, EveryTieChoiceAndTheOwnPlanEndInACompleteFeasiblePlan) {
  int ties = 0, degenerate = 0;
  for (int i = 0; i < 300; ++i) {
    const std::string where = "problem " + std::to_string(i);
    const TransportProblem generated = Generated(i);

    // The program's own plan is the model's first cell at every step.
    TransportProblem own = generated;
    MinimalElementOwnPlan(own);
    TransportProblem model = generated;
    for (std::vector<PlanCell> due = ModelDue(model); !due.empty(); due = ModelDue(model)) {
      const PlanCell d = due.front();
      const int16_t q = std::min(model.Stock[d.row], model.Demand[d.column]);
      model.Plan[d.row][d.column] = q;
      model.Stock[d.row] = static_cast<int16_t>(model.Stock[d.row] - q);
      model.Demand[d.column] = static_cast<int16_t>(model.Demand[d.column] - q);
    }
    ASSERT_EQ(PlanString(own), PlanString(model)) << where;
    ExpectCompleteAndFeasible(own, generated, where);
    degenerate += transport::IsDegenerate(AsProblem(own), AsPlan(own));

    seen_.clear();
    ends_ = 0;
    Walk(generated, generated, where);
    if (HasFatalFailure()) return;
    ties += ends_ > 1;
  }
  // The generated costs tie often enough that the choices are exercised.
  EXPECT_GT(ties, 100);
  EXPECT_GT(degenerate, 10);
}

}  // namespace
