#pragma once
// The graphics library: driver start, viewports, pages, colours, line and fill styles,
// lines, bars, pixels, images and the bitmap and stroked fonts, drawing into the video
// memory of the emulated display. Coordinates are relative to the viewport; texts are
// CP866 bytes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/bgifont.h"
#include "services/shortstr.h"

// Drivers.
enum : int { Detect = 0, CGA = 1, MCGA = 2, EGA = 3, EGA64 = 4, EGAMono = 5, IBM8514 = 6,
             HercMono = 7, ATT400 = 8, VGA = 9, PC3270 = 10, CurrentDriver = -128 };
// Modes.
enum : int { CGAC0 = 0, CGAC1 = 1, CGAC2 = 2, CGAC3 = 3, CGAHi = 4,
             MCGAC0 = 0, MCGAC1 = 1, MCGAC2 = 2, MCGAC3 = 3, MCGAMed = 4, MCGAHi = 5,
             EGALo = 0, EGAHi = 1, VGALo = 0, VGAMed = 1, VGAHi = 2,
             IBM8514Lo = 0, IBM8514Hi = 1 };
// GraphResult codes.
enum : int { grOk = 0, grNoInitGraph = -1, grNotDetected = -2, grFileNotFound = -3,
             grInvalidDriver = -4, grNoLoadMem = -5, grNoScanMem = -6, grNoFloodMem = -7,
             grFontNotFound = -8, grNoFontMem = -9, grInvalidMode = -10, grError = -11,
             grIOerror = -12, grInvalidFont = -13, grInvalidFontNum = -14 };
// Write modes (lines, rectangles) and PutImage operations.
enum : int { CopyPut = 0, XORPut = 1, OrPut = 2, AndPut = 3, NotPut = 4, NormalPut = 0 };
// Line styles and widths.
enum : int { SolidLn = 0, DottedLn = 1, CenterLn = 2, DashedLn = 3, UserBitLn = 4 };
enum : int { NormWidth = 1, ThickWidth = 3 };
// Fill styles.
enum : int { EmptyFill = 0, SolidFill = 1, LineFill = 2, LtSlashFill = 3, SlashFill = 4,
             BkSlashFill = 5, LtBkSlashFill = 6, HatchFill = 7, XHatchFill = 8,
             InterleaveFill = 9, WideDotFill = 10, CloseDotFill = 11, UserFill = 12 };
// Fonts, directions, justification.
enum : int { DefaultFont = 0, TriplexFont = 1, SmallFont = 2, SansSerifFont = 3,
             GothicFont = 4, ScriptFont = 5, SimplexFont = 6, TriplexScrFont = 7,
             ComplexFont = 8, EuropeanFont = 9, BoldFont = 10 };
enum : int { HorizDir = 0, VertDir = 1, UserCharSize = 0 };
// Centring is CenterJust: CenterText is the string helper of strnum.h, and both are global.
enum : int { LeftText = 0, CenterJust = 1, RightText = 2, BottomText = 0, TopText = 2 };
inline constexpr bool ClipOn = true, ClipOff = false;

struct ViewPortType {
  int x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  bool clip = true;
};
using FillPatternType = std::array<uint8_t, 8>;
struct FillSettingsType {
  int pattern = SolidFill, color = 15;
};
struct LineSettingsType {
  int lineStyle = SolidLn;
  uint16_t pattern = 0xFFFF;
  int thickness = NormWidth;
};
struct TextSettingsType {
  int font = DefaultFont, direction = HorizDir, charSize = 1;
  int horiz = LeftText, vert = TopText;
};

// The stroked fonts carried by the program, in the font file format.
extern const uint8_t kTriplexFont[];
extern const std::size_t kTriplexFontSize;
extern const uint8_t kSmallFont[];
extern const std::size_t kSmallFontSize;
// Driver images of the drivers carried by the program.
extern const uint8_t kEgaVgaDriver[];
extern const uint8_t kCgaDriver[];

// A stroked glyph traced at one scale: w x h pixels whose top-left corner is (x, y) from the
// glyph's origin, a byte each (0xFF where the glyph has a pixel), rows of w rounded up to 16.
struct GlyphMask {
  int x = 0, y = 0, w = 0, h = 0;
  uint32_t at = 0;  // its first byte in the font's mask bytes
};

// A stroked font drawn at one scale: the points of every glyph already in pixels, relative
// to the glyph's origin at the top of the font, and the advances; across the text the
// glyphs are drawn from their traced masks.
struct ScaledFont {
  const bgifont::StrokeFont* font = nullptr;
  int charSize = 0, multX = 0, divX = 0, multY = 0, divY = 0;  // the size it was made for
  int height = 1;                       // TextHeight at this scale
  std::array<int, 256> advance{};       // 0 for a glyph the font lacks
  std::array<uint32_t, 257> first{};    // glyph c: points first[c] .. first[c + 1] - 1
  struct Point {
    int32_t x, y;
    bool up;                            // not a point: the pen lifts here
  };
  std::vector<Point> points;
  // How far the points of each glyph reach along the text.
  std::array<int, 256> minX{}, maxX{};
  bool traced = false;                 // the masks below are worked out
  bool masked = false;                 // false: too large for masks, drawn by its strokes
  std::array<GlyphMask, 256> masks{};  // w = 0: the glyph draws nothing
  std::vector<uint8_t> maskBytes;
};

// What the text style draws with, worked out once when the style changes.
struct TextStyleNow {
  bool ready = false;
  ScaledFont* scaled = nullptr;        // nullptr: the bitmap font
  int cellW = 8, cellH = 8;            // the bitmap font's cell
};

struct BgiState {
  bool graphics = false;         // between a successful InitGraph and CloseGraph
  int result = grOk;             // GraphResult; reading clears it
  int driver = 0, mode = 0;
  int maxX = 0, maxY = 0, maxColor = 0, pages = 1;
  std::string path;              // directory of driver and font files, with its backslash
  std::string fileExt = ".VRL";  // extension of driver and font files
  uint16_t driversServed = 0;    // bit n: driver n is registered or loaded
  std::string lastFile;          // driver or font file of the last file error, for its text

  ViewPortType view;
  int cpX = 0, cpY = 0;
  int activePage = 0, visualPage = 0;
  int color = 15, bkColor = 0;
  int writeMode = CopyPut;
  FillSettingsType fill;
  FillPatternType userPattern{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  LineSettingsType line;
  TextSettingsType text;
  int multX = 1, divX = 1, multY = 1, divY = 1;

  // Stroked fonts 1..10 once registered or loaded; registered ones survive CloseGraph.
  std::array<std::unique_ptr<bgifont::StrokeFont>, 11> fonts;
  std::array<bool, 11> fontRegistered{};
  // The scales texts were drawn at lately; emptied whenever a font is replaced or freed.
  std::vector<std::unique_ptr<ScaledFont>> scaled;
  TextStyleNow style;
};

BgiState& Bgi();
// Unit start: a fresh state with the built-in drivers and fonts registered.
void BgiStart();

// Start and end.
void DetectGraph(int& driver, int& mode);
void InitGraph(int& driver, int& mode, std::string_view path);
void CloseGraph();
int GraphResult();
ShortString GraphErrorMsg(int code);
int RegisterBGIdriver(const void* driver);
int RegisterBGIfont(const void* font);
void SetGraphFileExt(std::string_view ext);  // the "FontExt" setting, ".VRL" by default
void GraphDefaults();

// Extent.
int GetMaxX();
int GetMaxY();
int GetMaxColor();

// State.
void SetViewPort(int x1, int y1, int x2, int y2, bool clip);
void GetViewSettings(ViewPortType& v);
void SetActivePage(int page);
void SetVisualPage(int page);
void SetWriteMode(int mode);
void SetColor(int color);
int GetColor();
void SetBkColor(int color);
int GetBkColor();
void SetFillStyle(int pattern, int color);
void SetFillPattern(const FillPatternType& pattern, int color);
void GetFillSettings(FillSettingsType& f);
void GetFillPattern(FillPatternType& p);
void SetLineStyle(int style, uint16_t pattern, int thickness);
void GetLineSettings(LineSettingsType& l);
void MoveTo(int x, int y);
void MoveRel(int dx, int dy);
int GetX();
int GetY();

// Drawing.
void Line(int x1, int y1, int x2, int y2);
void LineTo(int x, int y);
void LineRel(int dx, int dy);
void Rectangle(int x1, int y1, int x2, int y2);
void Bar(int x1, int y1, int x2, int y2);
// Our own: every pixel of the area inside the clip turned over as GetImage followed by
// PutImage with NotPut turns it, without the image between.
void InvertBar(int x1, int y1, int x2, int y2);
void PutPixel(int x, int y, int color);
int GetPixel(int x, int y);
void ClearDevice();
void ClearViewPort();

// Images: two 16-bit words (width - 1, height - 1), then the pixels. ImageSize answers 0
// for an area whose image would pass 65535 bytes; GetImage refuses such an area.
unsigned ImageSize(int x1, int y1, int x2, int y2);
void GetImage(int x1, int y1, int x2, int y2, void* bitmap);
void PutImage(int x, int y, const void* bitmap, int op);

// Text.
void SetTextStyle(int font, int direction, int charSize);
void SetUserCharSize(int multX, int divX, int multY, int divY);
void SetTextJustify(int horiz, int vert);
void GetTextSettings(TextSettingsType& t);
void OutText(std::string_view s);
void OutTextXY(int x, int y, std::string_view s);
int TextWidth(std::string_view s);
int TextHeight(std::string_view s);
