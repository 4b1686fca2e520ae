// Icons from a screenshot: a square of it scaled down by averaging.
//
//   pngicon IN.png X Y SIDE OUT.png SIZE [OUT.png SIZE]...
//
// The square with its top left corner at (X, Y) and SIDE pixels wide becomes each OUT of
// SIZE x SIZE pixels.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/picture.h"

namespace {

// Each output pixel is the mean of the source pixels whose centres fall into its square.
pc::Picture Scale(const pc::Picture& in, int x0, int y0, int side, int size) {
  pc::Picture out;
  out.width = out.height = size;
  out.pixels.resize(static_cast<std::size_t>(size) * size);
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x) {
      const int sx0 = x0 + x * side / size, sx1 = x0 + (x + 1) * side / size;
      const int sy0 = y0 + y * side / size, sy1 = y0 + (y + 1) * side / size;
      uint64_t sum[4] = {};
      int n = 0;
      for (int sy = sy0; sy < std::max(sy1, sy0 + 1); ++sy)
        for (int sx = sx0; sx < std::max(sx1, sx0 + 1); ++sx, ++n) {
          const uint32_t p = in.pixels[static_cast<std::size_t>(sy) * in.width + sx];
          for (int c = 0; c < 4; ++c) sum[c] += (p >> (8 * c)) & 0xFF;
        }
      uint32_t p = 0;
      for (int c = 0; c < 4; ++c) p |= static_cast<uint32_t>((sum[c] + n / 2) / n) << (8 * c);
      out.pixels[static_cast<std::size_t>(y) * size + x] = p;
    }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 7 || (argc - 5) % 2 != 0) {
    std::fprintf(stderr, "usage: pngicon IN.png X Y SIDE OUT.png SIZE [OUT.png SIZE]...\n");
    return 2;
  }
  pc::Picture in;
  if (!pc::ReadPng(argv[1], in)) {
    std::fprintf(stderr, "pngicon: cannot read %s\n", argv[1]);
    return 1;
  }
  const int x = std::atoi(argv[2]), y = std::atoi(argv[3]), side = std::atoi(argv[4]);
  if (x < 0 || y < 0 || side <= 0 || x + side > in.width || y + side > in.height) {
    std::fprintf(stderr, "pngicon: the square lies outside the %dx%d picture\n", in.width, in.height);
    return 1;
  }
  for (int i = 5; i + 1 < argc; i += 2) {
    const int size = std::atoi(argv[i + 1]);
    if (size <= 0 || size > side || !pc::WritePng(Scale(in, x, y, side, size), argv[i])) {
      std::fprintf(stderr, "pngicon: cannot make %s\n", argv[i]);
      return 1;
    }
  }
  return 0;
}
