// Build-time generator of the stroked fonts: reads the Hershey glyph sets (.jhf) and
// writes the built-in fonts as C++ byte tables and the other fonts as ".VRL" files, all
// in the library's own font format, indexed by CP866 code; also the file of the one
// driver the program does not carry.
//
//   hersheyfont JHF_DIR OUT.cpp VRL_DIR EXT
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/bgifont.h"

namespace {

struct HGlyph {
  int left = 0, right = 0;
  std::vector<std::vector<std::pair<int, int>>> strokes;
};

// A .jhf file holds 96 glyphs for the positions 32..127 in file order.
using GlyphSet = std::vector<HGlyph>;

bool LoadJhf(const std::string& path, GlyphSet& out) {
  std::ifstream in(path);
  if (!in) return false;
  std::string line, rec;
  std::vector<std::string> recs;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    // A glyph may continue on the next line until its pair count is reached.
    if (!rec.empty() && static_cast<int>(rec.size()) - 8 <
                            2 * std::stoi(rec.substr(5, 3))) {
      rec += line;
      continue;
    }
    if (!rec.empty()) recs.push_back(rec);
    rec = line;
  }
  if (!rec.empty()) recs.push_back(rec);
  for (const std::string& r : recs) {
    if (r.size() < 10) return false;
    const int n = std::stoi(r.substr(5, 3));
    const std::string body = r.substr(8);
    if (static_cast<int>(body.size()) < 2 * n) return false;
    HGlyph g;
    g.left = body[0] - 'R';
    g.right = body[1] - 'R';
    std::vector<std::pair<int, int>> s;
    for (int i = 1; i < n; ++i) {
      if (body[2 * i] == ' ' && body[2 * i + 1] == 'R') {
        if (!s.empty()) g.strokes.push_back(s);
        s.clear();
      } else {
        s.push_back({body[2 * i] - 'R', body[2 * i + 1] - 'R'});
      }
    }
    if (!s.empty()) g.strokes.push_back(s);
    // A few glyphs of the data have no width (the triplex J): take it from the strokes.
    if (g.right <= g.left && !g.strokes.empty()) {
      int minx = 1000, maxx = -1000;
      for (auto& st : g.strokes)
        for (auto& p : st) minx = std::min(minx, p.first), maxx = std::max(maxx, p.first);
      g.left = minx - 2;
      g.right = maxx + 2;
    }
    out.push_back(std::move(g));
  }
  return out.size() >= 95;
}

const HGlyph& At(const GlyphSet& set, int pos) { return set.at(pos - 32); }

// Two dots over a letter: the diaeresis of Ё and ё, built from the set's own full stop.
HGlyph WithDots(HGlyph g, const HGlyph& stop, int dotY, int spread) {
  int minx = 1000, maxx = -1000, sy = 0, n = 0;
  for (auto& s : g.strokes)
    for (auto& p : s) minx = std::min(minx, p.first), maxx = std::max(maxx, p.first);
  for (auto& s : stop.strokes)
    for (auto& p : s) sy += p.second, ++n;
  const int stopY = n ? sy / n : 0;
  const int cx = (minx + maxx) / 2;
  for (int side : {-1, 1})
    for (auto s : stop.strokes) {
      for (auto& p : s) p = {p.first + cx + side * spread, p.second - stopY + dotY};
      g.strokes.push_back(s);
    }
  return g;
}

// A small letter made from its capital where the set has none (э from Э).
HGlyph Lowered(HGlyph g, int baseline, int capTop, int xTop, double widthFactor) {
  const double f = static_cast<double>(baseline - xTop) / (baseline - capTop);
  auto sx = [&](int x) { return static_cast<int>(std::lround(x * widthFactor)); };
  for (auto& s : g.strokes)
    for (auto& p : s)
      p = {sx(p.first), baseline - static_cast<int>(std::lround((baseline - p.second) * f))};
  g.left = sx(g.left);
  g.right = sx(g.right);
  return g;
}

struct FontDef {
  int number;
  const char* name;
  const char* latin;
  int capPixels;  // height of the capitals at scale 1:1
};

// Fonts 1 and 2 are built in; the rest become files.
const FontDef kFonts[] = {
    {1, "TRIP", "rowmant", 22}, {2, "LITT", "rowmans", 6},  {3, "SANS", "futuram", 22},
    {4, "GOTH", "gothgbt", 22}, {5, "SCRI", "scripts", 22}, {6, "SIMP", "rowmans", 22},
    {7, "TSCR", "scriptc", 22}, {8, "LCOM", "timesr", 22},  {9, "EURO", "timesi", 22},
    {10, "BOLD", "timesrb", 22},
};

bgifont::StrokeFont Build(const FontDef& def, const GlyphSet& latin, const GlyphSet& cyr,
                          const GlyphSet& cyrExtra) {
  std::map<int, HGlyph> glyphs;
  for (int c = 32; c <= 126; ++c) glyphs[c] = At(latin, c);
  // А..Щ and а..щ stand on the letter keys of the complex Cyrillic set.
  for (int i = 0; i < 26; ++i) {
    glyphs[0x80 + i] = At(cyr, 'A' + i);
    glyphs[i < 16 ? 0xA0 + i : 0xE0 + (i - 16)] = At(cyr, 'a' + i);
  }
  // Ъ Ы Ь Э Ю Я and their small letters come from the other Cyrillic set.
  const int capPos[6] = {93, 36, 95, 67, 85, 94};
  const int smallPos[6] = {124, 38, 126, 0, 117, 125};
  for (int i = 0; i < 6; ++i) {
    glyphs[0x9A + i] = At(cyrExtra, capPos[i]);
    if (smallPos[i]) glyphs[0xEA + i] = At(cyrExtra, smallPos[i]);
  }
  const HGlyph& h = At(cyr, 'N');
  const HGlyph& x = At(cyr, 'n');
  auto top = [](const HGlyph& g) {
    int t = 1000;
    for (auto& s : g.strokes)
      for (auto& p : s) t = std::min(t, p.second);
    return t;
  };
  auto bottom = [](const HGlyph& g) {
    int b = -1000;
    for (auto& s : g.strokes)
      for (auto& p : s) b = std::max(b, p.second);
    return b;
  };
  const int cyrCap = top(h), cyrBase = bottom(h), cyrX = top(x);
  glyphs[0xED] = Lowered(At(cyrExtra, 67), cyrBase, cyrCap, cyrX, 0.8);
  const HGlyph& stop = At(cyr, '.');
  glyphs[0xF0] = WithDots(At(cyr, 'F'), stop, cyrCap - 3, 4);
  glyphs[0xF1] = WithDots(At(cyr, 'f'), stop, cyrX - 3, 3);
  glyphs[0xF8] = At(cyr, 127);  // degree sign
  HGlyph nbsp = At(latin, ' ');
  nbsp.strokes.clear();
  glyphs[0xFF] = nbsp;

  bgifont::StrokeFont f;
  f.number = def.number;
  std::copy(def.name, def.name + 4, f.name.begin());
  const HGlyph& lh = At(latin, 'H');
  f.capTop = top(lh);
  f.baseline = bottom(lh);
  f.scaleNum = def.capPixels;
  f.scaleDen = std::max(1, f.baseline - f.capTop);
  int ftop = f.capTop, fbottom = f.baseline;
  for (auto& [code, g] : glyphs) {
    bgifont::Glyph& e = f.glyphs[code];
    e.present = true;
    e.left = static_cast<int8_t>(g.left);
    e.right = static_cast<int8_t>(std::max(g.left, g.right));
    e.first = static_cast<uint16_t>(f.points.size());
    for (auto& s : g.strokes) {
      if (&s != &g.strokes.front()) f.points.push_back({bgifont::kPenUp, 0});
      for (auto& p : s) {
        f.points.push_back({static_cast<int8_t>(p.first), static_cast<int8_t>(p.second)});
        ftop = std::min(ftop, p.second);
        fbottom = std::max(fbottom, p.second);
      }
    }
    e.count = static_cast<uint16_t>(f.points.size() - e.first);
  }
  f.top = ftop;
  f.bottom = fbottom;
  return f;
}

void WriteTable(std::ostream& out, const char* name, const std::vector<uint8_t>& bytes) {
  out << "extern const uint8_t " << name << "[] = {";
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i % 20 == 0) out << "\n   ";
    out << ' ' << static_cast<int>(bytes[i]) << ',';
  }
  out << "\n};\nextern const std::size_t " << name << "Size = " << bytes.size() << ";\n\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: hersheyfont JHF_DIR OUT.cpp VRL_DIR EXT\n");
    return 2;
  }
  const std::string dir = argv[1], outCpp = argv[2], vrlDir = argv[3], ext = argv[4];
  auto load = [&](const std::string& name, GlyphSet& set) {
    if (!LoadJhf(dir + "/" + name + ".jhf", set)) {
      std::fprintf(stderr, "hersheyfont: cannot read %s/%s.jhf\n", dir.c_str(), name.c_str());
      return false;
    }
    return true;
  };
  GlyphSet cyr, cyrExtra;
  if (!load("cyrilc_1", cyr) || !load("cyrillic", cyrExtra)) return 1;

  std::ostringstream cpp;
  cpp << "// Generated by tools/hersheyfont from the Hershey font data; do not edit.\n"
         "#include <cstddef>\n#include <cstdint>\n\n";
  for (const FontDef& def : kFonts) {
    GlyphSet latin;
    if (!load(def.latin, latin)) return 1;
    const std::vector<uint8_t> bytes = bgifont::Encode(Build(def, latin, cyr, cyrExtra));
    if (def.number == 1) {
      WriteTable(cpp, "kTriplexFont", bytes);
    } else if (def.number == 2) {
      WriteTable(cpp, "kSmallFont", bytes);
    } else {
      const std::string path = vrlDir + "/" + def.name + ext;
      std::ofstream f(path, std::ios::binary);
      f.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
      if (!f) {
        std::fprintf(stderr, "hersheyfont: cannot write %s\n", path.c_str());
        return 1;
      }
    }
  }
  // The 8514 driver is not carried by the program; its file goes beside the fonts.
  {
    const uint8_t served[] = {6};
    const std::vector<uint8_t> bytes = bgifont::EncodeDriver("IBM8514", served);
    const std::string path = vrlDir + "/IBM8514" + ext;
    std::ofstream f(path, std::ios::binary);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    if (!f) {
      std::fprintf(stderr, "hersheyfont: cannot write %s\n", path.c_str());
      return 1;
    }
  }
  std::ofstream out(outCpp);
  out << cpp.str();
  if (!out) {
    std::fprintf(stderr, "hersheyfont: cannot write %s\n", outCpp.c_str());
    return 1;
  }
  return 0;
}
