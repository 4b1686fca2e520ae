/*
 * Checks how a transport problem is generated from the clock and when its plan counts as finished
 * or complete. A stepping clock stands in for the DOS time, so a start time and a step fix the
 * whole problem, and GenerateProblem leaves its result in the shared Transport() table. Known
 * seeds and one problem worked out by hand pin the exact numbers, while sweeps over a day of start
 * times check the limits and solve the results. Solving uses up the stocks and demands, so a test
 * that still needs the generated amounts solves a copy.
 */
#include "trainer/bridge.h"
#include "trainer/problem.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/machine.h"
#include "support/sessiontest.h"
#include "support/steppingclock.h"
#include "trainer/doublepref.h"
#include "trainer/northwest.h"
#include "trainer/tableview.h"

namespace {

using support::GeneratorClock;
using support::Hundredths;
using support::TimeAt;

// A session with no module started: the generator needs only the machine's clock.
support::SessionSetup SessionAt(int h, int m, int s, int cs) {
  return {.clock = {2026, 12, 22, 2, h, m, s, cs}, .upTo = nullptr};
}

// SetUp swaps in the stepping clock after Boot, so a test that wants the machine's own clock has
// to put DefaultDosTime back itself.
class ProblemTest : public support::SessionTest {
 protected:
  void SetUp() override {
    Boot(SessionAt(9, 5, 7, 43));
    Problem().ReadDosTime = support::ReadSteppingClock;
    GeneratorClock() = {};
  }
  // Sets the clock afresh, read count included, so problems don't depend on the ones generated
  // before. With step 0 every read gives the same time.
  void Generate(int base, int step = 0) {
    GeneratorClock() = {base, step, 0};
    GenerateProblem();
  }
};

struct Placement {
  int row, column, quantity;
  bool operator==(const Placement&) const = default;
};

// Solves the problem by the north-west rule, always at the due cell with the right answer.
std::vector<Placement> SolveNorthWest(TransportProblem& p) {
  PlanRun run;
  std::vector<Placement> placed;
  // The bound only stops a run that never completes: a 7 by 5 table needs at most 7 + 5 - 1 = 11
  // placements. Running out of turns raises no failure here, so callers check PlanFinished or the
  // placements.
  for (int guard = 0; guard < 100; ++guard) {
    const PlanCell due = NorthWestDueCell(p).value();
    run.CursorRow = static_cast<int16_t>(due.row);
    run.CursorColumn = static_cast<int16_t>(due.column);
    // Taken before the answer, because an accepted answer uses up the row's stock and the column's
    // demand.
    int16_t q = LargestQuantity(p, due.row, due.column);
    placed.push_back({due.row, due.column, q});
    AnswerVerdict v = NorthWestAnswer(p, run, q, false);
    EXPECT_TRUE(v == AnswerVerdict::Accepted || v == AnswerVerdict::Completed);
    // Completed ends the loop normally; a refusal ends it too, after the failed expectation above,
    // instead of repeating the same answer.
    if (v != AnswerVerdict::Accepted) break;
  }
  EXPECT_EQ(run.Errors, 0);
  return placed;
}

int SumStocks(const TransportProblem& p) {
  int s = 0;
  for (int r = 1; r <= p.SupplierCount; ++r) s += p.Stock[r];
  return s;
}

int SumDemands(const TransportProblem& p) {
  int s = 0;
  for (int c = 1; c <= p.ConsumerCount; ++c) s += p.Demand[c];
  return s;
}

// For 09:05:07.43 the high word is 7 * 256 + 43 = 1835 and the low word 9 * 256 + 5 = 2309, giving
// 1835 * 65536 + 2309 = 120260869.
TEST_F(ProblemTest, ClockSeedPacksTheDosTime) {
  EXPECT_EQ(ClockSeed(TimeAt(Hundredths(9, 5, 7, 43))), 120260869u);
  EXPECT_EQ(ClockSeed(TimeAt(0)), 0u);
  // Low word hours and minutes, high word seconds and hundredths.
  EXPECT_EQ(ClockSeed(TimeAt(Hundredths(23, 59, 59, 99))), (59u * 256 + 99) << 16 | (23u * 256 + 59));
}

// A step is seed * 134775813 + 1, keeping the low 32 bits. Scaling takes the high 32 bits of seed
// * n, so the result stays below n: 0x80000000 * 10 / 2^32 = 5.
TEST_F(ProblemTest, RandomStepWrapsModulo32Bits) {
  EXPECT_EQ(NextSeed(0), 1u);
  EXPECT_EQ(NextSeed(1), 134775814u);
  EXPECT_EQ(NextSeed(0xFFFFFFFFu), 4160191484u);  // 2^32 - 134775813 + 1
  EXPECT_EQ(ScaleSeed(0xFFFFFFFFu, 10), 9);
  EXPECT_EQ(ScaleSeed(0x80000000u, 10), 5);
  EXPECT_EQ(ScaleSeed(0x7FFFFFFFu, 2), 0);
  EXPECT_EQ(ScaleSeed(0xFFFFFFFFu, 0), 0);
}

TEST_F(ProblemTest, RandomDrawsAdvanceTheSeedAndStayInRange) {
  Problem().Seed = 120260869u;
  uint32_t expected = 120260869u;
  // A range of 0 can only give 0, yet it must still advance the seed, or every later draw would
  // shift.
  for (uint16_t n : {0, 1, 2, 8, 18, 9999, 65535}) {
    expected = NextSeed(expected);
    uint16_t v = TrainerRandom(n);
    EXPECT_EQ(Problem().Seed, expected);
    if (n == 0) {
      EXPECT_EQ(v, 0);
    } else {
      EXPECT_LT(v, n);
    }
  }
}

TEST_F(ProblemTest, KnownClockGivesTheWorkedOutProblem) {
  Generate(Hundredths(9, 5, 7, 43));
  const TransportProblem& p = Transport();
  ASSERT_EQ(p.SupplierCount, 7);
  ASSERT_EQ(p.ConsumerCount, 5);
  const int cost[7][5] = {{7, 2, 7, 1, 5}, {7, 3, 4, 1, 7}, {3, 6, 2, 2, 3}, {8, 5, 3, 8, 1},
                          {4, 7, 2, 6, 7}, {7, 1, 6, 6, 2}, {3, 7, 7, 3, 1}};
  for (int r = 1; r <= 7; ++r)
    for (int c = 1; c <= 5; ++c) {
      EXPECT_EQ(p.Cost[r][c], cost[r - 1][c - 1]) << "cost at " << r << "," << c;
      EXPECT_EQ(p.Plan[r][c], kNoPlan);
    }
  EXPECT_EQ(p.Total, 1650);
  const int stock[7] = {650, 100, 400, 50, 150, 150, 150};
  for (int r = 1; r <= 7; ++r) EXPECT_EQ(p.Stock[r], stock[r - 1]) << "stock " << r;
  const int demand[5] = {800, 400, 200, 50, 200};
  for (int c = 1; c <= 5; ++c) EXPECT_EQ(p.Demand[c], demand[c - 1]) << "demand " << c;
}

TEST_F(ProblemTest, TheMachinesClockSeedsTheGenerator) {
  // The virtual clock stands still while nothing waits: every step reads 09:05:07.43.
  Problem().ReadDosTime = DefaultDosTime;
  GenerateProblem();
  // A copy, since the next Generate overwrites the shared table.
  TransportProblem fromMachine = Transport();
  Generate(Hundredths(9, 5, 7, 43));
  EXPECT_EQ(fromMachine.SupplierCount, 7);
  EXPECT_EQ(fromMachine.Total, 1650);
  EXPECT_TRUE(fromMachine.Stock == Transport().Stock);
  EXPECT_TRUE(fromMachine.Demand == Transport().Demand);
  EXPECT_TRUE(fromMachine.Cost == Transport().Cost);
  EXPECT_TRUE(fromMachine.Plan == Transport().Plan);
}

TEST_F(ProblemTest, KnownProblemHasTheWorkedOutNorthWestPlan) {
  Generate(Hundredths(9, 5, 7, 43));
  TransportProblem& p = Transport();
  std::vector<Placement> placed = SolveNorthWest(p);
  // At (4,2) the stock of 50 meets exactly the 50 still demanded, so row and column close together
  // and the next cell is (5,3). That is why there are 10 placements and not 7 + 5 - 1 = 11.
  const std::vector<Placement> expected = {{1, 1, 650}, {2, 1, 100}, {3, 1, 50}, {3, 2, 350}, {4, 2, 50},
                                           {5, 3, 150}, {6, 3, 50},  {6, 4, 50}, {6, 5, 50},  {7, 5, 150}};
  ASSERT_EQ(placed.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(placed[i], expected[i]) << "placement " << i + 1;
    EXPECT_EQ(p.Plan[expected[i].row][expected[i].column], expected[i].quantity);
  }
  // Every other cell stays empty; nothing is left to ship.
  int placedCells = 0;
  for (int r = 1; r <= 7; ++r)
    for (int c = 1; c <= 5; ++c) placedCells += p.Plan[r][c] != kNoPlan;
  EXPECT_EQ(placedCells, 10);
  EXPECT_TRUE(PlanFinished(p));
  // Total keeps the generated sum even though the stocks and demands have been used up.
  EXPECT_EQ(p.Total, 1650);
}

TEST_F(ProblemTest, ClockReadBeforeEachStepThatSaysSo) {
  Generate(Hundredths(12, 0, 0, 0), 1);
  EXPECT_EQ(GeneratorClock().reads, 6);
}

// Each drawn amount is 50 to half of what was left (50 when under 100 was left), in steps of 50.
void ExpectDrawnAmounts(const RangeArray<int16_t, 1, kMaxPoints>& a, int n, int total, const char* what) {
  // With a total of 1650 the first demand may be at most 825; after 800 is drawn 850 is left, so
  // the second may be at most 425. The last point isn't drawn but takes the rest.
  int left = total;
  for (int i = 1; i <= n - 1; ++i) {
    EXPECT_EQ(a[i] % 50, 0) << what << i;
    EXPECT_GE(a[i], 50) << what << i;
    EXPECT_LE(a[i], left < 100 ? 50 : left / 2) << what << i;
    left -= a[i];
  }
  EXPECT_EQ(a[n], left) << what << n;
  EXPECT_EQ(a[n] % 50, 0) << what << n;
}

TEST_F(ProblemTest, InvariantsHoldOverManyClocks) {
  int zeroLastStock = 0, sixRows = 0, sevenRows = 0, fourColumns = 0, fiveColumns = 0, solvedByPreference = 0;
  for (int step : {0, 1, 3, 17}) {
    // A day has 8640000 hundredths, so this tries 89073 start times for each step.
    for (int base = 0; base < 24 * 360000; base += 97) {
      Generate(base, step);
      TransportProblem& p = Transport();
      const int rows = p.SupplierCount, columns = p.ConsumerCount;
      ASSERT_TRUE(rows == 6 || rows == 7) << base;
      ASSERT_TRUE(columns == 4 || columns == 5) << base;
      (rows == 6 ? sixRows : sevenRows)++;
      (columns == 4 ? fourColumns : fiveColumns)++;
      for (int r = 1; r <= rows; ++r)
        for (int c = 1; c <= columns; ++c) {
          ASSERT_GE(p.Cost[r][c], 1);
          ASSERT_LE(p.Cost[r][c], 8);
          ASSERT_EQ(p.Plan[r][c], kNoPlan);
        }
      ASSERT_GE(p.Total, 1000);
      ASSERT_LE(p.Total, 1850);
      ASSERT_EQ(p.Total % 50, 0);
      ASSERT_EQ(SumStocks(p), p.Total);
      ASSERT_EQ(SumDemands(p), p.Total);
      ExpectDrawnAmounts(p.Stock, rows, p.Total, "stock ");
      ExpectDrawnAmounts(p.Demand, columns, p.Total, "demand ");
      // The smallest total shows these bounds: 1000 less 500, 250 and 100 leaves 150 for a fourth
      // column, and less 50 more leaves 100 for a fifth. Going on, a sixth row gets 50 and a
      // seventh 0.
      ASSERT_GE(p.Demand[columns], columns == 4 ? 150 : 100) << base;
      ASSERT_GE(p.Stock[rows], rows == 6 ? 50 : 0) << base;
      bool zeroRow = p.Stock[rows] == 0;
      if (zeroRow) ++zeroLastStock;

      // The north-west method fills the plan without ever making a zero-stock row due.
      TransportProblem copy = p;
      std::vector<Placement> placed = SolveNorthWest(copy);
      for (const Placement& pl : placed) {
        ASSERT_GT(pl.quantity, 0);
        if (zeroRow) {
          ASSERT_LT(pl.row, rows);
        }
      }
      ASSERT_TRUE(PlanFinished(copy));

      // Now and then (and always with a zero-stock row) the cross-minimum method too: while
      // cells are open one always passes, and the closed ones never do.
      if (zeroRow || base % (97 * 41) == 0) {
        copy = p;
        int placedQuantity = 0;
        while (!PlanComplete(copy)) {
          int br = 0, bc = 0;
          for (int r = 1; r <= rows; ++r)
            for (int c = 1; c <= columns; ++c) {
              bool passes = IsCrossMinimum(copy, r, c);
              if (!IsOpenCell(copy, r, c)) {
                ASSERT_FALSE(passes);
              }
              // Takes the first passing cell in row order, but the scan goes on so that every
              // closed cell is checked as well.
              if (passes && br == 0) br = r, bc = c;
            }
          // Must come before the cell is used: row 0 lies outside the arrays and would end the
          // program with run-time error 201.
          ASSERT_NE(br, 0) << "no passing cell at " << base;
          int16_t q = LargestQuantity(copy, br, bc);
          copy.Plan[br][bc] = q;
          copy.Stock[br] = static_cast<int16_t>(copy.Stock[br] - q);
          copy.Demand[bc] = static_cast<int16_t>(copy.Demand[bc] - q);
          placedQuantity += q;
          // Both sums fall by the same quantity, so the table stays balanced. Hence, once no cell
          // is open, nothing is left over and the plan is finished too.
          ASSERT_EQ(SumStocks(copy), p.Total - placedQuantity);
          ASSERT_EQ(SumDemands(copy), p.Total - placedQuantity);
        }
        ASSERT_TRUE(PlanFinished(copy));
        ++solvedByPreference;
      }
    }
  }
  // These counts keep the sweep from passing without having met each shape and the zero-stock
  // case.
  EXPECT_GT(zeroLastStock, 0) << "no seven-supplier problem with a last stock of 0";
  EXPECT_GT(sixRows, 0);
  EXPECT_GT(sevenRows, 0);
  EXPECT_GT(fourColumns, 0);
  EXPECT_GT(fiveColumns, 0);
  EXPECT_GT(solvedByPreference, 0);
}

TEST_F(ProblemTest, AClockStandingStillNeverGivesAZeroLastStock) {
  // Total and the first stock come from the same first draw then, so a small total means a
  // small first stock, and the stocks cannot run out before the last supplier.
  for (int base = 0; base < 24 * 360000; base += 7) {
    Generate(base, 0);
    ASSERT_GT(Transport().Stock[Transport().SupplierCount], 0) << base;
  }
}

TEST_F(ProblemTest, ATableIsFinishedAndCompleteByItsUsedRangeOnly) {
  TransportProblem& p = Transport();
  p.SupplierCount = 2;
  p.ConsumerCount = 2;
  p.Stock[3] = 100;  // outside the problem: not looked at
  p.Demand[3] = 100;
  EXPECT_TRUE(PlanFinished(p));
  EXPECT_TRUE(PlanComplete(p));
  p.Demand[2] = 50;  // a demand left with no stock to meet it: complete, not finished
  EXPECT_FALSE(PlanFinished(p));
  EXPECT_TRUE(PlanComplete(p));
  // Cell (1,2) now has both stock and demand, so it's open; (1,1) stays closed because the first
  // demand is 0.
  p.Stock[1] = 50;
  EXPECT_FALSE(PlanComplete(p));
  EXPECT_TRUE(IsOpenCell(p, 1, 2));
  EXPECT_FALSE(IsOpenCell(p, 1, 1));
  EXPECT_EQ(LargestQuantity(p, 1, 2), 50);
}

using ProblemRangeDeathTest = support::SessionTest;

TEST_F(ProblemRangeDeathTest, AnIndexOutsideTheArraysEndsWithRunTimeError201) {
  // In this style the child process runs the test binary again from the start instead of going on
  // from a fork.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  Boot(SessionAt(12, 0, 0, 0));
  TransportProblem p;
  // Index 36 is the last valid one, so these reads must succeed; the ones below go one past the
  // top, to 0 and to a negative index.
  EXPECT_EQ(p.Stock[36], 0);
  EXPECT_EQ(p.Plan[36][1], 0);
  EXPECT_EQ(p.Cost[1][36], 0);
  EXPECT_EXIT({ (void)p.Stock[37]; }, testing::ExitedWithCode(201), "Runtime error 201");
  EXPECT_EXIT({ (void)p.Cost[0][1]; }, testing::ExitedWithCode(201), "Runtime error 201");
  EXPECT_EXIT({ (void)p.Plan[1][-1]; }, testing::ExitedWithCode(201), "Runtime error 201");
}

}  // namespace
