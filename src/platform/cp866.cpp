/*
 * Converts text between UTF-8 and CP866 in both directions and checks UTF-8 for well-formedness.
 * Going to CP866, each sequence is decoded and looked up through the header's functions, with a
 * substitute byte where there is no match. Going back, one encoder serves both public functions,
 * which differ only in the byte-to-code-point map they pass.
 */
#include "platform/cp866.h"

namespace pc {

std::string Utf8ToCp866(std::string_view utf8) {
  int missing = 0;
  return Utf8ToCp866(utf8, '?', missing);
}

std::string Utf8ToCp866(std::string_view utf8, char missing, int& missingCount) {
  // Every sequence gives one byte, so the text never grows.
  std::string out(utf8.size(), '\0');
  std::size_t n = 0;
  missingCount = 0;
  for (std::size_t i = 0; i < utf8.size();) {
    if (static_cast<uint8_t>(utf8[i]) < 0x80) {
      out[n++] = utf8[i++];
      continue;
    }
    int b = UnicodeToCp866(DecodeUtf8(utf8, i));
    // A malformed sequence decodes as U+FFFD, which the code page lacks, so it is counted here
    // too.
    if (b < 0) ++missingCount;
    out[n++] = b < 0 ? missing : static_cast<char>(b);
  }
  out.resize(n);
  return out;
}

bool IsValidUtf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<uint8_t>(s[i]);
    int extra = 0;
    char32_t min = 0;
    if (b < 0x80) {
      ++i;
      continue;
    } else if (b >= 0xC2 && b <= 0xDF) {
      extra = 1, min = 0x80;
    } else if (b >= 0xE0 && b <= 0xEF) {
      extra = 2, min = 0x800;
    } else if (b >= 0xF0 && b <= 0xF4) {
      extra = 3, min = 0x10000;
    } else {
      return false;
    }
    // i + extra is the sequence's last byte: with extra 2 at i 0, a 2-byte string is cut short.
    if (i + static_cast<std::size_t>(extra) >= s.size()) return false;
    char32_t u = b & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
      const auto c = static_cast<uint8_t>(s[i + k]);
      if ((c & 0xC0) != 0x80) return false;
      u = (u << 6) | (c & 0x3F);
    }
    // E0 80 80 adds up to 0, below min 0x800, so it is refused as overlong.
    if (u < min || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) return false;
    i += static_cast<std::size_t>(extra) + 1;
  }
  return true;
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
      // Three bytes are enough, as both tables stay below U+10000.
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
