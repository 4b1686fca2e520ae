/*
 * Checks a clock that keeps two times: a date and time of day that can be set, and a count of
 * elapsed milliseconds that setting leaves alone. The virtual clock is moved by Advance, which
 * makes exact results possible, while the real clock is checked only coarsely. The parser tests
 * need no machine and call Clock::Parse directly.
 */
#include <gtest/gtest.h>

#include "machine_fixture.h"
#include "platform/clock.h"

namespace pc::test {
namespace {

using ClockTest = MachineTest;

TEST_F(ClockTest, VirtualClockStartsWhereToldAndMovesOnlyWhenAdvanced) {
  Clock& c = M().clock;
  ASSERT_TRUE(c.IsVirtual());
  DosDateTime t = c.Now();
  EXPECT_EQ(t.year, 2026);
  EXPECT_EQ(t.month, 12);
  EXPECT_EQ(t.day, 22);
  EXPECT_EQ(t.dayOfWeek, 2);  // a Tuesday
  EXPECT_EQ(t.hour, 9);
  EXPECT_EQ(c.MonotonicMs(), 0);
  // 1234 ms is 1 s and 234 ms, which reads as 23 hundredths with the rest cut off, while
  // MonotonicMs keeps the full count.
  c.Advance(1234);
  t = c.Now();
  EXPECT_EQ(t.second, 1);
  EXPECT_EQ(t.hundredths, 23);
  EXPECT_EQ(c.MonotonicMs(), 1234);
}

TEST_F(ClockTest, MidnightRollsTheDateButNotTheMonotonicClock) {
  Clock& c = M().clock;
  // 23:59:59.50 plus 600 ms gives 00:00:00.10 on the next day. The weekday passed in is 0, yet 5,
  // a Friday, is expected afterwards, so it has to come from the date.
  c.StartVirtual(DosDateTime{2026, 12, 31, 0, 23, 59, 59, 50});
  c.Advance(600);
  DosDateTime t = c.Now();
  EXPECT_EQ(t.year, 2027);
  EXPECT_EQ(t.month, 1);
  EXPECT_EQ(t.day, 1);
  EXPECT_EQ(t.dayOfWeek, 5);
  EXPECT_EQ(t.hour, 0);
  EXPECT_EQ(t.second, 0);
  EXPECT_EQ(t.hundredths, 10);
  EXPECT_EQ(c.MonotonicMs(), 600);
}

TEST_F(ClockTest, SetMovesTheTimeOfDayNotTheMonotonicClock) {
  Clock& c = M().clock;
  c.Advance(500);
  DosDateTime at;
  ASSERT_TRUE(Clock::Parse("2027-03-01T08:30:00.00", at));
  c.Set(at);
  EXPECT_EQ(c.Now().hour, 8);
  EXPECT_EQ(c.Now().minute, 30);
  EXPECT_EQ(c.MonotonicMs(), 500);
  c.Advance(10);
  // Set also replaces the part below a second: 10 ms after 08:30:00.00 is hundredth 1, not 51 as
  // it would be if the earlier 500 ms had stayed.
  EXPECT_EQ(c.Now().hundredths, 1);
}

TEST_F(ClockTest, RealClockCanBeSetAndKeepsRunning) {
  Clock c;
  c.StartReal();
  EXPECT_FALSE(c.IsVirtual());
  DosDateTime at{2030, 6, 15, 0, 12, 0, 0, 0};
  c.Set(at);
  DosDateTime t = c.Now();
  EXPECT_EQ(t.year, 2030);
  EXPECT_EQ(t.month, 6);
  EXPECT_EQ(t.day, 15);
  EXPECT_EQ(t.hour, 12);
  // Seconds are not compared, since real time may pass between Set and Now.
  EXPECT_EQ(t.minute, 0);
}

struct ParseCase {
  const char* text;
  bool ok;
};

class ClockParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ClockParse, AcceptsOnlyWellFormedTimes) {
  DosDateTime t{};
  EXPECT_EQ(Clock::Parse(GetParam().text, t), GetParam().ok) << GetParam().text;
}

// Hundredths may be left out, but if given they need two digits. February 29 passes in 2024 and
// fails in 2025, which is no leap year.
INSTANTIATE_TEST_SUITE_P(
    Cases, ClockParse,
    ::testing::Values(ParseCase{"2026-12-22T09:00:00.00", true},
                      ParseCase{"2026-12-22T09:00:00", true},
                      ParseCase{"2024-02-29T23:59:59.99", true},
                      ParseCase{"2025-02-29T00:00:00.00", false},
                      ParseCase{"2026-13-01T00:00:00.00", false},
                      ParseCase{"2026-12-22T24:00:00.00", false},
                      ParseCase{"2026-12-22 09:00:00.00", false},
                      ParseCase{"2026-12-22T09:00:00.0", false},
                      ParseCase{"2026-12-22T09:00:00.00x", false},
                      ParseCase{"", false}));

TEST(ClockParseFields, HundredthsAndWeekday) {
  DosDateTime t{};
  ASSERT_TRUE(Clock::Parse("2026-12-20T10:11:12.34", t));
  // The text holds no weekday, so Parse must work it out from the date.
  EXPECT_EQ(t.dayOfWeek, 0);  // a Sunday
  EXPECT_EQ(t.minute, 11);
  EXPECT_EQ(t.second, 12);
  EXPECT_EQ(t.hundredths, 34);
}

}  // namespace
}  // namespace pc::test
