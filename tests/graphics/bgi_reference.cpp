// Today's per-pixel drawing, copied before the drawing went by rows; see bgi_reference.h.
#include "bgi_reference.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <utility>
#include <vector>

#include "graphics/bgi.h"
#include "platform/display.h"
#include "platform/machine.h"
#include "platform/vgafont.h"

namespace bgiref {

namespace {

// Writes lines, frames, bars, images and text straight into the active display page, one byte a
// pixel. Viewport, colours, styles and fonts come from the library's own state, so settings made
// there apply here as well. The drawing functions add the viewport origin, cut to the clip
// rectangle and report the change to the display after writing. Lines and stroked letters share
// one Bresenham walk and a pen that clips each pixel, while bars and images work out their visible
// range first and then go row by row. Text has to be measured before it can be placed.
int TextWidth(std::string_view s);
int TextHeight(std::string_view s);

// Indexed by the fill style number, with one byte for each row of an 8 by 8 cell and the highest
// bit at the left.
constexpr FillPatternType kFillPatterns[12] = {
    {0, 0, 0, 0, 0, 0, 0, 0},                                  // empty
    {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},          // solid
    {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00},          // lines
    {0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80},          // light /
    {0x03, 0x06, 0x0C, 0x18, 0x30, 0x60, 0xC0, 0x81},          // heavy /
    {0xC0, 0x60, 0x30, 0x18, 0x0C, 0x06, 0x03, 0x81},          // heavy back-slash
    {0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01},          // light back-slash
    {0xFF, 0x88, 0x88, 0x88, 0xFF, 0x88, 0x88, 0x88},          // hatch
    {0x81, 0x42, 0x24, 0x18, 0x18, 0x24, 0x42, 0x81},          // cross hatch
    {0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33, 0xCC, 0x33},          // interleave
    {0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00},          // wide dots
    {0x88, 0x00, 0x22, 0x00, 0x88, 0x00, 0x22, 0x00},          // close dots
};


// Character sizes 1..10 of the stroked fonts as fractions of the font's own size.
constexpr int kSizeNum[11] = {1, 3, 2, 3, 1, 4, 5, 2, 5, 3, 4};
// Entry 0 only fills the place so that the size is the index: size 1 is 3/5, size 4 is 1/1 and
// size 10 is 4/1.
constexpr int kSizeDen[11] = {1, 5, 3, 4, 1, 3, 3, 1, 2, 1, 1};


// A reference to the live state, not a copy; GetImage also stores its error result through it.
BgiState& S() { return Bgi(); }

// Pixels of the active page, absolute coordinates.
struct Surface {
  // Borrowed from the display and laid out row by row, w bytes each. Every drawing call fetches it
  // again, as the active page may have changed in between.
  uint8_t* px;
  int w, h;
};
Surface Active() {
  pc::Display& d = pc::PC().display;
  return {d.Active(), d.Width(), d.Height()};
}

// Inclusive clip rectangle in screen coordinates.
struct Rect {
  int x1, y1, x2, y2;
  bool empty() const { return x1 > x2 || y1 > y2; }
};
// With the viewport's clipping off, the result is still the whole screen, so clipped writes stay
// within the page.
Rect ClipRect(const Surface& s) {
  Rect r{0, 0, s.w - 1, s.h - 1};
  const ViewPortType& v = S().view;
  if (v.clip) r = {std::max(r.x1, v.x1), std::max(r.y1, v.y1), std::min(r.x2, v.x2),
                   std::min(r.y2, v.y2)};
  return r;
}


void Touched() { pc::PC().display.Touch(); }

// A pixel writer for lines and text: clip, then write in a mode.
struct Pen {
  Surface s;
  Rect clip;
  uint8_t color;
  int mode;
  // Both limits of the clip rectangle are inclusive. Only XORPut combines with the pixel; any
  // other mode overwrites it.
  void Plot(int x, int y) const {
    if (x < clip.x1 || x > clip.x2 || y < clip.y1 || y > clip.y2) return;
    uint8_t& p = s.px[static_cast<std::size_t>(y) * s.w + x];
    if (mode == XORPut) p ^= color; else p = color;
  }
};

Pen MakePen(int mode) {
  Surface s = Active();
  return {s, ClipRect(s), static_cast<uint8_t>(S().color), mode};
}

// Bresenham from (x1, y1) to (x2, y2), both ends included; f(x, y, index).
template <class F>
void Trace(int x1, int y1, int x2, int y2, F&& f) {
  // dy is kept negative so that one error term serves both axes. From (0, 0) to (3, 1), dx is 3,
  // dy is -1 and err starts at 2, giving (0, 0), (1, 0), (2, 1), (3, 1).
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy, i = 0;
  for (;;) {
    // Called before the end test, so the last point is included and a line of zero length gives
    // one pixel.
    f(x1, y1, i++);
    if (x1 == x2 && y1 == y2) break;
    // Both tests below use this one value taken before err changes, which lets a single step move
    // in x and y together.
    const int e2 = 2 * err;
    if (e2 >= dy) { err += dy; x1 += sx; }
    if (e2 <= dx) { err += dx; y1 += sy; }
  }
}

// The pixels of a styled line in screen coordinates; g(x, y) once per pixel.
template <class G>
void StyledLine(int x1, int y1, int x2, int y2, G&& g) {
  const LineSettingsType& l = S().line;
  const uint16_t pat = l.pattern;
  const bool thick = l.thickness == ThickWidth;
  // A line at exactly 45 degrees counts as flat and is widened vertically.
  const bool flat = std::abs(x2 - x1) >= std::abs(y2 - y1);
  Trace(x1, y1, x2, y2, [&](int x, int y, int i) {
    // The pattern follows the step index, so it starts anew with each line and thus with each side
    // of a rectangle.
    if (!(pat & (0x8000u >> (i & 15)))) return;
    if (!thick) {
      g(x, y);
    } else if (flat) {
      // Every step of a flat line has its own column, so the three pixels are visited once each,
      // which XOR drawing depends on.
      g(x, y - 1), g(x, y), g(x, y + 1);
    } else {
      g(x - 1, y), g(x, y), g(x + 1, y);
    }
  });
}

const FillPatternType& CurrentPattern() {
  const BgiState& st = S();
  // Anything but UserFill is used as an index, so the style must lie between 0 and 11.
  return st.fill.pattern == UserFill ? st.userPattern : kFillPatterns[st.fill.pattern];
}

// ---- images ----

int BitsPerPixel() {
  const int colors = S().maxColor + 1;
  return colors <= 2 ? 1 : colors <= 4 ? 2 : colors <= 16 ? 4 : 8;
}

// The bytes an image of w x h takes in the current mode (16 colours: four bit planes).
uint32_t ImageBytes(int w, int h) {
  // Computed in 32 bits so that an area too large for a 16-bit size shows as such: 640 by 480 in
  // 16 colours gives 153604.
  const uint32_t uw = static_cast<uint32_t>(w), uh = static_cast<uint32_t>(h);
  switch (BitsPerPixel()) {
    case 1: return 4 + (uw + 7) / 8 * uh;
    case 2: return 4 + (uw + 3) / 4 * uh;
    case 4: return 4 + 4 * ((uw + 7) / 8) * uh;
    default: return 4 + uw * uh;
  }
}

// How we store a row: bpp bits a pixel, packed from the high bits; never more than the
// size ImageSize promises.
uint32_t RowBytes(int w) { return (static_cast<uint32_t>(w) * BitsPerPixel() + 7) / 8; }


// Null stands for the bitmap font: for font 0, for a number above 10, and for a slot holding no
// font. Callers then take the bitmap branch.
const bgifont::StrokeFont* Stroked() {
  const int f = S().text.font;
  return f > 0 && f <= 10 ? S().fonts[f].get() : nullptr;
}

// A zero divisor counts as 1, so the multiplier alone is the ratio.
double Ratio(int mult, int div) { return div == 0 ? mult : static_cast<double>(mult) / div; }

// Pixels per grid unit of the current stroked font.
void StrokeScale(const bgifont::StrokeFont& f, double& kx, double& ky) {
  const double base = static_cast<double>(f.scaleNum) / f.scaleDen;
  const TextSettingsType& t = S().text;
  if (t.charSize == UserCharSize) {
    kx = base * Ratio(S().multX, S().divX);
    ky = base * Ratio(S().multY, S().divY);
  } else {
    // The multiplication starts from a double, so 3/5 is not cut to 0 by integer division. The
    // size must lie within the tables' range.
    kx = ky = base * kSizeNum[t.charSize] / kSizeDen[t.charSize];
  }
}

// Cell of the bitmap font at the current size.
void BitmapCell(int& w, int& h) {
  const TextSettingsType& t = S().text;
  if (t.charSize == UserCharSize) {
    // At least one pixel, because DrawText divides by the cell size: a ratio of 1/20 would
    // otherwise round 0.4 to 0.
    w = std::max(1, static_cast<int>(std::lround(8 * Ratio(S().multX, S().divX))));
    h = std::max(1, static_cast<int>(std::lround(8 * Ratio(S().multY, S().divY))));
  } else {
    w = h = 8 * t.charSize;
  }
}

// Rounds for each character rather than for the whole string, so that the sum in TextWidth equals
// the distance DrawText moves. A character without a glyph takes no room.
int Advance(const bgifont::StrokeFont& f, double kx, uint8_t c) {
  const bgifont::Glyph& g = f.glyphs[c];
  return g.present ? static_cast<int>(std::lround((g.right - g.left) * kx)) : 0;
}

// Local text coordinates (u along the text, v down from the top of the box) to the screen.
struct TextFrame {
  int ox, oy;      // top-left corner of the text box on the screen
  int width;       // length of the text along its direction
  bool vertical;
  void Map(int u, int v, int& x, int& y) const {
    // Vertical text runs upwards: u = 0 maps to the lowest row of the box, and the top of the
    // letters faces left.
    if (vertical) { x = ox + v; y = oy + width - 1 - u; }
    else { x = ox + u; y = oy + v; }
  }
};

void DrawText(int x, int y, std::string_view s) {
  BgiState& st = S();
  const int w = TextWidth(s), h = TextHeight(s);
  const bool vertical = st.text.direction != HorizDir;
  // Justification works on the box as it stands on the screen, so vertical text swaps its length
  // and height first.
  const int boxW = vertical ? h : w, boxH = vertical ? w : h;
  const int hj = st.text.horiz, vj = st.text.vert;
  // The given point is turned into the box's top-left corner: a box 32 wide centred on x = 100
  // starts at 84.
  TextFrame fr{x - (hj == CenterJust ? boxW / 2 : hj == RightText ? boxW : 0),
               y - (vj == CenterJust ? boxH / 2 : vj == BottomText ? boxH : 0), w, vertical};
  fr.ox += st.view.x1;
  fr.oy += st.view.y1;
  // Text is always copied and ignores the current write mode. The repeated pixels where strokes
  // join therefore do no harm; XOR would erase them.
  const Pen pen = MakePen(CopyPut);
  int u = 0;
  if (const bgifont::StrokeFont* f = Stroked()) {
    double kx, ky;
    StrokeScale(*f, kx, ky);
    for (char ch : s) {
      const uint8_t c = static_cast<uint8_t>(ch);
      const bgifont::Glyph& g = f->glyphs[c];
      if (!g.present) continue;
      bool down = false;
      int px = 0, py = 0;
      for (int i = 0; i < g.count; ++i) {
        const bgifont::Point& p = f->points[g.first + i];
        // A pen-up mark only lifts the pen. The next point is plotted alone and becomes the start
        // of the following stroke.
        if (p.x == bgifont::kPenUp) { down = false; continue; }
        int qx, qy;
        fr.Map(u + static_cast<int>(std::lround((p.x - g.left) * kx)),
               static_cast<int>(std::lround((p.y - f->top) * ky)), qx, qy);
        if (down) Trace(px, py, qx, qy, [&](int a, int b, int) { pen.Plot(a, b); });
        else pen.Plot(qx, qy);
        px = qx, py = qy, down = true;
      }
      u += Advance(*f, kx, c);
    }
  } else {
    int cw, chh;
    BitmapCell(cw, chh);
    for (char ch : s) {
      const uint8_t* rows = pc::kVgaFont8[static_cast<uint8_t>(ch)];
      for (int oy = 0; oy < chh; ++oy) {
        const uint8_t row = rows[oy * 8 / chh];
        if (!row) continue;
        for (int ox = 0; ox < cw; ++ox) {
          if (!(row & (0x80 >> (ox * 8 / cw)))) continue;
          int qx, qy;
          fr.Map(u + ox, oy, qx, qy);
          pen.Plot(qx, qy);
        }
      }
      u += cw;
    }
  }
  Touched();
}


int TextWidth(std::string_view s) {
  if (const bgifont::StrokeFont* f = Stroked()) {
    double kx, ky;
    StrokeScale(*f, kx, ky);
    int w = 0;
    for (char c : s) w += Advance(*f, kx, static_cast<uint8_t>(c));
    return w;
  }
  int cw, ch;
  BitmapCell(cw, ch);
  return cw * static_cast<int>(s.size());
}

// The string does not matter, since the height depends on font and size alone.
int TextHeight(std::string_view) {
  if (const bgifont::StrokeFont* f = Stroked()) {
    double kx, ky;
    StrokeScale(*f, kx, ky);
    return std::max(1, static_cast<int>(std::lround((f->bottom - f->top) * ky)));
  }
  int cw, ch;
  BitmapCell(cw, ch);
  return ch;
}

}  // namespace

void Line(int x1, int y1, int x2, int y2) {
  const int vx = S().view.x1, vy = S().view.y1;
  const Pen pen = MakePen(S().writeMode);
  StyledLine(x1 + vx, y1 + vy, x2 + vx, y2 + vy, [&](int x, int y) { pen.Plot(x, y); });
  Touched();
}

void Rectangle(int x1, int y1, int x2, int y2) {
  const int vx = S().view.x1, vy = S().view.y1;
  x1 += vx, x2 += vx, y1 += vy, y2 += vy;
  // Sides meet at the corners; each pixel is written once so that XOR drawing twice
  // takes the frame away again.
  std::vector<std::pair<int, int>> pixels;
  // Stored as (y, x) so that sorting goes by rows; sorting also brings equal pixels together, as
  // unique needs. A frame one column wide has both upright sides on the same pixels.
  auto add = [&](int x, int y) { pixels.push_back({y, x}); };
  StyledLine(x1, y1, x2, y1, add);
  StyledLine(x2, y1, x2, y2, add);
  StyledLine(x2, y2, x1, y2, add);
  StyledLine(x1, y2, x1, y1, add);
  std::sort(pixels.begin(), pixels.end());
  pixels.erase(std::unique(pixels.begin(), pixels.end()), pixels.end());
  const Pen pen = MakePen(S().writeMode);
  for (auto [y, x] : pixels) pen.Plot(x, y);
  Touched();
}

void Bar(int x1, int y1, int x2, int y2) {
  const BgiState& st = S();
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const Surface s = Active();
  const Rect c = ClipRect(s);
  const Rect r{std::max(x1 + st.view.x1, c.x1), std::max(y1 + st.view.y1, c.y1),
               std::min(x2 + st.view.x1, c.x2), std::min(y2 + st.view.y1, c.y2)};
  // Besides saving work, this keeps the length given to memset below from going negative.
  if (r.empty()) return;
  const FillPatternType& pat = CurrentPattern();
  const uint8_t color = static_cast<uint8_t>(st.fill.color);
  for (int y = r.y1; y <= r.y2; ++y) {
    uint8_t* row = s.px + static_cast<std::size_t>(y) * s.w;
    // The pattern is tied to screen coordinates and not to the bar's corner, so neighbouring bars
    // join without a seam.
    const uint8_t bits = pat[y & 7];
    if (bits == 0xFF || bits == 0) {
      std::memset(row + r.x1, bits ? color : 0, static_cast<std::size_t>(r.x2 - r.x1 + 1));
      continue;
    }
    uint8_t cell[8];
    for (int k = 0; k < 8; ++k) cell[k] = (bits & (0x80 >> k)) ? color : 0;
    for (int x = r.x1; x <= r.x2; ++x) row[x] = cell[x & 7];
  }
  Touched();
}

void GetImage(int x1, int y1, int x2, int y2, void* bitmap) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const int w = x2 - x1 + 1, h = y2 - y1 + 1;
  // An area too large for ImageSize is refused: the caller's buffer cannot hold it.
  if (ImageBytes(w, h) > 0xFFFF) {
    // Nothing has been written to the buffer yet, not even the header.
    S().result = grError;
    return;
  }
  auto* out = static_cast<uint8_t*>(bitmap);
  out[0] = static_cast<uint8_t>(w - 1), out[1] = static_cast<uint8_t>((w - 1) >> 8);
  out[2] = static_cast<uint8_t>(h - 1), out[3] = static_cast<uint8_t>((h - 1) >> 8);
  const Surface s = Active();
  const int bpp = BitsPerPixel();
  // The packed row can be shorter than ImageBytes allows for: 17 pixels in 16 colours fill 9
  // bytes, where the size counts 12. The end of the buffer then stays unused.
  const uint32_t rb = RowBytes(w);
  const int ax = x1 + S().view.x1, ay = y1 + S().view.y1;
  uint8_t* d = out + 4;
  for (int j = 0; j < h; ++j, d += rb) {
    // Cleared first, because pixels off the screen are skipped and must read as 0, and because the
    // general loop below ORs its bits in.
    std::memset(d, 0, rb);
    const int y = ay + j;
    if (y < 0 || y >= s.h) continue;
    const uint8_t* row = s.px + static_cast<std::size_t>(y) * s.w;
    if (bpp == 8) {
      for (int i = 0; i < w; ++i) {
        const int x = ax + i;
        d[i] = x >= 0 && x < s.w ? row[x] : 0;
      }
      continue;
    }
    // This shortcut needs the whole width on the screen, as it does not check single columns. The
    // left pixel of each pair goes into the high four bits.
    if (bpp == 4 && ax >= 0 && ax + w <= s.w) {
      const uint8_t* src = row + ax;
      int i = 0;
      for (; i + 1 < w; i += 2)
        d[i / 2] = static_cast<uint8_t>(((src[i] & 15) << 4) | (src[i + 1] & 15));
      // An odd width leaves one last pixel, stored high with the low half zero.
      if (i < w) d[i / 2] = static_cast<uint8_t>((src[i] & 15) << 4);
      continue;
    }
    const int perByte = 8 / bpp;
    const uint8_t mask = static_cast<uint8_t>((1 << bpp) - 1);
    for (int i = 0; i < w; ++i) {
      const int x = ax + i;
      if (x < 0 || x >= s.w) continue;
      // The first pixel takes the highest bits: with two bits a pixel, i = 1 gives a shift of 8 -
      // 2 * 2 = 4.
      const int shift = 8 - bpp * (i % perByte + 1);
      d[i / perByte] |= static_cast<uint8_t>((row[x] & mask) << shift);
    }
  }
}

void PutImage(int x, int y, const void* bitmap, int op) {
  const auto* in = static_cast<const uint8_t*>(bitmap);
  const int w = (in[0] | (in[1] << 8)) + 1, h = (in[2] | (in[3] << 8)) + 1;
  const Surface s = Active();
  const Rect c = ClipRect(s);
  const int bpp = BitsPerPixel();
  // The layout is not recorded in the image, so it must be put in a mode with the same bits a
  // pixel as the one it was taken in.
  const uint32_t rb = RowBytes(w);
  const int perByte = 8 / bpp;
  const uint8_t mask = static_cast<uint8_t>(bpp == 8 ? 0xFF : (1 << bpp) - 1);
  const uint8_t colors = static_cast<uint8_t>(S().maxColor);
  const int ax = x + S().view.x1, ay = y + S().view.y1;
  // Range of image columns that fall inside the clip rectangle: an image placed at 170 with the
  // clip starting at 200 begins with its column 30.
  const int i0 = std::max(0, c.x1 - ax), i1 = std::min(w - 1, c.x2 - ax);
  const int j0 = std::max(0, c.y1 - ay), j1 = std::min(h - 1, c.y2 - ay);
  for (int j = j0; j <= j1; ++j) {
    const uint8_t* src = in + 4 + static_cast<std::size_t>(j) * rb;
    // Already offset by the image's left edge, so only indices from i0 to i1 may be used with it.
    uint8_t* row = s.px + static_cast<std::size_t>(ay + j) * s.w + ax;
    if (bpp == 4 && op == CopyPut) {
      for (int i = i0; i <= i1; ++i)
        row[i] = static_cast<uint8_t>((i & 1) ? src[i >> 1] & 15 : src[i >> 1] >> 4);
      continue;
    }
    for (int i = i0; i <= i1; ++i) {
      const uint8_t v = bpp == 8 ? src[i]
                                 : static_cast<uint8_t>(
                                       (src[i / perByte] >> (8 - bpp * (i % perByte + 1))) & mask);
      uint8_t& p = row[i];
      switch (op) {
        case XORPut: p ^= v; break;
        case OrPut: p |= v; break;
        case AndPut: p &= v; break;
        // The mask keeps the inverse within the mode's colours: 5 becomes 10 with a maximum of 15.
        case NotPut: p = static_cast<uint8_t>(~v & colors); break;
        default: p = v; break;
      }
    }
  }
  Touched();
}

void OutTextXY(int x, int y, std::string_view s) { DrawText(x, y, s); }

}  // namespace bgiref
