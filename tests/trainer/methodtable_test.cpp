// The method table is the one place a method is named: a method that only this test knows
// (its rules below, its line added to the session's table) runs from the teacher's Methods=
// through the exercise, the journal and the summary as the program's own ones do.
#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp866.h"
#include "support/trainertest.h"
#include "trainer/advice.h"
#include "trainer/bridge.h"
#include "trainer/csvtext.h"
#include "trainer/journal.h"
#include "trainer/mainseq.h"
#include "trainer/methods.h"
#include "trainer/problem.h"
#include "trainer/prompts.h"
#include "trainer/summary.h"

namespace {

// The south-east corner of what is left: the last open cell row by row; none when complete.
std::optional<PlanCell> SouthEastCell(const TransportProblem& p) {
  for (int r = p.SupplierCount; r >= 1; --r)
    for (int c = p.ConsumerCount; c >= 1; --c)
      if (IsOpenCell(p, r, c)) return PlanCell{r, c};
  return std::nullopt;
}

bool SouthEastDue(const TransportProblem& p, const PlanRun& run) {
  return SouthEastCell(p) == PlanCell{run.CursorRow, run.CursorColumn};
}

WrongCellVerdict SouthEastWrongCell(const TransportProblem&, PlanRun& run) {
  CountError(run);
  return {CellFault::NotYetDue, false};
}

bool SouthEastComplete(const TransportProblem& p, const PlanRun&) { return !SouthEastCell(p); }

AnswerVerdict SouthEastAnswer(TransportProblem& p, PlanRun& run, int16_t answer, bool aborted) {
  if (answer < 0 || aborted) return AnswerVerdict::Ignored;
  const AnswerVerdict v = PlaceIfRight(p, run, run.CursorRow, run.CursorColumn, answer);
  if (v != AnswerVerdict::Accepted) return v;
  return PlacedVerdict(run, SouthEastComplete(p, run));
}

ShortString SouthEastHint(const TransportProblem& p, const PlanRun&) {
  const std::optional<PlanCell> due = SouthEastCell(p);
  return due ? CellName(due->row, due->column) : ShortString();
}

ShortString NoExplanation(const TransportProblem&, const PlanRun&) { return {}; }

void SouthEastOwnPlan(TransportProblem& p) {
  RestoreAmounts(p);
  while (const std::optional<PlanCell> due = SouthEastCell(p))
    PlaceQuantity(p, due->row, due->column, LargestQuantity(p, due->row, due->column));
}

constexpr std::string_view kSouthEastTitle = "~ЮГО-ВОСТОК~"_cp;
const PlanMethod kSouthEast = {
    {"southeast", "ЮГО-ВОСТОК"_cp, kSouthEastTitle, "ЮВ"_cp, 20, SouthEastOwnPlan, false},
    9, "Юго-восточный угол"_cp,
    {SouthEastDue, SouthEastWrongCell, SouthEastAnswer, SouthEastComplete, SouthEastHint, NoExplanation},
};

// Every box of the child's run on its standard output, one line each, in UTF-8.
PromptsState g_real;
void Print(std::string_view title, std::string_view text) {
  std::string line = pc::Cp866ToUtf8(title) + "|" + pc::Cp866ToUtf8(text);
  for (char& c : line)
    if (c == '\r') c = '/';
  std::printf("%s\n", line.c_str());
}
void WatchInfo(std::string_view title, std::string_view text) {
  Print(title, text);
  g_real.InfoBox(title, text);
}
void WatchMessage(std::string_view title, std::string_view text) {
  Print(title, text);
  g_real.MessageBox(title, text);
}

std::string U(std::string_view cp866) { return pc::Cp866ToUtf8(cp866); }

using MethodTableTest = support::SessionTest;

TEST_F(MethodTableTest, AMethodAddedToTheTableRunsFromTheTeachersListToTheJournalAndTheSummary) {
  Boot();
  support::WriteHostFile(Host("OPORPLAN.INI"), "[Trainer]\r\nMethods=9\r\n");
  Methods().Plan.push_back(kSouthEast);
  // The run's problem, as the main sequence will generate it from the same clock.
  GenerateProblem();
  TransportProblem p = Transport();
  TransportProblem own = p;
  SouthEastOwnPlan(own);
  // The greeting; a wrong cell (the corner the cursor starts in); then the south-east
  // corner step by step, its first answer too little once.
  std::string script = "key Space\nkey Enter\nkey Enter\n";
  int row = 1, column = 1;
  bool first = true;
  while (const std::optional<PlanCell> due = SouthEastCell(p)) {
    for (; row < due->row; ++row) script += "key Down\n";
    for (; row > due->row; --row) script += "key Up\n";
    for (; column < due->column; ++column) script += "key Right\n";
    for (; column > due->column; --column) script += "key Left\n";
    const int16_t q = LargestQuantity(p, due->row, due->column);
    if (first) script += "type " + std::to_string(q - 1) + "\nkey Enter\nkey Enter\n";
    first = false;
    script += "type " + std::to_string(q) + "\nkey Enter\n";
    PlaceQuantity(p, due->row, due->column, q);
  }
  script += "key Enter\nkey Enter\nkey Enter\n";  // the congratulation, the verdict, the summary
  Play(script);
  const ChildResult r = RunChild([] {
    g_real = Prompts();
    Prompts().InfoBox = WatchInfo;
    Prompts().MessageBox = WatchMessage;
    RunMainSequence();
  });
  ASSERT_EQ(r.exitCode, 0) << r.out;
  EXPECT_NE(r.out.find(U(kSouthEastTitle) + "|" + U("Юго-восточный угол"_cp)), std::string::npos) << r.out;
  // The summary has the method's line, among the program's own methods that did not run.
  const std::string summary = U(SummaryText({{kSouthEastTitle, {2, false, true, PlanCost(own)}}}));
  const std::string line = summary.substr(summary.rfind('\r') + 1);
  EXPECT_NE(r.out.find(line), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(U("~СЕВЕРО-ЗАПАД~"_cp)), std::string::npos);

  const CsvRows journal = ParseCsv(support::ReadHostFile(Host("SAVE/journal.csv")));
  ASSERT_EQ(journal.rows.size(), 3u);  // the header, the exercise, the summary
  const std::vector<std::string>& rec = journal.rows[1];
  EXPECT_EQ(rec[kJcMethod], U("ЮГО-ВОСТОК"_cp));
  EXPECT_EQ(rec[kJcErrors], "2");
  EXPECT_EQ(rec[kJcWrongCells], "1");
  EXPECT_EQ(rec[kJcWrongQuantities], "1");
  EXPECT_EQ(rec[kJcState], U(kStateFinished));
  EXPECT_EQ(rec[kJcPlanCost], transport::CostText(PlanCost(own)));
  EXPECT_EQ(rec[kJcMethodPlanCost], transport::CostText(PlanCost(own)));
  EXPECT_EQ(rec[kJcSamePlan], U(kYes));
  EXPECT_EQ(journal.rows[2][kJcMethod], U(kSummaryMethod));
  EXPECT_EQ(journal.rows[2][kJcErrors], "2");
}

TEST_F(MethodTableTest, TheTeachersListTakesTheNumbersTheTableHas) {
  Boot({.upTo = nullptr});
  MethodSet set;
  EXPECT_FALSE(ParseMethodList("9", set));
  Methods().Plan.push_back(kSouthEast);
  ASSERT_TRUE(ParseMethodList("9, 1", set));
  EXPECT_EQ(set.Numbers, (std::vector<int>{1, 9}));
  EXPECT_FALSE(ParseMethodList("09", set));
  // A line in the table is found by its key and by the name the journal writes.
  EXPECT_EQ(FindPlanMethod("southeast")->number, 9);
  EXPECT_EQ(MethodOfJournalName("ЮГО-ВОСТОК"_cp), &FindPlanMethod("southeast")->info);
  EXPECT_EQ(MethodOfJournalName("ПОТЕНЦИАЛЫ"_cp), &FindImproveMethod("potentials")->info);
  EXPECT_EQ(MethodOfJournalName("~ЮГО-ВОСТОК~"_cp), nullptr);
}

}  // namespace
