/*
 * Checks the arithmetic that moves a position through a range by key, and the byte set that says
 * which keys may do so. Each table row gives a range, a start, two key sets and a key, and one
 * test body compares the new position and the returned flag. No screen or session is needed, so
 * the rows do not depend on each other.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "graphics/gridcur.h"

namespace {

// wantMoved tells whether the key moved the position, not whether the value changed. Clamping 9 to
// 7 in the range 1 to 7 is no move.
struct GridCase {
  const char* name;
  int16_t low, high, position;
  ByteSet chars, ext;
  KeyCode key;
  int16_t wantPosition;
  bool wantMoved;
};

// Lets a failed row print its name, range, start and key instead of raw bytes.
std::ostream& operator<<(std::ostream& os, const GridCase& c) {
  return os << c.name << ": " << c.low << ".." << c.high << " at " << c.position << " key "
            << c.key;
}

// The extended set holds scan codes, while the key under test is a full key code, so ScanOf
// bridges the two.
const ByteSet kRowKeys{ScanOf(kKeyHome), ScanOf(kKeyUp), ScanOf(kKeyEnd), ScanOf(kKeyDown)};
const ByteSet kColumnKeys{ScanOf(kKeyLeft), ScanOf(kKeyRight)};
const ByteSet kChoiceChars{kKeyTab, kKeySpace};

class MoveGridCursorCase : public ::testing::TestWithParam<GridCase> {};

TEST_P(MoveGridCursorCase, MovesAndReports) {
  const GridCase& c = GetParam();
  // The position is passed by reference and rewritten, so each case works on its own copy of the
  // parameter.
  int16_t pos = c.position;
  EXPECT_EQ(MoveGridCursor(c.low, c.high, pos, c.chars, c.ext, c.key), c.wantMoved);
  EXPECT_EQ(pos, c.wantPosition);
}

// The order matters: the start is clamped first, then the key acts. From 9 in 1 to 7, Up counts
// from 7 and gives 6. A wrap that lands on the same place, as in 3 to 3, reports no move.
INSTANTIATE_TEST_SUITE_P(
    Table, MoveGridCursorCase,
    ::testing::Values(
        GridCase{"clamped above, key outside the sets", 1, 7, 9, {}, kRowKeys, 'a', 7, false},
        GridCase{"clamped above, extended key outside", 1, 7, 9, {}, kRowKeys, kKeyLeft, 7, false},
        GridCase{"clamped below, no move", 1, 7, -3, {}, kRowKeys, kKeyF1, 1, false},
        GridCase{"clamped, then moved from the clamped place", 1, 7, 9, {}, kRowKeys, kKeyUp, 6,
                 true},
        GridCase{"up wraps from low to high", 1, 6, 1, {}, kRowKeys, kKeyUp, 6, true},
        GridCase{"down wraps from high to low", 1, 6, 6, {}, kRowKeys, kKeyDown, 1, true},
        GridCase{"right wraps on the last column", 1, 5, 5, {}, kColumnKeys, kKeyRight, 1, true},
        GridCase{"left wraps on the first column", 1, 5, 1, {}, kColumnKeys, kKeyLeft, 5, true},
        GridCase{"down in the middle", 1, 6, 3, {}, kRowKeys, kKeyDown, 4, true},
        GridCase{"home", 1, 6, 4, {}, kRowKeys, kKeyHome, 1, true},
        GridCase{"home on low is no move", 1, 6, 1, {}, kRowKeys, kKeyHome, 1, false},
        GridCase{"end", 1, 6, 2, {}, kRowKeys, kKeyEnd, 6, true},
        GridCase{"end on high is no move", 2, 6, 6, {}, kRowKeys, kKeyEnd, 6, false},
        GridCase{"pgup ignored outside the set", 1, 6, 3, {}, kRowKeys, kKeyPgUp, 3, false},
        GridCase{"pgdn ignored outside the set", 1, 6, 3, {}, kRowKeys, kKeyPgDn, 3, false},
        GridCase{"pgdn in the set moves on", 1, 6, 3, {}, ByteSet{ScanOf(kKeyPgDn)}, kKeyPgDn, 4,
                 true},
        GridCase{"pgup in the set moves back", 1, 6, 3, {}, ByteSet{ScanOf(kKeyPgUp)}, kKeyPgUp,
                 2, true},
        GridCase{"tab wraps", 1, 8, 8, kChoiceChars, {}, kKeyTab, 1, true},
        GridCase{"space moves on", 1, 8, 2, kChoiceChars, {}, kKeySpace, 3, true},
        GridCase{"backspace in the set moves back", 1, 8, 2, ByteSet{kKeyBackspace}, {},
                 kKeyBackspace, 1, true},
        GridCase{"tab outside the set", 1, 8, 2, {}, kRowKeys, kKeyTab, 2, false},
        GridCase{"character in the set without an action", 1, 8, 2, ByteSet{'x'}, {}, 'x', 2,
                 false},
        GridCase{"no key", 1, 8, 2, kChoiceChars, kRowKeys, 0, 2, false},
        GridCase{"single position wraps onto itself", 3, 3, 3, {}, kRowKeys, kKeyDown, 3,
                 false}));

TEST(ByteSetTest, HoldsWhatWasIncluded) {
  // The members sit at both ends of the byte range and on both sides of 64, where a set kept in
  // 64-bit words would change words.
  ByteSet s{0, 63, 64, 255};
  for (int m : {0, 63, 64, 255}) EXPECT_TRUE(s.Has(m)) << m;
  // -1 and 256 lie outside a byte and must answer false instead of wrapping round to 255 and 0.
  for (int m : {1, 62, 65, 254, -1, 256}) EXPECT_FALSE(s.Has(m)) << m;
  s.Exclude(64);
  EXPECT_FALSE(s.Has(64));
  EXPECT_FALSE(s.Empty());
  EXPECT_TRUE(ByteSet{}.Empty());
}

}  // namespace
