#pragma once
// The graphics layer's session with the frame metrics and the window manager started, and
// small helpers: painters that fill their window and count their calls, scripted mouse
// moves, rectangles of pixels.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "graphics/windowsl.h"
#include "graphics/winsman.h"
#include "layer_fixture.h"
#include "platform/picture.h"
#include "platform/script.h"

// Paint calls by window handle, filled by CountingPainter.
inline std::map<uint32_t, int>& PaintCalls() {
  static std::map<uint32_t, int> calls;
  return calls;
}

// Fills the client area with the colour held in its slot's data and counts the call.
inline void CountingPainter(RegionBlock& r, int16_t, int16_t, int16_t, int16_t) {
  ++PaintCalls()[r.handle];
  const uint8_t slot = FindPainterSlot(r, CountingPainter);
  const int color = static_cast<int>(reinterpret_cast<uintptr_t>(r.painterData[slot - 1]));
  RedrawFrame(r);
  SetFillStyle(SolidFill, color);
  Bar(0, 0, grViewMaxX(), grViewMaxY());
}

struct WinOptions {
  int driver = VGA, mode = VGAHi;
  bool redrawAll = false, usePages = false, saveBack = true;
  std::size_t heapKb = 400;
  const char* upTo = "WinsMan";  // the last module started
};

class WinTest : public LayerTest {
 protected:
  void StartWin(const WinOptions& o = WinOptions{}) {
    PaintCalls().clear();
    LayerOptions lo;
    lo.driver = o.driver;
    lo.mode = o.mode;
    lo.heapKb = o.heapKb;
    lo.upTo = o.upTo;
    Start(lo);
    WinsMan().RedrawAll = o.redrawAll;
    WinsMan().UsePages = o.usePages;
    WinsMan().SaveBack = o.saveBack;
  }

  WindowHandle Make(int x1, int y1, int x2, int y2, uint32_t style, std::string_view title = "",
                    std::string_view status = "") {
    WindowHandle h = 0;
    CreateWindow(x1, y1, x2, y2, title, status, style, h);
    EXPECT_NE(h, 0u);
    return h;
  }
  // Opened, with a counting painter of that colour, its client area filled once.
  WindowHandle Painted(int x1, int y1, int x2, int y2, int color, uint32_t style = kStyleNoFrame) {
    const WindowHandle h = Make(x1, y1, x2, y2, style);
    const uint8_t slot = AddPainter(h, CountingPainter, nullptr);
    SetPainterData(h, slot, reinterpret_cast<void*>(static_cast<uintptr_t>(color)), 3);
    OpenWindow(h);
    SetFillStyle(SolidFill, color);
    Bar(0, 0, grViewMaxX(), grViewMaxY());
    return h;
  }
  int Calls(WindowHandle h) { return PaintCalls()[h]; }
  uint8_t State(WindowHandle h) { return FindWindow(h)->region.state; }

  // Mouse commands played at the next reads of the mouse state; the buttons as given now.
  void Script(const std::string& text, int x, int y, bool left) {
    std::vector<pc::ScriptCommand> cmds;
    std::string error;
    ASSERT_TRUE(pc::ParseScript(text, cmds, error)) << error;
    M().SetScript(std::make_unique<pc::InputScript>(std::move(cmds)));
    M().mouse.HostMove(x, y);
    M().mouse.HostButtons(left ? 1 : 0);
  }
  static MouseState Press(int x, int y) {
    MouseState m;
    m.x = static_cast<int16_t>(x);
    m.y = static_cast<int16_t>(y);
    m.left = true;
    return m;
  }
  // A press whose drag (if any) ends at once where it began.
  uint32_t PressAt(WindowRecord& w, int x, int y, int32_t& dx, int32_t& dy) {
    M().mouse.HostMove(x, y);
    M().mouse.HostButtons(0);
    return WindowPress(w, Press(x, y), dx, dy);
  }
  // Bounding box of the pixels of that colour inside the screen rectangle.
  bool Extent(int color, int x1, int y1, int x2, int y2, int& ex1, int& ey1, int& ex2,
              int& ey2) {
    const auto e = support::Extent(M(), {x1, y1, x2, y2}, [color](uint8_t p) { return p == color; });
    if (!e) return false;
    ex1 = e->x1, ey1 = e->y1, ex2 = e->x2, ey2 = e->y2;
    return true;
  }
  // Pixels of the rectangle that equal the saved screen at the same place.
  bool SameAs(const std::vector<uint8_t>& screen, int x1, int y1, int x2, int y2) {
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x)
        if (Px(x, y) != screen[static_cast<std::size_t>(y) * W() + x]) return false;
    return true;
  }
};
