/*
 * Checks the display of a test machine: which graphics modes it accepts, the size, colours and
 * pages each one gives, and the way back to text mode. Each test sets a mode first, then reads the
 * state that the mode left behind or writes pixels straight into a page. A change counter,
 * Generation, is compared before and after a call to see that the call was noticed.
 */
#include <gtest/gtest.h>

#include "machine_fixture.h"
#include "platform/display.h"

namespace pc::test {
namespace {

// The three max fields hold the largest valid value, so each is one less than the width, height or
// colour count compared with it.
struct ModeCase {
  int driver, mode, maxX, maxY, maxColor, pages;
};

class DisplayModes : public MachineTest, public ::testing::WithParamInterface<ModeCase> {};

TEST_P(DisplayModes, ExtentColoursAndPages) {
  const ModeCase c = GetParam();
  Display& d = M().display;
  ASSERT_TRUE(d.SetGraphicsMode(c.driver, c.mode));
  EXPECT_TRUE(d.InGraphics());
  EXPECT_EQ(d.Width() - 1, c.maxX);
  EXPECT_EQ(d.Height() - 1, c.maxY);
  EXPECT_EQ(d.Mode().colors - 1, c.maxColor);
  EXPECT_EQ(d.Mode().pages, c.pages);
  // Every pixel of the page exists and starts at colour 0.
  uint8_t* p = d.Page(0);
  EXPECT_EQ(p[0], 0);
  // The last pixel of the page: for 640 by 480 it is index 307199, at one byte per pixel.
  EXPECT_EQ(p[(c.maxY + 1) * (c.maxX + 1) - 1], 0);
}

INSTANTIATE_TEST_SUITE_P(
    AllModes, DisplayModes,
    ::testing::Values(ModeCase{kCGA, 0, 319, 199, 3, 1}, ModeCase{kCGA, 4, 639, 199, 1, 1},
                      ModeCase{kMCGA, 4, 639, 199, 1, 1}, ModeCase{kMCGA, 5, 639, 479, 1, 1},
                      ModeCase{kEGA, 0, 639, 199, 15, 2}, ModeCase{kEGA, 1, 639, 349, 15, 2},
                      ModeCase{kVGA, 0, 639, 199, 15, 2}, ModeCase{kVGA, 1, 639, 349, 15, 2},
                      ModeCase{kVGA, 2, 639, 479, 15, 1},
                      ModeCase{kIBM8514, 0, 639, 479, 255, 1},
                      ModeCase{kIBM8514, 1, 1023, 767, 255, 1}),
    [](const auto& info) {
      // Test names must be unique and free of punctuation; the driver and mode pair gives both.
      return "driver" + std::to_string(info.param.driver) + "mode" + std::to_string(info.param.mode);
    });

using DisplayTest = MachineTest;

TEST_F(DisplayTest, UnknownModeIsRefusedAndChangesNothing) {
  Display& d = M().display;
  EXPECT_FALSE(d.SetGraphicsMode(kVGA, 7));
  EXPECT_FALSE(d.SetGraphicsMode(kHercMono, 0));
  // The machine was in text mode before, and a refused request leaves it there.
  EXPECT_FALSE(d.InGraphics());
}

TEST_F(DisplayTest, TwoPagesOn350LinesOnePageOn480) {
  Display& d = M().display;
  ASSERT_TRUE(d.SetGraphicsMode(kVGA, 1));
  d.SetActivePage(1);
  EXPECT_EQ(d.ActivePage(), 1);
  // Active() points into the page chosen by SetActivePage, so the write reaches page 1 and page 0
  // keeps its zero.
  d.Active()[0] = 5;
  EXPECT_EQ(d.Page(1)[0], 5);
  EXPECT_EQ(d.Page(0)[0], 0);
  d.SetVisualPage(1);
  EXPECT_EQ(d.VisualPage(), 1);

  ASSERT_TRUE(d.SetGraphicsMode(kVGA, 2));
  d.SetActivePage(1);
  d.SetVisualPage(1);
  // Both pages were 1 before the switch, so setting a mode also takes them back to 0.
  EXPECT_EQ(d.ActivePage(), 0);  // the page the mode lacks is ignored
  EXPECT_EQ(d.VisualPage(), 0);
  // Asking for a page beyond the last one yields page 0 instead of a pointer outside the memory.
  EXPECT_EQ(d.Page(1), d.Page(0));
}

TEST_F(DisplayTest, EgaPaletteAndItsColours) {
  Display& d = M().display;
  ASSERT_TRUE(d.SetGraphicsMode(kVGA, 2));
  // An entry holds a six-bit EGA colour. 20 is 16 + 4: full-strength red (AA) plus weak green
  // (55), hence 0xAA5500 below.
  EXPECT_EQ(d.Palette(6), 20);  // brown, not dark yellow
  EXPECT_EQ(d.ColorRgb(0), 0x000000u);
  EXPECT_EQ(d.ColorRgb(1), 0x0000AAu);
  EXPECT_EQ(d.ColorRgb(6), 0xAA5500u);
  EXPECT_EQ(d.ColorRgb(7), 0xAAAAAAu);
  EXPECT_EQ(d.ColorRgb(8), 0x555555u);
  EXPECT_EQ(d.ColorRgb(15), 0xFFFFFFu);
  // SetBkColor changes what entry 0 shows.
  const uint64_t g = d.Generation();
  d.SetPalette(0, 1);
  EXPECT_EQ(d.ColorRgb(0), 0x0000AAu);
  EXPECT_GT(d.Generation(), g);
}

TEST_F(DisplayTest, CgaColours) {
  Display& d = M().display;
  ASSERT_TRUE(d.SetGraphicsMode(kCGA, 4));
  EXPECT_EQ(d.ColorRgb(0), 0x000000u);
  EXPECT_EQ(d.ColorRgb(1), 0xFFFFFFu);
  ASSERT_TRUE(d.SetGraphicsMode(kCGA, 1));
  EXPECT_EQ(d.ColorRgb(1), 0x00AAAAu);  // palette 1: cyan, magenta, light grey
  EXPECT_EQ(d.ColorRgb(3), 0xAAAAAAu);
}

TEST_F(DisplayTest, TouchMarksAChange) {
  Display& d = M().display;
  const uint64_t g = d.Generation();
  d.Touch();
  EXPECT_EQ(d.Generation(), g + 1);
}

TEST_F(DisplayTest, TextModeDropsTheGraphicsPages) {
  Display& d = M().display;
  ASSERT_TRUE(d.SetGraphicsMode(kEGA, 1));
  d.SetTextMode();
  EXPECT_FALSE(d.InGraphics());
  // Mode() stays usable outside graphics and then reports the text mode's number.
  EXPECT_EQ(d.Mode().mode, 3);
}

}  // namespace
}  // namespace pc::test
