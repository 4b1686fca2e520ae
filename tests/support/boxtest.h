#pragma once
// The fixture of the box tests (dialogs and shell): boxes and the line editor on a session
// started up to the buttons, in a graphics mode with the window manager's drawing options of
// the test's choosing, the idle probe among the idle procedures, and a look at the box
// record of the top window.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <functional>
#include <string_view>

#include "dialogs/gredstr.h"
#include "dialogs/setbox.h"
#include "graphics/bgi.h"
#include "graphics/buttons.h"
#include "graphics/grlayer.h"
#include "graphics/windowsl.h"
#include "graphics/winsman.h"
#include "input/kbdevents.h"
#include "input/mouse.h"
#include "memory/vmm.h"
#include "support/idleprobe.h"
#include "support/sessiontest.h"

using support::IdleProbe;

struct BoxOptions {
  int mode = VGAHi;
  bool redrawAll = false, usePages = false, saveBack = true;
  std::size_t heapKb = 400;
  std::function<void(pc::MachineConfig&)> configure;  // last changes to the machine's
};

class BoxTest : public support::SessionTest {
 protected:
  // A new session for the boxes; a second call starts over.
  void StartBoxes(const BoxOptions& o = BoxOptions{}) {
    IdleProbe() = nullptr;
    support::SessionSetup s;
    s.heapKb = o.heapKb;
    s.clock = pc::MachineConfig{}.clockStart;
    s.configure = o.configure;
    s.upTo = "Xms";
    Boot(s);
    VmmState& vmm = Vmm();
    vmm.MsgOnMemError = false;  // a shortage the test makes is no report box
    vmm.HaltOnMemError = false;
    StartUpTo("GrLayer");
    ResetMouse();
    ShowMouse();
    int driver = VGA, mode = o.mode;
    grInit(driver, mode, "P:\\");
    KbdEvents().KeyClick = false;
    AddIdleProc(support::RunIdleProbe);
    StartUpTo("Buttons");
    WinsManState& wm = WinsMan();
    wm.RedrawAll = o.redrawAll;
    wm.UsePages = o.usePages;
    wm.SaveBack = o.saveBack;
    SetButtonColors();
    GrLayer().ClearColor = 15;
    ShellFontScale();
  }
  // The stroked roles get the user scale the shell gives them for the screen height.
  void ShellFontScale() {
    const int maxY = GetMaxY();
    const int mx = 49, my = maxY <= 400 ? 55 : 81;
    FontRoleSet set{};
    for (int r = 1; r <= 20; ++r) IncludeFontRole(set, r);
    grSetFontScales(set, mx, 100, my, 100, 0);
    grSetUserCharSize(mx, 100, my, 100);
  }
  void TearDown() override {
    IdleProbe() = nullptr;
    SessionTest::TearDown();
  }
  WindowHandle TopWindow() { return WindowHandleAt(WindowCount()); }
  // The record of the box on top, nullptr when the top window is no box.
  BoxRecord* TopBox() {
    WindowRecord* w = FindWindow(TopWindow());
    if (!w) return nullptr;
    const uint8_t slot = FindPainterSlot(w->region, PaintBox);
    return slot ? static_cast<BoxRecord*>(w->region.painterData[slot - 1]) : nullptr;
  }
  // A box record of that style and text, not laid out yet.
  static BoxRecord RecordOf(uint16_t style, std::string_view text) {
    BoxRecord r;
    r.style = style;
    r.text[0] = static_cast<char>(text.size());
    std::copy(text.begin(), text.end(), r.text.begin() + 1);
    return r;
  }
  // From now on the title and text of the last box seen on top while waiting.
  void WatchTopBox(ShortString& title, ShortString& text) {
    IdleProbe() = [this, &title, &text] {
      if (BoxRecord* b = TopBox()) {
        title = BoxTitle(*b);
        text = BoxText(*b);
      }
    };
  }
};
