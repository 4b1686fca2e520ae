#pragma once
// The text list viewer: shows a line list with display markup inside an open window and
// scrolls it by keys and by the window's scroll bars until Enter, Esc, the right mouse
// button or the close button. The lines are never changed. While a key is waiting the
// drawing gives way, so a held key scrolls without waiting for every page.
#include <cstdint>

#include "graphics/regions.h"
#include "graphics/winsman.h"
#include "input/kbdevents.h"
#include "services/lists.h"

// Where the view stands; the rules below change nothing else.
struct ViewerView {
  int32_t count = 0;   // lines of the list
  int32_t top = 1;     // line shown first
  int32_t cursor = 1;  // row of the current line inside the page; only the scroll bar moves it
  int16_t column = 1;  // first visible column, 1..255
  int16_t page = 1;    // lines that fit in the window
  int32_t Current() const { return top + cursor - 1; }
  friend bool operator==(const ViewerView&, const ViewerView&) = default;
};

// What a key asks for besides the change of the view.
// Changed: the view moved; Redraw: no change, but the lines are drawn again.
enum class ViewerAction : uint8_t { None, Changed, Redraw, Resize, Reselect, End, Escape };

// The key rules: the view changes as the key says; None when nothing changed.
ViewerAction ViewerKey(ViewerView& v, KeyCode key);
// The scroll-bar rules for a delta of the bar with that step; false when nothing changed.
bool ViewerVertScroll(ViewerView& v, int32_t delta, int32_t step);
bool ViewerHorScroll(ViewerView& v, int32_t delta, int32_t step);
// The layout rule once page is known: top and cursor brought back into the list.
void ViewerLayout(ViewerView& v);

struct ViewerState {
  // The viewer's font role; the configuration file keeps it.
  uint8_t ViewerFont = 0;
  bool escaped = false;  // the last viewing ended by Esc, the right button or the close button
  // The window being viewed: its repaint may give way to a waiting key, and the viewing
  // completes the page once the keys stop. Any other repaint draws its page whole.
  WindowHandle viewing = 0;
  bool repaintCut = false;
};

ViewerState& Viewer();

// Shows the list in the open window; the current line when viewing ends (0 for no list).
int16_t ViewList(WindowHandle window, List* list);

// Lines that live outside the heap (a table of thousands of lines): line(context, n) gives
// line n, 1..count. Only the page shown is copied into the window's paint data.
struct ViewerLines {
  int32_t count = 0;
  ShortString (*line)(const void* context, int32_t n) = nullptr;
  const void* context = nullptr;
  int32_t currentLine = 0;  // as a list's: where the viewing starts and ends
};
// As ViewList, over such lines; the current line when viewing ends.
int32_t ViewLines(WindowHandle window, ViewerLines& lines);
// The window's paint procedure: the last slice of the list, kept as kind-7 paint data.
void PaintViewerWindow(RegionBlock& region, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
