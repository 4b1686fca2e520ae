#include "platform/cp866.h"

namespace pc {

std::string Utf8ToCp866(std::string_view utf8) {
  std::string out;
  out.reserve(utf8.size());
  for (std::size_t i = 0; i < utf8.size();) {
    int b = UnicodeToCp866(DecodeUtf8(utf8, i));
    out.push_back(static_cast<char>(b < 0 ? '?' : b));
  }
  return out;
}

namespace {

std::string ToUtf8(std::string_view cp866, char32_t (*map)(uint8_t)) {
  std::string out;
  out.reserve(cp866.size() * 2);
  for (char c : cp866) {
    char32_t u = map(static_cast<uint8_t>(c));
    if (u < 0x80) {
      out.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (u >> 6)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xE0 | (u >> 12)));
      out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
  }
  return out;
}

char32_t Plain(uint8_t b) { return Cp866ToUnicode(b); }
char32_t Glyph(uint8_t b) { return Cp866GlyphToUnicode(b); }

}  // namespace

std::string Cp866ToUtf8(std::string_view cp866) { return ToUtf8(cp866, Plain); }
std::string Cp866GlyphsToUtf8(std::string_view cp866) { return ToUtf8(cp866, Glyph); }

}  // namespace pc
