#include "trainer/problembook.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <ostream>
#include <fstream>
#include <string>
#include <vector>

#include "platform/cp866.h"
#include "support/shareddirs.h"
#include "support/trainersetup.h"
#include "trainer/prompts.h"
#include "trainer/task.h"
#include "trainer/teacherini.h"

namespace {

namespace fs = std::filesystem;

std::string U(std::string_view cp866) { return pc::Cp866ToUtf8(cp866); }

constexpr const char* kLecture = support::kLectureProblem;

struct EntryView {
  std::string name, title;
  std::vector<std::string> mistakes;
  bool operator==(const EntryView&) const = default;
  friend std::ostream& operator<<(std::ostream& o, const EntryView& e) {
    o << e.name << " [" << e.title << "]";
    for (const std::string& m : e.mistakes) o << " {" << m << "}";
    return o;
  }
};
std::vector<EntryView> Entries(const BookFolder& f) {
  std::vector<EntryView> v;
  for (const BookEntry& e : f.entries) {
    EntryView x{U(e.name.view()), U(e.title.view()), {}};
    for (const ShortString& m : e.mistakes) x.mistakes.push_back(U(m.view()));
    v.push_back(x);
  }
  return v;
}

using ProblemBookTest = support::SharedDirsTest;

// A folder as a teacher (or a student's neighbour) may leave it: the problem files are read,
// each bad one with its mistakes, and whatever is no plain problem file is left out and
// counted: a link, a second hard link, a FIFO, a folder, another name, a hidden file.
TEST_F(ProblemBookTest, AFolderGivesItsProblemFilesAndCountsWhatItLeavesOut) {
  Boot();
  const fs::path d = net_ / "book";
  Write(d / "a-lecture.txt", kLecture);
  Write(d / "b-untitled.TXT", "3 1 | 10\n2 4 | 20\n15 15\n");
  Write(d / "c-bad.txt", "# Плохая\n1 x | 5\n2 3 4 | 5\n5 5\n");
  Write(d / "d-large.txt", "# Большая\n" + std::string(transport::kMaxProblemFileBytes, '#'));
  Write(d / "e-hard.txt", kLecture);
  fs::create_hard_link(d / "e-hard.txt", box_.Prog() / "elsewhere.txt");
  Write(d / "f-m.txt", "# С запретом\n1 M | 5\n2 3 | 5\n5 5\n");
  fs::create_symlink(d / "a-lecture.txt", d / "g-link.txt");
  ASSERT_EQ(::mkfifo((d / "h-fifo.txt").c_str(), 0644), 0);
  fs::create_directories(d / "i-folder.txt");
  Write(d / "readme.md", kLecture);
  Write(d / ".hidden.txt", kLecture);

  const BookFolder f = ReadBookFolder(d.string(), false);
  ASSERT_EQ(f.error, 0);
  const std::vector<EntryView> want = {
      {"a-lecture.txt", "Пример 3 из лекции", {}},
      {"b-untitled.TXT", "", {}},
      {"c-bad.txt", "Плохая",
       {"c-bad.txt, строка 2: не число: \"x\"", "c-bad.txt, строка 3: стоимостей в строке 3, а в первой 2"}},
      {"d-large.txt", "", {"d-large.txt: файл длиннее 64 КБ"}},
      {"e-hard.txt", "", {"e-hard.txt: " + U(Text(TextId::BookFileLinked))}},
      {"f-m.txt", "С запретом", {}},
  };
  EXPECT_EQ(Entries(f), want);
  EXPECT_EQ(f.skipped, 5);  // the link, the FIFO, the folder, readme.md, .hidden.txt
  EXPECT_EQ(f.leftOut, 0);
  // What can be used is the problem of the file, its dummy added.
  EXPECT_EQ(f.entries[0].problem.rows, 3);
  EXPECT_EQ(f.entries[0].problem.cost(1, 3).units, 20);
  EXPECT_EQ(f.entries[0].problem.demand[4], 15);
  EXPECT_EQ(f.entries[5].problem.cost(1, 2), transport::Cost::M());  // a prohibited route is solved too
}

// A flooded folder costs no more than kBookFilesMax files read: the first by name, the rest
// counted; a missing folder is its error.
TEST_F(ProblemBookTest, AtMostTheBoundOfFilesIsReadTheFirstByName) {
  Boot();
  const fs::path d = net_ / "book";
  for (std::size_t i = 0; i < kBookFilesMax + 7; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "p%03zu.txt", kBookFilesMax + 6 - i);  // written in reverse
    Write(d / name, "1 2 | 5\n3 4 | 5\n5 5\n");
  }
  const BookFolder f = ReadBookFolder(d.string(), true);
  ASSERT_EQ(f.entries.size(), kBookFilesMax);
  EXPECT_EQ(f.leftOut, 7);
  EXPECT_EQ(U(f.entries.front().name.view()), "p000.txt");
  EXPECT_EQ(U(f.entries.back().name.view()), "p099.txt");
  EXPECT_TRUE(f.entries.front().own);
  EXPECT_EQ(ReadBookFolder((net_ / "none").string(), false).error, ENOENT);
}

// Tasks= is relative to the folder of the file that names it; with Task= in the same file
// the one problem stands and the teacher is told; the first file with either decides.
TEST_F(ProblemBookTest, TasksNamesTheBookUnlessTaskStandsBesideIt) {
  Write(net_ / "book" / "lecture.txt", kLecture);
  struct Case {
    const char* netIni;
    const char* sysIni;
    std::string want;  // the folder as named, "" for no book
    bool told;
  };
  const Case cases[] = {
      {"[Trainer]\r\nTasks=book\r\n", "", "book", false},
      {"[Trainer]\r\nTask=book/lecture.txt\r\nTasks=book\r\n", "", "", true},
      {"[Trainer]\r\nTasks=\r\n", "[Trainer]\r\nTasks=other\r\n", "", false},
      {"[Trainer]\r\nTask=book/lecture.txt\r\n", "[Trainer]\r\nTasks=other\r\n", "", false},
      {"", "[Trainer]\r\nTasks=other\r\n", "other", false},
  };
  for (const Case& c : cases) {
    Write(sys_ / "OPORPLAN.INI", c.sysIni);
    BootWithNet(c.netIni);
    const BookFolderName name = TeacherBookFolder();
    EXPECT_EQ(U(name.shown.view()), c.want) << c.netIni;
    bool told = false;
    for (const TeacherIniProblem& p : TeacherIniProblems())
      told = told || U(p.text.view()) == U(kIniTaskAndTasks);
    EXPECT_EQ(told, c.told) << c.netIni;
  }
  BootWithNet("[Trainer]\r\nTasks=book\r\n");
  LoadProblemBook();
  ASSERT_EQ(ProblemBook().book.error, 0);
  ASSERT_EQ(ProblemBook().book.entries.size(), 1u);
  EXPECT_EQ(U(ProblemBook().book.entries[0].title.view()), "Пример 3 из лекции");
  EXPECT_EQ(ChooseTask(), std::nullopt);
  EXPECT_FALSE(Task().loaded);  // the book is picked from, not solved at once
}

std::vector<std::string> ItemTexts(const std::vector<BookItem>& items) {
  std::vector<std::string> v;
  for (const BookItem& i : items) v.push_back(U(BookItemText(i).view()));
  return v;
}

// The list: the teacher's problems, then the student's own, then the new one; the program's
// random problem first only when no teacher's problem can be used.
TEST_F(ProblemBookTest, TheListHasTheTeachersProblemsThenTheStudentsOwn) {
  Write(net_ / "book" / "a.txt", kLecture);
  Write(net_ / "book" / "b.txt", "# Домашняя ~1~\n1 x | 5\n5\n");
  fs::create_directories(box_.Prog() / "SAVE" / "tasks");
  Write(box_.Prog() / "SAVE" / "tasks" / "TASK001.TXT", "# Своя\n1 2 | 5\n3 4 | 5\n5 5\n");
  BootWithNet("[Trainer]\r\nTasks=book\r\n");
  LoadProblemBook();
  EXPECT_TRUE(BookWanted(ProblemBook()));
  EXPECT_EQ(ItemTexts(BookItems(ProblemBook())),
            (std::vector<std::string>{"Пример 3 из лекции", "Домашняя  1  - с ошибками", "Своя (своя)",
                                      "Новая своя задача..."}));
  // Without a usable teacher's problem (here: no book at all) the program's own comes first.
  BootWithNet("");
  LoadProblemBook();
  EXPECT_EQ(ItemTexts(BookItems(ProblemBook())),
            (std::vector<std::string>{"Задача программы (случайная)", "Своя (своя)", "Новая своя задача..."}));
  // Nothing to pick: no list, the run starts as it always did.
  fs::remove_all(box_.Prog() / "SAVE" / "tasks");
  BootWithNet("");
  LoadProblemBook();
  EXPECT_FALSE(BookWanted(ProblemBook()));
  // A book named but missing says so above the buttons and still lets the lesson go on.
  BootWithNet("[Trainer]\r\nTasks=nowhere\r\n");
  LoadProblemBook();
  EXPECT_TRUE(BookWanted(ProblemBook()));
  EXPECT_EQ(U(BookQuestionText(ProblemBook()).view()), "Выберите задачу:\rПапка задач nowhere: не найдена");
  EXPECT_EQ(ItemTexts(BookItems(ProblemBook())),
            (std::vector<std::string>{"Задача программы (случайная)", "Новая своя задача..."}));
  // In the shared directory, where students may write, the book is never a link.
  fs::create_directory_symlink(net_ / "book", net_ / "linked");
  BootWithNet("[Trainer]\r\nTasks=linked\r\n");
  LoadProblemBook();
  EXPECT_TRUE(ProblemBook().book.entries.empty());
  EXPECT_EQ(U(BookQuestionText(ProblemBook()).view()), "Выберите задачу:\rПапка задач linked: не прочитана");
}

// Pages: every item once, in order, as many a page as fit, "Дальше..." after all but the
// last page; no page longer than a box text may be.
TEST_F(ProblemBookTest, ALongListGoesOnPagesThatEachFit) {
  for (int i = 0; i < 30; ++i)
    Write(net_ / "book" / ("p" + std::to_string(10 + i) + ".txt"),
          "# Задача номер " + std::to_string(10 + i) + "\n1 2 | 5\n3 4 | 5\n5 5\n");
  BootWithNet("[Trainer]\r\nTasks=book\r\n");
  LoadProblemBook();
  for (int most : {3, 6, 100}) {
    const auto fits = [most](std::string_view text) {
      return std::count(text.begin(), text.end(), kItemMark) <= most;
    };
    const std::vector<std::vector<BookItem>> pages = BookPages(ProblemBook(), fits);
    std::vector<BookItem> all;
    for (std::size_t p = 0; p < pages.size(); ++p) {
      const bool last = p + 1 == pages.size();
      ASSERT_FALSE(pages[p].empty());
      EXPECT_EQ(pages[p].back().kind == BookItem::Kind::More, !last) << most;
      EXPECT_LE(static_cast<int>(pages[p].size()), most);
      std::string text = BookQuestionText(ProblemBook()).str() + "\r";
      for (const BookItem& i : pages[p]) text += kItemMark + BookItemText(i).str();
      EXPECT_LE(text.size(), ShortString::kMax) << most;
      for (const BookItem& i : pages[p])
        if (i.kind != BookItem::Kind::More) all.push_back(i);
    }
    EXPECT_EQ(ItemTexts(all), ItemTexts(BookItems(ProblemBook()))) << most;
  }
}

std::vector<int> g_answers;
std::vector<std::string> g_messages;
int AnswerChoice(std::string_view, std::string_view, int) {
  const int a = g_answers.front();
  g_answers.erase(g_answers.begin());
  return a;
}
void NoteMessage(std::string_view, std::string_view text) { g_messages.push_back(U(text)); }

// Picking: Esc asks again, a bad file shows its mistakes and the list comes again, a good
// one becomes the run's problem with its title (an untitled one with its file's name).
TEST_F(ProblemBookTest, APickedProblemIsTheRunsAndABadOneShowsItsMistakes) {
  Write(net_ / "book" / "a.txt", "# Плохая\n1 x | 5\n2 3 | 5\n5 5\n");
  Write(net_ / "book" / "b.txt", "3 1 | 10\n2 4 | 20\n15 15\n");
  BootWithNet("[Trainer]\r\nTasks=book\r\n");
  support::SetUpTrainerWith({});  // the boxes are measured on the screen
  LoadProblemBook();
  Prompts().ChoiceBox = AnswerChoice;
  Prompts().MessageBox = NoteMessage;
  g_messages.clear();
  g_answers = {0, 1, 2};
  EXPECT_EQ(PickFromBook(), BookPick::Problem);
  EXPECT_TRUE(g_answers.empty());
  EXPECT_EQ(g_messages, (std::vector<std::string>{"Задачу нельзя решать:\ra.txt, строка 2: не число: \"x\""}));
  ASSERT_TRUE(Task().loaded);
  EXPECT_EQ(U(Task().title.view()), "b.txt");
  EXPECT_EQ(Task().problem.stock[2], 20);
  g_answers = {3};
  EXPECT_EQ(PickFromBook(), BookPick::Editor);
}

}  // namespace
