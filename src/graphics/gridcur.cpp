/*
 * Turns a cursor key into a step, a wrap or a jump within low..high, after clamping the position
 * and checking that the caller's sets admit the key.
 */
#include "graphics/gridcur.h"

bool MoveGridCursor(int16_t low, int16_t high, int16_t& position, const ByteSet& charKeys,
                    const ByteSet& extKeys, KeyCode key) {
  if (position > high) position = high;
  if (position < low) position = low;
  if (key > 0 && !charKeys.Has(key)) return false;
  if (key < 0 && !extKeys.Has(ScanOf(key))) return false;
  const int16_t start = position;
  switch (key) {
    case kKeyBackspace:
    case kKeyLeft:
    case kKeyPgUp:
    case kKeyUp:
      // In 1..5, a step back from 1 gives 5. When low equals high, the wrap lands on the start and
      // the answer is false.
      position = position <= low ? high : static_cast<int16_t>(position - 1);
      break;
    case kKeyTab:
    case kKeySpace:
    case kKeyPgDn:
    case kKeyRight:
    case kKeyDown:
      position = position >= high ? low : static_cast<int16_t>(position + 1);
      break;
    case kKeyHome:
      position = low;
      break;
    case kKeyEnd:
      position = high;
      break;
    default:
      break;
  }
  return position != start;
}
