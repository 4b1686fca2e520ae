#pragma once
// Boxes and the line editor on the machine of the choice tests, with the box and editor
// units started, and a look at the box record of the top window.
#include <gtest/gtest.h>

#include "dialogs/gredstr.h"
#include "dialogs/setbox.h"
#include "graphics/choice_fixture.h"

class BoxTest : public ChoiceTest {
 protected:
  void StartBoxes(const ChoiceOptions& o = ChoiceOptions{}) {
    SetBoxReset();
    GrEdStrReset();
    StartChoice(o);
    GrLayer().ClearColor = 15;
    GrEdStrStart();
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
    SetBoxReset();
    GrEdStrReset();
    ChoiceTest::TearDown();
  }
  // The record of the box on top, nullptr when the top window is no box.
  BoxRecord* TopBox() {
    WindowRecord* w = FindWindow(TopWindow());
    if (!w) return nullptr;
    const uint8_t slot = FindPainterSlot(w->region, PaintBox);
    return slot ? static_cast<BoxRecord*>(w->region.painterData[slot - 1]) : nullptr;
  }
};
