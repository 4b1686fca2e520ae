/*
 * Drives the console of a test machine and checks it where its effects show: the 80-column cell
 * array, the cursor, the host output, the speaker log and, in graphics modes, the pixels of the
 * page. Cells hold one code page byte per character, while the output is compared as UTF-8. The
 * parameterised fixture repeats one glyph test over several screen heights, and the last test
 * checks the font tables those glyphs are compared with.
 */
#include <gtest/gtest.h>

#include <string>

#include "machine_fixture.h"
#include "platform/console.h"
#include "platform/vgafont.h"
#include "services/shortstr.h"

namespace pc::test {
namespace {

using ConsoleTest = MachineTest;

// Row and column count from 1, as in GotoXY, and are always absolute, even when a window is set.
// Row 5, column 10 starts at cell 4 * 80 + 9 = 329. Nothing checks the range.
std::string RowText(Console& c, int row, int from, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s.push_back(static_cast<char>(c.State().cells[(row - 1) * 80 + from - 1 + i].ch));
  return s;
}

TEST_F(ConsoleTest, WritesCellsWithTheAttributeAndMovesTheCursor) {
  Console& c = M().console;
  c.TextColor(4);
  c.Write("Hi");
  EXPECT_EQ(RowText(c, 1, 1, 2), "Hi");
  EXPECT_EQ(c.State().cells[0].attr, 4);
  EXPECT_EQ(c.WhereX(), 3);
  c.WriteLn();
  EXPECT_EQ(c.WhereX(), 1);
  EXPECT_EQ(c.WhereY(), 2);
  c.TextBackground(1);
  // The background sits in the high four bits: 1 * 16 + 4 = 0x14.
  EXPECT_EQ(c.TextAttr(), 0x14);
}

TEST_F(ConsoleTest, LinesGoToTheOutputInUtf8) {
  Console& c = M().console;
  c.WriteLn("Привет 1"_cp);
  c.Write("Сохраняю"_cp);
  c.Write(" Ok!");
  c.WriteLn();
  EXPECT_EQ(Output(), "Привет 1\nСохраняю Ok!\n");
}

TEST_F(ConsoleTest, ControlCodesGoOutAsTheirPictures) {
  M().console.WriteLn("\x01\x0E\x10\x7F");
  EXPECT_EQ(Output(), "☺♫►⌂\n");
}

TEST_F(ConsoleTest, AnsiColoursOnATerminal) {
  Console& c = M().console;
  c.State().ansi = true;
  c.TextColor(4);
  c.Write("R");
  c.TextColor(15);
  c.WriteLn("W");
  // DOS and ANSI number red and blue the other way round, so DOS red 4 becomes 31, and bright
  // white 15 becomes 97. The reset comes before the line end.
  EXPECT_EQ(Output(), "\x1b[0;31mR\x1b[0;97mW\x1b[0m\n");
}

TEST_F(ConsoleTest, WindowWrapsAndScrollsInsideItself) {
  Console& c = M().console;
  c.Window(10, 5, 14, 6);  // five columns, two rows
  c.Write("abcdefg");
  EXPECT_EQ(RowText(c, 5, 10, 5), "abcde");
  EXPECT_EQ(RowText(c, 6, 10, 2), "fg");
  c.WriteLn();
  c.Write("xyz");  // the window scrolls up by one row
  // WriteLn was called on the window's last row, so "fg" moved from row 6 to row 5 and the rest of
  // that row is blank.
  EXPECT_EQ(RowText(c, 5, 10, 5), "fg   ");
  EXPECT_EQ(RowText(c, 6, 10, 3), "xyz");
  EXPECT_EQ(RowText(c, 4, 10, 1), " ");  // outside the window nothing moved
  // The cursor is relative to the window: screen column 13, row 6 reads as 4, 2.
  EXPECT_EQ(c.WhereX(), 4);
  EXPECT_EQ(c.WhereY(), 2);
}

TEST_F(ConsoleTest, GotoXYClrEolClrScrAndBackspace) {
  Console& c = M().console;
  c.Write("hello world");
  c.GotoXY(6, 1);
  c.ClrEol();
  EXPECT_EQ(RowText(c, 1, 1, 11), "hello      ");
  c.GotoXY(81, 1);  // outside: ignored
  EXPECT_EQ(c.WhereX(), 6);
  // Backspace moves without erasing: from column 6 to 4, where X replaces the second "l" and the
  // "o" stays.
  c.Write("\b\bX");
  EXPECT_EQ(RowText(c, 1, 1, 5), "helXo");
  c.ClrScr();
  EXPECT_EQ(RowText(c, 1, 1, 5), "     ");
  EXPECT_EQ(c.WhereX(), 1);
}

TEST_F(ConsoleTest, SettingTextModeClearsTheScreen) {
  Console& c = M().console;
  c.Window(5, 5, 20, 10);
  c.Write("old");
  ASSERT_TRUE(M().display.SetGraphicsMode(kVGA, 2));
  M().display.SetTextMode();
  EXPECT_EQ(RowText(c, 5, 5, 3), "   ");
  EXPECT_EQ(c.WhereX(), 1);
  EXPECT_EQ(c.WhereY(), 1);
  c.Write("new");
  EXPECT_EQ(RowText(c, 1, 1, 3), "new");  // the window is the whole screen again
}

TEST_F(ConsoleTest, ReadLnTakesKeysWithoutDrawing) {
  Console& c = M().console;
  Keyboard& kb = M().keyboard;
  // The "\b" takes back the X. The whole line, with its closing Enter, is queued before ReadLn
  // runs, since no key arrives later.
  for (uint8_t ch : std::string("abX\bc"))
    kb.Push({ch, 0});
  kb.Push({0, 72});  // extended keys are not text
  kb.Push({13, 0x1C});
  EXPECT_EQ(c.ReadLn(), "abc");
  EXPECT_EQ(RowText(c, 1, 1, 3), "   ");
  EXPECT_EQ(Output(), "");
}

TEST_F(ConsoleTest, BellSoundsTheSpeaker) {
  M().console.Write("\a");
  ASSERT_EQ(M().speaker.Log().size(), 1u);
  EXPECT_GT(M().speaker.Log()[0].ms, 0);
}

// Text on a graphics screen with direct video off, as the BIOS teletype draws it.
struct TeletypeCase {
  int driver, mode, cell, fg;  // fg: the colour yellow text gets
};
class ConsoleTeletype : public MachineTest, public ::testing::WithParamInterface<TeletypeCase> {};

TEST_P(ConsoleTeletype, DrawsGlyphsAtTheCursorCell) {
  const TeletypeCase tc = GetParam();
  Display& d = M().display;
  Console& c = M().console;
  ASSERT_TRUE(d.SetGraphicsMode(tc.driver, tc.mode));
  // The cell height follows from the number of screen lines alone: 200 gives 8, 350 gives 14 and
  // 480 gives 16.
  EXPECT_EQ(Console::GraphicsCellHeight(d.Height()), tc.cell);
  c.DirectVideo() = false;
  c.TextColor(14);
  c.GotoXY(3, 2);
  c.Write("\xA6");  // ж
  const uint8_t* glyph = tc.cell == 8 ? kVgaFont8[0xA6] : tc.cell == 14 ? kVgaFont14[0xA6] : kVgaFont16[0xA6];
  const uint8_t fg = static_cast<uint8_t>(tc.fg);
  int lit = 0;
  for (int y = 0; y < tc.cell; ++y)
    for (int x = 0; x < 8; ++x) {
      // Column 3, row 2 begins 16 pixels from the left and one cell height down, as glyphs are 8
      // pixels wide.
      const uint8_t px = d.Page(0)[(tc.cell + y) * d.Width() + 16 + x];
      // The highest bit of a glyph byte is its leftmost pixel.
      ASSERT_EQ(px, (glyph[y] & (0x80 >> x)) ? fg : 0) << x << "," << y;
      lit += px != 0;
    }
  // Without this count, an empty glyph on an empty screen would pass.
  EXPECT_GT(lit, 0);
}

INSTANTIATE_TEST_SUITE_P(ByScreenHeight, ConsoleTeletype,
                         ::testing::Values(TeletypeCase{kVGA, 0, 8, 14}, TeletypeCase{kCGA, 4, 8, 1},
                                           TeletypeCase{kEGA, 1, 14, 14},
                                           TeletypeCase{kVGA, 2, 16, 14}));

TEST_F(ConsoleTest, DirectVideoKeepsTheGraphicsScreenClean) {
  Display& d = M().display;
  ASSERT_TRUE(d.SetGraphicsMode(kVGA, 2));
  M().console.WriteLn("text");
  // At 640 by 480, 32 lines cover the first two text rows.
  for (int i = 0; i < d.Width() * 32; ++i) ASSERT_EQ(d.Page(0)[i], 0);
}

TEST_F(ConsoleTest, TeletypeScrollMovesThePixelsUp) {
  Display& d = M().display;
  Console& c = M().console;
  ASSERT_TRUE(d.SetGraphicsMode(kEGA, 1));
  c.DirectVideo() = false;
  c.GotoXY(1, 25);
  c.Write("W");
  std::vector<uint8_t> before(d.Page(0) + 24 * 14 * 640, d.Page(0) + 25 * 14 * 640);
  c.WriteLn();
  std::vector<uint8_t> after(d.Page(0) + 23 * 14 * 640, d.Page(0) + 24 * 14 * 640);
  EXPECT_EQ(before, after);
  for (int i = 24 * 14 * 640; i < 350 * 640; ++i) ASSERT_EQ(d.Page(0)[i], 0);
}

TEST(VgaFont, TablesHoldTheCodePage) {
  auto blank = [](const uint8_t* g, int n) {
    for (int i = 0; i < n; ++i)
      if (g[i]) return false;
    return true;
  };
  // The int{} casts give the list one element type; mixed char and int would not compile here.
  for (int ch : {int{'A'}, int{'z'}, int{'0'}, 0x80 /* А */, 0xA6 /* ж */, 0xEF /* я */, 0xF1 /* ё */, 0xB0,
                 0xC5, 0xDB}) {
    EXPECT_FALSE(blank(kVgaFont8[ch], 8)) << ch;
    EXPECT_FALSE(blank(kVgaFont14[ch], 14)) << ch;
    EXPECT_FALSE(blank(kVgaFont16[ch], 16)) << ch;
  }
  EXPECT_TRUE(blank(kVgaFont8[' '], 8));
  EXPECT_TRUE(blank(kVgaFont16[0], 16));
  // The full block is solid in every size.
  for (int r = 0; r < 14; ++r) EXPECT_EQ(kVgaFont14[0xDB][r], 0xFF);
}

}  // namespace
}  // namespace pc::test
