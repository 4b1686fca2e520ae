#pragma once
// Looking at the emulated display's pixels beyond the session fixture's own helpers: any
// page, the extent of what was drawn, and reproducible noise to draw over.
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "platform/machine.h"

namespace support {

// A rectangle of screen pixels, both corners included.
struct PixelBox {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

// The pixels of a page (the active one when page < 0), row by row.
std::vector<uint8_t> Screen(pc::Machine& m, int page = -1);
// The bounding box of the pixels of the active page inside box that pass the test.
std::optional<PixelBox> Extent(pc::Machine& m, const PixelBox& box,
                               const std::function<bool(uint8_t)>& test);
// Fills the active page with colours 0..maxColor drawn from a generator of that seed.
void Noise(pc::Machine& m, unsigned seed, int maxColor);

}  // namespace support
