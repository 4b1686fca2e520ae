#pragma once
// The video BIOS character sets, indexed by CP866 code: one byte a row, bit 7 leftmost.
// Built from the console fonts by tools/psffont.
#include <cstdint>

namespace pc {

extern const uint8_t kVgaFont8[256][8];    // 200-line modes, graphics font 0
extern const uint8_t kVgaFont14[256][14];  // 350-line modes
extern const uint8_t kVgaFont16[256][16];  // 480-line modes and text mode

}  // namespace pc
