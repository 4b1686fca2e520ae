// Random drawing through the library and through the per-pixel reference drawing of
// bgi_reference.cpp: every operation must leave the same frame (and GetImage the same bytes),
// and mark every row it changed for the next present.
#include "bgi_reference.h"

#include <cstring>
#include <filesystem>
#include <random>
#include <sstream>

#include "bgi_fixture.h"

namespace {

// One screen mode in which the whole random run is repeated. The name becomes part of the test's
// name, so it must be unique in the table and hold nothing but letters, digits and underscores.
struct ModeCase {
  int driver, mode;
  const char* name;
};

const ModeCase kModes[] = {
    {VGA, VGAHi, "VGAHi"}, {EGA, EGAHi, "EGAHi"}, {IBM8514, IBM8514Lo, "IBM8514"},
    {CGA, CGAC1, "CGAC1"}, {CGA, CGAHi, "CGAHi"},
};

class ReferenceTest : public BgiTest, public ::testing::WithParamInterface<ModeCase> {
 protected:
  // The one source of chance for settings, coordinates and texts. Adding, removing or reordering a
  // call to it changes everything drawn after that point for a given seed. The distribution's
  // results may also differ between standard libraries, so a seed from a failure message repeats
  // the run with the same build tools.
  std::mt19937 rng{1};
  // Both ends are included, and lo must not be greater than hi.
  int Rand(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }
  bool Chance(int percent) { return Rand(0, 99) < percent; }

  // A coordinate that is mostly on the screen, sometimes just off it or far off it.
  int Coord(int extent) {
    // For a width of 640, 80 in 100 values lie in 0..639, 15 in -20..660 and 5 in -3000..3000, so
    // clipping is met both near the edge and far from it.
    const int r = Rand(0, 99);
    if (r < 80) return Rand(0, extent - 1);
    if (r < 95) return Rand(-20, extent + 20);
    return Rand(-3000, 3000);
  }

  // Random drawing settings: colour, write mode, line and fill styles, viewport, text.
  void Settings(std::ostream& log) {
    const int what = Rand(0, 7);
    switch (what) {
      case 0: {
        const int c = Rand(0, 255);
        SetColor(c);
        log << "SetColor(" << c << ") ";
        break;
      }
      case 1: {
        const int m = Chance(50) ? CopyPut : XORPut;
        SetWriteMode(m);
        log << "SetWriteMode(" << m << ") ";
        break;
      }
      case 2: {
        const int style = Rand(0, 4), thick = Chance(30) ? ThickWidth : NormWidth;
        const auto pat = static_cast<uint16_t>(Rand(0, 0xFFFF));
        SetLineStyle(style, pat, thick);
        log << "SetLineStyle(" << style << "," << pat << "," << thick << ") ";
        break;
      }
      case 3: {
        if (Chance(80)) {
          const int p = Rand(0, 11), c = Rand(0, 255);
          SetFillStyle(p, c);
          log << "SetFillStyle(" << p << "," << c << ") ";
        } else {
          FillPatternType p;
          for (auto& b : p) b = static_cast<uint8_t>(Rand(0, 255));
          SetFillPattern(p, Rand(0, 255));
          log << "SetFillPattern ";
        }
        break;
      }
      case 4: {
        if (Chance(30)) {
          SetViewPort(0, 0, GetMaxX(), GetMaxY(), ClipOn);
          log << "SetViewPort(full) ";
          break;
        }
        int x1 = Rand(0, GetMaxX()), x2 = Rand(0, GetMaxX());
        int y1 = Rand(0, GetMaxY()), y2 = Rand(0, GetMaxY());
        if (x1 > x2) std::swap(x1, x2);
        if (y1 > y2) std::swap(y1, y2);
        const bool clip = Chance(80);
        SetViewPort(x1, y1, x2, y2, clip);
        log << "SetViewPort(" << x1 << "," << y1 << "," << x2 << "," << y2 << "," << clip << ") ";
        break;
      }
      case 5: {
        // Mostly the two built-in fonts; every font file now and then.
        const int font = Chance(80) ? Rand(0, 2) : Rand(0, 10);
        const int dir = Chance(25) ? VertDir : HorizDir, size = Rand(0, 10);
        SetTextStyle(font, dir, size);
        log << "SetTextStyle(" << font << "," << dir << "," << size << ") ";
        if (Chance(10)) {
          // The font in use replaced by a copy: what was worked out for it must not be used.
          RegisterBGIfont(kTriplexFont);
          log << "RegisterBGIfont(triplex) ";
        }
        break;
      }
      case 6: {
        const int mx = Rand(1, 300), dx = Rand(1, 200), my = Rand(1, 300), dy = Rand(1, 200);
        SetUserCharSize(mx, dx, my, dy);
        log << "SetUserCharSize(" << mx << "," << dx << "," << my << "," << dy << ") ";
        break;
      }
      default: {
        const int h = Rand(0, 2), v = Rand(0, 2);
        SetTextJustify(h, v);
        log << "SetTextJustify(" << h << "," << v << ") ";
        break;
      }
    }
    GraphResult();
  }

  std::string Text() {
    std::string s;
    const int n = Chance(80) ? Rand(0, 10) : Rand(11, 40);
    for (int i = 0; i < n; ++i) {
      const int r = Rand(0, 9);
      s += static_cast<char>(r < 5 ? Rand(32, 126) : r < 9 ? Rand(0x80, 0xF1) : Rand(0, 255));
    }
    return s;
  }

  // Runs draw with the library and with the reference from the same frame; both frames
  // must agree.
  template <class New, class Ref>
  void Compare(const std::string& what, New&& fast, Ref&& ref) {
    pc::Display& d = M().display;
    const std::size_t size = static_cast<std::size_t>(d.Width()) * d.Height();
    before_.resize(size);
    after_.resize(size);
    std::memcpy(before_.data(), d.Active(), size);
    // The marks of earlier drawing must go before the library draws; otherwise a row marked by the
    // step before would hide a missing mark.
    d.ClearDirty();
    fast();
    std::memcpy(after_.data(), d.Active(), size);
    // Every row the drawing changed is marked for the next present.
    const pc::DisplayState& ds = d.State();
    // When the whole frame is marked there is nothing to check row by row. Rows marked without
    // having changed are accepted, as they cost time but lose no pixels.
    for (int y = 0; y < d.Height() && !ds.allDirty; ++y)
      if (std::memcmp(before_.data() + y * d.Width(), after_.data() + y * d.Width(), d.Width()) &&
          !ds.dirtyRows[y]) {
        ADD_FAILURE() << what << ": row " << y << " changed but is not marked";
        break;
      }
    // The reference must start from the same frame as the library did. Its result then stays on
    // the display and is the starting frame of the next step.
    std::memcpy(d.Active(), before_.data(), size);
    ref();
    const uint8_t* expected = d.Active();
    if (std::memcmp(after_.data(), expected, size) == 0) return;
    // The frames are known to differ here, so the search needs no end check. With a width of 640,
    // index 1290 is reported as (10, 2).
    std::size_t i = 0;
    while (after_[i] == expected[i]) ++i;
    ADD_FAILURE() << what << ": first difference at (" << i % d.Width() << ", " << i / d.Width()
                  << "): " << int(after_[i]) << " instead of " << int(expected[i]);
  }
  std::vector<uint8_t> before_, after_;

  // The mode of the case, with every font file at hand.
  void Start() {
    // The 256-colour driver is not carried by the program: it comes as an image here.
    const std::vector<uint8_t> driver =
        bgifont::EncodeDriver("IBM8514", std::vector<uint8_t>{IBM8514});
    ASSERT_EQ(RegisterBGIdriver(driver.data()), IBM8514);
    for (const char* f : {"SANS", "GOTH", "SCRI", "SIMP", "TSCR", "LCOM", "EURO", "BOLD"}) {
      const std::string name = std::string(f) + ".VRL";
      std::filesystem::copy_file(std::filesystem::path(OPORPLAN_FONT_DIR) / name,
                                 box_.Prog() / name);
    }
    Init(GetParam().driver, GetParam().mode);
  }

  // The settings in force, for the failure message.
  static std::string StateText() {
    // The log of a step names just the settings changed in that step; this adds those still in
    // force from earlier ones.
    const BgiState& b = Bgi();
    std::ostringstream o;
    o << "[color " << b.color << " mode " << b.writeMode << " line " << b.line.lineStyle << "/"
      << b.line.pattern << "/" << b.line.thickness << " fill " << b.fill.pattern << "/"
      << b.fill.color << " view " << b.view.x1 << "," << b.view.y1 << "," << b.view.x2 << ","
      << b.view.y2 << "," << b.view.clip << " text " << b.text.font << "/" << b.text.direction
      << "/" << b.text.charSize << "/" << b.text.horiz << "/" << b.text.vert << " user " << b.multX
      << "/" << b.divX << "/" << b.multY << "/" << b.divY << "] ";
    return o.str();
  }

  void Draw(const std::string& ctx) {
    const int w = W(), h = H();
    int x1 = Coord(w), y1 = Coord(h), x2 = Coord(w), y2 = Coord(h);
    // Straight lines and flat or thin rectangles are what the program draws most.
    if (Chance(30))
      y2 = y1;
    else if (Chance(30))
      x2 = x1;
    std::ostringstream op;
    const int kind = Rand(0, 5);
    switch (kind) {
      case 0:
        op << "Line(" << x1 << "," << y1 << "," << x2 << "," << y2 << ")";
        Compare(
            ctx + op.str(), [&] { Line(x1, y1, x2, y2); }, [&] { bgiref::Line(x1, y1, x2, y2); });
        break;
      case 1:
        op << "Rectangle(" << x1 << "," << y1 << "," << x2 << "," << y2 << ")";
        Compare(
            ctx + op.str(), [&] { Rectangle(x1, y1, x2, y2); },
            [&] { bgiref::Rectangle(x1, y1, x2, y2); });
        break;
      case 2:
        op << "Bar(" << x1 << "," << y1 << "," << x2 << "," << y2 << ")";
        Compare(
            ctx + op.str(), [&] { Bar(x1, y1, x2, y2); }, [&] { bgiref::Bar(x1, y1, x2, y2); });
        break;
      case 3: {
        // An image of a random area, within the 64 KB an image may take, put back somewhere.
        x2 = x1 + Rand(-300, 300);
        y2 = y1 + Rand(-150, 150);
        const unsigned size = ImageSize(x1, y1, x2, y2);
        GraphResult();
        if (size == 0) break;
        std::vector<uint8_t> mine(size + 16, 0xA5), theirs(size + 16, 0xA5);
        op << "GetImage(" << x1 << "," << y1 << "," << x2 << "," << y2 << ")";
        GetImage(x1, y1, x2, y2, mine.data());
        bgiref::GetImage(x1, y1, x2, y2, theirs.data());
        EXPECT_EQ(mine, theirs) << ctx << op.str();
        const int px = Coord(w) - Rand(0, 100), py = Coord(h) - Rand(0, 100);
        const int bop = Rand(0, 4);
        op << " PutImage(" << px << "," << py << "," << bop << ")";
        Compare(
            ctx + op.str(), [&] { PutImage(px, py, mine.data(), bop); },
            [&] { bgiref::PutImage(px, py, mine.data(), bop); });
        break;
      }
      case 4: {
        // The inversion in place is the image taken and put back with NotPut.
        const unsigned size = ImageSize(x1, y1, x2, y2);
        GraphResult();
        if (size == 0) break;
        std::vector<uint8_t> image(size);
        op << "InvertBar(" << x1 << "," << y1 << "," << x2 << "," << y2 << ")";
        Compare(
            ctx + op.str(), [&] { InvertBar(x1, y1, x2, y2); },
            [&] {
              bgiref::GetImage(x1, y1, x2, y2, image.data());
              bgiref::PutImage(std::min(x1, x2), std::min(y1, y2), image.data(), NotPut);
            });
        break;
      }
      default: {
        const std::string s = Text();
        op << "OutTextXY(" << x1 << "," << y1 << ", " << s.size() << " bytes)";
        Compare(
            ctx + op.str(), [&] { OutTextXY(x1, y1, s); }, [&] { bgiref::OutTextXY(x1, y1, s); });
        break;
      }
    }
  }
};

TEST_P(ReferenceTest, EveryOperationDrawsTheReferencePixels) {
  Start();
  for (unsigned seed = 1; seed <= 8 && !HasFailure(); ++seed) {
    rng.seed(seed);
    GraphDefaults();
    Noise(seed);
    for (int step = 0; step < 300 && !HasFailure(); ++step) {
      std::ostringstream log;
      log << "seed " << seed << " step " << step << ": ";
      while (Chance(40)) Settings(log);
      Draw(log.str() + StateText());
    }
  }
}

// Texts standing at every offset across each edge of a viewport and of the screen, where the
// drawing goes from whole glyph rows to cut ones, in each kind of font.
TEST_P(ReferenceTest, TextsAcrossEveryClipEdge) {
  Start();
  Noise(3);
  struct Style {
    int font, size, mx, dx, my, dy;
  };
  const Style styles[] = {{DefaultFont, 1, 1, 1, 1, 1}, {DefaultFont, 2, 1, 1, 1, 1},
                          {DefaultFont, 0, 3, 2, 5, 4}, {TriplexFont, 0, 49, 100, 81, 100},
                          {TriplexFont, 4, 1, 1, 1, 1}, {SmallFont, 0, 132, 100, 219, 100}};
  // Block and line glyphs fill their cells to the edges.
  const std::string text = "Wg|" + std::string("\x8f\x93\x8d\x8a\x92\x9b 12\xdb\xc4\xb1");
  const int w = W(), h = H();
  struct View {
    int x1, y1, x2, y2;
  };
  const View views[] = {{w / 4, h / 4, w / 2, h / 2}, {0, 0, w - 1, h - 1}};
  for (const Style& st : styles) {
    SetUserCharSize(st.mx, st.dx, st.my, st.dy);
    for (int dir : {HorizDir, VertDir}) {
      SetTextStyle(st.font, dir, st.size);
      ASSERT_EQ(GraphResult(), grOk);
      const int tw = TextWidth(text), th = TextHeight(text);
      const int bw = dir == HorizDir ? tw : th, bh = dir == HorizDir ? th : tw;
      for (const View& v : views) {
        SetViewPort(v.x1, v.y1, v.x2, v.y2, ClipOn);
        const int vw = v.x2 - v.x1 + 1, vh = v.y2 - v.y1 + 1;
        // Left and right edges at mid height, then top and bottom at mid width.
        std::vector<std::pair<int, int>> at;
        for (int d = -bw - 2; d <= 9; ++d) at.push_back({d, vh / 2}), at.push_back({vw - 9 + d + bw, vh / 2});
        for (int d = -bh - 2; d <= 2; ++d) at.push_back({vw / 3, d}), at.push_back({vw / 3, vh - 2 - d + bh});
        for (auto [x, y] : at) {
          std::ostringstream what;
          what << "font " << st.font << " size " << st.size << " dir " << dir << " view " << v.x1
               << "," << v.y1 << " at " << x << "," << y;
          Compare(what.str(), [&] { OutTextXY(x, y, text); }, [&] { bgiref::OutTextXY(x, y, text); });
          if (HasFailure()) return;
        }
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, ReferenceTest, ::testing::ValuesIn(kModes),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
