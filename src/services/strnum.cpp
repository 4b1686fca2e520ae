/*
 * Formats numbers as text, trims, recodes and cuts CP866 strings, searches the command line and
 * converts 6-byte reals. The session's state holds what calls share: the parameters, which must be
 * set before switches are looked up, and the precision that steers FormatReal. FormatReal works on
 * the exact decimal digits of its number, rounds them as text, and lays them out in fixed or
 * exponent form. Switch lookups join the parameters into one line and split it again with GetWord.
 */
#include "services/strnum.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/machine.h"
#include "services/servicespart.h"

StrNumState& StrNum() { return Current<ServicesPart>().strNum; }

void StrNumStart() { StrNum() = StrNumState{}; }

void SetCommandLine(int argc, const char* const* argv) {
  std::vector<ShortString> params;
  for (int i = 1; i < argc; ++i) params.emplace_back(pc::Utf8ToCp866(argv[i]));
  StrNum().params = std::move(params);
}

void SetCommandLineParams(std::vector<ShortString> params) { StrNum().params = std::move(params); }

namespace {

// Beyond any text's length; keeps the width arithmetic clear of overflow.
constexpr int kWidthLimit = 1000;

bool InSet(std::string_view set, char c) { return set.find(c) != std::string_view::npos; }

// The exact decimal expansion of |x| (finite): integer digits without leading zeros ("0"
// for none) and every fraction digit the binary value has.
struct Decimal {
  std::string whole;
  std::string frac;
};

// printf's fixed notation; a double has at most 309 integer digits.
std::string FixedText(double x, int decimals) {
  // The 320 extra characters cover a sign, 309 digits, the point and the terminator, so snprintf
  // never cuts the text.
  std::string text(static_cast<std::size_t>(decimals) + 320, '\0');
  int len = std::snprintf(text.data(), text.size(), "%.*f", decimals, x);
  text.resize(static_cast<std::size_t>(std::max(0, len)));
  return text;
}

Decimal ExactDecimal(double x) {
  x = std::fabs(x);
  int ex = 0;
  std::frexp(x, &ex);
  // x = M * 2^(ex - 53) with an integer M: 53 - ex fraction bits need as many digits.
  int digits = x == 0 ? 0 : std::max(0, 53 - ex);
  std::string text = FixedText(x, digits);
  Decimal d;
  std::size_t dot = text.find('.');
  d.whole = text.substr(0, dot);
  if (dot != std::string::npos) d.frac = text.substr(dot + 1);
  return d;
}

// Adds one to a string of decimal digits.
void Increment(std::string& digits) {
  for (std::size_t i = digits.size(); i-- > 0;) {
    if (digits[i] != '9') {
      ++digits[i];
      return;
    }
    digits[i] = '0';
  }
  // Reached when every digit was 9 or there were none: "99" becomes "100", and an empty string
  // becomes "1".
  digits.insert(digits.begin(), '1');
}

// Rounds digits (a fraction, or significant digits) to keep places, half away from zero;
// true when the rounding carried out of the kept places.
bool RoundDigits(std::string& digits, std::size_t keep) {
  // The digits are exact, so the first dropped one decides alone. "996" kept to 2 places grows to
  // "100", so "00" is left and the carry is reported. With keep 0 the empty string grows to "1",
  // which is a carry as well.
  bool up = digits.size() > keep && digits[keep] >= '5';
  digits.resize(keep, '0');
  if (!up) return false;
  Increment(digits);
  if (digits.size() > keep) {  // all nines
    digits.assign(keep, '0');
    return true;
  }
  return false;
}

ShortString NoValueText(int width) {
  int w = std::abs(width);
  // Width 7 gives 3 blanks, a dash and 3 blanks; width 8 needs two dashes to fill the field
  // evenly.
  ShortString half(static_cast<std::size_t>(std::max(0, (w - 1) / 2)), ' ');
  return half + ((w % 2 != 0) ? "-" : "--") + half;
}

ShortString ExponentForm(double r, int decimals) {
  Decimal d = ExactDecimal(r);
  std::string sig;
  int exp10 = 0;
  if (d.whole != "0") {
    sig = d.whole + d.frac;
    exp10 = static_cast<int>(d.whole.size()) - 1;
  } else {
    std::size_t j = d.frac.find_first_not_of('0');
    if (j == std::string::npos) {
      sig.assign(1, '0');  // not = "0": GCC 12 -O2 with sanitizers sees a false overlap
    } else {
      sig = d.frac.substr(j);
      // 0.03125 has its first non-zero digit at j = 1, so the digits are 3125 and the exponent is
      // -2.
      exp10 = -static_cast<int>(j) - 1;
    }
  }
  // A carry leaves only zeros behind: 9.96 to one decimal becomes 1.0, with the exponent raised
  // from 0 to 1.
  if (RoundDigits(sig, static_cast<std::size_t>(decimals) + 1)) {
    sig.assign(static_cast<std::size_t>(decimals) + 1, '0');
    sig[0] = '1';
    ++exp10;
  }
  char expText[16];
  std::snprintf(expText, sizeof expText, "%02d", std::abs(exp10));
  std::string e = expText;
  if (e.size() > 1 && e[0] == '0') e.erase(0, 1);
  ShortString out(r < 0 ? "-" : " ");
  out += sig.substr(0, 1);
  out += ".";
  out += sig.substr(1);
  out += "E";
  out += exp10 < 0 ? "-" : "+";
  out += e;
  return out;
}

// Positive widths align to the right, negative ones to the left; text longer than the width is
// returned whole.
ShortString PadTo(ShortString s, int width) {
  std::size_t w = static_cast<std::size_t>(std::abs(width));
  if (s.size() >= w) return s;
  ShortString fill(w - s.size(), ' ');
  return width > 0 ? fill + s.view() : s + fill.view();
}

}  // namespace

ShortString NumToStr(double number, int width) {
  double v = std::round(number);
  if (v == 0) v = 0;  // no "-0"
  // A whole number that fits 64 bits is its integer's digits, as printf would give them.
  ShortString s;
  // The comparison is strict because 2^63 is one past the largest int64_t, where the cast would be
  // undefined.
  if (std::fabs(v) < 0x1p63) {
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, static_cast<int64_t>(v)).ptr;
    s = ShortString(std::string_view(digits, static_cast<std::size_t>(end - digits)));
  } else {
    s = ShortString(FixedText(v, 0));
  }
  if (width > 1 && s.size() < static_cast<std::size_t>(width))
    s = ShortString(static_cast<std::size_t>(width) - s.size(), ' ') + s.view();
  return s;
}

ShortString ZeroPadNum(double number, int width) {
  ShortString s = NumToStr(number, width);
  for (std::size_t i = 0; i < s.size(); ++i)
    if (s[i] == ' ') s[i] = '0';
  return s;
}

ShortString HexWord(uint16_t value) {
  ShortString s;
  for (int shift = 12; shift >= 0; shift -= 4) s += kHexDigits[(value >> shift) & 0xF];
  return s;
}

ShortString FormatReal(double r, int width) {
  width = std::clamp(width, -kWidthLimit, kWidthLimit);
  if (!std::isfinite(r) || std::fabs(std::fabs(r) - kNoValue) <= 1e8) return NoValueText(width);
  const int w = std::abs(width);
  const bool negative = r < 0;
  Decimal d = ExactDecimal(r);
  const int n = static_cast<int>(d.whole.size()) + (negative ? 1 : 0);

  ShortString out;
  if (n > w) {
    // Seven places go to the sign, first digit, point, E, exponent sign and two exponent digits:
    // 1234567890123456 at width 12 keeps 5 decimals and gives " 1.23457E+15".
    out = ExponentForm(r, std::clamp(w - 7, 1, 10));
  } else {
    // As many decimals as the room allows, but no more than Precision asks for.
    const int room = std::max(0, w - n - 1);
    int q = 0;
    // Decimals are added until a unit of the last one is no larger than |r| * precision. With
    // 0.0001, 3.14159 gives about 0.000314, which needs four factors of ten to reach 1, so it
    // shows as 3.1416.
    const double scaled = std::fabs(r) * StrNum().precision;
    if (r != 0) {
      double p10 = 1;
      while (q < room && scaled * p10 < 1) {
        ++q;
        p10 *= 10;
      }
    }
    std::string whole = d.whole;
    std::string frac = d.frac;
    // A carry out of the fraction goes to the whole part: 9.99996 to 4 decimals becomes 10 and
    // 0000, and the zeros are stripped below.
    if (RoundDigits(frac, static_cast<std::size_t>(q))) Increment(whole);
    // What rounds to zero has no sign: never "-0".
    const bool zero = whole.find_first_not_of('0') == std::string::npos &&
                      frac.find_first_not_of('0') == std::string::npos;
    std::string sign = negative && !zero ? "-" : "";
    out = ShortString(sign + whole);
    // Only a dropped minus sign makes the text shorter than n; the blank takes its place.
    if (out.size() < static_cast<std::size_t>(n))
      out = ShortString(static_cast<std::size_t>(n) - out.size(), ' ') + out.view();
    if (q > 0) out += "." + frac;
    // Strips trailing zeros and then the point itself. It stops once the point is gone, so the
    // zeros of a whole number such as 100 survive.
    while (out.find('.') != std::string::npos && !out.empty()) {
      char last = out[out.size() - 1];
      if (last != ' ' && last != '.' && last != '0') break;
      out.resize(out.size() - 1);
    }
  }
  while (out.size() > 1 && out[0] == '0' && out[1] == '0') out.erase(0, 1);
  return PadTo(out, width);
}

ShortString CenterText(std::string_view s, int width, bool clip) {
  width = std::clamp(width, -kWidthLimit, kWidthLimit);
  int used = static_cast<int>(s.size());
  if (clip && used > width) used = std::max(0, width);
  int total = std::max(used, width);
  ShortString out(static_cast<std::size_t>(std::max(0, total)), ' ');
  // An odd remainder goes to the right: 4 characters in width 7 start after 1 blank and leave 2
  // behind them.
  int start = std::max(0, (width - used) / 2);
  for (int i = 0; i < used && start + i < static_cast<int>(out.size()); ++i)
    out[static_cast<std::size_t>(start + i)] = s[static_cast<std::size_t>(i)];
  return out;
}

ShortString TrimLeft(std::string_view s) {
  std::size_t i = 0;
  while (i < s.size() && InSet(kBlankSet, s[i])) ++i;
  return ShortString(s.substr(i));
}

ShortString TrimRight(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && InSet(kBlankSet, s[n - 1])) --n;
  return ShortString(s.substr(0, n));
}

ShortString Trim(std::string_view s) { return TrimLeft(TrimRight(s)); }

std::string_view TrimView(std::string_view s) {
  std::size_t n = s.size();
  while (n > 0 && InSet(kBlankSet, s[n - 1])) --n;
  std::size_t i = 0;
  while (i < n && InSet(kBlankSet, s[i])) ++i;
  return s.substr(i, n - i);
}

uint8_t UpCaseChar(uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 0x20);
  // CP866 keeps lower-case Cyrillic in two blocks, each with its own distance to the capitals:
  // 0xA5 becomes 0x85, but 0xE5 becomes 0x95. 0xF1 lies in neither block and passes unchanged.
  if (c >= 0xA0 && c <= 0xAF) return static_cast<uint8_t>(c - 0x20);
  if (c >= 0xE0 && c <= 0xEF) return static_cast<uint8_t>(c - 0x50);
  return c;
}

uint8_t LowCaseChar(uint8_t c) {
  if (c >= 'A' && c <= 'Z') return static_cast<uint8_t>(c + 0x20);
  if (c >= 0x80 && c <= 0x8F) return static_cast<uint8_t>(c + 0x20);
  if (c >= 0x90 && c <= 0x9F) return static_cast<uint8_t>(c + 0x50);
  return c;
}

ShortString UpCaseStr(std::string_view s) {
  ShortString out(s);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(UpCaseChar(out.byte(i)));
  return out;
}

bool EqualsUpCased(std::string_view s, std::string_view upper) {
  // UpCaseStr would cut s to kMax characters, so the same cut is made here before the lengths are
  // compared.
  s = s.substr(0, std::min(s.size(), ShortString::kMax));
  if (s.size() != upper.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (UpCaseChar(static_cast<uint8_t>(s[i])) != static_cast<uint8_t>(upper[i])) return false;
  return true;
}

ShortString LowCaseStr(std::string_view s) {
  ShortString out(s);
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = static_cast<char>(LowCaseChar(out.byte(i)));
  return out;
}

ShortString ConvertCodePage(std::string_view s, int direction) {
  ShortString out(s);
  for (std::size_t i = 0; i < out.size(); ++i) {
    uint8_t c = out.byte(i);
    if (direction == kToWindows) {
      // CP866 splits the Cyrillic letters around its box-drawing characters, while Windows-1251
      // has them in one run: 0x80 goes to 0xC0 and 0xE0 to 0xF0. The box-drawing bytes pass
      // unchanged.
      if (c >= 0x80 && c <= 0xAF) c = static_cast<uint8_t>(c + 0x40);
      else if (c >= 0xE0 && c <= 0xEF) c = static_cast<uint8_t>(c + 0x10);
    } else if (direction == kToDos) {
      if (c >= 0xC0 && c <= 0xEF) c = static_cast<uint8_t>(c - 0x40);
      else if (c >= 0xF0) c = static_cast<uint8_t>(c - 0x10);
      else if (c == 0xB9) c = '#';
    }
    out[i] = static_cast<char>(c);
  }
  return out;
}

ShortString GetWord(std::string_view delims, std::string_view s, int& wordNo) {
  int k = 0;
  std::size_t i = 0;
  // A wordNo below 1 skips the loop and ends as -1. In " a  bc" word 2 is "bc", and wordNo stays
  // 2.
  while (wordNo >= 1 && i < s.size()) {
    while (i < s.size() && InSet(delims, s[i])) ++i;
    if (i >= s.size()) break;
    std::size_t start = i;
    while (i < s.size() && !InSet(delims, s[i])) ++i;
    if (++k == wordNo) return ShortString(s.substr(start, i - start));
  }
  wordNo = -1;
  return {};
}

ShortString CommandLineText() {
  ShortString out;
  for (const ShortString& p : StrNum().params) {
    out += ' ';
    out += p.view();
  }
  return out;
}

bool HasSwitch(std::string_view sw) {
  const ShortString want = UpCaseStr(Trim(sw));
  const ShortString line = UpCaseStr(CommandLineText());
  for (int n = 1;; ++n) {
    // GetWord overwrites its argument with -1 past the last word, so it gets a copy, and that -1
    // ends the search.
    int k = n;
    ShortString word = GetWord(kWordDelims, line.view(), k);
    if (k < 0) return false;
    if (Trim(word.view()) == want) return true;
  }
}

ShortString SwitchValue(std::string_view prefix) {
  const ShortString want = UpCaseStr(prefix);
  // The line itself is upper-cased, so the value comes back in capitals: prefix "/l=" with
  // parameter "/L=ru" gives "RU". A prefix with nothing after it gives the same empty result as no
  // match.
  const ShortString line = UpCaseStr(CommandLineText());
  for (int n = 1;; ++n) {
    int k = n;
    ShortString word = GetWord(kWordDelims, line.view(), k);
    if (k < 0) return {};
    if (word.view().substr(0, want.size()) == want.view()) return word.substr(want.size());
  }
}

ShortString MarkupCut(std::string_view s, int firstColumn, int count) {
  count = std::min(count, kWidthLimit);
  ShortString out;
  bool highlight = false;
  bool taking = false;
  int column = 0;
  int limit = count;
  int taken = 0;
  for (char c : s) {
    if (!taking) {
      if (c == '~') {
        highlight = !highlight;
        continue;
      }
      if (++column < firstColumn) continue;
      taking = true;
      if (taken >= limit) break;
      if (highlight) {  // keep the highlight that was switched on before the cut
        out += '~';
        ++taken;
        // The added tilde must not use up the count: "a~bcd~" from column 3 with count 2 gives
        // "~cd". Tildes met later in the cut do count.
        ++limit;
      }
    } else if (taken >= limit) {
      break;
    }
    out += c;
    ++taken;
  }
  return out;
}

int StripHotkey(ShortString& s) {
  std::size_t first = s.find('~');
  if (first == std::string::npos) return 0;
  s.erase(first, 1);
  std::size_t second = s.find('~', first);
  if (second == std::string::npos) return 0;
  s.erase(second, 1);
  // With the first tilde already gone, the index of the second equals the 1-based position of the
  // character before it: "Sa~v~e" becomes "Save" and 3.
  return static_cast<int>(second);
}

char HotkeyChar(std::string_view s) {
  ShortString copy(s);
  int pos = StripHotkey(copy);
  return pos > 0 ? copy[static_cast<std::size_t>(pos - 1)] : '\0';
}

int32_t MinInt(int32_t a, int32_t b) { return a < b ? a : b; }
int32_t MaxInt(int32_t a, int32_t b) { return a > b ? a : b; }

// Not the largest of the three: c plays no part once a is above b, so 5, 3, 9 gives 5.
int32_t FirstGreater(int32_t a, int32_t b, int32_t c) {
  if (a > b) return a;
  if (b > c) return b;
  return c;
}

bool HasFlags(uint32_t value, uint32_t mask) { return (value & mask) == mask; }

int32_t WrapIndex(int32_t position, int32_t count) {
  if (position == 0 || count == 0) return position;  // no wrap defined; nothing to divide by
  // With count 5, position 7 gives 6 % 5 + 1 = 2. The 64-bit step keeps position - 1 from
  // overflowing at the least int32_t.
  return static_cast<int32_t>((static_cast<int64_t>(position) - 1) % count + 1);
}

uint32_t WordSum(const void* address, std::size_t size) {
  const auto* p = static_cast<const uint8_t*>(address);
  uint32_t sum = 0;
  // Words are read low byte first, and the loop condition leaves out an odd last byte.
  for (std::size_t i = 0; i + 1 < size; i += 2) sum += static_cast<uint32_t>(p[i] | (p[i + 1] << 8));
  return sum;
}

uint32_t LinearAddress(uint16_t segment, uint16_t offset) {
  // 0x1234:0x0010 gives 0x12350, while an offset of 0xFFFF counts as 0.
  return static_cast<uint32_t>(segment) * 16 + (offset == 0xFFFF ? 0u : offset);
}

void WriteCon(std::string_view s) { pc::PC().console.Write(s); }

void WriteLnCon(std::string_view s) { pc::PC().console.WriteLn(s); }

double Real48ToDouble(const Real48& r) {
  if (r[0] == 0) return 0.0;
  uint64_t frac = static_cast<uint64_t>(r[1]) | static_cast<uint64_t>(r[2]) << 8 |
                  static_cast<uint64_t>(r[3]) << 16 | static_cast<uint64_t>(r[4]) << 24 |
                  static_cast<uint64_t>(r[5] & 0x7F) << 32;
  // The stored fraction lacks its leading 1 bit, worth 2^39, which is put back here. 1.0 has
  // exponent 129 and fraction 0: 2^39 * 2^(0 - 39) = 1.
  double v = std::ldexp(static_cast<double>((uint64_t{1} << 39) | frac), r[0] - 129 - 39);
  return (r[5] & 0x80) ? -v : v;
}

Real48 DoubleToReal48(double d, bool* overflow) {
  Real48 out{};
  if (overflow) *overflow = false;
  const bool negative = std::signbit(d);
  uint64_t mant = 0;
  int e = 0;
  if (std::isnan(d) || std::isinf(d)) {
    e = 256;
  } else if (d != 0) {
    int ex = 0;
    double m = std::frexp(std::fabs(d), &ex);  // |d| = m * 2^ex, m in [0.5, 1)
    mant = static_cast<uint64_t>(std::nearbyint(std::ldexp(m, 40)));
    e = ex + 128;
    // Rounding can reach 2^40, one bit too many; halving it and raising the exponent keeps the
    // value. This precedes the range tests because they need the final exponent.
    if (mant == uint64_t{1} << 40) {
      mant >>= 1;
      ++e;
    }
    if (e < 1) return out;  // below the least real
  } else {
    return out;
  }
  if (e > 255) {
    if (overflow) *overflow = true;
    e = 255;
    mant = (uint64_t{1} << 40) - 1;
  }
  // mant is at least 2^39 here, so the subtraction cannot wrap. It leaves 39 bits, which keeps bit
  // 7 of byte 5 free for the sign.
  uint64_t frac = mant - (uint64_t{1} << 39);
  out[0] = static_cast<uint8_t>(e);
  for (int i = 0; i < 5; ++i) out[static_cast<std::size_t>(i + 1)] = static_cast<uint8_t>(frac >> (8 * i));
  if (negative) out[5] |= 0x80;
  return out;
}
