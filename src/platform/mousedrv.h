#pragma once
// The mouse driver (INT 33h functions 0, 1, 2, 3, 4, 9, 0Fh, 1Dh, 21h).
#include <array>
#include <cstdint>

namespace pc {

struct MouseDriverState {
  bool present = true;          // false with OPORPLAN_MOUSE=none
  int showCounter = -1;         // the driver's own: cursor visible when 0
  int x = 0, y = 0;             // pointer position in screen pixels
  int buttons = 0;              // bit 0 left, bit 1 right, bit 2 middle
  int hotX = 0, hotY = 0;
  std::array<uint16_t, 16> screenMask{};  // AND mask, MSB leftmost
  std::array<uint16_t, 16> cursorMask{};  // XOR mask
  int mickeyX = 8, mickeyY = 16;          // function 0Fh
  int page = 0;                           // function 1Dh
  int minX = 0, minY = 0, maxX = 639, maxY = 199;
  uint64_t generation = 0;      // bumped when the drawn cursor could change
};

class Machine;

class MouseDriver {
 public:
  // The driver of that machine: the pointer stays on its screen, reads play its script.
  explicit MouseDriver(Machine& machine) : m_(machine) {}
  // Power-on: a driver (or none), the arrow cursor, hidden.
  void Init(bool present);
  int Reset();                  // fn 0: number of buttons (2 or 3), 0 when no driver
  int SoftReset();              // fn 21h: same answer, does not touch the hardware
  void Show();                  // fn 1: counter + 1, never above 0
  void Hide();                  // fn 2: counter - 1
  void GetState(int& x, int& y, int& buttons);  // fn 3 (takes mouse script commands)
  void SetPos(int x, int y);    // fn 4
  // fn 9: masks are 16 screen-mask words then 16 cursor-mask words.
  void SetGraphicsCursor(int hotX, int hotY, const uint16_t masks[32]);
  void SetRatio(int mickeyX, int mickeyY);  // fn 0Fh
  void SetPage(int page);       // fn 1Dh
  bool Present() const { return st_.present; }
  bool Visible() const { return st_.present && st_.showCounter >= 0; }

  // Host side: pointer moves and button changes from the backend or the script.
  void HostMove(int x, int y);
  void HostButtons(int buttons);
  MouseDriverState& State() { return st_; }

 private:
  void DefaultCursor();
  void SoftwareReset();
  void Clamp();
  Machine& m_;
  MouseDriverState st_;
};

}  // namespace pc
