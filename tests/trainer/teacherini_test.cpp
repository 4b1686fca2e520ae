/*
 * Checks how a teacher's OPORPLAN.INI is turned from raw bytes into settings and complaints. The
 * TeacherIniText tests work on strings alone: bytes become CP866 text, and the text becomes
 * entries plus problems, each with its line number. The TeacherIniTest ones put real files in a
 * network and a system directory, boot on them and then ask the program's own setting readers,
 * status line and error stream what came through. The directories are read as one source in which
 * the network file's key wins, so the files must be written before the boot and the command line
 * set before the language is chosen.
 */
#include "trainer/teacherini.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "graphics/windowsl.h"
#include "graphics/winsman.h"
#include "platform/cp866.h"
#include "services/strnum.h"
#include "support/shareddirs.h"
#include "support/trainersetup.h"
#include "trainer/journal.h"
#include "trainer/journalview.h"
#include "trainer/methods.h"
#include "trainer/optimize.h"
#include "trainer/trainer.h"
#include "trainer/variant.h"

namespace {

namespace fs = std::filesystem;

// Owns a copy of the CP866 bytes, so that they can stand in the case tables beside plain strings
// and be joined to them.
std::string C(std::string_view cp866) { return std::string(cp866); }

// Writes the byte order mark and then each 16-bit unit as two bytes, so U+20AC becomes AC 20 in
// little-endian order and 20 AC in big-endian. Units are not checked or paired: a character beyond
// U+FFFF is already two units in the literal, and a lone surrogate passes through as it is.
std::string Utf16(std::u16string_view text, bool bigEndian) {
  std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
  for (char16_t u : text) {
    const char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
    out += bigEndian ? hi : lo;
    out += bigEndian ? lo : hi;
  }
  return out;
}

TEST(TeacherIniText, EveryEncodingATeachersEditorWritesReadsAsTheSameText) {
  // The expected bytes are CP866; the literals below without _cp hold the same words in UTF-8,
  // which is what makes the cases differ.
  const std::string want = C("[Trainer]\r\nScreenLockCode=Пароль\r\n"_cp);
  struct Case {
    const char* what;
    std::string bytes;
    std::string want;
  };
  // A character CP866 lacks becomes one zero byte, counted by character and not by unit: the euro
  // sign and the surrogate pair after it give two. A lone surrogate gives one as well, and so does
  // the odd byte left at the end. The zeros are appended one by one because a std::string built
  // from a literal would stop at the first of them.
  const Case cases[] = {
      {"CP866", want, want},
      {"UTF-8", "[Trainer]\r\nScreenLockCode=Пароль\r\n", want},
      {"UTF-8 with BOM", "\xEF\xBB\xBF[Trainer]\r\nScreenLockCode=Пароль\r\n", want},
      {"UTF-8 BOM, pure ASCII after it", "\xEF\xBB\xBF[Trainer]\nVariant=17\n", "[Trainer]\nVariant=17\n"},
      {"UTF-16 LE", Utf16(u"[Trainer]\r\nScreenLockCode=Пароль\r\n", false), want},
      {"UTF-16 BE", Utf16(u"[Trainer]\r\nScreenLockCode=Пароль\r\n", true), want},
      {"UTF-16 beyond CP866", Utf16(u"A=\u20AC\U0001F600", false), std::string("A=") + '\0' + '\0'},
      {"UTF-16 lone surrogate, odd end", Utf16(u"A=\xD800", false) + "x", std::string("A=") + '\0' + '\0'},
      {"after the end-of-file mark", "[Trainer]\r\n\x1A[Junk]\r\n", "[Trainer]\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(TeacherIniCp866(c.bytes), c.want) << c.what;
}

TEST(TeacherIniText, YesAndNoInEitherLanguage) {
  // Only the whole word counts, in any case and with blanks around it. No value means the text is
  // neither answer, which holds for the empty one too. The last word mixes a Cyrillic letter with
  // a Latin one that looks alike, so it must not pass for the Russian yes.
  const std::pair<std::string, std::optional<bool>> cases[] = {
      {"Yes", true}, {" yes ", true}, {C("Да"_cp), true}, {C("дА"_cp), true}, {"No", false}, {C("НЕТ"_cp), false},
      {C("нет"_cp), false}, {"", std::nullopt}, {"1", std::nullopt}, {"Y", std::nullopt}, {C("Дa"_cp), std::nullopt},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(ParseYesNo(text), want) << text;
}

// Each line of a file against the table of known keys: what it gives, what it reports.
TEST(TeacherIniText, KnownKeysAreTakenWithBlanksAndEveryMistakeIsReportedWithItsLine) {
  // An entry carries its line, the key in capitals and the value without outer blanks; a problem
  // carries the key as the teacher typed it, or an empty one when the line has no equals sign.
  struct Case {
    std::string text;
    std::vector<TeacherIniEntry> entries;
    std::vector<std::pair<int, std::string>> problems;  // line, key
  };
  // An unknown section is reported once, at its heading, and the keys under it are neither taken
  // nor reported, while [User] is skipped silently. Of a repeated key the first stays and the
  // later one is the problem, whatever its case. A known key with a bad value is still listed
  // among the entries, so an entry alone does not prove its value good. The zero byte in the last
  // case is what the conversion leaves for a character outside CP866, so such a lock code gets
  // reported.
  const Case cases[] = {
      {"[Trainer]\r\nVariant =17\r\nMethods = 2, 3\r\n",
       {{2, "VARIANT", "17"}, {3, "METHODS", "2, 3"}}, {}},
      {C(" [ trainer ] \r\n\tOptimize\t=\tДа\r\n;Varient=5\r\n\r\n"_cp), {{2, "OPTIMIZE", C("Да"_cp)}}, {}},
      {"[Trainer]\r\nVarient=5\r\nVariant=5\r\n", {{3, "VARIANT", "5"}}, {{2, "Varient"}}},
      {C("[Trainner]\r\nVariant=5\r\n[Trainer]\r\nAskName=Нет\r\n"_cp), {{4, "ASKNAME", C("Нет"_cp)}}, {{1, "Trainner"}}},
      {"[User]\r\nINI file=P:\\X.INI\r\n[Trainer]\r\nExplain=No\r\n", {{4, "EXPLAIN", "No"}}, {}},
      {"Variant=5\r\n[Trainer]\r\nVariant\r\n", {}, {{1, "Variant"}, {3, ""}}},
      {"[Trainer]\r\nVariant=5\r\nvariant=6\r\n", {{2, "VARIANT", "5"}}, {{3, "variant"}}},
      // Values: each key's check; an empty one is the default, no mistake.
      {"[Trainer]\r\nVariant=0\r\nVariants=9-1\r\nAskName=maybe\r\nMethods=1,,2\r\nExplain=1\r\n"
       "Optimize=Y\r\nScreenLockCode=1234567890123456789012345678901234567890123456\r\nTeacherLogin=a b\r\n",
       {{2, "VARIANT", "0"}, {3, "VARIANTS", "9-1"}, {4, "ASKNAME", "maybe"}, {5, "METHODS", "1,,2"},
        {6, "EXPLAIN", "1"}, {7, "OPTIMIZE", "Y"},
        {8, "SCREENLOCKCODE", "1234567890123456789012345678901234567890123456"}, {9, "TEACHERLOGIN", "a b"}},
       {{2, "Variant"}, {3, "Variants"}, {4, "AskName"}, {5, "Methods"}, {6, "Explain"}, {7, "Optimize"},
        {8, "ScreenLockCode"}, {9, "TeacherLogin"}}},
      {C("[Trainer]\r\nVariant=\r\nVariants= 1 - 30 \r\nTeacherLogin=Иванова\r\nScreenLockCode=QWZ!\r\n"_cp),
       {{2, "VARIANT", ""}, {3, "VARIANTS", "1 - 30"}, {4, "TEACHERLOGIN", C("Иванова"_cp)},
        {5, "SCREENLOCKCODE", "QWZ!"}},
       {}},
      // Improve= names a method of the improvement table in any case.
      {"[Trainer]\r\nImprove = steppingSTONE\r\nOptimize=Yes\r\n",
       {{2, "IMPROVE", "steppingSTONE"}, {3, "OPTIMIZE", "Yes"}}, {}},
      {"[Trainer]\r\nImprove=Potentials\r\nImprove=Simplex\r\n", {{2, "IMPROVE", "Potentials"}}, {{3, "Improve"}}},
      {"[Trainer]\r\nImprove=Simplex\r\n", {{2, "IMPROVE", "Simplex"}}, {{2, "Improve"}}},
      {std::string("[Trainer]\r\nScreenLockCode=A") + '\0' + "B\r\n", {{2, "SCREENLOCKCODE", std::string("A") + '\0' + "B"}},
       {{2, "ScreenLockCode"}}},
  };
  for (const Case& c : cases) {
    // The text is CP866 already and not cut. The two checks are handed in by the caller, so the
    // parser itself holds no list of method numbers or improvement names.
    const TeacherIniText t = ParseTeacherIni(c.text, false, {BuiltInMethodListValid, BuiltInImproveNameValid});
    EXPECT_EQ(t.entries, c.entries) << c.text;
    // Only line and key are compared here; the wording of the messages is checked by the tests
    // that print them.
    std::vector<std::pair<int, std::string>> got;
    for (const TeacherIniProblem& p : t.problems) got.emplace_back(p.line, p.key.str());
    EXPECT_EQ(got, c.problems) << c.text;
  }
}

TEST(TeacherIniText, AFileCutAtItsBoundKeepsItsWholeLinesAndSaysSo) {
  const TeacherIniText t = ParseTeacherIni("[Trainer]\r\nVariant=5\r\nMethods=1,", true, nullptr);
  EXPECT_EQ(t.entries, (std::vector<TeacherIniEntry>{{2, "VARIANT", "5"}}));
  ASSERT_EQ(t.problems.size(), 1u);
  EXPECT_EQ(t.problems[0].line, 0);
  EXPECT_EQ(t.problems[0].text, kIniFileCut);
}

// Goes back to the start first, because the code under test has just written to the same stream,
// and C requires a repositioning between writing and reading. The stream stays open; the caller
// closes it.
std::string ReadAll(std::FILE* f) {
  std::rewind(f);
  std::string text;
  char buf[4096];
  for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, f)) > 0;) text.append(buf, n);
  return text;
}

class TeacherIniTest : public support::SharedDirsTest {
 protected:
  // Each file written when it is given, then the boot.
  void BootWith(const std::string& netIni, const std::string& sysIni) {
    // An empty text means no file at all, not an empty file. A file from an earlier call in the
    // same test is left in place, so a test that boots more than once has to remove it itself.
    if (!netIni.empty()) Write(net_ / "OPORPLAN.INI", netIni);
    if (!sysIni.empty()) Write(sys_ / "OPORPLAN.INI", sysIni);
    BootOnDirs();
  }
};

// The mistakes the class met: a BOM, blanks, Да. Each setting now reaches the run.
TEST_F(TeacherIniTest, ATeachersFileWithABomBlanksAndRussianYesSetsTheRun) {
  // The two files differ in encoding and both set Variant: the network file's 17 must win over 5.
  // The lock code stands only in the second file and must still arrive, so precedence goes key by
  // key and not file by file.
  BootWith("\xEF\xBB\xBF[Trainer]\r\nVariant =17\r\nMethods = 2, 3\r\nOptimize=Да\r\nExplain = да\r\n"
           "AskName=Нет\r\n",
           Utf16(u"[Trainer]\r\nVariant=5\r\nScreenLockCode=Замок\r\n", false));
  ChooseVariant();
  EXPECT_EQ(Variant().Number, 17);
  // The expected set comes from the list without a blank, the file has one after the comma; both
  // must mean the same methods.
  MethodSet want;
  ASSERT_TRUE(ParseMethodList("2,3", want));
  EXPECT_EQ(ReadMethodsSetting(), want);
  ReadOptimizeSetting();
  EXPECT_TRUE(Optimize().Wanted);
  EXPECT_TRUE(ReadExplainSetting());
  EXPECT_FALSE(AskNameWanted());
  ReadScreenLockCode();
  EXPECT_EQ(Trainer().ScreenLockCode, ShortString("Замок"_cp));
  EXPECT_TRUE(TeacherIniProblems().empty());
}

// Where the teacher looks: standard error, the station's status line at the start, the top
// of the class view; the same list each time, with file, line and key.
TEST_F(TeacherIniTest, MistakesGoToStandardErrorTheStatusLineAndTheClassView) {
  // Three mistakes in all, two in the first file and one in the second. The good Variant=5 sits
  // under the misspelt section, so it must not count.
  BootWith("[Trainer]\r\nVarient=17\r\nOptimize=Jawohl\r\n", "[Trainner]\r\nVariant=5\r\n");
  std::FILE* err = std::tmpfile();
  ASSERT_NE(err, nullptr);
  LoadTeacherIni(err);
  const std::string netFile = (net_ / "OPORPLAN.INI").string(), sysFile = (sys_ / "OPORPLAN.INI").string();
  // Messages are CP866 inside the program and go to the error stream as UTF-8, hence the
  // conversion here and none for the status line below.
  const std::string yesNo = pc::Cp866ToUtf8(C("неверное значение: нужно Yes или No (Да или Нет)"_cp));
  EXPECT_EQ(ReadAll(err), "oporplan: " + netFile + ", строка 2, Varient: неизвестный ключ\n"
                          "oporplan: " + netFile + ", строка 3, Optimize: " + yesNo + "\n"
                          "oporplan: " + sysFile + ", строка 1, Trainner: неизвестный раздел\n");
  std::fclose(err);
  ChooseVariant();
  EXPECT_EQ(Variant().Number, 0);  // neither file sets one the program can use

  // The windows are set up after the files are read, as the status line shows what the reading
  // found: the first mistake, with the bare file name instead of the path, and the total of 3 over
  // both files.
  support::SetUpTrainerWith({});
  const ShortString status = WindowStatus(*WindowRecordAt(WindowCount()));
  EXPECT_EQ(status, ShortString("OPORPLAN.INI, строка 2, Varient: неизвестный ключ (всего ошибок: 3)"_cp));
  EXPECT_EQ(TeacherIniStatusText(), status);
}

// Methods= is checked against the session's method table: a line added there is a number
// the teacher may give, and no other list of numbers stands in the way.
TEST_F(TeacherIniTest, MethodsAreCheckedAgainstTheMethodTable) {
  // Number 6 is not in the table yet, so the whole list is one mistake, reported under its key.
  BootWith("[Trainer]\r\nMethods=1, 6\r\n", "");
  LoadTeacherIni(nullptr);
  ASSERT_EQ(TeacherIniProblems().size(), 1u);
  EXPECT_EQ(TeacherIniProblems()[0].key, "Methods");
  // A copy of the last method under the number 6 is enough, as only the number matters to the
  // check. The second load must replace the old list of problems, not add to it, for the list to
  // come out empty.
  PlanMethod added = Methods().Plan.back();
  added.number = 6;
  Methods().Plan.push_back(added);
  LoadTeacherIni(nullptr);
  EXPECT_TRUE(TeacherIniProblems().empty());
  MethodSet want;
  want.Numbers = {1, 6};
  EXPECT_EQ(ReadMethodsSetting(), want);
}

TEST_F(TeacherIniTest, ACleanFileLeavesTheStatusLineAsItWas) {
  BootWith("[Trainer]\r\nVariant=17\r\n", "");
  ChooseVariant();
  support::SetUpTrainerWith({});
  // With no problems the text for the status line is empty, and the window then shows the usual
  // one.
  EXPECT_EQ(WindowStatus(*WindowRecordAt(WindowCount())), MainStatusText());
  EXPECT_EQ(TeacherIniStatusText(), "");
}

TEST(TeacherIniText, ALanguageIsRuOrEnAndABadSwitchIsRefusedBeforeTheStart) {
  const std::pair<std::string, std::optional<Language>> values[] = {
      {"ru", Language::Russian}, {" RU ", Language::Russian}, {"en", Language::English}, {"En", Language::English},
      {"", std::nullopt},        {"english", std::nullopt},   {"de", std::nullopt},
  };
  // An empty or unknown value gives no language rather than a default; the choice of Russian is
  // left to the caller.
  for (const auto& [text, want] : values) EXPECT_EQ(ParseLanguage(text), want) << text;
  struct Case {
    std::vector<const char*> argv;
    int code;
  };
  // Minus one means go on, both for a good switch and for none; 2 is the exit code for a refused
  // one. The switch's name and value are taken in any case, and an empty value is refused.
  const Case cases[] = {
      {{"oporplan", "/lang=en"}, -1}, {{"oporplan", "/VGA", "/LANG=RU"}, -1}, {{"oporplan"}, -1},
      {{"oporplan", "/LANG=DE"}, 2},  {{"oporplan", "/LANG="}, 2},
  };
  for (const Case& c : cases) {
    std::FILE* err = std::tmpfile();
    ASSERT_NE(err, nullptr);
    EXPECT_EQ(LanguageOption(static_cast<int>(c.argv.size()), c.argv.data(), err), c.code) << c.argv.back();
    // Something is written exactly when the switch is refused.
    EXPECT_EQ(ReadAll(err).empty(), c.code < 0) << c.argv.back();
    std::fclose(err);
  }
}

// The switch wins over the teacher's key, the first file's key over the next one's; a bad
// key is said (in the language the run ends up with) and leaves Russian.
TEST_F(TeacherIniTest, TheLanguageComesFromTheSwitchThenTheTeachersFiles) {
  struct Case {
    std::string net, sys;
    std::vector<std::string> args;
    Language want;
    std::string problems;
  };
  const std::string netFile = (net_ / "OPORPLAN.INI").string();
  // Problems are worded only once the language is settled. With Language=de the run stays Russian
  // and both lines are Russian; with Language=en the same unknown key is reported in English.
  const Case cases[] = {
      {"", "", {}, Language::Russian, ""},
      {"[Trainer]\r\nLanguage=en\r\n", "[Trainer]\r\nLanguage=ru\r\n", {}, Language::English, ""},
      {"[Trainer]\r\nVariant=1\r\n", "[Trainer]\r\nLanguage = EN\r\n", {}, Language::English, ""},
      {"[Trainer]\r\nLanguage=en\r\n", "", {"/LANG=RU"}, Language::Russian, ""},
      {"", "", {"/lang=en"}, Language::English, ""},
      {"[Trainer]\r\nLanguage=de\r\nVarient=1\r\n", "", {}, Language::Russian,
       "oporplan: " + netFile + ", строка 2, Language: неверное значение: нужно ru или en\n" +
           "oporplan: " + netFile + ", строка 3, Varient: неизвестный ключ\n"},
      {"[Trainer]\r\nLanguage=en\r\nVarient=1\r\n", "", {}, Language::English,
       "oporplan: " + netFile + ", line 3, Varient: unknown key\n"},
  };
  for (const Case& c : cases) {
    // An empty text in a case writes nothing, so the files of the case before would otherwise
    // still be read.
    fs::remove(net_ / "OPORPLAN.INI");
    fs::remove(sys_ / "OPORPLAN.INI");
    BootWith(c.net, c.sys);
    std::vector<const char*> argv = {"oporplan"};
    for (const std::string& a : c.args) argv.push_back(a.c_str());
    // The pointers lead into the case's own strings and the local vector, both of which outlive
    // the call to ChooseLanguage below.
    SetCommandLine(static_cast<int>(argv.size()), argv.data());
    std::FILE* err = std::tmpfile();
    ASSERT_NE(err, nullptr);
    ChooseLanguage(err);
    EXPECT_EQ(Texts().language, c.want) << c.net << c.sys;
    EXPECT_EQ(ReadAll(err), c.problems) << c.net;
    std::fclose(err);
  }
}

// --check-ini: the problems on standard output and exit code 1; 0 when clean; a named file
// that is not there is a problem too.
TEST_F(TeacherIniTest, CheckIniPrintsEachProblemAndExitsNonZero) {
  const fs::path bad = box_.Prog() / "bad.ini", good = box_.Prog() / "good.ini";
  // Each temporary stream is closed at the end of its statement, so the files are complete before
  // they are checked. The value 100000 is one past the highest variant, 99999.
  std::ofstream(bad, std::ios::binary) << "\xEF\xBB\xBF[Trainer]\r\nVariant=100000\r\nImprove=Simplex\r\n[Trainner]\r\n";
  std::ofstream(good, std::ios::binary) << "[Trainer]\r\nVariant=100\r\nTasks=book\r\n";
  const fs::path both = box_.Prog() / "both.ini";
  std::ofstream(both, std::ios::binary) << "[Trainer]\r\nTask=lecture.txt\r\nTasks=book\r\n";
  struct Case {
    std::string file;
    int code;
    std::string out;
  };
  const std::string badName = bad.string(), goodName = good.string(), none = (box_.Prog() / "none.ini").string();
  // Tasks alone is no mistake, but beside Task it is reported at its own line. A file that is not
  // there has no line to name, so its message goes without one.
  const Case cases[] = {
      {badName, 1,
       "oporplan: " + badName + ", строка 2, Variant: неверное значение: нужно число от 1 до 99999\n"
       "oporplan: " + badName + ", строка 3, Improve: неверное значение: нужно Potentials или SteppingStone\n"
       "oporplan: " + badName + ", строка 4, Trainner: неизвестный раздел\n"},
      {goodName, 0, "Ошибок нет в " + goodName + "\n"},
      {both.string(), 1,
       "oporplan: " + both.string() + ", строка 3, Tasks: Task и Tasks вместе: решается задача Task, Tasks не действует\n"},
      {none, 1, "oporplan: " + none + ", файл не прочитан: нет такого файла\n"},
  };
  for (const Case& c : cases) {
    std::FILE* out = std::tmpfile();
    ASSERT_NE(out, nullptr);
    const char* argv[] = {"oporplan", "--check-ini", c.file.c_str()};
    EXPECT_EQ(CheckIniOption(3, argv, out, {BuiltInMethodListValid, BuiltInImproveNameValid}), c.code) << c.file;
    EXPECT_EQ(ReadAll(out), c.out) << c.file;
    std::fclose(out);
  }
  // Without the switch the answer is minus one, which is neither exit code, so the caller can tell
  // that no check was asked for.
  const char* plain[] = {"oporplan", "/VGA"};
  EXPECT_EQ(CheckIniOption(2, plain, stdout, BuiltInMethodListValid), -1);
}

}  // namespace
