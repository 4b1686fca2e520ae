/*
 * Checks the graphics layer through what it leaves behind: pixels on the page, the library's
 * settings, the layer's own state and the heap. GrLayerTest starts a session before the test body,
 * and tests that need another mode close graphics with grDone and call grInit, or call Start again
 * with other options. Text tests first build the wanted frame with plain library calls, put the
 * old frame back, then draw through the layer and compare. The layer and the library both remember
 * viewport, font and scale, so a test that sets the library directly selects the role again before
 * it relies on the layer.
 */
#include "graphics/grlayer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "layer_fixture.h"

namespace {

class GrLayerTest : public LayerTest {
 protected:
  // Graphics is already open when a test body begins, so a test that wants another mode has to
  // call grDone before its own grInit.
  void SetUp() override {
    LayerTest::SetUp();
    Start();
  }
  // What plain library calls draw for the same characters, each at its own place.
  struct Piece {
    // Left edge of the piece on the screen. The caller works it out, usually as the start plus
    // TextWidth of what stands before it, because nothing here advances from one piece to the
    // next.
    int x;
    std::string text;
    int color;
  };
  // Draws the pieces over the current screen, keeps that frame as the answer and copies the old
  // frame back, so the layer's call starts from the same ground.
  std::vector<uint8_t> Expected(int y, const std::vector<Piece>& pieces) {
    const std::vector<uint8_t> before = Screen();
    for (const Piece& p : pieces) {
      SetColor(p.color);
      OutTextXY(p.x, y, p.text);
    }
    std::vector<uint8_t> after = Screen();
    // Only the pixels come back. The drawing colour stays that of the last piece, so callers set
    // their colour again before calling the layer.
    std::copy(before.begin(), before.end(), M().display.Active());
    return after;
  }
};

// ---- start ----

TEST_F(GrLayerTest, StartBuildsElevenRolesWithTheirNominalCells) {
  List* roles = GrLayer().FontRoles;
  ASSERT_NE(roles, nullptr);
  ASSERT_EQ(ListCount(roles), 11);
  struct Cell { int w, h; };
  // Nominal width and height by role index: roles 0 and 2 have 8 by 8, role 1 has 18 by 27 and the
  // rest 32 by 32. Fixed-pitch advances and text heights are worked out from these.
  const Cell cells[11] = {{8, 8}, {18, 27}, {8, 8}, {32, 32}, {32, 32}, {32, 32},
                          {32, 32}, {32, 32}, {32, 32}, {32, 32}, {32, 32}};
  for (int i = 0; i < 11; ++i) {
    // List positions count from 1 while role indexes count from 0, hence i + 1.
    const FontRole* r = ListRecord<FontRole>(roles, i + 1);
    SCOPED_TRACE(i);
    // The unary plus passes a plain int instead of a reference to the record's field, and makes
    // byte-sized fields print as numbers.
    EXPECT_EQ(+r->index, i);
    EXPECT_EQ(+r->bgiFont, i);
    EXPECT_EQ(+r->charSize, 0);
    EXPECT_EQ(+r->direction, 0);
    EXPECT_EQ(+r->proportional, 1);
    EXPECT_EQ(+r->nominalWidth, cells[i].w);
    EXPECT_EQ(+r->nominalHeight, cells[i].h);
    EXPECT_EQ(+r->multx, 100);
    EXPECT_EQ(+r->divx, 100);
    EXPECT_EQ(+r->multy, 100);
    EXPECT_EQ(+r->divy, 100);
  }
  int16_t w, h;
  // The table of cells reaches past the eleven roles: index 20 still has a cell, and 21 answers
  // with width 0.
  NominalCell(20, w, h);
  EXPECT_EQ(w, 32);
  NominalCell(21, w, h);
  EXPECT_EQ(w, 0);
}

TEST_F(GrLayerTest, WithoutDriverFilesInTheDefaultDirectoryTheProgramDirectoryIsTheBgiPath) {
  LayerOptions o;
  // With graphics left closed, the path must already be set while the screen rectangle is still
  // empty and no driver is active.
  o.graphics = false;
  Start(o);
  EXPECT_EQ(GrLayer().BgiPath, ProgramDir());
  EXPECT_EQ(GrLayer().BgiPath.view().back(), '\\');
  EXPECT_EQ(GrLayer().ScreenRect, ViewRect{});
  EXPECT_EQ(GrLayer().activeDriver, 0);
}

TEST_F(GrLayerTest, InitSetsTheScreenAndClipRectanglesAndTheWholeViewport) {
  const ViewRect whole{0, 0, 639, 479};
  EXPECT_EQ(GrLayer().ScreenRect, whole);
  EXPECT_EQ(GrLayer().ClipRect, whole);
  EXPECT_EQ(GrLayer().SavedClipRect, whole);
  ViewRect v;
  GetViewRect(v);
  EXPECT_EQ(v, whole);
  EXPECT_EQ(GrLayer().activeDriver, VGA);
}

TEST_F(GrLayerTest, InitTakesAGivenPathWithItsBackslashAndCutsItTo67) {
  grDone();
  int d = VGA, m = VGAHi;
  grInit(d, m, "P:\\fonts");
  EXPECT_EQ(GrLayer().BgiPath, "P:\\fonts\\");
  grDone();
  // 83 characters in all. The layer keeps the first 66 and adds the backslash, which makes 67, so
  // the cut must leave room for the backslash.
  const std::string longPath = "P:\\" + std::string(80, 'a');
  grInit(d, m, longPath);
  EXPECT_EQ(GrLayer().BgiPath.size(), 67u);
  EXPECT_EQ(GrLayer().BgiPath.view().back(), '\\');
  EXPECT_EQ(GrLayer().BgiPath.view().substr(0, 66), longPath.substr(0, 66));
}

TEST_F(GrLayerTest, DoneClosesGraphicsOnce) {
  grDone();
  EXPECT_EQ(GrLayer().activeDriver, 0);
  EXPECT_FALSE(Bgi().graphics);
  grDone();
  EXPECT_EQ(GrLayer().activeDriver, 0);
}

TEST_F(GrLayerTest, AFailedStartSaysSoAndEndsWithCodeZero) {
  grDone();
  // EXPECT_EXIT runs this in a child process and matches the message against the child's stderr,
  // so the console is sent there first. The parent's session keeps its own console and goes on
  // unharmed. VGA has no mode 7, which is what makes the start fail.
  const auto failingStart = [this] {
    M().console.State().out = stderr;
    int d = VGA, m = 7;
    grInit(d, m, "");
  };
  EXPECT_EXIT(failingStart(), ::testing::ExitedWithCode(0), "Ошибка графики : ");
}

// A plain TEST, since the table is constant and needs no session.
TEST(GrLayerTable, DriverSwitchesPickDriverAndModes) {
  ASSERT_EQ(DriverSwitches.size(), 5u);
  EXPECT_EQ(DriverSwitches[0].name, "/VGA");
  EXPECT_EQ(DriverSwitches[0].driver, 9);
  EXPECT_EQ(DriverSwitches[0].mode, 1);
  EXPECT_EQ(DriverSwitches[0].modeHi, 2);
  EXPECT_EQ(DriverSwitches[2].name, "/CGA");
  EXPECT_EQ(DriverSwitches[2].modeHi, 4);
  EXPECT_EQ(DriverSwitches[3].driver, 2);
  EXPECT_EQ(DriverSwitches[3].modeHi, 5);
  EXPECT_EQ(DriverSwitches[4].driver, 6);
  // Both modes of a switch must exist for its driver, or choosing that switch would ask for a mode
  // the display does not have.
  for (const DriverSwitch& s : DriverSwitches) {
    SCOPED_TRACE(std::string(s.name));
    EXPECT_NE(pc::FindMode(s.driver, s.mode), nullptr);
    EXPECT_NE(pc::FindMode(s.driver, s.modeHi), nullptr);
  }
}

// ---- colours ----

TEST_F(GrLayerTest, AdjustColorDropsTheClearColourAndStaysInThePalette) {
  struct Case { int16_t clear, wanted, result; };
  // The comparison with the clear colour comes before the limit to the palette. Wanted 20 with
  // clear 20 gives 0, while wanted 20 with clear 15 is no match, is then limited to 15 and stays
  // 15.
  const Case cases[] = {{7, 7, 0}, {7, 12, 12}, {15, 15, 0}, {15, 20, 15}, {20, 20, 0}};
  for (const Case& c : cases) {
    GrLayer().ClearColor = c.clear;
    // Starts at a value no case expects, so a call that stores nothing fails.
    int16_t out = -1;
    grAdjustColor(out, c.wanted);
    EXPECT_EQ(out, c.result) << "clear " << c.clear << " wanted " << c.wanted;
  }
}

TEST_F(GrLayerTest, DefaultColoursWithSixteenColours) {
  // 8 is the default text colour, so making it the clear colour forces the fallback to 0. With 15
  // as the clear colour further down, the text gets its 8 again.
  GrLayer().ClearColor = 8;
  grDefaultColors();
  EXPECT_EQ(GrLayer().HighlightColor, 12);
  EXPECT_EQ(GrLayer().TextColor, 0);  // 8 is the clear colour
  EXPECT_EQ(GrLayer().ViewerColor, 0);
  EXPECT_EQ(GrLayer().ViewerAltColor, 10);
  EXPECT_EQ(GrLayer().ClearColor, 8);
  EXPECT_EQ(M().console.TextAttr(), 15);
  GrLayer().ClearColor = 15;
  grDefaultColors();
  EXPECT_EQ(GrLayer().TextColor, 8);
}

TEST_F(GrLayerTest, DefaultColoursWithTwoColours) {
  grDone();
  // Left over from a 16-colour mode on purpose: the start in two colours has to bring 12 down to
  // 1, not to 0, which is the ground.
  GrLayer().HighlightColor = 12;
  int d = CGA, m = CGAHi;
  grInit(d, m, "");
  EXPECT_EQ(GetMaxColor(), 1);
  EXPECT_EQ(GrLayer().HighlightColor, 1);  // marked text stays visible on the black ground
  EXPECT_EQ(GrLayer().TextColor, 1);
  EXPECT_EQ(GrLayer().ViewerColor, 1);
  EXPECT_EQ(GrLayer().ViewerAltColor, 1);
  EXPECT_EQ(GrLayer().ClearColor, 0);
  EXPECT_EQ(M().console.TextAttr(), 1);
}

// ---- viewport and pages ----

TEST_F(GrLayerTest, ViewportCacheFollowsEverySetting) {
  grSetViewPort(10, 20, 109, 69, ClipOn);
  // Largest coordinate inside the viewport, not its width: 109 - 10 = 99 and 69 - 20 = 49.
  EXPECT_EQ(grViewMaxX(), 99);
  EXPECT_EQ(grViewMaxY(), 49);
  ViewRect v;
  GetViewRect(v);
  EXPECT_EQ(v, (ViewRect{10, 20, 109, 69}));
  // The first two numbers move the upper left corner and the last two the lower right: 10 + 1, 20
  // + 2, 109 - 3 and 69 - 4.
  grShiftView(1, 2, -3, -4);
  GetViewRect(v);
  EXPECT_EQ(v, (ViewRect{11, 22, 106, 65}));
  SetViewRect(ViewRect{0, 0, 5, 5});
  ViewPortType lib;
  GetViewSettings(lib);
  EXPECT_EQ(lib.x2, 5);
  EXPECT_TRUE(lib.clip);
  // A rectangle the library refuses leaves both as they were.
  grSetViewPort(0, 0, 700, 10, ClipOn);
  // Reading the result clears the library's error, so it does not linger after the refused
  // rectangle.
  GraphResult();
  GetViewRect(v);
  EXPECT_EQ(v, (ViewRect{0, 0, 5, 5}));
}

TEST_F(GrLayerTest, PagesAreForcedToZeroAbove350Lines) {
  // This mode has 480 lines, so a request for page 1 must end at page 0 for drawing, for showing
  // and for the mouse alike. If one of them went its own way, drawing or pointer would land on a
  // page nobody sees.
  grSetActivePage(1);
  EXPECT_EQ(M().display.ActivePage(), 0);
  EXPECT_EQ(GrLayer().activePage, 0);
  grSetVisualPage(1);
  EXPECT_EQ(grVisualPage(), 0);
  EXPECT_EQ(M().mouse.State().page, 0);
  SetFillStyle(SolidFill, 5);
  Bar(0, 0, 3, 3);
  EXPECT_EQ(M().display.Page(0)[0], 5);
}

TEST_F(GrLayerTest, PagesWorkOn350Lines) {
  grDone();
  int d = EGA, m = EGAHi;
  grInit(d, m, "");
  grSetActivePage(1);
  EXPECT_EQ(M().display.ActivePage(), 1);
  grSetVisualPage(1);
  EXPECT_EQ(grVisualPage(), 1);
  EXPECT_EQ(M().display.VisualPage(), 1);
  EXPECT_EQ(M().mouse.State().page, 1);
}

TEST_F(GrLayerTest, TextClearingAndPagesHideAndShowTheMouse) {
  ASSERT_TRUE(M().mouse.Visible());
  const int16_t level = MouseUnit().MouseShowLevel;
  // Runs one operation and checks that the mouse was hidden and shown around it. The generation
  // must rise by at least two, one step for hiding and one for showing, and the show level must
  // end where it began, so the pair is balanced.
  const auto check = [&](const char* what, auto op) {
    const uint64_t g = MouseGeneration();
    op();
    EXPECT_GE(MouseGeneration(), g + 2) << what;
    EXPECT_TRUE(M().mouse.Visible()) << what;
    EXPECT_EQ(MouseUnit().MouseShowLevel, level) << what;
  };
  check("text", [] { grOutTextXY(0, 0, "abc"); });
  check("clear", [] { grClearView(); });
  check("active page", [] { grSetActivePage(0); });
  check("visual page", [] { grSetVisualPage(0); });
  // Plain drawing leaves that to its callers.
  const uint64_t g = MouseGeneration();
  grBar(0, 0, 5, 5);
  grLine(0, 0, 5, 5);
  grInvertRect(0, 0, 5, 5);
  EXPECT_EQ(MouseGeneration(), g);
}

// ---- drawing ----

TEST_F(GrLayerTest, BarIsClippedToTheClipRectangleInViewportCoordinates) {
  FillScreen(0);
  // The clip rectangle is in screen coordinates, while grBar takes viewport coordinates. The bar
  // from -10 to 200 spans screen columns 40 to 250. The viewport cuts it at 50 on the left and the
  // clip rectangle at 99 on the right, leaving 50 columns, and by the same rule rows 40 to 89.
  GrLayer().ClipRect = ViewRect{0, 0, 99, 89};
  grSetViewPort(50, 40, 639, 479, ClipOn);
  SetFillStyle(SolidFill, 9);
  grBar(-10, -10, 200, 200);
  int n = 0;
  for (int y = 0; y < H(); ++y)
    for (int x = 0; x < W(); ++x) {
      const bool inside = x >= 50 && x <= 99 && y >= 40 && y <= 89;
      n += Px(x, y) == 9;
      if (inside != (Px(x, y) == 9)) ADD_FAILURE() << x << "," << y;
    }
  EXPECT_EQ(n, 50 * 50);
  // A bar wholly right of the clip draws nothing.
  const std::vector<uint8_t> before = Screen();
  // Column 60 in the viewport is screen column 110, already past the clip edge at 99.
  grBar(60, 0, 80, 10);
  EXPECT_EQ(Screen(), before);
}

TEST_F(GrLayerTest, ClearViewFillsTheViewportWithTheClearColour) {
  FillScreen(3);
  GrLayer().ClearColor = 6;
  grSetViewPort(100, 100, 199, 149, ClipOn);
  grClearView();
  // The loops go five pixels beyond the viewport on every side to catch a fill that spills over.
  for (int y = 95; y < 155; ++y)
    for (int x = 95; x < 205; ++x) {
      const bool inside = x >= 100 && x <= 199 && y >= 100 && y <= 149;
      ASSERT_EQ(Px(x, y), inside ? 6 : 3) << x << "," << y;
    }
}

TEST_F(GrLayerTest, FillViewLeavesTheLastRowAndColumn) {
  FillScreen(0);
  // The viewport runs from 10 to 25 both ways, but the fill stops at 24. Pattern rows follow the
  // screen row modulo 8, not the viewport: row 10 takes pattern row 2, row 11 row 3 and row 24 row
  // 0.
  grSetViewPort(10, 10, 25, 25, ClipOn);
  grFillView(FillPatternType{0xFF, 0, 0xFF, 0, 0xFF, 0, 0xFF, 0}, 4);
  EXPECT_EQ(Px(10, 10), 4);  // screen row 10 is pattern row 2
  EXPECT_EQ(Px(10, 11), 0);
  EXPECT_EQ(Px(24, 24), 4);
  EXPECT_EQ(Px(25, 24), 0);
  EXPECT_EQ(Px(24, 25), 0);
}

TEST_F(GrLayerTest, InvertRectInvertsAndTwiceRestores) {
  Noise(7);
  const std::vector<uint8_t> before = Screen();
  const std::size_t heap = M().heap.MemAvail();
  // The arguments are corner, width and height, so this covers columns 20 to 59 and rows 30 to 39.
  grInvertRect(20, 30, 40, 10);
  for (int y = 28; y < 42; ++y)
    for (int x = 18; x < 62; ++x) {
      const bool inside = x >= 20 && x < 60 && y >= 30 && y < 40;
      const uint8_t was = before[y * W() + x];
      // Turning over four bits maps colour c to 15 - c, for example 5 to 10, which is why a second
      // call restores the picture.
      ASSERT_EQ(Px(x, y), inside ? static_cast<uint8_t>(~was & 15) : was) << x << "," << y;
    }
  grInvertRect(20, 30, 40, 10);
  EXPECT_EQ(Screen(), before);
  EXPECT_EQ(M().heap.MemAvail(), heap);  // the buffer went back
}

// 256 colours: the low four bits turn over, as on a 16-colour screen, not all eight.
TEST_F(GrLayerTest, InvertRectWith256ColoursStaysAmongTheSixteen) {
  LayerOptions o;
  o.driver = IBM8514;
  o.mode = IBM8514Lo;
  Start(o);
  ASSERT_EQ(GetMaxColor(), 255);
  Noise(9);
  const std::vector<uint8_t> before = Screen();
  grInvertRect(20, 30, 40, 10);
  for (int y = 28; y < 42; ++y)
    for (int x = 18; x < 62; ++x) {
      const bool inside = x >= 20 && x < 60 && y >= 30 && y < 40;
      const uint8_t was = before[y * W() + x];
      // The high four bits stay: 0x25 becomes 0x2A, not 0xDA.
      ASSERT_EQ(Px(x, y), inside ? static_cast<uint8_t>(was ^ 15) : was) << x << "," << y;
    }
  grInvertRect(20, 30, 40, 10);
  EXPECT_EQ(Screen(), before);
}

TEST_F(GrLayerTest, InvertRectMovesTheCornerInAndIgnoresEmptyAndHugeBlocks) {
  Noise(8);
  const std::vector<uint8_t> before = Screen();
  const std::size_t heap = M().heap.MemAvail();
  // Only the corner moves; the size stays 4 by 3. Pixels (0, 0) to (3, 2) change and (4, 0) does
  // not.
  grInvertRect(-5, -5, 4, 3);  // moved to (0, 0)
  EXPECT_NE(Px(0, 0), before[0]);
  EXPECT_NE(Px(3, 2), before[2 * W() + 3]);
  EXPECT_EQ(Px(4, 0), before[4]);
  grInvertRect(-5, -5, 4, 3);
  EXPECT_EQ(Screen(), before);
  grInvertRect(10, 10, -4, 8);
  // At four bits a pixel the whole screen is 153600 bytes, beyond the 64 KB an image may take. The
  // call must leave both the screen and the heap as they were.
  grInvertRect(0, 0, 640, 480);  // too large for one image
  EXPECT_EQ(Screen(), before);
  EXPECT_EQ(M().heap.MemAvail(), heap);
}

// ---- texts ----

TEST_F(GrLayerTest, HighlightMarksColourTheirLettersAndTheColourBeforeComesBack) {
  const std::string text(std::string_view("~Д~а"_cp));
  SetColor(3);
  GrLayer().HighlightColor = 12;
  // The first mark switches the highlight on and the second switches it off. The marks take no
  // room, so the second letter stands right after the first.
  const std::vector<uint8_t> want =
      Expected(10, {{10, std::string("Д"_cp), 12}, {10 + TextWidth("Д"_cp), std::string("а"_cp), 3}});
  SetColor(3);
  grOutTextXY(10, 10, text);
  EXPECT_EQ(Screen(), want);
  EXPECT_EQ(GetColor(), 3);
  EXPECT_EQ(grTextWidth(text), TextWidth("Да"_cp));
  EXPECT_EQ(grStripMarkup(text), "Да"_cp);
}

TEST_F(GrLayerTest, ColourSequenceColoursTheRestAndFontSequenceChangesTheFont) {
  SetColor(2);
  std::vector<uint8_t> want = Expected(5, {{0, "A", 2}, {8, "BC", 5}});
  SetColor(2);
  // Byte 1 opens a sequence of three: kind 1 sets the colour given by the third byte, here 5. The
  // literal is split because B and C are hex digits and would otherwise be read as part of the
  // escape.
  grOutTextXY(0, 5, std::string("A\x01\x01\x05" "BC"));
  EXPECT_EQ(Screen(), want);
  EXPECT_EQ(GetColor(), 2);

  FillScreen(0);
  SetTextStyle(DefaultFont, HorizDir, 1);
  SetColor(2);
  OutTextXY(0, 40, "P");
  SetTextStyle(TriplexFont, HorizDir, 0);
  SetUserCharSize(100, 100, 100, 100);
  const int wq = TextWidth("Q");
  OutTextXY(8, 40, "Q");
  want = Screen();
  FillScreen(0);
  // The library calls above changed the font behind the layer's back, so role 0 is selected again
  // to bring both into step.
  grSelectFont(0);
  SetColor(2);
  grOutTextXY(0, 40, std::string("P\x01\x02\x01Q"));
  EXPECT_EQ(Screen(), want);
  EXPECT_EQ(GrLayer().CurrentFont, 1);  // the change outlives the text
  EXPECT_EQ(GetX(), 8 + wq);
  EXPECT_EQ(grStripMarkup(std::string("P\x01\x02\x01Q")), "PQ");
}

TEST_F(GrLayerTest, ATrailingControlCharacterIsDrawn) {
  // A sequence needs two bytes after the control byte. Here there is one or none, so the byte
  // counts as an ordinary character: three cells of 8 make the width of 24.
  for (const std::string& text : {std::string("A\x01" "B"), std::string("AB\x01")}) {
    SCOPED_TRACE(text.size());
    FillScreen(0);
    SetColor(4);
    std::vector<Piece> pieces;
    for (std::size_t i = 0; i < text.size(); ++i)
      pieces.push_back({static_cast<int>(8 * i), text.substr(i, 1), 4});
    const std::vector<uint8_t> want = Expected(0, pieces);
    SetColor(4);
    grOutTextXY(0, 0, text);
    EXPECT_EQ(Screen(), want);
    EXPECT_EQ(grStripMarkup(text).view(), text);
    EXPECT_EQ(grTextWidth(text), 24);
  }
}

// The text without its marks, against the rule written out: "~" goes, a control byte goes
// with the two after it when there are two, everything else stays, as a string holds it.
TEST_F(GrLayerTest, StrippedTextsOfGeneratedMarkupKeepEveryDrawnCharacter) {
  const char alphabet[] = {'a', 'b', '~', '\x01', '\x02', ' '};
  uint32_t seed = 5;
  for (int n = 0; n < 2000; ++n) {
    // A simple generator with a fixed seed gives the same texts on every run. The higher bits are
    // used because the low ones of such a generator repeat quickly.
    seed = seed * 1103515245u + 12345u;
    // Lengths run from 0 to 11, and one text in fifty is 300 longer, to go past what a ShortString
    // holds.
    std::string text((seed >> 16) % 12 + (n % 50 == 0 ? 300 : 0), 'a');
    for (char& c : text) {
      seed = seed * 1103515245u + 12345u;
      c = alphabet[(seed >> 16) % sizeof alphabet];
    }
    std::string want;
    for (std::size_t i = 0; i < text.size(); ++i) {
      if (text[i] == '~') continue;
      if (text[i] == '\x01' && i + 2 < text.size()) {
        i += 2;
        continue;
      }
      want += text[i];
    }
    // The limit applies to the text after its marks are gone, so a long marked text keeps drawn
    // characters that stood beyond the limit in the source.
    want = want.substr(0, ShortString::kMax);
    EXPECT_EQ(grStripMarkup(text).str(), want) << n;
    EXPECT_EQ(grTextWidth(text), TextWidth(want)) << n;
  }
}

TEST_F(GrLayerTest, PenEndsAfterTheTextAtTheHeightItHadBefore) {
  MoveTo(5, 77);
  grOutTextXY(10, 20, "Абв"_cp);
  EXPECT_EQ(GetX(), 10 + TextWidth("Абв"_cp));
  EXPECT_EQ(GetY(), 77);
  // grOutText starts at the pen.
  grOutText("xy");
  EXPECT_EQ(GetX(), 10 + TextWidth("Абв"_cp) + 16);
  EXPECT_EQ(GetY(), 77);
}

TEST_F(GrLayerTest, FixedPitchRolesAdvanceByTheScaledNominalCell) {
  FontRole* r = FindFontRole(0);
  ASSERT_NE(r, nullptr);
  r->proportional = 0;
  r->multx = 150;
  r->divx = 100;
  r->multy = 3;
  r->divy = 2;
  grSelectFont(0);
  // Must come after grSelectFont, which puts the role's own 150/100 into force for the glyphs. The
  // advance still comes from the role: 8 * 150 / 100 = 12 a character, and the height is 8 * 3 / 2
  // = 12.
  grSetUserCharSize(100, 100, 100, 100);  // glyphs at 1:1, advances from the role
  EXPECT_EQ(grTextWidth("abc"), 8 * 3 * 150 / 100);
  EXPECT_DOUBLE_EQ(grTextHeight("abc"), 12.0);
  MoveTo(0, 0);
  grOutTextXY(0, 0, "ab");
  EXPECT_EQ(GetX(), 24);  // 2 x 12
  // The second character sits at round(12.0).
  FillScreen(0);
  SetColor(7);
  grOutTextXY(1, 0, "ii");
  const std::vector<uint8_t> got = Screen();
  FillScreen(0);
  SetTextStyle(DefaultFont, HorizDir, 1);
  const std::vector<uint8_t> want = Expected(0, {{1, "i", 7}, {13, "i", 7}});
  EXPECT_EQ(got, want);
}

TEST_F(GrLayerTest, TextHeightAppliesFontSequencesAndPutsTheSettingsBack) {
  grSelectFont(0);
  const double plain = grTextHeight("x");
  EXPECT_DOUBLE_EQ(plain, 8.0);
  SetTextStyle(TriplexFont, HorizDir, 0);
  SetUserCharSize(100, 100, 100, 100);
  const int triplex = TextHeight("x");
  grSelectFont(0);
  // Begins in role 0, switches to role 2 for the a and to role 1 for the x. The answer is the
  // triplex height, and role 0 must be in force again afterwards.
  EXPECT_DOUBLE_EQ(grTextHeight(std::string("\x01\x02\x02" "a\x01\x02\x01" "x")), triplex);
  EXPECT_EQ(GrLayer().CurrentFont, 0);
  TextSettingsType t;
  GetTextSettings(t);
  EXPECT_EQ(t.font, DefaultFont);
}

// Texts as the layer drew them a character at a time, each at the rounded pen: runs of one
// colour drawn whole must put every pixel, the pen and the settings where that put them.
void DrawEachCharacter(int x, int y, std::string_view s) {
  GrLayerState& st = GrLayer();
  const int remembered = GetColor(), penY = GetY();
  int plainColor = remembered;
  bool highlight = false;
  // Kept as a fraction and rounded only where a character is drawn, so rounding errors do not add
  // up along the text.
  double pen = x;
  // Copied once, before any sequence is read. A font sequence later in the text changes the
  // glyphs, but the choice of pitch and the fixed advance stay those of the starting role.
  FontRole role = *FindFontRole(st.CurrentFont);
  // A zero divisor counts as 100, which also keeps the division below defined.
  if (role.divx == 0) role.divx = 100;
  for (std::size_t i = 0; i < s.size(); ++i) {
    const uint8_t c = static_cast<uint8_t>(s[i]);
    if (c == '~') {
      highlight = !highlight;
    } else if (c == 1 && i + 2 < s.size()) {
      const uint8_t kind = static_cast<uint8_t>(s[i + 1]), value = static_cast<uint8_t>(s[i + 2]);
      if (kind == 1) plainColor = value, SetColor(value);
      if (kind == 2) grSetTextStyle(value, 0, 0);
      i += 2;
    } else {
      // A colour sequence inside a highlighted stretch changes plainColor at once but shows only
      // after the highlight ends.
      SetColor(highlight ? st.HighlightColor : plainColor);
      const std::string_view ch = s.substr(i, 1);
      const double advance = role.proportional ? TextWidth(ch)
                                               : static_cast<double>(role.nominalWidth) * role.multx / role.divx;
      OutTextXY(static_cast<int>(std::lround(pen)), y, ch);
      pen += advance;
    }
  }
  SetColor(remembered);
  MoveTo(static_cast<int>(std::lround(pen)), penY);
}

TEST_F(GrLayerTest, RunsOfOneColourDrawWhereEachCharacterAloneWould) {
  std::mt19937 rng(7);
  auto rand = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  GrLayer().HighlightColor = 12;
  for (int step = 0; step < 400 && !HasFailure(); ++step) {
    std::string s;
    for (int n = rand(0, 14); n > 0; --n) {
      const int r = rand(0, 19);
      if (r == 0) s += '~';
      else if (r == 1) s += std::string("\x01\x01") + static_cast<char>(rand(1, 15));
      else if (r == 2) s += std::string("\x01\x02") + static_cast<char>(rand(0, 2));
      else s += static_cast<char>(r < 12 ? rand('0', 'z') : rand(0x80, 0xEF));
    }
    const int role = rand(0, 2), horiz = rand(0, 2), dir = rand(0, 5) == 0 ? VertDir : HorizDir;
    FontRole* r = FindFontRole(role);
    ASSERT_NE(r, nullptr);
    r->proportional = static_cast<uint8_t>(rand(0, 3) != 0);
    const int x = rand(-20, 600), y = rand(-10, 460), color = rand(1, 15);
    // Puts every setting the drawing depends on in a known state, because a font sequence in the
    // first drawing may have left another font selected.
    auto setUp = [&] {
      grSelectFont(role);
      grSetUserCharSize(rand(50, 300), 100, rand(50, 300), 100);
      TextSettingsType t;
      GetTextSettings(t);
      SetTextStyle(t.font, dir, 0);
      SetTextJustify(horiz, TopText);
      SetColor(color);
      MoveTo(3, 9);
    };
    // setUp draws its scales from the generator. Going back to this copy before the second run
    // gives both drawings the same scales.
    const std::mt19937 at = rng;
    setUp();
    FillScreen(0);
    grOutTextXY(x, y, s);
    const std::vector<uint8_t> got = Screen();
    // Taken now, since the second drawing overwrites them.
    const int gotX = GetX(), gotY = GetY(), gotColor = GetColor(), gotFont = GrLayer().CurrentFont;
    rng = at;
    setUp();
    FillScreen(0);
    DrawEachCharacter(x, y, s);
    SCOPED_TRACE("step " + std::to_string(step) + ": " + std::to_string(s.size()) + " bytes, role " +
                 std::to_string(role) + " justify " + std::to_string(horiz) + " direction " + std::to_string(dir));
    EXPECT_EQ(got, Screen());
    EXPECT_EQ(gotX, GetX());
    EXPECT_EQ(gotY, GetY());
    EXPECT_EQ(gotColor, GetColor());
    EXPECT_EQ(gotFont, GrLayer().CurrentFont);
  }
}

// Measuring a plain text leaves every setting as measuring it through a saved state did.
TEST_F(GrLayerTest, TextHeightOfAPlainTextChangesNoSetting) {
  for (int role : {0, 1, 2}) {
    grSelectFont(role);
    grSetUserCharSize(150, 100, 120, 100);
    MoveTo(7, 11);
    GraphicsState before;
    grGetState(before);
    const double h = grTextHeight("Ab12");
    GraphicsState after;
    grGetState(after);
    // Compares the records whole, so any field of the saved state that measuring disturbs is
    // caught.
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0) << role;
    EXPECT_DOUBLE_EQ(h, TextHeight("Ab12")) << role;
  }
}

// ---- fonts ----

// Whole: 1024x768 scales the small font by 270/100 and the table by 384/87.
TEST_F(GrLayerTest, UserCharSizeIsRememberedWhole) {
  // 300 does not fit in a byte, where it would come back as 44.
  grSetUserCharSize(300, 100, 2, 1);
  EXPECT_EQ(GrLayer().multx, 300);
  EXPECT_EQ(GrLayer().divx, 100);
  EXPECT_EQ(GrLayer().multy, 2);
  EXPECT_EQ(GrLayer().divy, 1);
}

TEST_F(GrLayerTest, SetTextStyleOfAnUnknownRoleUsesItsIndexAtFullScale) {
  grSetFontScale(1, 2, 3, 4, 5, 0);
  grSetTextStyle(1, HorizDir, 0);
  EXPECT_EQ(GrLayer().multx, 2);
  EXPECT_EQ(GrLayer().divy, 5);
  TextSettingsType t;
  GetTextSettings(t);
  EXPECT_EQ(t.font, TriplexFont);
  EXPECT_EQ(GrLayer().CurrentFont, 1);
  // With its record gone, index 2 is used directly as the library's font number, at scale 100/100.
  grDeleteFontRole(2);
  grSetTextStyle(2, HorizDir, 0);
  GetTextSettings(t);
  EXPECT_EQ(t.font, SmallFont);
  EXPECT_EQ(GrLayer().multx, 100);
  EXPECT_EQ(GrLayer().divy, 100);
  EXPECT_EQ(GrLayer().CurrentFont, 2);
  // The index is remembered even though the library refuses the font, unlike grSelectFont, which
  // leaves everything alone for an unknown role.
  grSetTextStyle(77, HorizDir, 0);  // no such font: the library's error is read away
  EXPECT_EQ(GraphResult(), grOk);
  EXPECT_EQ(GrLayer().CurrentFont, 77);
}

TEST_F(GrLayerTest, SelectFontReturnsThePreviousAndAnAddedRoleKeepsItsScale) {
  EXPECT_EQ(grSelectFont(1), 0);
  const int16_t added = grAddFontRole(1);
  // One more than the highest index in use, 10.
  EXPECT_EQ(added, 11);
  grSetFontScale(added, 50, 100, 60, 100, 0);
  EXPECT_EQ(grSelectFont(added), 1);
  EXPECT_EQ(GrLayer().CurrentFont, added);
  EXPECT_EQ(GrLayer().multx, 50);
  EXPECT_EQ(GrLayer().multy, 60);
  TextSettingsType t;
  GetTextSettings(t);
  EXPECT_EQ(t.font, TriplexFont);
  // An unknown role changes nothing.
  EXPECT_EQ(grSelectFont(40), added);
  EXPECT_EQ(GrLayer().CurrentFont, added);
  EXPECT_EQ(GrLayer().multx, 50);
}

TEST_F(GrLayerTest, FontScaleKeepsZeroValuesAndStoresWholeValues) {
  // Zero means keep what is there: the first multiplier and the last divisor stay 100, while 300
  // and 7 are stored.
  grSetFontScale(3, 0, 300, 7, 0, 4);
  int16_t mx, dx, my, dy;
  grGetFontScale(3, mx, dx, my, dy);
  EXPECT_EQ(mx, 100);
  EXPECT_EQ(dx, 300);
  EXPECT_EQ(my, 7);
  EXPECT_EQ(dy, 100);
  EXPECT_EQ(+FindFontRole(3)->charSize, 4);
  grGetFontScale(99, mx, dx, my, dy);
  EXPECT_EQ(mx, 100);
  EXPECT_EQ(dy, 100);
  grSetFontScale(99, 1, 1, 1, 1, 1);  // nothing to change
  EXPECT_EQ(ListCount(GrLayer().FontRoles), 11);
}

TEST_F(GrLayerTest, FontScalesReachEveryRoleOfTheSet) {
  FontRoleSet set{};
  IncludeFontRole(set, 0);
  IncludeFontRole(set, 5);
  IncludeFontRole(set, 10);
  grSetFontScales(set, 120, 100, 130, 100, 0);
  for (int i = 0; i <= 10; ++i) {
    int16_t mx, dx, my, dy;
    grGetFontScale(i, mx, dx, my, dy);
    const bool in = i == 0 || i == 5 || i == 10;
    EXPECT_EQ(mx, in ? 120 : 100) << i;
    EXPECT_EQ(my, in ? 130 : 100) << i;
  }
}

TEST_F(GrLayerTest, GetFontRoleReadsAZeroDivisorAsHundredAndLeavesUnknownAlone) {
  // Written straight into the record, because grSetFontScale would take a zero as a value to keep.
  FindFontRole(4)->divx = 0;
  FindFontRole(4)->divy = 0;
  FontRole r;
  r.multx = 1;
  grGetFontRole(4, r);
  EXPECT_EQ(+r.index, 4);
  EXPECT_EQ(+r.divx, 100);
  EXPECT_EQ(+r.divy, 100);
  EXPECT_EQ(+r.multx, 100);
  FontRole untouched;
  untouched.multx = 42;
  grGetFontRole(55, untouched);
  EXPECT_EQ(+untouched.multx, 42);
}

TEST_F(GrLayerTest, DeletedRolesGoAndNewRolesNeverShareAnIndex) {
  grDeleteFontRole(3);
  EXPECT_EQ(FindFontRole(3), nullptr);
  EXPECT_EQ(ListCount(GrLayer().FontRoles), 10);
  const int16_t a = grAddFontRole(0);
  EXPECT_EQ(a, 11);  // 9 would be count - 1, but 9 and 10 are taken
  const int16_t b = grAddFontRole(0);
  EXPECT_EQ(b, 12);
  // Role 3 was deleted above, so there is nothing to copy from; 0 reports that no role was added.
  EXPECT_EQ(grAddFontRole(3), 0);  // no base
  grDeleteFontRole(99);
  EXPECT_EQ(ListCount(GrLayer().FontRoles), 12);
}

TEST_F(GrLayerTest, AddFontRoleWithoutMemoryAddsNothing) {
  std::vector<std::pair<void*, std::size_t>> taken;
  // Without a handler a failed request gives null, which the loop below relies on.
  M().heap.HeapError() = nullptr;
  // Uses up the heap with blocks from 64 KB downwards, halving the size at each refusal until not
  // even 8 bytes are left. The sizes are kept because FreeMem needs them.
  for (std::size_t n = 65536; n >= 8;) {
    if (void* p = M().heap.GetMem(n)) {
      taken.push_back({p, n});
    } else {
      n /= 2;
    }
  }
  EXPECT_EQ(grAddFontRole(0), 0);
  EXPECT_EQ(ListCount(GrLayer().FontRoles), 11);
  for (auto& [p, n] : taken) M().heap.FreeMem(p, n);
  GrLayer().FontRoles = nullptr;
  EXPECT_EQ(grAddFontRole(0), 0);
}

// ---- drawing settings ----

TEST_F(GrLayerTest, SavedSettingsComeBack) {
  grSetViewPort(10, 10, 300, 200, ClipOff);
  SetFillStyle(HatchFill, 3);
  SetLineStyle(DashedLn, 0, ThickWidth);
  SetTextJustify(CenterJust, BottomText);
  grSelectFont(2);
  grSetUserCharSize(3, 2, 5, 4);
  MoveTo(33, 44);
  SetColor(9);
  GrLayer().HighlightColor = 4;
  GrLayer().ClearColor = 1;
  grSetWriteMode(XORPut);
  GraphicsState* p = nullptr;
  grSaveState(p);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(+p->font.index, 2);
  EXPECT_EQ(+p->font.multx, 3);
  EXPECT_EQ(+p->font.nominalWidth, 8);

  // Everything saved is now changed to another value, so a setting that the restore skips cannot
  // pass by chance.
  grSetViewPort(0, 0, 20, 20, ClipOn);
  SetFillStyle(SolidFill, 1);
  SetLineStyle(SolidLn, 0, NormWidth);
  SetTextJustify(LeftText, TopText);
  grSelectFont(1);
  MoveTo(1, 1);
  SetColor(2);
  GrLayer().HighlightColor = 5;
  GrLayer().ClearColor = 6;
  grSetWriteMode(CopyPut);

  // Puts the settings back, gives up the record and clears the pointer, so the second call at the
  // end finds nil and does nothing.
  grDropState(p);
  EXPECT_EQ(p, nullptr);
  ViewPortType v;
  GetViewSettings(v);
  EXPECT_EQ(v.x1, 10);
  EXPECT_EQ(v.y2, 200);
  EXPECT_FALSE(v.clip);
  FillSettingsType f;
  GetFillSettings(f);
  EXPECT_EQ(f.pattern, HatchFill);
  EXPECT_EQ(f.color, 3);
  LineSettingsType l;
  GetLineSettings(l);
  EXPECT_EQ(l.lineStyle, DashedLn);
  EXPECT_EQ(l.thickness, ThickWidth);
  TextSettingsType t;
  GetTextSettings(t);
  EXPECT_EQ(t.font, SmallFont);
  EXPECT_EQ(t.direction, HorizDir);
  EXPECT_EQ(t.charSize, 0);  // always user-scaled after a restore
  EXPECT_EQ(t.horiz, CenterJust);
  EXPECT_EQ(t.vert, BottomText);
  EXPECT_EQ(GetX(), 33);
  EXPECT_EQ(GetY(), 44);
  EXPECT_EQ(GetColor(), 9);
  EXPECT_EQ(GrLayer().HighlightColor, 4);
  EXPECT_EQ(GrLayer().ClearColor, 1);
  EXPECT_EQ(GrLayer().writeMode, XORPut);
  EXPECT_EQ(GrLayer().CurrentFont, 2);
  EXPECT_EQ(GrLayer().multx, 3);
  EXPECT_EQ(GrLayer().divy, 4);
  grDropState(p);  // nil: nothing
}

TEST_F(GrLayerTest, PushSlotIsOneRecordNotAStack) {
  const std::size_t heap = M().heap.MemAvail();
  grSetViewPort(5, 5, 50, 50, ClipOn);
  SetColor(3);
  // Besides saving, the push opens the viewport to the whole screen.
  grPushState();
  ViewRect v;
  GetViewRect(v);
  EXPECT_EQ(v, (ViewRect{0, 0, 639, 479}));
  grSetViewPort(7, 7, 70, 70, ClipOn);
  SetColor(4);
  // Replaces the record of the first push, so colour 3 is gone for good. The heap check at the end
  // shows that the replaced record was not left behind.
  grPushState();
  SetColor(5);
  // Restores like a pop but keeps the slot filled, so the same settings can be restored again.
  grPeekState();
  EXPECT_EQ(GetColor(), 4);
  EXPECT_NE(GrLayer().pushSlot, nullptr);
  SetColor(6);
  grPopState();
  EXPECT_EQ(GetColor(), 4);
  GetViewRect(v);
  EXPECT_EQ(v, (ViewRect{7, 7, 70, 70}));
  EXPECT_EQ(GrLayer().pushSlot, nullptr);
  EXPECT_EQ(M().heap.MemAvail(), heap);
  grPopState();  // empty slot: nothing
  EXPECT_EQ(GetColor(), 4);
}

TEST_F(GrLayerTest, TextWindowComesBack) {
  pc::Console& c = M().console;
  c.Window(3, 4, 60, 20);
  c.GotoXY(7, 9);
  c.TextAttr() = 0x1E;
  TextWindowState t;
  SaveTextWindow(t);
  // Corners are packed counting from 0, column in the low byte and row in the high byte, while
  // Window counts from 1: (3, 4) becomes 2 and 3.
  EXPECT_EQ(+t.upperLeft, 2 | (3 << 8));
  EXPECT_EQ(+t.lowerRight, 59 | (19 << 8));
  c.Window(1, 1, 80, 25);
  c.TextAttr() = 7;
  // The cursor position is relative to the window, so it reads 7, 9 again only once the window
  // itself is back.
  RestoreTextWindow(t);
  EXPECT_EQ(c.State().winX1, 3);
  EXPECT_EQ(c.State().winY2, 20);
  EXPECT_EQ(c.WhereX(), 7);
  EXPECT_EQ(c.WhereY(), 9);
  EXPECT_EQ(c.TextAttr(), 0x1E);
}

// ---- desktop pattern ----

TEST_F(GrLayerTest, PatternTilesTheScreenWithItsCell) {
  FillScreen(0);
  GrLayer().ClearColor = 0;
  grPatternFill(9);
  // Staircase from (0, 2): up (0,4)-(0,2), across (0,2)-(4,2), up (4,2)-(4,0) ...
  EXPECT_EQ(Px(0, 3), 9);
  EXPECT_EQ(Px(2, 2), 9);
  EXPECT_EQ(Px(4, 1), 9);
  // The square at cell (1, 2): outer and inner rectangles, cleared inside.
  EXPECT_EQ(Px(4, 4), 9);
  EXPECT_EQ(Px(20, 12), 9);
  EXPECT_EQ(Px(8, 6), 9);
  EXPECT_EQ(Px(12, 8), 0);
  int lit = 0;
  for (int y = 0; y + 28 < H(); ++y)
    for (int x = 0; x + 32 < W(); ++x) {
      // The cell is 32 wide and 28 high, so each pixel must equal the one a cell to the right and
      // the one a cell below.
      ASSERT_EQ(Px(x, y), Px(x + 32, y)) << x << "," << y;
      ASSERT_EQ(Px(x, y), Px(x, y + 28)) << x << "," << y;
      // A blank screen would also repeat perfectly; the count makes sure that something was drawn.
      lit += Px(x, y) == 9;
    }
  EXPECT_GT(lit, 0);
  ViewRect v;
  GetViewRect(v);
  EXPECT_EQ(v, (ViewRect{0, 0, 639, 479}));
}

}  // namespace
