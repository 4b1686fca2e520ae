#pragma once
// Moving one coordinate of a cursor over a grid or a column of items by the cursor keys;
// the table view and the choice bar both use it.
#include <array>
#include <cstdint>
#include <initializer_list>

#include "input/kbdevents.h"

// A set of 0..255 (characters, or scan codes of extended keys), one bit each.
struct ByteSet {
  std::array<uint64_t, 4> bits{};

  ByteSet() = default;
  ByteSet(std::initializer_list<int> members) {
    for (int m : members) Include(m);
  }
  void Include(int m) {
    if (m >= 0 && m < 256) bits[static_cast<unsigned>(m) >> 6] |= uint64_t{1} << (m & 63);
  }
  void Exclude(int m) {
    if (m >= 0 && m < 256) bits[static_cast<unsigned>(m) >> 6] &= ~(uint64_t{1} << (m & 63));
  }
  bool Has(int m) const {
    return m >= 0 && m < 256 && ((bits[static_cast<unsigned>(m) >> 6] >> (m & 63)) & 1) != 0;
  }
  bool Empty() const { return (bits[0] | bits[1] | bits[2] | bits[3]) == 0; }
  friend bool operator==(const ByteSet&, const ByteSet&) = default;
};

// Scan code of an extended key code (Up -72 gives 72).
constexpr int ScanOf(KeyCode k) { return -static_cast<int>(k); }

// Clamps position into low..high, then moves it by key when the key is in the sets;
// true when the key changed the clamped position.
bool MoveGridCursor(int16_t low, int16_t high, int16_t& position, const ByteSet& charKeys,
                    const ByteSet& extKeys, KeyCode key);
