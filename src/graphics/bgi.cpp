#include "graphics/bgi.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "graphics/graphicspart.h"
#include "platform/display.h"
#include "platform/dos.h"
#include "platform/machine.h"
#include "platform/vgafont.h"
#include "services/toolkittexts.h"

// The drivers the program carries, in the driver file format.
extern const uint8_t kEgaVgaDriver[] = {'V', 'R', 'L', ' ', 'D', 'R', 'V', 0x1A, 1, 4,
                                        'E', 'G', 'A', 'V', 'G', 'A', 0,   0,    3, 4, 5, 9};
extern const uint8_t kCgaDriver[] = {'V', 'R', 'L', ' ', 'D', 'R', 'V', 0x1A, 1, 2,
                                     'C', 'G', 'A', 0,   0,   0,   0,   0,    1, 2};

namespace {

// The colours the 16 palette entries show after mode set; SetBkColor picks from these.
constexpr uint8_t kEgaDefault[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

// Indexed by fill style. Each entry holds eight rows, and the high bit of a row is its leftmost
// pixel; the user pattern has no entry and is chosen in CurrentPattern.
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

// Indexed by line style; the user style has no entry, as SetLineStyle then takes the caller's
// pattern.
constexpr uint16_t kLinePatterns[4] = {0xFFFF, 0xCCCC, 0xFC78, 0xF8F8};

// Character sizes 1..10 of the stroked fonts as fractions of the font's own size.
constexpr int kSizeNum[11] = {1, 3, 2, 3, 1, 4, 5, 2, 5, 3, 4};
// Read together with kSizeNum: size 1 is 3/5, size 4 is 1/1, size 8 is 5/2. Entry 0 only fills the
// place, because size 0 uses the user scale.
constexpr int kSizeDen[11] = {1, 5, 3, 4, 1, 3, 3, 1, 2, 1, 1};

// Indexed by font number; 0 is the built-in bitmap font and has no file. FilePath adds the
// extension.
constexpr const char* kFontFile[11] = {"",     "TRIP", "LITT", "SANS", "GOTH", "SCRI",
                                       "SIMP", "TSCR", "LCOM", "EURO", "BOLD"};

// Several drivers share one file. InitGraph has already checked the range, so the default case
// stands for PC3270.
const char* DriverFile(int driver) {
  switch (driver) {
    case CGA: case MCGA: return "CGA";
    case EGA: case EGA64: case EGAMono: case VGA: return "EGAVGA";
    case IBM8514: return "IBM8514";
    case HercMono: return "HERC";
    case ATT400: return "ATT";
    default: return "PC3270";
  }
}

BgiState& S() { return Bgi(); }

// The widest screen of any mode.
constexpr int kMaxWidth = 1024;

// Pixels of the active page, absolute coordinates.
struct Surface {
  // One byte per pixel, row after row; w is also the distance between rows.
  uint8_t* px;
  int w, h;
};
// Fetched anew by each drawing call, since a page or mode change can move the drawing elsewhere.
Surface Active() {
  pc::Display& d = pc::PC().display;
  return {d.Active(), d.Width(), d.Height()};
}

// Inclusive clip rectangle in screen coordinates.
struct Rect {
  int x1, y1, x2, y2;
  bool empty() const { return x1 > x2 || y1 > y2; }
};
// The screen edges limit drawing even when viewport clipping is off; the viewport can only narrow
// them.
Rect ClipRect(const Surface& s) {
  Rect r{0, 0, s.w - 1, s.h - 1};
  const ViewPortType& v = S().view;
  if (v.clip) r = {std::max(r.x1, v.x1), std::max(r.y1, v.y1), std::min(r.x2, v.x2),
                   std::min(r.y2, v.y2)};
  return r;
}

// Both the state and the display must be in graphics mode; otherwise the caller draws nothing and
// the error waits for GraphResult.
bool Ready() {
  if (S().graphics && pc::PC().display.InGraphics()) return true;
  S().result = grNoInitGraph;
  return false;
}

// Rows y1..y2 of the screen were written: only those are presented again.
void Touched(int y1, int y2) { pc::PC().display.TouchRows(y1, y2); }

// A pixel writer for text: clip, then copy.
struct Pen {
  Surface s;
  Rect clip;
  uint8_t color;
  void Plot(int x, int y) const {
    if (x < clip.x1 || x > clip.x2 || y < clip.y1 || y > clip.y2) return;
    s.px[static_cast<std::size_t>(y) * s.w + x] = color;
  }
};

// Bresenham from (x1, y1) to (x2, y2), both ends included; f(x, y, index).
template <class F>
void Trace(int x1, int y1, int x2, int y2, F&& f) {
  // dy is kept negative, so err can hold the sum of both distances. From (0,0) to (3,1) the points
  // are (0,0), (1,0), (2,1) and (3,1). A line of zero length calls f once.
  const int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
  const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
  int err = dx + dy, i = 0;
  for (;;) {
    f(x1, y1, i++);
    if (x1 == x2 && y1 == y2) break;
    const int e2 = 2 * err;
    if (e2 >= dy) { err += dy; x1 += sx; }
    if (e2 <= dx) { err += dx; y1 += sy; }
  }
}

// One pixel in a write mode. The mode is a template argument so that it is chosen once per
// line or row, never per pixel.
template <bool Xor>
inline void Put(uint8_t& p, uint8_t c) {
  if constexpr (Xor) p ^= c;
  else p = c;
}

// Pixels x1..x2 of a row in one colour.
template <bool Xor>
void Span(uint8_t* row, int x1, int x2, uint8_t c) {
  // An empty run must stop here: its negative length would become a huge count for memset.
  if (x1 > x2) return;
  if constexpr (Xor) {
    for (int x = x1; x <= x2; ++x) row[x] ^= c;
  } else {
    std::memset(row + x1, c, static_cast<std::size_t>(x2 - x1 + 1));
  }
}

// Whether step i of a line with this pattern is drawn; the pattern starts at its high bit.
bool Bit(uint16_t pat, int i) { return pat & (0x8000u >> (i & 15)); }

// What lines and frames are drawn with: screen, clip rectangle, colour, pattern, and the
// half-width t (1 for thick lines, which are three pixels across their main direction).
struct Stroke {
  Surface s;
  Rect c;
  uint8_t color;
  uint16_t pat;
  int t;
  // Does no check: y must already lie on the screen.
  uint8_t* Row(int y) const { return s.px + static_cast<std::size_t>(y) * s.w; }
};

Stroke MakeStroke() {
  const Surface s = Active();
  const LineSettingsType& l = S().line;
  return {s, ClipRect(s), static_cast<uint8_t>(S().color), l.pattern,
          l.thickness == ThickWidth ? 1 : 0};
}

// A slanted line by Bresenham; Clip: test each pixel (the line leaves the clip rectangle).
template <bool Xor, bool Clip>
void SlantedLine(const Stroke& k, int x1, int y1, int x2, int y2) {
  // A thick line is widened across its main direction. Each step then enters a new column, or a
  // new row for a steep line, so no pixel is hit twice and XOR stays reversible.
  const bool flat = std::abs(x2 - x1) >= std::abs(y2 - y1);
  auto plot = [&](int x, int y) {
    if (Clip && (x < k.c.x1 || x > k.c.x2 || y < k.c.y1 || y > k.c.y2)) return;
    Put<Xor>(k.Row(y)[x], k.color);
  };
  // Steps outside the clip rectangle still count in i, so clipping doesn't shift the line pattern.
  Trace(x1, y1, x2, y2, [&](int x, int y, int i) {
    if (!Bit(k.pat, i)) return;
    if (k.t == 0) {
      plot(x, y);
    } else if (flat) {
      plot(x, y - 1), plot(x, y), plot(x, y + 1);
    } else {
      plot(x - 1, y), plot(x, y), plot(x + 1, y);
    }
  });
}

// A styled line in screen coordinates, clipped once: a straight line is row runs or a
// column of steps, a slanted one is tested per pixel only when it leaves the clip rectangle.
template <bool Xor>
void DrawLine(const Stroke& k, int x1, int y1, int x2, int y2) {
  const Rect& c = k.c;
  if (y1 == y2) {
    // A single point also comes this way, as the row case is tested first.
    const int xa = std::max(std::min(x1, x2), c.x1), xb = std::min(std::max(x1, x2), c.x2);
    if (xa > xb) return;
    for (int y = std::max(y1 - k.t, c.y1); y <= std::min(y1 + k.t, c.y2); ++y) {
      uint8_t* row = k.Row(y);
      if (k.pat == 0xFFFF) {
        Span<Xor>(row, xa, xb, k.color);
        continue;
      }
      // The pattern is counted from the start the caller gave, not from the clipped end: a line
      // starting at x = -5 shows step 5 at column 0.
      for (int x = xa; x <= xb; ++x)
        if (Bit(k.pat, std::abs(x - x1))) Put<Xor>(row[x], k.color);
    }
    return;
  }
  if (x1 == x2) {
    const int ya = std::max(std::min(y1, y2), c.y1), yb = std::min(std::max(y1, y2), c.y2);
    const int xa = std::max(x1 - k.t, c.x1), xb = std::min(x1 + k.t, c.x2);
    // xa == xb also says that the column lies inside the clip rectangle; outside it xa would be
    // greater.
    if (k.pat == 0xFFFF && k.t == 0 && xa == xb) {
      for (int y = ya; y <= yb; ++y) Put<Xor>(k.Row(y)[xa], k.color);
      return;
    }
    for (int y = ya; y <= yb && xa <= xb; ++y) {
      if (!Bit(k.pat, std::abs(y - y1))) continue;
      uint8_t* row = k.Row(y);
      for (int x = xa; x <= xb; ++x) Put<Xor>(row[x], k.color);
    }
    return;
  }
  // The surrounding box includes the half-width. A box wholly outside draws nothing, and only a
  // box wholly inside may use the version without the per-pixel test.
  const int bx1 = std::min(x1, x2) - k.t, bx2 = std::max(x1, x2) + k.t;
  const int by1 = std::min(y1, y2) - k.t, by2 = std::max(y1, y2) + k.t;
  if (bx2 < c.x1 || bx1 > c.x2 || by2 < c.y1 || by1 > c.y2) return;
  if (bx1 >= c.x1 && bx2 <= c.x2 && by1 >= c.y1 && by2 <= c.y2)
    SlantedLine<Xor, false>(k, x1, y1, x2, y2);
  else
    SlantedLine<Xor, true>(k, x1, y1, x2, y2);
}

// The four sides of a rectangle, each pixel written once where they meet or overlap, so
// that XOR drawing twice takes the frame away again.
template <bool Xor>
void DrawFrame(const Stroke& k, int x1, int y1, int x2, int y2) {
  const Rect& c = k.c;
  const int xl = std::min(x1, x2), xr = std::max(x1, x2);
  const int yt = std::min(y1, y2), yb = std::max(y1, y2);
  if (k.pat == 0xFFFF && k.t == 0) {
    // Two rows and two columns.
    const int xa = std::max(xl, c.x1), xb = std::min(xr, c.x2);
    if (xa > xb) return;
    if (yt >= c.y1 && yt <= c.y2) Span<Xor>(k.Row(yt), xa, xb, k.color);
    // A rectangle one row high has its row already; writing it twice would undo it under XOR. The
    // test xr != xl below does the same for a single column.
    if (yb != yt && yb >= c.y1 && yb <= c.y2) Span<Xor>(k.Row(yb), xa, xb, k.color);
    const bool left = xl >= c.x1 && xl <= c.x2, right = xr != xl && xr >= c.x1 && xr <= c.x2;
    // The columns run strictly between the two rows, since the corners were written with the rows.
    const int ya = std::max(yt + 1, c.y1), yz = std::min(yb - 1, c.y2);
    if (left && right) {
      for (int y = ya; y <= yz; ++y) {
        uint8_t* row = k.Row(y);
        Put<Xor>(row[xl], k.color);
        Put<Xor>(row[xr], k.color);
      }
    } else if (left || right) {
      const int x = left ? xl : xr;
      for (int y = ya; y <= yz; ++y) Put<Xor>(k.Row(y)[x], k.color);
    }
    return;
  }
  // Styled or thick sides, row by row: a stamp per column says the row already has it.
  struct Side {
    int ax, ay, bx, by;
  };
  // The sides run round the rectangle, each starting where the one before ended, and the line
  // pattern begins anew at each start.
  const Side sides[4] = {{x1, y1, x2, y1}, {x2, y1, x2, y2}, {x2, y2, x1, y2}, {x1, y2, x1, y1}};
  const int xa = std::max(xl - k.t, c.x1), xb = std::min(xr + k.t, c.x2);
  if (xa > xb) return;
  // The stamp holds the last row written in that column. A new y makes the old stamps invalid by
  // itself, so they need no clearing between rows; the start value equals no row.
  std::vector<int> stamp(static_cast<std::size_t>(xb - xa + 1), std::numeric_limits<int>::min());
  for (int y = std::max(yt - k.t, c.y1); y <= std::min(yb + k.t, c.y2); ++y) {
    uint8_t* row = k.Row(y);
    auto put = [&](int x) {
      if (x < xa || x > xb || stamp[x - xa] == y) return;
      stamp[x - xa] = y;
      Put<Xor>(row[x], k.color);
    };
    for (const Side& sd : sides) {
      if (sd.ay == sd.by) {
        // Flat (a single point too): thick means the rows above and below.
        if (std::abs(y - sd.ay) > k.t) continue;
        const int lo = std::max(std::min(sd.ax, sd.bx), xa);
        const int hi = std::min(std::max(sd.ax, sd.bx), xb);
        for (int x = lo; x <= hi; ++x)
          if (Bit(k.pat, std::abs(x - sd.ax))) put(x);
      } else if (y >= std::min(sd.ay, sd.by) && y <= std::max(sd.ay, sd.by) &&
                 Bit(k.pat, std::abs(y - sd.ay))) {
        // The range may stick out of the clip rectangle here; put drops those columns.
        for (int x = sd.ax - k.t; x <= sd.ax + k.t; ++x) put(x);
      }
    }
  }
}

// SetFillStyle refuses numbers outside the styles, so every value but UserFill is a valid index.
const FillPatternType& CurrentPattern() {
  const BgiState& st = S();
  return st.fill.pattern == UserFill ? st.userPattern : kFillPatterns[st.fill.pattern];
}

// ---- images ----

int BitsPerPixel() {
  const int colors = S().maxColor + 1;
  return colors <= 2 ? 1 : colors <= 4 ? 2 : colors <= 16 ? 4 : 8;
}

// The bytes an image of w x h takes in the current mode (16 colours: four bit planes).
uint32_t ImageBytes(int w, int h) {
  // The 4 is the header with width and height. In 16 colours 10 x 5 pixels count as 4 + 4 * 2 * 5
  // = 44 bytes, while the rows as stored here take 5 bytes each, 29 in all, so a buffer of the
  // promised size is large enough.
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

// The loops over pixels below are plain loops that the compiler turns into vector code
// (this file is built with -O3), once more for processors with 256-bit vectors (on x86-64;
// the browser's machine has one kind).
#if defined(__x86_64__)
#define OPORPLAN_PIXEL_LOOPS __attribute__((target_clones("avx2", "default")))
#else
#define OPORPLAN_PIXEL_LOOPS
#endif

// Sixteen-colour pixels w of a row, two to a byte, the left one in the high half.
OPORPLAN_PIXEL_LOOPS
void PackNibbles(const uint8_t* __restrict src, int w, uint8_t* __restrict d) {
  // An odd width leaves one pixel over, which goes into the high half of a last byte with the low
  // half 0: 5 pixels take 3 bytes.
  const int pairs = w / 2;
  for (int k = 0; k < pairs; ++k)
    d[k] = static_cast<uint8_t>((src[2 * k] << 4) | (src[2 * k + 1] & 15));
  if (w & 1) d[pairs] = static_cast<uint8_t>(src[w - 1] << 4);
}

// Pixels i0..i1 of a stored row of bpp bits a pixel, as colour indices into out.
OPORPLAN_PIXEL_LOOPS
void UnpackRow(const uint8_t* __restrict src, int bpp, int i0, int i1, uint8_t* __restrict out) {
  // Pixels 1..4 show the three parts: pixel 1 comes from the low half of byte 0, pixels 2 and 3
  // are the pair in byte 1, and pixel 4 is the high half of byte 2.
  if (bpp == 4) {
    int i = i0;
    // An odd start is taken singly, so that the pairs begin on a byte boundary.
    if (i & 1) *out++ = src[i++ >> 1] & 15;
    const int pairs = (i1 + 1 - i) / 2;
    const uint8_t* from = src + (i >> 1);
    for (int k = 0; k < pairs; ++k) {
      out[2 * k] = from[k] >> 4;
      out[2 * k + 1] = from[k] & 15;
    }
    i += 2 * pairs, out += 2 * pairs;
    if (i <= i1) *out = src[i >> 1] >> 4;
    return;
  }
  // For 1 or 2 bits a pixel. With 2 bits, pixel 5 is in byte 1 at place 1 and is shifted down by 8
  // - 2 * 2 = 4.
  const int perByte = 8 / bpp;
  const uint8_t mask = static_cast<uint8_t>((1 << bpp) - 1);
  for (int i = i0; i <= i1; ++i)
    *out++ = static_cast<uint8_t>((src[i / perByte] >> (8 - bpp * (i % perByte + 1))) & mask);
}

// n pixels of a row combined with an image's in one of the PutImage operations, chosen once
// for the row.
OPORPLAN_PIXEL_LOOPS
void CombineRow(uint8_t* __restrict row, const uint8_t* __restrict v, std::size_t n, int op,
                uint8_t colors) {
  // row and v must not overlap: __restrict promises this to the compiler.
  switch (op) {
    case XORPut: for (std::size_t i = 0; i < n; ++i) row[i] ^= v[i]; break;
    case OrPut: for (std::size_t i = 0; i < n; ++i) row[i] |= v[i]; break;
    case AndPut: for (std::size_t i = 0; i < n; ++i) row[i] &= v[i]; break;
    case NotPut:
      // Inverting sets the bits above the colour range too; the mask takes them off again, so the
      // result stays a valid colour index.
      for (std::size_t i = 0; i < n; ++i) row[i] = static_cast<uint8_t>(~v[i] & colors);
      break;
    // CopyPut and any operation number not named above simply replace the pixels.
    default: std::memcpy(row, v, n); break;
  }
}

// The rows inverted are mostly a table cell's, a few dozen pixels: 16 a step, then 8.
void InvertRow(uint8_t* __restrict row, std::size_t n, uint8_t kept, uint8_t colors) {
  std::size_t i = 0;
#if defined(__SSE2__)
  const __m128i kept16 = _mm_set1_epi8(static_cast<char>(kept));
  const __m128i colors16 = _mm_set1_epi8(static_cast<char>(colors));
  for (; i + 16 <= n; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i), _mm_andnot_si128(_mm_and_si128(v, kept16), colors16));
  }
#endif
  constexpr uint64_t kEach = 0x0101010101010101u;
  const uint64_t kept8 = kept * kEach, colors8 = colors * kEach;
  for (; i + 8 <= n; i += 8) {
    uint64_t v;
    std::memcpy(&v, row + i, 8);
    v = ~(v & kept8) & colors8;
    std::memcpy(row + i, &v, 8);
  }
  for (; i < n; ++i) row[i] = static_cast<uint8_t>(~(row[i] & kept) & colors);
}

// ---- fonts ----

int LoadFile(const std::string& dosPath, std::vector<uint8_t>& out, std::size_t limit) {
  // Returns a graphics error code, not a DOS one. After a successful open, errors leave the loop
  // by break, so the handle is closed on every path.
  pc::Dos& dos = pc::PC().dos;
  int h = -1;
  const int err = dos.Open(dosPath, pc::OpenAccess::Read, h);
  if (err != pc::kDosOk) return err == pc::kDosFileNotFound || err == pc::kDosPathNotFound
                                    ? grFileNotFound : grIOerror;
  out.clear();
  uint8_t buf[4096];
  int rc = grOk;
  for (;;) {
    uint32_t got = 0;
    if (dos.Read(h, buf, sizeof buf, got) != pc::kDosOk) { rc = grIOerror; break; }
    // A successful read of zero bytes is the end of the file.
    if (got == 0) break;
    out.insert(out.end(), buf, buf + got);
    if (out.size() > limit) { rc = grError; break; }
  }
  dos.Close(h);
  return rc;
}

// The DOS name of a driver or font file in the graphics path; remembered for the error text.
std::string FilePath(const char* name) {
  // The name is noted before the file is opened, so GraphErrorMsg can show it when the open fails.
  S().lastFile = name + S().fileExt;
  return S().path + S().lastFile;
}

int LoadFont(int n) {
  std::vector<uint8_t> bytes;
  int rc = LoadFile(FilePath(kFontFile[n]), bytes, 1u << 20);
  if (rc == grFileNotFound) return grFontNotFound;
  if (rc != grOk) return rc == grIOerror ? grIOerror : grInvalidFont;
  auto f = std::make_unique<bgifont::StrokeFont>();
  if (bgifont::Parse(bytes, *f) != bgifont::kOk || f->number != n) return grInvalidFont;
  S().fonts[n] = std::move(f);
  S().scaled.clear();
  S().style.ready = false;
  return grOk;
}

// nullptr for the bitmap font, and also for a font number with nothing loaded.
const bgifont::StrokeFont* Stroked() {
  const int f = S().text.font;
  return f > 0 && f <= 10 ? S().fonts[f].get() : nullptr;
}

// A divisor of 0 counts as 1, so a user scale of 3 over 0 gives 3.
double Ratio(int mult, int div) { return div == 0 ? mult : static_cast<double>(mult) / div; }

// Pixels per grid unit of the current stroked font.
void StrokeScale(const bgifont::StrokeFont& f, double& kx, double& ky) {
  const double base = static_cast<double>(f.scaleNum) / f.scaleDen;
  const TextSettingsType& t = S().text;
  if (t.charSize == UserCharSize) {
    kx = base * Ratio(S().multX, S().divX);
    ky = base * Ratio(S().multY, S().divY);
  } else {
    // SetTextStyle keeps the size within 0..10, so the index fits both tables.
    kx = ky = base * kSizeNum[t.charSize] / kSizeDen[t.charSize];
  }
}

struct TextSize {
  int w = 0, h = 0;
};

// Cell of the bitmap font at the current size.
TextSize BitmapCell() {
  // Sizes multiply the 8 x 8 cell: size 2 is 16 x 16. A user scale of 3/2 gives 12 pixels, and a
  // very small one still leaves 1.
  const TextSettingsType& t = S().text;
  if (t.charSize == UserCharSize)
    return {std::max(1, static_cast<int>(std::lround(8 * Ratio(S().multX, S().divX)))),
            std::max(1, static_cast<int>(std::lround(8 * Ratio(S().multY, S().divY))))};
  return {8 * t.charSize, 8 * t.charSize};
}

// Byte i of kRowMask[b] is 0xFF where bit 7 - i of b is set: a row of 8 glyph pixels as the
// mask of one 8-byte store, its leftmost pixel at the lowest address.
struct RowMasks {
  uint64_t m[256];
  constexpr RowMasks() : m{} {
    for (int b = 0; b < 256; ++b)
      for (int i = 0; i < 8; ++i)
        if (b & (0x80 >> i))
          m[b] |= uint64_t{0xFF} << (std::endian::native == std::endian::little ? 8 * i : 56 - 8 * i);
  }
};
constexpr RowMasks kRowMask;

// Eight pixels of a glyph row in one store: bits from the high bit, the leftmost at p.
inline void Store8(uint8_t* p, uint8_t bits, uint64_t color8) {
  const uint64_t m = kRowMask.m[bits];
  uint64_t v;
  std::memcpy(&v, p, 8);
  v = (v & ~m) | (color8 & m);
  std::memcpy(p, &v, 8);
}

// A row of a stroked glyph's mask wholly inside the clip: n bytes (a multiple of 16), 0xFF
// where the glyph has a pixel, into the screen 16 or 8 pixels a store.
inline void BlendRow(uint8_t* out, const uint8_t* mask, int n, uint64_t color8) {
  int i = 0;
#if defined(__SSE2__)
  const __m128i color = _mm_set1_epi64x(static_cast<long long>(color8));
  for (; i < n; i += 16) {
    const __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask + i));
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + i));
    v = _mm_or_si128(_mm_andnot_si128(m, v), _mm_and_si128(m, color));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), v);
  }
#endif
  for (; i < n; i += 8) {
    uint64_t m, v;
    std::memcpy(&m, mask + i, 8);
    std::memcpy(&v, out + i, 8);
    v = (v & ~m) | (color8 & m);
    std::memcpy(out + i, &v, 8);
  }
}

// The current stroked font at the current scale, scaled when first asked for; nullptr for
// the bitmap font. A handful of scales are kept: the program draws with few.
ScaledFont* Scaled() {
  const bgifont::StrokeFont* f = Stroked();
  if (!f) return nullptr;
  const BgiState& st = S();
  // The user scale counts only at size 0.
  const bool user = st.text.charSize == UserCharSize;
  const int mx = user ? st.multX : 0, dx = user ? st.divX : 0;
  const int my = user ? st.multY : 0, dy = user ? st.divY : 0;
  auto& cache = S().scaled;
  for (auto i = cache.rbegin(); i != cache.rend(); ++i) {
    ScaledFont& e = **i;
    if (e.font == f && e.charSize == st.text.charSize && e.multX == mx && e.divX == dx &&
        e.multY == my && e.divY == dy)
      return &e;
  }
  double kx, ky;
  StrokeScale(*f, kx, ky);
  constexpr std::size_t kKept = 8;
  if (cache.size() >= kKept) cache.erase(cache.begin());
  auto e = std::make_unique<ScaledFont>();
  e->font = f;
  e->charSize = st.text.charSize, e->multX = mx, e->divX = dx, e->multY = my, e->divY = dy;
  e->height = std::max(1, static_cast<int>(std::lround((f->bottom - f->top) * ky)));
  for (int c = 0; c < 256; ++c) {
    e->first[c] = static_cast<uint32_t>(e->points.size());
    e->minX[c] = std::numeric_limits<int>::max(), e->maxX[c] = std::numeric_limits<int>::min();
    const bgifont::Glyph& g = f->glyphs[c];
    if (!g.present) continue;
    e->advance[c] = static_cast<int>(std::lround((g.right - g.left) * kx));
    for (int i = 0; i < g.count; ++i) {
      const bgifont::Point& p = f->points[g.first + i];
      if (p.x == bgifont::kPenUp) {
        e->points.push_back({0, 0, true});
        continue;
      }
      const ScaledFont::Point q{static_cast<int>(std::lround((p.x - g.left) * kx)),
                                static_cast<int>(std::lround((p.y - f->top) * ky)), false};
      e->points.push_back(q);
      e->minX[c] = std::min(e->minX[c], q.x), e->maxX[c] = std::max(e->maxX[c], q.x);
      // The rows the glyph reaches; its columns are minX..maxX.
      GlyphMask& m = e->masks[c];
      if (m.w == 0) m = {q.x, q.y, 1, 1, 0};
      const int y2 = std::max(m.y + m.h - 1, q.y);
      m.y = std::min(m.y, q.y), m.h = y2 - m.y + 1;
    }
  }
  e->first[256] = static_cast<uint32_t>(e->points.size());
  cache.push_back(std::move(e));
  return cache.back().get();
}

// A scale's glyphs traced into masks, the first time a text is drawn at it (measuring needs
// none). The strokes are traced once: a line's pixels lie within the box of its ends, and
// tracing does not depend on where the glyph stands, so the mask draws the same pixels
// anywhere. A scale whose masks would take too much memory is drawn by its strokes.
int MaskRowBytes(const GlyphMask& m) { return (m.w + 15) / 16 * 16; }

void TraceMasks(ScaledFont& sf) {
  sf.traced = true;
  std::size_t bytes = 0;
  for (int c = 0; c < 256; ++c) {
    GlyphMask& m = sf.masks[c];
    if (m.w == 0) continue;
    m.x = sf.minX[c], m.w = sf.maxX[c] - sf.minX[c] + 1;
    m.at = static_cast<uint32_t>(bytes);
    bytes += static_cast<std::size_t>(MaskRowBytes(m)) * m.h;
  }
  constexpr std::size_t kMaskBudget = 1u << 20;
  sf.masked = bytes <= kMaskBudget;
  if (sf.masked) sf.maskBytes.assign(bytes, 0);
  for (int c = 0; c < 256 && sf.masked; ++c) {
    const GlyphMask& m = sf.masks[c];
    if (m.w == 0) continue;
    const int stride = MaskRowBytes(m);
    uint8_t* bytes = sf.maskBytes.data() + m.at;
    auto set = [&](int x, int y) { bytes[(y - m.y) * stride + x - m.x] = 0xFF; };
    bool down = false;
    int px = 0, py = 0;
    for (uint32_t i = sf.first[c]; i < sf.first[c + 1]; ++i) {
      const ScaledFont::Point& p = sf.points[i];
      if (p.up) {
        down = false;
        continue;
      }
      if (down) Trace(px, py, p.x, p.y, [&](int a, int b, int) { set(a, b); });
      else set(p.x, p.y);
      px = p.x, py = p.y, down = true;
    }
  }
}

// The text style's font and cell, worked out again only after the style changed.
const TextStyleNow& Style(BgiState& st) {
  TextStyleNow& t = st.style;
  if (!t.ready) {
    t.scaled = Scaled();
    const TextSize cell = BitmapCell();
    t.cellW = cell.w, t.cellH = cell.h;
    t.ready = true;
  }
  return t;
}

// Width and height of a text in the current font and size.
TextSize Measure(const TextStyleNow& t, std::string_view s) {
  if (const ScaledFont* sf = t.scaled) {
    int w = 0;
    for (char c : s) w += sf->advance[static_cast<uint8_t>(c)];
    return {w, sf->height};
  }
  return {t.cellW * static_cast<int>(s.size()), t.cellH};
}

// Local text coordinates (u along the text, v down from the top of the box) to the screen.
struct TextFrame {
  int ox, oy;      // top-left corner of the text box on the screen
  int width;       // length of the text along its direction
  bool vertical;
  void Map(int u, int v, int& x, int& y) const {
    // Vertical text runs from bottom to top: with oy = 100 and width 20, u = 0 lands on row 119
    // and u = 19 on row 100.
    if (vertical) { x = ox + v; y = oy + width - 1 - u; }
    else { x = ox + u; y = oy + v; }
  }
};

// Text pixel by pixel: vertical text, which the program writes none of, and stroked glyphs
// too large for masks.
void DrawTextByPixels(const Pen& pen, const TextFrame& fr, const TextStyleNow& t,
                      std::string_view s, int& top, int& bottom) {
  int u = 0;
  if (const ScaledFont* sf = t.scaled) {
    for (char ch : s) {
      const uint8_t c = static_cast<uint8_t>(ch);
      bool down = false;
      int px = 0, py = 0;
      for (uint32_t i = sf->first[c]; i < sf->first[c + 1]; ++i) {
        const ScaledFont::Point& p = sf->points[i];
        if (p.up) {
          down = false;
          continue;
        }
        int qx, qy;
        fr.Map(u + p.x, p.y, qx, qy);
        top = std::min(top, qy), bottom = std::max(bottom, qy);
        if (down) Trace(px, py, qx, qy, [&](int a, int b, int) { pen.Plot(a, b); });
        else pen.Plot(qx, qy);
        px = qx, py = qy, down = true;
      }
      u += sf->advance[c];
    }
    return;
  }
  for (char ch : s) {
    const uint8_t* rows = pc::kVgaFont8[static_cast<uint8_t>(ch)];
    for (int oy = 0; oy < t.cellH; ++oy) {
      const uint8_t row = rows[oy * 8 / t.cellH];
      for (int ox = 0; ox < t.cellW && row; ++ox) {
        if (!(row & (0x80 >> (ox * 8 / t.cellW)))) continue;
        int qx, qy;
        fr.Map(u + ox, oy, qx, qy);
        pen.Plot(qx, qy);
      }
    }
    u += t.cellW;
  }
}

// A row of a glyph mask (n pixels, bits from the high bit of bits[0]) into a screen row at x,
// only columns cx1..cx2: each 8 pixels inside them in one masked store.
void MaskRow(uint8_t* row, int x, const uint8_t* bits, int n, int cx1, int cx2, uint8_t color,
             uint64_t color8) {
  for (int k = 0; k < n; k += 8, x += 8) {
    const uint8_t b = bits[k >> 3];
    if (!b) continue;
    if (x >= cx1 && x + 7 <= cx2) {
      Store8(row + x, b, color8);
      continue;
    }
    for (int i = 0; i < 8; ++i)
      if ((b & (0x80 >> i)) && x + i >= cx1 && x + i <= cx2) row[x + i] = color;
  }
}

// A w x h glyph mask standing at (x, y), cut by the clip; rowBits(j) gives its row j, or
// nullptr for an empty one.
template <class RowBits>
void DrawMask(const Pen& pen, int x, int y, int w, int h, uint64_t color8, RowBits&& rowBits) {
  const Rect& c = pen.clip;
  if (x > c.x2 || x + w - 1 < c.x1) return;
  const int j0 = std::max(0, c.y1 - y), j1 = std::min(h - 1, c.y2 - y);
  for (int j = j0; j <= j1; ++j)
    if (const uint8_t* bits = rowBits(j))
      MaskRow(pen.s.px + static_cast<std::size_t>(y + j) * pen.s.w, x, bits, w, c.x1, c.x2,
              pen.color, color8);
}

// Glyphs of the 8x8 bitmap font wholly inside the clip from (x, y) on, one store per row and
// glyph, two glyphs a store where the processor has 16-byte vectors.
void BitmapGlyphs8(const Pen& pen, int x, int y, const uint8_t* s, std::size_t n,
                   uint64_t color8) {
  uint8_t* const top = pen.s.px + static_cast<std::size_t>(y) * pen.s.w + x;
  const std::size_t w = static_cast<std::size_t>(pen.s.w);
  std::size_t k = 0;
#if defined(__SSE2__)
  const __m128i color = _mm_set1_epi64x(static_cast<long long>(color8));
  for (; k + 1 < n; k += 2) {
    uint64_t a, b;
    std::memcpy(&a, pc::kVgaFont8[s[k]], 8);
    std::memcpy(&b, pc::kVgaFont8[s[k + 1]], 8);
    uint8_t* out = top + 8 * k;
    for (int j = 0; j < 8; ++j, out += w, a >>= 8, b >>= 8) {
      const __m128i m = _mm_set_epi64x(static_cast<long long>(kRowMask.m[b & 0xFF]),
                                       static_cast<long long>(kRowMask.m[a & 0xFF]));
      __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
      v = _mm_or_si128(_mm_andnot_si128(m, v), _mm_and_si128(m, color));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out), v);
    }
  }
#endif
  // No test for empty rows: a wrong guess costs more than the store.
  for (; k < n; ++k) {
    const uint8_t* rows = pc::kVgaFont8[s[k]];
    uint8_t* out = top + 8 * k;
    for (int j = 0; j < 8; ++j, out += w) Store8(out, rows[j], color8);
  }
}

// Horizontal text by glyph masks, each 8 pixels of a glyph row in one masked store.
void DrawHorizontalText(const Pen& pen, const TextFrame& fr, const TextStyleNow& t,
                        std::string_view s, int& top, int& bottom) {
  const uint64_t color8 = pen.color * 0x0101010101010101ull;
  const Rect& c = pen.clip;
  const auto* text = reinterpret_cast<const uint8_t*>(s.data());
  const std::size_t n = s.size();
  if (const ScaledFont* sf = t.scaled) {
    {
      int x0 = fr.ox;
      for (std::size_t k = 0; k < n; x0 += sf->advance[text[k]], ++k) {
        const GlyphMask& m = sf->masks[text[k]];
        if (m.w == 0) continue;
        const uint8_t* mask = sf->maskBytes.data() + m.at;
        const int stride = MaskRowBytes(m), gx = x0 + m.x, gy = fr.oy + m.y;
        top = std::min(top, gy), bottom = std::max(bottom, gy + m.h - 1);
        if (gx >= c.x1 && gx + stride - 1 <= c.x2 && gy >= c.y1 && gy + m.h - 1 <= c.y2) {
          uint8_t* out = pen.s.px + static_cast<std::size_t>(gy) * pen.s.w + gx;
          for (int j = 0; j < m.h; ++j, out += pen.s.w, mask += stride)
            BlendRow(out, mask, stride, color8);
          continue;
        }
        // Cut by the clip: the pixels inside it one by one.
        const int i0 = std::max(0, c.x1 - gx), i1 = std::min(m.w - 1, c.x2 - gx);
        for (int j = std::max(0, c.y1 - gy); j <= std::min(m.h - 1, c.y2 - gy); ++j) {
          const uint8_t* from = mask + j * stride;
          uint8_t* out = pen.s.px + static_cast<std::size_t>(gy + j) * pen.s.w + gx;
          for (int i = i0; i <= i1; ++i)
            if (from[i]) out[i] = pen.color;
        }
      }
    }
    return;
  }
  if (fr.oy > c.y2 || fr.oy + t.cellH - 1 < c.y1) return;
  const int cw = t.cellW, chh = t.cellH;
  // Glyphs k0..k1 of the usual 8x8 cell lie wholly inside the clip; the others are cut.
  std::size_t k0 = n, k1 = 0;
  if (cw == 8 && chh == 8 && fr.oy >= c.y1 && fr.oy + 7 <= c.y2) {
    const int first = c.x1 > fr.ox ? (c.x1 - fr.ox + 7) / 8 : 0;
    const int last = c.x2 - 7 >= fr.ox ? (c.x2 - 7 - fr.ox) / 8 : -1;
    if (first <= last && static_cast<std::size_t>(first) < n) {
      k0 = static_cast<std::size_t>(first);
      k1 = std::min(n - 1, static_cast<std::size_t>(last));
      BitmapGlyphs8(pen, fr.ox + 8 * first, fr.oy, text + k0, k1 - k0 + 1, color8);
    }
  }
  // A cell of another size: each font row widened once per glyph, then drawn on the rows
  // that show it.
  const int stride = (cw + 7) / 8;
  std::vector<uint8_t> wide(cw == 8 ? 0 : static_cast<std::size_t>(8 * stride));
  for (std::size_t k = 0; k < n; ++k) {
    if (k == k0) {
      k = k1;
      continue;
    }
    const int x0 = fr.ox + cw * static_cast<int>(k);
    if (x0 > c.x2 || x0 + cw - 1 < c.x1) continue;
    const uint8_t* rows = pc::kVgaFont8[text[k]];
    const uint8_t* from = rows;
    if (cw != 8) {
      std::fill(wide.begin(), wide.end(), uint8_t{0});
      for (int r = 0; r < 8; ++r)
        for (int ox = 0; ox < cw && rows[r]; ++ox)
          if (rows[r] & (0x80 >> (ox * 8 / cw)))
            wide[r * stride + (ox >> 3)] |= static_cast<uint8_t>(0x80 >> (ox & 7));
      from = wide.data();
    }
    DrawMask(pen, x0, fr.oy, cw, chh, color8, [&](int j) {
      const int r = j * 8 / chh;
      return rows[r] ? from + r * stride : nullptr;
    });
  }
}

void DrawText(BgiState& st, int x, int y, std::string_view s) {
  const TextStyleNow& t = Style(st);
  const auto [w, h] = Measure(t, s);
  const bool vertical = st.text.direction != HorizDir;
  const int boxW = vertical ? h : w, boxH = vertical ? w : h;
  const int hj = st.text.horiz, vj = st.text.vert;
  TextFrame fr{x - (hj == CenterJust ? boxW / 2 : hj == RightText ? boxW : 0),
               y - (vj == CenterJust ? boxH / 2 : vj == BottomText ? boxH : 0), w, vertical};
  fr.ox += st.view.x1;
  fr.oy += st.view.y1;
  pc::Display& d = pc::PC().display;
  const Surface screen{d.Active(), d.Width(), d.Height()};
  const Pen pen{screen, ClipRect(screen), static_cast<uint8_t>(st.color)};
  int top = fr.oy, bottom = fr.oy + boxH - 1;  // rows written
  if (t.scaled && !vertical && !t.scaled->traced) TraceMasks(*t.scaled);
  if (vertical || (t.scaled && !t.scaled->masked))
    DrawTextByPixels(pen, fr, t, s, top, bottom);
  else
    DrawHorizontalText(pen, fr, t, s, top, bottom);
  d.TouchRows(top, bottom);
}

}  // namespace

// ---------------------------------------------------------------------------

BgiState& Bgi() { return Current<GraphicsPart>().bgi; }

// After this the built-in drivers and two fonts need no files. An error left by a registration is
// cleared at the end.
void BgiStart() {
  RegisterBGIdriver(kEgaVgaDriver);
  RegisterBGIdriver(kCgaDriver);
  RegisterBGIfont(kTriplexFont);
  RegisterBGIfont(kSmallFont);
  Bgi().result = grOk;
}

// Nothing is probed: the answer is VGA in its high mode each time.
void DetectGraph(int& driver, int& mode) {
  driver = VGA;
  mode = VGAHi;
}

void InitGraph(int& driver, int& mode, std::string_view path) {
  BgiState& st = S();
  st.result = grOk;
  st.path = std::string(path);
  // Files are named by plain joining, so a directory needs a closing backslash; a path ending in a
  // drive colon is left as it is.
  if (!st.path.empty() && st.path.back() != '\\' && st.path.back() != ':') st.path += '\\';
  if (driver == Detect) DetectGraph(driver, mode);
  auto fail = [&](int code) {
    // A failure is reported twice, in the result and in the caller's driver variable.
    st.result = code;
    driver = code;
  };
  if (driver < CGA || driver > PC3270) return fail(grInvalidDriver);
  // Drivers known from registration or an earlier call need no file.
  if (!(st.driversServed & (1u << driver))) {
    std::vector<uint8_t> bytes;
    const int rc = LoadFile(FilePath(DriverFile(driver)), bytes, 1u << 16);
    if (rc == grFileNotFound) return fail(grFileNotFound);
    if (rc != grOk) return fail(grInvalidDriver);
    const uint16_t served = bgifont::ParseDriver(bytes.data(), bytes.size());
    // A well-formed file that doesn't serve the wanted driver is refused too.
    if (!(served & (1u << driver))) return fail(grInvalidDriver);
    st.driversServed |= served;
  }
  const pc::ModeInfo* m = pc::FindMode(driver, mode);
  // The display changes mode first; if it refuses, the state still describes the mode before.
  if (!m || !pc::PC().display.SetGraphicsMode(driver, mode)) return fail(grInvalidMode);
  st.graphics = true;
  st.driver = driver;
  st.mode = mode;
  st.maxX = m->width - 1;
  st.maxY = m->height - 1;
  st.maxColor = m->colors - 1;
  st.pages = m->pages;
  // Must come after the sizes and the colour count are set, since the default viewport and colours
  // are taken from them.
  GraphDefaults();
}

void GraphDefaults() {
  BgiState& st = S();
  st.view = {0, 0, st.maxX, st.maxY, ClipOn};
  st.cpX = st.cpY = 0;
  st.color = st.maxColor;
  st.bkColor = 0;
  st.writeMode = CopyPut;
  st.fill = {SolidFill, st.maxColor};
  st.userPattern.fill(0xFF);
  st.line = {SolidLn, 0xFFFF, NormWidth};
  st.text = {};
  st.multX = st.divX = st.multY = st.divY = 1;
  st.style.ready = false;
  st.activePage = st.visualPage = 0;
  if (st.graphics) {
    pc::Display& d = pc::PC().display;
    d.SetActivePage(0);
    d.SetVisualPage(0);
    if (st.maxColor == 15)
      for (int i = 0; i < 16; ++i) d.SetPalette(i, kEgaDefault[i]);
  }
}

void CloseGraph() {
  BgiState& st = S();
  if (!st.graphics) {
    st.result = grNoInitGraph;
    return;
  }
  pc::PC().display.SetTextMode();
  st.graphics = false;
  st.scaled.clear();
  st.style.ready = false;
  for (int n = 1; n <= 10; ++n)
    if (!st.fontRegistered[n]) st.fonts[n].reset();
  st.text.font = DefaultFont;
}

// Reading clears the error, so a second call returns grOk; a caller who needs the code twice must
// keep it.
int GraphResult() {
  const int r = S().result;
  S().result = grOk;
  return r;
}

namespace {

ShortString ErrorText(int code) {
  switch (code) {
    case grOk: return ShortString(Kit(KitText::GraphOk));
    case grNoInitGraph: return ShortString(Kit(KitText::GraphNoInitGraph));
    case grNotDetected: return ShortString(Kit(KitText::GraphNotDetected));
    case grFileNotFound: return ShortString(Kit(KitText::GraphFileNotFound));
    case grInvalidDriver: return ShortString(Kit(KitText::GraphInvalidDriver));
    case grNoLoadMem: return ShortString(Kit(KitText::GraphNoLoadMem));
    case grNoScanMem: return ShortString(Kit(KitText::GraphNoScanMem));
    case grNoFloodMem: return ShortString(Kit(KitText::GraphNoFloodMem));
    case grFontNotFound: return ShortString(Kit(KitText::GraphFontNotFound));
    case grNoFontMem: return ShortString(Kit(KitText::GraphNoFontMem));
    case grInvalidMode: return ShortString(Kit(KitText::GraphInvalidMode));
    case grError: return ShortString(Kit(KitText::GraphError));
    case grIOerror: return ShortString(Kit(KitText::GraphIoError));
    case grInvalidFont: return ShortString(Kit(KitText::GraphInvalidFont));
    case grInvalidFontNum: return ShortString(Kit(KitText::GraphInvalidFontNum));
    default: {
      ShortString s(Kit(KitText::GraphErrorNumber));
      s += std::to_string(code);
      return s;
    }
  }
}

}  // namespace

ShortString GraphErrorMsg(int code) {
  ShortString s = ErrorText(code);
  const bool fileError = code == grFileNotFound || code == grInvalidDriver ||
                         code == grFontNotFound || code == grInvalidFont || code == grIOerror;
  if (fileError && !S().lastFile.empty()) {
    s += " (";
    s += S().lastFile;
    s += ")";
  }
  return s;
}

int RegisterBGIdriver(const void* driver) {
  const auto* p = static_cast<const uint8_t*>(driver);
  // The pointer comes without a size, so the length is worked out from a byte in the header; null
  // gives 0.
  const std::size_t n = p ? bgifont::kDriverHeaderSize + p[9] : 0;
  const uint16_t served = bgifont::ParseDriver(p, n);
  if (!served) return S().result = grInvalidDriver;
  S().driversServed |= served;
  // A driver file may serve several numbers; the lowest one is returned.
  for (int d = 1; d < 16; ++d)
    if (served & (1u << d)) return d;
  return grInvalidDriver;
}

int RegisterBGIfont(const void* font) {
  const auto* p = static_cast<const uint8_t*>(font);
  const std::size_t n = bgifont::AnnouncedSize(p, bgifont::kHeaderSize);
  auto f = std::make_unique<bgifont::StrokeFont>();
  if (n == 0 || bgifont::Parse({p, n}, *f) != bgifont::kOk || f->number < 1 || f->number > 10)
    return S().result = grInvalidFont;
  const int num = f->number;
  S().fonts[num] = std::move(f);
  S().fontRegistered[num] = true;
  S().scaled.clear();
  S().style.ready = false;
  return num;
}

// The extension must bring its own dot, as FilePath only joins the parts.
void SetGraphFileExt(std::string_view ext) { S().fileExt = std::string(ext); }

int GetMaxX() { return S().maxX; }
int GetMaxY() { return S().maxY; }
int GetMaxColor() { return S().maxColor; }

void SetViewPort(int x1, int y1, int x2, int y2, bool clip) {
  BgiState& st = S();
  // A viewport not wholly on the screen is refused, and the old one stays. Later code relies on
  // its corners being on the screen and in order.
  if (x1 < 0 || y1 < 0 || x2 > st.maxX || y2 > st.maxY || x1 > x2 || y1 > y2) {
    st.result = grError;
    return;
  }
  st.view = {x1, y1, x2, y2, clip};
  // The current point is relative to the viewport, so a new viewport starts at its own corner.
  st.cpX = st.cpY = 0;
}

void GetViewSettings(ViewPortType& v) { v = S().view; }

void SetActivePage(int page) {
  S().activePage = page;
  pc::PC().display.SetActivePage(page);
}

void SetVisualPage(int page) {
  S().visualPage = page;
  pc::PC().display.SetVisualPage(page);
}

// Only Line and Rectangle, and the calls built on them, follow this mode; bars, pixels and text
// overwrite.
void SetWriteMode(int mode) {
  if (mode != CopyPut && mode != XORPut) {
    S().result = grError;
    return;
  }
  S().writeMode = mode;
}

// The highest colour serves as a bit mask: with 15, colour 17 becomes 1. While it is 0, as it may
// be without a mode, the number passes unchanged.
static int MaskColor(int c) {
  const int m = S().maxColor;
  return m > 0 ? c & m : c;
}

void SetColor(int color) { S().color = MaskColor(color); }
int GetColor() { return S().color; }

void SetBkColor(int color) {
  S().bkColor = color & 15;
  // No pixel is written: the colour shown for index 0 changes, and with it everything already
  // drawn in 0.
  if (S().graphics) pc::PC().display.SetPalette(0, kEgaDefault[color & 15]);
}
int GetBkColor() { return S().bkColor; }

void SetFillStyle(int pattern, int color) {
  if (pattern < EmptyFill || pattern > UserFill) {
    S().result = grError;
    return;
  }
  S().fill = {pattern, MaskColor(color)};
}

void SetFillPattern(const FillPatternType& pattern, int color) {
  S().userPattern = pattern;
  S().fill = {UserFill, MaskColor(color)};
}

void GetFillSettings(FillSettingsType& f) { f = S().fill; }
void GetFillPattern(FillPatternType& p) { p = S().userPattern; }

void SetLineStyle(int style, uint16_t pattern, int thickness) {
  if (style < SolidLn || style > UserBitLn || (thickness != NormWidth && thickness != ThickWidth)) {
    S().result = grError;
    return;
  }
  // The pattern argument counts only for the user style; the others take theirs from the table.
  S().line = {style, style == UserBitLn ? pattern : kLinePatterns[style], thickness};
}

void GetLineSettings(LineSettingsType& l) { l = S().line; }

void MoveTo(int x, int y) { S().cpX = x, S().cpY = y; }
void MoveRel(int dx, int dy) { S().cpX += dx, S().cpY += dy; }
int GetX() { return S().cpX; }
int GetY() { return S().cpY; }

void Line(int x1, int y1, int x2, int y2) {
  if (!Ready()) return;
  const int vx = S().view.x1, vy = S().view.y1;
  x1 += vx, x2 += vx, y1 += vy, y2 += vy;
  const Stroke k = MakeStroke();
  if (S().writeMode == XORPut) DrawLine<true>(k, x1, y1, x2, y2);
  else DrawLine<false>(k, x1, y1, x2, y2);
  Touched(std::max(std::min(y1, y2) - k.t, k.c.y1), std::min(std::max(y1, y2) + k.t, k.c.y2));
}

void LineTo(int x, int y) {
  // The current point moves even when the line was clipped away or nothing could be drawn.
  Line(S().cpX, S().cpY, x, y);
  MoveTo(x, y);
}

void LineRel(int dx, int dy) { LineTo(S().cpX + dx, S().cpY + dy); }

void Rectangle(int x1, int y1, int x2, int y2) {
  if (!Ready()) return;
  const int vx = S().view.x1, vy = S().view.y1;
  x1 += vx, x2 += vx, y1 += vy, y2 += vy;
  const Stroke k = MakeStroke();
  if (S().writeMode == XORPut) DrawFrame<true>(k, x1, y1, x2, y2);
  else DrawFrame<false>(k, x1, y1, x2, y2);
  Touched(std::max(std::min(y1, y2) - k.t, k.c.y1), std::min(std::max(y1, y2) + k.t, k.c.y2));
}

void Bar(int x1, int y1, int x2, int y2) {
  if (!Ready()) return;
  const BgiState& st = S();
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const Surface s = Active();
  const Rect c = ClipRect(s);
  const Rect r{std::max(x1 + st.view.x1, c.x1), std::max(y1 + st.view.y1, c.y1),
               std::min(x2 + st.view.x1, c.x2), std::min(y2 + st.view.y1, c.y2)};
  if (r.empty()) return;
  const FillPatternType& pat = CurrentPattern();
  const uint8_t color = static_cast<uint8_t>(st.fill.color);
  const std::size_t n = static_cast<std::size_t>(r.x2 - r.x1 + 1);
  // The patterned rows are built once, then copied into every row they fall on.
  uint8_t built[8][kMaxWidth];
  for (int k = 0; k < 8 && r.y1 + k <= r.y2; ++k) {
    const int y = r.y1 + k;
    const uint8_t bits = pat[y & 7];
    if (bits == 0xFF || bits == 0) continue;
    // Eight pixels from the row's first on, then that run doubled until the row is full.
    uint8_t* b = built[y & 7];
    for (int i = 0; i < 8; ++i) b[i] = (bits & (0x80 >> ((r.x1 + i) & 7))) ? color : 0;
    for (std::size_t have = 8; have < n; have *= 2) std::memcpy(b + have, b, std::min(have, n - have));
  }
  for (int y = r.y1; y <= r.y2; ++y) {
    uint8_t* row = s.px + static_cast<std::size_t>(y) * s.w + r.x1;
    const uint8_t bits = pat[y & 7];
    if (bits == 0xFF || bits == 0) std::memset(row, bits ? color : 0, n);
    else std::memcpy(row, built[y & 7], n);
  }
  Touched(r.y1, r.y2);
}

void InvertBar(int x1, int y1, int x2, int y2) {
  if (!Ready()) return;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const BgiState& st = S();
  const Surface s = Active();
  const Rect c = ClipRect(s);
  const Rect r{std::max(x1 + st.view.x1, c.x1), std::max(y1 + st.view.y1, c.y1),
               std::min(x2 + st.view.x1, c.x2), std::min(y2 + st.view.y1, c.y2)};
  if (r.empty()) return;
  const std::size_t n = static_cast<std::size_t>(r.x2 - r.x1 + 1);
  // What an image's NotPut gives: the stored bits of a pixel, turned over within the colours.
  const int bpp = BitsPerPixel();
  const uint8_t colors = static_cast<uint8_t>(st.maxColor);
  const uint8_t kept = bpp == 8 ? 0xFF : static_cast<uint8_t>((1 << bpp) - 1);
  for (int y = r.y1; y <= r.y2; ++y) InvertRow(s.px + static_cast<std::size_t>(y) * s.w + r.x1, n, kept, colors);
  Touched(r.y1, r.y2);
}

void PutPixel(int x, int y, int color) {
  if (!Ready()) return;
  const Surface s = Active();
  const Rect c = ClipRect(s);
  x += S().view.x1, y += S().view.y1;
  if (x < c.x1 || x > c.x2 || y < c.y1 || y > c.y2) return;
  s.px[static_cast<std::size_t>(y) * s.w + x] = static_cast<uint8_t>(MaskColor(color));
  Touched(y, y);
}

int GetPixel(int x, int y) {
  if (!Ready()) return 0;
  const Surface s = Active();
  x += S().view.x1, y += S().view.y1;
  // Reading is limited by the screen only; the viewport shifts the coordinates but doesn't hide
  // pixels.
  if (x < 0 || x >= s.w || y < 0 || y >= s.h) return 0;
  return s.px[static_cast<std::size_t>(y) * s.w + x];
}

// Clears the whole active page whatever the viewport is, and the viewport itself stays set.
void ClearDevice() {
  if (!Ready()) return;
  const Surface s = Active();
  std::memset(s.px, 0, static_cast<std::size_t>(s.w) * s.h);
  S().cpX = S().cpY = 0;
  Touched(0, s.h - 1);
}

void ClearViewPort() {
  if (!Ready()) return;
  const Surface s = Active();
  const ViewPortType& v = S().view;
  // The area is the viewport even when its clipping is off.
  const Rect r{v.x1, v.y1, std::min(v.x2, s.w - 1), std::min(v.y2, s.h - 1)};
  for (int y = r.y1; y <= r.y2; ++y)
    std::memset(s.px + static_cast<std::size_t>(y) * s.w + r.x1, 0,
                static_cast<std::size_t>(r.x2 - r.x1 + 1));
  S().cpX = S().cpY = 0;
  Touched(r.y1, r.y2);
}

unsigned ImageSize(int x1, int y1, int x2, int y2) {
  const uint32_t n = ImageBytes(std::abs(x2 - x1) + 1, std::abs(y2 - y1) + 1);
  // Sizes must fit in 16 bits: a whole 640 x 480 screen in 16 colours needs 153604 bytes, so the
  // result is 0 with an error set.
  if (n > 0xFFFF) {
    S().result = grError;
    return 0;
  }
  return n;
}

void GetImage(int x1, int y1, int x2, int y2, void* bitmap) {
  if (!Ready()) return;
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const int w = x2 - x1 + 1, h = y2 - y1 + 1;
  // An area too large for ImageSize is refused: the caller's buffer cannot hold it.
  if (ImageBytes(w, h) > 0xFFFF) {
    S().result = grError;
    return;
  }
  auto* out = static_cast<uint8_t*>(bitmap);
  // The header stores width and height less one, low byte first; PutImage adds the one again.
  out[0] = static_cast<uint8_t>(w - 1), out[1] = static_cast<uint8_t>((w - 1) >> 8);
  out[2] = static_cast<uint8_t>(h - 1), out[3] = static_cast<uint8_t>((h - 1) >> 8);
  const Surface s = Active();
  const int bpp = BitsPerPixel();
  const uint32_t rb = RowBytes(w);
  const int ax = x1 + S().view.x1, ay = y1 + S().view.y1;
  // Pixels off the screen read as 0; the columns i0..i1 of every row are on it.
  const int i0 = std::max(0, -ax), i1 = std::min(w - 1, s.w - 1 - ax);
  const bool whole = i0 == 0 && i1 == w - 1;
  uint8_t* d = out + 4;
  for (int j = 0; j < h; ++j, d += rb) {
    const int y = ay + j;
    if (y < 0 || y >= s.h || i0 > i1) {
      std::memset(d, 0, rb);
      continue;
    }
    const uint8_t* src = s.px + static_cast<std::size_t>(y) * s.w + ax + i0;  // pixel i0
    if (bpp == 8) {
      if (!whole) std::memset(d, 0, rb);
      std::memcpy(d + i0, src, static_cast<std::size_t>(i1 - i0 + 1));
    } else if (bpp == 4 && whole) {
      PackNibbles(src, w, d);
    } else {
      // The row must be zero first, because the pixels are added with OR; columns off the screen
      // then stay 0.
      std::memset(d, 0, rb);
      const int perByte = 8 / bpp;
      const uint8_t mask = static_cast<uint8_t>((1 << bpp) - 1);
      for (int i = i0; i <= i1; ++i) {
        const int shift = 8 - bpp * (i % perByte + 1);
        d[i / perByte] |= static_cast<uint8_t>((src[i - i0] & mask) << shift);
      }
    }
  }
}

void PutImage(int x, int y, const void* bitmap, int op) {
  if (!Ready()) return;
  const auto* in = static_cast<const uint8_t*>(bitmap);
  // The image's size comes from its own header, but the row layout comes from the current mode, so
  // an image must be put back in a mode with as many colours as the one it was taken in.
  const int w = (in[0] | (in[1] << 8)) + 1, h = (in[2] | (in[3] << 8)) + 1;
  const Surface s = Active();
  const Rect c = ClipRect(s);
  const int bpp = BitsPerPixel();
  const uint32_t rb = RowBytes(w);
  const uint8_t colors = static_cast<uint8_t>(S().maxColor);
  const int ax = x + S().view.x1, ay = y + S().view.y1;
  // The clip rectangle is turned into the image's own columns and rows: an image at ax = -3 begins
  // with its column 3.
  const int i0 = std::max(0, c.x1 - ax), i1 = std::min(w - 1, c.x2 - ax);
  const int j0 = std::max(0, c.y1 - ay), j1 = std::min(h - 1, c.y2 - ay);
  if (i0 > i1 || j0 > j1) return;
  const std::size_t n = static_cast<std::size_t>(i1 - i0 + 1);
  uint8_t pixels[kMaxWidth];
  for (int j = j0; j <= j1; ++j) {
    const uint8_t* src = in + 4 + static_cast<std::size_t>(j) * rb;
    uint8_t* row = s.px + static_cast<std::size_t>(ay + j) * s.w + ax + i0;
    // The row's pixels i0..i1 as colour indices, straight into the screen where they
    // replace it.
    const uint8_t* v = pixels;
    if (bpp == 8) {
      if (op == CopyPut) {
        std::memcpy(row, src + i0, n);
        continue;
      }
      // With a byte per pixel the stored row can be combined as it is, without unpacking.
      v = src + i0;
    } else {
      UnpackRow(src, bpp, i0, i1, op == CopyPut ? row : pixels);
      if (op == CopyPut) continue;
    }
    CombineRow(row, v, n, op, colors);
  }
  Touched(ay + j0, ay + j1);
}

void SetTextStyle(int font, int direction, int charSize) {
  BgiState& st = S();
  if (font < DefaultFont || font > BoldFont) {
    st.result = grInvalidFontNum;
    font = DefaultFont;
  } else if (font != DefaultFont && !st.fonts[font]) {
    const int rc = LoadFont(font);
    if (rc != grOk) {
      st.result = rc;
      font = DefaultFont;
    }
  }
  direction = direction == HorizDir ? HorizDir : VertDir;
  charSize = std::clamp(charSize, 0, 10);
  // The boxes set their style again before every text: the same style is no change.
  if (font == st.text.font && direction == st.text.direction && charSize == st.text.charSize)
    return;
  st.text.font = font;
  st.text.direction = direction;
  st.text.charSize = charSize;
  st.style.ready = false;
}

void SetUserCharSize(int multX, int divX, int multY, int divY) {
  BgiState& st = S();
  if (multX == st.multX && divX == st.divX && multY == st.multY && divY == st.divY) return;
  st.multX = multX, st.divX = divX, st.multY = multY, st.divY = divY;
  st.style.ready = false;
}

void SetTextJustify(int horiz, int vert) {
  if (horiz < LeftText || horiz > RightText || vert < BottomText || vert > TopText) {
    S().result = grError;
    return;
  }
  S().text.horiz = horiz;
  S().text.vert = vert;
}

void GetTextSettings(TextSettingsType& t) { t = S().text; }

void OutTextXY(int x, int y, std::string_view s) {
  if (!Ready()) return;
  DrawText(S(), x, y, s);
}

void OutText(std::string_view s) {
  if (!Ready()) return;
  BgiState& st = S();
  DrawText(st, st.cpX, st.cpY, s);
  if (st.text.direction == HorizDir && st.text.horiz == LeftText) st.cpX += TextWidth(s);
}

int TextWidth(std::string_view s) { return Measure(Style(S()), s).w; }

int TextHeight(std::string_view) { return Measure(Style(S()), {}).h; }
