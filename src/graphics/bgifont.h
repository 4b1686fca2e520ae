#pragma once
// The stroked font format of the graphics library (".VRL" font files and the built-in
// fonts): glyphs as pen strokes on a small integer grid, with the size in pixels that
// the grid has at scale 1:1. Pure data: no state, no platform, so the build-time font
// generator shares it.
//
// Layout (little-endian):
//   0  "VRL FONT" 0x1A         signature, 9 bytes (DOS viewers stop at 0x1A)
//   9  u8  version (1)
//   10 u8  font number
//   11 u8  0
//   12 4 chars name            "TRIP", "LITT", ...
//   16 u32 total size in bytes, checksum included
//   20 u16 scale numerator, u16 scale denominator   pixels per grid unit at 1:1
//   24 i8  top, i8 bottom      grid rows of the highest and lowest stroke point of the font
//   26 i8  capital top, i8 baseline
//   28 u16 point count, u16 0
//   32 256 glyph entries of 8 bytes: u16 first point, u16 points, i8 left, i8 right,
//      u8 present, u8 0
//   2080 points: (i8 x, i8 y) pairs; x = -128 lifts the pen
//   end-4 u32 checksum: sum of all bytes before it
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace bgifont {

inline constexpr int kPenUp = -128;
inline constexpr std::size_t kHeaderSize = 32;
inline constexpr std::size_t kGlyphTableSize = 256 * 8;

struct Point {
  int8_t x = 0, y = 0;
};

struct Glyph {
  bool present = false;
  int8_t left = 0, right = 0;  // advance = right - left grid units
  uint16_t first = 0, count = 0;
};

struct StrokeFont {
  int number = 0;
  std::array<char, 4> name{};
  int scaleNum = 1, scaleDen = 1;
  int top = 0, bottom = 0, capTop = 0, baseline = 0;
  std::array<Glyph, 256> glyphs{};
  std::vector<Point> points;
};

// Error answers of Parse.
enum : int { kOk = 0, kBadSignature = 1, kBadSize = 2, kBadChecksum = 3, kBadTable = 4 };

// Driver images (".VRL" driver files and the built-in drivers):
//   "VRL DRV" 0x1A, u8 version (1), u8 count, 8 chars name (zero padded),
//   then count driver numbers, one byte each.
inline constexpr std::size_t kDriverHeaderSize = 18;
std::vector<uint8_t> EncodeDriver(std::string_view name, std::span<const uint8_t> drivers);
// The drivers an image serves as a bit set (bit n: driver n), or 0 when it is not one.
uint16_t ParseDriver(const uint8_t* data, std::size_t available);

// The total size a font image announces in its header, or 0 when the bytes are not one.
std::size_t AnnouncedSize(const uint8_t* data, std::size_t available);
int Parse(std::span<const uint8_t> data, StrokeFont& out);
std::vector<uint8_t> Encode(const StrokeFont& font);

}  // namespace bgifont
