// The journal of runs on problems from outside: the problem field whole with its costs
// apart and M, the problem's title in the last column, plan costs over 16 bits and with M,
// each read back by the teacher's view beside records of the layouts before.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/cp866.h"
#include "support/plans.h"
#include "support/trainertest.h"
#include "support/trainerprint.h"
#include "trainer/advice.h"
#include "trainer/bridge.h"
#include "trainer/csvtext.h"
#include "trainer/events.h"
#include "trainer/journal.h"
#include "trainer/journalview.h"
#include "trainer/methods.h"
#include "trainer/northwest.h"
#include "trainer/prompts.h"
#include "trainer/summary.h"
#include "trainer/task.h"

namespace {

namespace fs = std::filesystem;
using transport::Cost;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

using TaskJournalTest = support::TrainerTest;

// One exercise of the north-west corner on the run's problem, ended with its own plan.
void RecordNorthWest(TransportProblem& table) {
  const MethodInfo& nw = BuiltInPlanMethods()[0].info;
  EmitExerciseEvent({ExerciseEventKind::Start, &nw, &table});
  NorthWestOwnPlan(table);
  EmitExerciseEvent({ExerciseEventKind::End, &nw, &table, 0, ExerciseEnd::Completed});
}

// A 10 x 10 problem with four-digit costs and M on the diagonal: its field is far longer than
// a short string, and it is written whole; the title goes last; the view reads the record.
TEST_F(TaskJournalTest, ALargeProblemWithMAndItsTitleAreJournalledWhole) {
  Boot();
  ListenToExercises(NoteForJournal);
  Journal().StudentName = "ANNA";
  transport::Problem q;
  q.rows = q.columns = 10;
  for (int r = 1; r <= 10; ++r) {
    q.stock[r] = 100 * r;
    q.demand[11 - r] = 100 * r;
    for (int c = 1; c <= 10; ++c) q.cost(r, c) = r == c ? Cost::M() : Cost(1000 + 97 * r + 13 * c);
  }
  Task().loaded = true;
  Task().problem = q;
  Task().title = ShortString("Пример 3, \"из лекции\""_cp);
  TransportProblem table;
  PutTaskProblem(table, q);
  RecordNorthWest(table);

  std::string field = "10x10 C:";
  int32_t onM = 0, units = 0;
  for (int r = 1; r <= 10; ++r) {
    field += r > 1 ? "/" : "";
    for (int c = 1; c <= 10; ++c) {
      field += c > 1 ? " " : "";
      field += r == c ? "M" : std::to_string(1000 + 97 * r + 13 * c);
      if (table.Plan[r][c] <= 0) continue;
      if (r == c) onM += table.Plan[r][c];
      else units += table.Plan[r][c] * (1000 + 97 * r + 13 * c);
    }
  }
  field += " A:100/200/300/400/500/600/700/800/900/1000 B:1000/900/800/700/600/500/400/300/200/100";
  ASSERT_GT(onM, 0);

  const CsvRows csv = ParseCsv(ReadAll(box_.Prog() / "SAVE" / "journal.csv"));
  ASSERT_EQ(csv.bad, 0);
  ASSERT_EQ(csv.rows.size(), 2u);
  const std::vector<std::string>& rec = csv.rows[1];
  ASSERT_EQ(rec.size(), static_cast<std::size_t>(kJournalColumns));
  EXPECT_GT(field.size(), 255u);
  EXPECT_EQ(rec[kJcProblem], field);
  EXPECT_EQ(rec[kJcTitle], "Пример 3, \"из лекции\"");
  EXPECT_EQ(rec[kJcPlanCost], std::to_string(onM) + "M+" + std::to_string(units));
  EXPECT_EQ(rec[kJcMethodPlanCost], rec[kJcPlanCost]);

  LoadClassJournal();
  EXPECT_EQ(JournalView().Skips.Total(), 0);
  ASSERT_EQ(JournalView().Lines.size(), 1u);
  EXPECT_EQ(JournalView().Lines[0].Methods[0].PlanCost, Cost(onM, units));
}

// 152535 is no 16-bit number: the verdict, the summary and the journal show it whole, and the
// view reads it, as it reads the largest cost a problem can have and a cost with M; what a
// station never writes is passed over.
TEST_F(TaskJournalTest, PlanCostsBeyondSixteenBitsAreShownJournalledAndReadWhole) {
  Boot();
  ListenToExercises(NoteForJournal);
  Journal().StudentName = "ANNA";
  TransportProblem table = support::MakeProblem({{9999, 1}, {1, 2550}}, {15, 1}, {15, 1});
  RecordNorthWest(table);
  EXPECT_EQ(PlanCost(table), Cost(152535));
  EXPECT_NE(PlanVerdictText(0, table).view().find("Стоимость плана: 152535"_cp), std::string_view::npos);
  MethodResultEntry result;
  result.Ran = true;
  result.Cost = PlanCost(table);
  EXPECT_NE(SummaryText({{"NW", result}}).view().find("  152535"), std::string_view::npos);
  const CsvRows csv = ParseCsv(ReadAll(box_.Prog() / "SAVE" / "journal.csv"));
  ASSERT_EQ(csv.rows.size(), 2u);
  EXPECT_EQ(csv.rows[1][kJcPlanCost], "152535");
  EXPECT_EQ(csv.rows[1][kJcTitle], "");  // a generated problem has no title

  // Records as stations write them now and wrote them before the title: the costs as written.
  auto record = [](const char* time, const char* login, const char* cost, int columns) {
    std::vector<std::string> f(kJournalColumns);
    f[kJcDate] = "2026-12-22";
    f[kJcTime] = time;
    f[kJcName] = f[kJcLogin] = login;
    f[kJcProblem] = "6x5 C:43264/16451/84826/14658/41825/72861 A:300/200/100/300/100/350 B:400/50/100/150/650";
    f[kJcMethod] = BuiltInPlanMethods()[0].info.journalName;
    f[kJcErrors] = "0";
    f[kJcState] = kStateFinished;
    f[kJcSeconds] = "5";
    f[kJcPlanCost] = cost;
    f.resize(static_cast<std::size_t>(columns));
    return JournalRecordText(f);
  };
  struct Case {
    const char* login;
    const char* cost;
    int columns;
    std::optional<Cost> read;  // none: the record is passed over
  };
  const Case cases[] = {
      {"A1", "152535", kJournalColumns, Cost(152535)},
      {"A2", "327637233", kJournalColumnsNoTitle, Cost(327637233)},
      {"A3", "50M+1230", kJournalColumns, Cost(50, 1230)},
      {"A4", "M", kJournalColumnsNoTitle, Cost::M()},
      {"A5", "700", kJournalColumnsNoLogin, Cost(700)},
      {"A6", "50M + 1230", kJournalColumns, std::nullopt},
      {"A7", "-5", kJournalColumns, std::nullopt},
      {"A8", "0050", kJournalColumns, std::nullopt},
      {"A9", "1000000000", kJournalColumns, std::nullopt},
  };
  std::string text = JournalHeaderText();
  for (const Case& c : cases) text += record("09:00:00", c.login, c.cost, c.columns);
  JournalViewState view;
  MergeJournalText(text, "", view);
  SelectClassDay(view, "2026-12-22");
  int passedOver = 0;
  for (const Case& c : cases) {
    passedOver += !c.read;
    // The layout without a login is the station's own: its record goes under its name.
    const auto line = std::find_if(view.Lines.begin(), view.Lines.end(),
                                   [&](const ClassLine& l) { return l.Login.view() == c.login; });
    ASSERT_EQ(line != view.Lines.end(), c.read.has_value()) << c.cost;
    if (c.read) {
      EXPECT_EQ(line->Methods[0].PlanCost, *c.read) << c.cost;
    }
  }
  EXPECT_EQ(view.Skips.Lines, passedOver);
  // The table of the class holds them as the journal does.
  const CsvRows table2 = ParseCsv(ClassCsvText(view.Lines, view.Marks));
  std::string all;
  for (const std::vector<std::string>& row : table2.rows)
    for (const std::string& f : row) all += f + ",";
  for (const char* cost : {"152535,", "327637233,", "50M+1230,"}) EXPECT_NE(all.find(cost), std::string::npos) << cost;
}

}  // namespace
