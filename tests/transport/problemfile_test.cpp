// Problem files: a table of good and bad files, each bad one with every mistake it holds,
// encodings and line ends, the dummy line in each direction, M, the limits, writing back, and
// costs with M as text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model.h"
#include "transport/cost.h"
#include "transport/problemfile.h"

namespace transport {

// A mistake as gtest prints it.
void PrintTo(const FileMistake& m, std::ostream* os) {
  *os << "{line " << m.line << ", fault " << static_cast<int>(m.fault) << ", \"" << m.text << "\", " << m.value << ", "
      << m.expected << "}";
}

}  // namespace transport

namespace {

using transport::Cost;
using transport::Dummy;
using transport::FileFault;
using transport::FileMistake;
using transport::Problem;
using transport::ProblemFile;

const Cost M = Cost::M();

// The expected problem of a good file.
struct Table {
  // Rows and columns count from 0 here and include the dummy line, if the file gets one.
  std::vector<std::vector<Cost>> cost;
  std::vector<int32_t> stock, demand;
  Dummy dummy = Dummy::None;
};

// The size comes from the stocks and demands, and the indices move from 0-based lists to lines
// numbered from 1. The cost lists must have at least that many rows and columns, as they are read
// without a bounds check.
Problem Make(const Table& t) {
  Problem p;
  p.rows = static_cast<int>(t.stock.size());
  p.columns = static_cast<int>(t.demand.size());
  for (int r = 1; r <= p.rows; ++r) {
    p.stock[r] = t.stock[r - 1];
    for (int c = 1; c <= p.columns; ++c) p.cost(r, c) = t.cost[r - 1][c - 1];
  }
  for (int c = 1; c <= p.columns; ++c) p.demand[c] = t.demand[c - 1];
  p.dummy = t.dummy;
  return p;
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// The lecture's problem, in UTF-8 with its Russian title.
const std::string kLecture =
    "# Пример 3 из лекции: первая строка комментария — название задачи\n"
    "  10   2  20  11 | 15\n"
    "  12   7   9  20 | 25\n"
    "   4  14  16  18 | 10\n"
    "   5  15  15  15\n";
// Stocks and demands both add up to 50, so no dummy is expected.
const Table kLectureTable = {{{10, 2, 20, 11}, {12, 7, 9, 20}, {4, 14, 16, 18}}, {15, 25, 10}, {5, 15, 15, 15}};
// Its title in CP866: "Пример 3 из лекции: первая строка комментария - название задачи".
const std::string kLectureTitle =
    "\x8F\xE0\xA8\xAC\xA5\xE0 3 \xA8\xA7 \xAB\xA5\xAA\xE6\xA8\xA8: \xAF\xA5\xE0\xA2\xA0\xEF \xE1\xE2\xE0\xAE\xAA\xA0 "
    "\xAA\xAE\xAC\xAC\xA5\xAD\xE2\xA0\xE0\xA8\xEF - \xAD\xA0\xA7\xA2\xA0\xAD\xA8\xA5 \xA7\xA0\xA4\xA0\xE7\xA8";

struct GoodCase {
  const char* name;
  std::string bytes;
  Table table;
  std::string title;  // CP866
  // What the reader should report. Plain ASCII bytes are the same in both encodings and are
  // reported as Utf8.
  transport::TextEncoding encoding;
};

std::vector<GoodCase> GoodCases() {
  std::string crlf = kLecture;
  // Inserting the CR moves the line feed to at + 1, so the search goes on at at + 2. From at + 1
  // it would find the same line feed again and never end.
  for (std::size_t at = 0; (at = crlf.find('\n', at)) != std::string::npos; at += 2) crlf.insert(at, "\r");
  // The first three entries hold one text in different bytes and must give the same table and
  // CP866 title. For the dummies, stocks 10 + 20 against demands 5 + 15 leave 10 for a dummy
  // consumer. In the largest table 9 × 3276 + 3283 = 32767, exactly the allowed total. The minimum
  // of two lines is counted with the dummy included, so a single supplier passes when the demand
  // is higher.
  return {
      {"UTF-8, LF", kLecture, kLectureTable, kLectureTitle, transport::TextEncoding::Utf8},
      {"UTF-8 with a BOM, CR LF", "\xEF\xBB\xBF" + crlf, kLectureTable, kLectureTitle, transport::TextEncoding::Utf8},
      {"CP866, CR LF", transport::Utf8ToCp866(crlf), kLectureTable, kLectureTitle, transport::TextEncoding::Cp866},
      {"ASCII, no title, tabs, no last line end", "1\t2 |3\n4 5|\t3\n3\t3", {{{1, 2}, {4, 5}}, {3, 3}, {3, 3}}, "",
       transport::TextEncoding::Utf8},
      {"comments and blank lines anywhere; the first comment is the title",
       "\n   \n#   Title  \n# another\n1 2 | 3   # trailing\n\n 4 5 | 3\n# between\n3 3\n\n", {{{1, 2}, {4, 5}}, {3, 3}, {3, 3}},
       "Title", transport::TextEncoding::Utf8},
      {"an empty comment is no title", "#\n#  \n# later\n1 2|3\n4 5|3\n3 3\n", {{{1, 2}, {4, 5}}, {3, 3}, {3, 3}}, "later",
       transport::TextEncoding::Utf8},
      {"M Cyrillic in CP866", "\x8C 2 | 5\n3 \xAC | 5\n5 5\n", {{{M, 2}, {3, M}}, {5, 5}, {5, 5}}, "",
       transport::TextEncoding::Cp866},
      {"stock above demand: a dummy consumer", "1 2 | 10\n3 4 | 20\n5 15\n",
       {{{1, 2, 0}, {3, 4, 0}}, {10, 20}, {5, 15, 10}, Dummy::Consumer}, "", transport::TextEncoding::Utf8},
      {"demand above stock: a dummy supplier", "1 2 | 10\n3 4 | 5\n5 15\n",
       {{{1, 2}, {3, 4}, {0, 0}}, {10, 5, 5}, {5, 15}, Dummy::Supplier}, "", transport::TextEncoding::Utf8},
      {"one supplier short of the demand: the dummy supplier makes two", "1 2 | 3\n2 2\n",
       {{{1, 2}, {0, 0}}, {3, 1}, {2, 2}, Dummy::Supplier}, "", transport::TextEncoding::Utf8},
      {"one consumer below the stock: the dummy consumer makes two", "1 | 5\n2 | 5\n4\n",
       {{{1, 0}, {2, 0}}, {5, 5}, {4, 6}, Dummy::Consumer}, "", transport::TextEncoding::Utf8},
      {"control characters of a title are blanks", "# a\x01" "b\x7F" "c\n1 2 | 3\n4 5 | 3\n3 3\n",
       {{{1, 2}, {4, 5}}, {3, 3}, {3, 3}}, "a b c", transport::TextEncoding::Utf8},
      {"the least: 2 × 2, costs 0, amounts 1", "0 0 | 1\n0 0 | 1\n1 1\n", {{{0, 0}, {0, 0}}, {1, 1}, {1, 1}}, "",
       transport::TextEncoding::Utf8},
      {"the most: 10 × 10, costs 9999, totals 32767, leading zeros",
       Repeat(Repeat("9999 ", 10) + "| 3276\n", 9) + Repeat("9999 ", 10) + "| 03283\n" + Repeat("3276 ", 9) + "3283\n",
       {std::vector<std::vector<Cost>>(10, std::vector<Cost>(10, 9999)),
        {3276, 3276, 3276, 3276, 3276, 3276, 3276, 3276, 3276, 3283},
        {3276, 3276, 3276, 3276, 3276, 3276, 3276, 3276, 3276, 3283}},
       "", transport::TextEncoding::Utf8},
      {"9 × 10 with a dummy supplier makes 10 × 10", Repeat(Repeat("1 ", 10) + "| 1\n", 9) + Repeat("1 ", 10) + "\n",
       {[] {
          // Nine suppliers of 1 face ten demands of 1, so the dummy supplier holds 1 and its row
          // costs 0.
          std::vector<std::vector<Cost>> cost(9, std::vector<Cost>(10, 1));
          cost.push_back(std::vector<Cost>(10, 0));
          return cost;
        }(),
        {1, 1, 1, 1, 1, 1, 1, 1, 1, 1}, std::vector<int32_t>(10, 1), Dummy::Supplier},
       "", transport::TextEncoding::Utf8},
  };
}

TEST(ProblemFile, GoodFiles) {
  for (GoodCase g : GoodCases()) {
    SCOPED_TRACE(g.name);
    const ProblemFile f = transport::ReadProblemFile(g.bytes);
    // A file with mistakes gives an empty problem, so comparing further would only add noise. The
    // message is built only on failure, so mistakes[0] is not read from an empty list. ASSERT ends
    // the whole test, and later cases do not run.
    ASSERT_TRUE(f.mistakes.empty()) << f.mistakes.size() << " mistakes, the first on line " << f.mistakes[0].line;
    EXPECT_EQ(f.problem, Make(g.table));
    EXPECT_EQ(f.title, g.title);
    EXPECT_EQ(f.encoding, g.encoding);
  }
}

TEST(ProblemFile, MLatinAndCyrillicInUtf8EitherCase) {
  const ProblemFile f = transport::ReadProblemFile("M 2 | 5\n3 m | 5\n\xD0\x9C \xD0\xBC | 5\n5 5 5\n");
  ASSERT_EQ(f.mistakes, (std::vector<FileMistake>{{4, FileFault::DemandCount, {}, 3, 2}}));
  // The same rows with two demands: 5 + 10 equals the stocks of 15, so the costs can be compared
  // without a dummy.
  const ProblemFile g = transport::ReadProblemFile("M 2 | 5\n3 m | 5\n\xD0\x9C \xD0\xBC | 5\n5 10\n");
  ASSERT_TRUE(g.mistakes.empty());
  EXPECT_EQ(g.problem, Make({{{M, 2}, {3, M}, {M, M}}, {5, 5, 5}, {5, 10}}));
}

struct BadCase {
  const char* name;
  std::string bytes;
  // Each is written as line, fault, text, value, expected, and fields left out keep their
  // defaults. For counts and totals, value is what was found and expected is what the rule asks
  // for or allows.
  std::vector<FileMistake> mistakes;
};

TEST(ProblemFile, BadFilesNameEveryMistakeWithItsLine) {
  const std::vector<BadCase> cases = {
      {"empty", "", {{0, FileFault::NoTable}}},
      {"comments only", "# title\n\n# more\n", {{0, FileFault::NoTable}}},
      {"not a number", "1 x | 3\n4 5 | 3a\n3 3\n",
       {{1, FileFault::NotANumber, "x"}, {2, FileFault::NotANumber, "3a"}}},
      {"a decimal and a plus are no numbers", "1 2.5 | 3\n+4 5 | 3\n3 3\n",
       {{1, FileFault::NotANumber, "2.5"}, {2, FileFault::NotANumber, "+4"}}},
      {"stray characters", "1 2; | 3\n4 5 | 3\n3 3*\n",
       {{1, FileFault::StrayCharacter, ";"}, {3, FileFault::StrayCharacter, "*"}}},
      {"a control character is stray", "1 2 | 3\x01\n4 5 | 3\n3 3\n", {{1, FileFault::StrayCharacter, "\x01"}}},
      {"costs out of range", "10000 -1 | 3\n4 5 | 3\n3 3\n",
       {{1, FileFault::CostOutOfRange, "10000", 10000}, {1, FileFault::CostOutOfRange, "-1", -1}}},
      {"amounts out of range", "1 2 | 0\n4 5 | 32768\n0 3\n",
       {{1, FileFault::AmountOutOfRange, "0", 0}, {2, FileFault::AmountOutOfRange, "32768", 32768},
        {3, FileFault::AmountOutOfRange, "0", 0}}},
      {"M is no amount", "1 2 | M\n4 5 | 3\n3 M\n", {{1, FileFault::MIsNoAmount, "M"}, {3, FileFault::MIsNoAmount, "M"}}},
      {"no stock, two stocks", "1 2 |\n4 5 | 3 4\n3 3\n",
       {{1, FileFault::StockCount, {}, 0, 1}, {2, FileFault::StockCount, {}, 2, 1}}},
      {"a second bar", "1 2 | 3 | 4\n4 5 | 3\n3 3\n", {{1, FileFault::TwoBars, "|"}}},
      {"a supplier without its bar", "1 2 | 3\n4 5 3\n3 3\n", {{2, FileFault::NoBar}}},
      {"no demands line", "# t\n1 2 | 3\n4 5 | 3\n", {{3, FileFault::NoDemands}}},
      {"rows of another length", "1 2 3 | 3\n4 5 | 3\n6 7 8 9 | 3\n3 3 3\n",
       {{2, FileFault::RowLength, {}, 2, 3}, {3, FileFault::RowLength, {}, 4, 3}}},
      {"demands of another count", "1 2 | 3\n4 5 | 3\n3 2 1\n", {{3, FileFault::DemandCount, {}, 3, 2}}},
      {"one row and no dummy", "1 2 | 3\n1 2\n", {{2, FileFault::TooFewRows, {}, 1, 2}}},
      {"one row, the dummy a column", "1 2 | 5\n1 2\n", {{2, FileFault::TooFewRows, {}, 1, 2}}},
      {"one column", "1 | 3\n2 | 3\n6\n", {{1, FileFault::TooFewColumns, {}, 1, 2}}},
      {"one row, one column", "1 | 3\n3\n",
       {{1, FileFault::TooFewColumns, {}, 1, 2}, {2, FileFault::TooFewRows, {}, 1, 2}}},
      {"demands alone", "3 3\n", {{1, FileFault::TooFewRows, {}, 0, 2}}},
      {"eleven rows", Repeat("1 2 | 1\n", 11) + "5 6\n", {{11, FileFault::TooManyRows, {}, 11, 10}}},
      {"eleven columns", Repeat("1 ", 11) + "| 11\n" + Repeat("1 ", 11) + "| 11\n" + Repeat("2 ", 11) + "\n",
       {{1, FileFault::TooManyColumns, {}, 11, 10}}},
      {"stocks over 32767 in all", "1 2 | 20000\n3 4 | 12767\n5 6 | 1\n16384 16384\n",
       {{3, FileFault::StockTotal, {}, 32768, 32767}, {4, FileFault::DemandTotal, {}, 32768, 32767}}},
      {"no room for the dummy", Repeat(Repeat("1 ", 10) + "| 8\n", 2) + Repeat("1 ", 10) + "\n",
       {{3, FileFault::NoRoomForDummy, {}, 6}}},
      {"every mistake at once", "# many\n1 x | 3\n4 5 6 | y\n7 8 | 3\n",
       {{2, FileFault::NotANumber, "x"}, {3, FileFault::RowLength, {}, 3, 2}, {3, FileFault::NotANumber, "y"},
        {4, FileFault::NoDemands}}},
      {"mistakes come by line", "1 2 | 3 | 4\n4 x | 3\n3 3 | 1\n",
       {{1, FileFault::TwoBars, "|"}, {2, FileFault::NotANumber, "x"}, {3, FileFault::NoDemands}}},
      {"too large", std::string(transport::kMaxProblemFileBytes + 1, ' '),
       {{0, FileFault::TooLarge, {}, static_cast<int64_t>(transport::kMaxProblemFileBytes) + 1,
         static_cast<int64_t>(transport::kMaxProblemFileBytes)}}},
  };
  for (const BadCase& b : cases) {
    SCOPED_TRACE(b.name);
    const ProblemFile f = transport::ReadProblemFile(b.bytes);
    // The whole list is compared, so an extra mistake, a missing one or another order fails.
    EXPECT_EQ(f.mistakes, b.mistakes);
    // A file with any mistake must leave the problem at its default, never half filled.
    EXPECT_EQ(f.problem, Problem{});
  }
}

TEST(ProblemFile, CrLfAndTheBomChangeNothing) {
  const ProblemFile lf = transport::ReadProblemFile("1 x | 3\n4 5 | 3\n3 3\n");
  // The literal is split after the BOM because a hex escape takes in all hex digits that follow,
  // and the 1 would become part of it. The file holds a mistake on purpose: its line number and
  // text would show a BOM or CR that had been counted as content.
  const ProblemFile crlf = transport::ReadProblemFile("\xEF\xBB\xBF" "1 x | 3\r\n4 5 | 3\r\n3 3\r\n");
  EXPECT_EQ(lf.mistakes, crlf.mistakes);
}

TEST(ProblemFile, Cp866TextIsNotTakenForUtf8) {
  // Russian words in CP866 that happen to be well-formed UTF-8 ("сам" = E1 A0 AC).
  EXPECT_FALSE(transport::LooksLikeUtf8("\xE1\xA0\xAC"));
  EXPECT_TRUE(transport::LooksLikeUtf8("\xD0\xA1\xD0\xB0\xD0\xBC"));
  EXPECT_TRUE(transport::LooksLikeUtf8("plain"));
  // Zero written in two bytes where one is enough; UTF-8 allows only the shortest form.
  EXPECT_FALSE(transport::LooksLikeUtf8("\xC0\x80"));  // overlong
  EXPECT_FALSE(transport::LooksLikeUtf8("\xED\xA0\x80"));  // a surrogate
  EXPECT_FALSE(transport::LooksLikeUtf8("\xD0"));  // cut short
  // The title is the only place with bytes above ASCII, so the encoding hangs on these three. As
  // UTF-8 they would be one Mongolian letter, which is why being well formed is not enough to be
  // taken for UTF-8.
  const ProblemFile f = transport::ReadProblemFile("# \xE1\xA0\xAC\n1 2 | 3\n4 5 | 3\n3 3\n");
  EXPECT_EQ(f.encoding, transport::TextEncoding::Cp866);
  EXPECT_EQ(f.title, "\xE1\xA0\xAC");
}

TEST(ProblemFile, TextBetweenEncodings) {
  // Characters without a CP866 byte get a close ASCII one where there is one, as with the quotes
  // and the dash, and otherwise a question mark, as with the euro sign. The split after FC keeps
  // the 5 out of the hex escape.
  EXPECT_EQ(transport::Utf8ToCp866("Ёё №5 «x» — y €"), "\xF0\xF1 \xFC" "5 \"x\" - y ?");
  // C4 is a box drawing byte and comes back as a question mark.
  EXPECT_EQ(transport::Cp866ToUtf8("\x80\xAF\xE0\xEF\xF0\xF1 \xC4"), "АпряЁё ?");
  // An int counter, because an 8-bit one could not reach 0x100 and the loop would not end.
  for (int b = 0x80; b < 0x100; ++b) {
    const std::string one(1, static_cast<char>(b));
    if (b >= 0xB0 && b < 0xE0) continue;  // box drawing is not mapped
    // Each byte must come back as itself, so no two of them may share a character. The number is
    // printed since the byte itself may be unreadable.
    EXPECT_EQ(transport::Utf8ToCp866(transport::Cp866ToUtf8(one)), one) << b;
  }
}

TEST(ProblemFile, WrittenAndReadBackInBothEncodings) {
  model::Generator gen(301);
  // Its Russian letters are what tells the two encodings apart on reading. With a plain ASCII
  // title and no M, both files would be reported as Utf8.
  const std::string title = kLectureTitle;
  for (int i = 0; i < 300; ++i) {
    // At most 9 lines each way, which leaves room for a dummy as the tenth.
    Problem p = gen.Next(gen.Uniform(2, 9), gen.Uniform(2, 9));
    // Unbalanced now and then, in either direction.
    if (i % 3 == 1) p.stock[1] += 7;
    if (i % 3 == 2) p.demand[1] += 7;
    bool zero = false;
    for (int r = 1; r <= p.rows; ++r) zero |= p.stock[r] == 0;
    // The reader refuses an amount of 0, so such a problem could not be read back.
    if (zero) continue;  // a file holds no empty supplier
    Problem balanced = p;
    // Balance changes the problem in place, so the copy already holds the dummy that reading is
    // expected to produce.
    ASSERT_TRUE(transport::Balance(balanced));
    for (auto encoding : {transport::TextEncoding::Cp866, transport::TextEncoding::Utf8}) {
      const std::string bytes = transport::WriteProblemFile(balanced, title, encoding);
      const ProblemFile f = transport::ReadProblemFile(bytes);
      ASSERT_TRUE(f.mistakes.empty()) << bytes;
      // Equality covers the dummy field too, so the reader has to arrive at the same dummy line
      // and not take it for an ordinary one.
      EXPECT_EQ(f.problem, balanced);
      EXPECT_EQ(f.title, title);
      EXPECT_EQ(f.encoding, encoding);
    }
  }
  // The lecture's file reads back as it was written out.
  const ProblemFile lecture = transport::ReadProblemFile(kLecture);
  // Two things differ from kLecture: line ends are written as CR LF, and the long dash has become
  // a hyphen because the title passed through CP866.
  EXPECT_EQ(transport::WriteProblemFile(lecture.problem, lecture.title, transport::TextEncoding::Utf8),
            "# Пример 3 из лекции: первая строка комментария - название задачи\r\n"
            "  10   2  20  11 | 15\r\n"
            "  12   7   9  20 | 25\r\n"
            "   4  14  16  18 | 10\r\n"
            "   5  15  15  15\r\n");
}

// Any bytes at all: either mistakes, or a problem within every limit and balanced.
TEST(ProblemFile, AnyBytesGiveMistakesOrAProblemWithinTheLimits) {
  // Blanks and line feeds appear twice and are drawn twice as often. Among the rest are M in both
  // encodings, a BOM that may land in mid-file, a byte that is not valid UTF-8, and numbers at or
  // beyond the limits.
  const std::vector<std::string> pieces = {"1", "7", "0", "M", "\xD0\x9C", "\x8C", "|", " ", " ", "\t", "\n", "\n",
                                           "\r\n", "#", "x", "99999", "32767", "-3", "\xEF\xBB\xBF", "\xFF", "\x01"};
  std::mt19937 rng(7);
  int good = 0;
  for (int i = 0; i < 20000; ++i) {
    // The lambdas hold rng by reference, so each call moves the one generator on; a copy would
    // repeat its numbers.
    auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    auto piece = [&] { return pieces[std::uniform_int_distribution<std::size_t>(0, pieces.size() - 1)(rng)]; };
    // A table of about the right shape, then a few pieces in random places.
    std::string bytes;
    // From 1 to 11, one step outside the allowed 2 to 10 at both ends, so the size limits are met
    // as well.
    const int rows = uniform(1, 11), columns = uniform(1, 11);
    // One line more than the suppliers: the last has no bar and holds the demands.
    for (int r = 0; r <= rows; ++r) {
      for (int c = 0; c < columns; ++c) bytes += " " + std::to_string(r < rows && uniform(0, 9) == 0 ? 1 : uniform(1, 40));
      if (r < rows) bytes += " | " + std::to_string(uniform(1, 400));
      bytes += "\n";
    }
    // Up to three insertions, each at any byte position including the very end. A piece may split
    // a number or a line, and with none the table stays as built.
    for (int k = uniform(0, 3); k > 0; --k) bytes.insert(std::size_t(uniform(0, static_cast<int>(bytes.size()))), piece());
    const ProblemFile f = transport::ReadProblemFile(bytes);
    if (!f.mistakes.empty()) {
      EXPECT_EQ(f.problem, Problem{});
      for (const FileMistake& m : f.mistakes) EXPECT_GE(m.line, 0);
      continue;
    }
    ++good;
    const Problem& p = f.problem;
    // The sizes are asserted before the cost loop, because an index beyond kMaxLines would end the
    // whole program.
    ASSERT_GE(p.rows, 2);
    ASSERT_LE(p.rows, transport::kMaxLines);
    ASSERT_GE(p.columns, 2);
    ASSERT_LE(p.columns, transport::kMaxLines);
    // The dummy's amount is included, so the totals agree whichever side was short in the file.
    EXPECT_EQ(transport::TotalStock(p), transport::TotalDemand(p));
    EXPECT_LE(transport::TotalStock(p), transport::kMaxAmount);
    for (int r = 1; r <= p.rows; ++r)
      for (int c = 1; c <= p.columns; ++c)
        EXPECT_TRUE(p.cost(r, c) == Cost::M() || (p.cost(r, c) >= Cost(0) && p.cost(r, c) <= Cost(transport::kMaxCost)));
  }
  // Both outcomes must be common, or the checks of one branch would hardly run and the test would
  // prove little.
  EXPECT_GT(good, 1000) << good;
  EXPECT_LT(good, 19000) << good;
}

TEST(Balance, TheDummyTakesTheDifferenceAtCostZero) {
  Problem p = Make({{{1, 2}, {3, 4}}, {10, 20}, {5, 15}});
  ASSERT_TRUE(transport::Balance(p));
  // Stocks of 30 against demands of 20 give a third consumer of 10, with cost 0 in each row.
  EXPECT_EQ(p, Make({{{1, 2, 0}, {3, 4, 0}}, {10, 20}, {5, 15, 10}, Dummy::Consumer}));
  EXPECT_TRUE(transport::Balance(p));  // balanced now: nothing more
  EXPECT_EQ(p.columns, 3);
  Problem q = Make({{{1, 2}, {3, 4}}, {1, 2}, {5, 15}});
  ASSERT_TRUE(transport::Balance(q));
  // Stocks of 3 against demands of 20: the dummy supplier takes the missing 17.
  EXPECT_EQ(q, Make({{{1, 2}, {3, 4}, {0, 0}}, {1, 2, 17}, {5, 15}, Dummy::Supplier}));
  // All rows are in use and demand exceeds stock, so the dummy would have to be one more row. The
  // free columns are no help, since a dummy consumer would only add demand.
  Problem full;
  full.rows = transport::kMaxLines;
  full.columns = 2;
  for (int r = 1; r <= full.rows; ++r) full.stock[r] = 1;
  full.demand[1] = 20;
  const Problem before = full;
  EXPECT_FALSE(transport::Balance(full));
  // A refusal must leave the problem as it was, with no row count or amount already changed.
  EXPECT_EQ(full, before);
}

TEST(CostText, TextbookFormsBothWays) {
  // The written form is unique: the M part comes first, a factor of 1 is dropped, and so are units
  // of 0 beside an M. Each pair is checked in both directions.
  const std::vector<std::pair<Cost, std::string>> forms = {
      {Cost(0), "0"},        {Cost(-7), "-7"},       {Cost(9999), "9999"}, {M, "M"},
      {Cost(1, 5), "M+5"},   {Cost(1, 1), "M+1"},    {Cost(-1, 2), "-M+2"},  {Cost(2, -1), "2M-1"}, {Cost(-3, 0), "-3M"},
      {Cost(-2, -40), "-2M-40"}};
  for (const auto& [cost, text] : forms) {
    EXPECT_EQ(transport::CostText(cost), text);
    EXPECT_EQ(transport::ParseCost(text), cost) << text;
  }
  // Reading is more lenient than writing: blanks around the parts and a leading plus are accepted,
  // though CostText writes neither.
  EXPECT_EQ(transport::ParseCost(" - M + 2 "), Cost(-1, 2));
  EXPECT_EQ(transport::ParseCost("\x8C+3"), Cost(1, 3));  // Cyrillic М in CP866
  EXPECT_EQ(transport::ParseCost("+4"), Cost(4));
  // Units after M need exactly one sign, so "M5" and "2M+-1" fail. An M with factor 0 is refused
  // in each spelling. Ten digits are too many even for 1234567890, which would fit 32 bits.
  for (const char* bad : {"", "-", "M+", "M5", "5M5", "MM", "x", "1.5", "2M+-1", "1234567890", "1234567890M", "0M",
                          "0M-3", "-0M+2", "00M"})
    EXPECT_FALSE(transport::ParseCost(bad)) << bad;
  std::mt19937 rng(5);
  for (int i = 0; i < 2000; ++i) {
    // The range includes an M part of 0, which has to be written as a plain number, because the
    // parser refuses "0M".
    const Cost c(std::uniform_int_distribution<int>(-5, 5)(rng), std::uniform_int_distribution<int>(-99999, 99999)(rng));
    EXPECT_EQ(transport::ParseCost(transport::CostText(c)), c);
  }
}

}  // namespace
