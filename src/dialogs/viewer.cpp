/*
 * Shows a list, or lines fetched through a callback, in a window and lets keys and mouse move
 * through it until the user ends the viewing. RunViewing sets the window up, then repeats a cycle:
 * Draw shows the view, WaitKeyOrMouse handles the mouse until a key comes, and ViewerKey turns the
 * key into a new view or an action. Drawing may break off when a key is waiting, and the waiting
 * loop completes the page later. The visible lines are also handed to the window as a slice, from
 * which PaintViewerWindow repaints without the viewing's own data. The shared ViewerState tells
 * that painter which window is being viewed and tells callers whether the user escaped.
 */
#include "dialogs/viewer.h"

#include <algorithm>
#include <cmath>

#include "graphics/grlayer.h"
#include "graphics/windowsl.h"
#include "input/mouse.h"
#include "platform/machine.h"
#include "dialogs/dialogspart.h"
#include "services/strnum.h"

namespace {

constexpr int16_t kMaxColumn = 255;
constexpr int16_t kEndColumn = 40;
constexpr int16_t kTabColumns = 8;
constexpr KeyCode kKeyCtrlHome = -119, kKeyCtrlPgUp = -132, kKeyCtrlEnd = -117,
                  kKeyCtrlPgDn = -118, kKeyF5 = -63;

// The height of a window's client area in pixels.
int16_t ClientHeight(const WindowRecord& w) {
  return static_cast<int16_t>(w.region.clientRect.y2 - w.region.clientRect.y1 + 1);
}

// Lines that fit: never fewer than one, so that paging always moves.
int16_t PageOf(int16_t clientHeight, double lineHeight) {
  // Written as a negation so that a NaN height is caught along with zero and negative ones. A
  // client area 200 high with lines of 16 gives 12 lines, from 12.5 cut.
  if (!(lineHeight > 0)) return 1;
  return static_cast<int16_t>(std::clamp<double>(std::trunc(clientHeight / lineHeight), 1, 32767));
}

// One call of ViewList or ViewLines.
struct Viewing {
  WindowHandle window = 0;
  List* list = nullptr;
  // This is a copy, while currentLine below points into the caller's own structure, so that the
  // position outlives the viewing.
  ViewerLines source;  // instead of a list
  int32_t* currentLine = nullptr;  // the list's, or the source's
  ViewerView v;
  // False while lines of the page may be missing; WaitKeyOrMouse then draws the page again to its
  // end.
  bool complete = false;
  bool drawnOnce = false;
  ViewerView drawn;      // the view of the last drawing
  ViewRect drawnClient;  // the client area of the last drawing
  double rowHeight = 8;
  uint8_t slot = 0;
};

// Looked up by handle each time instead of keeping a pointer, and the users of the result check
// for nullptr.
WindowRecord* Record(const Viewing& s) { return FindWindow(s.window); }

ShortString LineAt(const Viewing& s, int32_t line) {
  if (s.list != nullptr) return ListString(s.list, line);
  if (line < 1 || line > s.source.count || s.source.line == nullptr) return {};
  return s.source.line(s.source.context, line);
}

void SetCurrentLine(Viewing& s) {
  *s.currentLine = std::min(s.v.Current(), s.v.count);
}

// The page follows from the window's present height, so this must run after a change of size and
// before the drawing.
void Layout(Viewing& s) {
  WindowRecord* w = Record(s);
  if (w == nullptr) return;
  const ShortString current = LineAt(s, *s.currentLine);
  s.v.page = PageOf(ClientHeight(*w), grTextHeight(current));
  ViewerLayout(s.v);
}

// Draws the lines top .. last; with giveWay the drawing stops when a key is waiting.
void DrawLines(Viewing& s, bool giveWay) {
  // With top 5, page 10 and count 12 the last line is 12, not 14.
  const int32_t last = std::min(s.v.top + s.v.page - 1, s.v.count);
  HideMouse();
  SetColor(GrLayer().ViewerColor);
  grClearView();  // also for a list without lines
  s.complete = true;
  for (int32_t line = s.v.top, k = 0; line <= last; ++line, ++k) {
    // The first line is drawn in any case, so that a held key still shows movement.
    if (giveWay && k > 0 && KeyAvailable()) {
      s.complete = false;
      break;
    }
    const ShortString text = MarkupCut(LineAt(s, line).view(), s.v.column, kMaxColumn);
    // Rounding the product keeps the error from adding up: at 8.4 a row, row 3 lies at 25, where
    // adding rounded heights would reach 24.
    grOutTextXY(0, static_cast<int>(std::lround(k * s.rowHeight)), text);
  }
  ShowMouse();
}

// The window keeps the visible part as its paint data, so that it can paint itself again.
void GiveSlice(Viewing& s) {
  WindowRecord* w = Record(s);
  if (w == nullptr || s.slot == 0) return;
  const int32_t last = std::min(s.v.top + s.v.page - 1, s.v.count);
  List* slice = nullptr;
  // The slice holds the text already cut at the current column, so the painter can draw at x 0
  // without knowing the column.
  if (s.list != nullptr) {
    ListSlice(s.list, slice, s.v.column, s.v.top, kMaxColumn, last);
  } else {
    ListCreate(slice);
    for (int32_t line = s.v.top; slice != nullptr && line <= last; ++line) {
      ListAddString(slice, MarkupCut(LineAt(s, line).view(), s.v.column, kMaxColumn).view());
      if (slice->error != kListOk) break;  // out of memory: the slice ends here
    }
  }
  // The former slice belongs to the window and goes before the new one takes its slot. The kind is
  // tested first because only a list may be disposed of this way.
  void*& old = w->region.painterData[s.slot - 1];
  if (old != nullptr && w->region.painterKind[s.slot - 1] == kPainterDataList) {
    List* previous = static_cast<List*>(old);
    ListDisposeAll(previous);
    old = nullptr;
  }
  SetPainterData(s.window, s.slot, slice, kPainterDataList);
}

void Draw(Viewing& s, bool force) {
  WindowRecord* w = Record(s);
  if (w == nullptr) return;
  s.v.top = std::max(s.v.top, 1);
  s.v.cursor = std::max(s.v.cursor, 1);
  // The current line never lies past the end of the list.
  if (s.v.count > 0 && s.v.Current() > s.v.count) s.v.cursor = std::max(s.v.count - s.v.top + 1, 1);
  // A cursor that moves within the page leaves the text alone; just the scroll bar positions and
  // the current line follow it below.
  const bool moved = !s.drawnOnce || s.v.top != s.drawn.top || s.v.column != s.drawn.column ||
                     w->region.clientRect != s.drawnClient;
  if (moved || force) {
    DrawLines(s, true);
    // The slice covers the whole visible part even when the drawing above broke off.
    GiveSlice(s);
    s.drawnOnce = true;
    s.drawn = s.v;
    s.drawnClient = w->region.clientRect;
  }
  SetVertPos(s.v.Current(), *w);
  SetHorPos(s.v.column, *w);
  SetCurrentLine(s);
}

void WaitRelease() {
  while (AnyMouseButton()) pc::PC().Delay(1);
}

void Reselect(Viewing& s) {
  SelectWindow(s.window);
}

// Maximizes a window of normal size, restores a maximized one.
void ToggleSize(Viewing& s) {
  WindowRecord* w = Record(s);
  if (w == nullptr) return;
  if (w->maximized)
    RestoreFrame(*w);
  else
    MaximizeWindow(s.window);
  Reselect(s);
}

}  // namespace

// Keys move the top line and leave the cursor's row as it is; Draw pulls the cursor back if it
// then lies past the end. Nothing is drawn here, the result tells RunViewing what to do.
ViewerAction ViewerKey(ViewerView& v, KeyCode key) {
  const ViewerView before = v;
  switch (key) {
    case kKeyUp:
      if (v.top > 1) --v.top;
      break;
    case kKeyDown:
      if (v.top < v.count) ++v.top;
      break;
    case kKeyPgUp:
      if (v.page < v.top) v.top -= v.page;
      else if (v.top != 1) v.top = 1;
      break;
    case kKeyPgDn:
      // With 25 lines and a page of 10 the top goes 1, 11, 21 and then 25, so the last line can
      // stand alone at the top.
      if (v.top <= v.count - v.page) v.top += v.page;
      else if (v.top != v.count) v.top = v.count;
      break;
    case kKeyCtrlHome:
    case kKeyCtrlPgUp:
      if (v.top > 1) v.top = 1;
      break;
    case kKeyCtrlEnd:
    case kKeyCtrlPgDn:
      if (v.top < v.count) v.top = v.count;
      break;
    case kKeyLeft:
      if (v.column > 1) --v.column;
      break;
    case kKeyRight:
      if (v.column <= kMaxColumn - 1) ++v.column;
      break;
    case kKeyBackspace:
      if (v.column > kTabColumns) v.column -= kTabColumns;
      else if (v.column != 1) v.column = 1;
      break;
    case kKeyTab:
      // The highest column that still moves is 246, which goes to 254; from 247 on the key changes
      // nothing.
      if (v.column <= kMaxColumn - 9) v.column += kTabColumns;
      break;
    case kKeyHome:
      v.column = 1;
      break;
    case kKeyEnd:
      v.column = kEndColumn;
      break;
    case kKeyF5:
      return ViewerAction::Resize;
    case kKeyNone:
      return ViewerAction::Reselect;
    case kKeyEnter:
      return ViewerAction::End;
    case kKeyEsc:
      return ViewerAction::Escape;
    default:
      return ViewerAction::Redraw;  // no change, drawn again
  }
  v.top = std::max(v.top, 1);  // an empty list has no line 0
  return v == before ? ViewerAction::None : ViewerAction::Changed;
}

// Unlike the keys, single steps first move the cursor inside the page and scroll the text at its
// edge. Just one step or ten steps either way are recognised, and other distances change nothing.
// A step of 0, as without a scroll bar, is refused.
bool ViewerVertScroll(ViewerView& v, int32_t delta, int32_t step) {
  if (step <= 0 || delta == 0) return false;
  const ViewerView before = v;
  if (delta == step) {
    if (v.cursor < std::min(v.count - v.top + 1, int32_t(v.page)))
      ++v.cursor;
    else if (v.top + v.page - 1 < v.count)
      ++v.top;
  } else if (delta == -step) {
    if (v.cursor > 1)
      --v.cursor;
    else if (v.top > 1)
      --v.top;
  } else if (delta == 10 * step) {
    if (v.count - v.top + 1 <= v.page)
      v.cursor = std::max(v.count - v.top + 1, 1);
    else if (v.top + 2 * v.page - 1 < v.count)
      v.top += v.page;
    else
      v.top = v.count - v.page + 1;
  } else if (delta == -10 * step) {
    if (v.top == 1)
      v.cursor = 1;
    else if (v.page < v.top)
      v.top -= v.page;
    else
      v.top = 1;
  }
  return !(v == before);
}

bool ViewerHorScroll(ViewerView& v, int32_t delta, int32_t step) {
  if (step <= 0 || delta == 0) return false;
  const int16_t before = v.column;
  if (delta == step) {
    if (v.column < kMaxColumn) ++v.column;
  } else if (delta == -step) {
    if (v.column > 1) --v.column;
  } else if (delta == 10 * step) {
    if (v.column < kMaxColumn - kTabColumns) v.column += kTabColumns;
  } else if (delta == -10 * step) {
    if (v.column > kTabColumns) v.column -= kTabColumns;
    else v.column = 1;
  }
  return v.column != before;
}

void ViewerLayout(ViewerView& v) {
  v.top = std::min(v.top, v.count);
  if (v.top + v.page - 1 >= v.count) {
    if (v.count > v.page) {
      const int32_t current = v.Current();
      v.top = v.count - v.page + 1;
      v.cursor = current - v.top + 1;
    } else {
      // When all lines fit, the old top becomes the cursor: top 3 of 5 lines turns into top 1 with
      // cursor 3.
      const int32_t oldTop = v.top;
      v.top = 1;
      v.cursor = std::min(oldTop, int32_t(v.page));
    }
  }
  if (v.Current() > v.count) v.cursor = v.count - v.top + 1;
  // Without lines the steps above leave the cursor at 0; both values count from 1.
  v.top = std::max(v.top, 1);
  v.cursor = std::max(v.cursor, 1);
}

ViewerState& Viewer() { return Current<DialogsPart>().viewer; }

namespace {

// Sets the window up for the viewing: scroll ranges, the painter, the viewer's font, the
// page and where the view stands. Returns the font selected before.
int16_t StartViewing(Viewing& s, WindowRecord& w) {
  s.v.count = s.list != nullptr ? ListCount(s.list) : std::max(s.source.count, 0);
  *s.currentLine = std::clamp(*s.currentLine, 0, s.v.count);
  // The starting line goes to the top for now; Layout at the end pulls the view back when that
  // would leave the page partly empty.
  s.v.top = *s.currentLine == 0 ? 1 : *s.currentLine;
  SetColor(GrLayer().ViewerAltColor);
  HideMouse();
  SetVertRange(1, s.v.count, 1, 1, w);
  SetHorRange(1, kMaxColumn, 1, 1, w);
  SelectWindow(s.window);
  s.slot = AddPainter(s.window, PaintViewerWindow, nullptr);
  // The former font is handed back to RunViewing, which selects it again when the viewing ends.
  const int16_t previousFont = grSelectFont(Viewer().ViewerFont);
  // The window paints itself again in the viewer's font.
  AcceptWindow(s.window);
  s.rowHeight = grTextHeight("AAA");
  if (!(s.rowHeight > 0)) s.rowHeight = 1;
  s.v.page = PageOf(ClientHeight(w), grTextHeight("ABC"));
  ShowMouse();
  Layout(s);
  return previousFont;
}

// Waits for a key; meanwhile the page is completed and the mouse scrolls, resizes and
// restacks. True when the mouse ended the viewing (the right or the close button).
bool WaitKeyOrMouse(Viewing& s) {
  ViewerState& st = Viewer();
  while (!KeyAvailable()) {
    RunIdleProcs();
    // An idle procedure may have selected another window, and the drawing below must go into this
    // one.
    Reselect(s);
    // Either DrawLines or the window's painter broke off for a key. This pass ignores waiting
    // keys, so the page gets whole.
    if (!s.complete || st.repaintCut) {
      st.repaintCut = false;
      DrawLines(s, false);
    }
    const MouseState ms = GetMouseState();
    if (ms.right) return true;
    if (!ms.left) continue;
    int32_t dx = 0, dy = 0;
    const uint32_t ev = WindowMouse(ms, dx, dy);
    if (ev & kEvClose) return true;
    if (ev & kEvSized) {
      Reselect(s);
      // The new size changes the page, so the layout comes before the forced drawing.
      Layout(s);
      Draw(s, true);
    } else if (ev & kEvScroll) {
      WindowRecord* r = Record(s);
      // A missing scroll bar or window gives step 0, which both scroll functions turn down.
      const int32_t vstep = r && r->vert ? r->vert->step : 0;
      const int32_t hstep = r && r->hor ? r->hor->step : 0;
      // Both directions scroll, whichever moved.
      const bool vert = ViewerVertScroll(s.v, dy, vstep);
      const bool hor = ViewerHorScroll(s.v, dx, hstep);
      if (vert || hor) Draw(s, false);
      WaitRelease();  // one step a click
    } else if (ev & kEvStack) {
      Reselect(s);
    }
  }
  return false;
}

}  // namespace

namespace {

int16_t RunViewing(Viewing& s) {
  ViewerState& st = Viewer();
  st.escaped = false;
  WindowRecord* w = FindWindow(s.window);
  if (w == nullptr) return 0;
  const WindowHandle window = s.window;
  const int16_t previousFont = StartViewing(s, *w);

  // Put back at the end, so that a viewing started inside another one leaves the outer window
  // marked as the viewed one.
  const WindowHandle previousViewing = st.viewing;
  st.viewing = window;
  bool force = false;
  for (;;) {
    Draw(s, force);
    force = false;
    if (WaitKeyOrMouse(s)) {
      st.escaped = true;
      break;
    }
    const KeyCode key = GetKey();
    // Repeats of a held key that piled up during the drawing are dropped, so the view stops when
    // the key is released.
    FlushInput();
    const ViewerAction a = ViewerKey(s.v, key);
    // Enter leaves escaped false, while Esc and an ending by mouse set it; callers tell the two
    // ways out by this flag.
    if (a == ViewerAction::End) break;
    if (a == ViewerAction::Escape) {
      st.escaped = true;
      break;
    }
    if (a == ViewerAction::Resize) {
      ToggleSize(s);
      Layout(s);
      force = true;
    } else if (a == ViewerAction::Reselect) {
      Reselect(s);
      force = true;
    } else if (a == ViewerAction::Redraw) {
      force = true;
    }
  }

  SetCurrentLine(s);
  st.viewing = previousViewing;
  // A repaint cut short in this viewing must not make the next one draw its page again.
  st.repaintCut = false;
  grSelectFont(previousFont);
  FlushInput();
  return static_cast<int16_t>(std::clamp<int32_t>(*s.currentLine, INT16_MIN, INT16_MAX));
}

}  // namespace

int16_t ViewList(WindowHandle window, List* list) {
  Viewer().escaped = false;
  if (list == nullptr) return 0;
  Viewing s;
  s.window = window;
  s.list = list;
  s.currentLine = &list->currentLine;
  return RunViewing(s);
}

int32_t ViewLines(WindowHandle window, ViewerLines& lines) {
  Viewer().escaped = false;
  if (lines.line == nullptr) return 0;
  Viewing s;
  s.window = window;
  s.source = lines;
  s.currentLine = &lines.currentLine;
  // The 16-bit result is passed over, since a source can have more than 32767 lines; the full
  // number is in the caller's structure.
  RunViewing(s);
  return lines.currentLine;
}


void PaintViewerWindow(RegionBlock& region, int16_t, int16_t, int16_t, int16_t) {
  SetViewRect(region.clientRect);
  // Cleared before the slice is looked for, so a window without one still shows an empty area.
  grClearView();
  const uint8_t slot = FindPainterSlot(region, PaintViewerWindow);
  if (slot == 0 || region.painterKind[slot - 1] != kPainterDataList) return;
  List* slice = static_cast<List*>(region.painterData[slot - 1]);
  if (slice == nullptr) return;
  if (region.gstate != nullptr) grSelectFont(region.gstate->font.index);
  SetColor(GrLayer().ViewerColor);
  const double row = grTextHeight("AAA");
  const int32_t count = ListCount(slice);
  // Just the window being viewed may stop early, because its waiting loop completes the page;
  // another window would stay half drawn.
  const bool mayGiveWay = Viewer().viewing != 0 && Viewer().viewing == region.handle;
  for (int32_t i = 1; i <= count; ++i) {
    if (i > 1 && mayGiveWay && KeyAvailable()) {
      Viewer().repaintCut = true;
      break;
    }
    // Rounded in the same way as in DrawLines, so that a repaint puts the lines on the same rows.
    grOutTextXY(0, static_cast<int>(std::lround((i - 1) * row)), ListString(slice, i));
  }
}
