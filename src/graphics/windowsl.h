#pragma once
// Window frames: a window's look and its mouse behaviour. Fills a new window record from
// the creation arguments and the style bits, puts the window on the screen, draws frame,
// title bar, status line, close and size buttons and the two scroll bars, moves scroll-bar
// thumbs, and interprets a press inside a window (close, maximize, restore, dragging by the
// title bar, scroll-bar clicks).
#include <array>
#include <cstdint>
#include <string_view>

#include "graphics/grlayer.h"
#include "graphics/regions.h"
#include "input/mouse.h"
#include "services/shortstr.h"

// Six rows of ten bits, the most significant of the ten at the left.
using ButtonGlyph = std::array<uint16_t, 6>;

inline constexpr ButtonGlyph kGlyphCross{0x186, 0xCC, 0x78, 0x78, 0xCC, 0x186};
inline constexpr ButtonGlyph kGlyphBlank{0, 0, 0, 0, 0, 0};
inline constexpr ButtonGlyph kGlyphTriangleDown{0x1FF, 0xFE, 0x7C, 0x38, 0x10, 0};
inline constexpr ButtonGlyph kGlyphTriangleUp{0x10, 0x38, 0x7C, 0xFE, 0x1FF, 0};
inline constexpr ButtonGlyph kGlyphArrowDown{0x10, 0x10, 0x10, 0x54, 0x38, 0x10};
inline constexpr ButtonGlyph kGlyphArrowUp{0x10, 0x38, 0x54, 0x10, 0x10, 0x10};
inline constexpr ButtonGlyph kGlyphArrowRight{0, 0x4, 0x2, 0x1FF, 0x2, 0x4};
inline constexpr ButtonGlyph kGlyphArrowLeft{0, 0x40, 0x80, 0x1FF, 0x80, 0x40};

// Window colour set: the bytes of the record's colour set.
enum : int { kWcGlyph = 0, kWcFace = 1, kWcFrame = 2, kWcUnused = 3, kWcTitleBar = 4,
             kWcTitleText = 5, kWcLight = 6, kWcDark = 7 };
using WindowColors = std::array<uint8_t, 8>;
inline constexpr WindowColors kWindowColors16{0, 7, 15, 2, 1, 7, 15, 8};
// Two or four colours: a black title bar, whose title (marked text in the highlight
// colour) stays visible.
inline constexpr WindowColors kWindowColorsFew{0, 1, 1, 0, 0, 1, 1, 0};

// Scroll-bar colours; the first arrow is the left or the up one.
enum : int { kScFirstGlyph = 0, kScFirstFace = 1, kScSecondGlyph = 2, kScSecondFace = 3,
             kScThumbGlyph = 4, kScThumbFace = 5, kScTrack = 6, kScSeparator = 7,
             kScLight = 8, kScDark = 9 };
using ScrollColors = std::array<uint8_t, 10>;
inline constexpr ScrollColors kScrollColors16{0, 7, 0, 7, 0, 7, 7, 8, 15, 8};
inline constexpr ScrollColors kScrollColorsFew{0, 1, 0, 1, 0, 1, 1, 1, 1, 0};

// The track's 50 % pattern.
inline constexpr FillPatternType kTrackPattern{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};

// Style bits.
enum : uint32_t {
  kStyleNoFrame = 1,
  kStyleFrame = 2,
  kStyleTitle = 4,
  kStyleClose = 8,
  kStyleScroll = 16,
  kStyleScrollAll = 32,  // scroll bars, close and size buttons
  kStyleSizeable = 64,   // close and size buttons
  kStyleModal = 4096,
  kStyleTransparent = 8192,
};

// Event bits of a press.
enum : uint32_t { kEvScroll = 1, kEvMoved = 2, kEvSized = 4, kEvClose = 8, kEvStack = 32,
                  kEvMaximized = 64, kEvRestored = 128 };
inline constexpr uint32_t kEvDragged = kEvStack | kEvMoved;                    // 34
inline constexpr uint32_t kEvMaximize = kEvMaximized | kEvSized;              // 68
inline constexpr uint32_t kEvRestore = kEvRestored | kEvStack | kEvSized;     // 164

// One scroll bar; its rectangle is relative to the window's top-left corner.
struct ScrollBar {
  void* thumbBack = nullptr;   // track under the thumb, GetImage format
  uint16_t thumbBackSize = 0;
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int16_t minimum = 0, maximum = 0;
  int16_t step = 0;
  int16_t position = 0;
  bool geometrySet = false;
  bool enabled = false;
  bool drawn = false;
  ScrollColors colors{};
};

inline constexpr uint8_t kStatusMax = 120;
inline constexpr uint8_t kTitleArgMax = 120;

// The window record, one per window, owned by the window list.
struct WindowRecord {
  int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;  // outer rectangle in screen pixels
  RegionBlock region;
  ScrollBar* vert = nullptr;
  ScrollBar* hor = nullptr;
  WindowColors colors{};
  bool hasClose = false, hasSize = false, hasTitle = false, hasFrame = false;
  int32_t maximized = 0;
  uint32_t style = 0;
  ViewRect normal;                               // outer rectangle before the last maximize
  std::array<char, kStatusMax + 1> status{};     // length byte, then the text
};

ShortString WindowStatus(const WindowRecord& w);
// The width a status text takes in the status line's font, and the room the status line of
// a window from x1 to x2 (a vertical scroll bar beside it or not) has for it: a longer text
// is cut at the bar's end, so whoever sets one measures it first.
int StatusTextWidth(std::string_view s);
int StatusTextRoom(int x1, int x2, bool vertScroll);
void SetWindowStatus(WindowRecord& w, std::string_view s);  // cut to 120 characters
// The outer width (x2 - x1 + 1) a window of this style needs for its title, centred over
// the window, to stand whole clear of the buttons of its title bar.
int TitleOuterWidth(std::string_view title, uint32_t style);
ViewRect OuterRect(const WindowRecord& w);

// Rubber frame of a drag.
struct RubberFrame {
  ViewRect rect;   // being dragged
  ViewRect drawn;  // last drawn
  bool shown = false;
};

struct WindowsLState {
  int16_t FrameWidth = 4;
  int16_t FrameHeight = 2;  // 3 from the first opening on when GetMaxY >= 200
  int16_t ButtonWidth = 16;
  int16_t ButtonHeight = 18;
  ButtonGlyph CloseGlyph{};  // the close button's glyph; the start puts the cross in
  int16_t TitleFont = 0;     // font role of window titles (a configuration setting)
  RubberFrame rubber;
};

WindowsLState& WindowsL();
// Unit start: the metrics and the close glyph.
void WindowsLStart();

// The outer extent (x2 - x1, y2 - y1) of a framed window with a title, and a status line when
// asked for, whose client area must reach (maxX, maxY): for windows sized to their contents.
void OuterExtentFor(int clientMaxX, int clientMaxY, bool status, int& outerX, int& outerY);

// ButtonHeight by the screen height: 9 at 200 lines, 14 at 350, 18 up to 480, and beyond that
// 18 for every 480 lines (29 at 768).
void SetButtonHeight();

void SetupWindowRecord(int x1, int y1, int x2, int y2, std::string_view title,
                       std::string_view status, bool saveBack, bool contentSaved,
                       uint32_t style, WindowRecord& w);
void OpenFrame(WindowRecord& w);
void RedrawDecorations(WindowRecord& w);
uint32_t WindowPress(WindowRecord& w, const MouseState& ms, int32_t& dx, int32_t& dy);

void DrawBevelButton(int x, int y, int glyphColor, int face, int light, int dark,
                     const ButtonGlyph& glyph);

// Scroll bars.
void SetScrollRange(ScrollBar& b, int minimum, int maximum, int step, int position);
// x1 (or y1) of -1 shifts the bar by x2 (or y2) instead of placing it.
void SetScrollRect(ScrollBar& b, int x1, int y1, int x2, int y2);
void SetDownScroll(ScrollBar* b);   // draws the horizontal bar; viewport on the window
void SetRightScroll(ScrollBar* b);  // the vertical bar
void SetHorScroll(WindowRecord& w);   // draws the bar with its thumb at its position
void SetVertScroll(WindowRecord& w);
void ReWriteHorScroll_(ScrollBar* b, int n);   // n steps right; viewport on the window
void ReWriteVertScroll_(ScrollBar* b, int n);  // n steps up
void SetVertPos(int value, WindowRecord& w);
void SetHorPos(int value, WindowRecord& w);
void SetVertRange(int minimum, int maximum, int step, int position, WindowRecord& w);
void SetHorRange(int minimum, int maximum, int step, int position, WindowRecord& w);
// Thumb places of a position: left edge (horizontal bar), top edge (vertical bar).
int HorThumbX(const ScrollBar& b, int position);
int VertThumbY(const ScrollBar& b, int position);
// The zone of a point on a bar (1, 2, 11, 12), 0 when none; screen coordinates.
int VertScrollZone(const WindowRecord& w, const ScrollBar& b, int x, int y);
int HorScrollZone(const WindowRecord& w, const ScrollBar& b, int x, int y);
// Frees the bars and their thumb images.
void FreeScrollBars(WindowRecord& w);

// Drives a region to a state it had before: showing a hidden region selects it, so a region
// that was only shown is lowered once more.
void ReturnToState(uint8_t state, RegionBlock& r);

// Place and size.
void MoveWindowTo(int x, int y, WindowRecord& w);
void MaximizeFrame(WindowRecord& w);
void RestoreFrame(WindowRecord& w);
