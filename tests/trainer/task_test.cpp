/*
 * Checks the way from a task file to the problem of an exercise. The reader turns bytes into a
 * problem or a list of mistakes; ChooseTask finds the file through the command line switch or the
 * Task= setting and either loads it or returns a refusal; GenerateRunProblem then fills the shared
 * problem from it. The tests with files write them into the fixture's directories and boot before
 * they choose a task. Messages are compared as whole lists, so a missing, extra or reordered line
 * fails.
 */
#include "trainer/task.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/cp866.h"
#include "support/shareddirs.h"
#include "trainer/problem.h"
#include "trainer/tableview.h"
#include "trainer/teacherini.h"
#include "trainer/variant.h"

namespace {

namespace fs = std::filesystem;

// The program's texts are in code page 866 and the expected ones here in UTF-8, so the former are
// converted before comparing.
std::string U(std::string_view cp866) { return pc::Cp866ToUtf8(cp866); }

std::vector<std::string> Lines(const TaskRefusal& r) {
  std::vector<std::string> v;
  for (const ShortString& l : r.lines) v.push_back(U(l.view()));
  return v;
}

constexpr const char* kLecture = support::kLectureProblem;

// Each bad file names its file, the line and what is wrong, every mistake at once.
TEST(TaskMessages, EveryMistakeOfABadFileIsNamedWithItsLine) {
  struct Case {
    const char* what;
    std::string bytes;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {"a word and a stray character", "1 x | 5\n2 3 | 5;\n5 5\n",
       {"f.txt, строка 1: не число: \"x\"", "f.txt, строка 2: лишний знак: \";\""}},
      {"a row of another length", "1 2 3 | 10\n4 5 | 10\n5 5 10\n",
       {"f.txt, строка 2: стоимостей в строке 2, а в первой 3"}},
      {"costs and amounts out of range", "10000 1 | 10\n1 1 | 0\n5 5\n",
       {"f.txt, строка 1: стоимость 10000 вне 0..9999 (или M)", "f.txt, строка 2: запас или заявка 0 вне 1..32767"}},
      {"no demands", "1 2 | 10\n3 4 | 10\n", {"f.txt, строка 2: нет строки заявок (последняя строка с |)"}},
      {"no table", "# только название\n", {"f.txt: нет ни одной строки таблицы"}},
      {"a total too large", "1 1 | 20000\n1 1 | 20000\n20000 20000\n",
       {"f.txt, строка 2: сумма запасов 40000 больше 32767", "f.txt, строка 3: сумма заявок 40000 больше 32767"}},
      {"M as a stock", "1 2 | M\n3 4 | 10\n5 5\n", {"f.txt, строка 1: M не может быть запасом или заявкой"}},
      {"one column", "1 | 5\n2 | 5\n10\n", {"f.txt, строка 1: потребителей 1, нужно не меньше 2"}},
  };
  for (const Case& c : cases) {
    // The reader works on bytes, so no file is written; the name f.txt enters only with the
    // message.
    const transport::ProblemFile f = transport::ReadProblemFile(c.bytes);
    std::vector<std::string> got;
    for (const transport::FileMistake& m : f.mistakes) got.push_back(U(FileMistakeLine("f.txt", m).view()));
    EXPECT_EQ(got, c.want) << c.what;
  }
}

TEST(TaskSwitch, TheValueIsTheWholeWordSlashesAndAll) {
  // The switch is matched in lower case too, while its value keeps its case, spaces and slashes.
  const char* argv[] = {"oporplan", "/VAR=3", "/task=/home/anna/домашнее задание.txt", "/OPT"};
  EXPECT_EQ(TaskSwitchValue(4, argv), std::optional<std::string>("/home/anna/домашнее задание.txt"));
  // /TASKS starts with the same letters but has no equals sign, so it is not taken for the switch.
  const char* none[] = {"oporplan", "/TASKS", "/OPT"};
  EXPECT_EQ(TaskSwitchValue(3, none), std::nullopt);
}

using TaskTest = support::SharedDirsTest;

// Task= is relative to the folder of the file that names it; every method's problem is that
// table, whatever the variant.
TEST_F(TaskTest, ATeachersTaskIsEveryExercisesProblemAndWinsOverAVariant) {
  Write(net_ / "book" / "lecture.txt", kLecture);
  BootWithNet("[Trainer]\r\nTask=book/lecture.txt\r\nVariant=17\r\n");
  // The variant is chosen first, so the task has something to win over.
  ChooseVariant();
  // An empty result means there was no refusal; whether a task was loaded is a separate question,
  // asked next.
  ASSERT_EQ(ChooseTask(), std::nullopt);
  ASSERT_TRUE(Task().loaded);
  EXPECT_EQ(U(TaskGreetingText().view()), "Задача: Пример 3 из лекции");
  for (int method = 1; method <= 3; ++method) {
    GenerateRunProblem(method);
    const TransportProblem& p = Transport();
    ASSERT_EQ(p.SupplierCount, 3);
    ASSERT_EQ(p.ConsumerCount, 4);
    EXPECT_EQ(p.Cost[1][3], 20);
    EXPECT_EQ(p.Cost[3][4], 18);
    EXPECT_EQ(p.Stock[2], 25);
    EXPECT_EQ(p.Demand[1], 5);
    EXPECT_EQ(p.Total, 50);
    // The file gives no plan, so the cells must start empty.
    EXPECT_EQ(p.Plan[2][2], kNoPlan);
    EXPECT_EQ(p.Dummy, transport::Dummy::None);
  }
}

// An unbalanced problem gets its dummy line: in the table as its own name, in the greeting.
TEST_F(TaskTest, AnUnbalancedProblemGetsItsDummyInTheTableAndTheGreeting) {
  // Here the stocks are 70 and the demands 45, so a third column takes the 25 left over; in the
  // next file stocks of 20 against 45 need a third row of 25.
  Write(box_.Prog() / "more.txt", "1 2 | 30\n3 4 | 40\n20 25\n");
  Write(box_.Prog() / "less.txt", "# мало запасов\n1 2 | 10\n3 4 | 10\n20 25\n");
  BootWithNet("");
  struct Case {
    const char* file;
    transport::Dummy dummy;
    int rows, columns;
    const char* greeting;
  };
  const Case cases[] = {
      {"more.txt", transport::Dummy::Consumer, 2, 3, "Задача: без названия\rДобавлен фиктивный потребитель: 25 ед. разницы"},
      {"less.txt", transport::Dummy::Supplier, 3, 2, "Задача: мало запасов\rДобавлен фиктивный поставщик: 25 ед. разницы"},
  };
  for (const Case& c : cases) {
    // Both cases run after one boot, so the second choice must replace the task loaded by the
    // first.
    Task().switchFile = (box_.Prog() / c.file).string();
    ASSERT_EQ(ChooseTask(), std::nullopt) << c.file;
    GenerateRunProblem(1);
    const TransportProblem& p = Transport();
    EXPECT_EQ(p.Dummy, c.dummy) << c.file;
    EXPECT_EQ(p.SupplierCount, c.rows) << c.file;
    EXPECT_EQ(p.ConsumerCount, c.columns) << c.file;
    // The last row and column meet in the dummy line in both cases, and its routes cost nothing.
    EXPECT_EQ(p.Cost[c.rows][c.columns], 0) << c.file;
    EXPECT_EQ(U(TaskGreetingText().view()), c.greeting) << c.file;
    std::vector<std::string> names;
    // Each text measures 8 by 8, as only the names matter here. The function that sets the size is
    // null, so TableTexts may measure but not rescale.
    for (const TableText& t : TableTexts(Layout(), p, {[](std::string_view) { return 8; },
                                                       [](std::string_view) { return 8; }, nullptr}))
      names.push_back(U(t.text.view()));
    // The dummy's name stands in one heading, in place of the usual letter and number.
    EXPECT_EQ(std::count(names.begin(), names.end(), U(kTextDummyLine)), 1) << c.file;
  }
}

// What cannot be used: a missing file, a link in the shared directory, a bad file; each
// named, nothing loaded.
TEST_F(TaskTest, AFileThatCannotBeUsedIsRefusedWithItsMistakes) {
  Write(net_ / "bad.txt", "1 x | 5\n2 3 | 5\n5 5\n");
  Write(box_.Prog() / "m.txt", "1 M | 5\n2 3 | 5\n5\n");
  Write(box_.Prog() / "real.txt", kLecture);
  // The link leads to a good problem, so its refusal comes from being a link and not from the
  // contents.
  fs::create_symlink(box_.Prog() / "real.txt", net_ / "link.txt");
  struct Case {
    const char* ini;
    const char* switchFile;
    std::vector<std::string> want;
  };
  // Kept in a variable of its own because the last case holds a pointer into it.
  const std::string m = (box_.Prog() / "m.txt").string();
  const Case cases[] = {
      {"[Trainer]\r\nTask=bad.txt\r\n", nullptr, {"bad.txt, строка 1: не число: \"x\""}},
      {"[Trainer]\r\nTask=link.txt\r\n", nullptr, {"link.txt: " + U(kIniNotRead)}},
      {"[Trainer]\r\nTask=none.txt\r\n", nullptr, {"none.txt: " + U(kIniMissing)}},
      {"[Trainer]\r\nTask=bad.txt\r\n", m.c_str(), {m + ", строка 3: заявок 1, а столбцов 2"}},
  };
  for (const Case& c : cases) {
    BootWithNet(c.ini);
    // The last case names a bad file in both places and expects the mistake of the switch's file,
    // so the switch goes before the setting.
    if (c.switchFile) Task().switchFile = c.switchFile;
    const std::optional<TaskRefusal> refusal = ChooseTask();
    // Fatal, because the next line dereferences the refusal.
    ASSERT_TRUE(refusal.has_value()) << c.ini;
    EXPECT_EQ(Lines(*refusal), c.want) << c.ini;
    EXPECT_FALSE(Task().loaded);
  }
}

// A prohibited route is solved as any other cost: the table gets M where the file has it.
TEST_F(TaskTest, AProblemWithProhibitedRoutesIsLoaded) {
  // The first M is a Latin letter and the one in the second row a Cyrillic one; both must be read
  // as a prohibited route.
  Write(box_.Prog() / "m.txt", "# M\n1 M | 5\nМ 3 | 5\n5 5\n");
  BootWithNet("");
  Task().switchFile = (box_.Prog() / "m.txt").string();
  ASSERT_FALSE(ChooseTask().has_value());
  ASSERT_TRUE(Task().loaded);
  TransportProblem p;
  // Filled into a local problem, so the shared one plays no part in this check.
  PutTaskProblem(p, Task().problem);
  EXPECT_EQ(p.Cost[1][2], transport::Cost::M());
  EXPECT_EQ(p.Cost[2][1], transport::Cost::M());
  // An ordinary cost beside the prohibited ones keeps its number.
  EXPECT_EQ(p.Cost[2][2], transport::Cost(3));
}

}  // namespace
