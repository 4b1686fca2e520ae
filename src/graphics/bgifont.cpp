/*
 * Converts stroke fonts and driver lists between structures and the little-endian byte images
 * described in the header. Encode and EncodeDriver size a zero-filled vector first and write
 * fields at fixed offsets, so bytes they skip stay 0. Parse and ParseDriver check an image before
 * they accept it and give either a whole result or a refusal. AnnouncedSize reads just enough of a
 * header to tell how many bytes Parse must be handed. No state is kept between calls.
 */
#include "graphics/bgifont.h"

#include <algorithm>
#include <cstring>

namespace bgifont {

namespace {

// Written as single characters so that no terminating zero joins the array: sizeof is then exactly
// the number of signature bytes to compare and copy.
constexpr char kSignature[9] = {'V', 'R', 'L', ' ', 'F', 'O', 'N', 'T', 0x1A};
constexpr char kDriverSignature[8] = {'V', 'R', 'L', ' ', 'D', 'R', 'V', 0x1A};
constexpr int kVersion = 1;

uint16_t Get16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }
uint32_t Get32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
// Keeps the low 16 bits of x and drops the rest; Put32 relies on this to write its two halves. The
// vector must already reach past at + 1.
void Put16(std::vector<uint8_t>& v, std::size_t at, uint32_t x) {
  v[at] = static_cast<uint8_t>(x);
  v[at + 1] = static_cast<uint8_t>(x >> 8);
}
void Put32(std::vector<uint8_t>& v, std::size_t at, uint32_t x) {
  Put16(v, at, x & 0xFFFF);
  Put16(v, at + 2, x >> 16);
}

// The sum wraps modulo 2^32, in Encode and Parse alike.
uint32_t Sum(const uint8_t* p, std::size_t n) {
  uint32_t s = 0;
  for (std::size_t i = 0; i < n; ++i) s += p[i];
  return s;
}

}  // namespace

std::vector<uint8_t> EncodeDriver(std::string_view name, std::span<const uint8_t> drivers) {
  std::vector<uint8_t> v(kDriverHeaderSize + drivers.size(), 0);
  std::memcpy(v.data(), kDriverSignature, sizeof kDriverSignature);
  v[8] = kVersion;
  v[9] = static_cast<uint8_t>(drivers.size());
  // A longer name is cut to 8 characters; a shorter one is padded by the zeros already in the
  // vector.
  std::memcpy(v.data() + 10, name.data(), std::min<std::size_t>(name.size(), 8));
  std::copy(drivers.begin(), drivers.end(), v.begin() + kDriverHeaderSize);
  return v;
}

uint16_t ParseDriver(const uint8_t* data, std::size_t available) {
  if (!data || available < kDriverHeaderSize ||
      std::memcmp(data, kDriverSignature, sizeof kDriverSignature) != 0 || data[8] != kVersion)
    return 0;
  const std::size_t n = data[9];
  // Bytes after the list are tolerated, since available may be larger than the image.
  if (n == 0 || available < kDriverHeaderSize + n) return 0;
  uint16_t mask = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const int d = data[kDriverHeaderSize + i];
    // One number outside 1..15 refuses the whole image. Bit 0 therefore stays clear, and 0 can
    // mean refusal: drivers 1 and 3 give 2 + 8 = 10.
    if (d < 1 || d > 15) return 0;
    mask = static_cast<uint16_t>(mask | (1u << d));
  }
  return mask;
}

std::size_t AnnouncedSize(const uint8_t* data, std::size_t available) {
  if (!data || available < kHeaderSize) return 0;
  if (std::memcmp(data, kSignature, sizeof kSignature) != 0) return 0;
  // The size is reported as found; version, size and checksum are left to Parse.
  return Get32(data + 16);
}

int Parse(std::span<const uint8_t> data, StrokeFont& out) {
  const uint8_t* p = data.data();
  if (data.size() < kHeaderSize || std::memcmp(p, kSignature, sizeof kSignature) != 0 ||
      p[9] != kVersion)
    return kBadSignature;
  const std::size_t total = Get32(p + 16);
  const std::size_t npoints = Get16(p + 28);
  // The size must match exactly, which keeps every later read inside the data. Ten points need 32
  // + 2048 + 20 + 4 = 2104 bytes.
  if (total != data.size() || total != kHeaderSize + kGlyphTableSize + 2 * npoints + 4)
    return kBadSize;
  if (Sum(p, total - 4) != Get32(p + total - 4)) return kBadChecksum;

  // Filled aside and moved to out at the end, so a refused image leaves the caller's font as it
  // was.
  StrokeFont f;
  f.number = p[10];
  std::memcpy(f.name.data(), p + 12, 4);
  f.scaleNum = Get16(p + 20);
  f.scaleDen = Get16(p + 22);
  f.top = static_cast<int8_t>(p[24]);
  f.bottom = static_cast<int8_t>(p[25]);
  f.capTop = static_cast<int8_t>(p[26]);
  f.baseline = static_cast<int8_t>(p[27]);
  if (f.scaleNum == 0 || f.scaleDen == 0 || f.bottom < f.top) return kBadTable;
  for (int c = 0; c < 256; ++c) {
    const uint8_t* e = p + kHeaderSize + 8 * c;
    Glyph& g = f.glyphs[c];
    g.first = Get16(e);
    g.count = Get16(e + 2);
    g.left = static_cast<int8_t>(e[4]);
    g.right = static_cast<int8_t>(e[5]);
    g.present = e[6] != 0;
    // Added as size_t, so 65535 + 1 is 65536 and cannot wrap to 0. An empty glyph may start right
    // at npoints.
    if (static_cast<std::size_t>(g.first) + g.count > npoints || g.right < g.left)
      return kBadTable;
  }
  const uint8_t* pts = p + kHeaderSize + kGlyphTableSize;
  f.points.resize(npoints);
  for (std::size_t i = 0; i < npoints; ++i) {
    f.points[i].x = static_cast<int8_t>(pts[2 * i]);
    f.points[i].y = static_cast<int8_t>(pts[2 * i + 1]);
    // Strokes stay inside the font's own extent, so measuring can trust top and bottom.
    if (f.points[i].x != kPenUp && (f.points[i].y < f.top || f.points[i].y > f.bottom))
      return kBadTable;
  }
  out = std::move(f);
  return kOk;
}

std::vector<uint8_t> Encode(const StrokeFont& f) {
  const std::size_t total = kHeaderSize + kGlyphTableSize + 2 * f.points.size() + 4;
  std::vector<uint8_t> v(total, 0);
  std::memcpy(v.data(), kSignature, sizeof kSignature);
  v[9] = kVersion;
  v[10] = static_cast<uint8_t>(f.number);
  std::memcpy(v.data() + 12, f.name.data(), 4);
  Put32(v, 16, static_cast<uint32_t>(total));
  Put16(v, 20, static_cast<uint32_t>(f.scaleNum));
  Put16(v, 22, static_cast<uint32_t>(f.scaleDen));
  v[24] = static_cast<uint8_t>(f.top);
  v[25] = static_cast<uint8_t>(f.bottom);
  v[26] = static_cast<uint8_t>(f.capTop);
  v[27] = static_cast<uint8_t>(f.baseline);
  Put16(v, 28, static_cast<uint32_t>(f.points.size()));
  for (int c = 0; c < 256; ++c) {
    const Glyph& g = f.glyphs[c];
    const std::size_t e = kHeaderSize + 8 * c;
    Put16(v, e, g.first);
    Put16(v, e + 2, g.count);
    v[e + 4] = static_cast<uint8_t>(g.left);
    v[e + 5] = static_cast<uint8_t>(g.right);
    v[e + 6] = g.present ? 1 : 0;
  }
  const std::size_t pts = kHeaderSize + kGlyphTableSize;
  for (std::size_t i = 0; i < f.points.size(); ++i) {
    v[pts + 2 * i] = static_cast<uint8_t>(f.points[i].x);
    v[pts + 2 * i + 1] = static_cast<uint8_t>(f.points[i].y);
  }
  // Must come last, because the sum covers every byte written above.
  Put32(v, total - 4, Sum(v.data(), total - 4));
  return v;
}

}  // namespace bgifont
