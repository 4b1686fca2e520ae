/*
 * Tests the mouse unit against the emulated driver: calls go in through the unit, and the results
 * are read from the driver's state, from the unit's own variables or from a composed picture. Each
 * test boots its own session through Start, with or without a mouse. Most then call ResetMouse,
 * because the unit does not count the mouse as present until that call has found the driver. The
 * show level and the current shape are kept in the unit and have to agree with the driver across
 * resets.
 */
#include "input/mouse.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/machine.h"
#include "platform/picture.h"
#include "services/exitchain.h"
#include "support/sessiontest.h"

namespace {

class MouseTest : public support::SessionTest {
 protected:
  // A test can stop the boot at an earlier module by naming it in upTo, and so look at the state
  // before the mouse unit starts.
  void Start(bool mouse, const char* upTo = "Mouse") {
    support::SessionSetup setup;
    setup.mouse = mouse;
    setup.upTo = upTo;
    Boot(setup);
  }
  pc::MouseDriver& Driver() { return M().mouse; }
};

TEST_F(MouseTest, ResetFindsTheDriverAndKeepsTheShowLevel) {
  Start(true);
  EXPECT_FALSE(MouseUnit().MousePresent);
  // The level is set by hand to show that ResetMouse leaves it alone, even though the driver's
  // cursor is hidden afterwards and the two no longer match.
  MouseUnit().MouseShowLevel = 2;
  EXPECT_TRUE(ResetMouse());
  EXPECT_TRUE(MouseUnit().MousePresent);
  EXPECT_EQ(MouseUnit().MouseShowLevel, 2);
  EXPECT_FALSE(Driver().Visible());  // the driver hides its cursor on reset
}

TEST_F(MouseTest, ThreeHidesAndThreeShowsLeaveTheCursorVisible) {
  Start(true);
  ResetMouse();
  ShowMouse();
  ASSERT_TRUE(Driver().Visible());
  // Hides and shows nest by counting: from level 1 three hides lead to -2, and it takes as many
  // shows to make the cursor visible again.
  const int16_t level = MouseUnit().MouseShowLevel;
  for (int i = 0; i < 3; ++i) HideMouse();
  EXPECT_EQ(MouseUnit().MouseShowLevel, level - 3);
  EXPECT_FALSE(Driver().Visible());
  for (int i = 0; i < 3; ++i) ShowMouse();
  EXPECT_EQ(MouseUnit().MouseShowLevel, level);
  EXPECT_TRUE(Driver().Visible());
}

TEST_F(MouseTest, WithoutAMouseNothingHappensAndReadsAreZero) {
  Start(false);
  EXPECT_FALSE(ResetMouse());
  ShowMouse();
  HideMouse();
  HideMouse();
  EXPECT_EQ(MouseUnit().MouseShowLevel, 0);
  SetMousePos(50, 60);
  MouseState s = GetMouseState();
  EXPECT_EQ(s.x, 0);
  EXPECT_EQ(s.y, 0);
  EXPECT_FALSE(AnyMouseButton());
  // Starts at a value no shape has, so the 0 below must have been written by the call.
  uint8_t previous = 9;
  SelectMouseShape(kMouseFinger, previous);
  EXPECT_EQ(previous, 0);
  EXPECT_EQ(MouseUnit().MouseShape, kMouseFinger);  // remembered even without a mouse
}

TEST_F(MouseTest, StateAndPositionGoThroughTheDriver) {
  Start(true);
  ResetMouse();
  SetMousePos(123, 45);
  // Bit 1 is the left button and 4 the middle one; the right button's bit 2 is left out and has to
  // read as false.
  Driver().HostButtons(1 | 4);
  MouseState s = GetMouseState();
  EXPECT_EQ(s.x, 123);
  EXPECT_EQ(s.y, 45);
  EXPECT_TRUE(s.left);
  EXPECT_FALSE(s.right);
  EXPECT_TRUE(s.middle);
  EXPECT_TRUE(AnyMouseButton());
  Driver().HostButtons(0);
  EXPECT_FALSE(AnyMouseButton());
  SetMouseRatio(4, 12);
  EXPECT_EQ(Driver().State().mickeyX, 4);
  EXPECT_EQ(Driver().State().mickeyY, 12);
  SetMousePage(1);
  EXPECT_EQ(Driver().State().page, 1);
}

TEST_F(MouseTest, StartSetsTheRatioOnlyOnceAMouseIsReset) {
  // The boot stops short of the mouse unit so that the exit chain can be counted before the unit
  // adds its one procedure.
  Start(true, "Error");  // the module before
  const int32_t before = ExitChainCount();
  StartUpTo("Mouse");
  EXPECT_EQ(Driver().State().mickeyX, 8);
  EXPECT_EQ(ExitChainCount(), before + 1);
}

TEST_F(MouseTest, TheExitProcedureResetsTheDriverAndForgetsIt) {
  Start(true);
  ResetMouse();
  ShowMouse();
  MouseExitProc();
  EXPECT_FALSE(MouseUnit().MousePresent);
  EXPECT_FALSE(Driver().Visible());
}

TEST_F(MouseTest, HotSpotsAsTabledAndSignExtended) {
  Start(true);
  ResetMouse();
  struct Case { uint8_t kind; int hotX, hotY; };
  for (Case c : {Case{kMouseHand, 12, 1}, Case{kMouseHourglass, 7, 7}, Case{kMouseFinger, 9, 1}}) {
    SetMouseShapeKind(c.kind);
    EXPECT_EQ(Driver().State().hotX, c.hotX) << int(c.kind);
    EXPECT_EQ(Driver().State().hotY, c.hotY) << int(c.kind);
    EXPECT_EQ(MouseUnit().hotX, c.hotX);
    EXPECT_EQ(MouseUnit().MouseShape, c.kind);
    // The 32 words of a shape are two masks in a row: the first 16 go to the driver as screen
    // mask, the last 16 as cursor mask.
    for (int r = 0; r < 16; ++r) {
      EXPECT_EQ(Driver().State().screenMask[r], MouseShapeOf(c.kind).masks[r]);
      EXPECT_EQ(Driver().State().cursorMask[r], MouseShapeOf(c.kind).masks[16 + r]);
    }
  }
  uint16_t masks[32] = {};
  SetMouseShape(0xFF, 0x180, masks);  // the low bytes are signed: -1 and -128
  EXPECT_EQ(Driver().State().hotX, -1);
  EXPECT_EQ(Driver().State().hotY, -128);
}

TEST_F(MouseTest, SelectingAShapeAndTheDriversArrowBack) {
  Start(true);
  ResetMouse();
  ShowMouse();
  // The driver's own arrow is kept for comparison, since kind 0 has to bring back exactly this
  // mask.
  const auto arrow = Driver().State().screenMask;
  uint8_t previous = 9;
  SelectMouseShape(kMouseHourglass, previous);
  EXPECT_EQ(previous, 0);
  EXPECT_EQ(MouseUnit().MouseShape, kMouseHourglass);
  EXPECT_NE(Driver().State().screenMask, arrow);
  SelectMouseShape(0, previous);
  EXPECT_EQ(previous, kMouseHourglass);
  EXPECT_EQ(MouseUnit().MouseShape, 0);
  EXPECT_EQ(Driver().State().screenMask, arrow);
  EXPECT_EQ(Driver().State().hotX, 0);
  EXPECT_TRUE(Driver().Visible());  // the soft reset keeps the visibility
  EXPECT_EQ(MouseUnit().MouseShowLevel, 1);
  SelectMouseShape(7, previous);  // unknown kinds do nothing
  EXPECT_EQ(previous, 0);
  EXPECT_EQ(MouseUnit().MouseShape, 0);
}

TEST_F(MouseTest, SoftResetReappliesANegativeLevel) {
  Start(true);
  ResetMouse();
  ShowMouse();
  HideMouse();
  HideMouse();
  // Show, hide, hide leaves the level at -1. The soft reset must keep that count, so it takes two
  // shows to reach 1 and see the cursor.
  SoftResetMouse();
  EXPECT_EQ(MouseUnit().MouseShowLevel, -1);
  EXPECT_FALSE(Driver().Visible());
  ShowMouse();
  ShowMouse();
  EXPECT_TRUE(Driver().Visible());
}

// Each shape drawn on a blue screen: the pixel under the pointer is the hot spot's pixel
// of the masks, and the whole 16x16 picture sits at pointer - hot spot.
TEST_F(MouseTest, EachShapesHotSpotLiesOnThePointer) {
  Start(true);
  ASSERT_TRUE(M().display.SetGraphicsMode(pc::kVGA, 2));
  pc::Display& d = M().display;
  // Colour 1 as background makes the four mask combinations distinct: screen and cursor bits 1,0
  // give 1, 0,0 give 0, 0,1 give 15 and 1,1 give 14.
  std::fill(d.Page(0), d.Page(0) + d.Width() * d.Height(), uint8_t{1});
  d.Touch();
  ResetMouse();
  ShowMouse();
  // Far enough from the edges for the whole picture: the hand, with hot spot 12,1, starts at
  // 188,149.
  const int px = 200, py = 150;
  SetMousePos(px, py);
  for (uint8_t kind : {kMouseHand, kMouseHourglass, kMouseFinger}) {
    SetMouseShapeKind(kind);
    const MouseCursorShape& s = MouseShapeOf(kind);
    pc::Picture pic = pc::ComposePicture(M());
    auto expected = [&](int r, int c) {
      // Column 0 is the highest bit of a mask word. The background is ANDed with the screen mask
      // and then XORed with the cursor mask, as the driver does when it draws.
      const uint16_t bit = static_cast<uint16_t>(0x8000 >> c);
      const int index = ((s.masks[r] & bit) ? 1 : 0) ^ ((s.masks[16 + r] & bit) ? 15 : 0);
      return d.ColorRgb(static_cast<uint8_t>(index));
    };
    EXPECT_EQ(pic.pixels[py * pic.width + px], expected(s.hotY, s.hotX)) << int(kind);
    for (int r = 0; r < 16; ++r)
      for (int c = 0; c < 16; ++c)
        ASSERT_EQ(pic.pixels[(py - s.hotY + r) * pic.width + (px - s.hotX + c)], expected(r, c))
            << "shape " << int(kind) << " row " << r << " column " << c;
  }
  // The raised finger's tip is drawn in white right under the pointer.
  SetMouseShapeKind(kMouseFinger);
  pc::Picture pic = pc::ComposePicture(M());
  EXPECT_EQ(pic.pixels[py * pic.width + px], d.ColorRgb(15));
  // The finger's hot spot is in row 1, so the pixel above the pointer belongs to row 0 of the
  // shape, which is black there.
  EXPECT_EQ(pic.pixels[(py - 1) * pic.width + px], d.ColorRgb(0));
}

}  // namespace
