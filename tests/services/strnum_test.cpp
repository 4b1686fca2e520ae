#include "services/strnum.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <ostream>
#include <random>
#include <string>

#include "support/sessiontest.h"

namespace {

// A session with the strings unit alone started.
support::SessionSetup StringsOnly() {
  support::SessionSetup s;
  s.upTo = "StrNum";
  return s;
}

// SetUp boots before each test body, so a precision or command line set by one test is not what
// the next one starts from.
class StrNumTest : public support::SessionTest {
 protected:
  void SetUp() override { Boot(StringsOnly()); }
};

// The cast needs n to be zero or more: a negative n would turn into a huge length and std::string
// would throw.
std::string Blanks(int n) { return std::string(static_cast<std::size_t>(n), ' '); }

// ---- FormatReal --------------------------------------------------------------------------

struct RealCase {
  double value;
  // The sign picks the side: 5 in width 6 is five blanks and "5", in width -6 it is "5" and five
  // blanks.
  int width;
  // Not an argument of FormatReal: the test body stores it in the module's state first. It is the
  // smallest step shown, so 0.01 turns 3.14159 into 3.14, and 0 sets no limit.
  double precision;
  std::string expected;
};

// Found by googletest through the argument's namespace, so a failing row is printed as a readable
// call instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const RealCase& c) {
  return os << "FormatReal(" << c.value << ", " << c.width << ") with precision " << c.precision
            << " -> \"" << c.expected << "\"";
}

class FormatRealTable : public support::SessionTest,
                        public ::testing::WithParamInterface<RealCase> {
 protected:
  void SetUp() override { Boot(StringsOnly()); }
};

TEST_P(FormatRealTable, Formats) {
  const RealCase& c = GetParam();
  // Must come before the call, since FormatReal reads the precision from the session. This is why
  // the table needs a booted session while NumToStrTable does without one.
  StrNum().precision = c.precision;
  EXPECT_EQ(FormatReal(c.value, c.width).str(), c.expected);
}

// Width and precision both limit the decimals, and the tighter one wins. 1234.5678 in width 6 has
// room for one decimal and gives "1234.6"; 0.125 in width 18 could show more, but stops at the
// precision and loses its trailing zero.
INSTANTIATE_TEST_SUITE_P(
    Examples, FormatRealTable,
    ::testing::Values(RealCase{5, 6, 0.0001, Blanks(5) + "5"},
                      RealCase{1234.5678, 6, 0.0001, "1234.6"},
                      RealCase{65520, 6, 0.0001, " 65520"},
                      RealCase{-0.5, 6, 0.0001, "  -0.5"},
                      RealCase{0.125, -18, 0.0001, "0.125" + Blanks(13)},
                      RealCase{100, 6, 0.0001, "   100"},
                      RealCase{5, -6, 0.0001, "5" + Blanks(5)}));

// This form is used when sign and integer digits do not fit the width: -123456 needs seven places
// and has six. A positive number keeps a blank where the sign would stand. The form has a shortest
// length of seven characters for a one-digit exponent, so it may be wider than asked, as the two
// rows with width 0 show.
INSTANTIATE_TEST_SUITE_P(
    ExponentForm, FormatRealTable,
    ::testing::Values(
        // seven integer digits do not fit in 6: one decimal, the exponent's zero dropped
        RealCase{1234567, 6, 0.0001, " 1.2E+6"},
        RealCase{-123456, 6, 0.0001, "-1.2E+5"},           // the sign counts as a digit
        RealCase{9960000, 6, 0.0001, " 1.0E+7"},           // rounding carries into the exponent
        RealCase{1234567890123.0, 12, 0.0001, " 1.23457E+12"},
        RealCase{1e30, -18, 0.0001, " 1.0000000000E+30 "},  // at most 10 decimals
        RealCase{5, 0, 0.0001, " 5.0E+0"},                 // width 0: no room at all
        RealCase{0.5, 0, 0.0001, " 5.0E-1"},
        RealCase{kNoValue + 2e8, 6, 0.0001, " 6.5E+18"}));  // just outside the marker's reach

// The decimals are what the width leaves after sign, integer part and point. For 0.0625 in width
// 5, "0." takes two places, three decimals remain, and 0.0625 rounds to 0.063. Trailing zeros go
// afterwards, so 9.99999 in width 4 becomes 10.00 and then "10" with two blanks before it.
INSTANTIATE_TEST_SUITE_P(
    FixedForm, FormatRealTable,
    ::testing::Values(
        RealCase{123456789012.0, 12, 0.0001, "123456789012"},  // fits exactly, no decimals
        RealCase{12345, 5, 0.0001, "12345"},
        RealCase{99999.6, 5, 0.0001, "100000"},   // the carry widens it; never cut
        RealCase{9.99999, 4, 0.0001, "  10"},     // fraction rounds up to 1
        RealCase{-0.96, 4, 0.0001, "  -1"},       // carry with a zero integer part
        RealCase{-0.25, 6, 0.0001, " -0.25"},     // "-" before the zero integer part
        RealCase{-0.00001, 6, 0.0001, "     0"},  // what rounds to zero has no sign
        RealCase{-0.00049, 6, 0.0001, "     0"},
        RealCase{-0.4, 2, 0.0001, " 0"},
        RealCase{-0.0005, 6, 0.0001, "-0.001"},
        RealCase{0.00001, 6, 0.0001, "     0"},
        RealCase{0, 6, 0.0001, "     0"},
        RealCase{-0.0, 6, 0.0001, "     0"},
        RealCase{0.125, 5, 0.0001, "0.125"},
        RealCase{0.0625, 5, 0.0001, "0.063"},     // half rounds away from zero
        RealCase{-7.5, 3, 0.0001, " -8"},
        RealCase{3.14159, 10, 0.01, "      3.14"},  // Precision limits the decimals
        RealCase{3.14159, 10, 1, "         3"},
        RealCase{2.5, 10, 1, "         3"},
        RealCase{3.14159, 10, 0, "   3.14159"}));  // no limit: all the room, zeros dropped

// The marker is centred: two dashes in an even width, one in an odd width, so both sides stay
// equal. The sign of the width plays no part, and neither does the sign of the value. Values near
// kNoValue count too: 9e7 below still gives dashes, while 2e8 above is printed as a number in the
// ExponentForm rows.
INSTANTIATE_TEST_SUITE_P(
    NoValueMarker, FormatRealTable,
    ::testing::Values(RealCase{kNoValue, 6, 0.0001, "  --  "},
                      RealCase{kNoValue, 5, 0.0001, "  -  "},
                      RealCase{kNoValue, 7, 0.0001, "   -   "},
                      RealCase{-kNoValue, 6, 0.0001, "  --  "},
                      RealCase{kNoValue - 9e7, 6, 0.0001, "  --  "},
                      RealCase{kNoValue, -18, 0.0001, Blanks(8) + "--" + Blanks(8)},
                      RealCase{kNoValue, 1, 0.0001, "-"},
                      RealCase{kNoValue, 0, 0.0001, "--"}));

// The extreme widths also guard the arithmetic: INT32_MIN has no positive counterpart in 32 bits,
// so a plain negation of the width would overflow.
TEST_F(StrNumTest, ExtremeWidthsAreCutAt255) {
  EXPECT_EQ(FormatReal(5, INT32_MAX).str(), std::string(255, ' '));  // the 5 lies past the cut
  EXPECT_EQ(FormatReal(5, INT32_MIN).str(), "5" + std::string(254, ' '));
  EXPECT_EQ(FormatReal(kNoValue, 300).size(), 255u);
  EXPECT_EQ(NumToStr(5, INT32_MAX).size(), 255u);
  EXPECT_EQ(CenterText("ab", INT32_MIN, true).str(), "");
  EXPECT_EQ(CenterText("ab", INT32_MAX, false).size(), 255u);
  // The text starts highlighted, which allows MarkupCut one character more than asked; with
  // INT32_MAX that sum must not wrap to a negative count.
  EXPECT_EQ(MarkupCut("~abc", 1, INT32_MAX).str(), "~abc");
}

TEST_F(StrNumTest, PrecisionStartsAtOneTenThousandth) {
  // Moved off its start value first, so that the check below proves StrNumStart sets it and does
  // not just find it unchanged.
  StrNum().precision = 1;
  StrNumStart();
  EXPECT_EQ(StrNum().precision, 0.0001);
}

// ---- NumToStr, ZeroPadNum, HexWord, CenterText ------------------------------------------

struct NumCase {
  double value;
  int width;
  std::string expected;
};

std::ostream& operator<<(std::ostream& os, const NumCase& c) {
  return os << "(" << c.value << ", " << c.width << ") -> \"" << c.expected << "\"";
}

// No session is booted here: NumToStr depends on its arguments alone, and the precision has no
// effect on it.
class NumToStrTable : public ::testing::TestWithParam<NumCase> {};
TEST_P(NumToStrTable, Formats) {
  EXPECT_EQ(NumToStr(GetParam().value, GetParam().width).str(), GetParam().expected);
}
// Values are rounded to whole numbers, halves away from zero: 2.5 gives 3 and -2.5 gives -3. Width
// is a minimum, so 1001 in width 3 is not cut, and a negative width adds no blanks. kNoValue gets
// no dashes here; its digits are printed in full, well past the 32-bit range.
INSTANTIATE_TEST_SUITE_P(Cases, NumToStrTable,
                         ::testing::Values(NumCase{203, 3, "203"}, NumCase{7, 3, "  7"},
                                           NumCase{1001, 3, "1001"}, NumCase{7, 0, "7"},
                                           NumCase{7, 1, "7"}, NumCase{7, -3, "7"},
                                           NumCase{-5, 4, "  -5"}, NumCase{2.5, 0, "3"},
                                           NumCase{-2.5, 0, "-3"}, NumCase{2.4, 2, " 2"},
                                           NumCase{-0.4, 3, "  0"},  // no "-0"
                                           NumCase{65520, 6, " 65520"},
                                           NumCase{-2147483648.0, 0, "-2147483648"},
                                           NumCase{kNoValue, 0, "6543210987602837504"}));

// Whole numbers of every size come out as printf writes them, on both sides of 2^63.
TEST(NumToStr, MatchesPrintfAtEveryMagnitude) {
  std::vector<double> values = {0x1p63, -0x1p63, std::nextafter(0x1p63, 0.0), -std::nextafter(0x1p63, 0.0),
                                1e19, -1e300, 9007199254740993.0, 0.5, -0.5, 1.5, -1.5};
  uint64_t seed = 12345;
  for (int i = 0; i < 3000; ++i) {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    const int exponent = static_cast<int>(seed >> 58) - 2;  // -2 .. 61
    const double mantissa = static_cast<double>(seed >> 11) / static_cast<double>(1ull << 53);
    values.push_back((seed & 1 ? -1 : 1) * std::ldexp(1 + mantissa, exponent));
  }
  for (const double v : values) {
    double r = std::round(v);
    if (r == 0) r = 0;
    char want[400];
    std::snprintf(want, sizeof want, "%.0f", r);
    const std::string text = std::string(want).substr(0, ShortString::kMax);  // as a string holds it
    EXPECT_EQ(NumToStr(v, 0).str(), text) << v;
    EXPECT_EQ(NumToStr(v, 30).str(), std::string(30 - std::min<std::size_t>(30, text.size()), ' ') + text) << v;
  }
}

class ZeroPadTable : public ::testing::TestWithParam<NumCase> {};
TEST_P(ZeroPadTable, Formats) {
  EXPECT_EQ(ZeroPadNum(GetParam().value, GetParam().width).str(), GetParam().expected);
}
// The padding blanks become zeros where they stand, in front of the sign: -5 in width 4 is first "
// -5" and then "00-5".
INSTANTIATE_TEST_SUITE_P(Cases, ZeroPadTable,
                         ::testing::Values(NumCase{5, 2, "05"}, NumCase{1995, 4, "1995"},
                                           NumCase{7, 3, "007"}, NumCase{123, 2, "123"},
                                           NumCase{0, 2, "00"}, NumCase{9, 1, "9"},
                                           NumCase{-5, 4, "00-5"}));  // every blank, as said

TEST(HexWord, FourUpperCaseDigits) {
  const std::pair<uint16_t, std::string> cases[] = {
      {0, "0000"}, {0x0A2F, "0A2F"}, {0xFFFF, "FFFF"}, {0x1234, "1234"}, {0x00B0, "00B0"}};
  for (const auto& [value, text] : cases) EXPECT_EQ(HexWord(value).str(), text) << value;
}

// When the spare room is odd, the extra blank goes to the right: "abc" in 6 has one before and two
// after. Text longer than the width stays whole unless clip is set, and with clip a width of 0
// leaves nothing.
TEST(CenterText, Table) {
  struct Case {
    const char* s;
    int width;
    bool clip;
    std::string expected;
  } cases[] = {
      {"ab", 6, false, "  ab  "},    {"abc", 6, false, " abc  "},
      {"abcdef", 4, false, "abcdef"}, {"abcdef", 4, true, "abcd"},
      {"", 3, false, "   "},        {"ab", 0, true, ""},
      {"ab", 0, false, "ab"},       {"ab", -3, false, "ab"},
      {"abc", 3, true, "abc"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CenterText(c.s, c.width, c.clip).str(), c.expected)
        << '"' << c.s << "\" " << c.width << ' ' << c.clip;
}

// ---- Trimming, case, code pages --------------------------------------------------------

TEST(Trim, BlankSetOnly) {
  // The set is blank, tab, CR and LF; unlike isspace it leaves out vertical tab and form feed. The
  // literals with \xFF are split in two because a hex escape would otherwise take the following
  // "a" as one more digit.
  struct Case {
    std::string s, left, right, both;
  } cases[] = {
      {" \t\r\nab c \t\r\n", "ab c \t\r\n", " \t\r\nab c", "ab c"},
      {"abc", "abc", "abc", "abc"},
      {" \t ", "", "", ""},
      {"", "", "", ""},
      {"\xFF" "a\xFF", "\xFF" "a\xFF", "\xFF" "a\xFF", "\xFF" "a\xFF"},  // CP866 no-break space stays
      {"\va\f", "\va\f", "\va\f", "\va\f"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(TrimLeft(c.s).str(), c.left);
    EXPECT_EQ(TrimRight(c.s).str(), c.right);
    EXPECT_EQ(Trim(c.s).str(), c.both);
  }
}

// The CP866 byte of a code point; the byte itself when the code page lacks it.
uint8_t ByteOf(char32_t u, uint8_t fallback) {
  int b = pc::UnicodeToCp866(u);
  return b < 0 ? fallback : static_cast<uint8_t>(b);
}

// Case pairs by Unicode: Latin a-z and the 32 Cyrillic letters а-я; ё and the rest stay.
TEST(CaseConversion, EveryByteAgainstUnicode) {
  // An int counter is needed, since a uint8_t would wrap from 255 to 0 and the loop would not end.
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<uint8_t>(b);
    const char32_t u = pc::Cp866ToUnicode(byte);
    uint8_t upper = byte, lower = byte;
    // In Unicode both alphabets have their cases 20h apart. In CP866 the small Cyrillic letters
    // lie in two separate runs, at A0h and at E0h, so one byte offset would not do; the way
    // through Unicode avoids that.
    if ((u >= U'a' && u <= U'z') || (u >= 0x0430 && u <= 0x044F)) upper = ByteOf(u - 0x20, byte);
    if ((u >= U'A' && u <= U'Z') || (u >= 0x0410 && u <= 0x042F)) lower = ByteOf(u + 0x20, byte);
    EXPECT_EQ(UpCaseChar(byte), upper) << "byte " << b;
    EXPECT_EQ(LowCaseChar(byte), lower) << "byte " << b;
  }
  EXPECT_EQ(UpCaseChar(0xF1), 0xF1);  // ё is not touched
  EXPECT_EQ(LowCaseChar(0xF0), 0xF0);
}

TEST(CaseConversion, Strings) {
  EXPECT_EQ(UpCaseStr("Привет, world ёЁ"_cp), "ПРИВЕТ, WORLD ёЁ"_cp);
  EXPECT_EQ(LowCaseStr("ПРИВЕТ, WORLD ёЁ"_cp), "привет, world ёЁ"_cp);
  EXPECT_EQ(UpCaseStr("").str(), "");
}

TEST(ConvertCodePage, EveryByteBothWays) {
  for (int b = 0; b < 256; ++b) {
    const auto byte = static_cast<uint8_t>(b);
    const std::string in(1, static_cast<char>(byte));
    // Windows-1251 holds А..я at C0h..FFh in Unicode order.
    const char32_t u = pc::Cp866ToUnicode(byte);
    uint8_t toWin = byte;
    // А, U+0410, gives C0h, and я, U+044F, gives C0h + 3Fh = FFh. Other bytes are expected back
    // unchanged.
    if (u >= 0x0410 && u <= 0x044F) toWin = static_cast<uint8_t>(0xC0 + (u - 0x0410));
    uint8_t toDos = byte;
    if (byte >= 0xC0) toDos = ByteOf(0x0410 + (byte - 0xC0), byte);
    // A one-way case: the single byte becomes "#", and converting "#" to Windows does not bring
    // B9h back.
    if (byte == 0xB9) toDos = '#';  // the numero sign
    EXPECT_EQ(ConvertCodePage(in, kToWindows).byte(0), toWin) << "byte " << b;
    EXPECT_EQ(ConvertCodePage(in, kToDos).byte(0), toDos) << "byte " << b;
    // A direction that is neither of the two constants returns the text as it was.
    EXPECT_EQ(ConvertCodePage(in, 3).byte(0), byte) << "byte " << b;
  }
  // The way there and back holds for letters, not for any byte: C0h in CP866, a box corner, passes
  // the first step unchanged and the second step then reads it as А.
  EXPECT_EQ(ConvertCodePage(ConvertCodePage("Проверка"_cp, kToWindows), kToDos), "Проверка"_cp);
}

// ---- Words and the command line ---------------------------------------------------------

TEST(GetWord, Table) {
  // Leading, doubled and trailing delimiters are there to show that they yield no empty words:
  // "cd" is word 2 although two blanks precede it.
  const std::string s = "  ab  cd\tef ";
  struct Case {
    int n;
    std::string word;
    int after;
  } cases[] = {{1, "ab", 1}, {2, "cd", 2}, {3, "ef", 3}, {4, "", -1}, {0, "", -1}, {-2, "", -1}};
  for (const Case& c : cases) {
    // GetWord takes the word number by reference and overwrites it with -1 when there is no such
    // word, so a copy is passed and the row keeps its own number for the message.
    int n = c.n;
    EXPECT_EQ(GetWord(kWordDelims, s, n).str(), c.word) << c.n;
    EXPECT_EQ(n, c.after) << c.n;
  }
  int n = 1;
  EXPECT_EQ(GetWord(kWordDelims, "", n).str(), "");
  EXPECT_EQ(n, -1);
  n = 2;
  EXPECT_EQ(GetWord(",;", "a,b;;c", n).str(), "b");
}

// Each parameter gets one blank in front, and the bounds between them are lost: "b c" can no
// longer be told from two parameters.
TEST_F(StrNumTest, CommandLineTextPrefixesEveryParameter) {
  EXPECT_EQ(CommandLineText().str(), "");
  SetCommandLineParams({"/a", "b c"});
  EXPECT_EQ(CommandLineText().str(), " /a b c");
}

// The program name in argv[0] is left out, and the UTF-8 arguments are converted, so "/ф" becomes
// two bytes. StrNumStart then empties the command line again.
TEST_F(StrNumTest, CommandLineFromMainArgumentsIsCp866) {
  const char* argv[] = {"/usr/bin/oporplan", "/cc3", "/ф"};
  SetCommandLine(3, argv);
  EXPECT_EQ(CommandLineText(), " /cc3 /ф"_cp);
  EXPECT_TRUE(HasSwitch("/Ф"_cp));
  StrNumStart();
  EXPECT_EQ(CommandLineText().str(), "");
}

// A switch must equal a whole word, so "/HIGH" and "/HI2" do not turn on "/HI". Case is ignored,
// Cyrillic included, and blanks around the asked switch are dropped. An empty switch is never on.
TEST_F(StrNumTest, HasSwitchOnGivenCommandLines) {
  struct Case {
    std::vector<ShortString> line;
    std::string sw;
    bool on;
  } cases[] = {
      {{"/hi"}, "/HI", true},
      {{"/HIGH"}, "/HI", false},
      {{"/x", "/PC"}, "/pc", true},
      {{"/x", "/PC"}, "  /Pc\t", true},
      {{"/HI2"}, "/HI", false},
      {{"a b"}, "b", true},  // a parameter with a blank gives two words
      {{"/pc"}, "", false},
      {{}, "/PC", false},
      {{"/дд"_cp}, std::string("/ДД"_cp), true},
  };
  for (const Case& c : cases) {
    SetCommandLineParams(c.line);
    EXPECT_EQ(HasSwitch(c.sw), c.on) << "switch \"" << c.sw << "\" on" << CommandLineText().str();
  }
}

// The value comes back in upper case, as "/ccabc" giving "ABC" shows. An empty result means either
// that the switch has no value or that it is absent; HasSwitch can tell the two apart.
TEST_F(StrNumTest, SwitchValueIsTheRestOfTheFirstMatchingWord) {
  struct Case {
    std::vector<ShortString> line;
    std::string prefix, value;
  } cases[] = {
      {{"/x", "/CC12", "/cc3"}, "/cc", "12"},
      {{"/ccabc"}, "/CC", "ABC"},
      {{"/cc"}, "/CC", ""},
      {{"/x"}, "/CC", ""},
      {{"/C5", "/CC7"}, "/C", "5"},
      {{}, "/CC", ""},
  };
  for (const Case& c : cases) {
    SetCommandLineParams(c.line);
    EXPECT_EQ(SwitchValue(c.prefix).str(), c.value) << c.prefix << " in" << CommandLineText().str();
  }
}

// ---- Markup and hot keys ----------------------------------------------------------------

TEST(MarkupCut, Table) {
  // first counts visible characters from 1, while count takes in the "~" marks. In "a~b~c" from 2
  // for 2, the cut falls at the highlighted "b": a "~" is put in front, the limit grows from 2 to
  // 3, and "~b~" results. A first of 0 acts like 1.
  struct Case {
    std::string s;
    int first, count;
    std::string expected;
  } cases[] = {
      {"~ab~cd", 2, 10, "~b~cd"},  // highlight on at the cut: reopened, one more allowed
      {"~ab~cd", 4, 10, "d"},
      {"~ab~cd", 1, 3, "~ab~"},
      {"~ab~", 1, 1, "~a"},
      {"a~b~c", 2, 2, "~b~"},
      {"abc", 1, 2, "ab"},
      {"abc", 0, 2, "ab"},
      {"abc", 5, 3, ""},
      {"ab~cd~", 2, 0, ""},
      {"~a", 1, 0, ""},
      {"ab~~c", 2, 10, "b~~c"},  // after the cut "~" counts like any character
      {"", 1, 5, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(MarkupCut(c.s, c.first, c.count).str(), c.expected)
        << '"' << c.s << "\" from " << c.first << " for " << c.count;
}

// The position is that of the hot character in the stripped text, from 1, with 0 for none. Just
// the first pair of marks is taken out: "a~b~c~d~" keeps "~d~". An empty pair or a lone mark is
// removed as well but gives no hot key.
TEST(StripHotkey, Table) {
  struct Case {
    std::string s, stripped;
    int pos;
  } cases[] = {
      {std::string("~Д~а"_cp), std::string("Да"_cp), 1},
      {std::string("Вы~х~од"_cp), std::string("Выход"_cp), 3},
      {"abc", "abc", 0},
      {"~abc", "abc", 0},
      {"a~b~c~d~", "abc~d~", 2},
      {"~~x", "x", 0},
  };
  for (const Case& c : cases) {
    // StripHotkey changes its argument in place, so it works on a copy.
    ShortString s(c.s);
    EXPECT_EQ(StripHotkey(s), c.pos) << c.s;
    EXPECT_EQ(s.str(), c.stripped) << c.s;
  }
  EXPECT_EQ(HotkeyChar("~Д~а"_cp), "Д"_cp[0]);
  EXPECT_EQ(HotkeyChar("Вы~х~од"_cp), "х"_cp[0]);
  EXPECT_EQ(HotkeyChar("abc"), '\0');
  EXPECT_EQ(HotkeyChar("~~x"), '\0');
}

// ---- Small helpers ----------------------------------------------------------------------

TEST(SmallHelpers, MinMaxFirstGreaterFlags) {
  EXPECT_EQ(MinInt(-3, 2), -3);
  EXPECT_EQ(MaxInt(-3, 2), 2);
  EXPECT_EQ(MinInt(INT32_MIN, INT32_MAX), INT32_MIN);
  struct Case {
    int32_t a, b, c, expected;
  } cases[] = {{5, 3, 9, 5}, {3, 5, 4, 5}, {3, 5, 9, 9}, {5, 5, 5, 5}, {1, 2, 2, 2}};
  // Not a maximum of three: 5, 3, 9 gives 5, because the first number already beats the second.
  // When it does not, as in 3, 5, 9, the larger of the other two is the answer.
  for (const Case& c : cases) EXPECT_EQ(FirstGreater(c.a, c.b, c.c), c.expected);
  // Each flag asked for must be set: 0110 fails against 1011 because one of its two bits is
  // missing. An empty mask asks for nothing and so holds.
  EXPECT_TRUE(HasFlags(0b1011, 0b0011));
  EXPECT_FALSE(HasFlags(0b1011, 0b0110));
  EXPECT_TRUE(HasFlags(0, 0));
  EXPECT_TRUE(HasFlags(0xFFFFFFFF, 0x80000000));
}

TEST(SmallHelpers, WrapIndex) {
  struct Case {
    int32_t pos, count, expected;
  } cases[] = {{1, 5, 1}, {5, 5, 5}, {6, 5, 1}, {12, 5, 2}, {-1, 5, -1}, {-6, 5, -1}, {3, 1, 1}};
  // Positions run from 1 to count, so 5 of 5 stays 5 and does not become 0. Negative positions
  // keep their sign as with C++ remainder: -6 by 5 gives -1, and the result is then no valid
  // index.
  for (const Case& c : cases) EXPECT_EQ(WrapIndex(c.pos, c.count), c.expected) << c.pos << ' ' << c.count;
  EXPECT_EQ(WrapIndex(7, 0), 7);  // no count: nothing to wrap by
}

TEST(SmallHelpers, WordSumAndLinearAddress) {
  // Words are read low byte first: 1, 0 is 1 and 2, 0 is 2.
  const uint8_t bytes[] = {1, 0, 2, 0, 0xFF, 0xFF, 7};
  EXPECT_EQ(WordSum(bytes, sizeof bytes), 1u + 2u + 0xFFFFu);  // the odd byte is left out
  EXPECT_EQ(WordSum(bytes, 0), 0u);
  EXPECT_EQ(LinearAddress(0xB800, 0), 0xB8000u);
  EXPECT_EQ(LinearAddress(0x1234, 0x0010), 0x12350u);
  EXPECT_EQ(LinearAddress(0x1000, 0xFFFF), 0x10000u);
}

// ---- The console -------------------------------------------------------------------------

class ConsoleTest : public support::SessionTest {
 protected:
  void SetUp() override { Boot(StringsOnly()); }
};

TEST_F(ConsoleTest, WriteConAndWriteLnConReachTheTextConsole) {
  const pc::ConsoleState& con = M().console.State();
  WriteCon("Итог: "_cp);
  // Columns count from 1 and the text is CP866, one byte a letter: six characters leave the cursor
  // at column 7.
  EXPECT_EQ(M().console.WhereX(), 7);
  WriteLnCon("5");
  EXPECT_EQ(M().console.WhereX(), 1);
  EXPECT_EQ(M().console.WhereY(), 2);
  WriteLnCon();
  EXPECT_EQ(M().console.WhereY(), 3);
  const std::string_view first = "Итог: 5"_cp;
  // The cells hold the screen row by row, so the first indexes are the top line. The cast matters
  // because a Cyrillic byte in a signed char would be negative and never equal the cell's value.
  for (std::size_t i = 0; i < first.size(); ++i)
    EXPECT_EQ(con.cells[i].ch, static_cast<uint8_t>(first[i])) << i;
  EXPECT_EQ(con.cells[first.size()].ch, ' ');
  // The host output is read only after the flush; it comes in UTF-8, while the cells above hold
  // CP866.
  M().console.Flush();
  EXPECT_NE(ConsoleOut().find("Итог: 5"), std::string::npos) << ConsoleOut();
}

// ---- 6-byte reals -----------------------------------------------------------------------

Real48 R(std::initializer_list<int> b) {
  // Zeroed first, so a shorter list leaves the rest at 0. The list must not be longer than six
  // bytes.
  Real48 r{};
  std::size_t i = 0;
  for (int v : b) r[i++] = static_cast<uint8_t>(v);
  return r;
}

// Byte 0 is the exponent with a bias of 129; the other five hold a 39-bit fraction, lowest byte
// first, with the leading 1 implied and the sign in the top bit of the last. For 5.0 the exponent
// is 83h, 131 - 129 = 2, and 20h in the last byte adds a quarter: 1.25 * 4.
TEST(Real48, KnownValues) {
  struct Case {
    Real48 bytes;
    double value;
  } cases[] = {
      {R({0x81, 0, 0, 0, 0, 0}), 1.0},
      {R({0x80, 0, 0, 0, 0, 0}), 0.5},
      {R({0x82, 0, 0, 0, 0, 0x80}), -2.0},
      {R({0x83, 0, 0, 0, 0, 0x20}), 5.0},  // 1.25 * 4
      {R({0x81, 1, 0, 0, 0, 0}), 1.0 + std::ldexp(1.0, -39)},
      {R({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}), std::ldexp(2.0 - std::ldexp(1.0, -39), 126)},
      {R({0x01, 0, 0, 0, 0, 0}), std::ldexp(1.0, -128)},
      {R({0, 0, 0, 0, 0, 0}), 0.0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Real48ToDouble(c.bytes), c.value);
    EXPECT_EQ(DoubleToReal48(c.value), c.bytes) << c.value;
  }
  // Kept out of the table because it works one way: the fraction and sign bytes are ignored here
  // and cannot come back from 0.0.
  EXPECT_EQ(Real48ToDouble(R({0, 0x12, 0x34, 0, 0, 0x80})), 0.0);  // exponent 0 is zero
  EXPECT_EQ(DoubleToReal48(-0.0), R({0, 0, 0, 0, 0, 0}));
}

TEST(Real48, EveryExponentAndSampleFractionsRoundTrip) {
  std::mt19937_64 rng(48);
  for (int e = 1; e <= 255; ++e) {
    for (int k = 0; k < 64; ++k) {
      // The first two samples are the ends of the range, fraction all zeros and all ones; the rest
      // are random. The fixed seed makes a failing sample come up again on the next run.
      uint64_t frac = k == 0 ? 0 : k == 1 ? (uint64_t{1} << 39) - 1 : rng() & ((uint64_t{1} << 39) - 1);
      Real48 r{};
      r[0] = static_cast<uint8_t>(e);
      // The fraction has 39 bits, so its last byte uses seven, and the top bit of r[5] stays free
      // for the sign set below.
      for (int i = 0; i < 5; ++i) r[static_cast<std::size_t>(i + 1)] = static_cast<uint8_t>(frac >> (8 * i));
      if (k % 2) r[5] |= 0x80;
      double d = Real48ToDouble(r);
      double expected = std::ldexp(1.0 + std::ldexp(static_cast<double>(frac), -39), e - 129);
      EXPECT_EQ(d, (k % 2) ? -expected : expected);
      // Starts as true so that the check proves DoubleToReal48 writes the flag on success too.
      bool overflow = true;
      EXPECT_EQ(DoubleToReal48(d, &overflow), r) << "e=" << e << " frac=" << frac;
      EXPECT_FALSE(overflow);
    }
  }
}

TEST(Real48, RoundingAndRange) {
  const double ulp = std::ldexp(1.0, -39);  // at 1.0
  EXPECT_EQ(Real48ToDouble(DoubleToReal48(1.0 + ulp / 2)), 1.0);              // tie to even
  // Halfway between 1 + ulp and 1 + 2 ulp: the even neighbour is the upper one here, while in the
  // line above it is the lower.
  EXPECT_EQ(Real48ToDouble(DoubleToReal48(1.0 + 3 * ulp / 2)), 1.0 + 2 * ulp);  // tie to even
  EXPECT_EQ(Real48ToDouble(DoubleToReal48(1.0 + ulp * 0.75)), 1.0 + ulp);
  EXPECT_EQ(Real48ToDouble(DoubleToReal48(2.0 - ulp / 4)), 2.0);  // carries into the exponent
  const double tenth = Real48ToDouble(DoubleToReal48(0.1));
  // 0.1 lies between 2^-4 and 2^-3, where neighbouring values are 2^-43 apart, so rounding to the
  // nearest is off by 2^-44 at most.
  EXPECT_LE(std::fabs(tenth - 0.1), std::ldexp(1.0, -44));
  EXPECT_EQ(DoubleToReal48(tenth), DoubleToReal48(0.1));

  bool overflow = false;
  // Too large a value becomes the largest one of the same sign, and the flag tells.
  EXPECT_EQ(DoubleToReal48(1e39, &overflow), R({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}));
  EXPECT_TRUE(overflow);
  EXPECT_EQ(DoubleToReal48(-INFINITY, &overflow), R({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}));
  EXPECT_TRUE(overflow);
  // Below the smallest value, 2^-128 or about 2.9e-39, the result is zero. That is not reported as
  // overflow, and the flag left true by the line before is cleared.
  EXPECT_EQ(DoubleToReal48(1e-40, &overflow), R({0, 0, 0, 0, 0, 0}));
  EXPECT_FALSE(overflow);
}

}  // namespace
