// Variants, the journal's rules and records, and the teacher's view of the journal.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <unistd.h>
#include <set>
#include <span>
#include <random>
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
#include "platform/netshell.h"
#include "platform/sharedfile.h"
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
#include "trainer/bridge.h"
#include "trainer/csvtext.h"
#include "trainer/journal.h"
#include "trainer/journalmarks.h"
#include "trainer/teacherini.h"
#include "trainer/journalview.h"
#include "trainer/mainseq.h"
#include "trainer/methods.h"
#include "trainer/optimize.h"
#include "trainer/problem.h"
#include "trainer/prompts.h"
#include "trainer/tableview.h"
#include "trainer/trainer.h"
#include "trainer/variant.h"

namespace {

namespace fs = std::filesystem;

// Reads in binary so that \r\n and CP866 bytes compare exactly as they were written. A file that
// cannot be opened gives an empty string, not an error.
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
  // Only digits are accepted, with no sign or blanks, and the value must lie in 1 to 99999.
  // Leading zeros are allowed. The eleven-digit case does not fit an int32_t and must be refused
  // rather than wrap into the range.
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
  // Unlike a single number, a range may have blanks around its parts. Both ends obey the limits of
  // a variant number, equal ends are a range of one, and reversed ends are refused, not swapped.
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
    // Spreads the counter over the clock's fields so that each seed is another time: 1234 gives 12
    // in the sixth field and 34 in the last. The seventh stays 0, since 2000 never reaches 6000.
    const int32_t v = DrawVariant(5, 9, ClockSeed({2026, 12, 22, 2, 9, static_cast<int>(seed / 100 % 60),
                                                   static_cast<int>(seed / 6000), static_cast<int>(seed % 100)}));
    ASSERT_GE(v, 5);
    ASSERT_LE(v, 9);
    seen.insert(v);
  }
  // 5 to 9 holds five numbers, so both ends must be drawn as well. The check below uses the
  // largest seed with a range of one, where only 99999 can come out.
  EXPECT_EQ(seen.size(), 5u);
  EXPECT_EQ(DrawVariant(99999, 99999, 0xFFFFFFFFu), 99999);
}

TEST(VariantRules, EveryVariantHasATimeOfItsOwnForEachProblem) {
  std::set<uint32_t> first, second;
  // Goes through every variant, because a clash between two of them would give two students the
  // same problem unnoticed. The times must also be real clock times, as the generator takes them
  // in place of the DOS clock.
  for (int32_t n = kVariantMin; n <= kVariantMax; ++n) {
    const pc::DosDateTime a = VariantClock(n, 1), b = VariantClock(n, 2);
    for (const pc::DosDateTime& t : {a, b}) {
      ASSERT_LT(t.hour, 24);
      ASSERT_LT(t.minute, 60);
      ASSERT_LT(t.second, 60);
      ASSERT_LT(t.hundredths, 100);
    }
    // The two problems of one variant must differ. A clash between one variant's first problem and
    // another's second is not looked for, since the two sets are kept apart.
    ASSERT_NE(ClockSeed(a), ClockSeed(b)) << n;
    first.insert(ClockSeed(a));
    second.insert(ClockSeed(b));
  }
  // A set drops duplicates, so a full size means that no two seeds are equal. The count equals
  // kVariantMax only because the variants start at 1.
  EXPECT_EQ(first.size(), static_cast<std::size_t>(kVariantMax));
  EXPECT_EQ(second.size(), static_cast<std::size_t>(kVariantMax));
}

TEST(VariantRules, ASwitchThatCannotBeReadEndsTheProgramBeforeItStarts) {
  struct Case {
    std::vector<const char*> argv;
    int code;
  };
  // -1 lets the program go on, and 2 is the exit code for a switch that cannot be read. The switch
  // is found in any letter case and after other switches, and its absence is no error.
  for (const Case& c : {Case{{"oporplan"}, -1}, Case{{"oporplan", "/VGA", "/VAR=17"}, -1},
                        Case{{"oporplan", "/var=99999"}, -1}, Case{{"oporplan", "/VAR=0"}, 2},
                        Case{{"oporplan", "/Var=x"}, 2}, Case{{"oporplan", "/VAR="}, 2}}) {
    // A temporary file stands in for stderr, so the message can be rewound and read back. It must
    // be written exactly when the code is 2.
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
  // A field that begins with =, +, -, @, a tab or a CR gets an apostrophe in front. Quoting comes
  // after that, so "=SUM(1,2)" has the apostrophe inside its quotes. An = further in, as in a=b,
  // changes nothing.
  for (const Case& c : {Case{{"a", "b c", ""}, "a,b c,\r\n"}, Case{{"x,y"}, "\"x,y\"\r\n"},
                        Case{{"say \"hi\""}, "\"say \"\"hi\"\"\"\r\n"}, Case{{"=1+2"}, "'=1+2\r\n"},
                        Case{{"+7"}, "'+7\r\n"}, Case{{"-7"}, "'-7\r\n"}, Case{{"@SUM(A1)"}, "'@SUM(A1)\r\n"},
                        Case{{"\tx"}, "'\tx\r\n"}, Case{{"\rx"}, "\"'\rx\"\r\n"},
                        Case{{"=SUM(1,2)"}, "\"'=SUM(1,2)\"\r\n"}, Case{{"a=b"}, "a=b\r\n"}}) {
    EXPECT_EQ(CsvRecord(c.fields), c.text);
    const CsvRows back = ParseCsv(c.text);
    ASSERT_EQ(back.rows.size(), 1u) << c.text;
    std::vector<std::string> unguarded;
    // The parser undoes only the quoting and leaves the apostrophe in the field. CsvUnguardField
    // is the second step, and a caller who wants the original text needs both.
    for (const std::string& f : back.rows[0]) unguarded.push_back(CsvUnguardField(f));
    EXPECT_EQ(unguarded, c.fields) << c.text;
  }
  // With ';' a comma is plain text and a semicolon is quoted.
  for (const Case& c : {Case{{"a,b", "c"}, "a,b;c\r\n"}, Case{{"x;y", "1,5"}, "\"x;y\";1,5\r\n"},
                        Case{{"say \"hi\";"}, "\"say \"\"hi\"\";\"\r\n"}, Case{{"-1", ""}, "'-1;\r\n"}})
    EXPECT_EQ(CsvRecord(c.fields, ';'), c.text);
}

TEST(CsvText, ABrokenLineCostsOnlyItself) {
  // An open quote ends with its line, so "open,x does not swallow c,d after it. The other two bad
  // lines have text after a closing quote and a quote inside a plain field. The blank line is
  // neither a row nor bad, and a bare \n or the end of the text closes a line too.
  const CsvRows csv = ParseCsv(
      "a,b\r\n\"open,x\r\nc,d\r\n\"q\"x,y\r\nin\"side,z\r\n\r\ne,\"f\"\"g\"\ntail,no-crlf");
  EXPECT_EQ(csv.bad, 3);
  const std::vector<std::vector<std::string>> want = {{"a", "b"}, {"c", "d"}, {"e", "f\"g"}, {"tail", "no-crlf"}};
  EXPECT_EQ(csv.rows, want);
}

// The reader against a character-by-character model of its rules, over generated lines of
// the characters that matter (quotes, commas, CR, LF, a letter).
bool ModelLine(std::string_view line, std::vector<std::string>& fields) {
  // The caller's vector is reused from line to line. After a false return it may hold the first
  // fields of a bad line, so it is to be read only when the result is true.
  fields.clear();
  std::size_t i = 0;
  for (;;) {
    std::string field;
    // A quote opens a quoted field only as the field's first character. Inside it, commas and CRs
    // are plain text and a doubled quote stands for one.
    if (i < line.size() && line[i] == '"') {
      for (++i;; ++i) {
        // The line ran out before the closing quote.
        if (i >= line.size()) return false;
        if (line[i] != '"') {
          field += line[i];
        } else if (i + 1 < line.size() && line[i + 1] == '"') {
          field += '"';
          ++i;
        } else {
          ++i;
          break;
        }
      }
      // After the closing quote only a comma or the end of the line may follow, which makes "q"x a
      // bad line.
      if (i < line.size() && line[i] != ',') return false;
    } else {
      for (; i < line.size() && line[i] != ','; ++i) {
        // The caller has already taken off the CR that belongs to the line end, so one met here
        // lies inside the field and makes the line bad.
        if (line[i] == '"' || line[i] == '\r') return false;
        field += line[i];
      }
    }
    fields.push_back(field);
    // The test uses the old i and the increment steps over the comma. For "a," the first pass
    // stops at 1, less than 2, and goes on. The second pass adds an empty field and returns, so a
    // trailing comma yields a last empty field.
    if (i++ >= line.size()) return true;
  }
}

TEST(CsvText, TheReaderFollowsItsRulesOnGeneratedLines) {
  // The fixed seed produces the same 3000 texts in every run, so a failure can be repeated. The
  // failing text is printed with it.
  std::mt19937 gen(7);
  const char alphabet[] = {'a', 'b', ',', '"', '\r', '\n', 'x'};
  for (int n = 0; n < 3000; ++n) {
    std::string text;
    const int length = static_cast<int>(gen() % 24);
    for (int k = 0; k < length; ++k) text += alphabet[gen() % sizeof alphabet];
    CsvRows want;
    std::vector<std::string> fields;
    for (std::size_t start = 0; start < text.size();) {
      // Without a further \n, find returns npos, and the minimum turns that into the end of the
      // text. The start then lands past the size and the loop ends.
      const std::size_t end = std::min(text.find('\n', start), text.size());
      std::string_view line = std::string_view(text).substr(start, end - start);
      start = end + 1;
      // Takes off a single CR. A second one stays in the line, where ModelLine accepts it only
      // inside quotes.
      if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
      if (line.empty()) continue;
      if (ModelLine(line, fields)) want.rows.push_back(fields);
      else ++want.bad;
    }
    const CsvRows got = ParseCsv(text);
    EXPECT_EQ(got.rows, want.rows) << text;
    EXPECT_EQ(got.bad, want.bad) << text;
  }
}

// A record's method column: 1..3 the initial-plan methods, 4 the potentials, 0 the summary.
ShortString MethodColumn(int method) {
  // The summary is not a method and has no table entry, so it is answered before any lookup. The
  // other numbers count from 1 and the table from 0; a number beyond the table would index past
  // its end.
  if (method == 0) return ShortString(kSummaryMethod);
  const std::span<const PlanMethod> plan = BuiltInPlanMethods();
  if (method == 4) return JournalMethodName(BuiltInImproveMethods()[0].info);
  return JournalMethodName(plan[static_cast<std::size_t>(method - 1)].info);
}

// A record as a station writes it; columns past `columns` left out, as earlier layouts had.
std::string Record(const char* date, const char* time, std::string_view name, std::string_view login, const char* variant,
                   int method, int errors, std::string_view state, const char* seconds, const char* cost,
                   const char* hints = "0", int columns = kJournalColumns) {
  // Columns that are not set below, such as the problem's text and the wrong cells, stay empty.
  // The record still has its full width, so every later column keeps its place.
  std::vector<ShortString> f(kJournalColumns);
  f[kJcDate] = date;
  f[kJcTime] = time;
  f[kJcName] = ShortString(name);
  f[kJcLogin] = ShortString(login);
  f[kJcVariant] = variant;
  f[kJcMethod] = MethodColumn(method);
  f[kJcErrors] = ShortString(std::to_string(errors));
  f[kJcState] = state;
  f[kJcSeconds] = seconds;
  f[kJcPlanCost] = cost;
  f[kJcHints] = hints;
  // Cutting works only from the end, which fits because the older layouts are beginnings of the
  // present one. A layout cut before the hints loses the login after them as well.
  f.resize(static_cast<std::size_t>(columns));
  return JournalRecordText(f);
}

TEST(JournalMarks, TheScaleGivesTheMostErrorsForEachMarkAndTheRestAre2) {
  struct Case {
    std::string_view text;
    bool ok;
    std::vector<MarkStep> steps;
  };
  // Each lower mark must allow more errors than the one above it. That is why 5:0,4:2,3:1 fails,
  // while 3:6,5:1 is accepted and put in order. Marks other than 3, 4 and 5, repeated marks and
  // empty parts are refused too.
  for (const Case& c : {Case{"5:0,4:2,3:5", true, {{5, 0}, {4, 2}, {3, 5}}},
                        Case{" 3 : 6 , 5:1 ", true, {{5, 1}, {3, 6}}},  // any order, blanks
                        Case{"4:3", true, {{4, 3}}}, Case{"5:0,4:2,3:1", false, {}},  // a 3 for fewer errors than a 4
                        Case{"5:0,5:1", false, {}}, Case{"2:4", false, {}}, Case{"6:0", false, {}},
                        Case{"5:", false, {}}, Case{"5:-1", false, {}}, Case{"", false, {}}, Case{"5:0,", false, {}},
                        Case{"5-0", false, {}}, Case{"5:99999", false, {}}}) {
    MarkScale scale = DefaultMarks();
    EXPECT_EQ(ParseMarks(c.text, scale), c.ok) << c.text;
    // A refused text must leave the scale as it was passed in, so that a caller who starts from
    // the defaults keeps them.
    EXPECT_EQ(scale.steps, c.ok ? c.steps : DefaultMarks().steps) << c.text;
  }
  // The teacher's file: a scale or a separator that cannot be used is told as the others are.
  const TeacherIniText bad = ParseTeacherIni("[Trainer]\r\nMarks=5:3,4:1\r\nCsvSeparator=|\r\n", false, nullptr);
  // Both problems are reported in one pass, in the order of the keys: the first does not stop the
  // reading. 5:3,4:1 fails because a 4 would allow fewer errors than a 5.
  ASSERT_EQ(bad.problems.size(), 2u);
  EXPECT_EQ(bad.problems[0].key, "Marks");
  EXPECT_EQ(bad.problems[1].key, "CsvSeparator");
  EXPECT_TRUE(ParseTeacherIni("[Trainer]\r\nMarks = 5:0, 4:2\r\nCsvSeparator = ;\r\n", false, nullptr).problems.empty());
  EXPECT_EQ(ParseCsvSeparator(" ; "), ';');
  EXPECT_EQ(ParseCsvSeparator(""), std::nullopt);
  const MarkScale scale = DefaultMarks();
  // Each limit belongs to the better mark: 2 errors still earn a 4, 3 errors a 3, and from 6 on it
  // is a 2. -1 stands for errors not counted and gives 0, no mark.
  const std::pair<int, int> marks[] = {{-1, 0}, {0, 5}, {1, 4}, {2, 4}, {3, 3}, {5, 3}, {6, 2}, {500, 2}};
  for (const auto& [errors, mark] : marks) EXPECT_EQ(MarkFor(scale, errors), mark) << errors;
}

// Fills a column of the history line up to six characters. The text must not be longer than six,
// because 6 - s.size() is unsigned and would wrap round to a huge count.
ShortString Padded6(std::string_view s) { return ShortString(std::string(s) + std::string(6 - s.size(), ' ')); }

// A problem small enough to solve by hand: costs 1 2 / 3 1, stocks 30 20, demands 10 40.
TransportProblem SmallProblem() {
  // Rows and columns count from 1. Both stocks and demands add up to the Total of 50, which has to
  // be kept if a number is changed. Every cell starts as kNoPlan, which differs from a cell with a
  // placed 0.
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
  // The kNoPlan cells have to be left out of the sum; counted as quantities they would give some
  // other figure.
  EXPECT_EQ(PlanCost(given), 0);
  // North-west: 10 at (1,1), 20 at (1,2), 20 at (2,2): 10 + 40 + 20.
  const TransportProblem nw = MethodPlan(given, BuiltInPlanMethods()[0].info);
  // The corner takes 10 and closes B1, then A1 gives its last 20 to B2, and A2's 20 completes it.
  // Cell 2,1 is passed over and has to remain kNoPlan, not become 0.
  EXPECT_EQ(nw.Plan[1][1], 10);
  EXPECT_EQ(nw.Plan[1][2], 20);
  EXPECT_EQ(nw.Plan[2][1], kNoPlan);
  EXPECT_EQ(nw.Plan[2][2], 20);
  EXPECT_EQ(PlanCost(nw), 70);
  // Double preference: (1,1) and (2,2) are both cheapest in row and column; (1,1) comes first.
  const TransportProblem dp = MethodPlan(given, BuiltInPlanMethods()[1].info);
  // Here 2,2 is filled before 1,2, yet the quantities end up as north-west placed them. SamePlan
  // must therefore look at the cells, not at the order of filling, and one unit of difference must
  // be enough to fail it.
  EXPECT_EQ(PlanCost(dp), 10 * 1 + 20 * 1 + 20 * 2);
  EXPECT_TRUE(SamePlan(nw, dp));
  TransportProblem other = nw;
  other.Plan[1][2] = 19;
  EXPECT_FALSE(SamePlan(nw, other));
  EXPECT_FALSE(SamePlan(given, nw));
  // The whole problem goes into one field, with its rows parted by slashes. The later tests rely
  // on this and compare two problems by comparing their fields.
  EXPECT_EQ(ProblemField(given), "2x2 C:1 2/3 1 A:30/20 B:10/40");
}

TEST(JournalRules, NamesAreCleanedForFieldsAndForFileNames) {
  struct Case {
    std::string_view name, field, file;
  };
  // The field loses its outer blanks, has control characters and ~ replaced by _, is cut at 40
  // characters and becomes GUEST when nothing is left. The file name goes further: capitals, and _
  // for blanks, dots and slashes, so "../" turns into three underscores and no step to another
  // folder remains.
  for (const Case& c : {Case{"  Иванов Пётр  "_cp, "Иванов Пётр"_cp, "ИВАНОВ_ПЁТР.csv"},
                        Case{"a\x07~b", "a__b", "A__B.csv"}, Case{"../etc/passwd", "../etc/passwd", "___ETC_PASSWD.csv"},
                        Case{"", "GUEST", "GUEST.csv"}, Case{"   ", "GUEST", "GUEST.csv"},
                        Case{"=cmd|' /c calc'!A0", "=cmd|' /c calc'!A0", "_CMD_'__C_CALC'!A0.csv"},
                        Case{std::string_view("1234567890123456789012345678901234567890XYZ"),
                             "1234567890123456789012345678901234567890",
                             "1234567890123456789012345678901234567890.csv"}}) {
    EXPECT_EQ(CleanStudentName(c.name), c.field) << c.name;
    EXPECT_EQ(JournalFileName(CleanStudentName(c.name).view()), c.file) << c.name;
    // A file read back belongs to the login it is named after.
    EXPECT_EQ(JournalFileLogin(c.file).str(), pc::Utf8ToCp866(c.file.substr(0, c.file.size() - 4))) << c.file;
  }
  // Names no writer gives: no login's file.
  for (std::string_view name : {"anna.csv", "ANNA.txt", ".csv", "A B.csv", "ANNA.CSV", "A~.csv"})
    EXPECT_EQ(JournalFileLogin(name), "") << name;
}

TEST(JournalRules, TheHeaderNamesEveryColumnInUtf8) {
  // The order is part of the format. Older records are shorter beginnings of this row, so a new
  // column can only go at the end without shifting what is already stored.
  EXPECT_EQ(JournalHeaderText(),
            "Дата,Время,Ученик,Станция,Вариант,Задача,Метод,Ошибок,Неверных клеток,Неверных количеств,"
            "Состояние,Секунд,Стоимость плана,Стоимость плана метода,План метода,Подсказок,Логин,"
            "Название задачи\r\n");
}

// Adds a shared network folder to the trainer fixture. Several tests call Boot more than once, so
// each run starts in a new session with its own clock and settings.
class ClassroomTest : public support::TrainerTest {
 protected:
  // A session on the class's shared directory (made here) under a login.
  fs::path BootOnNet(const char* login) {
    // The folder is made before the boot that is configured with it. Only the configuration is set
    // here: tests that need the network open it themselves, and the returned host path lets them
    // place and read files directly.
    const fs::path net = box_.Prog() / "net";
    fs::create_directories(net);
    Boot({.configure = [&](pc::MachineConfig& cfg) {
      cfg.netDir = net.string();
      cfg.login = login;
    }});
    return net;
  }
};

TEST_F(ClassroomTest, AVariantGivesTheSameProblemsWhateverTheClockAndNoneLeavesTheClocksOwn) {
  // The two sessions have different clocks but the same variant, so equal problems can only come
  // from the variant. Problem 2 and variant 18 are compared as well, to show that the problem
  // number and the variant each change the result.
  Boot({.clock = {2026, 12, 22, 2, 9, 5, 7, 43}});
  Variant().Number = 17;
  GenerateRunProblem(1);
  const TransportProblem first = Transport();
  GenerateRunProblem(2);
  const TransportProblem second = Transport();
  EXPECT_NE(ProblemField(first), ProblemField(second));
  Boot({.clock = {2027, 3, 1, 1, 23, 59, 59, 99}});
  Variant().Number = 17;
  GenerateRunProblem(1);
  EXPECT_EQ(ProblemField(Transport()), ProblemField(first));
  GenerateRunProblem(2);
  EXPECT_EQ(ProblemField(Transport()), ProblemField(second));
  Variant().Number = 18;
  GenerateRunProblem(1);
  EXPECT_NE(ProblemField(Transport()), ProblemField(first));
  // Without a variant: exactly the clock's problem, and the clock hook is the clock's again.
  Boot({.clock = {2026, 12, 22, 2, 9, 5, 7, 43}});
  // With no variant set, GenerateRunProblem has to give what GenerateProblem gives at the same
  // clock.
  GenerateProblem();
  const TransportProblem clocks = Transport();
  GenerateRunProblem(1);
  EXPECT_EQ(ProblemField(Transport()), ProblemField(clocks));
  Variant().Number = 17;
  GenerateRunProblem(2);
  // A variant's problem is drawn from a made-up time. Once it is drawn the hook must be the
  // default again, or later readers of the time would get the variant's clock instead of the real
  // one.
  EXPECT_EQ(Problem().ReadDosTime, &DefaultDosTime);
}

// A method's problem of a variant is the same whichever methods ran before it, so a class with
// Methods=2 and one with Methods=1,2 do the same double-preference problem.
TEST_F(ClassroomTest, AVariantsProblemForAMethodDoesNotDependOnTheMethodsBeforeIt) {
  // Both arrays are indexed by the method's number, so slot 0 is unused. The first loop boots anew
  // for each method, which makes it the first of its run; the second runs all three in one
  // session.
  std::string alone[4], after[4];
  for (int m = 1; m <= 3; ++m) {
    Boot({.clock = {2026, 12, 22, 2, 9, 5, 7, 43}});
    Variant().Number = 17;
    GenerateRunProblem(m);
    alone[m] = ProblemField(Transport());
  }
  Boot({.clock = {2026, 12, 22, 2, 9, 5, 7, 43}});
  Variant().Number = 17;
  for (int m = 1; m <= 3; ++m) {
    GenerateRunProblem(m);
    after[m] = ProblemField(Transport());
  }
  for (int m = 1; m <= 3; ++m) EXPECT_EQ(alone[m], after[m]) << m;
  EXPECT_NE(alone[1], alone[2]);
  EXPECT_NE(alone[2], alone[3]);
  EXPECT_NE(alone[1], alone[3]);
}

TEST_F(ClassroomTest, EachProblemOfTheRunResetsTheTableSizesButNotTheCostBox) {
  Boot({.upTo = nullptr});
  TableLayout& t = Layout();
  // 500 is none of the start values, so a size that is not reset shows up. The cost box gets two
  // different numbers, and comparing the whole struct also covers the fields that are not named
  // here.
  t.RowHeight = t.ColumnWidth = t.LabelWidth = t.StockWidth = t.DestinationWidth = 500;
  t.CostBoxWidth = 30;
  t.CostBoxHeight = 31;
  GenerateRunProblem(1);
  // The five start sizes (14, 72, 112, 80, 144) come back; the rest stays as it was.
  TableLayout expected;
  expected.CostBoxWidth = 30;
  expected.CostBoxHeight = 31;
  EXPECT_EQ(t, expected);
}

TEST_F(ClassroomTest, TheSwitchWinsThenTheFirstFileThatSetsAVariant) {
  // Two folders can each hold an OPORPLAN.INI: the shared one is asked first and the program's own
  // second.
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
  // A file that has either key ends the search, even when its value is empty or bad: "Variant=" in
  // the shared file means no variant, although the other file says 17. In one file Variant comes
  // before Variants. A switch of 0 is ignored here and the file's 5 counts.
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
    // Both files are written anew for each case, so nothing is left from the last one. That has to
    // happen before ChooseVariant, the call that reads them.
    std::ofstream(net / "OPORPLAN.INI") << "[Trainer]\r\n" << c.netIni << "\r\n";
    std::ofstream(exe / "OPORPLAN.INI") << "[Trainer]\r\n" << c.exeIni << "\r\n";
    // Old logs go first; otherwise the message of one bad case would make the next good case look
    // logged.
    for (const auto& e : fs::directory_iterator(box_.Prog()))
      if (e.path().extension() == ".err") fs::remove(e.path());
    SetCommandLineParams(c.switches);
    ChooseVariant();
    // A range is drawn from, so only its bounds can be checked. A fixed number has equal bounds,
    // and 0 to 0 means that no variant was chosen.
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
  // The header is written once, with the first record; the second write only appends.
  EXPECT_EQ(ReadAll(journal), JournalHeaderText() + JournalRecordText(f) + JournalRecordText(f));

  // A link in its place is not written through; a folder is not a journal.
  const fs::path target = box_.Prog() / "elsewhere.txt";
  std::ofstream(target) << "keep";
  fs::remove(journal);
  // The link points at an ordinary file that could be written, so its kept content shows that the
  // refusal came before any writing. The failure reaches the caller as false and also leaves a
  // text in LastError.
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
  // Only records that reached the file are counted: two of the four calls succeeded.
  EXPECT_EQ(Journal().Written, 2);
}

TEST_F(ClassroomTest, WithTheNetworkEachStudentHasAFileInTheSharedJournalFolder) {
  const fs::path net = BootOnNet("anna");
  // The login is opened in lower case, and the proposed student name and the journal's file name
  // are in capitals.
  ASSERT_TRUE(M().net.Open(net.string(), "anna"));
  EXPECT_EQ(DefaultStudentName(), "ANNA");
  Journal().StudentName = "ANNA";
  std::vector<ShortString> f(kJournalColumns);
  f[kJcName] = "ANNA";
  ASSERT_TRUE(WriteJournalRecord(f));
  EXPECT_EQ(ReadAll(net / "journal" / "ANNA.csv"), JournalHeaderText() + JournalRecordText(f));
  // The class's file in the shared directory is read only when it is a plain file.
  std::ofstream(box_.Prog() / "planted.ini") << "[Trainer]\r\nVariant=5\r\n";
  // The link leads to a readable file with a valid Variant=5. Since it is a link it is passed over
  // as if it were absent, and the search goes on to the program folder's 17.
  fs::create_symlink(box_.Prog() / "planted.ini", net / "OPORPLAN.INI");
  std::ofstream(box_.Prog() / "OPORPLAN.INI") << "[Trainer]\r\nVariant=17\r\n";
  ChooseVariant();
  EXPECT_EQ(Variant().Number, 17);
  // journal/ itself a link: refused, nothing written where it points.
  const fs::path away = box_.Prog() / "away";
  fs::create_directories(away);
  // The real folder has to be removed before a link can take its name. Checking the link's target
  // shows that no file was created there, not even an empty one.
  fs::remove_all(net / "journal");
  fs::create_directory_symlink(away, net / "journal");
  EXPECT_FALSE(WriteJournalRecord(f));
  EXPECT_TRUE(fs::is_empty(away));
}

// The view over journal/: a record counts only in its own login's file, owned by that
// login's user where the host has one; files named after typed names (as written before
// logins were recorded) are still read; whatever is passed over is counted by its reason.
TEST_F(ClassroomTest, TheViewTrustsARecordOnlyInItsOwnLoginsFile) {
  const fs::path net = BootOnNet("teacher");
  ASSERT_TRUE(M().net.Open(net.string(), "teacher"));
  const fs::path j = net / "journal";
  fs::create_directories(j);
  const char* d = "2026-12-22";
  auto write = [&](const char* file, const std::string& text) { std::ofstream(j / file, std::ios::binary) << text; };
  // ANNA's own record has 1 error. The file ZZZ.csv below offers a later one with 0 under her
  // login, and the time rule would choose it if the file's login were not checked first.
  write("ANNA.csv", JournalHeaderText() + Record(d, "09:00:00", "ANNA", "ANNA", "", 1, 1, kStateFinished, "5", "50"));
  // Another station's file with records under ANNA's login: they do not replace hers.
  write("ZZZ.csv", Record(d, "10:00:00", "ANNA", "ANNA", "", 1, 0, kStateFinished, "5", "40") +
                       Record(d, "10:00:00", "ZZZ", "ZZZ", "", 1, 3, kStateFinished, "5", "40"));
  write("ИВАНОВ_ИВАН.csv", Record(d, "09:00:00", "Иванов Иван"_cp, "", "", 2, 2, kStateFinished, "5", "60", "",
                                  kJournalColumnsNoHints));
  write("notes.txt", "not a journal\r\n");
  // The owner check can be tried only with a login that exists on the host and is not the one
  // running the test. The files written here belong to the test's user, so DAEMON.csv then has the
  // wrong owner and is refused.
  const auto users = pc::HostLoginUids();
  // A host user's login in a file someone else owns (the test's own user is not daemon).
  const bool daemon = users.count("DAEMON") && users.at("DAEMON") != ::geteuid();
  if (daemon) write("DAEMON.csv", Record(d, "09:00:00", "D", "DAEMON", "", 1, 0, kStateFinished, "5", "40"));
  // The opposite case: the file is named after the user who really owns it, so its record must
  // count.
  const std::string me = pc::NetLoginName("");
  write((pc::Cp866ToUtf8(me) + ".csv").c_str(), Record(d, "09:00:00", "ME", me, "", 1, 4, kStateFinished, "5", "40"));
  LoadClassJournal();
  const JournalViewState& view = JournalView();
  EXPECT_EQ(view.Skips.OtherLogin, 1);
  EXPECT_EQ(view.Skips.Files, 1);
  EXPECT_EQ(view.Skips.OtherOwner, daemon ? 1 : 0);
  std::map<std::string, int32_t> errors;
  // The typed-name file has a record for the second method only, so its first cell holds -1 and
  // the count comes from the second. The others have their errors in the first.
  for (const ClassLine& l : view.Lines) errors[l.Login.str()] = l.Methods[0].Errors >= 0 ? l.Methods[0].Errors : l.Methods[1].Errors;
  const std::map<std::string, int32_t> want = {{"ANNA", 1}, {"ZZZ", 3}, {std::string("ИВАНОВ_ИВАН"_cp), 2}, {me, 4}};
  EXPECT_EQ(errors, want);
  // Comes after all the checks, so on a host without such a user the rest has still been tested
  // and only the owner case is reported as not tried.
  if (!daemon) GTEST_SKIP() << "no host user daemon to own a file: the owner check was not tried";
}

// A teacher who gives up on a large class's loading (SIGTERM, a logout) is answered while
// the files are still being read, through the normal end.
TEST_F(ClassroomTest, SigtermEndsTheViewWhileItIsStillReading) {
  const fs::path net = BootOnNet("teacher");
  ASSERT_TRUE(M().net.Open(net.string(), "teacher"));
  fs::create_directories(net / "journal");
  // Twenty files give the loading several points at which it can notice the signal.
  for (int i = 0; i < 20; ++i)
    std::ofstream(net / "journal" / ("S" + std::to_string(i) + ".csv"))
        << Record("2026-12-22", "09:00:00", "S", "S" + std::to_string(i), "", 1, 1, kStateFinished, "5", "50");
  // The block runs in a child process. The signal is raised before loading starts, and
  // LoadClassJournal itself has to end the process with 0. If it returned, _Exit(3) would give a
  // different code and the test would fail.
  EXPECT_EXIT(
      {
        std::raise(SIGTERM);
        LoadClassJournal();
        std::_Exit(3);  // read to the end: the signal was not answered
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(ClassroomTest, WithoutTheNetworkTheViewReadsTheLocalJournalAndWritesTheClassTable) {
  Boot();
  LoadClassJournal();  // no journal yet: nothing to show and nothing wrong
  EXPECT_TRUE(JournalView().Lines.empty());
  EXPECT_EQ(JournalView().Skips.Total(), 0);
  Journal().StudentName = "ANNA";
  std::vector<ShortString> f(kJournalColumns);
  f[kJcName] = "ANNA";
  f[kJcMethod] = MethodColumn(1);
  f[kJcErrors] = "3";
  f[kJcState] = ShortString(kStateFinished);
  f[kJcSeconds] = "61";
  f[kJcPlanCost] = "700";
  f[kJcDate] = "2026-12-22";
  f[kJcTime] = "09:00:00";
  f[kJcLogin] = "ANNA";
  ASSERT_TRUE(WriteJournalRecord(f));
  // A line with too few fields is added behind the good record. It must be counted as skipped
  // without costing the record before it.
  std::ofstream(box_.Prog() / "SAVE" / "journal.csv", std::ios::app) << "junk\r\n";
  LoadClassJournal();
  ASSERT_EQ(JournalView().Lines.size(), 1u);
  EXPECT_EQ(JournalView().Lines[0].Methods[0].Errors, 3);
  EXPECT_EQ(JournalView().Skips.Total(), 1);
  ShortString reason;
  std::string host;
  // On success host receives the full path outside the emulated drives, and reason is there for a
  // failure. The file's name carries the day of the records.
  ASSERT_TRUE(WriteClassFile(reason, host)) << reason.str();
  // The box names the file where it lies on the host.
  EXPECT_EQ(fs::path(host), box_.Prog() / "SAVE" / "class-2026-12-22.csv");
  EXPECT_EQ(ReadAll(host), ClassCsvText(JournalView().Lines, JournalView().Marks));
}

// The view matches a record's method column through the session's method tables.
class JournalViewRules : public support::SessionTest {
 protected:
  void SetUp() override { Boot({.upTo = nullptr}); }
};

// Two runs of one login and variant, written out of order; another variant; a stopped and a
// broken-off exercise; the potentials; older layouts; junk.
TEST_F(JournalViewRules, RecordsMergeIntoOneLinePerLoginAndVariantTheLatestByDateAndTime) {
  const char* d = "2026-12-22";
  const std::string text =
      JournalHeaderText() + Record(d, "10:00:00", "BORIS", "BORIS", "17", 1, 2, kStateFinished, "12", "800", "1") +
      Record(d, "09:00:00", "BORIS", "BORIS", "17", 1, 4, kStateFinished, "10", "900") +  // earlier, written later
      Record(d, "10:01:00", "BORIS", "BORIS", "17", 2, 1, kStateStopped, "5", "0", "2") +
      Record(d, "10:02:00", "BORIS", "BORIS", "17", 4, 3, kStateFinished, "9", "700", "0") +
      Record(d, "10:03:00", "BORIS", "BORIS", "17", 0, 3, kStateSummary, "20", "", "3") +
      Record(d, "08:00:00", "BORIS", "BORIS", "17", 0, 9, kStateSummary, "99", "", "0") +  // an earlier run
      Record(d, "11:00:00", "ANNA", "", "", 1, 0, kStateFinished, "7", "700", "", kJournalColumnsNoHints) +
      Record(d, "11:00:00", "ANNA", "", "3", 2, 6, kStateEnded, "8", "1", "0", kJournalColumnsNoLogin) +
      Record("2026-12-2", "11:00:00", "ANNA", "", "3", 1, 0, kStateFinished, "7", "700") +  // no such date
      Record(d, "11:00:00", "ANNA", "", "0", 1, 0, kStateFinished, "7", "700") +            // no such variant
      Record(d, "11:00:00", "ANNA", "", "3", 1, 0, "maybe", "7", "700") +                   // no such state
      Record(d, "11:00:00", "ANNA", "", "3", 1, -1, kStateFinished, "7", "700") +           // errors below zero
      "2026,short\r\n" + "\"unclosed,\r\n";
  JournalViewState view;
  // The empty login stands for the local journal, where records of several logins share one file,
  // so none is refused for its login.
  MergeJournalText(text, "", view);
  // The four marked records, the short line and the one with the open quote make six. The header
  // is recognised and not counted.
  EXPECT_EQ(view.Skips.Lines, 6);
  EXPECT_EQ(view.Skips.OtherLogin, 0);
  SelectClassDay(view, d);
  const std::vector<ClassLine>& lines = view.Lines;
  // The lines are ordered by name and then by variant, so ANNA without a variant comes first, ANNA
  // with 3 next and BORIS last.
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0].Name, "ANNA");
  EXPECT_EQ(lines[0].Login, "ANNA");  // the local journal's record without a login: its name's
  EXPECT_EQ(lines[0].Variant, "");
  EXPECT_EQ(lines[0].Methods[0].Hints, -1);  // not counted then
  EXPECT_EQ(lines[1].Variant, "3");
  EXPECT_EQ(ClassLineState(lines[1]), kStateEnded);
  EXPECT_EQ(lines[1].Methods[1].Errors, -1);  // broken off: no errors, no cost
  EXPECT_EQ(lines[1].Methods[1].PlanCost, -1);
  const ClassLine& boris = lines[2];
  EXPECT_EQ(boris.Methods[0].Errors, 2);  // the later by the clock
  EXPECT_EQ(boris.Methods[0].PlanCost, 800);
  EXPECT_EQ(boris.Methods[1].Errors, -1);
  // A stopped exercise keeps its state but loses its error count and cost: the record says 1
  // error, the cell -1. An unfinished exercise can therefore not earn a mark.
  EXPECT_EQ(boris.Methods[1].State, kStateStopped);
  EXPECT_EQ(boris.Methods[5].Errors, 3);  // the potentials, after Vogel's and Russell's columns
  EXPECT_EQ(boris.Methods[5].PlanCost, 700);
  EXPECT_EQ(ClassLineHints(boris), 3);
  // One stopped exercise decides the state of the whole line, although the others were finished.
  EXPECT_EQ(ClassLineState(boris), kStateStopped);
  // The time is that of the later summary, neither the earlier run's 99 nor the exercises' sum 12
  // + 5 + 9 = 26. The line below has no summary, so its 8 comes from the exercise itself.
  EXPECT_EQ(ClassLineSeconds(boris), 20);
  EXPECT_EQ(ClassLineSeconds(lines[1]), 8);
  const std::vector<ShortString> shown = ClassViewLines(view);
  ASSERT_EQ(shown.size(), 10u);
  // The skip message takes index 3, where the students' lines begin when nothing was skipped. They
  // start at 5 here, which puts BORIS, the third, at 7.
  EXPECT_EQ(shown[3], ShortString(kSkippedLinesText) + "6");
  // Per method: errors, mark, state, plan cost, hints; then the run's mark (none: a stopped
  // exercise) and its time.
  EXPECT_EQ(shown[7], ShortString("  BORIS                BORIS           17"
                                  "   2  4 з    800  1   -  - с      -  2   -  - -      -  -   -  - -      -  -"
                                  "   -  - -      -  -"
                                  "   3  3 з    700  0   -  - -      -  -   -   0:20"_cp));
  EXPECT_EQ(shown[9], kStatesNote);
  // The headers stand over their columns.
  EXPECT_EQ(shown[0].view().find("ПТ"_cp), shown[7].view().find("   3  3") + 8);
  // The potentials' cost, before the stepping stone's.
  const std::size_t lastCost = shown[1].view().rfind("стоим."_cp);
  // The search from the right first meets the last method's heading, so it is repeated from just
  // before that. Adding 6 and 3, the lengths of the heading and of 700, compares right edges,
  // since the costs are aligned to the right.
  EXPECT_EQ(shown[1].view().rfind("стоим."_cp, lastCost - 1) + 6, shown[7].view().rfind("700") + 3);
  const CsvRows csv = ParseCsv(ClassCsvText(lines, view.Marks));
  EXPECT_EQ(csv.bad, 0);
  ASSERT_EQ(csv.rows.size(), 4u);
  // Four columns say who, which variant and which day, each method has five, and the run's mark
  // and time close the row. With seven methods that is 4 + 35 + 2 = 41.
  EXPECT_EQ(csv.rows[0].size(), 4u + 5 * ClassMethods().size() + 2);
  const std::string done = pc::Cp866ToUtf8(kStateFinished), stopped = pc::Cp866ToUtf8(kStateStopped);
  std::vector<std::string> row = {"BORIS", "BORIS", "17", d, "2", "4", done, "800", "1", "", "", stopped, "", "2"};
  row.insert(row.end(), 15, "");  // neither minimal element nor Vogel's nor Russell's approximation
  row.insert(row.end(), {"3", "3", done, "700", "0"});
  row.insert(row.end(), 5, "");  // nor the stepping stone
  row.insert(row.end(), {"", "20"});
  EXPECT_EQ(csv.rows[3], row);
  // For spreadsheets set for Russian: ';' and a BOM, the same rows.
  const std::string semi = ClassCsvText(lines, view.Marks, ';');
  ASSERT_EQ(semi.substr(0, 3), kUtf8Bom);
  // No field of these records holds a comma, so finding one would mean that the separator was not
  // replaced everywhere.
  EXPECT_EQ(semi.find(','), std::string::npos);
}

// Stations of both languages write into one class: an English journal (header, method
// names, states and the summary in English) and a Russian one read into one table, shown and
// written out in the language of the teacher's run, the same figures either way.
TEST_F(JournalViewRules, JournalsOfBothLanguagesMakeOneTable) {
  const char* d = "2026-12-22";
  // The state and method names are taken in the language set at the moment of the call. The
  // Russian text must therefore be made before the language is switched, and the English one after
  // it.
  auto records = [&](std::string_view name, const char* login, int errors) {
    return JournalHeaderText() + Record(d, "09:00:00", name, login, "5", 1, errors, kStateFinished, "30", "800", "1") +
           Record(d, "09:01:00", name, login, "5", 2, 0, kStateStopped, "5", "0", "0") +
           Record(d, "09:02:00", name, login, "5", 4, 1, kStateFinished, "9", "700", "0") +
           Record(d, "09:03:00", name, login, "5", 0, errors + 1, kStateSummary, "60", "", "1");
  };
  const std::string russian = records("Анна"_cp, "ANNA", 2);
  Texts().language = Language::English;
  const std::string english = records("JOHN", "JOHN", 3);
  EXPECT_NE(english.find("Date,Time,Student"), std::string::npos);
  EXPECT_NE(english.find(",NORTH-WEST,3,"), std::string::npos);
  EXPECT_NE(english.find(",DOUBLE PREFERENCE,0,"), std::string::npos);
  EXPECT_NE(english.find(",POTENTIALS,"), std::string::npos);
  EXPECT_NE(english.find(",SUMMARY,4,"), std::string::npos);
  EXPECT_NE(english.find(",stopped,"), std::string::npos);
  EXPECT_EQ(english.find(pc::Cp866ToUtf8(Text(Language::Russian, TextId::StateFinished))), std::string::npos);
  // The same two texts are merged under each language, so the language of the run that wrote a
  // record must not matter when it is read.
  for (Language teacher : {Language::Russian, Language::English}) {
    Texts().language = teacher;
    JournalViewState view;
    MergeJournalText(russian, "ANNA", view);
    MergeJournalText(english, "JOHN", view);
    EXPECT_EQ(view.Skips.Total(), 0);
    SelectClassDay(view, d);
    ASSERT_EQ(view.Lines.size(), 2u);
    for (const ClassLine& l : view.Lines) {
      EXPECT_EQ(l.Methods[0].Errors, l.Login == "JOHN" ? 3 : 2);
      // The state is compared with the word of the current language: a record written in the other
      // one must have been recognised and be shown in the teacher's.
      EXPECT_EQ(l.Methods[0].State, kStateFinished);
      EXPECT_EQ(l.Methods[1].State, kStateStopped);
      EXPECT_EQ(l.Methods[5].PlanCost, 700);  // the potentials, after Vogel's and Russell's columns
      EXPECT_EQ(ClassLineSeconds(l), 60);
    }
    const std::vector<ShortString> shown = ClassViewLines(view);
    const std::string_view head = teacher == Language::English ? "STUDENT" : "УЧЕНИК"_cp;
    EXPECT_NE(shown[1].view().find(head), std::string_view::npos) << shown[1].str();
    const std::string letter(teacher == Language::English ? "f" : "з"_cp);
    const std::string lines = shown[3].str() + "\n" + shown[4].str();
    // 2 errors give a 4 and 3 give a 3, so both students' figures can be found whatever the order
    // of the two lines.
    EXPECT_NE(lines.find("   2  4 " + letter + "    800  1"), std::string::npos) << lines;
    EXPECT_NE(lines.find("   3  3 " + letter + "    800  1"), std::string::npos) << lines;
    const CsvRows csv = ParseCsv(ClassCsvText(view.Lines, view.Marks));
    ASSERT_EQ(csv.rows.size(), 3u);
    EXPECT_EQ(csv.rows[0][0], teacher == Language::English ? "Student" : "Ученик");
    EXPECT_EQ(csv.rows[0][4], teacher == Language::English ? "Errors NORTH-WEST" : "Ошибок СЕВЕРО-ЗАПАД");
    EXPECT_EQ(csv.rows[1][6], pc::Cp866ToUtf8(kStateFinished));
    EXPECT_EQ(csv.rows[2][6], pc::Cp866ToUtf8(kStateFinished));
  }
}

// Two students who typed one name stay apart by login; a login that changed its name shows
// the latest; a record of another login in a student's file does not count.
TEST_F(JournalViewRules, StudentsAreKeptApartByLoginAndAForeignRecordIsSkipped) {
  const char* d = "2026-12-22";
  JournalViewState view;
  // The calls add to one view, so this file and the next are merged together. The record from
  // 09:10 stands last but is not the latest, so the name shown must be the one from 09:30.
  MergeJournalText(JournalHeaderText() + Record(d, "09:00:00", "Иванов"_cp, "IVANOV1", "5", 1, 1, kStateFinished, "1", "10") +
                       Record(d, "09:30:00", "Иванов И."_cp, "IVANOV1", "5", 2, 0, kStateFinished, "1", "20") +
                       Record(d, "09:10:00", "Петров"_cp, "IVANOV1", "5", 1, 1, kStateFinished, "1", "10"),
                   "IVANOV1", view);
  MergeJournalText(Record(d, "09:00:00", "Иванов"_cp, "IVANOV2", "5", 1, 7, kStateFinished, "1", "10") +
                       Record(d, "09:00:00", "ANNA", "IVANOV1", "5", 1, 0, kStateFinished, "1", "10") +  // forged
                       Record(d, "09:00:00", "Иванов"_cp, "", "5", 2, 4, kStateFinished, "1", "10", "0",
                              kJournalColumnsNoLogin),  // older layout: the file's
                   "IVANOV2", view);
  EXPECT_EQ(view.Skips.OtherLogin, 1);
  EXPECT_EQ(view.Skips.Lines, 0);
  SelectClassDay(view, d);
  ASSERT_EQ(view.Lines.size(), 2u);
  EXPECT_EQ(view.Lines[0].Login, "IVANOV2");
  EXPECT_EQ(view.Lines[0].Methods[0].Errors, 7);
  // This count comes from the record without a login column, which is credited to the login of the
  // file it was found in.
  EXPECT_EQ(view.Lines[0].Methods[1].Errors, 4);
  EXPECT_FALSE(view.Lines[0].SharedName);  // "Иванов" and "Иванов И." differ
  EXPECT_EQ(view.Lines[1].Login, "IVANOV1");
  EXPECT_EQ(view.Lines[1].Name, "Иванов И."_cp);
  EXPECT_TRUE(view.Lines[1].SeveralNames);
  EXPECT_FALSE(view.Lines[0].SeveralNames);

  // A new view, so that nothing from the first part mixes in. Both logins now have the same latest
  // name, which marks both lines and adds the explaining note at the end.
  JournalViewState same;
  MergeJournalText(Record(d, "09:00:00", "Иванов"_cp, "A", "", 1, 1, kStateFinished, "1", "10"), "A", same);
  MergeJournalText(Record(d, "09:00:00", "Иванов"_cp, "B", "", 1, 2, kStateFinished, "1", "10"), "B", same);
  SelectClassDay(same, d);
  ASSERT_EQ(same.Lines.size(), 2u);
  EXPECT_TRUE(same.Lines[0].SharedName && same.Lines[1].SharedName);
  const std::vector<ShortString> shown = ClassViewLines(same);
  EXPECT_EQ(shown[3][0], '=');
  EXPECT_EQ(shown.back(), kSharedNameNote);
}

// Three days of one student: each day a line of its own, all days one line of the latest
// records; the history is every run in time order, a run ended by its summary, a method
// met again or another variant; the chart counts finished exercises only.
TEST_F(JournalViewRules, DaysHistoryAndChart) {
  const char *d1 = "2026-12-20", *d2 = "2026-12-21", *d3 = "2026-12-22";
  // The dates and times are written from the year down to the second, so comparing them as text is
  // the same as comparing them in time.
  const std::string text =
      JournalHeaderText() + Record(d1, "09:00:00", "Анна"_cp, "ANNA", "5", 1, 2, kStateFinished, "1", "10") +
      Record(d1, "09:05:00", "Анна"_cp, "ANNA", "5", 2, 0, kStateFinished, "1", "10") +
      Record(d1, "09:06:00", "Анна"_cp, "ANNA", "5", 0, 2, kStateSummary, "1", "") +
      Record(d2, "10:00:00", "Анна"_cp, "ANNA", "5", 1, 7, kStateFinished, "1", "10") +  // no summary: ended at once
      Record(d2, "10:30:00", "Анна"_cp, "ANNA", "5", 1, 1, kStateStopped, "1", "0") +
      Record(d3, "08:00:00", "Анна"_cp, "ANNA", "6", 4, 1, kStateFinished, "1", "10") +
      Record(d3, "08:00:00", "Борис"_cp, "BORIS", "6", 1, 9, kStateFinished, "1", "10");
  JournalViewState view;
  MergeJournalText(text, "", view);
  ASSERT_EQ(view.Skips.Total(), 0);
  SelectClassDay(view, d2);
  ASSERT_EQ(view.Lines.size(), 1u);
  EXPECT_EQ(view.Lines[0].Methods[0].State, kStateStopped);  // the later of the day
  // She did the second method a day earlier, so for this day its cell must be empty and not filled
  // from the other.
  EXPECT_EQ(view.Lines[0].Methods[1], ClassMethodCell{});
  SelectClassDay(view, "");
  // With no day chosen the latest record of each method counts on its own: the first comes from
  // the second day, where it was stopped, and the second from the day before with 0 errors. The
  // stopped one leaves the line without a total.
  ASSERT_EQ(view.Lines.size(), 3u);  // ANNA on 5, ANNA on 6, BORIS
  EXPECT_EQ(view.Lines[0].Variant, "5");
  EXPECT_EQ(view.Lines[0].Day, d2);
  EXPECT_EQ(view.Lines[0].Methods[0].Errors, -1);
  EXPECT_EQ(view.Lines[0].Methods[1].Errors, 0);
  EXPECT_EQ(ClassLineErrors(view.Lines[0]), -1);
  EXPECT_EQ(ClassLineErrors(view.Lines[1]), 1);

  const std::vector<ClassRun> runs = ClassHistory(text, "ANNA");
  // The summary closes the first run. The second has none, but meeting the first method again at
  // 10:30 starts a third, and variant 6 starts the fourth.
  ASSERT_EQ(runs.size(), 4u);
  EXPECT_EQ(runs[0].Stamp, "2026-12-20 09:00:00");
  EXPECT_EQ(runs[0].Errors, (std::vector<int32_t>{2, 0, -1, -1, -1, -1, -1}));
  EXPECT_EQ(runs[1].Errors, (std::vector<int32_t>{7, -1, -1, -1, -1, -1, -1}));
  EXPECT_EQ(runs[2].Errors, (std::vector<int32_t>{-1, -1, -1, -1, -1, -1, -1}));  // stopped
  // -1 alone does not tell a stopped method from one never begun; Ran does, and is true only for
  // the method that has a record.
  EXPECT_EQ(runs[2].Ran, (std::vector<bool>{true, false, false, false, false, false, false}));
  EXPECT_EQ(runs[3].Variant, "6");
  EXPECT_EQ(runs[3].Problem, "");
  const std::vector<ShortString> lines = ClassHistoryLines(view.Lines[0], runs, view.Marks);
  // Three heading lines come before the four runs, so index 3 is the oldest run and index 5 the
  // stopped one.
  ASSERT_EQ(lines.size(), 3u + 4u);
  EXPECT_EQ(lines[3], ShortString("2026-12-20 09:00:00 5     ") + Padded6("") + "   2   0                       4");
  EXPECT_EQ(lines[5].substr(lines[5].size() - 4), "   -");  // a stopped run has no mark

  // Errors 0..5 and more; marks 2..5.
  SelectClassDay(view, "");
  // There are six groups for errors, the last taking 5 and more, so a count of 9 falls there. With
  // marks there are four, from 2 to 5: 9 errors give a 2 at index 0, and 1 error gives a 4 at
  // index 2.
  const auto byErrors = ClassChartCounts(view.Lines, view.Marks, false);
  EXPECT_EQ(byErrors[0], (std::vector<int>{0, 0, 0, 0, 0, 1}));  // BORIS's 9; ANNA's stopped
  EXPECT_EQ(byErrors[1], (std::vector<int>{1, 0, 0, 0, 0, 0}));
  EXPECT_EQ(byErrors[5], (std::vector<int>{0, 1, 0, 0, 0, 0}));  // the potentials
  const auto byMarks = ClassChartCounts(view.Lines, view.Marks, true);
  EXPECT_EQ(byMarks[0], (std::vector<int>{1, 0, 0, 0}));
  EXPECT_EQ(byMarks[5], (std::vector<int>{0, 0, 1, 0}));
  EXPECT_EQ(ClassFileName(d3), "P:\\SAVE\\class-2026-12-22.csv");
  EXPECT_EQ(ClassFileName(d3, "png"), "P:\\SAVE\\class-2026-12-22.png");
  // Without a day the name carries no date, so a table of all days does not take the name of a
  // single day's file.
  EXPECT_EQ(ClassFileName(""), "P:\\SAVE\\class.csv");
}

TEST_F(JournalViewRules, NamesFromOtherStationsAreCleanedAndFormulasGuarded) {
  std::vector<std::string> f(kJournalColumns);
  f[kJcName] = "=HYPERLINK(\"http://x\")\x1b[2J~";
  f[kJcDate] = "2026-12-22";
  f[kJcTime] = "09:00:00";
  f[kJcMethod] = pc::Cp866ToUtf8(MethodColumn(1));
  f[kJcErrors] = "1";
  f[kJcState] = pc::Cp866ToUtf8(kStateFinished);
  f[kJcSeconds] = "1";
  f[kJcPlanCost] = "5";
  // Written unguarded, as a hostile station would.
  std::string line;
  // Builds the row by hand, past JournalRecordText, which would have put the apostrophe in front.
  // The name's inner quotes are doubled, so the row is valid CSV and reaches the cleaning instead
  // of being skipped.
  for (std::size_t k = 0; k < f.size(); ++k) line += (k ? "," : "") + ("\"" + (k == kJcName ? std::string("=HYPERLINK(\"\"http://x\"\")\x1b[2J~") : f[k]) + "\"");
  JournalViewState view;
  MergeJournalText(line + "\r\n", "", view);
  EXPECT_EQ(view.Skips.Total(), 0);
  SelectClassDay(view, "");
  const std::vector<ClassLine>& lines = view.Lines;
  ASSERT_EQ(lines.size(), 1u);
  // The escape character and ~ become _, while the leading = stays, as it is plain text on the
  // screen. The apostrophe is added only when the table is written out, which the last check
  // shows.
  EXPECT_EQ(lines[0].Name, "=HYPERLINK(\"http://x\")_[2J_");
  const CsvRows csv = ParseCsv(ClassCsvText(lines, view.Marks));
  ASSERT_EQ(csv.rows.size(), 2u);
  EXPECT_EQ(csv.rows[1][0], "'=HYPERLINK(\"http://x\")_[2J_");
}

}  // namespace
