#pragma once
// The graphics layer's machine with frames, the window manager, keyboard events and the
// buttons unit started, input played from scripts, and a probe that runs inside the
// waiting loops so a test can look at the screen while a choice is still open.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "graphics/buttons.h"
#include "graphics/windowsl.h"
#include "graphics/winsman.h"
#include "input/kbdevents.h"
#include "layer_fixture.h"
#include "platform/script.h"
#include "shell/settings.h"

// What the idle probe does on each run of the idle procedures.
inline std::function<void()>& IdleProbe() {
  static std::function<void()> probe;
  return probe;
}
inline void RunIdleProbe() {
  if (IdleProbe()) IdleProbe()();
}

struct ChoiceOptions {
  int driver = VGA, mode = VGAHi;
  bool redrawAll = false, usePages = false, saveBack = true;
  std::size_t heapKb = 400;
};

class ChoiceTest : public LayerTest {
 protected:
  void StartChoice(const ChoiceOptions& o = ChoiceOptions{}) {
    IdleProbe() = nullptr;
    WinsManReset();
    WindowsLReset();
    ButtonsReset();
    KbdEventsReset();
    SettingsReset();
    LayerOptions lo;
    lo.driver = o.driver;
    lo.mode = o.mode;
    lo.heapKb = o.heapKb;
    Start(lo);
    KbdEventsStart();
    KbdEvents().KeyClick = false;
    AddIdleProc(RunIdleProbe);
    WindowsLStart();
    InitWinsMan();
    WinsMan().RedrawAll = o.redrawAll;
    WinsMan().UsePages = o.usePages;
    WinsMan().SaveBack = o.saveBack;
    ButtonsStart();
    SetButtonColors();
  }
  void TearDown() override {
    IdleProbe() = nullptr;
    WinsManReset();
    WindowsLReset();
    ButtonsReset();
    KbdEventsReset();
    SettingsReset();
    LayerTest::TearDown();
  }

  // Plays the script from now on; a script that stalls ends the test program quickly.
  void Play(const std::string& text) {
    std::vector<pc::ScriptCommand> cmds;
    std::string error;
    ASSERT_TRUE(pc::ParseScript(text, cmds, error)) << error;
    auto s = std::make_unique<pc::InputScript>(std::move(cmds));
    s->stallLimitMs = 3000;
    M().SetScript(std::move(s));
  }
  bool ScriptDone() { return M().script() == nullptr || M().script()->UsedUp(); }

  WindowHandle TopWindow() { return WindowHandleAt(WindowCount()); }

  // Every pixel of the screen rectangle has that colour.
  bool AllOf(int x1, int y1, int x2, int y2, int color) {
    for (uint8_t p : Area(x1, y1, x2, y2))
      if (p != color) return false;
    return true;
  }
};
