/*
 * Keeps the state of an emulated mouse driver: pointer position, buttons, hide counter, cursor
 * masks and limits. Calls from the program do nothing, or answer with zeros, while no driver is
 * present, whereas the host side stores moves and buttons regardless. HostMove, SetPos and
 * SoftReset store or keep a position and then pass it through Clamp. A changed generation tells a
 * reader of the state that the drawn cursor may differ.
 */
#include "platform/mousedrv.h"

#include <algorithm>

#include "platform/machine.h"
#include "platform/script.h"

namespace pc {

// The driver's own arrow, tip at (0, 0): 'o' black, 'X' white, ' ' the screen shows through.
static constexpr const char* kArrow[16] = {
    "o",          "oo",        "oXo",       "oXXo",      "oXXXo",      "oXXXXo",
    "oXXXXXo",    "oXXXXXXo",  "oXXXXXXXo", "oXXXXXoooo", "oXXoXXo",   "oXo oXXo",
    "oo  oXXo",   "o    oXXo", "     oXXo", "      oo"};

void MouseDriver::DefaultCursor() {
  st_.hotX = st_.hotY = 0;
  for (int r = 0; r < 16; ++r) {
    uint16_t screen = 0xFFFF, cursor = 0;
    for (int c = 0; kArrow[r][c]; ++c) {
      // Column 0 is the top bit. The row "oXo" clears three bits of the AND mask, giving 0x1FFF,
      // and sets only the middle one in the XOR mask, giving 0x4000.
      const uint16_t bit = static_cast<uint16_t>(0x8000 >> c);
      if (kArrow[r][c] != ' ') screen = static_cast<uint16_t>(screen & ~bit);
      if (kArrow[r][c] == 'X') cursor = static_cast<uint16_t>(cursor | bit);
    }
    st_.screenMask[r] = screen;
    st_.cursorMask[r] = cursor;
  }
}

void MouseDriver::SoftwareReset() {
  st_.showCounter = -1;
  DefaultCursor();
  st_.mickeyX = 8;
  st_.mickeyY = 16;
  st_.page = 0;
  const int w = m_.display.Width(), h = m_.display.Height();
  st_.minX = st_.minY = 0;
  // A 640-pixel screen gives 639; the floor of 0 keeps the range from turning negative.
  st_.maxX = std::max(0, w - 1);
  st_.maxY = std::max(0, h - 1);
  ++st_.generation;
}

void MouseDriver::Init(bool present) {
  st_ = MouseDriverState{};
  st_.present = present;
  DefaultCursor();
}

int MouseDriver::Reset() {
  if (!st_.present) return 0;
  SoftwareReset();
  // The limits were just set by SoftwareReset, so this is the screen centre: 639 gives 320.
  st_.x = (st_.maxX + 1) / 2;
  st_.y = (st_.maxY + 1) / 2;
  return 3;
}

int MouseDriver::SoftReset() {
  if (!st_.present) return 0;
  SoftwareReset();  // the pointer stays where the hand left it
  Clamp();
  return 3;
}

void MouseDriver::Show() {
  if (!st_.present) return;
  // Hides nest: after two from 0 the counter is -2 and two shows are needed. Extra shows are not
  // saved up.
  if (st_.showCounter < 0) ++st_.showCounter;
  ++st_.generation;
}

void MouseDriver::Hide() {
  if (!st_.present) return;
  --st_.showCounter;
  ++st_.generation;
}

void MouseDriver::GetState(int& x, int& y, int& buttons) {
  // Pumping and the script come before the copy, so moves or buttons they deliver are already in
  // this answer.
  m_.Pump(0);
  if (InputScript* s = m_.script()) s->AtMouseRead();
  if (!st_.present) {
    x = y = buttons = 0;
    return;
  }
  x = st_.x;
  y = st_.y;
  buttons = st_.buttons;
  if (InputScript* s = m_.script()) s->MouseSeen();
}

void MouseDriver::SetPos(int x, int y) {
  if (!st_.present) return;
  st_.x = x;
  st_.y = y;
  Clamp();
  ++st_.generation;
}

void MouseDriver::SetGraphicsCursor(int hotX, int hotY, const uint16_t masks[32]) {
  if (!st_.present) return;
  // Only the low byte counts, as a signed number: 0x00FF becomes -1.
  st_.hotX = static_cast<int8_t>(hotX);
  st_.hotY = static_cast<int8_t>(hotY);
  for (int i = 0; i < 16; ++i) {
    st_.screenMask[i] = masks[i];
    st_.cursorMask[i] = masks[16 + i];
  }
  ++st_.generation;
}

void MouseDriver::SetRatio(int mickeyX, int mickeyY) {
  if (!st_.present) return;
  st_.mickeyX = mickeyX;
  st_.mickeyY = mickeyY;
}

void MouseDriver::SetPage(int page) {
  if (!st_.present) return;
  st_.page = page;
  ++st_.generation;
}

void MouseDriver::HostMove(int x, int y) {
  st_.x = x;
  st_.y = y;
  Clamp();
  ++st_.generation;
}

void MouseDriver::HostButtons(int buttons) {
  // Buttons do not alter the drawn cursor, so generation stays as it is.
  st_.buttons = buttons & 7;
}

void MouseDriver::Clamp() {
  // The display can have become smaller than the limits stored at the last reset, so the tighter
  // bound wins. The inner max below keeps the upper bound from falling under the lower one, which
  // std::clamp requires.
  const int maxX = std::min(st_.maxX, m_.display.Width() - 1);
  const int maxY = std::min(st_.maxY, m_.display.Height() - 1);
  st_.x = std::clamp(st_.x, st_.minX, std::max(st_.minX, maxX));
  st_.y = std::clamp(st_.y, st_.minY, std::max(st_.minY, maxY));
}

}  // namespace pc
