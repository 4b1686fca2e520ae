#include <gtest/gtest.h>

#include "machine_fixture.h"
#include "platform/mousedrv.h"
#include "platform/picture.h"

namespace pc::test {
namespace {

using MouseTest = MachineTest;

TEST_F(MouseTest, ResetAnswersButtonsAndHidesTheCursor) {
  MouseDriver& m = M().mouse;
  ASSERT_TRUE(M().display.SetGraphicsMode(kVGA, 1));
  EXPECT_EQ(m.Reset(), 3);
  EXPECT_FALSE(m.Visible());
  int x, y, b;
  m.GetState(x, y, b);
  EXPECT_EQ(x, 320);
  EXPECT_EQ(y, 175);
  EXPECT_EQ(b, 0);
  m.Show();
  EXPECT_TRUE(m.Visible());
}

TEST_F(MouseTest, TheShowCounterNestsAndNeverGoesAboveZero) {
  MouseDriver& m = M().mouse;
  m.Reset();
  m.Show();
  m.Show();  // already shown: stays at 0
  EXPECT_EQ(m.State().showCounter, 0);
  for (int i = 0; i < 3; ++i) m.Hide();
  EXPECT_FALSE(m.Visible());
  for (int i = 0; i < 3; ++i) m.Show();
  EXPECT_TRUE(m.Visible());
}

TEST_F(MouseTest, SoftResetHidesButLeavesThePointer) {
  MouseDriver& m = M().mouse;
  m.Reset();
  m.Show();
  m.SetPos(10, 20);
  uint16_t masks[32] = {};
  m.SetGraphicsCursor(5, 6, masks);
  EXPECT_EQ(m.SoftReset(), 3);
  EXPECT_FALSE(m.Visible());
  EXPECT_EQ(m.State().hotX, 0);
  EXPECT_EQ(m.State().x, 10);
  EXPECT_EQ(m.State().y, 20);
}

TEST_F(MouseTest, SetPosClampsToTheScreen) {
  MouseDriver& m = M().mouse;
  ASSERT_TRUE(M().display.SetGraphicsMode(kVGA, 2));
  m.Reset();
  m.SetPos(700, -5);
  EXPECT_EQ(m.State().x, 639);
  EXPECT_EQ(m.State().y, 0);
  m.HostMove(100, 479);
  EXPECT_EQ(m.State().y, 479);
}

TEST_F(MouseTest, HotSpotBytesAreSigned) {
  MouseDriver& m = M().mouse;
  m.Reset();
  uint16_t masks[32] = {};
  m.SetGraphicsCursor(0xFF, 12, masks);
  EXPECT_EQ(m.State().hotX, -1);
  EXPECT_EQ(m.State().hotY, 12);
}

class NoMouse : public MachineTest {
  void Configure(MachineConfig& cfg) override { cfg.mouse = false; }
};

TEST_F(NoMouse, ResetReturnsZeroAndReadsGiveZeros) {
  MouseDriver& m = M().mouse;
  EXPECT_EQ(m.Reset(), 0);
  EXPECT_EQ(m.SoftReset(), 0);
  m.HostMove(50, 60);
  m.HostButtons(1);
  m.Show();
  EXPECT_FALSE(m.Visible());
  int x = -1, y = -1, b = -1;
  m.GetState(x, y, b);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(b, 0);
}

// The cursor is combined with the picture by its masks at the hot spot; video memory
// never sees it.
TEST_F(MouseTest, CursorMasksAndHotSpotOnThePresentedPicture) {
  Display& d = M().display;
  MouseDriver& m = M().mouse;
  ASSERT_TRUE(d.SetGraphicsMode(kVGA, 2));
  uint8_t* page = d.Page(0);
  for (int x = 0; x < 640; ++x) page[100 * 640 + x] = 1;  // a blue line at y = 100
  m.Reset();
  uint16_t masks[32];
  for (int r = 0; r < 16; ++r) {
    masks[r] = 0x0FFF;       // the left four columns are drawn, the rest shows through
    masks[16 + r] = 0xC000;  // columns 0, 1 white (XOR all bits), columns 2, 3 black
  }
  masks[0] = 0xFFFF;         // row 0: screen shows through ...
  masks[16] = 0x8000;        // ... and column 0 is inverted
  m.SetGraphicsCursor(2, 3, masks);
  m.SetPos(200, 100);  // top-left corner of the shape at (198, 97)
  m.Show();
  Picture p = ComposePicture(M());
  ASSERT_EQ(p.width, 640);
  ASSERT_EQ(p.height, 480);
  auto at = [&](int x, int y) { return p.pixels[y * 640 + x]; };
  EXPECT_EQ(at(198, 98), 0xFFFFFFu);  // cursor white
  EXPECT_EQ(at(199, 98), 0xFFFFFFu);
  EXPECT_EQ(at(200, 98), 0x000000u);  // screen masked out, nothing XORed: black
  EXPECT_EQ(at(202, 98), 0x000000u);  // shows through: background black
  EXPECT_EQ(at(202, 100), 0x0000AAu); // shows through: the blue line
  EXPECT_EQ(at(198, 100), 0xFFFFFFu); // line under the white part: still white
  EXPECT_EQ(at(198, 97), 0xFFFFFFu);  // row 0: black XOR 15
  EXPECT_EQ(at(199, 97), 0x000000u);
  EXPECT_EQ(at(214, 112), 0x000000u); // outside the 16x16 shape
  EXPECT_EQ(page[100 * 640 + 198], 1); // video memory untouched
  // A line pixel under an inverting cursor pixel: blue (1) XOR 15 = yellow (14).
  m.SetPos(200, 103);
  p = ComposePicture(M());
  EXPECT_EQ(at(198, 100), 0xFFFF55u);
  m.Hide();
  p = ComposePicture(M());
  EXPECT_EQ(at(198, 100), 0x0000AAu);
}

TEST_F(MouseTest, TheDriversArrowIsDrawnAtItsTip) {
  Display& d = M().display;
  MouseDriver& m = M().mouse;
  ASSERT_TRUE(d.SetGraphicsMode(kEGA, 1));
  m.Reset();
  m.SetPos(50, 60);
  m.Show();
  Picture p = ComposePicture(M());
  EXPECT_EQ(p.height, 350);
  EXPECT_EQ(p.pixels[61 * 640 + 50], 0x000000u);  // the arrow's outline
  EXPECT_EQ(p.pixels[63 * 640 + 51], 0xFFFFFFu);  // its white inside
  EXPECT_EQ(p.pixels[60 * 640 + 52], 0x000000u);
}

}  // namespace
}  // namespace pc::test
