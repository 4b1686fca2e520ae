// Texts of the graphics library: fonts, sizes, user scale, measuring, font files.
#include <fstream>

#include "bgi_fixture.h"

namespace {

// The CP866 letters of the Russian alphabet, capitals then small letters.
std::string RussianLetters() {
  // CP866 splits the small letters: 0x80..0x9F are the capitals, 0xA0..0xAF the first sixteen
  // small letters, 0xE0..0xEF the other sixteen, and 0xF0 and 0xF1 the letter Ё in both cases. The
  // codes between are line-drawing characters and are left out, which gives 66 letters.
  std::string s;
  for (int c = 0x80; c <= 0xAF; ++c) s += static_cast<char>(c);
  for (int c = 0xE0; c <= 0xF1; ++c) s += static_cast<char>(c);
  return s;
}

// Starts at 33 to leave out the space, which has no pixels. The 94 ASCII characters and 66 letters
// make 160 bytes.
std::string Printable() {
  std::string s;
  for (int c = 33; c <= 126; ++c) s += static_cast<char>(c);
  return s + RussianLetters();
}

// A text style to run each style test with. At sizes other than 0 the user scale is set too but
// has no effect.
struct StyleCase {
  int font, size;
  int mx, dx, my, dy;  // user scale, used with size 0
};

// Builds a test name from letters, digits and underscores alone, for example font0_size0_3x2_5x4.
// Two equal rows in the table would give the same name twice, which the test library does not
// accept.
std::string Name(const StyleCase& c) {
  return "font" + std::to_string(c.font) + "_size" + std::to_string(c.size) + "_" +
         std::to_string(c.mx) + "x" + std::to_string(c.dx) + "_" + std::to_string(c.my) + "x" +
         std::to_string(c.dy);
}

const StyleCase kStyles[] = {
    {DefaultFont, 1, 1, 1, 1, 1},   {DefaultFont, 2, 1, 1, 1, 1},
    {DefaultFont, 0, 3, 2, 5, 4},   {TriplexFont, 1, 1, 1, 1, 1},
    {TriplexFont, 4, 1, 1, 1, 1},   {TriplexFont, 0, 49, 100, 81, 100},
    {SmallFont, 4, 1, 1, 1, 1},     {SmallFont, 0, 132, 100, 219, 100},
    {SmallFont, 0, 1, 1, 240, 87},  {TriplexFont, 10, 1, 1, 1, 1},
};

class TextStyleTest : public BgiTest, public ::testing::WithParamInterface<StyleCase> {
 protected:
  void Apply() {
    const StyleCase& c = GetParam();
    // The scale is set for every case, so no case depends on what was in force before. It may come
    // before or after the style; other tests here set it afterwards.
    SetUserCharSize(c.mx, c.dx, c.my, c.dy);
    SetTextStyle(c.font, HorizDir, c.size);
    ASSERT_EQ(GraphResult(), grOk);
  }
};

// OutText moves the pen by exactly TextWidth, and no pixel leaves the text's box
// (one pixel of slack for the stroked fonts, whose strokes may touch the box's edge).
TEST_P(TextStyleTest, WidthIsTheAdvanceAndGlyphsStayInTheBox) {
  Apply();
  const int slack = GetParam().font == DefaultFont ? 0 : 1;
  // The last two texts are slices of the 160 printable bytes: the first 40, from ! to H, and
  // everything from index 90, which is the last four ASCII characters and the 66 Russian letters.
  for (const std::string& s : {std::string("Wg|"), std::string("Ёё Йй Щщ"), Printable().substr(0, 40),
                               Printable().substr(90)}) {
    ClearDevice();
    const int x0 = 20, y0 = 30;
    MoveTo(x0, y0);
    OutText(s);
    const int w = TextWidth(s), h = TextHeight(s);
    EXPECT_EQ(GetX(), x0 + w) << s;
    EXPECT_EQ(GetY(), y0);
    int x1, y1, x2, y2;
    ASSERT_TRUE(Extent(x1, y1, x2, y2)) << s;
    EXPECT_GE(x1, x0 - slack);
    EXPECT_GE(y1, y0 - slack);
    // The box covers x0 to x0 + w - 1. Three characters of the default font at size 1 are 24
    // pixels wide, so they must lie in columns 20 to 43.
    EXPECT_LE(x2, x0 + w - 1 + slack) << s;
    EXPECT_LE(y2, y0 + h - 1 + slack) << s;
    // Two texts drawn one after the other are the same as the two together.
    ClearDevice();
    // This holds only if the pen stops after the first text exactly where the next glyph of the
    // joined text would start, so no fraction of a pixel may be carried from glyph to glyph and
    // lost between calls.
    OutTextXY(x0, y0, s + s);
    const std::vector<uint8_t> together = Screen();
    ClearDevice();
    MoveTo(x0, y0);
    OutText(s);
    OutText(s);
    EXPECT_EQ(Screen(), together) << s;
  }
}

TEST_P(TextStyleTest, HeightIsTheSameForEveryText) {
  Apply();
  // The height comes from the font and scale, not from the characters, so even the empty text has
  // it.
  const int h = TextHeight("A");
  EXPECT_GT(h, 0);
  for (const char* s : {"", "a", "Щ", "gjpqy", "|", "Ёжик"}) EXPECT_EQ(TextHeight(s), h) << s;
}

TEST_P(TextStyleTest, EveryRussianLetterDrawsAGlyph) {
  Apply();
  for (char c : RussianLetters()) {
    // Without clearing, the pixels of the letter before would make an empty glyph look drawn.
    ClearDevice();
    const std::string s(1, c);
    OutTextXY(10, 10, s);
    int x1, y1, x2, y2;
    // The byte is made unsigned before it is widened; where char is signed, 0x80 would otherwise
    // print as -128 instead of 128.
    EXPECT_TRUE(Extent(x1, y1, x2, y2)) << "CP866 " << static_cast<int>(static_cast<uint8_t>(c));
    EXPECT_GT(TextWidth(s), 0);
  }
}

INSTANTIATE_TEST_SUITE_P(Styles, TextStyleTest, ::testing::ValuesIn(kStyles),
                         [](const auto& info) { return Name(info.param); });

TEST_F(BgiTest, BitmapFontSizeNDrawsEightNCells) {
  for (int n = 1; n <= 4; ++n) {
    SetTextStyle(DefaultFont, HorizDir, n);
    // A cell is 8 by 8 pixels times the size: at size 2 three characters measure 48 by 16.
    EXPECT_EQ(TextWidth("abc"), 3 * 8 * n);
    EXPECT_EQ(TextHeight("abc"), 8 * n);
  }
  // Size 2 is size 1 with every pixel doubled.
  SetTextStyle(DefaultFont, HorizDir, 1);
  OutTextXY(0, 0, "Жy");
  // Holds the 16 by 8 pixels of the two glyphs row by row, so pixel (x, y) is at y * 16 + x. At
  // size 2, pixel (5, 3) is compared with index 1 * 16 + 2 = 18, which is pixel (2, 1).
  std::vector<uint8_t> one;
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 16; ++x) one.push_back(Px(x, y));
  ClearDevice();
  SetTextStyle(DefaultFont, HorizDir, 2);
  OutTextXY(0, 0, "Жy");
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) ASSERT_EQ(Px(x, y), one[(y / 2) * 16 + x / 2]) << x << "," << y;
}

TEST_F(BgiTest, UserScaleTwoToOneDoublesWidths) {
  const std::string s = "Проверка ширины: Transport 1234";
  for (int font : {DefaultFont, TriplexFont, SmallFont}) {
    SetTextStyle(font, HorizDir, UserCharSize);
    SetUserCharSize(1, 1, 1, 1);
    const int w1 = TextWidth(s), h1 = TextHeight(s);
    SetUserCharSize(2, 1, 1, 1);
    const int w2 = TextWidth(s);
    // Each glyph's advance is rounded on its own: at most half a pixel each way.
    EXPECT_NEAR(w2, 2 * w1, static_cast<double>(s.size())) << "font " << font;
    EXPECT_EQ(TextHeight(s), h1) << "the vertical scale did not change";
    // The cells of the default font are whole pixels and the scale is a whole number, so nothing
    // is rounded and the width must double exactly.
    if (font == DefaultFont) {
      EXPECT_EQ(w2, 2 * w1);
    }
    SetUserCharSize(1, 1, 2, 1);
    EXPECT_NEAR(TextHeight(s), 2 * h1, 1.0) << "font " << font;
  }
}

TEST_F(BgiTest, UserScaleMattersOnlyAtSizeZero) {
  SetTextStyle(TriplexFont, HorizDir, 4);
  const int w = TextWidth("Scale");
  // The new scale is stored while size 4 is in force and must not show in the width until size 0
  // is chosen below. There it gives three times the 1:1 width, which is more than twice that of
  // size 4.
  SetUserCharSize(3, 1, 3, 1);
  EXPECT_EQ(TextWidth("Scale"), w);
  SetTextStyle(TriplexFont, HorizDir, UserCharSize);
  EXPECT_GT(TextWidth("Scale"), 2 * w);
}

TEST_F(BgiTest, NativeSizesOfTheStrokedFonts) {
  // At 1:1 the triplex capitals are about 22 pixels high, the small font's about 6.
  struct Case {
    int font, lo, hi;
  };
  for (Case c : {Case{TriplexFont, 20, 24}, Case{SmallFont, 5, 7}}) {
    ClearDevice();
    SetTextStyle(c.font, HorizDir, UserCharSize);
    SetUserCharSize(1, 1, 1, 1);
    // These capitals have flat tops and feet and no tails, so the height of the drawn pixels is
    // the height of the capitals.
    OutTextXY(10, 10, "HEIMNT");
    int x1, y1, x2, y2;
    ASSERT_TRUE(Extent(x1, y1, x2, y2));
    // Both edges belong to the drawn area, hence the added 1.
    EXPECT_GE(y2 - y1 + 1, c.lo) << "font " << c.font;
    EXPECT_LE(y2 - y1 + 1, c.hi) << "font " << c.font;
  }
}

TEST_F(BgiTest, LargerSizesAreLarger) {
  for (int font : {DefaultFont, TriplexFont, SmallFont}) {
    int last = 0;
    for (int size = 1; size <= 10; ++size) {
      SetTextStyle(font, HorizDir, size);
      const int w = TextWidth("Мера");
      // Each step in size must widen the text, so two neighbouring sizes may not round to the same
      // width.
      EXPECT_GT(w, last) << "font " << font << " size " << size;
      last = w;
    }
  }
}

TEST_F(BgiTest, JustificationPlacesTheBoxAroundThePoint) {
  SetTextStyle(TriplexFont, HorizDir, 2);
  const std::string s = "Centre";
  const int w = TextWidth(s), h = TextHeight(s);
  SetTextJustify(CenterJust, CenterJust);
  OutTextXY(300, 200, s);
  int x1, y1, x2, y2;
  ASSERT_TRUE(Extent(x1, y1, x2, y2));
  // Half the width is taken in whole pixels. If w were 61, the box would start at 300 - 30 = 270,
  // and the checks would allow columns 269 to 331.
  EXPECT_GE(x1, 300 - w / 2 - 1);
  EXPECT_LE(x2, 300 - w / 2 + w);
  EXPECT_GE(y1, 200 - h / 2 - 1);
  EXPECT_LE(y2, 200 - h / 2 + h);
  ClearDevice();
  SetTextJustify(RightText, BottomText);
  OutTextXY(300, 200, s);
  ASSERT_TRUE(Extent(x1, y1, x2, y2));
  // With right and bottom justification the point is the far corner of the box, so the text lies
  // to its left and above it.
  EXPECT_LE(x2, 300);
  EXPECT_LE(y2, 200);
  EXPECT_GE(x1, 300 - w - 1);
  // Changing the justification must leave the font and size chosen earlier as they were.
  TextSettingsType t;
  GetTextSettings(t);
  EXPECT_EQ(t.horiz, RightText);
  EXPECT_EQ(t.vert, BottomText);
  EXPECT_EQ(t.font, TriplexFont);
  EXPECT_EQ(t.charSize, 2);
  // OutText moves the position only for left-aligned horizontal text.
  MoveTo(100, 100);
  OutText(s);
  // Right justification is still in force here, so the pen stays at 100 although the text is
  // drawn.
  EXPECT_EQ(GetX(), 100);
}

TEST_F(BgiTest, VerticalTextRunsUpwardInsideItsTurnedBox) {
  for (int font : {DefaultFont, TriplexFont}) {
    ClearDevice();
    SetTextStyle(font, VertDir, 2);
    const std::string s = "Вверх";
    const int w = TextWidth(s), h = TextHeight(s);
    OutTextXY(100, 50, s);
    int x1, y1, x2, y2;
    ASSERT_TRUE(Extent(x1, y1, x2, y2));
    // The box is turned but still starts at the given point: h is now its width and w its height,
    // going down from y = 50. For the default font at size 2 the five letters give w = 80 and h =
    // 16, so columns 99 to 116 and rows 49 to 130 are allowed.
    EXPECT_GE(x1, 99);
    EXPECT_LE(x2, 100 + h);
    EXPECT_GE(y1, 49);
    EXPECT_LE(y2, 50 + w);
    EXPECT_GT(y2 - y1, x2 - x1) << "font " << font << ": taller than wide";
  }
}

TEST_F(BgiTest, TextMeasuresWithoutGraphics) {
  // Measuring needs the font and scale but no screen, so it works after closing, while the drawing
  // call at the end is refused.
  CloseGraph();
  SetTextStyle(DefaultFont, HorizDir, 1);
  EXPECT_EQ(TextWidth("abcd"), 32);
  SetTextStyle(TriplexFont, HorizDir, 4);
  EXPECT_GT(TextWidth("abcd"), 0);
  OutTextXY(0, 0, "x");
  EXPECT_EQ(GraphResult(), grNoInitGraph);
}

// ---- font files ----

struct FileFont {
  // A font number and the base name of its file; the tests add the extension.
  int number;
  const char* file;
};
const FileFont kFileFonts[] = {{3, "SANS"}, {4, "GOTH"}, {5, "SCRI"}, {6, "SIMP"},
                               {7, "TSCR"}, {8, "LCOM"}, {9, "EURO"}, {10, "BOLD"}};

class FontFileTest : public BgiTest, public ::testing::WithParamInterface<FileFont> {};

TEST_P(FontFileTest, LoadsFromTheGraphicsPath) {
  const std::string name = std::string(GetParam().file) + ".VRL";
  // The file lies in a folder of its own, and Init names that folder, so loading works only if the
  // path given to InitGraph is used for fonts as well.
  std::filesystem::create_directories(box_.Prog() / "FONTS");
  std::filesystem::copy_file(std::filesystem::path(OPORPLAN_FONT_DIR) / name, box_.Prog() / "FONTS" / name);
  CloseGraph();
  Init(VGA, VGAHi, "P:\\FONTS");
  SetTextStyle(GetParam().number, HorizDir, 4);
  EXPECT_EQ(GraphResult(), grOk);
  TextSettingsType t;
  GetTextSettings(t);
  EXPECT_EQ(t.font, GetParam().number);
  OutTextXY(10, 10, "Шрифт Font");
  int x1, y1, x2, y2;
  ASSERT_TRUE(Extent(x1, y1, x2, y2));
  EXPECT_LE(x2, 10 + TextWidth("Шрифт Font"));
  // Every Russian letter must have a width, which catches a font file that lacks some of them.
  for (char c : RussianLetters()) EXPECT_GT(TextWidth(std::string(1, c)), 0);
}

TEST_P(FontFileTest, MissingFileGivesTheFontErrorAndTheDefaultFont) {
  // No font file has been copied here. The style call falls back to the default font but keeps the
  // size: two characters of 8 pixels at size 2 are 32 wide.
  SetTextStyle(GetParam().number, HorizDir, 2);
  EXPECT_EQ(GraphResult(), grFontNotFound);
  TextSettingsType t;
  GetTextSettings(t);
  EXPECT_EQ(t.font, DefaultFont);
  EXPECT_EQ(TextWidth("ab"), 32) << "the default font at the size asked for";
  EXPECT_EQ(GraphResult(), grOk) << "reading the result cleared it";
}

INSTANTIATE_TEST_SUITE_P(Files, FontFileTest, ::testing::ValuesIn(kFileFonts),
                         [](const auto& info) { return std::string(info.param.file); });

TEST_F(BgiTest, DamagedFontFilesAreRefused) {
  std::ifstream in(std::filesystem::path(OPORPLAN_FONT_DIR) / "GOTH.VRL", std::ios::binary);
  std::vector<char> good((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // The truncated case takes the first 50 bytes, so the file must be longer than that for the case
  // to mean anything.
  ASSERT_GT(good.size(), 100u);
  struct Case {
    const char* what;
    std::vector<char> bytes;
  };
  std::vector<Case> cases = {{"empty", {}}, {"truncated", {good.begin(), good.begin() + 50}}};
  std::vector<char> flipped = good;
  // Exclusive or with a non-zero mask changes the byte whatever it was, so this copy is sure to
  // differ from the good file while keeping its length.
  flipped[3000] ^= 0x40;
  cases.push_back({"one byte changed", flipped});
  // The original bytes are intact here, so the refusal shows that extra data after the end counts
  // as damage.
  std::vector<char> other = good;
  other.push_back(0);
  cases.push_back({"trailing byte", other});
  for (const Case& c : cases) {
    // Opening empties the file of the case before, and the temporary stream is closed at the end
    // of the statement, so SetTextStyle finds exactly these bytes.
    std::ofstream(box_.Prog() / "GOTH.VRL", std::ios::binary).write(c.bytes.data(), static_cast<std::streamsize>(c.bytes.size()));
    SetTextStyle(GothicFont, HorizDir, 1);
    EXPECT_EQ(GraphResult(), grInvalidFont) << c.what;
    TextSettingsType t;
    GetTextSettings(t);
    EXPECT_EQ(t.font, DefaultFont) << c.what;
  }
  // A good file under the name of another font is not that font.
  std::filesystem::copy_file(std::filesystem::path(OPORPLAN_FONT_DIR) / "GOTH.VRL", box_.Prog() / "BOLD.VRL");
  SetTextStyle(BoldFont, HorizDir, 1);
  EXPECT_EQ(GraphResult(), grInvalidFont);
}

TEST_F(BgiTest, FileExtensionFollowsTheSetting) {
  std::filesystem::copy_file(std::filesystem::path(OPORPLAN_FONT_DIR) / "SANS.VRL", box_.Prog() / "SANS.FNT");
  // The extension is given with its dot. The font was copied as SANS.FNT and under no other name,
  // so success proves that the new extension is used.
  SetGraphFileExt(".FNT");
  SetTextStyle(SansSerifFont, HorizDir, 1);
  EXPECT_EQ(GraphResult(), grOk);
}

TEST_F(BgiTest, BadFontNumberGivesItsOwnError) {
  // 11 is one past the last font number, 10. It is refused as a number, with an error different
  // from that of a missing font file.
  SetTextStyle(11, HorizDir, 1);
  EXPECT_EQ(GraphResult(), grInvalidFontNum);
  TextSettingsType t;
  GetTextSettings(t);
  EXPECT_EQ(t.font, DefaultFont);
}

TEST_F(BgiTest, BuiltInFontsNeedNoFiles) {
  for (int f : {TriplexFont, SmallFont}) {
    SetTextStyle(f, HorizDir, 1);
    EXPECT_EQ(GraphResult(), grOk);
  }
  // Registering returns the number of the font found in the data. For bad data it returns the
  // error code instead and also leaves it as the graphics result.
  EXPECT_EQ(RegisterBGIfont(kTriplexFont), TriplexFont);
  EXPECT_EQ(RegisterBGIfont(kSmallFont), SmallFont);
  const uint8_t junk[64] = {1, 2, 3};
  EXPECT_EQ(RegisterBGIfont(junk), grInvalidFont);
  EXPECT_EQ(GraphResult(), grInvalidFont);
}

}  // namespace
