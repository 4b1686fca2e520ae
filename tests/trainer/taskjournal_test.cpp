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
  WriteSummaryRecord();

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
  ASSERT_EQ(csv.rows.size(), 3u);
  const std::vector<std::string>& rec = csv.rows[1];
  ASSERT_EQ(rec.size(), static_cast<std::size_t>(kJournalColumns));
  EXPECT_GT(field.size(), 255u);
  EXPECT_EQ(rec[kJcProblem], field);
  EXPECT_EQ(rec[kJcTitle], "Пример 3, \"из лекции\"");
  EXPECT_EQ(rec[kJcPlanCost], std::to_string(onM) + "M+" + std::to_string(units));
  EXPECT_EQ(rec[kJcMethodPlanCost], rec[kJcPlanCost]);
  // The summary's record: the run worked on this one problem, so it carries its title too.
  const std::vector<std::string>& summary = csv.rows[2];
  ASSERT_EQ(summary.size(), static_cast<std::size_t>(kJournalColumns));
  EXPECT_EQ(summary[kJcState], pc::Cp866ToUtf8(kStateSummary));
  EXPECT_EQ(summary[kJcTitle], rec[kJcTitle]);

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
  WriteSummaryRecord();
  EXPECT_EQ(PlanCost(table), Cost(152535));
  EXPECT_NE(PlanVerdictText(0, table).view().find("Стоимость плана: 152535"_cp), std::string_view::npos);
  MethodResultEntry result;
  result.Ran = true;
  result.Cost = PlanCost(table);
  EXPECT_NE(SummaryText({{"NW", result}}).view().find("  152535"), std::string_view::npos);
  const CsvRows csv = ParseCsv(ReadAll(box_.Prog() / "SAVE" / "journal.csv"));
  ASSERT_EQ(csv.rows.size(), 3u);
  EXPECT_EQ(csv.rows[1][kJcPlanCost], "152535");
  EXPECT_EQ(csv.rows[1][kJcTitle], "");  // a generated problem has no title
  EXPECT_EQ(csv.rows[2][kJcTitle], "");  // nor has its summary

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
      {"B1", "10000M+227647233", kJournalColumns, Cost(10000, 227647233)},  // as long as a cost gets
      {"B2", "32768M", kJournalColumns, std::nullopt},     // more on M than a problem has
      {"B3", "327637234", kJournalColumns, std::nullopt},  // dearer than any problem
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

// Long costs keep the view's columns: the cost column is as wide as the longest cost shown,
// with a blank before it, so that every line is as long as the header and each cost ends
// under its heading; with no cost over six characters the lines are as they always were.
TEST_F(TaskJournalTest, LongCostsKeepTheViewsColumnsAligned) {
  Boot();
  auto record = [](const char* login, int method, const char* cost) {
    std::vector<std::string> f(kJournalColumns);
    f[kJcDate] = "2026-12-22";
    f[kJcTime] = "09:00:00";
    f[kJcName] = f[kJcLogin] = login;
    f[kJcProblem] = "2x2 C:1 2/3 4 A:5/5 B:5/5";
    f[kJcMethod] = ClassMethods()[static_cast<std::size_t>(method)]->journalName;
    f[kJcErrors] = "1";
    f[kJcState] = kStateFinished;
    f[kJcSeconds] = "65";
    f[kJcPlanCost] = cost;
    f[kJcHints] = "2";
    return JournalRecordText(f);
  };
  struct Case {
    std::vector<const char*> costs;  // the north-west's, the potentials'
    std::size_t width;
  };
  const Case cases[] = {{{"700", "410"}, 7}, {{"152535", "M"}, 7}, {{"10M+340", "700"}, 8},
                        {{"327637233", "5M+345"}, 10}, {{"800", "10000M+227647233"}, 17}};
  const std::size_t potentials = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.costs[0] + std::string(" ") + c.costs[1]);
    JournalViewState view;
    MergeJournalText(JournalHeaderText() + record("ANNA", 0, c.costs[0]) + record("ANNA", int(potentials), c.costs[1]) +
                         record("BORIS", 0, "5") + record("BORIS", int(potentials), "4"),
                     "", view);
    ASSERT_EQ(view.Skips.Total(), 0);
    SelectClassDay(view, "2026-12-22");
    const std::vector<ShortString> shown = ClassViewLines(view);
    ASSERT_GE(shown.size(), 5u);
    const std::string_view labels = shown[0].view(), head = shown[1].view();
    const std::string_view rows[] = {shown[3].view(), shown[4].view()};
    ASSERT_NE(rows[0].find("ANNA"), std::string_view::npos);
    // The methods' groups over their columns, each as wide as before but for the cost's.
    const std::size_t group = 12 + c.width;
    EXPECT_EQ(labels.find(ClassMethods()[potentials]->viewLabel.view()), 42 + potentials * group + 7);
    std::vector<std::size_t> costEnds;
    for (std::size_t at = head.find("стоим."_cp); at != std::string_view::npos; at = head.find("стоим."_cp, at + 1))
      costEnds.push_back(at + 6);
    ASSERT_EQ(costEnds.size(), ClassMethods().size());
    for (std::size_t k = 0; k < costEnds.size(); ++k) EXPECT_EQ(costEnds[k], 41 + (k + 1) * group - 3) << k;
    for (const std::string_view row : rows) {
      EXPECT_EQ(row.size(), head.size()) << row;
      EXPECT_EQ(row.substr(row.size() - 7), "   2:10");  // the run's time where the heading says
    }
    for (std::size_t m : {std::size_t(0), potentials}) {
      const std::string cost = c.costs[m == 0 ? 0 : 1];
      EXPECT_EQ(rows[0].substr(costEnds[m] - cost.size() - 1, cost.size() + 4), " " + cost + "  2") << m;
      EXPECT_EQ(rows[1].substr(costEnds[m] - 2, 5), " " + std::string(m == 0 ? "5" : "4") + "  2") << m;
    }
  }
}

// Summary records with the problem's title and without it (written before the title, or on
// the program's own problem) are read alike: the run's time is the summary's, and the
// history ends each run at its summary.
TEST_F(TaskJournalTest, SummaryRecordsWithAndWithoutATitleAreRead) {
  Boot();
  auto record = [](const char* login, const char* time, bool summary, int columns, std::string_view title) {
    std::vector<std::string> f(kJournalColumns);
    f[kJcDate] = "2026-12-22";
    f[kJcTime] = time;
    f[kJcName] = f[kJcLogin] = login;
    f[kJcMethod] = summary ? std::string(Text(TextId::JournalSummaryMethod)) : std::string(ClassMethods()[0]->journalName);
    f[kJcErrors] = "1";
    f[kJcState] = summary ? kStateSummary : kStateFinished;
    f[kJcSeconds] = summary ? "125" : "5";
    if (!summary) f[kJcProblem] = "2x2 C:1 2/3 4 A:5/5 B:5/5";
    if (!summary) f[kJcPlanCost] = "25";
    f[kJcTitle] = std::string(title);
    f.resize(static_cast<std::size_t>(columns));
    return JournalRecordText(f);
  };
  std::string text = JournalHeaderText();
  for (const char* time : {"09:00:00", "10:00:00"}) {
    text += record("ANNA", time, false, kJournalColumns, "Задача 1"_cp);
    text += record("ANNA", time, true, time[1] == '9' ? kJournalColumns : kJournalColumnsNoTitle, "Задача 1"_cp);
    text += record("BORIS", time, false, kJournalColumns, "");
    text += record("BORIS", time, true, kJournalColumns, "");
  }
  JournalViewState view;
  MergeJournalText(text, "", view);
  EXPECT_EQ(view.Skips.Total(), 0);
  SelectClassDay(view, "2026-12-22");
  ASSERT_EQ(view.Lines.size(), 2u);
  for (const ClassLine& l : view.Lines) EXPECT_EQ(ClassLineSeconds(l), 125) << l.Login.str();
  for (const char* login : {"ANNA", "BORIS"}) EXPECT_EQ(ClassHistory(text, login).size(), 2u) << login;
}

}  // namespace
