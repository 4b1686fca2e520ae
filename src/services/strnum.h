#pragma once
// Strings and numbers: the number formats seen on screen, in the INI file and in the error
// log, CP866 text helpers, the command line, and the 6-byte real of the help image.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "services/shortstr.h"

// Character sets are given as the characters they hold.
inline constexpr std::string_view kBlankSet = "\t\n\r ";  // trimming
inline constexpr std::string_view kWordDelims = "\t ";    // command-line words
inline constexpr std::string_view kHexDigits = "0123456789ABCDEF";

// Stands for "no value"; FormatReal shows anything within 1E8 of it (either sign) as a dash.
inline constexpr double kNoValue = 6543210987602837504.0;

struct StrNumState {
  double precision = 0.0001;           // decides how many decimals FormatReal shows
  std::vector<ShortString> params;     // the program's command-line parameters, CP866
};

StrNumState& StrNum();
// Values at load; the command line stays empty until set.
void StrNumStart();

// The command line. From main's arguments (UTF-8 on the host); argv[0] is the program.
void SetCommandLine(int argc, const char* const* argv);
// Parameters already in CP866 (tests).
void SetCommandLineParams(std::vector<ShortString> params);

// Numbers to text.
ShortString NumToStr(double number, int width);
ShortString ZeroPadNum(double number, int width);
ShortString HexWord(uint16_t value);
ShortString FormatReal(double r, int width);
ShortString CenterText(std::string_view s, int width, bool clip);

// Text.
ShortString TrimLeft(std::string_view s);
ShortString TrimRight(std::string_view s);
ShortString Trim(std::string_view s);
// Trim's text as a part of s, without a copy (nor Trim's cut at 255 characters).
std::string_view TrimView(std::string_view s);
uint8_t UpCaseChar(uint8_t c);
uint8_t LowCaseChar(uint8_t c);
ShortString UpCaseStr(std::string_view s);
// Whether UpCaseStr(s) == upper, without making it.
bool EqualsUpCased(std::string_view s, std::string_view upper);
ShortString LowCaseStr(std::string_view s);
enum : int { kToWindows = 1, kToDos = 2 };
ShortString ConvertCodePage(std::string_view s, int direction);
// The n-th maximal run of characters not in delims; none: empty, and wordNo becomes -1.
ShortString GetWord(std::string_view delims, std::string_view s, int& wordNo);
ShortString CommandLineText();
bool HasSwitch(std::string_view sw);
ShortString SwitchValue(std::string_view prefix);
ShortString MarkupCut(std::string_view s, int firstColumn, int count);
int StripHotkey(ShortString& s);
char HotkeyChar(std::string_view s);

// Small helpers.
int32_t MinInt(int32_t a, int32_t b);
int32_t MaxInt(int32_t a, int32_t b);
int32_t FirstGreater(int32_t a, int32_t b, int32_t c);
bool HasFlags(uint32_t value, uint32_t mask);
int32_t WrapIndex(int32_t position, int32_t count);
uint32_t WordSum(const void* address, std::size_t size);
uint32_t LinearAddress(uint16_t segment, uint16_t offset);
void WriteCon(std::string_view s);
void WriteLnCon(std::string_view s = {});

// The 6-byte real: byte 0 the exponent (0 = zero), bytes 1..5 the fraction little-endian
// with the sign in bit 7 of byte 5. Every such value is exact in a double.
using Real48 = std::array<uint8_t, 6>;
double Real48ToDouble(const Real48& r);
// Rounds to the nearest real (ties to even). Magnitudes below the least real give zero;
// beyond the largest (and NaN) give the largest of that sign and set *overflow.
Real48 DoubleToReal48(double d, bool* overflow = nullptr);
