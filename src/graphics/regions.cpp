#include "graphics/regions.h"

#include <algorithm>
#include <cstring>

ShortString RegionTitle(const RegionBlock& r) {
  const std::size_t n = std::min<std::size_t>(static_cast<uint8_t>(r.title[0]), kRegionTitleMax);
  return ShortString(std::string_view(r.title.data() + 1, n));
}

void SetRegionTitle(RegionBlock& r, std::string_view title) {
  const std::size_t n = std::min<std::size_t>(title.size(), kRegionTitleMax);
  r.title.fill(0);
  r.title[0] = static_cast<char>(n);
  std::memcpy(r.title.data() + 1, title.data(), n);
}
