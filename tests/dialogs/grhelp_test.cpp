/*
 * Builds help images byte by byte and runs the help reader on them, from the header check up to
 * the window on the screen. An image reaches the reader either by being copied straight into a
 * memory-manager block or by being written to disk and loaded as a file. In both cases GrHelp()
 * holds the handle, the size and the available flag that finding and loading rely on. Topics come
 * back as lines added to a list, with links replaced by other topics or by their shown text. The
 * remaining tests cover gendered endings, the F1 filter with its place in the key filter chain,
 * and the release of the image at the end.
 */
#include "dialogs/grhelp.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "support/boxtest.h"
#include "dialogs/viewer.h"
#include "graphics/buttons.h"
#include "input/kbdevents.h"
#include "memory/vmm.h"
#include "services/exitchain.h"
#include "services/strnum.h"

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;
std::string S(std::string_view s) { return std::string(s); }

struct Topic {
  int32_t number;
  std::string name;
  std::string text;
};

// Writes the low byte first. The value is made unsigned before shifting, so negative numbers come
// out in two's complement: -50 is stored as CE FF FF FF.
void PutInt32(std::vector<uint8_t>& b, std::size_t at, int32_t v) {
  const auto u = static_cast<uint32_t>(v);
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(u >> (8 * i));
}

// A help image: header, index in the order given, texts one after another.
std::vector<uint8_t> BuildImage(const std::vector<Topic>& topics, double version = 3.0) {
  // The vector starts out zeroed, so the bytes behind a short name in its index entry are zero.
  std::vector<uint8_t> b(kHelpHeaderSize + kHelpEntrySize * topics.size());
  b[0] = '$';
  // Byte 0 is the dollar, bytes 1 to 9 the signature, 10 to 15 the version as a six-byte real, and
  // 16 to 19 the number of topics.
  std::memcpy(&b[1], kHelpSignature.data(), 9);
  const Real48 v = DoubleToReal48(version);
  std::memcpy(&b[10], v.data(), 6);
  PutInt32(b, 16, static_cast<int32_t>(topics.size()));
  // Positions count from 1 at the start of the text area, and the end is the position after the
  // last byte. Texts of 10 and 5 bytes get 1 to 11 and 11 to 16.
  int32_t pos = 1;
  std::string area;
  for (std::size_t i = 0; i < topics.size(); ++i) {
    const std::size_t e = kHelpHeaderSize + kHelpEntrySize * i;
    PutInt32(b, e, topics[i].number);
    PutInt32(b, e + 4, pos);
    pos += static_cast<int32_t>(topics[i].text.size());
    PutInt32(b, e + 8, pos);
    // The name is stored behind its length byte. It must fit in kHelpEntrySize - 13 bytes, or it
    // would run into the next entry.
    b[e + 12] = static_cast<uint8_t>(topics[i].name.size());
    std::memcpy(&b[e + 13], topics[i].name.data(), topics[i].name.size());
    area += topics[i].text;
  }
  b.insert(b.end(), area.begin(), area.end());
  return b;
}

KeyCode g_seen = 99;
int g_calls = 0;
// Stands for the next filter in the chain. Turning 0 into -1 lets a test tell a key that really
// passed through here from a 0 returned directly by the help filter.
KeyCode RecordingFilter(KeyCode key) {
  g_seen = key;
  ++g_calls;
  return key == 0 ? KeyCode(-1) : key;  // marks what came through it
}

// Puts the image in place as a memory-manager block.
void InstallImage(const std::vector<uint8_t>& image, bool withSize = true) {
  VmmHandle h = 0;
  // The size is narrowed to 16 bits, so images built for this helper must stay below 64 KB.
  AllocBlock(h, static_cast<uint16_t>(image.size()), "HELP");
  ASSERT_NE(h, 0);
  void* p = nullptr;
  GetPtrVMM(h, p);
  std::memcpy(p, image.data(), image.size());
  GrHelp().image = h;
  // A recorded size of 0 tells the reader not to measure the index against it. The handle is
  // simply overwritten, so a test that installs a second image frees the first one itself.
  GrHelp().imageSize = withSize ? static_cast<int32_t>(image.size()) : 0;
  GrHelp().available = true;
}

// The topic reader on a session started up to the keyboard events: no help module yet.
class GrHelpTest : public support::SessionTest {
 protected:
  // Starts the session in two steps, so that messages on memory errors are already off when the
  // modules after Xms start. The recording variables are global and would otherwise carry over
  // from the test before.
  void SetUp() override {
    support::SessionSetup s;
    s.clock = pc::MachineConfig{}.clockStart;
    s.upTo = "Xms";
    Boot(s);
    Vmm().MsgOnMemError = false;
    StartUpTo("KbdEvents");
    g_seen = 99;
    g_calls = 0;
  }
  // The list is released while the session is still up, before the base class takes it down.
  void TearDown() override {
    if (list_) ListDisposeAll(list_);
    SessionTest::TearDown();
  }

  void Install(const std::vector<uint8_t>& image, bool withSize = true) { InstallImage(image, withSize); }
  // List items are numbered from 1, up to and including the count.
  Lines Text() const {
    Lines out;
    for (int32_t i = 1; i <= ListCount(list_); ++i) out.push_back(ListString(list_, i).str());
    return out;
  }
  // Numbers and names share one key parameter, so a number is first turned into a key by
  // HelpNumberKey and the find mode says how to read it.
  int Load(int32_t number, int mode = kLinksExpanded) {
    return LoadHelpTopic(HelpNumberKey(number), list_, mode, kFindByNumber);
  }

  List* list_ = nullptr;
};

// Topic 1 links to topic 2 in its middle line. Topic 3 links to it twice, once with blanks and
// once in capitals, both without a separate shown text. Topic 4 ends without CR LF. Many expected
// results below depend on these details.
const std::vector<Topic> kTopics = {
    {1, S("Начало"_cp), S("Первая строка\r\n{См. также:Таблица}\r\nПоследняя\r\n"_cp)},
    {2, S("Таблица"_cp), S("Строки таблицы\r\nвторая\r\n"_cp)},
    {3, S("Без имени"_cp), S("{ таблица }\r\n{ТАБЛИЦА}\r\n"_cp)},
    {4, "Tail", "kept\r\nlost without CR LF"},
};

// --- the image check ---------------------------------------------------------------------

struct CheckCase {
  const char* what;
  int byteAt;       // -1: none changed
  uint8_t value;
  double version;
  int sizeDelta;    // added to the true size; kNoSize: size 0
  int expected;
};
// Far larger than any real difference used in the table, so it can't be mistaken for one.
constexpr int kNoSize = 1 << 20;
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.what; }

class CheckHelpImageTable : public GrHelpTest, public ::testing::WithParamInterface<CheckCase> {};

// Changes at most one byte of a good image, then passes a size that ends exactly at the index
// unless the case shifts it. The function reports the first test that fails, so the order of the
// tests is part of what is checked.
TEST_P(CheckHelpImageTable, Codes) {
  const CheckCase& c = GetParam();
  std::vector<uint8_t> image = BuildImage(kTopics, c.version);
  if (c.byteAt >= 0) image[c.byteAt] = c.value;
  // Only the index is measured, not the texts.
  const int32_t indexEnd = int32_t(kHelpHeaderSize + kHelpEntrySize * kTopics.size());
  const int32_t size = c.sizeDelta == kNoSize ? 0 : indexEnd + c.sizeDelta;
  EXPECT_EQ(CheckHelpImage(image.data(), size), c.expected);
}

// Byte 16 is the low byte of the topic count, so 200 there claims far more entries than the image
// holds, and only size 0 lets it through. "dollar before version" breaks three things at once and
// must report the dollar. The last case works out to a size of 3, since the four entries and the
// header cancel.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckHelpImageTable,
    ::testing::Values(CheckCase{"usable", -1, 0, 3.0, 0, kHelpOk},
                      CheckCase{"newer version", -1, 0, 4.25, 0, kHelpOk},
                      CheckCase{"no dollar", 0, '#', 3.0, 0, kHelpNoDollar},
                      CheckCase{"signature letter", 5, 'h', 3.0, 0, kHelpBadSignature},
                      CheckCase{"last signature byte", 9, '?', 3.0, 0, kHelpBadSignature},
                      CheckCase{"old version", -1, 0, 2.99, 0, kHelpOldVersion},
                      CheckCase{"index past the size", -1, 0, 3.0, -1, kHelpIndexTooLong},
                      CheckCase{"size 0 skips the size test", 16, 200, 3.0, kNoSize, kHelpOk},
                      CheckCase{"dollar before version", 0, 0, 1.0, -1, kHelpNoDollar},
                      CheckCase{"size shorter than the header", -1, 0, 3.0,
                                3 - int(kHelpHeaderSize + kHelpEntrySize * 4), kHelpIndexTooLong}));

// --- finding topics ----------------------------------------------------------------------

TEST_F(GrHelpTest, NothingIsFoundWithoutHelp) {
  HelpTopicEntry e;
  EXPECT_EQ(FindHelpTopic(HelpNumberKey(1), e, kFindByNumber), kHelpNotAvailable);
  EXPECT_EQ(LoadHelpTopic(HelpNumberKey(1), list_, kLinksAsText, kFindByNumber),
            kHelpNotAvailable);
  // A failed load doesn't create a list.
  EXPECT_EQ(list_, nullptr);
  EXPECT_FALSE(ShowHelp("t", 1));
}

// The key is compared without regard to case, Cyrillic included, and all three spellings must lead
// to the same entry with the same text range.
TEST_F(GrHelpTest, FindsByNumberAndByNameInAnyCase) {
  Install(BuildImage(kTopics));
  HelpTopicEntry e;
  ASSERT_EQ(FindHelpTopic(HelpNumberKey(2), e, kFindByNumber), kHelpOk);
  EXPECT_EQ(e.name, "Таблица"_cp);
  EXPECT_EQ(e.number, 2);
  for (std::string_view key : {"таблица"_cp, "ТАБЛИЦА"_cp, "тАбЛиЦа"_cp}) {
    HelpTopicEntry byName;
    ASSERT_EQ(FindHelpTopic(key, byName, kFindByName), kHelpOk) << key;
    EXPECT_EQ(byName.number, 2);
    EXPECT_EQ(byName.start, e.start);
    EXPECT_EQ(byName.end, e.end);
  }
  EXPECT_EQ(FindHelpTopic(HelpNumberKey(9), e, kFindByNumber), kHelpNoTopic);
  EXPECT_EQ(FindHelpTopic("Нет такой"_cp, e, kFindByName), kHelpNoTopic);
  // The mode is checked on its own: this number exists, yet an unknown mode gives its own code and
  // not "no topic".
  EXPECT_EQ(FindHelpTopic(HelpNumberKey(2), e, 'X'), kHelpBadMode);
}

// The image is tested on each request, not just when it is installed, so its error code comes back
// from finding and loading alike.
TEST_F(GrHelpTest, ABrokenImageFailsEveryRequestWithItsCode) {
  std::vector<uint8_t> image = BuildImage(kTopics, 2.0);
  Install(image);
  HelpTopicEntry e;
  EXPECT_EQ(FindHelpTopic(HelpNumberKey(1), e, kFindByNumber), kHelpOldVersion);
  EXPECT_EQ(Load(1), kHelpOldVersion);
  EXPECT_FALSE(ShowHelp("t", 1));
}

TEST_F(GrHelpTest, AnIndexBeyondTheSizeGivesCode4AndSize0DoesNotMeasure) {
  std::vector<uint8_t> image = BuildImage(kTopics);
  Install(image);
  // One byte short of the index end. The image itself is intact and only the recorded size is
  // changed.
  GrHelp().imageSize = int32_t(kHelpHeaderSize + kHelpEntrySize * kTopics.size()) - 1;
  EXPECT_EQ(Load(1), kHelpIndexTooLong);
  EXPECT_EQ(list_, nullptr);
  GrHelp().imageSize = 0;
  EXPECT_EQ(Load(2), kHelpOk);
  EXPECT_EQ(Text(), (Lines{S("Строки таблицы"_cp), S("вторая"_cp)}));
}

// No recorded size is given, so the length test is skipped and the count is believed. Number 77
// doesn't exist, which forces the search to run to its end, and there the size of the block has to
// stop it.
TEST_F(GrHelpTest, AnIndexLongerThanTheBlockIsReadOnlyAsFarAsTheBlockGoes) {
  std::vector<uint8_t> image = BuildImage(kTopics);
  PutInt32(image, 16, 1000000);  // far more entries than there are bytes
  Install(image, false);
  HelpTopicEntry e;
  EXPECT_EQ(FindHelpTopic(HelpNumberKey(77), e, kFindByNumber), kHelpNoTopic);
}

// --- loading topics ----------------------------------------------------------------------

TEST_F(GrHelpTest, LinksKeptAsTheirShownText) {
  // In a link the part before the colon is shown and the part after it names the topic.
  Install(BuildImage(kTopics));
  ASSERT_EQ(Load(1, kLinksAsText), kHelpOk);
  EXPECT_EQ(Text(), (Lines{S("Первая строка"_cp), S("См. также"_cp), S("Последняя"_cp)}));
}

// Loading adds to a list that already has lines. The two lines of topic 2 take the place of the
// link line, between the first and the last line of topic 1.
TEST_F(GrHelpTest, LinksReplacedByTheirTopics) {
  Install(BuildImage(kTopics));
  ListCreate(list_);
  ListAddString(list_, "before");
  ASSERT_EQ(Load(1), kHelpOk);
  EXPECT_EQ(Text(), (Lines{"before", S("Первая строка"_cp), S("Строки таблицы"_cp),
                           S("вторая"_cp), S("Последняя"_cp)}));
}

// Without a colon the same words serve as shown text and as name. The name is trimmed and compared
// in any case, while the shown text keeps its blanks.
TEST_F(GrHelpTest, BlanksAndCaseAroundALinkNameAndAMissingShownTextReachTheSameTopic) {
  Install(BuildImage(kTopics));
  ASSERT_EQ(Load(3), kHelpOk);
  const Lines table{S("Строки таблицы"_cp), S("вторая"_cp)};
  Lines twice = table;
  twice.insert(twice.end(), table.begin(), table.end());
  EXPECT_EQ(Text(), twice);
  // Loading appends, so the expanded lines have to go before the second mode is tried.
  ListDisposeAll(list_);
  ASSERT_EQ(Load(3, kLinksAsText), kHelpOk);
  EXPECT_EQ(Text(), (Lines{S(" таблица "_cp), S("ТАБЛИЦА"_cp)}));  // shown text as written
}

// A line counts only once its CR LF has been found, so the text after the last one is dropped.
TEST_F(GrHelpTest, ATopicWithoutAFinalLineEndLosesItsLastLine) {
  Install(BuildImage(kTopics));
  ASSERT_EQ(Load(4), kHelpOk);
  EXPECT_EQ(Text(), (Lines{"kept"}));
}

// Topic 0 serves as the fallback for unknown names. When it is missing too, the link line
// disappears and leaves no blank line behind.
TEST_F(GrHelpTest, ALinkToNoTopicGoesToTopic0OrIsNotShown) {
  std::vector<Topic> topics = {{1, "One", "a\r\n{gone:Nowhere}\r\nb\r\n"}};
  Install(BuildImage(topics));
  ASSERT_EQ(Load(1), kHelpOk);
  EXPECT_EQ(Text(), (Lines{"a", "b"}));
  ListDisposeAll(list_);

  topics.push_back({0, "Zero", "from zero\r\n"});
  ASSERT_EQ(GrHelp().image != 0, true);
  // InstallImage would overwrite the handle, so the first block is freed while it is still known.
  FreeVMM(GrHelp().image);
  Install(BuildImage(topics));
  ASSERT_EQ(Load(1), kHelpOk);
  EXPECT_EQ(Text(), (Lines{"a", "from zero", "b"}));
}

// Topic Two is expanded inside One, so {back:one} names a topic further up and {self:TWO} the
// current one. Following either would never end. The names differ in case from the titles, so the
// comparison has to ignore case here as well.
TEST_F(GrHelpTest, ALinkBackToATopicBeingShownIsKeptAsText) {
  std::vector<Topic> topics = {{1, "One", "one\r\n{to two:Two}\r\n"},
                               {2, "Two", "two\r\n{back:one}\r\n{self:TWO}\r\n"}};
  Install(BuildImage(topics));
  ASSERT_EQ(Load(1), kHelpOk);
  EXPECT_EQ(Text(), (Lines{"one", "two", "back", "self"}));
}

TEST_F(GrHelpTest, LinksThatMultiplyStopAtTheLoadsBudget) {
  // Each topic links the next twelve times: expanded whole, eleven levels would be 12^11
  // lines. The load ends, with every expanded line a leaf's and the rest kept as text.
  std::vector<Topic> topics;
  // T1 to T11 hold twelve links each to the next topic, and T12 is the leaf.
  for (int i = 1; i <= 11; ++i) {
    std::string text;
    for (int k = 0; k < 12; ++k) text += "{x:T" + std::to_string(i + 1) + "}\r\n";
    topics.push_back({i, "T" + std::to_string(i), text});
  }
  topics.push_back({12, "T12", "leaf\r\n"});
  Install(BuildImage(topics));
  ASSERT_EQ(Load(1), kHelpOk);
  const Lines lines = Text();
  ASSERT_FALSE(lines.empty());
  // Expansion goes into the first link before it looks at the second, so the first branch reaches
  // the leaf while there is budget left.
  EXPECT_EQ(lines.front(), "leaf");
  // The bound is 12012 lines, which is 1001 topics of twelve lines each.
  EXPECT_LT(lines.size(), 12u * 1001u);
  for (const std::string& l : lines) EXPECT_TRUE(l == "leaf" || l == "x") << l;
}

// Between backquotes stand the alternatives, separated by slashes, and the user's gender picks
// one. With gender 4 the link becomes {верно!!!}. A line with a link yields the link's text alone,
// so the words before it are gone.
TEST_F(GrHelpTest, GenderedEndingsInTopicLines) {
  std::vector<Topic> topics = {{5, "G", S("Вы ответил`/а/и/о` {верно`/!/!!/!!!`}\r\n"_cp)}};
  Install(BuildImage(topics));
  ASSERT_EQ(Load(5, kLinksAsText), kHelpOk);
  // The endings go first, so the link's shown text carries its own.
  EXPECT_EQ(Text(), (Lines{S("верно!!!"_cp)}));
}

TEST_F(GrHelpTest, PositionsOutsideTheTextAreaAreNotRead) {
  std::vector<uint8_t> image = BuildImage(kTopics);
  // The first index entry follows the header directly: its start position is at offset 4 and its
  // end at offset 8.
  PutInt32(image, kHelpHeaderSize + 4, -50);      // start before the area
  PutInt32(image, kHelpHeaderSize + 8, 100000);   // end far past the image
  Install(image);
  ASSERT_EQ(Load(1, kLinksAsText), kHelpOk);
  // Everything from the area's start to the last line end of the whole area.
  const Lines t = Text();
  ASSERT_FALSE(t.empty());
  EXPECT_EQ(t.front(), S("Первая строка"_cp));
  // The range is cut to the text area and so runs on into topic 4, whose last line has no line end
  // and is left out.
  EXPECT_EQ(t.back(), "kept");
}

// --- gendered endings --------------------------------------------------------------------

struct GenderCase {
  std::string text;
  int gender;
  std::string expected;
};
void PrintTo(const GenderCase& c, std::ostream* os) {
  *os << "gender " << c.gender << " of " << pc::Cp866ToUtf8(c.text);
}
// Needs no session, because the gender is passed in and not taken from the user's settings.
class GenderTable : public ::testing::TestWithParam<GenderCase> {};

TEST_P(GenderTable, Expands) {
  EXPECT_EQ(ExpandGenderEndings(GetParam().text, GetParam().gender).str(), GetParam().expected);
}

const std::string kAware = S("Осознал`/а/и/о`!"_cp);
// Alternatives count from 1, and the first one of kAware is empty. With gender 2, "`a`-`b/c`"
// finds no second choice in the first group and c in the second, giving "-c". For 0 and 5 only the
// opening backquote and the slash behind it go; the rest stays as written.
INSTANTIATE_TEST_SUITE_P(
    Cases, GenderTable,
    ::testing::Values(GenderCase{kAware, 1, S("Осознал!"_cp)},
                      GenderCase{kAware, 2, S("Осознала!"_cp)},
                      GenderCase{kAware, 3, S("Осознали!"_cp)},
                      GenderCase{kAware, 4, S("Осознало!"_cp)},
                      GenderCase{"x`a/b`y", 4, "xy"},           // missing alternatives: nothing
                      GenderCase{"`a`-`b/c`", 2, "-c"},         // several groups
                      GenderCase{"open`a/b", 2, "openb"},       // unclosed: runs to the end
                      GenderCase{"no groups", 3, "no groups"},
                      GenderCase{kAware, 0, S("Осознала/и/о`!"_cp)},  // out of range
                      GenderCase{kAware, 5, S("Осознала/и/о`!"_cp)}));

// This form takes the gender from the session, where nobody has set one yet.
TEST_F(GrHelpTest, TheUsersGenderAtLoadIs4) {
  EXPECT_EQ(ExpandGenderEndings("Осознал`/а/и/о`!"_cp), "Осознало!"_cp);
}

// --- the help file ------------------------------------------------------------------------

using support::ReadHostFile;
// The length is passed along explicitly, because an image contains zero bytes.
void WriteHostFile(const fs::path& p, const std::vector<uint8_t>& bytes) {
  support::WriteHostFile(p, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

// A program without a help file is a normal case: the caller gets a code, but no error log is
// written.
TEST_F(GrHelpTest, AMissingHelpFileLeavesHelpUnavailableAndLogsNothing) {
  EXPECT_EQ(LoadHelpFile("P:\\OPORPLAN.HLP"), kHelpNoFile);
  EXPECT_FALSE(GrHelp().available);
  EXPECT_EQ(GrHelp().image, 0);
  EXPECT_FALSE(fs::exists(box_.Prog() / "OPORPLAN.err"));
}

TEST_F(GrHelpTest, AHelpFileIsPutInPlaceAsAMemoryManagerBlock) {
  const std::vector<uint8_t> image = BuildImage(kTopics);
  WriteHostFile(box_.Prog() / "oporplan.hlp", image);  // found without regard to case
  ASSERT_EQ(LoadHelpFile("P:\\OPORPLAN.HLP"), kHelpOk);
  EXPECT_TRUE(GrHelp().available);
  EXPECT_EQ(GrHelp().imageSize, int32_t(image.size()));
  const VmmDescriptor* d = DescriptorOf(GrHelp().image);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->Owner(), "HELP");
  EXPECT_EQ(d->size, image.size());
  ASSERT_EQ(Load(1), kHelpOk);
  EXPECT_EQ(Text().size(), 4u);

  // A second file takes the place of the first, whose block goes back.
  const VmmHandle first = GrHelp().image;
  WriteHostFile(box_.Prog() / "oporplan.hlp", BuildImage({{9, "Nine", "nine\r\n"}}));
  ASSERT_EQ(LoadHelpFile("P:\\OPORPLAN.HLP"), kHelpOk);
  // The old handle no longer leads to a descriptor, so loading again and again doesn't pile up
  // blocks.
  EXPECT_EQ(DescriptorOf(first), nullptr);
  HelpTopicEntry e;
  // Topic 1 existed only in the first image, so this shows that searches read the new one.
  EXPECT_EQ(FindHelpTopic(HelpNumberKey(1), e, kFindByNumber), kHelpNoTopic);
  EXPECT_EQ(FindHelpTopic("NINE", e, kFindByName), kHelpOk);
  EXPECT_FALSE(fs::exists(box_.Prog() / "OPORPLAN.err"));
}

struct DamagedCase {
  const char* what;
  std::vector<uint8_t> bytes;
  int code;
};

// Takes the image by value, so each case damages its own copy and the good image stays whole. The
// two helpers below do the same.
std::vector<uint8_t> Changed(std::vector<uint8_t> b, std::size_t at, uint8_t v) {
  b[at] = v;
  return b;
}
std::vector<uint8_t> Cut(std::vector<uint8_t> b, std::size_t size) {
  b.resize(size);
  return b;
}
// Pads with blanks behind the texts, where the index isn't affected. Only the total size can then
// be the reason for a refusal.
std::vector<uint8_t> Grown(std::vector<uint8_t> b, std::size_t size) {
  b.resize(size, ' ');
  return b;
}

// An empty file has no dollar and gets that code. The 40 bytes of "header cut short" still hold
// the dollar, signature, version and count, so the length is the first thing to fail. The largest
// file is refused by one byte more than a block can take.
TEST_F(GrHelpTest, ADamagedHelpFileIsNamedInTheErrorLogAndHelpStaysUnavailable) {
  const std::vector<uint8_t> good = BuildImage(kTopics);
  const std::vector<DamagedCase> cases = {
      {"empty", {}, kHelpNoDollar},
      {"no dollar", Changed(good, 0, '#'), kHelpNoDollar},
      {"signature", Changed(good, 3, 'X'), kHelpBadSignature},
      {"old version", BuildImage(kTopics, 2.5), kHelpOldVersion},
      {"index cut short", Cut(good, kHelpHeaderSize + kHelpEntrySize * 2), kHelpIndexTooLong},
      {"header cut short", Cut(good, 40), kHelpIndexTooLong},
      {"more than one block", Grown(good, kVmmMaxBlock + 1), kHelpTooLarge},
  };
  for (const DamagedCase& c : cases) {
    SCOPED_TRACE(c.what);
    // The log of the case before is removed, so the text found below was written by this one.
    fs::remove(box_.Prog() / "OPORPLAN.err");
    WriteHostFile(box_.Prog() / "OPORPLAN.HLP", c.bytes);
    // Counted before the load and compared after it: a refused file must not leave a block
    // allocated.
    const int32_t blocks = DescriptorCount();
    EXPECT_EQ(LoadHelpFile("P:\\OPORPLAN.HLP"), c.code);
    EXPECT_FALSE(GrHelp().available);
    EXPECT_EQ(GrHelp().image, 0);
    EXPECT_EQ(DescriptorCount(), blocks);
    const std::string log = ReadHostFile(box_.Prog() / "OPORPLAN.err");
    EXPECT_NE(log.find(S("P:\\OPORPLAN.HLP: файл помощи не загружен, код "_cp) + std::to_string(c.code)),
              std::string::npos)
        << log;
    EXPECT_NE(log.find("WHERE: in LoadHelpFile"), std::string::npos);
  }
  // The limit itself still fits one block.
  WriteHostFile(box_.Prog() / "OPORPLAN.HLP", Grown(good, kVmmMaxBlock));
  EXPECT_EQ(LoadHelpFile("P:\\OPORPLAN.HLP"), kHelpOk);
}

// --- the key filter and the unit's life --------------------------------------------------

TEST_F(GrHelpTest, F1WithoutHelpClicksAndIsPassedOnAsNoKey) {
  // Has to be set before the start, which remembers the current filter as the next one and puts
  // its own in front.
  KbdEvents().KeyFilter = RecordingFilter;
  GrHelpStart();
  EXPECT_EQ(KbdEvents().KeyFilter, &HelpKeyFilter);
  EXPECT_EQ(GrHelp().nextFilter, &RecordingFilter);
  M().speaker.ClearLog();
  // The result -1 can come only from RecordingFilter, so F1 was turned into 0 and still handed
  // down the chain.
  EXPECT_EQ(KbdEvents().KeyFilter(kKeyF1), -1);
  EXPECT_EQ(g_seen, 0);
  ASSERT_EQ(M().speaker.Log().size(), 1u);
  EXPECT_EQ(M().speaker.Log()[0].hz, 450);
  EXPECT_EQ(M().speaker.Log()[0].ms, 90);

  // Turning the click off silences the sound, while F1 is still swallowed.
  KbdEvents().KeyClick = false;
  EXPECT_EQ(KbdEvents().KeyFilter(kKeyF1), -1);
  EXPECT_EQ(M().speaker.Log().size(), 1u);
}

TEST_F(GrHelpTest, OtherKeysPassUnchanged) {
  KbdEvents().KeyFilter = RecordingFilter;
  GrHelpStart();
  M().speaker.ClearLog();
  // Alt-F1 is a key of its own and must not open help, and even "no key" goes to the next filter,
  // exactly once.
  for (KeyCode k : {KeyCode('a'), kKeyF10, kKeyEnter, kKeyAltF1, kKeyNone}) {
    g_calls = 0;
    KbdEvents().KeyFilter(k);
    EXPECT_EQ(g_seen, k);
    EXPECT_EQ(g_calls, 1);
  }
  EXPECT_TRUE(M().speaker.Log().empty());
}

TEST_F(GrHelpTest, TheStopTakesOutWhatTheStartPutIn) {
  const int32_t before = ExitChainCount();
  KbdEvents().KeyFilter = RecordingFilter;
  HelpReaderStart();
  GrHelpStart();
  // The two starts together add two exit procedures.
  EXPECT_EQ(ExitChainCount(), before + 2);
  EXPECT_EQ(GrHelp().nextFilter, &RecordingFilter);
  EXPECT_NE(Buttons().ShowHelpTopic, &NoHelpTopic);
  Install(BuildImage(kTopics));
  const VmmHandle h = GrHelp().image;
  // Stopping restores the saved filter and the default hook, and it also frees an image that was
  // installed after the start.
  GrHelpStop();
  EXPECT_EQ(KbdEvents().KeyFilter, &RecordingFilter);
  EXPECT_EQ(Buttons().ShowHelpTopic, &NoHelpTopic);
  EXPECT_EQ(GrHelp().image, 0);
  EXPECT_FALSE(GrHelp().available);
  EXPECT_EQ(DescriptorOf(h), nullptr);
}

TEST_F(GrHelpTest, TheExitProceduresGiveTheImageBack) {
  HelpReaderStart();
  GrHelpStart();
  Install(BuildImage(kTopics));
  const VmmHandle h = GrHelp().image;
  ASSERT_NE(DescriptorOf(h), nullptr);
  // Reaches the same clean-up without an explicit stop, by running the procedures that the two
  // starts registered.
  RunExitChain();
  EXPECT_EQ(GrHelp().image, 0);
  EXPECT_FALSE(GrHelp().available);
  EXPECT_EQ(DescriptorOf(h), nullptr);
}

// --- the help window ---------------------------------------------------------------------

class HelpWindowTest : public BoxTest {
 protected:
  void SetUp() override {
    BoxTest::SetUp();
    StartBoxes();  // the help modules start before the buttons'
  }
  void Install(const std::vector<uint8_t>& image) { InstallImage(image); }
};

TEST_F(HelpWindowTest, TheChoiceBarsHookShowsHelp) {
  EXPECT_NE(Buttons().ShowHelpTopic, &NoHelpTopic);
  // The hook is in place, but it answers false as long as no image is available.
  EXPECT_FALSE(Buttons().ShowHelpTopic(2));  // nothing to show without an image
}

TEST_F(HelpWindowTest, ShowHelpOpensACentredWindowWithTheTopic) {
  Install(BuildImage(kTopics));
  const int32_t windows = WindowCount();
  std::vector<std::string> seen;
  ShortString title, status;
  WindowRecord seenWindow;
  // Runs while the help window waits for input, since ShowHelp returns only after it has closed.
  // It is called again and again but collects once: it leaves at once if the lines are there or
  // the window isn't open yet, and tries again later if the viewer hasn't been attached.
  IdleProbe() = [&] {
    if (!seen.empty() || WindowCount() != windows + 1) return;
    WindowRecord* w = FindWindow(TopWindow());
    // A copy, because the record is gone once the window closes and the measurements are compared
    // after that.
    seenWindow = *w;
    title = RegionTitle(w->region);
    status = WindowStatus(*w);
    const uint8_t slot = FindPainterSlot(w->region, PaintViewerWindow);
    if (slot == 0) return;
    // Slots count from 1 and the array from 0. Slot 0 means that the painter wasn't found.
    List* slice = static_cast<List*>(w->region.painterData[slot - 1]);
    for (int32_t i = 1; i <= ListCount(slice); ++i) seen.push_back(ListString(slice, i).str());
  };
  // The waits leave the probe time to see the window before Esc closes it.
  Play("wait 1\nwait 1\nwait 1\nwait 1\nkey Esc\n");
  EXPECT_TRUE(ShowHelp("Справка"_cp, 1));
  EXPECT_EQ(WindowCount(), windows);
  EXPECT_EQ(seen, (Lines{S("Первая строка"_cp), S("Строки таблицы"_cp), S("вторая"_cp),
                         S("Последняя"_cp)}));
  EXPECT_EQ(title, "Справка"_cp);
  EXPECT_EQ(status, "Используйте стрелки для просмотра. ~Esc~ - возврат"_cp);
  // The window is 522 wide, or as wide as the screen allows, and takes eight tenths of the height.
  // With maxima of 639 and 479 that gives 522 by 383, placed at 58 and 48 after integer division.
  const int width = std::min<int>(GetMaxX(), 522);
  const int height = GetMaxY() * 8 / 10;
  EXPECT_EQ(seenWindow.x1, (GetMaxX() - width) / 2);
  EXPECT_EQ(seenWindow.y1, (GetMaxY() - height) / 2);
  EXPECT_EQ(seenWindow.x2 - seenWindow.x1, width);
  EXPECT_EQ(seenWindow.y2 - seenWindow.y1, height);
  EXPECT_EQ(seenWindow.style, kStyleScrollAll);
  EXPECT_EQ(Viewer().ViewerFont, 0);  // given back
}

// When the topic is missing, the user is told so in a box, and after Enter closes it F1 is passed
// on as F1. Compare the next test, where help was shown and the key is used up.
TEST_F(HelpWindowTest, ATopicThatIsNotThereGivesTheFailureBox) {
  Install(BuildImage(kTopics));
  Buttons().CurrentHelpTopic = 77;
  ShortString boxTitle, boxText;
  WatchTopBox(boxTitle, boxText);
  Play("key Enter\n");
  EXPECT_EQ(HelpKeyFilter(kKeyF1), kKeyF1);
  EXPECT_TRUE(ScriptDone());
  EXPECT_EQ(boxTitle, "Неудача!"_cp);
  // The box text ends in a choice whose word carries the ending for gender 4, so the gendered text
  // has been expanded here too.
  ShortString expected("Помощи\rпо данному пункту\rне обнаружено...\r"_cp);
  expected += kItemMark;
  expected += "Осознало!"_cp;
  EXPECT_EQ(boxText, expected);
}

TEST_F(HelpWindowTest, F1WithAShownTopicIsPassedOnAsNoKey) {
  Install(BuildImage(kTopics));
  Buttons().CurrentHelpTopic = 2;
  Play("key Esc\n");
  EXPECT_EQ(HelpKeyFilter(kKeyF1), kKeyNone);
  EXPECT_TRUE(ScriptDone());
}

}  // namespace
