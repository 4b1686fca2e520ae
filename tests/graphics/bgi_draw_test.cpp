// Drawing, clipping, write modes, images and pages of the graphics library.
#include <functional>

#include "bgi_fixture.h"
#include "platform/display.h"

namespace {

// Draws with the graphics library and compares the palette indices left in the page, often against
// a copy of the whole screen taken beforehand. The fixture starts a session in VGA high resolution
// for each test; a test that needs another mode closes the graph and initialises again. The
// clipping tests run over a table of shapes, drawing each one unclipped and then clipped at the
// same place. Where a test is about restoring or overwriting, noise fills the screen first, so
// that a pixel left out or moved shows up as a difference.
struct ShapeCase {
  const char* name;
  std::function<void()> draw;  // in viewport coordinates, crossing every edge
};

// The viewport of the clipping tests: 100x50 at (200, 150).
constexpr int kVx1 = 200, kVy1 = 150, kVx2 = 299, kVy2 = 199;

// Each entry must mark pixels both inside and outside the 100 by 50 viewport, because ClipTest
// fails when either count is zero. The names become test names, so they must be unique and made of
// letters, digits or underscores.
const ShapeCase kShapes[] = {
    {"Bar", [] { Bar(-20, -20, 120, 70); }},
    {"HorizontalLines", [] { Line(-30, 0, 130, 0); Line(-30, 49, 130, 49); Line(-30, 20, 130, 20); }},
    {"VerticalLines", [] { Line(0, -30, 0, 80); Line(99, -30, 99, 80); Line(50, -30, 50, 80); }},
    {"Diagonal", [] { Line(-40, -40, 140, 90); Line(140, -40, -40, 90); }},
    {"ThickLines", [] {
       // The first line spans 160 by 49 and is widened vertically, the second spans 99 by 110 and
       // is widened horizontally, so the extra pixels meet the clip rectangle in both directions.
       SetLineStyle(SolidLn, 0, ThickWidth);
       Line(-30, 0, 130, 49);
       Line(0, -30, 99, 80);
     }},
    {"Rectangle", [] { Rectangle(-5, -5, 104, 54); Rectangle(-20, 10, 120, 40); }},
    {"Pixels", [] {
       // The run starts outside at (-10, -10), enters through the top edge at (10, 0) and leaves
       // on the right after (99, 44).
       for (int x = -10; x < 110; ++x) PutPixel(x, x / 2 - 5, 9);
       // One pixel just beyond each of the four edges; with the two corner pixels that follow,
       // they catch a clip limit that is wrong by one.
       PutPixel(-1, 0, 9), PutPixel(0, -1, 9), PutPixel(100, 0, 9), PutPixel(0, 50, 9);
       PutPixel(0, 0, 9), PutPixel(99, 49, 9);
     }},
    {"Text", [] {
       // At size 2 a character cell is 16 pixels, so the text at (-8, -8) is cut through the
       // middle of its first letter, and the one at (80, 40) runs past the right and bottom edges.
       SetTextStyle(DefaultFont, HorizDir, 2);
       OutTextXY(-8, -8, "Clip");
       OutTextXY(80, 40, "Clip");
       SetTextStyle(TriplexFont, HorizDir, 4);
       OutTextXY(-10, 20, "Wide text across");
     }},
};

// Adds only the shape parameter; session and mode come from BgiTest, whose SetUp runs again for
// every shape.
class ClipTest : public BgiTest, public ::testing::WithParamInterface<ShapeCase> {};

// Drawn with clipping on, a shape is exactly the unclipped shape cut to the viewport.
TEST_P(ClipTest, ClipOnCutsExactlyAtEveryEdge) {
  SetColor(12);
  SetFillStyle(SolidFill, 5);
  // With clipping off the viewport still moves the origin to (200, 150), so this reference drawing
  // lands on the same screen pixels as the clipped one.
  SetViewPort(kVx1, kVy1, kVx2, kVy2, ClipOff);
  GetParam().draw();
  const std::vector<uint8_t> free = Screen();
  ClearDevice();
  SetViewPort(kVx1, kVy1, kVx2, kVy2, ClipOn);
  // The shape may have left a thick line or another font behind; the second drawing must begin
  // with the same settings as the first.
  SetLineStyle(SolidLn, 0, NormWidth);
  SetTextStyle(DefaultFont, HorizDir, 1);
  GetParam().draw();
  const std::vector<uint8_t> clipped = Screen();
  int outside = 0, inside = 0;
  for (int y = 0; y < H(); ++y)
    for (int x = 0; x < W(); ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * W() + x;
      const bool in = x >= kVx1 && x <= kVx2 && y >= kVy1 && y <= kVy2;
      if (in) {
        ASSERT_EQ(clipped[i], free[i]) << "at " << x << "," << y;
        // Counts drawn pixels inside. Without this count and the one outside, a shape that drew
        // nothing would pass every comparison.
        inside += clipped[i] != 0;
      } else {
        ASSERT_EQ(clipped[i], 0) << "outside at " << x << "," << y;
        outside += free[i] != 0;
      }
    }
  EXPECT_GT(inside, 0);
  EXPECT_GT(outside, 0) << "the shape must cross the edges for the test to mean anything";
}

INSTANTIATE_TEST_SUITE_P(Shapes, ClipTest, ::testing::ValuesIn(kShapes),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BgiTest, PutImageIsClippedToTheViewport) {
  Noise(7);
  const std::vector<uint8_t> before = Screen();
  std::vector<uint8_t> img(ImageSize(0, 0, 59, 39));
  GetImage(0, 0, 59, 39, img.data());
  ClearDevice();
  SetViewPort(kVx1, kVy1, kVx2, kVy2, ClipOn);
  // Each 60 by 40 copy hangs over a different corner of the viewport. They cover columns -30..29
  // or 70..129 and rows -20..19 or 30..69, so no copy overwrites another.
  for (auto [x, y] : {std::pair{-30, -20}, {70, 30}, {-30, 30}, {70, -20}})
    PutImage(x, y, img.data(), CopyPut);
  for (int y = 0; y < H(); ++y)
    for (int x = 0; x < W(); ++x)
      if (x < kVx1 || x > kVx2 || y < kVy1 || y > kVy2) {
        ASSERT_EQ(Px(x, y), 0) << x << "," << y;
      }
  // The copy at (-30, -20) shows the image's lower right part at the viewport's corner.
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 30; ++x)
      ASSERT_EQ(Px(kVx1 + x, kVy1 + y), before[(20 + y) * W() + 30 + x]) << x << "," << y;
}

TEST_F(BgiTest, ViewportCoordinatesAreRelativeAndSettingsReadBack) {
  SetViewPort(10, 20, 109, 69, ClipOn);
  ViewPortType v;
  GetViewSettings(v);
  EXPECT_EQ(v.x1, 10);
  EXPECT_EQ(v.y1, 20);
  EXPECT_EQ(v.x2, 109);
  EXPECT_EQ(v.y2, 69);
  EXPECT_TRUE(v.clip);
  // PutPixel and GetPixel take viewport coordinates while Px reads absolute ones, so (0, 0) is
  // found at (10, 20).
  PutPixel(0, 0, 3);
  EXPECT_EQ(Px(10, 20), 3);
  EXPECT_EQ(GetPixel(0, 0), 3);
  // The right edge 700 lies beyond the last column 639, so the whole call is refused and the
  // earlier viewport stays in force.
  SetViewPort(10, 20, 700, 69, ClipOn);
  EXPECT_EQ(GraphResult(), grError);
  GetViewSettings(v);
  EXPECT_EQ(v.x2, 109) << "a bad viewport changes nothing";
}

TEST_F(BgiTest, XorTwiceRestoresLinesAndRectangles) {
  Noise(11);
  const std::vector<uint8_t> before = Screen();
  SetWriteMode(XORPut);
  SetColor(13);
  // Over two passes every pixel is XORed an even number of times, even where shapes cross, so the
  // noise must return. A corner written twice within one frame would cancel here too; the
  // blank-screen test below covers that.
  for (int pass = 0; pass < 2; ++pass) {
    // Set again in each pass, because the pass ends with a dashed thick style and the second one
    // must draw exactly the same pixels.
    SetLineStyle(SolidLn, 0, NormWidth);
    Line(5, 5, 300, 200);
    Line(300, 5, 5, 200);
    Rectangle(10, 10, 200, 120);
    Rectangle(50, 50, 50, 90);   // degenerate: one column
    Rectangle(60, 60, 100, 60);  // degenerate: one row
    SetLineStyle(DashedLn, 0, ThickWidth);
    Rectangle(20, 30, 220, 140);
    Line(0, 300, 639, 310);
  }
  EXPECT_EQ(Screen(), before);
}

TEST_F(BgiTest, XorRectangleOnBlankScreenKeepsItsCorners) {
  SetWriteMode(XORPut);
  SetColor(6);
  // Two sides share each corner. Writing it once for each side would give 6 ^ 6 = 0 and leave a
  // hole, so the four corners are checked along with a point on the top and one on the left side.
  Rectangle(10, 10, 20, 15);
  for (auto [x, y] : {std::pair{10, 10}, {20, 10}, {10, 15}, {20, 15}, {15, 10}, {10, 12}})
    EXPECT_EQ(Px(x, y), 6) << x << "," << y;
  EXPECT_EQ(Px(15, 12), 0);
}

TEST_F(BgiTest, CopyModeLineOverwritesXorModeCombines) {
  Bar(0, 0, 50, 50);  // solid in colour 15
  SetColor(5);
  Line(0, 10, 50, 10);
  EXPECT_EQ(Px(20, 10), 5);
  SetWriteMode(XORPut);
  Line(0, 20, 50, 20);
  // 15 ^ 5 is 10: the line combines with the bar beneath it, where copy mode left a plain 5.
  EXPECT_EQ(Px(20, 20), 15 ^ 5);
}

TEST_F(BgiTest, NotPutTwiceRestoresAndOnceInvertsEveryPixel) {
  Noise(3);
  const std::vector<uint8_t> before = Screen();
  const unsigned size = ImageSize(30, 40, 130, 90);
  ASSERT_GT(size, 0u);
  std::vector<uint8_t> img(size);
  GetImage(30, 40, 130, 90, img.data());
  // NotPut writes the inverse of the image and ignores the screen. It inverts the area here only
  // because the image was just taken from the same place.
  PutImage(30, 40, img.data(), NotPut);
  for (int y = 40; y <= 90; ++y)
    for (int x = 30; x <= 130; ++x)
      ASSERT_EQ(Px(x, y), (~before[y * W() + x]) & 15) << x << "," << y;
  EXPECT_EQ(Px(29, 40), before[40 * W() + 29]);
  // The inverted area has to be captured anew: putting the first image again would only write the
  // same inverse a second time.
  GetImage(30, 40, 130, 90, img.data());
  PutImage(30, 40, img.data(), NotPut);
  EXPECT_EQ(Screen(), before);
}

TEST_F(BgiTest, PutImageOperationsCombineLikeTheirNames) {
  struct Case {
    int op;
    uint8_t (*expect)(uint8_t dst, uint8_t src);
  };
  const Case cases[] = {
      {CopyPut, [](uint8_t, uint8_t s) { return s; }},
      {XORPut, [](uint8_t d, uint8_t s) { return static_cast<uint8_t>(d ^ s); }},
      {OrPut, [](uint8_t d, uint8_t s) { return static_cast<uint8_t>(d | s); }},
      {AndPut, [](uint8_t d, uint8_t s) { return static_cast<uint8_t>(d & s); }},
      {NotPut, [](uint8_t, uint8_t s) { return static_cast<uint8_t>(~s & 15); }},
  };
  for (const Case& c : cases) {
    // The same seed for each operation gives every case the same operands and wipes out the result
    // of the case before.
    Noise(21);
    std::vector<uint8_t> img(ImageSize(0, 0, 40, 20));
    GetImage(0, 0, 40, 20, img.data());
    const std::vector<uint8_t> before = Screen();
    // The target starts at (100, 100), clear of the source at 0..40 by 0..20, so one copy of the
    // screen supplies both operands for the expected value.
    PutImage(100, 100, img.data(), c.op);
    for (int y = 0; y <= 20; ++y)
      for (int x = 0; x <= 40; ++x)
        ASSERT_EQ(Px(100 + x, 100 + y),
                  c.expect(before[(100 + y) * W() + 100 + x], before[y * W() + x]))
            << "op " << c.op << " at " << x << "," << y;
  }
}

TEST_F(BgiTest, ImageRoundTripIsExactForEveryWidth) {
  // The widths sit on and around multiples of 8, where the rounding to whole bytes changes: width
  // 8 needs one byte a plane, width 9 needs two, making 4 + 4 * 2 * 100 = 804 bytes.
  for (int w : {1, 2, 7, 8, 9, 15, 16, 17, 100, 320, 640}) {
    Noise(static_cast<unsigned>(w));
    const std::vector<uint8_t> before = Screen();
    const int h = 100;
    const unsigned size = ImageSize(0, 10, w - 1, 10 + h - 1);
    // Four bit planes of whole bytes and the two header words.
    ASSERT_EQ(size, 4u + 4u * ((w + 7) / 8) * h) << w;
    // The 64 extra bytes keep their 0xA5 unless GetImage writes past the size that ImageSize gave.
    std::vector<uint8_t> img(size + 64, 0xA5);
    GetImage(0, 10, w - 1, 10 + h - 1, img.data());
    for (std::size_t i = size; i < img.size(); ++i) ASSERT_EQ(img[i], 0xA5) << "overrun, width " << w;
    // The header holds width and height less one, low byte first: width 320 is stored as 319, the
    // bytes 0x3F and 0x01.
    EXPECT_EQ(img[0] | (img[1] << 8), w - 1);
    EXPECT_EQ(img[2] | (img[3] << 8), h - 1);
    // The area is blanked first; otherwise a PutImage that did nothing would still leave the
    // expected screen.
    SetFillStyle(SolidFill, 0);
    Bar(0, 10, w - 1, 10 + h - 1);
    PutImage(0, 10, img.data(), CopyPut);
    ASSERT_EQ(Screen(), before) << "width " << w;
  }
}

TEST_F(BgiTest, ImageSizeOfAFullScreenIsTooLargeAndBandsRebuildIt) {
  // 640 by 480 in four planes needs 4 + 4 * 80 * 480 = 153604 bytes, more than a 16-bit size can
  // hold, and is answered with 0.
  EXPECT_EQ(ImageSize(0, 0, 639, 479), 0u);
  EXPECT_EQ(GraphResult(), grError);
  // GetImage refuses what ImageSize refuses, so no buffer is ever overrun.
  std::vector<uint8_t> small(16, 0x5A);
  GetImage(0, 0, 639, 479, small.data());
  EXPECT_EQ(GraphResult(), grError);
  EXPECT_EQ(small, std::vector<uint8_t>(16, 0x5A));

  Noise(99);
  const std::vector<uint8_t> before = Screen();
  // Bands as the image store cuts them: as many rows as fit 63000 bytes.
  int rows = 480;
  // Zero has to be tested apart, since it means too large yet is below 63000. The height shrinks
  // by a twentieth at a time and settles at 196 rows, 62724 bytes, which makes three bands.
  while (ImageSize(0, 0, 639, rows - 1) == 0 || ImageSize(0, 0, 639, rows - 1) > 63000)
    rows = rows * 19 / 20;
  ASSERT_GT(rows, 0);
  ASSERT_LT(rows, 480);
  std::vector<std::vector<uint8_t>> bands;
  for (int y = 0; y < 480; y += rows) {
    const int y2 = std::min(479, y + rows - 1);
    bands.emplace_back(ImageSize(0, y, 639, y2));
    GetImage(0, y, 639, y2, bands.back().data());
  }
  EXPECT_GT(bands.size(), 2u);
  ClearDevice();
  int y = 0;
  for (const auto& b : bands) {
    PutImage(0, y, b.data(), CopyPut);
    // The next position comes from the height word in the band's own header, as the last band is
    // shorter: 88 rows instead of 196.
    y += (b[2] | (b[3] << 8)) + 1;
  }
  EXPECT_EQ(Screen(), before);
}

TEST_F(BgiTest, ImageSizeFollowsTheColourDepth) {
  struct Case {
    int driver, mode;
    unsigned expect;  // of a 17 x 10 area
  };
  // A row of 17 pixels takes 3 bytes with one bit a pixel, 5 with two bits, 3 in each of four
  // planes, and 17 with a byte a pixel.
  const Case cases[] = {
      {CGA, CGAHi, 4 + 3 * 10},        // one plane
      {CGA, CGAC0, 4 + 5 * 10},        // two bits a pixel
      {VGA, VGAMed, 4 + 4 * 3 * 10},   // four planes
      {IBM8514, IBM8514Lo, 4 + 17 * 10},
  };
  std::filesystem::copy_file(std::filesystem::path(OPORPLAN_FONT_DIR) / "IBM8514.VRL",
                             box_.Prog() / "IBM8514.VRL");
  for (const Case& c : cases) {
    CloseGraph();
    Init(c.driver, c.mode);
    EXPECT_EQ(ImageSize(0, 0, 16, 9), c.expect) << c.driver << "/" << c.mode;
    Noise(5);
    const std::vector<uint8_t> before = Screen();
    // This area is 17 by 10 again but starts at column 3, so the pixels are not aligned to bytes.
    // The 0xEE bytes behind it reveal an overrun.
    std::vector<uint8_t> img(ImageSize(3, 2, 19, 11) + 8, 0xEE);
    GetImage(3, 2, 19, 11, img.data());
    EXPECT_EQ(img[c.expect], 0xEE) << "overrun";
    PutImage(3, 2, img.data(), XORPut);
    PutImage(3, 2, img.data(), XORPut);
    PutImage(3, 2, img.data(), CopyPut);
    EXPECT_EQ(Screen(), before);
    // The screen equals the image at this point, so one XOR gives v ^ v = 0 over the whole area.
    PutImage(3, 2, img.data(), XORPut);
    for (int yy = 2; yy <= 11; ++yy)
      for (int xx = 3; xx <= 19; ++xx) ASSERT_EQ(Px(xx, yy), 0);
  }
}

TEST_F(BgiTest, FillPatternMostSignificantBitIsLeftmost) {
  const FillPatternType pat{0x80, 0x40, 0x20, 0x10, 0x08, 0x04, 0x02, 0x01};
  SetFillPattern(pat, 9);
  Bar(0, 0, 23, 15);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 24; ++x)
      ASSERT_EQ(Px(x, y), (x % 8) == (y % 8) ? 9 : 0) << x << "," << y;
  FillSettingsType f;
  GetFillSettings(f);
  EXPECT_EQ(f.pattern, UserFill);
  EXPECT_EQ(f.color, 9);
  FillPatternType back{};
  GetFillPattern(back);
  EXPECT_EQ(back, pat);
}

TEST_F(BgiTest, FillPatternZeroBitsDrawTheBackgroundColour) {
  Noise(4);
  // The bar starts at (8, 8), a multiple of the 8 by 8 cell, so (12, 8) falls on a zero bit of the
  // first row and (8, 12) on one of the fifth. The noise beneath proves that zero bits are
  // painted.
  SetFillPattern({0xF0, 0xF0, 0xF0, 0xF0, 0x0F, 0x0F, 0x0F, 0x0F}, 3);
  Bar(8, 8, 15, 15);
  EXPECT_EQ(Px(8, 8), 3);
  EXPECT_EQ(Px(12, 8), 0);
  EXPECT_EQ(Px(8, 12), 0);
  EXPECT_EQ(Px(15, 15), 3);
  SetFillStyle(EmptyFill, 3);
  Bar(20, 20, 30, 30);
  for (int y = 20; y <= 30; ++y)
    for (int x = 20; x <= 30; ++x) ASSERT_EQ(Px(x, y), 0);
}

TEST_F(BgiTest, EveryPredefinedFillStyleIsItsOwnPattern) {
  std::vector<std::vector<uint8_t>> seen;
  // Relies on the predefined styles being numbered without gaps; each cell is compared with every
  // earlier one.
  for (int style = EmptyFill; style <= CloseDotFill; ++style) {
    ClearDevice();
    SetFillStyle(style, 1);
    EXPECT_EQ(GraphResult(), grOk);
    Bar(0, 0, 15, 15);
    std::vector<uint8_t> cell;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 16; ++x) cell.push_back(Px(x, y));
    for (const auto& s : seen) EXPECT_NE(s, cell) << "style " << style;
    seen.push_back(cell);
  }
  SetFillStyle(13, 1);
  EXPECT_EQ(GraphResult(), grError);
}

TEST_F(BgiTest, BarNeverDrawsAnOutline) {
  // The drawing colour differs from the fill colour, so an outline would show as 14 in the bar or
  // in the two-pixel margin scanned around it.
  SetColor(14);
  SetFillStyle(SolidFill, 2);
  Bar(100, 100, 110, 105);
  for (int y = 98; y <= 107; ++y)
    for (int x = 98; x <= 112; ++x) {
      const bool in = x >= 100 && x <= 110 && y >= 100 && y <= 105;
      ASSERT_EQ(Px(x, y), in ? 2 : 0) << x << "," << y;
    }
  Bar(120, 130, 115, 125);  // corners in reverse order
  EXPECT_EQ(Px(115, 125), 2);
  EXPECT_EQ(Px(120, 130), 2);
}

TEST_F(BgiTest, LineStylesFollowTheirPatternFromTheFirstPixel) {
  struct Case {
    int style;
    uint16_t user;
  };
  const Case cases[] = {{SolidLn, 0}, {DottedLn, 0}, {CenterLn, 0}, {DashedLn, 0},
                        {UserBitLn, 0x8001}, {UserBitLn, 0xA5F0}};
  int row = 10;
  for (const Case& c : cases) {
    SetLineStyle(c.style, c.user, NormWidth);
    LineSettingsType l;
    GetLineSettings(l);
    EXPECT_EQ(l.lineStyle, c.style);
    if (c.style == UserBitLn) {
      EXPECT_EQ(l.pattern, c.user);
    }
    SetColor(7);
    Line(0, row, 47, row);
    // Bit 15 belongs to the first pixel and the pattern repeats every 16: 0x8001 lights pixels 0,
    // 15, 16, 31, 32 and 47.
    for (int i = 0; i < 48; ++i)
      ASSERT_EQ(Px(i, row), (l.pattern & (0x8000 >> (i % 16))) ? 7 : 0)
          << "style " << c.style << " pixel " << i;
    EXPECT_EQ(Px(48, row), 0);
    row += 4;
  }
  // The predefined styles differ from each other and from solid.
  std::vector<uint16_t> pats;
  for (int s = SolidLn; s <= DashedLn; ++s) {
    SetLineStyle(s, 0, NormWidth);
    LineSettingsType l;
    GetLineSettings(l);
    for (uint16_t p : pats) EXPECT_NE(p, l.pattern);
    pats.push_back(l.pattern);
  }
}

TEST_F(BgiTest, ThickLinesAreThreePixelsAcrossTheirMainDirection) {
  SetLineStyle(SolidLn, 0, ThickWidth);
  SetColor(4);
  Line(10, 20, 40, 20);
  Line(60, 10, 60, 40);
  // One row or column more than the line's width is looked at on each side, so a line four pixels
  // thick would fail.
  for (int x = 10; x <= 40; ++x)
    for (int y = 18; y <= 22; ++y) ASSERT_EQ(Px(x, y), y >= 19 && y <= 21 ? 4 : 0);
  for (int y = 10; y <= 40; ++y)
    for (int x = 58; x <= 62; ++x) ASSERT_EQ(Px(x, y), x >= 59 && x <= 61 ? 4 : 0);
}

TEST_F(BgiTest, LineEndsAreBothDrawnInEitherDirection) {
  SetColor(2);
  Line(30, 40, 10, 35);
  EXPECT_EQ(Px(30, 40), 2);
  EXPECT_EQ(Px(10, 35), 2);
  // A line from a point to itself still draws that one pixel.
  Line(5, 5, 5, 5);
  EXPECT_EQ(Px(5, 5), 2);
}

TEST_F(BgiTest, CurrentPositionMovesWithLineToAndNotWithLine) {
  MoveTo(10, 10);
  Line(0, 0, 50, 50);
  EXPECT_EQ(GetX(), 10);
  LineTo(20, 30);
  EXPECT_EQ(GetX(), 20);
  EXPECT_EQ(GetY(), 30);
  MoveRel(5, -5);
  EXPECT_EQ(GetX(), 25);
  EXPECT_EQ(GetY(), 25);
}

TEST_F(BgiTest, PageSwitchingKeepsTheOtherPageIntact) {
  CloseGraph();
  Init(VGA, VGAMed);
  Noise(8);
  const std::vector<uint8_t> page0 = Screen(0);
  SetActivePage(1);
  ClearDevice();
  SetFillStyle(SolidFill, 6);
  Bar(0, 0, 639, 349);
  // The diagonal passes near (100, 55) and (5, 3), so the points sampled later at (100, 200) and
  // (5, 5) show the bar's 6.
  Line(0, 0, 639, 349);
  EXPECT_EQ(Screen(0), page0);
  EXPECT_EQ(Px(100, 200, 1), 6);
  SetVisualPage(1);
  EXPECT_EQ(M().display.VisualPage(), 1);
  // Drawing and showing use separate page numbers: page 0 is read here while page 1 stays the
  // visible one.
  SetActivePage(0);
  std::vector<uint8_t> img(ImageSize(0, 0, 9, 9));
  GetImage(0, 0, 9, 9, img.data());
  EXPECT_EQ(Screen(0), page0);
  EXPECT_EQ(Px(5, 5, 1), 6);
}

TEST_F(BgiTest, OnA480LineScreenPageOneIsPageZero) {
  SetActivePage(1);
  PutPixel(3, 3, 11);
  EXPECT_EQ(Px(3, 3, 0), 11);
}

TEST_F(BgiTest, SetBkColorChangesOnlyThePaletteEntryZero) {
  Noise(12);
  const std::vector<uint8_t> before = Screen();
  pc::Display& d = M().display;
  std::array<uint8_t, 16> pal;
  // All entries are saved before the change, since entry 0 must take over the value of entry 1
  // while the pixels keep their indices.
  for (int i = 0; i < 16; ++i) pal[i] = d.Palette(i);
  SetBkColor(1);
  EXPECT_EQ(GetBkColor(), 1);
  EXPECT_EQ(d.Palette(0), pal[1]);
  for (int i = 1; i < 16; ++i) EXPECT_EQ(d.Palette(i), pal[i]);
  EXPECT_EQ(Screen(), before);
  SetBkColor(0);
  EXPECT_EQ(d.Palette(0), pal[0]);
}

TEST_F(BgiTest, ClearDeviceClearsToZeroAndHomesThePosition) {
  Noise(1);
  MoveTo(30, 30);
  ClearDevice();
  EXPECT_EQ(Screen(), std::vector<uint8_t>(static_cast<std::size_t>(W()) * H(), 0));
  EXPECT_EQ(GetX(), 0);
  EXPECT_EQ(GetY(), 0);
}

TEST_F(BgiTest, ColoursAreMaskedToTheModeAndReadBack) {
  EXPECT_EQ(GetMaxX(), 639);
  EXPECT_EQ(GetMaxY(), 479);
  EXPECT_EQ(GetMaxColor(), 15);
  EXPECT_EQ(GetColor(), 15);
  SetColor(7);
  EXPECT_EQ(GetColor(), 7);
  CloseGraph();
  Init(CGA, CGAHi);
  EXPECT_EQ(GetMaxY(), 199);
  EXPECT_EQ(GetMaxColor(), 1);
  // This mode has only colours 0 and 1, so 3 is cut to its lowest bit and reads back as 1.
  SetColor(3);
  EXPECT_EQ(GetColor(), 1);
}

}  // namespace
