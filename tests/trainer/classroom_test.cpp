// Variants, the journal's rules and records, and the teacher's view of the journal.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "dialogs/gredstr.h"
#include "dialogs/grhelp.h"
#include "dialogs/setbox.h"
#include "dialogs/viewer.h"
#include "graphics/bgi.h"
#include "graphics/buttons.h"
#include "graphics/grlayer.h"
#include "graphics/winsman.h"
#include "input/kbdevents.h"
#include "input/mouse.h"
#include "input/pagedarr.h"
#include "memory/selfcheck.h"
#include "memory/vmm.h"
#include "memory/xms.h"
#include "platform/cp866.h"
#include "platform/machine.h"
#include "services/error.h"
#include "services/exitchain.h"
#include "services/files.h"
#include "services/strnum.h"
#include "shell/comface.h"
#include "shell/ini.h"
#include "shell/netmsg.h"
#include "shell/settings.h"
#include "shell/textbuf.h"
#include "support/trainertest.h"
#include "trainer/csvtext.h"
#include "trainer/journal.h"
#include "trainer/journalview.h"
#include "trainer/mainseq.h"
#include "trainer/optimize.h"
#include "trainer/problem.h"
#include "trainer/prompts.h"
#include "trainer/tableview.h"
#include "trainer/trainer.h"
#include "trainer/variant.h"

namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST(VariantRules, NumbersAndRanges) {
  struct Case {
    const char* text;
    bool ok;
    int32_t n;
  };
  for (const Case& c : {Case{"17", true, 17}, Case{"1", true, 1}, Case{"99999", true, 99999}, Case{"00017", true, 17},
                        Case{"0", false, 0}, Case{"100000", false, 0}, Case{"", false, 0}, Case{"-1", false, 0},
                        Case{"+5", false, 0}, Case{"1a", false, 0}, Case{" 17", false, 0},
                        Case{"99999999999", false, 0}}) {
    EXPECT_EQ(ParseVariantNumber(c.text), c.ok ? std::optional<int32_t>(c.n) : std::nullopt) << c.text;
  }
  struct RangeCase {
    const char* text;
    bool ok;
    int32_t first, last;
  };
  for (const RangeCase& c : {RangeCase{"1-30", true, 1, 30}, RangeCase{" 5 - 9 ", true, 5, 9},
                             RangeCase{"7-7", true, 7, 7}, RangeCase{"30-1", false, 0, 0},
                             RangeCase{"1-", false, 0, 0}, RangeCase{"0-3", false, 0, 0},
                             RangeCase{"1-100000", false, 0, 0}, RangeCase{"17", false, 0, 0}}) {
    EXPECT_EQ(ParseVariantRange(c.text), c.ok ? std::optional(VariantRange{c.first, c.last}) : std::nullopt)
        << c.text;
  }
}

TEST(VariantRules, ADrawnVariantLiesInItsRangeAndEveryOneComes) {
  std::set<int32_t> seen;
  for (uint32_t seed = 0; seed < 2000; ++seed) {
    const int32_t v = DrawVariant(5, 9, ClockSeed({2026, 12, 22, 2, 9, static_cast<int>(seed / 100 % 60),
                                                   static_cast<int>(seed / 6000), static_cast<int>(seed % 100)}));
    ASSERT_GE(v, 5);
    ASSERT_LE(v, 9);
    seen.insert(v);
  }
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_EQ(DrawVariant(99999, 99999, 0xFFFFFFFFu), 99999);
}

TEST(VariantRules, EveryVariantHasATimeOfItsOwnForEachProblem) {
  std::set<uint32_t> first, second;
  for (int32_t n = kVariantMin; n <= kVariantMax; ++n) {
    const pc::DosDateTime a = VariantClock(n, 1), b = VariantClock(n, 2);
    for (const pc::DosDateTime& t : {a, b}) {
      ASSERT_LT(t.hour, 24);
      ASSERT_LT(t.minute, 60);
      ASSERT_LT(t.second, 60);
      ASSERT_LT(t.hundredths, 100);
    }
    ASSERT_NE(ClockSeed(a), ClockSeed(b)) << n;
    first.insert(ClockSeed(a));
    second.insert(ClockSeed(b));
  }
  EXPECT_EQ(first.size(), static_cast<std::size_t>(kVariantMax));
  EXPECT_EQ(second.size(), static_cast<std::size_t>(kVariantMax));
}

TEST(VariantRules, ASwitchThatCannotBeReadEndsTheProgramBeforeItStarts) {
  struct Case {
    std::vector<const char*> argv;
    int code;
  };
  for (const Case& c : {Case{{"oporplan"}, -1}, Case{{"oporplan", "/VGA", "/VAR=17"}, -1},
                        Case{{"oporplan", "/var=99999"}, -1}, Case{{"oporplan", "/VAR=0"}, 2},
                        Case{{"oporplan", "/Var=x"}, 2}, Case{{"oporplan", "/VAR="}, 2}}) {
    std::FILE* err = std::tmpfile();
    EXPECT_EQ(VariantOption(static_cast<int>(c.argv.size()), c.argv.data(), err), c.code) << c.argv.back();
    std::rewind(err);
    char buf[200] = {};
    const std::size_t got = std::fread(buf, 1, sizeof buf - 1, err);
    EXPECT_EQ(got > 0, c.code == 2) << c.argv.back();
    if (c.code == 2) {
      EXPECT_NE(std::string(buf).find("1 to 99999"), std::string::npos) << buf;
    }
    std::fclose(err);
  }
}

TEST(CsvText, FieldsAreQuotedWhereNeededAndFormulasStayText) {
  struct Case {
    std::vector<std::string> fields;
    const char* text;
  };
  for (const Case& c : {Case{{"a", "b c", ""}, "a,b c,\r\n"}, Case{{"x,y"}, "\"x,y\"\r\n"},
                        Case{{"say \"hi\""}, "\"say \"\"hi\"\"\"\r\n"}, Case{{"=1+2"}, "'=1+2\r\n"},
                        Case{{"+7"}, "'+7\r\n"}, Case{{"-7"}, "'-7\r\n"}, Case{{"@SUM(A1)"}, "'@SUM(A1)\r\n"},
                        Case{{"\tx"}, "'\tx\r\n"}, Case{{"\rx"}, "\"'\rx\"\r\n"},
                        Case{{"=SUM(1,2)"}, "\"'=SUM(1,2)\"\r\n"}, Case{{"a=b"}, "a=b\r\n"}}) {
    EXPECT_EQ(CsvRecord(c.fields), c.text);
    const CsvRows back = ParseCsv(c.text);
    ASSERT_EQ(back.rows.size(), 1u) << c.text;
    std::vector<std::string> unguarded;
    for (const std::string& f : back.rows[0]) unguarded.push_back(CsvUnguardField(f));
    EXPECT_EQ(unguarded, c.fields) << c.text;
  }
}

TEST(CsvText, ABrokenLineCostsOnlyItself) {
  const CsvRows csv = ParseCsv(
      "a,b\r\n\"open,x\r\nc,d\r\n\"q\"x,y\r\nin\"side,z\r\n\r\ne,\"f\"\"g\"\ntail,no-crlf");
  EXPECT_EQ(csv.bad, 3);
  const std::vector<std::vector<std::string>> want = {{"a", "b"}, {"c", "d"}, {"e", "f\"g"}, {"tail", "no-crlf"}};
  EXPECT_EQ(csv.rows, want);
}

// A problem small enough to solve by hand: costs 1 2 / 3 1, stocks 30 20, demands 10 40.
TransportProblem SmallProblem() {
  TransportProblem p;
  p.SupplierCount = 2;
  p.ConsumerCount = 2;
  p.Cost[1][1] = 1;
  p.Cost[1][2] = 2;
  p.Cost[2][1] = 3;
  p.Cost[2][2] = 1;
  p.Stock[1] = 30;
  p.Stock[2] = 20;
  p.Demand[1] = 10;
  p.Demand[2] = 40;
  p.Total = 50;
  for (int r = 1; r <= 2; ++r)
    for (int c = 1; c <= 2; ++c) p.Plan[r][c] = kNoPlan;
  return p;
}

TEST(JournalRules, TheMethodsOwnPlansAndTheirCosts) {
  const TransportProblem given = SmallProblem();
  EXPECT_EQ(PlanCost(given), 0);
  // North-west: 10 at (1,1), 20 at (1,2), 20 at (2,2): 10 + 40 + 20.
  const TransportProblem nw = MethodPlan(given, kMethodNorthWest);
  EXPECT_EQ(nw.Plan[1][1], 10);
  EXPECT_EQ(nw.Plan[1][2], 20);
  EXPECT_EQ(nw.Plan[2][1], kNoPlan);
  EXPECT_EQ(nw.Plan[2][2], 20);
  EXPECT_EQ(PlanCost(nw), 70);
  // Double preference: (1,1) and (2,2) are both cheapest in row and column; (1,1) comes first.
  const TransportProblem dp = MethodPlan(given, kMethodDoublePreference);
  EXPECT_EQ(PlanCost(dp), 10 * 1 + 20 * 1 + 20 * 2);
  EXPECT_TRUE(SamePlan(nw, dp));
  TransportProblem other = nw;
  other.Plan[1][2] = 19;
  EXPECT_FALSE(SamePlan(nw, other));
  EXPECT_FALSE(SamePlan(given, nw));
  EXPECT_EQ(ProblemField(given), "2x2 C:12/31 A:30/20 B:10/40");
}

TEST(JournalRules, NamesAreCleanedForFieldsAndForFileNames) {
  struct Case {
    std::string_view name, field, file;
  };
  for (const Case& c : {Case{"  Иванов Пётр  "_cp, "Иванов Пётр"_cp, "ИВАНОВ_ПЁТР.csv"},
                        Case{"a\x07~b", "a__b", "A__B.csv"}, Case{"../etc/passwd", "../etc/passwd", "___ETC_PASSWD.csv"},
                        Case{"", "GUEST", "GUEST.csv"}, Case{"   ", "GUEST", "GUEST.csv"},
                        Case{"=cmd|' /c calc'!A0", "=cmd|' /c calc'!A0", "_CMD_'__C_CALC'!A0.csv"},
                        Case{std::string_view("1234567890123456789012345678901234567890XYZ"),
                             "1234567890123456789012345678901234567890",
                             "1234567890123456789012345678901234567890.csv"}}) {
    EXPECT_EQ(CleanStudentName(c.name), c.field) << c.name;
    EXPECT_EQ(JournalFileName(CleanStudentName(c.name).view()), c.file) << c.name;
  }
}

TEST(JournalRules, TheHeaderNamesEveryColumnInUtf8) {
  EXPECT_EQ(JournalHeaderText(),
            "Дата,Время,Ученик,Станция,Вариант,Задача,Метод,Ошибок,Неверных клеток,Неверных количеств,"
            "Состояние,Секунд,Стоимость плана,Стоимость плана метода,План метода,Подсказок\r\n");
}

using ClassroomTest = support::TrainerTest;

TEST_F(ClassroomTest, AVariantGivesTheSameProblemsWhateverTheClockAndNoneLeavesTheClocksOwn) {
  Boot({.clock = {2026, 12, 22, 2, 9, 5, 7, 43}});
  Variant().Number = 17;
  GenerateRunProblem(kMethodNorthWest);
  const TransportProblem first = Transport();
  GenerateRunProblem(kMethodDoublePreference);
  const TransportProblem second = Transport();
  EXPECT_NE(ProblemField(first), ProblemField(second));
  Boot({.clock = {2027, 3, 1, 1, 23, 59, 59, 99}});
  Variant().Number = 17;
  GenerateRunProblem(kMethodNorthWest);
  EXPECT_EQ(ProblemField(Transport()), ProblemField(first));
  GenerateRunProblem(kMethodDoublePreference);
  EXPECT_EQ(ProblemField(Transport()), ProblemField(second));
  Variant().Number = 18;
  GenerateRunProblem(kMethodNorthWest);
  EXPECT_NE(ProblemField(Transport()), ProblemField(first));
  // Without a variant: exactly the clock's problem, and the clock hook is the clock's again.
  Boot({.clock = {2026, 12, 22, 2, 9, 5, 7, 43}});
  GenerateProblem();
  const TransportProblem clocks = Transport();
  GenerateRunProblem(kMethodNorthWest);
  EXPECT_EQ(ProblemField(Transport()), ProblemField(clocks));
  Variant().Number = 17;
  GenerateRunProblem(kMethodDoublePreference);
  EXPECT_EQ(Problem().ReadDosTime, &DefaultDosTime);
}

// A method's problem of a variant is the same whichever methods ran before it, so a class with
// Methods=2 and one with Methods=1,2 do the same double-preference problem.
TEST_F(ClassroomTest, AVariantsProblemForAMethodDoesNotDependOnTheMethodsBeforeIt) {
  std::string alone[4], after[4];
  for (int m = kMethodNorthWest; m <= kMethodMinimalElement; ++m) {
    Boot({.clock = {2026, 12, 22, 2, 9, 5, 7, 43}});
    Variant().Number = 17;
    BeginExercise(m);
    alone[m] = ProblemField(Transport()).str();
  }
  Boot({.clock = {2026, 12, 22, 2, 9, 5, 7, 43}});
  Variant().Number = 17;
  for (int m = kMethodNorthWest; m <= kMethodMinimalElement; ++m) {
    BeginExercise(m);
    after[m] = ProblemField(Transport()).str();
  }
  for (int m = kMethodNorthWest; m <= kMethodMinimalElement; ++m) EXPECT_EQ(alone[m], after[m]) << m;
  EXPECT_NE(alone[1], alone[2]);
  EXPECT_NE(alone[2], alone[3]);
  EXPECT_NE(alone[1], alone[3]);
}

TEST_F(ClassroomTest, EachProblemOfTheRunResetsTheTableSizesButNotTheCostBox) {
  Boot({.upTo = nullptr});
  TableLayout& t = Layout();
  t.RowHeight = t.ColumnWidth = t.LabelWidth = t.StockWidth = t.DestinationWidth = 500;
  t.CostBoxWidth = 30;
  t.CostBoxHeight = 31;
  GenerateRunProblem(kMethodNorthWest);
  // The five start sizes (14, 72, 112, 80, 144) come back; the rest stays as it was.
  TableLayout expected;
  expected.CostBoxWidth = 30;
  expected.CostBoxHeight = 31;
  EXPECT_EQ(t, expected);
}

TEST_F(ClassroomTest, TheSwitchWinsThenTheFirstFileThatSetsAVariant) {
  const fs::path net = box_.Prog() / "net", exe = box_.Prog() / "bin";
  fs::create_directories(net);
  fs::create_directories(exe);
  const auto configure = [&](pc::MachineConfig& cfg) {
    cfg.netDir = net.string();
    cfg.exeDir = exe.string();
  };
  struct Case {
    const char* netIni;
    const char* exeIni;
    std::vector<ShortString> switches;
    int32_t lo, hi;
    bool logged;
  };
  for (const Case& c : {
           Case{"", "", {}, 0, 0, false},
           Case{"", "Variant=17", {}, 17, 17, false},
           Case{"Variants=3-4", "Variant=17", {}, 3, 4, false},
           Case{"Variant=5\r\nVariants=3-4", "", {}, 5, 5, false},
           Case{"Variant=5", "Variant=17", {"/VAR=99"}, 99, 99, false},
           Case{"Variant=", "Variant=17", {}, 0, 0, false},
           Case{"Variant=abc", "Variant=17", {}, 0, 0, true},
           Case{"Variants=9-1", "", {}, 0, 0, true},
           Case{"Variant=5", "", {"/VAR=0"}, 5, 5, false},
       }) {
    Boot({.configure = configure});
    std::ofstream(net / "OPORPLAN.INI") << "[Trainer]\r\n" << c.netIni << "\r\n";
    std::ofstream(exe / "OPORPLAN.INI") << "[Trainer]\r\n" << c.exeIni << "\r\n";
    for (const auto& e : fs::directory_iterator(box_.Prog()))
      if (e.path().extension() == ".err") fs::remove(e.path());
    SetCommandLineParams(c.switches);
    ChooseVariant();
    EXPECT_GE(Variant().Number, c.lo) << c.netIni << " | " << c.exeIni;
    EXPECT_LE(Variant().Number, c.hi) << c.netIni << " | " << c.exeIni;
    bool logged = false;
    for (const auto& e : fs::directory_iterator(box_.Prog()))
      if (e.path().extension() == ".err")
        logged = ReadAll(e.path()).find(pc::Cp866ToUtf8(kBadVariantSetting)) != std::string::npos ||
                 ReadAll(e.path()).find(std::string(kBadVariantSetting)) != std::string::npos;
    EXPECT_EQ(logged, c.logged) << c.netIni;
    EXPECT_EQ(VariantText(), Variant().Number ? ShortString("Вариант "_cp) + std::to_string(Variant().Number)
                                              : ShortString())
        << c.netIni;
  }
}

TEST_F(ClassroomTest, AJournalThatCannotBeWrittenIsReportedAndNothingElseIsLost) {
  Boot();
  Journal().StudentName = "ANNA";
  std::vector<ShortString> f(kJournalColumns);
  f[kJcName] = "ANNA";
  ASSERT_TRUE(WriteJournalRecord(f));
  const fs::path journal = box_.Prog() / "SAVE" / "journal.csv";
  EXPECT_EQ(ReadAll(journal), JournalHeaderText() + JournalRecordText(f));
  ASSERT_TRUE(WriteJournalRecord(f));
  EXPECT_EQ(ReadAll(journal), JournalHeaderText() + JournalRecordText(f) + JournalRecordText(f));

  // A link in its place is not written through; a folder is not a journal.
  const fs::path target = box_.Prog() / "elsewhere.txt";
  std::ofstream(target) << "keep";
  fs::remove(journal);
  fs::create_symlink(target, journal);
  EXPECT_FALSE(WriteJournalRecord(f));
  EXPECT_EQ(ReadAll(target), "keep");
  EXPECT_FALSE(Journal().LastError.empty());
  fs::remove(journal);
  fs::create_directory(journal);
  EXPECT_FALSE(WriteJournalRecord(f));
  std::string log;
  for (const auto& e : fs::directory_iterator(box_.Prog()))
    if (e.path().extension() == ".err") log = ReadAll(e.path());
  EXPECT_NE(log.find("reported from module Journal"), std::string::npos) << log;
  EXPECT_EQ(Journal().Written, 2);
}

TEST_F(ClassroomTest, WithTheNetworkEachStudentHasAFileInTheSharedJournalFolder) {
  const fs::path net = box_.Prog() / "net";
  const auto configure = [&](pc::MachineConfig& cfg) {
    cfg.netDir = net.string();
    cfg.login = "anna";
  };
  Boot({.configure = configure});
  ASSERT_TRUE(M().net.Open(net.string(), "anna"));
  EXPECT_EQ(DefaultStudentName(), "ANNA");
  Journal().StudentName = "ANNA";
  std::vector<ShortString> f(kJournalColumns);
  f[kJcName] = "ANNA";
  ASSERT_TRUE(WriteJournalRecord(f));
  EXPECT_EQ(ReadAll(net / "journal" / "ANNA.csv"), JournalHeaderText() + JournalRecordText(f));
  // The class's file in the shared directory is read only when it is a plain file.
  std::ofstream(box_.Prog() / "planted.ini") << "[Trainer]\r\nVariant=5\r\n";
  fs::create_symlink(box_.Prog() / "planted.ini", net / "OPORPLAN.INI");
  std::ofstream(box_.Prog() / "OPORPLAN.INI") << "[Trainer]\r\nVariant=17\r\n";
  ChooseVariant();
  EXPECT_EQ(Variant().Number, 17);
  // journal/ itself a link: refused, nothing written where it points.
  const fs::path away = box_.Prog() / "away";
  fs::create_directories(away);
  fs::remove_all(net / "journal");
  fs::create_directory_symlink(away, net / "journal");
  EXPECT_FALSE(WriteJournalRecord(f));
  EXPECT_TRUE(fs::is_empty(away));
}

TEST_F(ClassroomTest, WithoutTheNetworkTheViewReadsTheLocalJournalAndWritesTheClassTable) {
  Boot();
  LoadClassJournal();  // no journal yet: nothing to show and nothing wrong
  EXPECT_TRUE(JournalView().Lines.empty());
  EXPECT_EQ(JournalView().Skipped, 0);
  Journal().StudentName = "ANNA";
  std::vector<ShortString> f(kJournalColumns);
  f[kJcName] = "ANNA";
  f[kJcMethod] = JournalMethodName(kMethodNorthWest);
  f[kJcErrors] = "3";
  f[kJcState] = kStateFinished;
  f[kJcSeconds] = "61";
  f[kJcPlanCost] = "700";
  ASSERT_TRUE(WriteJournalRecord(f));
  std::ofstream(box_.Prog() / "SAVE" / "journal.csv", std::ios::app) << "junk\r\n";
  LoadClassJournal();
  ASSERT_EQ(JournalView().Lines.size(), 1u);
  EXPECT_EQ(JournalView().Lines[0].Errors[kMethodNorthWest], 3);
  EXPECT_EQ(JournalView().Skipped, 1);
  ShortString reason;
  ASSERT_TRUE(WriteClassFile(reason)) << reason.str();
  EXPECT_EQ(ReadAll(box_.Prog() / "SAVE" / "class.csv"), ClassCsvText(JournalView().Lines));
}

// Records of two runs of one student and variant, one of another variant, and junk.
TEST(JournalViewRules, RecordsMergeIntoOneLinePerStudentAndVariant) {
  auto record = [](const char* name, const char* variant, int method, int errors, const char* state,
                   const char* seconds, const char* cost) {
    std::vector<ShortString> f(kJournalColumns);
    f[kJcName] = name;
    f[kJcVariant] = variant;
    f[kJcMethod] = method ? JournalMethodName(method) : ShortString(kSummaryMethod);
    f[kJcErrors] = ShortString(std::to_string(errors));
    f[kJcState] = state;
    f[kJcSeconds] = seconds;
    f[kJcPlanCost] = cost;
    return JournalRecordText(f);
  };
  const std::string text =
      JournalHeaderText() + record("BORIS", "17", 1, 4, kStateFinished.data(), "10", "900") +
      record("BORIS", "17", 1, 2, kStateFinished.data(), "12", "800") +
      record("BORIS", "17", 2, 1, kStateStopped.data(), "5", "0") + record("BORIS", "17", 0, 3, kStateSummary.data(), "20", "") +
      record("BORIS", "17", kMethodPotentials, 3, kStateFinished.data(), "9", "700") +  // read, not shown
      record("ANNA", "", 1, 0, kStateFinished.data(), "7", "700") + record("ANNA", "3", 2, 6, kStateEnded.data(), "8", "1") +
      record("ANNA", "0", 1, 0, kStateFinished.data(), "7", "700") +        // no such variant
      record("ANNA", "3", 1, 0, "maybe", "7", "700") +                      // no such state
      record("ANNA", "3", 1, -1, kStateFinished.data(), "7", "700") +       // errors below zero
      "2026,short\r\n" + "\"unclosed,\r\n";
  std::vector<ClassLine> lines;
  int skipped = 0;
  MergeJournalText(text, lines, skipped);
  EXPECT_EQ(skipped, 5);
  SortClassLines(lines);
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].Name, "ANNA");
  EXPECT_EQ(lines[0].Variant, "");
  EXPECT_EQ(lines[1].Name, "ANNA");
  EXPECT_EQ(lines[1].Variant, "3");
  EXPECT_EQ(ClassLineState(lines[1]), kStateEnded);
  EXPECT_EQ(lines[2].Name, "BORIS");
  EXPECT_EQ(lines[2].Errors[1], 2);  // the later run
  EXPECT_EQ(lines[2].Errors[2], 1);
  EXPECT_EQ(lines[2].PlanCost[1], 800);
  EXPECT_EQ(ClassLineState(lines[2]), kStateStopped);
  EXPECT_EQ(ClassLineSeconds(lines[2]), 20);
  EXPECT_EQ(ClassLineSeconds(lines[1]), 8);
  const std::vector<ShortString> view = ClassViewLines(lines);
  ASSERT_EQ(view.size(), 5u);
  EXPECT_EQ(view[4], ShortString("BORIS                     17    2   1   -  "_cp) + kStateStopped + "   0:20 800/0/-");
  const CsvRows csv = ParseCsv(ClassCsvText(lines));
  EXPECT_EQ(csv.bad, 0);
  ASSERT_EQ(csv.rows.size(), 4u);
  const std::vector<std::string> boris = {"BORIS", "17", "2", "1", "", pc::Cp866ToUtf8(kStateStopped), "20", "800", "0", ""};
  EXPECT_EQ(csv.rows[3], boris);
}

TEST(JournalViewRules, NamesFromOtherStationsAreCleanedAndFormulasGuarded) {
  std::vector<std::string> f(kJournalColumns);
  f[kJcName] = "=HYPERLINK(\"http://x\")\x1b[2J~";
  f[kJcMethod] = pc::Cp866ToUtf8(JournalMethodName(1));
  f[kJcErrors] = "1";
  f[kJcState] = pc::Cp866ToUtf8(kStateFinished);
  f[kJcSeconds] = "1";
  f[kJcPlanCost] = "5";
  // Written unguarded, as a hostile station would.
  std::string line;
  for (std::size_t k = 0; k < f.size(); ++k) line += (k ? "," : "") + ("\"" + (k == kJcName ? std::string("=HYPERLINK(\"\"http://x\"\")\x1b[2J~") : f[k]) + "\"");
  std::vector<ClassLine> lines;
  int skipped = 0;
  MergeJournalText(line + "\r\n", lines, skipped);
  EXPECT_EQ(skipped, 0);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].Name, "=HYPERLINK(\"http://x\")_[2J_");
  const CsvRows csv = ParseCsv(ClassCsvText(lines));
  ASSERT_EQ(csv.rows.size(), 2u);
  EXPECT_EQ(csv.rows[1][0], "'=HYPERLINK(\"http://x\")_[2J_");
}

}  // namespace
