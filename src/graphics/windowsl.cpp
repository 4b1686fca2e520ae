/*
 * Builds, draws and operates framed windows on top of regions: frame, title bar, status bar,
 * scroll bars and buttons, plus moving, maximizing and restoring. SetupWindowRecord clamps the
 * rectangle and turns the style into flags and bars; OpenFrame then brings the region up, has
 * RedrawDecorations paint, and narrows the viewport to the client area. WindowPress sorts a mouse
 * press into an event and itself runs the drag, maximize or restore. The frame and button sizes
 * are shared by all windows through WindowsL(), so they must be set before any layout is computed.
 * Scroll bars hold coordinates relative to the window, whereas the outer, window and client
 * rectangles are in screen coordinates and must shift together.
 */
#include "graphics/windowsl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>
#include <optional>

#include "graphics/graphicspart.h"
#include "platform/machine.h"

namespace {

// Sizes are read afresh at each use, because SetButtonHeight and the opening code may change the
// heights between two calls.
int FW() { return WindowsL().FrameWidth; }
int FH() { return WindowsL().FrameHeight; }
int BW() { return WindowsL().ButtonWidth; }
int BH() { return WindowsL().ButtonHeight; }

// The first byte holds the length. It is read as unsigned so that lengths above 127 stay positive,
// and capped at max so that a bad length cannot read past the field.
ShortString FixedText(const char* p, std::size_t max) {
  const std::size_t n = std::min<std::size_t>(static_cast<uint8_t>(p[0]), max);
  return ShortString(std::string_view(p + 1, n));
}

// Screen coordinates for the drawing that follows.
void WholeScreen() { grSetViewPort(0, 0, GetMaxX(), GetMaxY(), ClipOn); }

// Equal offsets for both corners move the rectangle; different ones resize it.
void Shift(ViewRect& r, int dx1, int dy1, int dx2, int dy2) {
  r.x1 = static_cast<int16_t>(r.x1 + dx1);
  r.y1 = static_cast<int16_t>(r.y1 + dy1);
  r.x2 = static_cast<int16_t>(r.x2 + dx2);
  r.y2 = static_cast<int16_t>(r.y2 + dy2);
}

void ShiftOuter(WindowRecord& w, int dx1, int dy1, int dx2, int dy2) {
  w.x1 = static_cast<int16_t>(w.x1 + dx1);
  w.y1 = static_cast<int16_t>(w.y1 + dy1);
  w.x2 = static_cast<int16_t>(w.x2 + dx2);
  w.y2 = static_cast<int16_t>(w.y2 + dy2);
}

// Gives nullptr when the heap has no room; a window then simply has no such bar, which is why
// users of vert and hor test for null.
ScrollBar* NewScrollBar() {
  void* p = ListGetMem(sizeof(ScrollBar));
  if (p == nullptr) return nullptr;
  auto* b = new (p) ScrollBar{};
  b->colors = GetMaxColor() >= 15 ? kScrollColors16 : kScrollColorsFew;
  return b;
}

// Leaves a null pointer and size 0, the state in which MoveThumb does nothing.
void FreeThumbBack(ScrollBar& b) {
  ListFreeMem(b.thumbBack, b.thumbBackSize);
  b.thumbBack = nullptr;
  b.thumbBackSize = 0;
}

// Saves the screen rectangle (current viewport) as the bar's thumb background.
void SaveThumbBack(ScrollBar& b, int x1, int y1, int x2, int y2) {
  // The old picture goes first, so each early return below leaves the bar without a background
  // rather than with a stale one.
  FreeThumbBack(b);
  const unsigned size = ImageSize(x1, y1, x2, y2);
  // The size must fit the 16-bit thumbBackSize, which is needed again when the block is freed.
  if (size == 0 || size > 0xFFFF) return;
  b.thumbBack = ListGetMem(size);
  if (b.thumbBack == nullptr) return;
  b.thumbBackSize = static_cast<uint16_t>(size);
  GetImage(x1, y1, x2, y2, b.thumbBack);
}

// An image's width and height, each less one, from its first two words.
struct ImageSizeLess1 {
  int w = 0, h = 0;
};
ImageSizeLess1 ImageDims(const void* image) {
  uint16_t d[2];
  std::memcpy(d, image, sizeof d);
  return {d[0], d[1]};
}

// Moves the thumb from its place at position `from` to that of `to`: the thumb's picture
// goes over, the saved track comes back where it was. Viewport on the window.
void MoveThumb(ScrollBar& b, bool horizontal, int from, int to) {
  // Without a saved track there is nothing to put back under the thumb, so it stays where it is.
  if (b.thumbBack == nullptr || from == to) return;
  const auto [wl, hl] = ImageDims(b.thumbBack);
  int ox, oy, nx, ny;
  if (horizontal) {
    ox = HorThumbX(b, from), nx = HorThumbX(b, to);
    oy = ny = b.y2 - BH();
  } else {
    oy = VertThumbY(b, from), ny = VertThumbY(b, to);
    ox = nx = b.x2 - BW() + 1;
  }
  void* thumb = ListGetMem(b.thumbBackSize);
  if (thumb == nullptr) return;
  HideMouse();
  // The order matters when the old and new places overlap: the thumb is copied out first, then the
  // track is repaired, and only then is the new place saved. Saving it earlier would put pixels of
  // the thumb into the background.
  GetImage(ox, oy, ox + wl, oy + hl, thumb);
  PutImage(ox, oy, b.thumbBack, CopyPut);
  GetImage(nx, ny, nx + wl, ny + hl, b.thumbBack);
  PutImage(nx, ny, thumb, CopyPut);
  ShowMouse();
  ListFreeMem(thumb, b.thumbBackSize);
}

// The position n steps on (negative: back), cut to whole steps inside the range; none when
// the thumb cannot move.
std::optional<int> StepTarget(const ScrollBar& b, int n) {
  if (n == 0 || b.step <= 0) return std::nullopt;
  const int pos = b.position;
  // Example with range 1..100, step 10, position 75 and n = 3: 105 is past the end, 25 / 10 allows
  // two whole steps, and the result is 95. From 95 no whole step fits, so the target equals the
  // position and none is returned.
  long wanted = pos + static_cast<long>(n) * b.step;
  if (wanted > b.maximum) {
    if (pos >= b.maximum) return std::nullopt;
    wanted = pos + static_cast<long>((b.maximum - pos) / b.step) * b.step;
  } else if (wanted < b.minimum) {
    if (pos <= b.minimum) return std::nullopt;
    wanted = pos - static_cast<long>((pos - b.minimum) / b.step) * b.step;
  }
  if (wanted == pos) return std::nullopt;
  return static_cast<int>(wanted);
}

// Drawn in XOR mode, so a second call with the same rectangle erases the first. Calls must
// therefore come in pairs. The write mode ends as CopyPut, whatever it was before.
void Rubber(const ViewRect& r) {
  grSetWriteMode(XORPut);
  SetColor(GetMaxColor());
  HideMouse();
  Rectangle(r.x1, r.y1, r.x2, r.y2);
  ShowMouse();
  grSetWriteMode(CopyPut);
}

void Drag(WindowRecord& w, const MouseState& ms) {
  RubberFrame& rf = WindowsL().rubber;
  // The press point is the anchor for the whole drag; the window itself stays put until the button
  // is released.
  const int px = ms.x, py = ms.y;
  ViewRect view;
  GetViewRect(view);
  const ViewRect client = w.region.clientRect;
  grPushState();
  rf.rect = rf.drawn = OuterRect(w);
  Rubber(rf.drawn);
  rf.shown = true;
  MouseState m = GetMouseState();
  while (m.left) {
    // Each frame starts from the window's unmoved rectangle plus the total mouse travel, so
    // nothing accumulates. A press at (100, 50) with the mouse now at (130, 45) shifts the frame
    // by 30 and -5.
    ViewRect r = OuterRect(w);
    Shift(r, m.x - px, m.y - py, m.x - px, m.y - py);
    rf.rect = r;
    // A frame that would leave the viewport is not drawn; the last one that fitted stays visible
    // while rf.rect goes on following the mouse.
    if (r.x1 >= 0 && r.y1 >= 0 && r.x2 <= grViewMaxX() - 1 && r.y2 <= grViewMaxY() - 1 &&
        !(r == rf.drawn)) {
      Rubber(rf.drawn);
      rf.drawn = r;
      Rubber(rf.drawn);
    }
    // Lets the frame be seen and the host's mouse events in while the button is held.
    pc::PC().Delay(1);
    m = GetMouseState();
  }
  // Erases the last frame before the saved settings return and the window moves, so no XOR lines
  // are left on the screen.
  Rubber(rf.drawn);
  rf.shown = false;
  grPopState();
  // Uses the mouse's final place, not the last frame drawn. MoveWindowTo clamps it to the screen,
  // and a press without travel moves nothing.
  if (m.x != px || m.y != py) MoveWindowTo(w.x1 + (m.x - px), w.y1 + (m.y - py), w);
  // A viewport that was not this window's client area is put back. If it was, the old rectangle no
  // longer fits the moved window and must not be applied.
  if (!(view == client)) SetViewRect(view);
}

// Hidden, changed by the four edge offsets, brought back: what maximize and restore share.
void Resize(WindowRecord& w, const ViewRect& to) {
  RegionBlock& r = w.region;
  // Remembered before hiding, since ReturnToState needs the state the window had.
  const uint8_t state = r.state;
  SetRegionState(kRegionHidden, r);
  // The offsets must be taken before windowRect is overwritten; the outer and client rectangles
  // are then changed by the same amounts.
  const int dx1 = to.x1 - r.windowRect.x1, dy1 = to.y1 - r.windowRect.y1;
  const int dx2 = to.x2 - r.windowRect.x2, dy2 = to.y2 - r.windowRect.y2;
  r.windowRect = to;
  ShiftOuter(w, dx1, dy1, dx2, dy2);
  Shift(r.clientRect, dx1, dy1, dx2, dy2);
  // Bars are relative to the top-left corner: they follow the right and bottom edges as
  // they move against it.
  const int rx = dx2 - dx1, ry = dy2 - dy1;
  if (w.vert != nullptr) {
    w.vert->x1 = static_cast<int16_t>(w.vert->x1 + rx);
    w.vert->x2 = static_cast<int16_t>(w.vert->x2 + rx);
    w.vert->y2 = static_cast<int16_t>(w.vert->y2 + ry);
  }
  if (w.hor != nullptr) {
    w.hor->y1 = static_cast<int16_t>(w.hor->y1 + ry);
    w.hor->y2 = static_cast<int16_t>(w.hor->y2 + ry);
    w.hor->x2 = static_cast<int16_t>(w.hor->x2 + rx);
  }
  // A window that cannot repaint itself would get its old, smaller picture back over the
  // new size: it comes back cleared, with its decorations drawn again.
  const bool paints = r.painterCount > 0 && r.paint[0] != nullptr;
  if (!paints) {
    if (r.contentImage != 0) FreeImage(r.contentImage);
    r.contentSaved = false;
  }
  ReturnToState(state, r);
  // RedrawDecorations changes the viewport, so it is set to the client area again afterwards.
  if (!paints && r.state >= kRegionShown) {
    SetViewRect(r.windowRect);
    RedrawDecorations(w);
    SetViewRect(r.clientRect);
  }
}

}  // namespace

WindowsLState& WindowsL() { return Current<GraphicsPart>().windowsL; }

void WindowsLStart() { WindowsL().CloseGlyph = kGlyphCross; }

void SetButtonHeight() {
  const int maxY = GetMaxY();
  // Beyond 480 lines the text of title and status bars is scaled up: the bars grow in
  // proportion to the screen.
  const int tall = (18 * (maxY + 1) + 240) / 480;
  WindowsL().ButtonHeight = static_cast<int16_t>(maxY == 199 ? 9 : maxY == 349 ? 14 : maxY <= 479 ? 18 : tall);
}

void OuterExtentFor(int clientMaxX, int clientMaxY, bool status, int& outerX, int& outerY) {
  SetButtonHeight();
  // Opening a window sets the frame height to 3 on screens of 200 lines or more, so the extent
  // counts at least that much even before the first window opens.
  const int fh = GetMaxY() >= 200 ? std::max<int>(FH(), 3) : FH();
  // Adds back what the decorations take from a titled window without scroll bars. With a frame of
  // 3 by 3 and 18-line buttons, a client maximum of (99, 49) with status gives 99 + 6 + 3 = 108
  // and 49 + 6 + 18 + 4 + 19 = 96.
  outerX = clientMaxX + 2 * FW() + 3;
  outerY = clientMaxY + 2 * fh + BH() + 4 + (status ? BH() + 1 : 0);
}

ShortString WindowStatus(const WindowRecord& w) { return FixedText(w.status.data(), kStatusMax); }

namespace {

// The status text's font and its left margin in the bar.
constexpr int kStatusFont = 2, kStatusTextX = 9;

}  // namespace

// Measures with the same font and size RedrawDecorations uses for the status, then restores the
// caller's settings. Both places must change together.
int StatusTextWidth(std::string_view s) {
  GraphicsState saved;
  grGetState(saved);
  grSetTextStyle(kStatusFont, HorizDir, 0);
  const int width = grTextWidth(s);
  grRestoreState(&saved);
  return width;
}

int StatusTextRoom(int x1, int x2, bool vertScroll) {
  // These edges repeat the bar's left and right in RedrawDecorations. For x1 = 0, x2 = 639, a
  // frame 3 wide and no vertical bar, the room is 635 - 4 - 9 - 2 = 620. A very narrow window can
  // give a negative result.
  const int left = x1 + FW() + 1;
  const int right = x2 - FW() - 1 - (vertScroll ? BW() : 0);
  return right - left - kStatusTextX - 2;  // a glyph's reach past its advance
}

void SetWindowStatus(WindowRecord& w, std::string_view s) {
  const std::size_t n = std::min<std::size_t>(s.size(), kStatusMax);
  // Clearing the whole field first leaves no tail of a longer earlier text behind the new one.
  w.status.fill(0);
  w.status[0] = static_cast<char>(n);
  std::memcpy(w.status.data() + 1, s.data(), n);
}

ViewRect OuterRect(const WindowRecord& w) { return ViewRect{w.x1, w.y1, w.x2, w.y2}; }

// ---- Record ----

void SetScrollRange(ScrollBar& b, int minimum, int maximum, int step, int position) {
  // The order keeps the position in range even for reversed limits: minimum 10, maximum 5,
  // position 3 becomes position 10, then minimum 5, then position 5.
  if (position < minimum) position = minimum;
  if (maximum < minimum) minimum = maximum;
  b.minimum = static_cast<int16_t>(minimum);
  b.maximum = static_cast<int16_t>(maximum);
  // The step never exceeds the width of the range, so 1..5 with step 10 gets step 4. An empty
  // range gets step 0, which StepTarget and the position setters take as "cannot move".
  b.step = static_cast<int16_t>(std::min(std::abs(maximum - minimum), step));
  b.position = static_cast<int16_t>(std::min(maximum, position));
  b.enabled = true;
}

void SetScrollRect(ScrollBar& b, int x1, int y1, int x2, int y2) {
  // A first coordinate of -1 makes the second an offset for both edges, so (-1, 5) shifts the bar
  // by 5. The two axes are decided separately.
  if (x1 == -1) {
    b.x1 = static_cast<int16_t>(b.x1 + x2);
    b.x2 = static_cast<int16_t>(b.x2 + x2);
  } else {
    b.x1 = static_cast<int16_t>(x1);
    b.x2 = static_cast<int16_t>(x2);
  }
  if (y1 == -1) {
    b.y1 = static_cast<int16_t>(b.y1 + y2);
    b.y2 = static_cast<int16_t>(b.y2 + y2);
  } else {
    b.y1 = static_cast<int16_t>(y1);
    b.y2 = static_cast<int16_t>(y2);
  }
  b.geometrySet = true;
}

void FreeScrollBars(WindowRecord& w) {
  for (ScrollBar** b : {&w.vert, &w.hor}) {
    if (*b == nullptr) continue;
    // The picture goes before the bar, which holds the only pointer to it. The bar pointer is then
    // cleared, so a repeated call finds nothing to free.
    FreeThumbBack(**b);
    ListFreeMem(*b, sizeof(ScrollBar));
    *b = nullptr;
  }
}

namespace {

struct StyleParts {
  bool close = false, size = false, title = false, frame = false, bars = false;
};

// The last style bit set decides the frame and its buttons; any bit of scroll bars gives them.
StyleParts PartsOfStyle(uint32_t style) {
  StyleParts p;
  for (uint32_t bit = kStyleNoFrame; bit <= kStyleSizeable; bit <<= 1) {
    if ((style & bit) == 0) continue;
    // Only the bars survive the reset, so a scroll style combined with a higher frame style keeps
    // its bars but takes its buttons from the higher one.
    const bool bars = p.bars;
    p = StyleParts{};
    p.bars = bars;
    switch (bit) {
      case kStyleNoFrame: break;
      case kStyleFrame: p.frame = true; break;
      case kStyleTitle: p.frame = p.title = true; break;
      case kStyleClose: p.frame = p.title = p.close = true; break;
      case kStyleScroll: p.frame = p.title = p.bars = true; break;
      case kStyleScrollAll: p.frame = p.title = p.close = p.size = p.bars = true; break;
      case kStyleSizeable: p.frame = p.title = p.close = p.size = true; break;
    }
  }
  return p;
}

// The blank between a title and the buttons beside it.
constexpr int kTitleGap = 4;

}  // namespace

int TitleOuterWidth(std::string_view title, uint32_t style) {
  const StyleParts parts = PartsOfStyle(style);
  if (!parts.title) return 0;
  GraphicsState saved;
  grGetState(saved);
  grSetTextStyle(WindowsL().TitleFont, HorizDir, 1);
  const int width = grTextWidth(title);
  grRestoreState(&saved);
  // RedrawDecorations starts the title at ((x2 - x1) - 4 - width) / 2 inside the frame: its
  // start must clear the close button, its end the size buttons or the frame.
  const int close = parts.close ? BW() : 0, size = parts.size ? 2 * BW() : 0;
  // The two terms are the start and end conditions solved for the window's extent; the larger one
  // rules. With a frame 3 wide, buttons 18 wide, close and size buttons and a title of 100 pixels:
  // max(4 + 44, 12 + 80) = 92, so outer is 192.
  const int outer = width + std::max(4 + 2 * (close + kTitleGap), 4 * FW() + 2 * (size + kTitleGap));
  return outer + 1;
}

void SetupWindowRecord(int x1, int y1, int x2, int y2, std::string_view title,
                       std::string_view status, bool saveBack, bool contentSaved,
                       uint32_t style, WindowRecord& w) {
  title = title.substr(0, std::min<std::size_t>(title.size(), kTitleArgMax));
  status = status.substr(0, std::min<std::size_t>(status.size(), kTitleArgMax));
  // Must come before the bars are placed, because their rectangles are computed from the button
  // height of the present screen mode.
  SetButtonHeight();
  // The bars below are placed with the frame height the opening will use.
  if (GetMaxY() >= 200) WindowsL().FrameHeight = 3;
  const ViewRect& s = GrLayer().ScreenRect;
  w.x1 = static_cast<int16_t>(std::max<int>(x1, s.x1));
  w.y1 = static_cast<int16_t>(std::max<int>(y1, s.y1));
  w.x2 = static_cast<int16_t>(std::min<int>(x2, s.x2));
  w.y2 = static_cast<int16_t>(std::min<int>(y2, s.y2));
  // Gives RestoreFrame a valid rectangle even before the first maximize.
  w.normal = OuterRect(w);
  // The pointers are overwritten, not freed: a record that already owns bars must go through
  // FreeScrollBars first.
  w.vert = w.hor = nullptr;
  InitRegion(w.x1, w.y1, w.x2, w.y2, saveBack, contentSaved, w.region);
  SetRegionTitle(w.region, title);
  SetWindowStatus(w, status);
  w.maximized = 0;
  w.colors = GetMaxColor() >= 15 ? kWindowColors16 : kWindowColorsFew;

  const StyleParts parts = PartsOfStyle(style);
  w.hasClose = parts.close;
  w.hasSize = parts.size;
  w.hasTitle = parts.title;
  w.hasFrame = parts.frame;
  if (parts.bars) {
    const int ww = w.x2 - w.x1, hh = w.y2 - w.y1;
    w.hor = NewScrollBar();
    if (w.hor != nullptr) {
      SetScrollRange(*w.hor, 1, 100, 1, 1);
      // Both bars count from the window's top-left corner. The horizontal one runs on below the
      // vertical one, whose lower end meets its top edge, so the corner belongs to the horizontal
      // bar's rectangle.
      SetScrollRect(*w.hor, FW() + 1, hh - FH() - BH() - 1, ww - FW() - 1, hh - FH() - 1);
    }
    w.vert = NewScrollBar();
    if (w.vert != nullptr) {
      SetScrollRange(*w.vert, 1, 70, 1, 1);
      SetScrollRect(*w.vert, ww - FW() - BW() - 1, FH() + BH() + 2, ww - FW() - 1,
                    hh - FH() - BH() - 1);
    }
  }
  w.style = style;
}

// ---- Drawing ----

void DrawBevelButton(int x, int y, int g, int face, int light, int dark,
                     const ButtonGlyph& glyph) {
  SetButtonHeight();
  const int bw = BW(), bh = BH();
  const int maxY = GetMaxY();
  // k stands for the screen height and sets the bevel: with 200 lines the button has only 9 rows,
  // so the top and bottom edges are one line thick instead of two.
  const int k = maxY == 199 ? 0 : maxY == 349 ? 1 : 2;
  SetFillStyle(SolidFill, face);
  grBar(x, y, x + bw - 1, y + bh - 1);
  SetColor(light);
  grLine(x, y, x + bw - 1, y);
  grLine(x, y, x, y + bh - 1);
  grLine(x + 1, y, x + 1, y + bh - 1);
  if (k > 0) grLine(x, y + 1, x + bw - 1, y + 1);
  SetColor(dark);
  const int top = k > 0 ? y + 1 : y;
  grLine(x + bw - 1, top, x + bw - 1, y + bh - 1);
  grLine(x + bw - 2, top + 1, x + bw - 2, y + bh - 1);
  grLine(x + 1, y + bh - 1, x + bw - 1, y + bh - 1);
  if (k > 0) grLine(x + 2, y + bh - 2, x + bw - 1, y + bh - 2);
  // The first of six glyph rows: in a button of 18 rows, starting at 6 leaves six rows free above
  // and six below.
  const int d = k == 0 ? 2 : k == 1 ? 4 : 6;
  // Bit 9 is the leftmost of ten columns: j = 1 tests bit 9 and paints x + 3, j = 10 tests bit 0
  // and paints x + 12.
  for (int r = 0; r < 6; ++r)
    for (int j = 1; j <= 10; ++j)
      if ((glyph[r] >> (10 - j)) & 1) PutPixel(x + 2 + j, y + d + r, g);
}

int HorThumbX(const ScrollBar& b, int p) {
  const int range = b.maximum - b.minimum == 0 ? 1 : b.maximum - b.minimum;
  // Four button widths come off: two arrows, the thumb, and the corner under the vertical bar.
  // With x1 = 4, x2 = 604, buttons 18 wide and range 1..100, position 50 gives 528 * 49 / 99 =
  // 261, so x is 4 + 18 + 261 = 283.
  const long span = (b.x2 - b.x1) - 4 * BW();
  return b.x1 + BW() + static_cast<int>(span * (p - b.minimum) / range);
}

int VertThumbY(const ScrollBar& b, int p) {
  const int range = b.maximum - b.minimum == 0 ? 1 : b.maximum - b.minimum;
  // Only the two arrows and the thumb come off here, and the result is rounded, not cut. With y1 =
  // 23, y2 = 222, 18-line buttons and range 1..70, position 35 gives 146 * 34 / 69 = 71.94, so y
  // is 23 + 18 + 72 = 113.
  const double span = (b.y2 - b.y1 + 1) - 3 * BH();
  return b.y1 + BH() + static_cast<int>(std::lround(span * (p - b.minimum) / range));
}

void SetDownScroll(ScrollBar* b) {
  if (b == nullptr || !b->enabled || !b->geometrySet) return;
  const int bw = BW(), bh = BH();
  const ScrollColors& c = b->colors;
  // Lets the stepping functions act on the bar, and makes a later range change redraw it.
  b->drawn = true;
  SetFillPattern(kTrackPattern, c[kScTrack]);
  grBar(b->x1, b->y2 - bh - 1, b->x2, b->y2);
  // Must come after the track is painted and before the thumb covers it, or moving the thumb would
  // leave a copy of it behind.
  SaveThumbBack(*b, b->x1 + bw + 1, b->y2 - bh, b->x1 + 2 * bw + 1, b->y2 - 1);
  DrawBevelButton(b->x1, b->y2 - bh, c[kScFirstGlyph], c[kScFirstFace], c[kScLight],
                  c[kScDark], kGlyphArrowLeft);
  DrawBevelButton(b->x1 + bw + 1, b->y2 - bh, c[kScThumbGlyph], c[kScThumbFace], c[kScLight],
                  c[kScDark], kGlyphBlank);
  // The right arrow stops a button's width short of x2, leaving the corner free; HorScrollZone
  // uses the same limits.
  DrawBevelButton(b->x2 - 2 * bw, b->y2 - bh, c[kScSecondGlyph], c[kScSecondFace],
                  c[kScLight], c[kScDark], kGlyphArrowRight);
  SetColor(c[kScSeparator]);
  grLine(b->x1, b->y2 - bh - 1, b->x2, b->y2 - bh - 1);
}

void SetRightScroll(ScrollBar* b) {
  if (b == nullptr || !b->enabled || !b->geometrySet) return;
  const int bw = BW(), bh = BH();
  const ScrollColors& c = b->colors;
  b->drawn = true;
  SetFillPattern(kTrackPattern, c[kScTrack]);
  grBar(b->x2 - bw + 1, b->y1, b->x2, b->y2);
  DrawBevelButton(b->x2 - bw + 1, b->y1, c[kScFirstGlyph], c[kScFirstFace], c[kScLight],
                  c[kScDark], kGlyphArrowUp);
  SaveThumbBack(*b, b->x2 - bw + 1, b->y1 + bh, b->x2, b->y1 + 2 * bh - 1);
  DrawBevelButton(b->x2 - bw + 1, b->y1 + bh, c[kScThumbGlyph], c[kScThumbFace], c[kScLight],
                  c[kScDark], kGlyphBlank);
  DrawBevelButton(b->x2 - bw + 1, b->y2 - bh + 1, c[kScSecondGlyph], c[kScSecondFace],
                  c[kScLight], c[kScDark], kGlyphArrowDown);
  SetColor(c[kScSeparator]);
  grLine(b->x2 - bw - 1, b->y1, b->x2 - bw - 1, b->y2);
  grLine(b->x2 - bw, b->y1, b->x2 - bw, b->y2);
}

void SetHorScroll(WindowRecord& w) {
  ScrollBar* b = w.hor;
  if (b == nullptr) return;
  GraphicsState* saved = nullptr;
  grSaveState(saved);
  // The bar's coordinates count from the window rectangle, so the viewport must be there for
  // drawing and for MoveThumb.
  SetViewRect(w.region.windowRect);
  SetDownScroll(b);
  // A fresh bar has its thumb at the minimum's place, so it is then carried to the real position.
  // A disabled bar that was never drawn is left alone.
  if (b->drawn && b->position != b->minimum) MoveThumb(*b, true, b->minimum, b->position);
  grDropState(saved);
}

void SetVertScroll(WindowRecord& w) {
  ScrollBar* b = w.vert;
  if (b == nullptr) return;
  GraphicsState* saved = nullptr;
  grSaveState(saved);
  SetViewRect(w.region.windowRect);
  SetRightScroll(b);
  if (b->drawn && b->position != b->minimum) MoveThumb(*b, false, b->minimum, b->position);
  grDropState(saved);
}

// Positive n moves right. The viewport must already be on the window rectangle, as SetHorPos
// arranges.
void ReWriteHorScroll_(ScrollBar* b, int n) {
  if (b == nullptr || !b->drawn) return;
  const std::optional<int> target = StepTarget(*b, n);
  if (!target) return;
  MoveThumb(*b, true, b->position, *target);
  b->position = static_cast<int16_t>(*target);
}

void ReWriteVertScroll_(ScrollBar* b, int n) {
  if (b == nullptr || !b->drawn) return;
  // The sign is turned: here positive n moves up, towards the minimum.
  const std::optional<int> target = StepTarget(*b, -n);
  if (!target) return;
  MoveThumb(*b, false, b->position, *target);
  b->position = static_cast<int16_t>(*target);
}

void SetHorPos(int value, WindowRecord& w) {
  ScrollBar* b = w.hor;
  if (b == nullptr || b->step <= 0) return;
  GraphicsState* saved = nullptr;
  grSaveState(saved);
  SetViewRect(w.region.windowRect);
  // Only whole steps are taken, so a value between steps is not quite reached: from 1 to 10 with
  // step 4 gives two steps and ends at 9.
  ReWriteHorScroll_(b, (value - b->position) / b->step);
  grDropState(saved);
}

void SetVertPos(int value, WindowRecord& w) {
  ScrollBar* b = w.vert;
  if (b == nullptr || b->step <= 0) return;
  GraphicsState* saved = nullptr;
  grSaveState(saved);
  SetViewRect(w.region.windowRect);
  // Current minus wanted, to match the upward count of ReWriteVertScroll_: from 40 to 55 with step
  // 5 gives -3, which becomes three steps down.
  ReWriteVertScroll_(b, (b->position - value) / b->step);
  grDropState(saved);
}

void SetHorRange(int minimum, int maximum, int step, int position, WindowRecord& w) {
  if (w.hor == nullptr) return;
  SetScrollRange(*w.hor, minimum, maximum, step, position);
  // A bar not yet drawn only takes the new numbers; they show when the decorations are painted. A
  // drawn one is repainted whole, since the old thumb place no longer fits the range.
  if (w.hor->drawn) {
    HideMouse();
    SetHorScroll(w);
    ShowMouse();
  }
}

void SetVertRange(int minimum, int maximum, int step, int position, WindowRecord& w) {
  if (w.vert == nullptr) return;
  SetScrollRange(*w.vert, minimum, maximum, step, position);
  if (w.vert->drawn) {
    HideMouse();
    SetVertScroll(w);
    ShowMouse();
  }
}

void RedrawDecorations(WindowRecord& w) {
  RegionBlock& r = w.region;
  HideMouse();
  SetLineStyle(SolidLn, 0, NormWidth);
  int16_t fc = 0;
  grAdjustColor(fc, w.colors[kWcFrame]);
  if (w.hasFrame) {
    SetViewRect(r.windowRect);
    const int ww = r.windowRect.x2 - r.windowRect.x1, hh = r.windowRect.y2 - r.windowRect.y1;
    SetFillStyle(SolidFill, GrLayer().ClearColor);
    grBar(1, 1, ww - 1, FH() - 1);
    grBar(1, 1, FW() - 1, hh - 1);
    grBar(ww - FW() + 1, 1, ww - 1, hh - 1);
    grBar(1, hh - FH() - 1, ww - 1, hh - 1);
    SetColor(fc);
    Rectangle(0, 0, ww, hh);
    Rectangle(FW(), FH(), ww - FW(), hh - FH());
    const ViewRect in{static_cast<int16_t>(r.windowRect.x1 + FW() + 1),
                      static_cast<int16_t>(r.windowRect.y1 + FH() + 1),
                      static_cast<int16_t>(r.windowRect.x2 - FW() - 1),
                      static_cast<int16_t>(r.windowRect.y2 - FH() - 1)};
    // For a framed window the viewport stays inside the frame on return. OpenFrame reads it from
    // there, and other callers must set the client area themselves, as Resize does.
    SetViewRect(in);
    // The text window counts 8-pixel cells from 1, and the left and top edges round up to a whole
    // cell: pixel 4 gives (4 + 7) / 8 + 1 = 2, the cell that starts at pixel 8.
    pc::PC().console.Window((in.x1 + 7) / 8 + 1, (in.y1 + 7) / 8 + 1, (in.x2 + 7) / 8,
                            (in.y2 + 7) / 8);
    const int iw = in.x2 - in.x1, ih = in.y2 - in.y1;
    SetFillStyle(SolidFill, w.colors[kWcTitleBar]);
    grBar(1, 0, iw, BH());
    SetColor(GrLayer().ClearColor);
    Rectangle(0, BH() + 1, iw, ih);
    SetColor(fc);
    grLine(0, BH(), iw - 1, BH());
  }
  if (w.hasTitle) {
    const ShortString title = RegionTitle(r);
    grSetTextStyle(WindowsL().TitleFont, HorizDir, 1);
    const uint16_t x = static_cast<uint16_t>((r.windowRect.x2 - r.windowRect.x1) - 4 -
                                             grTextWidth(title)) / 2;
    const uint16_t y = static_cast<uint16_t>(BH() - std::lround(grTextHeight(title))) / 2;
    SetColor(w.colors[kWcTitleText]);
    grOutTextXY(x, y, title);
  }
  SetHorScroll(w);
  SetVertScroll(w);
  const ShortString status = WindowStatus(w);
  if (!status.empty()) {
    GraphicsState* saved = nullptr;
    grSaveState(saved);
    WholeScreen();
    const int left = w.x1 + FW() + 1;
    int top = w.y2 - FH() - BH() - 1;
    // The status bar sits on top of the horizontal scroll bar when there is one, otherwise
    // directly on the frame.
    if (w.hor != nullptr) top -= BH();
    const int bottom = top + BH();
    int right = w.x2 - FW() - 1;
    if (w.vert != nullptr) right -= BW();
    int16_t c = 0;
    grAdjustColor(c, 7);
    SetFillStyle(SolidFill, c);
    // A text longer than the bar (a narrow screen) ends at the bar's right edge.
    grSetViewPort(left, 0, right, GetMaxY(), ClipOn);
    grBar(0, top, right - left, bottom);
    // The letters reach below the bar into the frame (its line, on tall screens its band too):
    // a bar drawn alone (frame off) puts the frame under it back as the frame draws it, so
    // the text before leaves no trace there.
    if (w.hor == nullptr && PartsOfStyle(w.style).frame) {
      SetFillStyle(SolidFill, GrLayer().ClearColor);
      grBar(0, bottom + 2, right - left, w.y2 - 1);
      SetColor(fc);
      grLine(0, bottom + 1, right - left, bottom + 1);
      grLine(0, w.y2, right - left, w.y2);
    }
    grSetTextStyle(kStatusFont, HorizDir, 0);
    grAdjustColor(c, 9);
    // With few colours both adjust to the brightest: the text goes black on the bar.
    SetColor(GetMaxColor() < 15 ? 0 : c);
    grOutTextXY(kStatusTextX, top + (BH() - static_cast<int>(std::lround(grTextHeight(status)))) / 2, status);
    grDropState(saved);
  }
  if (w.hasClose || w.hasSize) {
    GraphicsState* saved = nullptr;
    grSaveState(saved);
    WholeScreen();
    const WindowColors& c = w.colors;
    if (w.hasClose)
      DrawBevelButton(w.x1 + FW() + 1, w.y1 + FH() + 1, c[kWcGlyph], c[kWcFace], c[kWcLight],
                      c[kWcDark], WindowsL().CloseGlyph);
    if (w.hasSize) {
      // The left button, pointing down, restores; the right one, pointing up, maximizes.
      // WindowPress tests for them in these places.
      const int x = w.x2 - 2 * BW() - FW();
      DrawBevelButton(x, w.y1 + FH() + 1, c[kWcGlyph], c[kWcFace], c[kWcLight], c[kWcDark],
                      kGlyphTriangleDown);
      DrawBevelButton(x + BW() + 1, w.y1 + FH() + 1, c[kWcGlyph], c[kWcFace], c[kWcLight],
                      c[kWcDark], kGlyphTriangleUp);
    }
    grDropState(saved);
  }
  ShowMouse();
}

void OpenFrame(WindowRecord& w) {
  RegionBlock& r = w.region;
  SetButtonHeight();
  if (GetMaxY() >= 200) WindowsL().FrameHeight = 3;
  // A region that is already selected is only shown again; in any other state it goes through
  // OpenRegion.
  if (r.state == kRegionSelected)
    ShowRegion(r, false);
  else
    OpenRegion(r);
  RedrawDecorations(w);
  ViewRect v;
  GetViewRect(v);
  if (w.hasTitle) {
    v.x1 = static_cast<int16_t>(v.x1 + 1);
    // Skips the title bar's rows and the line under it; the column skipped above is that line's
    // left side.
    v.y1 = static_cast<int16_t>(v.y1 + BH() + 2);
  }
  if (w.hor != nullptr) v.y2 = static_cast<int16_t>(v.y2 - BH());
  if (w.vert != nullptr) v.x2 = static_cast<int16_t>(v.x2 - (BW() + 1));
  if (!WindowStatus(w).empty()) v.y2 = static_cast<int16_t>(v.y2 - (BH() + 1));
  SetViewRect(v);
  pc::PC().console.Window((v.x1 + 7) / 8 + 1, (v.y1 + 7) / 8 + 1, (v.x2 + 7) / 8 - 1,
                          (v.y2 + 7) / 8 - 1);
  // Comes last, when the viewport and the text window are already those of the client area.
  CaptureRegion(r);
}

// ---- Presses ----

int VertScrollZone(const WindowRecord& w, const ScrollBar& b, int x, int y) {
  const int top = w.y1 + b.y1, bottom = w.y1 + b.y2, middle = w.y1 + (b.y2 - b.y1) / 2;
  if (x < w.x1 + b.x1 || x > w.x1 + b.x2 || y < top || y > bottom) return 0;
  const int bh = BH();
  int zone = 0;
  // The tests share their border rows and the last match wins, so a press exactly on a border
  // counts for the later zone. Zones 2 and 1 are the arrows, 12 and 11 the track, and 0 means
  // outside.
  if (y >= top && y <= top + bh) zone = 2;
  if (y >= top + bh && y <= middle) zone = 12;
  if (y >= middle && y <= bottom - bh) zone = 11;
  if (y >= bottom - bh && y <= bottom) zone = 1;
  return zone;
}

int HorScrollZone(const WindowRecord& w, const ScrollBar& b, int x, int y) {
  const int left = w.x1 + b.x1, right = w.x1 + b.x2, middle = w.x1 + (b.x2 - b.x1) / 2;
  if (y < w.y1 + b.y1 || y > w.y1 + b.y2 || x < left || x > right) return 0;
  const int bw = BW();
  int zone = 0;
  if (x >= left && x <= left + bw) zone = 2;
  if (x >= left + bw && x <= middle) zone = 12;
  if (x >= middle && x <= right - 2 * bw) zone = 11;
  // Presses in the last button's width match no test and give 0: that is the corner under the
  // vertical bar.
  if (x >= right - 2 * bw && x <= right - bw) zone = 1;
  return zone;
}

namespace {

int32_t ZoneDelta(int zone, int step) {
  switch (zone) {
    case 1: return step;
    case 2: return -step;
    // The track moves ten steps at a time. The result is in position units, not steps: step 3 in
    // zone 12 gives -30.
    case 11: return 10 * step;
    case 12: return -10 * step;
    default: return 0;
  }
}

}  // namespace

// Returns 0 when the press is not for the decorations or changes nothing. For scrolling it only
// reports the distance in dx or dy; moving the thumb and the contents is left to the caller.
uint32_t WindowPress(WindowRecord& w, const MouseState& ms, int32_t& dx, int32_t& dy) {
  dx = dy = 0;
  if (w.style & kStyleTransparent) return 0;
  const int fw = FW(), fh = FH(), bw = BW(), bh = BH();
  const int x = ms.x, y = ms.y;
  const bool titleRows = y >= w.y1 + fh && y <= w.y1 + fh + bh;
  const bool closeZone = x >= w.x1 + fw && x <= w.x1 + fw + bw && titleRows;
  if (ms.left && w.hasTitle) {
    if (w.hasClose && closeZone) return kEvClose;
    if (w.hasSize && titleRows) {
      if (x >= w.x2 - fw - bw && x <= w.x2 - fw) {
        if (w.maximized != 0) return 0;
        MaximizeFrame(w);
        return kEvMaximize;
      }
      if (x >= w.x2 - fw - 2 * bw && x <= w.x2 - fw - bw) {
        if (w.maximized == 0) return 0;
        RestoreFrame(w);
        return kEvRestore;
      }
    }
    if (closeZone) return kEvClose;
    // Tested after the buttons, because the title's range covers them as well. Drag returns only
    // once the mouse button is released.
    if (x >= w.x1 + fw && x <= w.x2 - fw && titleRows) {
      Drag(w, ms);
      return kEvDragged;
    }
  }
  if (ms.left && w.vert != nullptr) {
    if (const int z = VertScrollZone(w, *w.vert, x, y); z != 0) {
      // Positive dy means down, towards the maximum, the opposite of the count ReWriteVertScroll_
      // takes.
      dy = ZoneDelta(z, w.vert->step);
      return kEvScroll;
    }
    if (w.hor != nullptr)
      if (const int z = HorScrollZone(w, *w.hor, x, y); z != 0) {
        dx = ZoneDelta(z, w.hor->step);
        return kEvScroll;
      }
  }
  return 0;
}

// ---- Place and size ----

void ReturnToState(uint8_t state, RegionBlock& r) {
  SetRegionState(state, r);
  // One more try if the region ended in another state than asked. The outcome is not reported, so
  // callers that depend on it must read r.state, as Resize does.
  if (r.state != state) SetRegionState(state, r);
}

void MoveWindowTo(int x, int y, WindowRecord& w) {
  RegionBlock& r = w.region;
  if (r.state != kRegionShown && r.state != kRegionSelected) return;
  const ViewRect& s = GrLayer().ScreenRect;
  // Clamps the top-left first, then pulls back from the right and bottom. On a screen of 0..639, a
  // window at 100..299 sent to 500 gets dx = 400, cut to 340, and lands at 440..639.
  int dx = std::max<int>(x, s.x1) - w.x1;
  if (w.x2 + dx > s.x2) dx = s.x2 - w.x2;
  int dy = std::max<int>(y, s.y1) - w.y1;
  if (w.y2 + dy > s.y2) dy = s.y2 - w.y2;
  if (dx == 0 && dy == 0) return;
  const uint8_t state = r.state;
  // The region must be hidden while its rectangles still describe the old place; only then may
  // they shift. The scroll bars need no change, being relative to the window.
  SetRegionState(kRegionHidden, r);
  Shift(r.windowRect, dx, dy, dx, dy);
  ShiftOuter(w, dx, dy, dx, dy);
  Shift(r.clientRect, dx, dy, dx, dy);
  ReturnToState(state, r);
}

void MaximizeFrame(WindowRecord& w) {
  if (w.region.state != kRegionShown && w.region.state != kRegionSelected) return;
  // Overwrites the rectangle to return to, so call this only while maximized is 0, as WindowPress
  // does; otherwise the full-screen size would become the normal one.
  w.normal = OuterRect(w);
  Resize(w, GrLayer().ScreenRect);
  w.maximized = 1;
}

void RestoreFrame(WindowRecord& w) {
  if (w.region.state != kRegionShown && w.region.state != kRegionSelected) return;
  // Resize changes the outer corners but not normal, so passing it by reference is sound.
  Resize(w, w.normal);
  w.maximized = 0;
}
