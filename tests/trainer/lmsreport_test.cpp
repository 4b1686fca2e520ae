// The rules of what the learning platform gets: the score, each exercise's result and
// counts, and the journal cut to what its suspend data holds.
#include "trainer/lmsreport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

TEST(LmsScore, IsTheShareOfRightStepsRoundedHalfUp) {
  struct Case {
    int32_t right, judged, score;
  } cases[] = {{0, 0, 0}, {0, 5, 0}, {10, 10, 100}, {20, 30, 67}, {1, 3, 33}, {1, 2, 50},
               {1, 8, 13}, {1, 200, 1}, {1, 201, 0}, {199, 200, 100}, {397, 400, 99}};
  for (const Case& c : cases) EXPECT_EQ(LmsScore(c.right, c.judged), c.score) << c.right << "/" << c.judged;
  // Against the same rule in floating point (a half is exact there, so it rounds up).
  for (int32_t judged = 1; judged <= 300; ++judged)
    for (int32_t right = 0; right <= judged; ++right)
      ASSERT_EQ(LmsScore(right, judged), static_cast<int>(std::floor(100.0 * right / judged + 0.5)))
          << right << "/" << judged;
}

TEST(LmsResult, CorrectWrongOrNeutral) {
  EXPECT_EQ(LmsResult(ExerciseEnd::Completed, 0), "correct");
  EXPECT_EQ(LmsResult(ExerciseEnd::Completed, 3), "wrong");
  EXPECT_EQ(LmsResult(ExerciseEnd::Stopped, 0), "neutral");
  EXPECT_EQ(LmsResult(ExerciseEnd::Stopped, 2), "neutral");
  EXPECT_EQ(LmsResult(ExerciseEnd::StoppedSilently, 0), "neutral");
}

TEST(LmsResponse, NamesEveryCount) {
  EXPECT_EQ(LmsResponse(9, 5, 2, 1), "right=9;errors=5;cells=2;quantities=3;hints=1");
  EXPECT_EQ(LmsResponse(0, 0, 0, 0), "right=0;errors=0;cells=0;quantities=0;hints=0");
}

TEST(LmsJournal, KeepsTheHeaderAndWholeLinesThatFit) {
  const std::string header = "Дата,Время";  // 10 characters, 20 bytes
  const std::vector<std::string> lines = {"a,1\r\n", "Иванов,2", "bb,3\r\n"};
  struct Case {
    std::size_t max;
    std::string want;
  } cases[] = {
      {100, "Дата,Время\r\na,1\r\nИванов,2\r\nbb,3\r\n"},
      // Characters are counted, not bytes: "Иванов,2\r\n" is 10 of them.
      {12 + 5 + 10 + 6, "Дата,Время\r\na,1\r\nИванов,2\r\nbb,3\r\n"},
      {12 + 5 + 10 + 5, "Дата,Время\r\na,1\r\nИванов,2\r\n"},
      {12 + 5 + 9, "Дата,Время\r\na,1\r\n"},
      {12, "Дата,Время\r\n"},
      {11, ""},
  };
  for (const Case& c : cases) EXPECT_EQ(LmsJournal(header, lines, c.max), c.want) << c.max;
}

TEST(LmsJournal, StopsAtTheFirstLineThatDoesNotFit) {
  // A later, shorter line is not taken in place of one left out: the lines stay in order.
  EXPECT_EQ(LmsJournal("h", {"long line", "s"}, 3 + 6), "h\r\n");
  // Beyond the basic plane a character is two units, as the platform counts.
  EXPECT_EQ(LmsJournal("h", {"\xF0\x9F\x98\x80"}, 3 + 3), "h\r\n");
  EXPECT_EQ(LmsJournal("h", {"\xF0\x9F\x98\x80"}, 3 + 4), "h\r\n\xF0\x9F\x98\x80\r\n");
}

TEST(LmsJournal, FitsTheSuspendDataOfManyRecords) {
  std::vector<std::string> lines(100, std::string(99, 'x'));
  const std::string text = LmsJournal("header", lines, kLmsJournalMax);
  EXPECT_LE(text.size(), kLmsJournalMax);
  EXPECT_GT(text.size(), kLmsJournalMax - 101);
  EXPECT_EQ((text.size() - 8) % 101, 0U);
}

}  // namespace
