/*
 * Copies, measures and fills display pages held as one byte per pixel, with pixel (x, y) at y *
 * width + x.
 */
#include "support/pixels.h"

#include <algorithm>
#include <random>

namespace support {

std::vector<uint8_t> Screen(pc::Machine& m, int page) {
  pc::Display& d = m.display;
  const uint8_t* p = d.Page(page < 0 ? d.ActivePage() : page);
  return {p, p + static_cast<std::size_t>(d.Width()) * d.Height()};
}

std::optional<PixelBox> Extent(pc::Machine& m, const PixelBox& box,
                               const std::function<bool(uint8_t)>& test) {
  // The box is not clipped, so the caller must keep it inside the page.
  const uint8_t* p = m.display.Active();
  const int w = m.display.Width();
  // Starts inside out, so the first hit sets all four edges; x2 still at -1 means no hit.
  PixelBox e{1 << 30, 1 << 30, -1, -1};
  for (int y = box.y1; y <= box.y2; ++y)
    for (int x = box.x1; x <= box.x2; ++x)
      if (test(p[static_cast<std::size_t>(y) * w + x])) {
        e.x1 = std::min(e.x1, x), e.y1 = std::min(e.y1, y);
        e.x2 = std::max(e.x2, x), e.y2 = std::max(e.y2, y);
      }
  if (e.x2 < 0) return std::nullopt;
  return e;
}

void Noise(pc::Machine& m, unsigned seed, int maxColor) {
  std::mt19937 rng(seed);
  uint8_t* p = m.display.Active();
  const int n = m.display.Width() * m.display.Height();
  // The modulus is one above the top colour: 15 gives 0 to 15.
  for (int i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(rng() % (maxColor + 1));
}

}  // namespace support
