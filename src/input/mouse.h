#pragma once
// The mouse unit: a thin layer over the mouse driver. Without a mouse every operation
// does nothing and reads give zeros.
#include <array>
#include <cstdint>

struct MouseState {
  int16_t x = 0, y = 0;
  bool left = false, right = false, middle = false;
};

// A graphics cursor in the driver's format: 16 screen-mask words, then 16 cursor-mask
// words, one row each, bit 15 the leftmost pixel.
struct MouseCursorShape {
  int16_t hotX, hotY;
  std::array<uint16_t, 32> masks;
};

enum : uint8_t { kMouseDriverShape = 0, kMouseHand = 1, kMouseHourglass = 2, kMouseFinger = 3 };

// The three shapes of the unit, by kind 1..3.
const MouseCursorShape& MouseShapeOf(uint8_t kind);

struct MouseUnitState {
  bool MousePresent = false;
  int16_t MouseShowLevel = 0;
  uint8_t MouseShape = 0;
  int16_t hotX = 0, hotY = 0;  // of the shape last set
};

MouseUnitState& MouseUnit();
// Unit start: the mickey ratio (no effect before a reset) and the exit procedure.
void MouseStart();
// Module stop: the memory manager shows no busy cursor through us any more.
void MouseStop();
void MouseExitProc();

bool ResetMouse();
void SoftResetMouse();
void ShowMouse();
void HideMouse();
MouseState GetMouseState();
bool AnyMouseButton();
void SetMousePos(int16_t x, int16_t y);
void SetMouseRatio(int16_t h, int16_t v);
void SetMouseShape(int16_t hotX, int16_t hotY, const uint16_t masks[32]);
void SetMousePage(int16_t page);
// Sets shape 1..3 of the table; MouseShape follows even without a mouse.
void SetMouseShapeKind(uint8_t kind);
// previous := MouseShape; 0 brings the driver's own cursor back, 1..3 that shape.
void SelectMouseShape(uint8_t kind, uint8_t& previous);
