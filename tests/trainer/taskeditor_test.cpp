#include "trainer/taskeditor.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/cp866.h"
#include "support/trainertest.h"
#include "trainer/mainseq.h"
#include "trainer/prompts.h"
#include "trainer/session.h"
#include "trainer/tableview.h"
#include "trainer/task.h"

namespace {

namespace fs = std::filesystem;

std::string U(std::string_view cp866) { return pc::Cp866ToUtf8(cp866); }

EditorTable Sized(int rows, int columns) {
  EditorTable t;
  t.rows = rows;
  t.columns = columns;
  return t;
}

// What each field takes: costs 0..9999 and M, amounts 1..32767, nothing at the corner or
// outside; an empty field is always allowed (Del).
TEST(TaskEditor, EachFieldTakesWhatAProblemFileTakes) {
  struct Case {
    int row, column;
    int32_t value;
    FieldVerdict want;
  };
  const Case cases[] = {
      {1, 1, 0, FieldVerdict::Set},          {2, 3, 9999, FieldVerdict::Set},
      {1, 1, 10000, FieldVerdict::CostOutOfRange}, {1, 2, -3, FieldVerdict::CostOutOfRange},
      {2, 1, kFieldM, FieldVerdict::Set},    {1, 1, kFieldEmpty, FieldVerdict::Set},
      {1, 4, 1, FieldVerdict::Set},          {2, 4, 32767, FieldVerdict::Set},
      {1, 4, 0, FieldVerdict::AmountOutOfRange}, {3, 2, 32768, FieldVerdict::AmountOutOfRange},
      {3, 1, kFieldM, FieldVerdict::MIsNoAmount}, {1, 4, kFieldM, FieldVerdict::MIsNoAmount},
      {3, 4, 5, FieldVerdict::NotAField},    {0, 1, 5, FieldVerdict::NotAField},
      {1, 5, 5, FieldVerdict::NotAField},
  };
  for (const Case& c : cases) {
    EditorTable t = Sized(2, 3);
    EXPECT_EQ(SetEditorField(t, c.row, c.column, c.value), c.want) << c.row << "," << c.column << " " << c.value;
    if (c.want == FieldVerdict::Set) {
      EXPECT_EQ(EditorFieldValue(t, c.row, c.column), c.value);
    } else if (c.want != FieldVerdict::NotAField) {
      EXPECT_EQ(EditorFieldValue(t, c.row, c.column), kFieldEmpty);
    }
  }
}

// F2 with a field left empty names the first one, row by row, each row's stock after its
// costs and the demands last.
TEST(TaskEditor, TheFirstEmptyFieldIsNamedRowByRow) {
  EditorTable t = Sized(2, 2);
  std::vector<std::string> named;
  while (const std::optional<FieldPlace> f = FirstEmptyField(t)) {
    named.push_back(U(FieldName(t, *f).view()));
    ASSERT_EQ(SetEditorField(t, f->row, f->column, 5), FieldVerdict::Set);
  }
  EXPECT_EQ(named, (std::vector<std::string>{"A1-B1", "A1-B2", "запас A1", "A2-B1", "A2-B2", "запас A2",
                                             "заявка B1", "заявка B2"}));
}

EditorTable Filled(const std::vector<std::vector<int32_t>>& costs, const std::vector<int32_t>& stock,
                   const std::vector<int32_t>& demand) {
  EditorTable t = Sized(static_cast<int>(costs.size()), static_cast<int>(demand.size()));
  for (int r = 1; r <= t.rows; ++r) {
    for (int c = 1; c <= t.columns; ++c) SetEditorField(t, r, c, costs[r - 1][c - 1]);
    SetEditorField(t, r, t.columns + 1, stock[r - 1]);
  }
  for (int c = 1; c <= t.columns; ++c) SetEditorField(t, t.rows + 1, c, demand[c - 1]);
  return t;
}

// The file the editor saves reads back as the table typed: its title, costs (M too),
// stocks and demands; an unbalanced one gets its dummy as any file does, and one no file
// could hold is refused with the file's own mistakes.
TEST(TaskEditor, TheSavedFileReadsBackAsTheTableTyped) {
  const EditorTable lecture = Filled({{10, 2, 20, 11}, {12, 7, 9, 20}, {4, 14, 16, 18}}, {15, 25, 10}, {5, 15, 15, 15});
  const EditorFile f = EditorProblemFile(lecture, "Пример 3"_cp);
  ASSERT_TRUE(f.read.mistakes.empty());
  EXPECT_EQ(f.read.title, "Пример 3"_cp);
  EXPECT_TRUE(pc::IsValidUtf8(f.bytes));
  EXPECT_EQ(f.bytes.substr(0, f.bytes.find('\r')), "# Пример 3");
  const transport::Problem& q = f.read.problem;
  ASSERT_EQ(q.rows, 3);
  ASSERT_EQ(q.columns, 4);
  EXPECT_EQ(q.dummy, transport::Dummy::None);
  for (int r = 1; r <= 3; ++r) {
    EXPECT_EQ(q.stock[r], lecture.stock[r]);
    for (int c = 1; c <= 4; ++c) EXPECT_EQ(q.cost(r, c), transport::Cost(lecture.cost(r, c))) << r << c;
  }
  for (int c = 1; c <= 4; ++c) EXPECT_EQ(q.demand[c], lecture.demand[c]);

  const EditorFile m = EditorProblemFile(Filled({{kFieldM, 3}, {2, 9999}}, {10, 30}, {25, 5}), "");
  ASSERT_TRUE(m.read.mistakes.empty());
  EXPECT_EQ(m.read.problem.cost(1, 1), transport::Cost::M());
  EXPECT_EQ(m.read.problem.cost(2, 2), transport::Cost(9999));

  const EditorFile more = EditorProblemFile(Filled({{1, 2}, {3, 4}}, {30, 40}, {20, 25}), "");
  ASSERT_TRUE(more.read.mistakes.empty());
  EXPECT_EQ(more.read.problem.dummy, transport::Dummy::Consumer);
  EXPECT_EQ(more.read.problem.demand[3], 25);

  const EditorFile total = EditorProblemFile(Filled({{1, 2}, {3, 4}}, {20000, 20000}, {20000, 20000}), "");
  ASSERT_FALSE(total.read.mistakes.empty());
  EXPECT_EQ(total.read.mistakes.front().fault, transport::FileFault::StockTotal);

  std::vector<std::vector<int32_t>> tenCosts(10, std::vector<int32_t>(10, 1));
  const EditorFile full = EditorProblemFile(Filled(tenCosts, std::vector<int32_t>(10, 10), std::vector<int32_t>(10, 11)), "");
  ASSERT_EQ(full.read.mistakes.size(), 1u);
  EXPECT_EQ(full.read.mistakes.front().fault, transport::FileFault::NoRoomForDummy);
}

// The table as drawn: the costs in the cells, "-" for what is empty, M as M, no cost boxes.
TEST(TaskEditor, TheTableShowsTheCostsInTheCells) {
  EditorTable t = Sized(2, 2);
  SetEditorField(t, 1, 1, 7);
  SetEditorField(t, 2, 2, kFieldM);
  SetEditorField(t, 1, 3, 40);
  TransportProblem p;
  ShowEditorTable(t, p);
  EXPECT_EQ(p.SupplierCount, 2);
  EXPECT_EQ(p.Plan[1][1], 7);
  EXPECT_EQ(p.Plan[1][2], kNoPlan);
  EXPECT_EQ(p.Plan[2][2], kPlanM);
  EXPECT_EQ(p.Stock[1], 40);
  EXPECT_EQ(p.Stock[2], kNoPlan);
  EXPECT_EQ(p.Demand[1], kNoPlan);
  EXPECT_EQ(p.Total, 40);
  TableLayout layout;
  layout.CostsInCells = true;
  const TableFont font{[](std::string_view s) { return static_cast<int>(s.size()) * 8; },
                       [](std::string_view) { return 8; }, nullptr};
  std::vector<std::string> texts;
  for (const TableText& s : TableTexts(layout, p, font)) texts.push_back(U(s.text.view()));
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "M"), 1);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), ""), 4);  // the cost boxes' texts
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "-"), 5);  // two cells, a stock, two demands
  EXPECT_EQ(TableLines(layout, 2, 2).size(), TableLines(TableLayout(), 2, 2).size() - 8);
}

bool SameTable(const TransportProblem& a, const TransportProblem& b) {
  return a.SupplierCount == b.SupplierCount && a.ConsumerCount == b.ConsumerCount && a.Stock == b.Stock &&
         a.Demand == b.Demand && a.Cost == b.Cost && a.Plan == b.Plan && a.Total == b.Total;
}

// The editor on screen, driven by keys: Esc at a size gives up with nothing saved; a table
// typed and saved twice goes to two files, each a problem file that reads back.
class TaskEditorRunTest : public support::TrainerTest {
 protected:
  void SetUp() override {
    support::TrainerTest::SetUp();
    Boot();
    SetUpWith({});
    GenerateProblem();
  }
};

TEST_F(TaskEditorRunTest, EscGivesUpAndTheTableOfBeforeStays) {
  const TransportProblem before = Transport();
  Play("key Esc\nkey Enter\n");  // the size prompt given up
  EXPECT_FALSE(RunTaskEditor());
  EXPECT_TRUE(SameTable(Transport(), before));
  EXPECT_FALSE(Task().loaded);
  Play("type 2\nkey Enter\ntype 2\nkey Enter\ntype 5\nkey Enter\nkey Esc\nkey Enter\n");  // typed, then given up
  EXPECT_FALSE(RunTaskEditor());
  EXPECT_TRUE(SameTable(Transport(), before));
  EXPECT_FALSE(Layout().CostsInCells);
  EXPECT_FALSE(fs::exists(box_.Prog() / "SAVE" / "tasks"));
}

TEST_F(TaskEditorRunTest, ATypedTableIsSavedUnderTheNextFreeNumberAndSolved) {
  // 2 x 2: costs 3 1 / 7 4, stocks 10 20, demands 15 20 (a dummy supplier of 5); TASK001
  // is taken already.
  const std::string typed =
      "type 2\nkey Enter\ntype 2\nkey Enter\n"
      "type 3\nkey Enter\nkey Right\ntype 1\nkey Enter\nkey Right\ntype 10\nkey Enter\n"
      "key Down\ntype 20\nkey Enter\nkey Left\ntype 4\nkey Enter\nkey Left\ntype 7\nkey Enter\n"
      "key Down\ntype 15\nkey Enter\nkey Right\ntype 20\nkey Enter\n"
      "key F2\ntype Вторая\nkey Enter\nkey Enter\n";
  fs::create_directories(box_.Prog() / "SAVE" / "tasks");
  std::ofstream(box_.Prog() / "SAVE" / "tasks" / "TASK001.TXT") << "taken\n";
  Play(typed);
  ASSERT_TRUE(RunTaskEditor());
  ASSERT_TRUE(ScriptDone());
  const fs::path saved = box_.Prog() / "SAVE" / "tasks" / "TASK002.TXT";
  ASSERT_TRUE(fs::exists(saved));
  std::stringstream bytes;
  bytes << std::ifstream(saved, std::ios::binary).rdbuf();
  const transport::ProblemFile f = transport::ReadProblemFile(bytes.str());
  ASSERT_TRUE(f.mistakes.empty());
  EXPECT_EQ(f.title, "Вторая"_cp);
  EXPECT_EQ(f.problem.dummy, transport::Dummy::Supplier);
  EXPECT_EQ(f.problem.cost(2, 1), transport::Cost(7));
  EXPECT_EQ(U(Task().title.view()), "Вторая");
  // The run's table is the problem saved, its dummy row added; the editor's look is gone.
  EXPECT_EQ(Transport().SupplierCount, 3);
  EXPECT_EQ(Transport().Stock[3], 5);
  EXPECT_EQ(Transport().Cost[1][1], 3);
  EXPECT_EQ(Transport().Plan[1][1], kNoPlan);
  EXPECT_FALSE(Layout().CostsInCells);
}

}  // namespace
