/*
 * Drives the window drawing layer through real sessions and compares the results with the screen's
 * pixels, the window records and the bits returned by presses. The fixture boots a session,
 * creates and opens windows through the window manager, and hands out the live record, so a test
 * sees later moves, size changes and new scroll positions in the same object. Expected places are
 * built from the layer's own frame and button sizes, which settle only when a window is opened in
 * the current mode. Bars and buttons are stored relative to the window, so the tests add the
 * window's corner before they read a pixel. Where a test must prove that something was drawn or
 * put back, it fills the screen with noise before opening the window.
 */
#include "graphics/windowsl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "win_fixture.h"

namespace {

// SetUp leaves a session at 640 x 480. A test that needs another mode calls StartWin again with
// its own options, and records and sizes taken before that belong to the earlier session.
class WindowsLTest : public WinTest {
 protected:
  void SetUp() override {
    WinTest::SetUp();
    StartWin();
  }
  int FW() { return WindowsL().FrameWidth; }
  // Read at call time and not kept: the frame height is 2 after the start and becomes 3 with the
  // first window opened on a 350 or 480 line screen. An expected place worked out before Open
  // could be one row off.
  int FH() { return WindowsL().FrameHeight; }
  int BW() { return WindowsL().ButtonWidth; }
  int BH() { return WindowsL().ButtonHeight; }
  // Returns the manager's own record, not a copy, so changes made by later calls show in it. The
  // handle must be valid, since the lookup's result is dereferenced at once.
  WindowRecord& Open(int x1, int y1, int x2, int y2, uint32_t style, std::string_view title = "",
                     std::string_view status = "") {
    const WindowHandle h = Make(x1, y1, x2, y2, style, title, status);
    OpenWindow(h);
    return *FindWindow(h);
  }
  // The glyph's set bits are in g, the rest of its 6 x 10 cells in face.
  void ExpectGlyph(int x, int y, int d, const ButtonGlyph& glyph, int g, int face) {
    for (int r = 0; r < 6; ++r)
      for (int j = 1; j <= 10; ++j) {
        // A glyph row holds ten bits with the leftmost cell in the highest one: column 1 tests bit
        // 9 and lands on pixel x + 3, column 10 tests bit 0 and lands on x + 12.
        const bool set = (glyph[r] >> (10 - j)) & 1;
        EXPECT_EQ(Px(x + 2 + j, y + d + r), set ? g : face) << "row " << r << " column " << j;
      }
  }
  // The inside of the frame in screen coordinates.
  ViewRect Inside(const WindowRecord& w) {
    // The frame's inner line lies FrameWidth and FrameHeight pixels from the window's edge, so the
    // inside begins one pixel further. For columns 100 to 299 and a frame width of 4 it is 105 to
    // 294.
    return ViewRect{static_cast<int16_t>(w.x1 + FW() + 1), static_cast<int16_t>(w.y1 + FH() + 1),
                    static_cast<int16_t>(w.x2 - FW() - 1), static_cast<int16_t>(w.y2 - FH() - 1)};
  }
};

// ---- metrics ----

TEST_F(WindowsLTest, ButtonHeightAndFrameHeightFollowTheScreenHeight) {
  struct Case {
    int driver, mode, maxY, buttonHeight, frameHeight;
  };
  // Two cases share 350 lines on different adapters, which shows that the sizes go by the height
  // of the screen and not by the driver.
  for (const Case& c : {Case{CGA, CGAHi, 199, 9, 2}, Case{EGA, EGAHi, 349, 14, 3},
                        Case{VGA, VGAMed, 349, 14, 3}, Case{VGA, VGAHi, 479, 18, 3}}) {
    WinOptions o;
    o.driver = c.driver;
    o.mode = c.mode;
    StartWin(o);
    ASSERT_EQ(GetMaxY(), c.maxY);
    // The start alone leaves the frame height at 2 in these modes. The value expected in the table
    // is checked only after Open below.
    EXPECT_EQ(WindowsL().FrameHeight, 2);
    EXPECT_EQ(WindowsL().FrameWidth, 4);
    EXPECT_EQ(WindowsL().ButtonWidth, 16);
    WindowRecord& w = Open(100, 20, 400, 180, kStyleSizeable, "");
    EXPECT_EQ(BH(), c.buttonHeight) << c.maxY;
    EXPECT_EQ(FH(), c.frameHeight) << c.maxY;
    // The title bar: BH rows of its colour, then the frame-coloured line.
    const ViewRect in = Inside(w);
    // The middle column keeps clear of the close button at the left and the size buttons at the
    // right, and the empty title puts no letters in the way.
    const int x = (in.x1 + in.x2) / 2;
    for (int y = in.y1; y < in.y1 + BH(); ++y) EXPECT_EQ(Px(x, y), w.colors[kWcTitleBar]) << y;
    // The pixel is compared with the result of grAdjustColor, because the number in the record
    // need not be the one that ends up on the screen in a mode with few colours.
    int16_t fc = 0;
    grAdjustColor(fc, w.colors[kWcFrame]);
    EXPECT_EQ(Px(x, in.y1 + BH()), fc);
    // The close button: light top row, dark bottom row BH - 1 below it.
    const int bx = w.x1 + FW() + 1, by = w.y1 + FH() + 1;
    // Five pixels in, the sample is past the light left edge, so only the top and the bottom edge
    // decide the colour.
    EXPECT_EQ(Px(bx + 5, by), w.colors[kWcLight]);
    EXPECT_EQ(Px(bx + 5, by + BH() - 1), w.colors[kWcDark]);
  }
}

// At 768 lines the rule gives 18 * 768 / 480 = 28.8, so the expected height of 29 is the rounded
// value.
TEST_F(WindowsLTest, BarsGrowInProportionBeyond480Lines) {
  WinOptions o;
  o.driver = IBM8514;
  o.mode = IBM8514Hi;
  StartWin(o);
  ASSERT_EQ(GetMaxY(), 767);
  Open(100, 20, 400, 180, kStyleClose, "");
  EXPECT_EQ(BH(), 29);  // 18 at 480 lines, in proportion
}

// A window made from the extent asked for a client area has exactly that client area, with
// a status line and without, on a short and a tall screen.
TEST_F(WindowsLTest, TheOuterExtentForAClientAreaGivesThatClientArea) {
  for (const auto& [driver, mode] : {std::pair{CGA, CGAHi}, std::pair{VGA, VGAHi}, std::pair{IBM8514, IBM8514Hi}}) {
    WinOptions o;
    o.driver = driver;
    o.mode = mode;
    StartWin(o);
    for (bool status : {false, true}) {
      int outerX = 0, outerY = 0;
      // The results are distances between corners, not pixel counts, so adding them to the corner
      // at 30 gives the opposite corner directly.
      OuterExtentFor(250, 40, status, outerX, outerY);
      WindowRecord& w = Open(30, 30, 30 + outerX, 30 + outerY, kStyleClose, "T", status ? "S" : "");
      // The view has to be this window's client area, since grViewMaxX and grViewMaxY answer for
      // the current view. They return the highest coordinates, so 250 stands for 251 columns.
      SelectWindow(w.region.handle);
      EXPECT_EQ(grViewMaxX(), 250) << GetMaxY() << " " << status;
      EXPECT_EQ(grViewMaxY(), 40) << GetMaxY() << " " << status;
      CloseWindow(w.region.handle);
    }
  }
}

TEST_F(WindowsLTest, TheHorizontalScrollBarIsAButtonHeightHigh) {
  for (const int mode : {VGAMed, VGAHi}) {
    WinOptions o;
    o.mode = mode;
    StartWin(o);
    WindowRecord& w = Open(100, 20, 400, 300, kStyleScroll, "S");
    const ScrollBar& b = *w.hor;
    // The bar's box counts from the window's corner. Five pixels in lies on the left arrow button,
    // clear of its side edges.
    const int x = w.x1 + b.x1 + 5;
    // The left arrow's light top edge and dark bottom edge.
    EXPECT_EQ(Px(x, w.y1 + b.y2 - BH()), 15) << mode;
    EXPECT_EQ(Px(x, w.y1 + b.y2 - 1), 8) << mode;
    // Both ends belong to the box, so a difference of BH means BH + 1 rows. The button fills the
    // rows y2 - BH to y2 - 1.
    EXPECT_EQ(b.y2 - b.y1, BH());
  }
}

// SetUp has already run a full start, so the blank glyph seen first also shows that a new session
// puts the layer's settings back. The cross comes with the layer's own start and not with the
// first window.
TEST_F(WindowsLTest, StartPutsTheCrossIntoTheCloseGlyph) {
  WinOptions o;
  o.upTo = "GrLayer";  // the module before
  StartWin(o);
  EXPECT_EQ(WindowsL().CloseGlyph, kGlyphBlank);
  StartUpTo("WindowsL");
  EXPECT_EQ(WindowsL().CloseGlyph, kGlyphCross);
  EXPECT_EQ(WindowsL().FrameHeight, 2);
}

// ---- the record ----

TEST_F(WindowsLTest, TheHighestStyleBitDecidesFrameTitleAndButtons) {
  struct Case {
    uint32_t style;
    bool close, size, title, frame, bars;
  };
  // Bits do not simply add up: Close with Scroll has no close button, because Scroll's own row
  // decides. The last row is worth a look, since Sizeable alone has no bars but together with
  // ScrollAll it does. Modal and Transparent bring no decoration of their own.
  const Case cases[] = {
      {0, false, false, false, false, false},
      {kStyleNoFrame, false, false, false, false, false},
      {kStyleFrame, false, false, false, true, false},
      {kStyleTitle, false, false, true, true, false},
      {kStyleClose, true, false, true, true, false},
      {kStyleScroll, false, false, true, true, true},
      {kStyleScrollAll, true, true, true, true, true},
      {kStyleSizeable, true, true, true, true, false},
      {kStyleModal, false, false, false, false, false},
      {kStyleNoFrame | kStyleTransparent, false, false, false, false, false},
      {kStyleFrame | kStyleSizeable, true, true, true, true, false},
      {kStyleClose | kStyleScroll, false, false, true, true, true},
      {kStyleNoFrame | kStyleFrame, false, false, false, true, false},
      {kStyleScrollAll | kStyleSizeable, true, true, true, true, true},
  };
  for (const Case& c : cases) {
    WindowRecord w;
    SetupWindowRecord(10, 10, 300, 200, "T", "", true, false, c.style, w);
    EXPECT_EQ(w.hasClose, c.close) << c.style;
    EXPECT_EQ(w.hasSize, c.size) << c.style;
    EXPECT_EQ(w.hasTitle, c.title) << c.style;
    EXPECT_EQ(w.hasFrame, c.frame) << c.style;
    EXPECT_EQ(w.vert != nullptr, c.bars) << c.style;
    EXPECT_EQ(w.hor != nullptr, c.bars) << c.style;
    EXPECT_EQ(w.style, c.style);
    // This record is a local that was never given to the window manager, so the test itself must
    // free the bars that SetupWindowRecord made for it.
    FreeScrollBars(w);
  }
}

TEST_F(WindowsLTest, TheRecordIsClampedToTheScreenAndItsTextsAreCut) {
  WindowRecord w;
  const std::string title(130, 'T'), status(130, 'S');
  // Each corner is pulled to the nearest screen edge: -10, -5 becomes 0, 0 and 700, 500 becomes
  // 639, 479. The place to restore to and the region's rectangle must hold the cut values too, or
  // a later restore would leave the screen.
  SetupWindowRecord(-10, -5, 700, 500, title, status, true, true, kStyleTitle, w);
  EXPECT_EQ(OuterRect(w), (ViewRect{0, 0, 639, 479}));
  EXPECT_EQ(w.normal, OuterRect(w));
  EXPECT_EQ(w.region.windowRect, OuterRect(w));
  // Title and status have different limits: of 130 characters the title keeps 108 and the status
  // 120.
  EXPECT_EQ(RegionTitle(w.region).str(), std::string(108, 'T'));
  EXPECT_EQ(WindowStatus(w).str(), std::string(120, 'S'));
  EXPECT_EQ(w.maximized, 0);
  EXPECT_EQ(w.region.state, kRegionClosed);
  EXPECT_TRUE(w.region.saveBack);
  EXPECT_TRUE(w.region.contentSaved);
  EXPECT_EQ(w.colors, kWindowColors16);
}

TEST_F(WindowsLTest, FewerColoursTakeTheSecondColourRow) {
  WinOptions o;
  o.driver = CGA;
  o.mode = CGAHi;
  StartWin(o);
  // The bars carry a colour table of their own, so it has to follow the mode as well as the
  // window's table does.
  WindowRecord w;
  SetupWindowRecord(10, 10, 300, 150, "", "", false, false, kStyleScroll, w);
  EXPECT_EQ(w.colors, kWindowColorsFew);
  EXPECT_EQ(w.vert->colors, kScrollColorsFew);
  FreeScrollBars(w);
}

TEST_F(WindowsLTest, ScrollBarsAreMadeWithTheirRangesAndPlaces) {
  WindowRecord w;
  SetupWindowRecord(100, 100, 400, 300, "", "", false, false, kStyleScroll, w);
  // Differences between the corners, 400 - 100 and 300 - 100, not pixel counts. The bar
  // coordinates below are measured in the same way from the window's corner.
  const int ww = 300, hh = 200;
  const ScrollBar& h = *w.hor;
  EXPECT_EQ((std::vector<int>{h.x1, h.y1, h.x2, h.y2}),
            (std::vector<int>{FW() + 1, hh - FH() - BH() - 1, ww - FW() - 1, hh - FH() - 1}));
  EXPECT_EQ((std::vector<int>{h.minimum, h.maximum, h.step, h.position}),
            (std::vector<int>{1, 100, 1, 1}));
  const ScrollBar& v = *w.vert;
  // With a frame width of 4 and a button width of 16 the columns are 300 - 4 - 16 - 1 = 279 to
  // 295. The bar's last row is the first row of the horizontal bar, whose box runs on beneath this
  // column to the same right edge.
  EXPECT_EQ((std::vector<int>{v.x1, v.y1, v.x2, v.y2}),
            (std::vector<int>{ww - FW() - BW() - 1, FH() + BH() + 2, ww - FW() - 1,
                              hh - FH() - BH() - 1}));
  EXPECT_EQ((std::vector<int>{v.minimum, v.maximum, v.step, v.position}),
            (std::vector<int>{1, 70, 1, 1}));
  EXPECT_TRUE(v.enabled && v.geometrySet && h.enabled && h.geometrySet);
  // Making the record only sets up the numbers. The bars count as drawn once the window has been
  // opened.
  EXPECT_FALSE(v.drawn || h.drawn);
  EXPECT_EQ(v.colors, kScrollColors16);
  FreeScrollBars(w);
  EXPECT_EQ(w.vert, nullptr);
}

TEST_F(WindowsLTest, ScrollRangeRules) {
  struct Case {
    int a, b, c, d;
    int minimum, maximum, step, position;
  };
  // The arguments are minimum, maximum, step and position. A step of 20 in the range 1 to 10 is
  // cut to the span, 9. A maximum of 5 below a minimum of 10 pulls the minimum down to 5, which
  // leaves a step of 0 and the position 5. Positions outside the range go to its nearer end, 0 to
  // 1 and 50 to 10.
  for (const Case& c : {Case{1, 100, 1, 0, 1, 100, 1, 1}, Case{1, 10, 20, 5, 1, 10, 9, 5},
                        Case{10, 5, 3, 7, 5, 5, 0, 5}, Case{-5, 5, 2, 3, -5, 5, 2, 3},
                        Case{1, 10, 3, 50, 1, 10, 3, 10}}) {
    ScrollBar b;
    SetScrollRange(b, c.a, c.b, c.c, c.d);
    EXPECT_EQ((std::vector<int>{b.minimum, b.maximum, b.step, b.position}),
              (std::vector<int>{c.minimum, c.maximum, c.step, c.position}))
        << c.a << " " << c.b << " " << c.c << " " << c.d;
    EXPECT_TRUE(b.enabled);
  }
}

TEST_F(WindowsLTest, ARectangleWithMinusOneShiftsTheBar) {
  ScrollBar b;
  SetScrollRect(b, 10, 20, 30, 40);
  // With -1 as the first x, the second x is a distance for both edges: 10 and 30 move by 5 to 15
  // and 35. The y values are ordinary and are simply taken over.
  SetScrollRect(b, -1, 20, 5, 41);
  EXPECT_EQ((std::vector<int>{b.x1, b.y1, b.x2, b.y2}), (std::vector<int>{15, 20, 35, 41}));
  // The same rule for y, here with a negative distance: 20 and 41 move by -3 to 17 and 38. Since
  // -1 is the mark for a shift, it cannot serve as a left or top coordinate.
  SetScrollRect(b, 1, -1, 2, -3);
  EXPECT_EQ((std::vector<int>{b.x1, b.y1, b.x2, b.y2}), (std::vector<int>{1, 17, 2, 38}));
  EXPECT_TRUE(b.geometrySet);
}

// ---- opening and the client area ----

TEST_F(WindowsLTest, TheClientAreaIsCutFromTheInsideOfTheFrame) {
  const int x1 = 16, y1 = 16, x2 = 300, y2 = 190;
  struct Case {
    uint32_t style;
    bool status;
    int dx1, dy1, dx2, dy2;  // against the inside of the frame
  };
  const int bh = 18, bw = 16;
  // A title takes its BH rows, the line under it and a clear row, hence bh + 2, and one clear
  // column at the left. A status line takes bh + 1 rows from the bottom, and the bars take bw + 1
  // columns and bh rows. With both, the two amounts at the bottom add up.
  for (const Case& c : {Case{kStyleFrame, false, 0, 0, 0, 0},
                        Case{kStyleTitle, false, 1, bh + 2, 0, 0},
                        Case{kStyleTitle, true, 1, bh + 2, 0, -(bh + 1)},
                        Case{kStyleScroll, false, 1, bh + 2, -(bw + 1), -bh},
                        Case{kStyleScrollAll, true, 1, bh + 2, -(bw + 1), -bh - (bh + 1)}}) {
    WindowRecord& w = Open(x1, y1, x2, y2, c.style, "T", c.status ? "S" : "");
    const ViewRect in = Inside(w);
    const ViewRect want{static_cast<int16_t>(in.x1 + c.dx1), static_cast<int16_t>(in.y1 + c.dy1),
                        static_cast<int16_t>(in.x2 + c.dx2), static_cast<int16_t>(in.y2 + c.dy2)};
    EXPECT_EQ(w.region.clientRect, want) << c.style;
    ViewRect v;
    GetViewRect(v);
    EXPECT_EQ(v, want);
    EXPECT_EQ(w.region.state, kRegionSelected);
    const pc::ConsoleState& con = M().console.State();
    // The text window is the client area in cells of 8 pixels, rounded inwards so that text stays
    // off the decorations. For a titled window the left edge 22 gives (22 + 7) / 8 + 1 = 4 and the
    // right edge 295 gives 302 / 8 - 1 = 36.
    EXPECT_EQ(con.winX1, (want.x1 + 7) / 8 + 1);
    EXPECT_EQ(con.winY1, (want.y1 + 7) / 8 + 1);
    EXPECT_EQ(con.winX2, (want.x2 + 7) / 8 - 1);
    EXPECT_EQ(con.winY2, (want.y2 + 7) / 8 - 1);
    CloseWindow(w.region.handle);
  }
}

TEST_F(WindowsLTest, AWindowWithoutFrameDrawsInItsWholeRectangle) {
  Noise(11);
  WindowRecord& w = Open(100, 100, 200, 150, kStyleNoFrame, "T", "");
  EXPECT_EQ(w.region.clientRect, (ViewRect{100, 100, 200, 150}));
  // The noise drawn before makes this check count: a window that left its area unpainted would
  // still show it.
  EXPECT_TRUE(AllOf(100, 100, 200, 150, GrLayer().ClearColor));
}

// ---- frame, title, status line ----

TEST_F(WindowsLTest, StyleTwoDrawsTheFrameWithAnEmptyTitleBand) {
  Noise(12);
  WindowRecord& w = Open(100, 80, 299, 179, kStyleFrame, "Заголовок"_cp);
  // The title handed to Open must not appear, as this style draws the band but no text. Any letter
  // would break the check of the band's single colour further down.
  const int fc = 15, cc = GrLayer().ClearColor;
  const int ww = 199, hh = 99;
  // The outer and the inner rectangle.
  for (int x = 0; x <= ww; ++x) {
    EXPECT_EQ(Px(100 + x, 80), fc);
    EXPECT_EQ(Px(100 + x, 80 + hh), fc);
  }
  for (int y = 0; y <= hh; ++y) {
    EXPECT_EQ(Px(100, 80 + y), fc);
    EXPECT_EQ(Px(100 + ww, 80 + y), fc);
  }
  for (int x = FW(); x <= ww - FW(); ++x) {
    EXPECT_EQ(Px(100 + x, 80 + FH()), fc);
    EXPECT_EQ(Px(100 + x, 80 + hh - FH()), fc);
  }
  // The bands between them.
  EXPECT_TRUE(AllOf(101, 81, 100 + ww - 1, 80 + FH() - 1, cc));
  EXPECT_TRUE(AllOf(101, 81, 100 + FW() - 1, 80 + hh - 1, cc));
  EXPECT_TRUE(AllOf(100 + ww - FW() + 1, 81, 100 + ww - 1, 80 + hh - 1, cc));
  EXPECT_TRUE(AllOf(101, 80 + hh - FH() + 1, 100 + ww - 1, 80 + hh - 1, cc));
  // The title band is there, empty; the line under it, the clear border inside.
  const ViewRect in = Inside(w);
  // The first column of the inside is left out, because it is a clear border and not part of the
  // band.
  EXPECT_TRUE(AllOf(in.x1 + 1, in.y1, in.x2, in.y1 + BH() - 1, w.colors[kWcTitleBar]));
  EXPECT_TRUE(AllOf(in.x1, in.y1 + BH(), in.x2 - 1, in.y1 + BH(), fc));
  EXPECT_TRUE(AllOf(in.x1, in.y1 + BH() + 1, in.x2, in.y1 + BH() + 1, cc));
  EXPECT_TRUE(AllOf(in.x1, in.y2, in.x2, in.y2, cc));
  // The client area starts right under the frame.
  EXPECT_EQ(w.region.clientRect, in);
}

TEST_F(WindowsLTest, TheTitleIsCentredAsTheFormulaSays) {
  const ShortString title("Окно"_cp);
  // Where the library puts the letters' pixels for a text drawn at (0, 0).
  grSetTextStyle(WindowsL().TitleFont, HorizDir, 1);
  const int tw = grTextWidth(title);
  const int th = static_cast<int>(std::lround(grTextHeight(title)));
  FillScreen(0);
  SetColor(7);
  grOutTextXY(0, 0, title);
  int rx1, ry1, rx2, ry2;
  // The letters' pixels do not start exactly at the point given to grOutTextXY. The box found here
  // holds that offset, and adding it to the computed origin gives the exact pixels expected in the
  // title bar.
  ASSERT_TRUE(Extent(7, 0, 0, 100, 50, rx1, ry1, rx2, ry2));
  FillScreen(0);

  WindowRecord& w = Open(100, 80, 399, 199, kStyleTitle, title);
  const ViewRect in = Inside(w);
  // BH is read after Open, when the button height fits the mode. The 299 is the distance 399 - 100
  // between the window's corners.
  const int x = (299 - 4 - tw) / 2, y = (BH() - th) / 2;
  int x1, y1, x2, y2;
  // Column 0 of the inside keeps the clear colour, which here is the title text's too.
  ASSERT_TRUE(Extent(w.colors[kWcTitleText], in.x1 + 1, in.y1, in.x2, in.y1 + BH() - 1, x1, y1, x2, y2));
  EXPECT_EQ(x1, in.x1 + x + rx1);
  EXPECT_EQ(y1, in.y1 + y + ry1);
  EXPECT_EQ(x2, in.x1 + x + rx2);
  EXPECT_EQ(y2, in.y1 + y + ry2);
}

// Sixty letters do not fit into 200 columns. The rule is that such a title leaves no pixel in the
// bar at all, instead of a part cut off at the edges.
TEST_F(WindowsLTest, ATitleWiderThanTheWindowIsNotSeen) {
  WindowRecord& w = Open(100, 80, 299, 179, kStyleTitle, std::string(60, 'W'));
  const ViewRect in = Inside(w);
  int x1, y1, x2, y2;
  EXPECT_FALSE(Extent(w.colors[kWcTitleText], in.x1 + 1, in.y1, in.x2, in.y1 + BH() - 1, x1, y1, x2,
                      y2));
}

TEST_F(WindowsLTest, TheStatusLineSitsOnTheBottomAboveTheBar) {
  struct Case {
    uint32_t style;
    int up, left;
  };
  // With bars the status line moves up by one button height and ends one button width earlier. For
  // the titled window it fills the rows 277 to 295, for the one with bars 259 to 277.
  for (const Case& c : {Case{kStyleTitle, 0, 0}, Case{kStyleScroll, 18, 16}}) {
    Noise(13);
    WindowRecord& w = Open(100, 80, 399, 299, c.style, "T", "Статус"_cp);
    const int left = w.x1 + FW() + 1;
    const int top = w.y2 - FH() - BH() - 1 - c.up;
    const int bottom = top + BH();
    const int right = w.x2 - FW() - 1 - c.left;
    int16_t fill = 0, text = 0;
    grAdjustColor(fill, 7);
    grAdjustColor(text, 9);
    for (int y = top; y <= bottom; ++y) {
      EXPECT_EQ(Px(left, y), fill) << y;
      EXPECT_EQ(Px(right, y), fill) << y;
    }
    int x1, y1, x2, y2;
    ASSERT_TRUE(Extent(text, left, top, right, bottom, x1, y1, x2, y2)) << c.style;
    // The text starts about ten pixels in. The margin of one pixel either way allows for the blank
    // column a letter may bring along.
    EXPECT_GE(x1, left + 9);
    EXPECT_LE(x1, left + 11);
    // The pixel just right of the bar must differ, otherwise the fill would run on into the frame
    // or under the vertical bar.
    EXPECT_NE(Px(right + 1, top + 1), fill);
    CloseWindow(w.region.handle);
  }
}

// The status font's descenders reach the frame's line under the bar. An owner that draws the
// bar alone again (frame off, as the trainer does for a new status text) gets what a window
// opened with the new text shows: no pixel of the letters before is left on that line.
TEST_F(WindowsLTest, AStatusBarDrawnAgainAloneLeavesNoTraceOfTheTextBefore) {
  struct Screen {
    int mode, multY;  // the status font's scale the shell's settings give it there
  };
  for (const Screen& screen : {Screen{VGAMed, 149}, Screen{VGAHi, 219}}) {
    for (const uint32_t style : {kStyleTitle, kStyleClose, kStyleSizeable}) {
      WinOptions o;
      o.mode = screen.mode;
      StartWin(o);
      // Set after StartWin and before Open: the scale has to hold in the new session when the
      // first status text is drawn, since the long letters reach the line only at this size.
      grSetFontScale(SmallFont, 132, 100, screen.multY, 100, 0);
      // Untitled, as the trainer's main window, whose bar is drawn this way.
      WindowRecord& w = Open(100, 80, 399, 299, style, "", "Цифры - друг, рубль, щука"_cp);
      const int line = w.y2 - FH();
      int16_t text = 0;
      grAdjustColor(text, 9);
      int reached = 0;
      for (int x = w.x1; x <= w.x2; ++x) reached += Px(x, line) == text;
      // Guards the test itself. If no letter reached the line, nothing could be left behind there
      // and the comparison below would pass without proving anything.
      ASSERT_GT(reached, 0) << screen.mode << " " << style;
      SetWindowStatus(w, "ABC");
      // With the flag off RedrawFrame leaves the frame's lines alone, so the status bar's own
      // drawing has to clean the line below it. The flag goes back on before the window is closed.
      w.hasFrame = false;
      RedrawFrame(w.region);
      w.hasFrame = true;
      const std::vector<uint8_t> redrawn = Area(100, 80, 399, 299);
      CloseWindow(w.region.handle);
      WindowRecord& fresh = Open(100, 80, 399, 299, style, "", "ABC");
      // The whole window is compared and not only the line, so the partial drawing must not
      // disturb anything else either.
      EXPECT_EQ(Area(100, 80, 399, 299), redrawn) << screen.mode << " " << style;
      CloseWindow(fresh.region.handle);
    }
  }
}

// ---- buttons ----

TEST_F(WindowsLTest, BevelButtonEdgesAndGlyphRowsInEachScreenKind) {
  struct Case {
    int driver, mode, k;
  };
  // The last number stands for the look on each screen: 0 has single edges and the glyph 2 rows
  // down, 1 and 2 have double edges with the glyph 4 and 6 rows down.
  for (const Case& c : {Case{EGA, EGALo, 0}, Case{VGA, VGAMed, 1}, Case{VGA, VGAHi, 2}}) {
    WinOptions o;
    o.driver = c.driver;
    o.mode = c.mode;
    StartWin(o);
    // A colour the button does not use, so that a pixel drawn beyond its edges would be noticed.
    FillScreen(3);
    const int x = 40, y = 20;
    DrawBevelButton(x, y, 0, 7, 15, 8, kGlyphCross);
    const int bw = BW(), bh = BH();
    // Top and left edges light.
    for (int i = 0; i < bw - 1; ++i) EXPECT_EQ(Px(x + i, y), 15) << i;
    for (int j = 0; j < bh; ++j) {
      EXPECT_EQ(Px(x, y + j), 15);
      // The second column is light down to the last row, where the dark bottom edge starts one
      // pixel in from the left and covers it.
      EXPECT_EQ(Px(x + 1, y + j), j == bh - 1 ? 8 : 15);
    }
    EXPECT_EQ(Px(x + 5, y + 1), c.k > 0 ? 15 : 7);
    // Right and bottom edges dark.
    for (int j = c.k > 0 ? 1 : 0; j < bh; ++j) EXPECT_EQ(Px(x + bw - 1, y + j), 8) << j;
    for (int j = c.k > 0 ? 2 : 1; j < bh; ++j) EXPECT_EQ(Px(x + bw - 2, y + j), 8) << j;
    for (int i = 1; i < bw; ++i) EXPECT_EQ(Px(x + i, y + bh - 1), 8) << i;
    if (c.k > 0) {
      for (int i = 2; i < bw; ++i) EXPECT_EQ(Px(x + i, y + bh - 2), 8) << i;
    } else {
      EXPECT_EQ(Px(x + 2, y + bh - 2), 7);
    }
    if (c.k == 0) {
      EXPECT_EQ(Px(x + bw - 1, y), 8);
    }
    // Nothing outside it.
    EXPECT_EQ(Px(x + bw, y + 3), 3);
    EXPECT_EQ(Px(x + 3, y + bh), 3);
    ExpectGlyph(x, y, c.k == 0 ? 2 : c.k == 1 ? 4 : 6, kGlyphCross, 0, 7);
  }
}

TEST_F(WindowsLTest, CloseAndSizeButtonsShowTheirGlyphs) {
  WindowRecord& w = Open(100, 80, 399, 299, kStyleSizeable, "T");
  const int y = w.y1 + FH() + 1;
  ExpectGlyph(w.x1 + FW() + 1, y, 6, kGlyphCross, 0, 7);
  // For the right edge 399 this is 399 - 32 - 4 = 363. The second button starts at 380, which
  // leaves one column free between the two.
  const int sx = w.x2 - 2 * BW() - FW();
  ExpectGlyph(sx, y, 6, kGlyphTriangleDown, 0, 7);
  ExpectGlyph(sx + BW() + 1, y, 6, kGlyphTriangleUp, 0, 7);
}

TEST_F(WindowsLTest, ScrollBarsShowTrackArrowsThumbAndSeparators) {
  WindowRecord& w = Open(100, 80, 399, 299, kStyleScroll, "T");
  const ScrollBar& v = *w.vert;
  const ScrollBar& h = *w.hor;
  const int bw = BW(), bh = BH();
  // Vertical: arrows at both ends, the thumb under the up arrow, separators left of it.
  const int vx = w.x1 + v.x2 - bw + 1;
  ExpectGlyph(vx, w.y1 + v.y1, 6, kGlyphArrowUp, 0, 7);
  ExpectGlyph(vx, w.y1 + v.y1 + bh, 6, kGlyphBlank, 0, 7);
  ExpectGlyph(vx, w.y1 + v.y2 - bh + 1, 6, kGlyphArrowDown, 0, 7);
  for (int y = v.y1; y <= v.y2; ++y) {
    EXPECT_EQ(Px(w.x1 + v.x2 - bw - 1, w.y1 + y), 8) << y;
    EXPECT_EQ(Px(w.x1 + v.x2 - bw, w.y1 + y), 8) << y;
  }
  // The track between: the 50 % pattern.
  const int ty = w.y1 + (v.y1 + v.y2) / 2;
  // Neighbours differ both sideways and downwards, which a checkerboard does and a plain fill or
  // stripes would not. The position is 1, so the thumb is far from the middle.
  EXPECT_NE(Px(vx + 4, ty), Px(vx + 5, ty));
  EXPECT_NE(Px(vx + 4, ty), Px(vx + 4, ty + 1));
  // Horizontal: left arrow, thumb, right arrow; its last ButtonWidth pixels stay track.
  const int hy = w.y1 + h.y2 - bh;
  ExpectGlyph(w.x1 + h.x1, hy, 6, kGlyphArrowLeft, 0, 7);
  ExpectGlyph(w.x1 + h.x1 + bw + 1, hy, 6, kGlyphBlank, 0, 7);
  // The arrow ends one button width before the box does, because the vertical bar's column stands
  // above those last pixels.
  ExpectGlyph(w.x1 + h.x2 - 2 * bw, hy, 6, kGlyphArrowRight, 0, 7);
  for (int x = h.x1; x < v.x2 - bw - 1; ++x) EXPECT_EQ(Px(w.x1 + x, hy - 1), 8) << x;
  EXPECT_TRUE(v.drawn && h.drawn);
}

// ---- thumbs ----

TEST_F(WindowsLTest, TheVerticalThumbMovesAndComesBackExactly) {
  WindowRecord& w = Open(100, 80, 399, 299, kStyleScroll, "T");
  const ScrollBar& v = *w.vert;
  const int x1 = w.x1 + v.x1, x2 = w.x1 + v.x2, y1 = w.y1 + v.y1, y2 = w.y1 + v.y2;
  // Taken at position 1, before any move. Coming back to 1 must give the same pixels, so the track
  // pattern left behind by the thumb has to join the rest without a shift.
  const std::vector<uint8_t> bar = Area(x1, y1, x2, y2);
  SetVertPos(35, w);
  EXPECT_EQ(v.position, 35);
  const int top = w.y1 + VertThumbY(v, 35);
  ExpectGlyph(w.x1 + v.x2 - BW() + 1, top, 6, kGlyphBlank, 0, 7);
  EXPECT_EQ(Px(w.x1 + v.x2 - 5, top), 15);
  EXPECT_NE(Area(x1, y1, x2, y2), bar);
  SetVertPos(70, w);
  // At the maximum the thumb stands directly above the down arrow, whose top row is y2 - BH + 1.
  EXPECT_EQ(w.y1 + VertThumbY(v, 70), y2 - 2 * BH() + 1);
  SetVertPos(1, w);
  EXPECT_EQ(v.position, 1);
  EXPECT_EQ(Area(x1, y1, x2, y2), bar);
}

TEST_F(WindowsLTest, TheHorizontalThumbMovesAndComesBackExactly) {
  WindowRecord& w = Open(100, 80, 399, 299, kStyleScroll, "T");
  const ScrollBar& h = *w.hor;
  const int x1 = w.x1 + h.x1, x2 = w.x1 + h.x2, y1 = w.y1 + h.y1, y2 = w.y1 + h.y2;
  const std::vector<uint8_t> bar = Area(x1, y1, x2, y2);
  SetHorPos(50, w);
  EXPECT_EQ(h.position, 50);
  const int left = w.x1 + HorThumbX(h, 50);
  // The travel is the bar's length less four button widths: two arrows, the thumb and the unused
  // end. Here that is 289 - 64 = 225, and 225 * 49 / 99 = 111, so the result is 100 + 5 + 16 + 111
  // = 232.
  EXPECT_EQ(left, w.x1 + h.x1 + BW() + ((h.x2 - h.x1) - 4 * BW()) * 49 / 99);
  EXPECT_EQ(Px(left + 5, w.y1 + h.y2 - BH()), 15);  // the thumb's light top edge
  SetHorPos(1, w);
  EXPECT_EQ(Area(x1, y1, x2, y2), bar);
}

TEST_F(WindowsLTest, ThumbStepsAreCutToWholeStepsInsideTheRange) {
  WindowRecord& w = Open(100, 80, 399, 299, kStyleScroll, "T");
  SetVertRange(1, 10, 3, 1, w);
  ScrollBar& v = *w.vert;
  // The calls below get the bar but not its window, and the bar's coordinates count from the
  // window's corner. The view must therefore be the window's whole rectangle.
  SetViewRect(w.region.windowRect);
  struct Step {
    int n, position;
  };
  // n counts steps up: the position goes down.
  for (const Step& s : {Step{-5, 10}, Step{-1, 10}, Step{1, 7}, Step{2, 1}, Step{1, 1},
                        Step{0, 1}, Step{-2, 7}}) {
    ReWriteVertScroll_(&v, s.n);
    EXPECT_EQ(v.position, s.position) << s.n;
  }
  SetHorRange(0, 10, 4, 0, w);
  ScrollBar& h = *w.hor;
  // Here a positive count raises the position. With step 4 in the range 0 to 10 the highest place
  // is 8, because 12 is out of range and a part of a step is not taken.
  for (const Step& s : {Step{1, 4}, Step{5, 8}, Step{1, 8}, Step{-1, 4}, Step{-9, 0}}) {
    ReWriteHorScroll_(&h, s.n);
    EXPECT_EQ(h.position, s.position) << s.n;
  }
}

TEST_F(WindowsLTest, SetPosWithAStepGoesByWholeSteps) {
  WindowRecord& w = Open(100, 80, 399, 299, kStyleScroll, "T");
  SetHorPos(42, w);
  EXPECT_EQ(w.hor->position, 42);
  SetHorRange(1, 100, 3, 1, w);
  // Steps count from the minimum: (9 - 1) / 3 gives 2 whole steps, so the position becomes 1 + 2 *
  // 3 = 7.
  SetHorPos(9, w);
  EXPECT_EQ(w.hor->position, 7);
  SetVertPos(200, w);
  EXPECT_EQ(w.vert->position, 70);
}

TEST_F(WindowsLTest, ANewRangeRedrawsTheThumbAtItsPosition) {
  WindowRecord& w = Open(100, 80, 399, 299, kStyleScroll, "T");
  const ScrollBar& v = *w.vert;
  // The new position is the maximum, so the thumb must leave its place under the up arrow and be
  // drawn at the far end by this call alone.
  SetVertRange(1, 10, 1, 10, w);
  EXPECT_EQ(v.position, 10);
  const int top = w.y1 + VertThumbY(v, 10);
  ExpectGlyph(w.x1 + v.x2 - BW() + 1, top, 6, kGlyphBlank, 0, 7);
  // Under the up arrow the track is back.
  const int ty = w.y1 + v.y1 + BH() + 3, tx = w.x1 + v.x2 - BW() + 5;
  EXPECT_NE(Px(tx, ty), Px(tx + 1, ty));
}

// ---- presses ----

TEST_F(WindowsLTest, PressZonesOfAFullWindow) {
  WindowRecord& w = Open(100, 80, 399, 299, kStyleScrollAll, "T");
  const int fw = FW(), fh = FH(), bw = BW(), bh = BH();
  struct Case {
    int x, y;
    uint32_t bits;
  };
  // The close zone includes both of its corner pixels. A press there is only reported and the
  // window stays open, which is why the later cases can still use it.
  const Case cases[] = {
      {w.x1 + fw, w.y1 + fh, kEvClose},
      {w.x1 + fw + bw, w.y1 + fh + bh, kEvClose},
      {w.x2 - 2 * bw - fw, w.y1 + fh + 2, 0},   // restore of a normal window
      {w.x1 + 100, w.y1 + fh + 2, kEvDragged},  // the title bar
      {w.x1 + 100, w.y1 + fh - 1, 0},           // the frame above it
      {w.x1 + 100, w.y1 + 100, 0},              // the client area
  };
  for (const Case& c : cases) {
    // Values other than 0 go in, so the zeros checked below prove that the call writes both, even
    // where it reports nothing.
    int32_t dx = 7, dy = 7;
    EXPECT_EQ(PressAt(w, c.x, c.y, dx, dy), c.bits) << c.x << "," << c.y;
    EXPECT_EQ(dx, 0);
    EXPECT_EQ(dy, 0);
  }
  EXPECT_EQ(OuterRect(w), (ViewRect{100, 80, 399, 299}));
}

// The zone goes with the title bar and not with the button: a titled window answers there although
// hasClose is false. A window with only a frame reports neither closing nor dragging, even though
// it shows a band in the same place.
TEST_F(WindowsLTest, ATitledWindowWithoutCloseButtonStillReportsTheCloseZone) {
  WindowRecord& w = Open(100, 80, 399, 299, kStyleTitle, "T");
  int32_t dx, dy;
  EXPECT_EQ(PressAt(w, w.x1 + FW() + 3, w.y1 + FH() + 3, dx, dy), kEvClose);
  WindowRecord& f = Open(100, 80, 399, 299, kStyleFrame, "T");
  EXPECT_EQ(PressAt(f, f.x1 + FW() + 3, f.y1 + FH() + 3, dx, dy), 0u);
  EXPECT_EQ(PressAt(f, f.x1 + 100, f.y1 + FH() + 3, dx, dy), 0u);
}

TEST_F(WindowsLTest, TransparentWindowsAndReleasedButtonsGiveNothing) {
  WindowRecord& w = Open(100, 80, 399, 299, kStyleClose | kStyleTransparent, "T");
  int32_t dx, dy;
  EXPECT_EQ(PressAt(w, w.x1 + FW() + 3, w.y1 + FH() + 3, dx, dy), 0u);
  WindowRecord& c = Open(100, 80, 399, 299, kStyleClose, "T");
  MouseState m = Press(c.x1 + FW() + 3, c.y1 + FH() + 3);
  m.left = false;
  EXPECT_EQ(WindowPress(c, m, dx, dy), 0u);
}

// The arrows give one step and the track gives ten, so step 3 yields 3 and 30, negative towards
// the top. Zones 2 and 12 go up, 1 and 11 go down, and the result does not depend on where the
// thumb is.
TEST_F(WindowsLTest, VerticalBarZonesAndTheirDeltas) {
  WindowRecord& w = Open(100, 80, 399, 299, kStyleScroll, "T");
  SetVertRange(1, 70, 3, 30, w);
  const ScrollBar& v = *w.vert;
  // The middle is half the bar's length counted from the window's top: (197 - 23) / 2 = 87, screen
  // row 167. A press there already belongs to the lower part.
  const int top = w.y1 + v.y1, bottom = w.y1 + v.y2, middle = w.y1 + (v.y2 - v.y1) / 2;
  const int x = w.x1 + v.x2 - 3, bh = BH();
  struct Case {
    int y, zone, dy;
  };
  for (const Case& c : {Case{top, 2, -3}, Case{top + bh - 1, 2, -3}, Case{top + bh, 12, -30},
                        Case{middle, 11, 30}, Case{bottom - bh - 1, 11, 30},
                        Case{bottom - bh, 1, 3}, Case{bottom, 1, 3}}) {
    EXPECT_EQ(VertScrollZone(w, v, x, c.y), c.zone) << c.y;
    int32_t dx = 5, dy = 5;
    EXPECT_EQ(PressAt(w, x, c.y, dx, dy), kEvScroll);
    EXPECT_EQ(dy, c.dy) << c.y;
    EXPECT_EQ(dx, 0);
  }
  EXPECT_EQ(VertScrollZone(w, v, w.x1 + v.x1 - 1, top + 2), 0);
  EXPECT_EQ(VertScrollZone(w, v, x, bottom + 1), 0);
}

TEST_F(WindowsLTest, HorizontalBarZonesLeaveTheLastButtonWidthOut) {
  WindowRecord& w = Open(100, 80, 399, 299, kStyleScroll, "T");
  SetHorRange(1, 100, 2, 10, w);
  const ScrollBar& h = *w.hor;
  const int left = w.x1 + h.x1, right = w.x1 + h.x2, middle = w.x1 + (h.x2 - h.x1) / 2;
  const int y = w.y1 + h.y2 - 3, bw = BW();
  struct Case {
    int x, zone, dx;
    uint32_t bits;
  };
  // Step 2 gives 2 and 20. The right arrow's zone ends with the pixel right - bw, here 378, and
  // the next pixel already belongs to no zone.
  for (const Case& c : {Case{left, 2, -2, kEvScroll}, Case{left + bw, 12, -20, kEvScroll},
                        Case{middle, 11, 20, kEvScroll}, Case{right - 2 * bw, 1, 2, kEvScroll},
                        Case{right - bw, 1, 2, kEvScroll}, Case{right - bw + 1, 0, 0, 0},
                        Case{right, 0, 0, 0}}) {
    EXPECT_EQ(HorScrollZone(w, h, c.x, y), c.zone) << c.x;
    int32_t dx = 5, dy = 5;
    // The horizontal bar's last pixels lie under the vertical bar's column.
    if (VertScrollZone(w, *w.vert, c.x, y) != 0) continue;
    EXPECT_EQ(PressAt(w, c.x, y, dx, dy), c.bits) << c.x;
    EXPECT_EQ(dx, c.dx) << c.x;
    EXPECT_EQ(dy, 0);
  }
}

// The position is already at the minimum, yet the press reports the full step. Cutting to the
// range is left to the call that sets the position.
TEST_F(WindowsLTest, AnUpArrowClickWithStepThreeGivesMinusThree) {
  WindowRecord& w = Open(100, 80, 399, 299, kStyleScroll, "T");
  SetVertRange(1, 70, 3, 1, w);
  int32_t dx = 1, dy = 1;
  const ScrollBar& v = *w.vert;
  EXPECT_EQ(PressAt(w, w.x1 + v.x2 - 8, w.y1 + v.y1 + 5, dx, dy), kEvScroll);
  EXPECT_EQ(dy, -3);
  EXPECT_EQ(dx, 0);
}

// ---- maximize and restore ----

TEST_F(WindowsLTest, MaximizeAndRestoreByTheirButtonsAndPressesThatDoNothing) {
  Noise(14);
  const std::vector<uint8_t> bare = Screen();
  WindowRecord& w = Open(100, 80, 399, 299, kStyleScrollAll, "T");
  const int fw = FW(), fh = FH(), bw = BW();
  const int y = w.y1 + fh + 3;
  int32_t dx, dy;
  // A copy, because maximizing changes the bar in place and the old places are needed again after
  // the restore.
  const ScrollBar before = *w.vert;
  EXPECT_EQ(PressAt(w, w.x2 - fw - 3, y, dx, dy), kEvMaximize);
  EXPECT_EQ(OuterRect(w), GrLayer().ScreenRect);
  EXPECT_EQ(w.region.windowRect, GrLayer().ScreenRect);
  EXPECT_EQ(w.maximized, 1);
  // The old rectangle is kept while the window fills the screen, as it is what the restore goes
  // back to.
  EXPECT_EQ(w.normal, (ViewRect{100, 80, 399, 299}));
  EXPECT_EQ(w.region.state, kRegionSelected);
  EXPECT_EQ(w.region.clientRect.x1, Inside(w).x1 + 1);
  // The bars keep their places against the right and bottom edges.
  EXPECT_EQ(w.vert->x1, 639 - fw - bw - 1);
  EXPECT_EQ(w.vert->y2, 479 - fh - BH() - 1);
  EXPECT_EQ(w.vert->y1, before.y1);
  EXPECT_EQ(w.hor->y2, 479 - fh - 1);
  EXPECT_EQ(w.hor->x2, 639 - fw - 1);
  // The frame is drawn at the new size.
  EXPECT_EQ(Px(0, 0), 15);
  EXPECT_EQ(Px(639, 479), 15);
  // Maximize again: nothing.
  const std::vector<uint8_t> maxed = Screen();
  // The record's right edge is now 639, so the button is pressed at its new place. A second
  // maximize must not overwrite the rectangle kept for the restore.
  EXPECT_EQ(PressAt(w, w.x2 - fw - 3, w.y1 + fh + 3, dx, dy), 0u);
  EXPECT_EQ(Screen(), maxed);
  EXPECT_EQ(w.maximized, 1);
  // Restore.
  EXPECT_EQ(PressAt(w, w.x2 - fw - bw - 3, w.y1 + fh + 3, dx, dy), kEvRestore);
  EXPECT_EQ(OuterRect(w), (ViewRect{100, 80, 399, 299}));
  EXPECT_EQ(w.maximized, 0);
  EXPECT_EQ(w.vert->x1, before.x1);
  EXPECT_EQ(w.vert->y2, before.y2);
  // What the full-screen window had covered outside the restored one must be the noise from
  // before, so its background has to survive both changes of size.
  EXPECT_TRUE(SameAs(bare, 0, 0, 639, 79));
  EXPECT_TRUE(SameAs(bare, 400, 0, 639, 479));
  EXPECT_EQ(Px(100, 80), 15);
  // Restore again: nothing.
  const std::vector<uint8_t> normal = Screen();
  EXPECT_EQ(PressAt(w, w.x2 - fw - bw - 3, w.y1 + fh + 3, dx, dy), 0u);
  EXPECT_EQ(Screen(), normal);
}

TEST_F(WindowsLTest, MaximizeWindowAndFramesOfHiddenWindowsDoNothing) {
  const WindowHandle h = Make(100, 80, 399, 299, kStyleSizeable, "T");
  WindowRecord& w = *FindWindow(h);
  MaximizeWindow(h);  // not yet open
  EXPECT_EQ(w.maximized, 0);
  OpenWindow(h);
  MaximizeWindow(h);
  EXPECT_EQ(w.maximized, 1);
  DeselectWindow(h);
  // Called twice on purpose: after one call the window is still shown, and a shown window can be
  // moved and maximized. The calls below must find it hidden and change nothing.
  DeselectWindow(h);
  RestoreFrame(w);
  EXPECT_EQ(w.maximized, 1);
  MoveWindowTo(10, 10, w);
  EXPECT_EQ(OuterRect(w), GrLayer().ScreenRect);
}

// ---- moving and dragging ----

TEST_F(WindowsLTest, MoveWindowToTakesThePictureAlongAndCutsAtTheScreenEdges) {
  Noise(15);
  const std::vector<uint8_t> bare = Screen();
  WindowRecord& w = Open(100, 80, 299, 179, kStyleClose, "Окно"_cp);
  const std::vector<uint8_t> picture = Area(100, 80, 299, 179);
  MoveWindowTo(300, 250, w);
  EXPECT_EQ(OuterRect(w), (ViewRect{300, 250, 499, 349}));
  EXPECT_EQ(Area(300, 250, 499, 349), picture);
  EXPECT_TRUE(SameAs(bare, 100, 80, 299, 179));
  EXPECT_EQ(w.region.state, kRegionSelected);
  // A target beyond the edges moves the window less far and keeps its size: its 200 columns end at
  // 639, so it starts at 440, and the row -50 becomes 0.
  MoveWindowTo(1000, -50, w);
  EXPECT_EQ(OuterRect(w), (ViewRect{440, 0, 639, 99}));
  EXPECT_EQ(w.region.windowRect, OuterRect(w));
  EXPECT_EQ(Area(440, 0, 639, 99), picture);
  EXPECT_TRUE(SameAs(bare, 300, 250, 499, 349));
}

TEST_F(WindowsLTest, AShownWindowThatIsMovedStaysShown) {
  WindowRecord& a = Open(100, 80, 299, 179, kStyleClose, "A");
  // A second window takes over the selection. The first can then be on the screen without being
  // selected, and moving or maximizing must not select it again.
  Open(400, 300, 500, 400, kStyleClose, "B");
  DeselectWindow(a.region.handle);
  ASSERT_EQ(a.region.state, kRegionShown);
  MoveWindowTo(150, 100, a);
  EXPECT_EQ(OuterRect(a), (ViewRect{150, 100, 349, 199}));
  EXPECT_EQ(a.region.state, kRegionShown);
  MaximizeFrame(a);
  EXPECT_EQ(a.region.state, kRegionShown);
}

TEST_F(WindowsLTest, RedrawFrameDrawsTheDecorationsAgainAndEndsOnTheClientArea) {
  WindowRecord& w = Open(100, 80, 399, 299, kStyleSizeable, "T", "S");
  const std::vector<uint8_t> drawn = Area(100, 80, 399, 299);
  SetViewRect(w.region.windowRect);
  SetFillStyle(SolidFill, 5);
  // Wipes the whole window, frame included, so everything in the comparison has to be drawn anew.
  Bar(0, 0, 299, 219);
  SetViewRect(GrLayer().ScreenRect);
  SetViewRect(w.region.clientRect);
  // The client area is cleared by the test, as RedrawFrame draws only the decorations and leaves
  // the contents to the owner.
  grClearView();
  RedrawFrame(w.region);
  ViewRect v;
  GetViewRect(v);
  EXPECT_EQ(v, w.region.clientRect);
  EXPECT_EQ(Area(100, 80, 399, 299), drawn);
}

TEST_F(WindowsLTest, ADragWithoutMovementLeavesTheScreenAsItWas) {
  Noise(16);
  WindowRecord& w = Open(100, 80, 299, 179, kStyleTitle, "T");
  const std::vector<uint8_t> shown = Screen();
  const int px = 150, py = 80 + FH() + 4;
  // The button is given as held and is released at the next read of the mouse. Without the
  // scripted release the drag would have no end.
  Script("release left\n", px, py, true);
  // Any rectangle other than the window's own will do: the drag draws on the whole screen and must
  // hand the caller's view back unchanged.
  SetViewRect(ViewRect{5, 6, 50, 60});
  int32_t dx, dy;
  EXPECT_EQ(WindowPress(w, Press(px, py), dx, dy), kEvDragged);
  ViewRect v;
  GetViewRect(v);
  EXPECT_EQ(v, (ViewRect{5, 6, 50, 60}));
  EXPECT_EQ(OuterRect(w), (ViewRect{100, 80, 299, 179}));
  EXPECT_EQ(Screen(), shown);
  EXPECT_FALSE(WindowsL().rubber.shown);
}

TEST_F(WindowsLTest, TheRubberFrameStaysAtItsLastValidPlaceAndTheMoveIsCut) {
  Noise(17);
  const std::vector<uint8_t> bare = Screen();
  WindowRecord& w = Open(100, 100, 299, 199, kStyleTitle, "T");
  const int px = 150, py = 100 + FH() + 4;
  // The first move is 10 to the right and 8 down and fits the screen. The second would put the
  // right edge at 749, so the frame is not drawn there and stays where it was.
  Script("mouse 160 115\nmouse 600 115\nrelease left\n", px, py, true);
  int32_t dx, dy;
  EXPECT_EQ(WindowPress(w, Press(px, py), dx, dy), kEvDragged);
  const int16_t d = static_cast<int16_t>(115 - py);
  // The place last drawn and the place last asked for are kept apart. The release uses the second,
  // 550, which the move then cuts to 440 so that the window ends at 639.
  EXPECT_EQ(WindowsL().rubber.drawn, (ViewRect{110, static_cast<int16_t>(100 + d), 309,
                                               static_cast<int16_t>(199 + d)}));
  EXPECT_EQ(WindowsL().rubber.rect, (ViewRect{550, static_cast<int16_t>(100 + d), 749,
                                              static_cast<int16_t>(199 + d)}));
  EXPECT_EQ(OuterRect(w), (ViewRect{440, static_cast<int16_t>(100 + d), 639,
                                    static_cast<int16_t>(199 + d)}));
  EXPECT_TRUE(SameAs(bare, 100, 100, 299, 100 + d - 1));
  // The old and the new place do not overlap, since 299 is left of 440, so the whole old rectangle
  // must show the noise again.
  EXPECT_TRUE(SameAs(bare, 100, 100, 439, 199));
}

// ---- golden pictures ----

TEST_F(WindowsLTest, GoldenPictureOfEachStyle) {
  struct Case {
    uint32_t style;
    const char* name;
  };
  for (const Case& c : {Case{kStyleNoFrame, "style1"}, Case{kStyleFrame, "style2"},
                        Case{kStyleTitle, "style4"}, Case{kStyleClose, "style8"},
                        Case{kStyleScroll, "style16"}, Case{kStyleScrollAll, "style32"},
                        Case{kStyleSizeable, "style64"}}) {
    WinOptions o;
    o.mode = VGAMed;
    StartWin(o);
    // A pattern behind the window makes a frame drawn too large or too small visible in the
    // picture.
    grPatternFill(3);
    Open(120, 60, 519, 289, c.style, "Окно с рамкой"_cp, "Строка состояния"_cp);
    // The pointer would otherwise be part of the picture and could cover pixels of the window.
    HideMouse();
    const std::string name = std::string("window_") + c.name + ".png";
    const pc::Picture shot = pc::ComposePicture(M());
    const std::string golden = std::string(OPORPLAN_GOLDEN_DIR) + "/" + name;
    // With this variable set the pictures are written and nothing is compared, so such a run
    // proves nothing about the drawing. Look at the new files before keeping them.
    if (std::getenv("OPORPLAN_UPDATE_GOLDEN") != nullptr) {
      ASSERT_TRUE(pc::WritePng(shot, golden));
      continue;
    }
    pc::Picture want;
    // A picture that cannot be read ends the whole test here, so the styles after it are not
    // compared in that run.
    ASSERT_TRUE(pc::ReadPng(golden, want)) << golden;
    EXPECT_EQ(shot.width, want.width);
    EXPECT_EQ(shot.height, want.height);
    EXPECT_TRUE(shot.pixels == want.pixels) << name << " differs from its golden picture";
  }
}

}  // namespace
