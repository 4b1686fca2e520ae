#pragma once
// The graphics layer's session with frames, the window manager and keyboard events started
// and the buttons' scheme set, input played from scripts, and a probe that runs inside the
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
#include "support/idleprobe.h"

using support::IdleProbe;

struct ChoiceOptions {
  int driver = VGA, mode = VGAHi;
  bool redrawAll = false, usePages = false, saveBack = true;
  std::size_t heapKb = 400;
};

class ChoiceTest : public LayerTest {
 protected:
  void StartChoice(const ChoiceOptions& o = ChoiceOptions{}) {
    IdleProbe() = nullptr;
    LayerOptions lo;
    lo.driver = o.driver;
    lo.mode = o.mode;
    lo.heapKb = o.heapKb;
    lo.upTo = "WinsMan";  // the buttons' own start only sets what a new session has
    Start(lo);
    KbdEvents().KeyClick = false;
    AddIdleProc(support::RunIdleProbe);
    WinsMan().RedrawAll = o.redrawAll;
    WinsMan().UsePages = o.usePages;
    WinsMan().SaveBack = o.saveBack;
    SetButtonColors();
  }
  void TearDown() override {
    IdleProbe() = nullptr;
    LayerTest::TearDown();
  }

  // Plays the script from now on; a script that stalls ends the test program quickly.
  void Play(const std::string& text) {
    LayerTest::Play(text);
    if (M().script() != nullptr) M().script()->stallLimitMs = 3000;
  }

  WindowHandle TopWindow() { return WindowHandleAt(WindowCount()); }
};
