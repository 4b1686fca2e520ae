/*
 * Keeps the program's own record of the mouse (presence, show level, shape, hot spot) in step with
 * the driver. Apart from ResetMouse, driver calls are skipped while MousePresent is false, so a
 * successful reset must come first. A shape request runs from SelectMouseShape through
 * SetMouseShapeKind to SetMouseShape, and the memory manager uses the same path through the hook
 * that MouseStart installs and MouseStop removes.
 */
#include "input/mouse.h"

#include "input/inputpart.h"
#include "memory/vmm.h"
#include "platform/machine.h"
#include "services/exitchain.h"

namespace {

// Indexed by kind minus 1, so the order must match the kMouse constants. The hot spot is column,
// then row: in the first shape (12, 1) is the fingertip, the single bit of cursor-mask row 1,
// 0x0008.
constexpr MouseCursorShape kShapes[3] = {
    // pointing hand
    {12, 1, {0xFFF7, 0xFFE3, 0xFFC1, 0xFFC1, 0xFFC1, 0xC901, 0x8001, 0x0000,
             0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x8001, 0xC003, 0xE007,
             0x0000, 0x0008, 0x001C, 0x001C, 0x001C, 0x001C, 0x36DC, 0x7FFE,
             0x7FFE, 0x7FFE, 0x7FFE, 0x7FFE, 0x7FFE, 0x3FFC, 0x1FF8, 0x0000}},
    // hourglass
    {7, 7, {0x0000, 0x0000, 0x8001, 0xC003, 0xC003, 0xE007, 0xF00F, 0xF81F,
            0xF81F, 0xF00F, 0xE007, 0xC003, 0xC003, 0x8001, 0x0000, 0x0000,
            0x0000, 0x7FFE, 0x2004, 0x1008, 0x17E8, 0x0BD0, 0x05A0, 0x0240,
            0x0240, 0x0420, 0x0910, 0x1008, 0x13C8, 0x27E4, 0x7FFE, 0x0000}},
    // hand with the middle finger raised
    {9, 1, {0xFF1F, 0xFE0F, 0xFE0F, 0xFE0F, 0xFE0F, 0xC803, 0x8001, 0x0000,
            0x0000, 0x0000, 0x0000, 0x0000, 0x0000, 0x8001, 0xC003, 0xE007,
            0x0000, 0x00E0, 0x00E0, 0x00E0, 0x00E0, 0x00E0, 0x36EC, 0x7FFE,
            0x7FFE, 0x7FFE, 0x7FFE, 0x7FFE, 0x7FFE, 0x3FFC, 0x1FF8, 0x0000}},
};

pc::MouseDriver& Driver() { return pc::PC().mouse; }
bool Present() { return MouseUnit().MousePresent; }

}  // namespace

// A kind outside 1..3 falls back to the first shape, which keeps the index within 0..2.
const MouseCursorShape& MouseShapeOf(uint8_t kind) {
  return kShapes[(kind >= 1 && kind <= 3 ? kind : 1) - 1];
}

MouseUnitState& MouseUnit() { return Current<InputPart>().mouse; }

void MouseStart() {
  SetMouseRatio(8, 16);  // no reset yet, so this does nothing now
  AddExitProc(MouseExitProc);
  // The memory manager below shows the hourglass through us while it swaps.
  Vmm().busyCursor = {[] {
                        // SelectMouseShape overwrites this with the shape in use; the memory
                        // manager hands the value back to the second function when the transfer
                        // ends.
                        uint8_t previous = 0;
                        SelectMouseShape(kMouseHourglass, previous);
                        return previous;
                      },
                      [](uint8_t previous) {
                        uint8_t ignored = 0;
                        SelectMouseShape(previous, ignored);
                      }};
}

void MouseStop() { Vmm().busyCursor = {}; }

void MouseExitProc() {
  if (!Present()) return;
  ResetMouse();
  // ResetMouse sets this flag again from the driver's answer, so it has to be cleared after the
  // reset.
  MouseUnit().MousePresent = false;
}

bool ResetMouse() {
  MouseUnitState& st = MouseUnit();
  // The driver answers AX = FFFFh when present; ours gives its button count, 0 without one.
  st.MousePresent = Driver().Reset() != 0;
  st.hotX = st.hotY = 0;
  return st.MousePresent;
}

void SoftResetMouse() {
  if (!Present()) return;
  Driver().SoftReset();
  MouseUnitState& st = MouseUnit();
  int level = st.MouseShowLevel;
  // ShowMouse and HideMouse count the level themselves, so it starts from 0: a level of -2 comes
  // back through two hides. Without this line it would end at -4.
  st.MouseShowLevel = 0;
  for (int i = 0; i < level; ++i) ShowMouse();
  for (int i = 0; i < -level; ++i) HideMouse();
}

void ShowMouse() {
  if (!Present()) return;
  Driver().Show();
  ++MouseUnit().MouseShowLevel;
}

void HideMouse() {
  if (!Present()) return;
  Driver().Hide();
  --MouseUnit().MouseShowLevel;
}

MouseState GetMouseState() {
  MouseState m;
  if (!Present()) return m;
  int x = 0, y = 0, b = 0;
  Driver().GetState(x, y, b);
  m.x = static_cast<int16_t>(x);
  m.y = static_cast<int16_t>(y);
  // Each button has its own bit, so b = 5 means left and middle together.
  m.left = (b & 1) != 0;
  m.right = (b & 2) != 0;
  m.middle = (b & 4) != 0;
  return m;
}

bool AnyMouseButton() {
  MouseState m = GetMouseState();
  return m.left || m.right || m.middle;
}

void SetMousePos(int16_t x, int16_t y) {
  if (Present()) Driver().SetPos(x, y);
}

void SetMouseRatio(int16_t h, int16_t v) {
  if (Present()) Driver().SetRatio(h, v);
}

// Only the low byte of each hot-spot coordinate counts, read as signed: 255 becomes -1. The state
// keeps the reduced values.
void SetMouseShape(int16_t hotX, int16_t hotY, const uint16_t masks[32]) {
  if (!Present()) return;
  // BX and CX carry signed bytes.
  int hx = static_cast<int8_t>(hotX & 0xFF);
  int hy = static_cast<int8_t>(hotY & 0xFF);
  Driver().SetGraphicsCursor(hx, hy, masks);
  MouseUnit().hotX = static_cast<int16_t>(hx);
  MouseUnit().hotY = static_cast<int16_t>(hy);
}

void SetMousePage(int16_t page) {
  if (Present()) Driver().SetPage(page);
}

void SetMouseShapeKind(uint8_t kind) {
  if (kind < 1 || kind > 3) return;
  const MouseCursorShape& s = MouseShapeOf(kind);
  SetMouseShape(s.hotX, s.hotY, s.masks.data());
  MouseUnit().MouseShape = kind;
}

// previous is filled in before anything changes, so passing it back later restores the shape. A
// kind above 3 changes nothing but still reports it.
void SelectMouseShape(uint8_t kind, uint8_t& previous) {
  previous = MouseUnit().MouseShape;
  if (kind == 0) {
    SoftResetMouse();
    MouseUnit().MouseShape = 0;
  } else if (kind <= 3) {
    SetMouseShapeKind(kind);
  }
}
