// Turns console fonts (PSF version 1 with a Unicode table, gzipped) into C++ glyph tables
// indexed by CP866 code.
//   psffont OUT.cpp NAME FILE.psf.gz [NAME FILE.psf.gz ...]
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <map>
#include <utility>
#include <string>
#include <vector>

#include "platform/cp866.h"

namespace {

constexpr std::pair<char32_t, char32_t> kAlternatives[] = {
    {0x25BA, 0x25B6}, {0x25C4, 0x25C0}, {0x263A, 0x25CB}, {0x263B, 0x25CF}, {0x25AC, 0x2584},
    {0x21A8, 0x2195}, {0x221F, 0x2514}, {0x2302, 0x25B3}};

char32_t CodePoint(int b) { return pc::Cp866GlyphToUnicode(static_cast<uint8_t>(b)); }

bool ReadGz(const char* path, std::vector<uint8_t>& out) {
  gzFile f = gzopen(path, "rb");
  if (!f) return false;
  uint8_t buf[4096];
  int n;
  while ((n = gzread(f, buf, sizeof buf)) > 0) out.insert(out.end(), buf, buf + n);
  gzclose(f);
  return n == 0;
}

// Glyphs of the fonts converted so far (height -> 256 glyphs), for fonts that lack some.
std::map<int, std::vector<std::vector<uint8_t>>> g_done;

// A glyph the font lacks (a few box-drawing characters in the 14-row font), taken from
// the 16-row font less two rows that only repeat the vertical strokes, chosen so that the
// horizontal strokes land on the rows where this font's own box characters have them
// (single at row 7, double at rows 5 and 7).
bool Borrow(int b, int height, std::vector<uint8_t>& rows) {
  auto it = g_done.find(16);
  if (it == g_done.end() || height != 14) return false;
  const std::vector<uint8_t>& src = it->second[b];
  const bool doubleStroke = (src[6] & 0x81) != 0;
  rows.clear();
  for (int r = 0; r < 16; ++r)
    if (!(doubleStroke ? (r == 1 || r == 15) : (r == 14 || r == 15))) rows.push_back(src[r]);
  return true;
}

bool Convert(const char* name, const char* path, std::string& text) {
  std::vector<uint8_t> d;
  if (!ReadGz(path, d) || d.size() < 4 || d[0] != 0x36 || d[1] != 0x04) {
    std::fprintf(stderr, "psffont: %s is not a PSF1 font\n", path);
    return false;
  }
  const int mode = d[2], height = d[3];
  const int glyphs = (mode & 1) ? 512 : 256;
  if (!(mode & 2)) {
    std::fprintf(stderr, "psffont: %s has no Unicode table\n", path);
    return false;
  }
  std::size_t pos = 4 + static_cast<std::size_t>(glyphs) * height;
  std::map<char32_t, int> glyphOf;
  for (int g = 0; g < glyphs; ++g) {
    bool sequence = false;
    for (;;) {
      if (pos + 1 >= d.size()) {
        std::fprintf(stderr, "psffont: %s: Unicode table cut short\n", path);
        return false;
      }
      unsigned u = d[pos] | (d[pos + 1] << 8);
      pos += 2;
      if (u == 0xFFFF) break;
      if (u == 0xFFFE) sequence = true;
      if (!sequence && !glyphOf.count(u)) glyphOf[u] = g;
    }
  }
  text += "const uint8_t " + std::string(name) + "[256][" + std::to_string(height) + "] = {\n";
  std::vector<std::vector<uint8_t>> table(256);
  for (int b = 0; b < 256; ++b) {
    std::vector<uint8_t>& rows = table[b];
    char32_t u = CodePoint(b);
    auto it = glyphOf.find(u);
    // Picture characters the font lacks: a look-alike, else blank. Letters must be there.
    if (it == glyphOf.end() && (b < 32 || b == 127)) {
      for (const auto& [want, alt] : kAlternatives)
        if (want == u) it = glyphOf.find(alt);
      if (it == glyphOf.end()) u = 0;
    }
    if (it != glyphOf.end()) {
      for (int r = 0; r < height; ++r)
        rows.push_back(d[4 + static_cast<std::size_t>(it->second) * height + r]);
    } else if (u == 0) {
      rows.assign(height, 0);
    } else if (!Borrow(b, height, rows)) {
      std::fprintf(stderr, "psffont: %s has no glyph for U+%04X (CP866 %d)\n", path,
                   static_cast<unsigned>(u), b);
      return false;
    }
    text += "  {";
    for (int r = 0; r < height; ++r) {
      int v = rows[r];
      char num[8];
      std::snprintf(num, sizeof num, "0x%02X", v);
      text += num;
      if (r + 1 < height) text += ",";
    }
    text += "},\n";
  }
  text += "};\n\n";
  g_done[height] = std::move(table);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 4 || argc % 2 != 0) {
    std::fprintf(stderr, "usage: psffont OUT.cpp NAME FONT.psf.gz [NAME FONT.psf.gz ...]\n");
    return 2;
  }
  std::string text =
      "// Generated at build time from the console fonts; do not edit.\n"
      "#include \"platform/vgafont.h\"\n\nnamespace pc {\n\n";
  for (int i = 2; i + 1 < argc; i += 2)
    if (!Convert(argv[i], argv[i + 1], text)) return 1;
  text += "}  // namespace pc\n";
  FILE* f = std::fopen(argv[1], "wb");
  if (!f || std::fwrite(text.data(), 1, text.size(), f) != text.size() || std::fclose(f) != 0) {
    std::fprintf(stderr, "psffont: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
