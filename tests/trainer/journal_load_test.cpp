// Thirty stations append to one student's journal at once: every record is there exactly
// once, whole, after one header.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "platform/cp866.h"
#include "trainer/csvtext.h"
#include "trainer/journal.h"

namespace {

namespace fs = std::filesystem;

// The stations are separate processes, so their appends compete through the file system alone.
// Record k of a station carries k in its errors column and 12 * k letters in its problem text,
// which lets the checks rebuild what each record should hold from the record itself.
TEST(JournalLoadTest, ThirtyStationsAppendingTwentyRecordsEachLoseAndInterleaveNothing) {
  std::random_device rd;
  const fs::path root = fs::temp_directory_path() / ("oporplan-journal-load-" + std::to_string(rd()) + "-" +
                                                     std::to_string(rd()));
  fs::remove_all(root);
  fs::create_directories(root);
  constexpr int kStations = 30, kRecords = 20;
  // The shell enters the scratch directory first, so "." is the shared directory and "failed"
  // lands beside "journal"; the worker's path has to hold from there too.
  const std::string cmd = "cd '" + root.string() + "' && for s in $(seq 1 " + std::to_string(kStations) +
                          "); do ( '" JOURNAL_APPEND_WORKER "' . st$s " + std::to_string(kRecords) +
                          " || echo st$s >> failed ) & done; wait";
  // A bare wait returns 0 whatever the background jobs returned, so a failing worker is noted in
  // the "failed" file instead.
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_FALSE(fs::exists(root / "failed"));

  std::ifstream in(root / "journal" / "LOAD.csv", std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  const CsvRows csv = ParseCsv(text.str());
  EXPECT_EQ(csv.bad, 0);
  ASSERT_EQ(csv.rows.size(), static_cast<std::size_t>(kStations * kRecords + 1));
  EXPECT_EQ(text.str().substr(0, JournalHeaderText().size()), JournalHeaderText());
  std::map<std::pair<std::string, std::string>, int> seen;
  for (std::size_t i = 1; i < csv.rows.size(); ++i) {
    const auto& r = csv.rows[i];
    ASSERT_EQ(r.size(), static_cast<std::size_t>(kJournalColumns)) << "record " << i;
    const int k = std::atoi(r[kJcErrors].c_str());
    EXPECT_EQ(r[kJcProblem], std::string(static_cast<std::size_t>(k * 12), 'x') + ",\"") << "record " << i;
    EXPECT_EQ(r[kJcSeconds], r[kJcStation].substr(2));
    ++seen[{r[kJcStation], r[kJcErrors]}];
  }
  // Among 600 records, 600 distinct keys leave no room for a repeat; the loop below names the
  // station and record if there is one.
  EXPECT_EQ(seen.size(), static_cast<std::size_t>(kStations * kRecords));
  for (const auto& [key, n] : seen) EXPECT_EQ(n, 1) << key.first << " " << key.second;
  fs::remove_all(root);
}

}  // namespace
