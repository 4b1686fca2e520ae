// The help compiler: its faults, named by file and line, and what it writes read back
// through the real help unit, for a small source and for the program's own help.
#include "helpsource.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "dialogs/grhelp.h"
#include "services/lists.h"
#include "services/strnum.h"
#include "support/sessiontest.h"
#include "trainer/trainer.h"

namespace fs = std::filesystem;

namespace {

std::string S(std::string_view v) { return std::string(v); }

// Binary mode keeps CR LF pairs and the bytes of an image as they are. A file that cannot be
// opened reads as an empty string, with no failure reported here.
std::string ReadHost(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Writes by length, so zero bytes inside an image do not cut it short.
void WriteHost(const fs::path& p, std::string_view text) {
  std::ofstream out(p, std::ios::binary | std::ios::trunc);
  out.write(text.data(), std::streamsize(text.size()));
}

// Compiles one source held in memory under the name help.txt, which the fault tests expect back in
// the messages.
HelpCompiled Compile(std::string_view text) { return CompileHelpSources({{"help.txt", std::string(text)}}); }

// --- faults --------------------------------------------------------------------------

struct BrokenCase {
  // The case's title, shown in test output through PrintTo below.
  const char* what;
  std::string text;
  // Counted from 1; 0 when the fault belongs to the source as a whole, as with a source that has
  // no topics.
  int line;             // of the one fault
  const char* message;  // a part of its message
};
// Without a printer GoogleTest would show the struct as raw bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.what; }

class BrokenSources : public ::testing::TestWithParam<BrokenCase> {};

// Each source holds exactly one fault, so a second message, say a follow-up caused by the first,
// fails the case just as a missing one does.
TEST_P(BrokenSources, AreRejectedNamingFileAndLine) {
  const BrokenCase& c = GetParam();
  const HelpCompiled h = Compile(c.text);
  // An assertion rather than an expectation, because the lines below read errors[0]. The message
  // checks for an empty list itself, since it is built just when the count is wrong and the count
  // may be 0.
  ASSERT_EQ(h.errors.size(), 1u) << (h.errors.empty() ? "" : FormatHelpError(h.errors[0]));
  EXPECT_EQ(h.errors[0].file, "help.txt");
  EXPECT_EQ(h.errors[0].line, c.line);
  EXPECT_NE(h.errors[0].message.find(c.message), std::string::npos) << h.errors[0].message;
  // A fault leaves no image at all, not one of the topics that did compile.
  EXPECT_TRUE(h.image.empty());
}

const std::string kLongName(32, 'x');
const std::string kLongLine(256, 'y');

// Columns count characters, not bytes: in the long dash case the Cyrillic letter takes two bytes
// and the space one, yet the dash is in column 3. A duplicate is reported at the later heading and
// its message points to the first. The cases with a broken heading begin with the good topic 9, so
// the source does not also lack topics, which is a fault of its own. 2147483648 is one past the
// largest signed 32-bit number.
INSTANTIATE_TEST_SUITE_P(
    Cases, BrokenSources,
    ::testing::Values(
        BrokenCase{"broken link", "@ 1 Один\nтекст\n{Два}\n", 3, "link to no topic: \"Два\""},
        BrokenCase{"broken link with a shown text", "@ 1 Один\n{см.:  Нет такой }\n", 2,
                   "link to no topic: \"Нет такой\""},
        BrokenCase{"duplicate number", "@ 1 Один\n@ 2 Два\n@ 1 Три\n", 3, "topic number 1 is already used at help.txt:1"},
        BrokenCase{"duplicate name in another case", "@ 1 Метод\n\n@ 2 мЕТОД\n", 3,
                   "topic name \"мЕТОД\" is already used at help.txt:1"},
        BrokenCase{"long dash outside CP866", "@ 1 Один\nа \xE2\x80\x94 б\n", 2, "(U+2014) in column 3 has no CP866 form"},
        BrokenCase{"quotes outside CP866 in a name", "@ 1 Один\n@ 2 \xC2\xABДва\xC2\xBB\nтекст\n", 2, "U+00AB"},
        BrokenCase{"a byte that is not UTF-8", "@ 1 Один\nab\xFF\n", 2, "column 3 is not UTF-8"},
        BrokenCase{"a tab", "@ 1 Один\n\tотступ\n", 2, "(a tab)"},
        BrokenCase{"text before the first topic", "\n# header\nпотерянный текст\n@ 1 Один\n", 3,
                   "text before the first topic heading"},
        BrokenCase{"heading without a number", "@ 9 Хорошая\n@ Один\n", 2, "a topic heading is \"@ NUMBER NAME\""},
        BrokenCase{"number run into the name", "@ 9 Хорошая\n@ 12Один\n", 2, "a topic heading is"},
        BrokenCase{"topic number 0", "@ 9 Хорошая\n@ 0 Ноль\n", 2, "a topic number is 1 to 2147483647"},
        BrokenCase{"number past 32 bits", "@ 9 Хорошая\n@ 2147483648 Много\n", 2, "a topic number is 1 to 2147483647"},
        BrokenCase{"heading without a name", "@ 9 Хорошая\n@ 5   \n", 2, "has no name"},
        BrokenCase{"name longer than 31", "@ 9 Хорошая\n@ 5 " + kLongName + "\n", 2, "longer than 31"},
        BrokenCase{"name with a colon", "@ 9 Хорошая\n@ 5 Итог: всё\n", 2, "holds none of"},
        BrokenCase{"text beside a link", "@ 1 Один\nсм. {Один}\n", 2, "text beside a link"},
        BrokenCase{"text after a link", "@ 1 Один\n{Один} и ещё\n", 2, "text beside a link"},
        BrokenCase{"link without a name", "@ 1 Один\n{вот: }\n", 2, "a link without a topic name"},
        BrokenCase{"ending group not closed", "@ 1 Один\nпонял`/а/и/о\n", 2, "not closed"},
        BrokenCase{"five endings", "@ 1 Один\nпонял`/а/и/о/ы`\n", 2, "more than four endings"},
        BrokenCase{"line of 256 characters", "@ 1 Один\n" + kLongLine + "\n", 2, "longer than 255"},
        BrokenCase{"no topics", "# only a comment\n\n", 0, "no topics"}));

TEST(HelpSource, EveryFaultIsReportedAtOnceAndABrokenHeadingDropsItsLinesQuietly) {
  const HelpCompiled h = Compile("@ 1 Один\n{Нет}\n@ x Плохо\nэти строки\nне в счёт\n@ 2 Два\nа\xE2\x80\xA6\n");
  ASSERT_EQ(h.errors.size(), 3u);
  EXPECT_EQ(FormatHelpError(h.errors[0]), "help.txt:3: a topic heading is \"@ NUMBER NAME\"");
  EXPECT_EQ(h.errors[1].line, 7);
  EXPECT_EQ(h.errors[2].line, 2);  // links are checked once every topic is known
}

TEST(HelpSource, AFaultInTheSecondFileNamesThatFile) {
  const HelpCompiled h = CompileHelpSources(
      {{"a.txt", "@ 1 Один\n{Два}\n"}, {"b.txt", "# b\n@ 2 Два\n{Один}\n{Три}\n"}});
  ASSERT_EQ(h.errors.size(), 1u);
  EXPECT_EQ(FormatHelpError(h.errors[0]), "b.txt:4: link to no topic: \"Три\"");
}

// 700 lines of 100 characters, each stored with CR LF, make 71400 bytes of text, already past
// 65520 before the header and the topic table are added.
TEST(HelpSource, AnImageLargerThanOneBlockIsRejected) {
  std::string text = "@ 1 Один\n";
  for (int i = 0; i < 700; ++i) text += std::string(100, 'z') + "\n";
  const HelpCompiled h = Compile(text);
  ASSERT_EQ(h.errors.size(), 1u);
  EXPECT_NE(h.errors[0].message.find("at most 65520"), std::string::npos);
  EXPECT_TRUE(h.image.empty());
}

// The byte order mark (EF BB BF) stands right before a comment, so it has to be skipped for the #
// to count as the line's first character. The comment inside the topic vanishes without leaving a
// blank line, blank lines at both ends of the text are dropped, and of a line's outer spaces the
// indent stays while the trailing ones go.
TEST(HelpSource, WindowsLineEndsAByteOrderMarkCommentsAndBlankEdgesAreTakenInStride) {
  const HelpCompiled h = Compile("\xEF\xBB\xBF# note\r\n@ 7  Тема  \r\n\r\n  отступ  \r\n# not shown\r\nконец\r\n\r\n\r\n");
  // The streamed message is evaluated on failure alone, so errors[0] is not touched when the list
  // is empty.
  ASSERT_TRUE(h.errors.empty()) << FormatHelpError(h.errors[0]);
  ASSERT_EQ(h.topics.size(), 1u);
  EXPECT_EQ(h.topics[0].number, 7);
  EXPECT_EQ(h.topics[0].name, S("Тема"_cp));
  EXPECT_EQ(h.topics[0].lines, (std::vector<std::string>{S("  отступ"_cp), S("конец"_cp)}));
}

TEST(HelpSource, TheImageLayout) {
  const HelpCompiled h = Compile("@ 300 Ab\nx\n@ 5 C\n@ 6 D\nyz\n");
  ASSERT_TRUE(h.errors.empty());
  const std::vector<uint8_t>& b = h.image;
  const std::string text = "x\r\nyz\r\n";
  // A header of 256 bytes, one entry of 44 bytes per topic, then the text with CR LF after each
  // line: 256 + 132 + 7 = 395 bytes here.
  ASSERT_EQ(b.size(), 256u + 3 * 44 + text.size());
  EXPECT_EQ(std::string(b.begin(), b.begin() + 10), "$VRL Help!");
  Real48 version;
  // The version is a six-byte real right after the ten-byte signature, which puts the topic count
  // at offset 16.
  std::copy_n(b.begin() + 10, 6, version.begin());
  EXPECT_EQ(Real48ToDouble(version), 3.0);
  // Puts a little-endian 32-bit number together byte by byte, so the check does not depend on the
  // host's byte order or alignment.
  auto at = [&](std::size_t i) { return int32_t(b[i] | b[i + 1] << 8 | b[i + 2] << 16 | b[i + 3] << 24); };
  EXPECT_EQ(at(16), 3);
  // number, start, end: the empty topic starts and ends where the next one starts.
  const int32_t entries[3][3] = {{300, 1, 4}, {5, 4, 4}, {6, 4, 8}};
  // Positions in the text count from 1 and the end is the position after the last byte: x with CR
  // LF fills 1 to 3, so topic 300 runs from 1 to 4, and yz with CR LF fills 4 to 7, giving 4 to 8.
  // The entries keep the order of the source and are not sorted by number.
  for (int i = 0; i < 3; ++i)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(at(256 + 44 * i + 4 * k), entries[i][k]) << i << "," << k;
  // After the three numbers, 12 bytes, comes the name with its length byte first. The 32 bytes
  // left of the entry are that byte and 31 characters, hence the limit on names.
  EXPECT_EQ(b[256 + 12], 2);
  EXPECT_EQ(std::string(b.begin() + 256 + 13, b.begin() + 256 + 15), "Ab");
  EXPECT_EQ(std::string(b.end() - long(text.size()), b.end()), text);
}

// --- the tool ----------------------------------------------------------------------------

class HelpImageTool : public ::testing::Test {
 protected:
  // The fixture's address keeps the names of fixtures alive together in one process apart. A later
  // run can get the same address, so whatever is left under that name is removed first.
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("helpimage_" + std::to_string(reinterpret_cast<uintptr_t>(this)));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }
  // Runs the tool through the shell and returns its exit code, with its error output kept in
  // err.txt for the test to read. The single quotes hold a path with spaces together as one
  // argument.
  int Run(const fs::path& out, const fs::path& source) {
    const std::string cmd = std::string(HELPIMAGE_EXE) + " '" + out.string() + "' '" + source.string() + "' 2>'" +
                            (dir_ / "err.txt").string() + "'";
    const int status = std::system(cmd.c_str());
    // std::system returns a wait status with the exit code in bits 8 to 15: a tool ending with 1
    // gives 256, and 256 >> 8 is 1. A status of -1 means that no child could be started, and is
    // passed on so it cannot be taken for an exit code.
    return status == -1 ? -1 : (status >> 8) & 0xFF;  // the shell's exit code
  }
  fs::path dir_;
};

TEST_F(HelpImageTool, ABrokenSourceWritesNothingAndSaysWhere) {
  const fs::path src = dir_ / "broken.txt";
  WriteHost(src, "@ 1 Один\n\n{Никуда}\n");
  const fs::path out = dir_ / "OPORPLAN.HLP";
  // An older image is put in place first, so the test can show that a failed run leaves it
  // untouched and leaves no .part file beside it.
  WriteHost(out, "the image of an earlier build");
  EXPECT_EQ(Run(out, src), 1);
  EXPECT_EQ(ReadHost(dir_ / "err.txt"), src.string() + ":3: link to no topic: \"Никуда\"\n");
  EXPECT_EQ(ReadHost(out), "the image of an earlier build");
  EXPECT_FALSE(fs::exists(dir_ / "OPORPLAN.HLP.part"));
}

TEST_F(HelpImageTool, ASoundSourceIsWrittenWhole) {
  const fs::path src = dir_ / "help.txt";
  const std::string text = "@ 1 Один\nстрока\n";
  WriteHost(src, text);
  const fs::path out = dir_ / "OPORPLAN.HLP";
  EXPECT_EQ(Run(out, src), 0);
  // The same text compiled here under another file name must give the same bytes, so the source's
  // path may not find its way into the image.
  const std::vector<uint8_t> image = Compile(text).image;
  EXPECT_EQ(ReadHost(out), std::string(image.begin(), image.end()));
  EXPECT_EQ(ReadHost(dir_ / "err.txt"), "");
}

// --- round trip through the help unit ---------------------------------------------------------

class HelpRoundTrip : public support::SessionTest {
 protected:
  void SetUp() override { Boot(); }
  // The image as the program finds it beside itself.
  void Place(const std::vector<uint8_t>& image) {
    // The host path here and the DOS path below name the same file, since the session's P: is the
    // sandbox's prog directory.
    WriteHost(box_.Prog() / "OPORPLAN.HLP", std::string(image.begin(), image.end()));
    // A failed assertion leaves Place but not the test that called it, so later failures in that
    // test may just follow from this one.
    ASSERT_EQ(LoadHelpFile("P:\\OPORPLAN.HLP"), kHelpOk);
    ASSERT_TRUE(GrHelp().available);
  }
  // Loads a topic in the given link mode and copies its lines out. The list is this method's to
  // free once the strings are copied, and its items count from 1. A load that fails is recorded
  // with EXPECT because ASSERT cannot be used in a function that returns a value; if no list was
  // made the result is empty.
  std::vector<std::string> Lines(int32_t number, int mode) {
    List* list = nullptr;
    EXPECT_EQ(LoadHelpTopic(HelpNumberKey(number), list, mode, kFindByNumber), kHelpOk) << number;
    std::vector<std::string> out;
    for (int32_t i = 1; list && i <= ListCount(list); ++i) out.push_back(ListString(list, i).str());
    if (list) ListDisposeAll(list);
    return out;
  }
  // Every topic by number and by name, every link line expanded into its topic.
  void CheckEveryTopicAndLink(const HelpCompiled& h) {
    for (const HelpSourceTopic& t : h.topics) {
      HelpTopicEntry byNumber, byName;
      ASSERT_EQ(FindHelpTopic(HelpNumberKey(t.number), byNumber, kFindByNumber), kHelpOk) << t.number;
      EXPECT_EQ(byNumber.name.str(), t.name);
      // The key is the name in upper case while the entry keeps the name as written, so this also
      // shows that the search by name bridges the difference.
      ASSERT_EQ(FindHelpTopic(UpCaseStr(t.name), byName, kFindByName), kHelpOk) << pc::Cp866ToUtf8(t.name);
      EXPECT_EQ(byName.number, t.number);

      // The expected text is built from the source independently of the loader: endings are
      // expanded first, then a link line is replaced by the text it shows.
      std::vector<std::string> plain;
      for (const std::string& l : t.lines) {
        const HelpLink link = ParseHelpLink(ExpandGenderEndings(l));
        plain.push_back(link.isLink ? link.shown.str() : ExpandGenderEndings(l).str());
      }
      EXPECT_EQ(Lines(t.number, kLinksAsText), plain) << t.number;

      const std::vector<std::string> expanded = Lines(t.number, kLinksExpanded);
      for (const std::string& l : t.lines) {
        const HelpLink link = ParseHelpLink(l);
        if (!link.isLink) continue;
        HelpTopicEntry target;
        ASSERT_EQ(FindHelpTopic(link.name, target, kFindByName), kHelpOk) << pc::Cp866ToUtf8(link.name);
        // A link to the topic being shown stays as its name, so there is no inserted text to look
        // for.
        if (target.number == t.number) continue;
        // The linked topic's first line stands where the link was.
        const std::vector<std::string> targetLines = Lines(target.number, kLinksAsText);
        // Needed before front(), which is undefined on an empty vector.
        ASSERT_FALSE(targetLines.empty());
        EXPECT_NE(std::find(expanded.begin(), expanded.end(), targetLines.front()), expanded.end())
            << t.number << " -> " << target.number;
      }
      // Links inside an inserted topic must be resolved too, so no line of the result may still
      // parse as a link.
      for (const std::string& l : expanded) EXPECT_FALSE(ParseHelpLink(l).isLink) << pc::Cp866ToUtf8(l);
    }
  }
};

TEST_F(HelpRoundTrip, ASmallSourceReadsBackTopicForTopic) {
  // The two topics link to each other and the second also to itself, so an expansion that followed
  // each link blindly would not end. Topic 1 gives six lines: its first, the four of topic 20 in
  // place of the link, and its last. The ending group has four endings, the first one empty, and
  // gender 4 takes the fourth.
  const HelpCompiled h = Compile(
      "@ 1 Начало\nверх\n{Дальше:  метод }\nниз\n"
      "@ 20 Метод\nправило\nты понял`/а/и/о`\n{Начало}\n{Метод}\n");
  ASSERT_TRUE(h.errors.empty()) << FormatHelpError(h.errors[0]);
  Place(h.image);
  CheckEveryTopicAndLink(h);
  // Gender 4, the value at load; the link back to the topic being shown stays its name.
  EXPECT_EQ(Lines(1, kLinksExpanded), (std::vector<std::string>{S("верх"_cp), S("правило"_cp), S("ты понял"_cp) + S("о"_cp),
                                                                  S("Начало"_cp), S("Метод"_cp), S("низ"_cp)}));
}

// The program's help in each language: its sources and the image the build wrote.
struct ProgramHelp {
  const char* language;
  // Paths joined with semicolons, which ProgramHelpSources splits; the image is a single path.
  const char* sources;
  const char* image;
};
constexpr ProgramHelp kProgramHelps[] = {{"Russian", OPORPLAN_HELP_SOURCE, OPORPLAN_HELP_IMAGE},
                                         {"English", OPORPLAN_HELP_EN_SOURCE, OPORPLAN_HELP_EN_IMAGE}};

// Keeps the order of the list, since topics are laid out in source order and the image is compared
// byte for byte with the one from the build. Each path doubles as the file name in fault messages.
// A semicolon at the end of the list adds no empty entry.
std::vector<HelpSourceFile> ProgramHelpSources(const char* sources = OPORPLAN_HELP_SOURCE) {
  std::vector<HelpSourceFile> files;
  std::stringstream list(sources);
  for (std::string path; std::getline(list, path, ';');) files.push_back({path, ReadHost(path)});
  return files;
}

// HelpRoundTrip already derives from Test, so the parameter comes through WithParamInterface;
// TestWithParam would bring in Test a second time.
class ProgramHelpRoundTrip : public HelpRoundTrip, public ::testing::WithParamInterface<ProgramHelp> {};

// The language names the instance in place of an index; GoogleTest accepts just letters, digits
// and underscores in such names.
INSTANTIATE_TEST_SUITE_P(Languages, ProgramHelpRoundTrip, ::testing::ValuesIn(kProgramHelps),
                         [](const auto& info) { return std::string(info.param.language); });

TEST_P(ProgramHelpRoundTrip, TheProgramsHelpHasEveryTopicTheTrainerOpensAndEveryLinkExpands) {
  const HelpCompiled h = CompileHelpSources(ProgramHelpSources(GetParam().sources));
  ASSERT_TRUE(h.errors.empty()) << FormatHelpError(h.errors[0]);
  // The build wrote the same image beside the program.
  EXPECT_EQ(ReadHost(GetParam().image), std::string(h.image.begin(), h.image.end()));
  Place(h.image);
  CheckEveryTopicAndLink(h);
  for (uint32_t topic : {kHelpIndexTopic, kHelpNorthWestTopic, kHelpDoublePreferenceTopic,
                         kHelpMinimalElementTopic, kHelpPotentialsTopic, kHelpJournalTopic}) {
    HelpTopicEntry e;
    EXPECT_EQ(FindHelpTopic(HelpNumberKey(int32_t(topic)), e, kFindByNumber), kHelpOk) << topic;
  }
  // The window of each method shows every other method once after its own text, and so
  // does the window of each topic for the teacher with the others of its group.
  const std::vector<std::vector<int32_t>> groups = {{20, 21, 22, 23}, {40, 41, 42}};
  for (const std::vector<int32_t>& group : groups)
    for (int32_t shown : group) {
      const std::vector<std::string> window = Lines(shown, kLinksExpanded);
      for (int32_t other : group) {
        const std::string title = Lines(other, kLinksAsText).front();
        // A topic's first line serves as its title. The count must be exactly 1: 0 means a missing
        // link, 2 a topic inserted twice. The shown topic is checked as well, its own title being
        // the first line of its window.
        EXPECT_EQ(std::count(window.begin(), window.end(), title), 1) << shown << " shows " << other;
      }
    }
  // No topic shows twice in the index, and every topic is in it.
  const std::vector<std::string> index = Lines(kHelpIndexTopic, kLinksExpanded);
  // The index is itself among the topics, so its own title must not turn up a second time either.
  for (const HelpSourceTopic& t : h.topics) {
    const std::string title = Lines(t.number, kLinksAsText).front();
    EXPECT_EQ(std::count(index.begin(), index.end(), title), 1) << pc::Cp866ToUtf8(title);
  }
  // Every line fits the help unit's lines.
  for (const HelpSourceTopic& t : h.topics)
    for (const std::string& l : t.lines) EXPECT_LE(l.size(), 255u);
}

// The program never reads the student's gender back (it is 4, neuter, in every run), and a
// neuter ending said to a student reads wrong ("ты ошиблось"): the program's help has no
// gendered ending, so every line reads the same whatever the gender.
TEST(HelpSource, TheProgramsHelpReadsTheSameForEveryGender) {
  // An ending group holds at most four endings, one for each gender, so comparing 1, 2 and 3 with
  // 4 covers them all.
  for (const ProgramHelp& help : kProgramHelps) {
    const HelpCompiled h = CompileHelpSources(ProgramHelpSources(help.sources));
    ASSERT_TRUE(h.errors.empty()) << FormatHelpError(h.errors[0]);
    for (const HelpSourceTopic& t : h.topics)
      for (const std::string& l : t.lines)
        for (int gender : {1, 2, 3})
          EXPECT_EQ(ExpandGenderEndings(l, gender), ExpandGenderEndings(l, 4))
              << "topic " << t.number << ": " << pc::Cp866ToUtf8(l);
  }
}

// The English help has the Russian one's topics, number for number, and no Cyrillic letter.
TEST(HelpSource, TheEnglishHelpHasTheSameTopicsInEnglish) {
  const HelpCompiled ru = CompileHelpSources(ProgramHelpSources(OPORPLAN_HELP_SOURCE));
  const HelpCompiled en = CompileHelpSources(ProgramHelpSources(OPORPLAN_HELP_EN_SOURCE));
  ASSERT_TRUE(ru.errors.empty() && en.errors.empty());
  std::vector<int32_t> ruNumbers, enNumbers;
  for (const HelpSourceTopic& t : ru.topics) ruNumbers.push_back(int32_t(t.number));
  for (const HelpSourceTopic& t : en.topics) enNumbers.push_back(int32_t(t.number));
  // Sorted because the two languages may arrange their topics differently; what has to agree is
  // the set of numbers.
  std::sort(ruNumbers.begin(), ruNumbers.end());
  std::sort(enNumbers.begin(), enNumbers.end());
  EXPECT_EQ(enNumbers, ruNumbers);
  for (const HelpSourceTopic& t : en.topics)
    for (const std::string& l : t.lines)
      for (char c : l) {
        // A plain char may be signed, and bytes from 0x80 up would then be negative and miss both
        // ranges.
        const auto u = static_cast<uint8_t>(c);
        // CP866 has its Cyrillic letters at 0x80 to 0xAF and 0xE0 to 0xF7. The bytes between, 0xB0
        // to 0xDF, are shading and box-drawing characters, which the English text may use.
        EXPECT_FALSE((u >= 0x80 && u <= 0xAF) || (u >= 0xE0 && u <= 0xF7))
            << "topic " << t.number << ": " << pc::Cp866ToUtf8(l);
      }
}

}  // namespace
