#pragma once
// CP866 <-> Unicode. The program speaks CP866; only the platform edges (terminal,
// window title, host file names, input script) convert.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// Unicode code points of CP866 bytes 0x80..0xFF.
inline constexpr std::array<char32_t, 128> kCp866High = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417, 0x0418, 0x0419, 0x041A,
    0x041B, 0x041C, 0x041D, 0x041E, 0x041F, 0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425,
    0x0426, 0x0427, 0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F, 0x0430,
    0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437, 0x0438, 0x0439, 0x043A, 0x043B,
    0x043C, 0x043D, 0x043E, 0x043F, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
    0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534,
    0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x0440, 0x0441, 0x0442,
    0x0443, 0x0444, 0x0445, 0x0446, 0x0447, 0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D,
    0x044E, 0x044F, 0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E, 0x00B0,
    0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0};

constexpr char32_t Cp866ToUnicode(uint8_t b) { return b < 0x80 ? b : kCp866High[b - 0x80]; }

// The pictures the screen shows for codes 0..31 (127 is U+2302).
inline constexpr std::array<char32_t, 32> kCp866Pictures = {
    0x0000, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9,
    0x2642, 0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7,
    0x25AC, 0x21A8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// What the screen shows for a byte: control codes as their pictures.
constexpr char32_t Cp866GlyphToUnicode(uint8_t b) {
  return b < 32 ? kCp866Pictures[b] : b == 127 ? 0x2302 : Cp866ToUnicode(b);
}

// The CP866 byte of a code point, or -1 when the code page has none.
constexpr int UnicodeToCp866(char32_t u) {
  if (u < 0x80) return static_cast<int>(u);
  // The Russian letters, nearly every other character of the program's texts, lie in two runs.
  if (u >= 0x0410 && u <= 0x043F) return static_cast<int>(0x80 + (u - 0x0410));
  if (u >= 0x0440 && u <= 0x044F) return static_cast<int>(0xE0 + (u - 0x0440));
  for (int i = 0; i < 128; ++i)
    if (kCp866High[i] == u) return 0x80 + i;
  return -1;
}

constexpr bool RunsMatchTable() {
  for (int b = 0x80; b <= 0xFF; ++b)
    if (UnicodeToCp866(kCp866High[b - 0x80]) != b) return false;
  return true;
}
static_assert(RunsMatchTable());

// Decodes one UTF-8 sequence at s[i]; advances i. Malformed bytes decode as U+FFFD.
constexpr char32_t DecodeUtf8(std::string_view s, std::size_t& i) {
  auto b = static_cast<uint8_t>(s[i++]);
  if (b < 0x80) return b;
  int extra = b >= 0xF0 ? 3 : b >= 0xE0 ? 2 : b >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFD;
  char32_t u = b & (0x3F >> extra);
  for (int k = 0; k < extra; ++k) {
    if (i >= s.size() || (static_cast<uint8_t>(s[i]) & 0xC0) != 0x80) return 0xFFFD;
    u = (u << 6) | (static_cast<uint8_t>(s[i++]) & 0x3F);
  }
  return u;
}

// Characters without a CP866 form become '?'.
std::string Utf8ToCp866(std::string_view utf8);
// The same with `missing` for them, counted in missingCount.
std::string Utf8ToCp866(std::string_view utf8, char missing, int& missingCount);
// Well-formed UTF-8: no stray or missing continuation bytes, no overlong forms, no
// surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view s);
std::string Cp866ToUtf8(std::string_view cp866);
// The same with control codes shown as their pictures (what the screen shows).
std::string Cp866GlyphsToUtf8(std::string_view cp866);

}  // namespace pc
