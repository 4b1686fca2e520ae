#pragma once
// The window manager: every window of the program in one stacking order (position 1 the
// bottom, the last position the top), handles from one counter, and the operations that
// change what is on the screen: open, select, deselect, close, redraw everything, and the
// routing of mouse presses to the window under the mouse.
#include <cstdint>
#include <string_view>

#include "graphics/regions.h"
#include "graphics/windowsl.h"
#include "input/mouse.h"
#include "services/lists.h"

using WindowHandle = uint32_t;

// Error codes of the unit; the list error field gets the first two.
enum : int16_t {
  kWinPosNotFound = 901,     // handle not found by position lookup
  kWinNotStarted = 1101,
  kWinBadHandle = 1102,
  kWinNoRecord = 1103,
  kWinClosed = 1104,
  kWinRecNotFound = 1107,    // handle not found by record lookup
};

struct WinsManState {
  List* windows = nullptr;     // owns the window records; bottom first
  List* stateStack = nullptr;  // region states of lifted windows, 32-bit each
  WindowHandle lastHandle = 0;
  // Settings ("ReDrawAll", "UsePages", "SaveBack").
  bool RedrawAll = true;
  bool UsePages = true;
  bool SaveBack = true;
};

WinsManState& WinsMan();
// Unit start: the window list, the region-state stack and the exit procedure.
void InitWinsMan();
// Closes the windows and frees them and the lists.
void WinsManExitProc();
// Module stop: the exit procedure's work, and the self-check no longer asks us.
void WinsManStop();

// Creation and lookup.
void CreateWindow(int x1, int y1, int x2, int y2, std::string_view title,
                  std::string_view status, uint32_t style, WindowHandle& handle);
void CreateWindowEx(int x1, int y1, int x2, int y2, std::string_view title,
                    std::string_view status, bool saveBack, bool contentSaved, uint32_t style,
                    WindowHandle& handle);
// Takes over a record from ListGetMem; 0 (and the record stays the caller's) without list.
WindowHandle RegisterWindow(WindowRecord* record);
WindowHandle WindowHandleAt(int32_t position);
int32_t WindowPosition(WindowHandle handle);
WindowRecord* WindowRecordAt(int32_t position);
WindowRecord* FindWindow(WindowHandle handle);
bool IsWindowOpen(WindowHandle handle);
int16_t CheckWindow(WindowHandle handle);
int32_t WindowCount();

// Showing and stacking.
void OpenWindow(WindowHandle handle);
void SelectWindow(WindowHandle handle);
void DeselectWindow(WindowHandle handle);
void CloseWindow(WindowHandle handle);
void DestroyWindow(WindowHandle handle);
void CloseAllWindows();
void RedrawAllWindows();
void MaximizeWindow(WindowHandle handle);
// Whether the outer rectangles share a pixel, edges included.
bool WindowsOverlap(const WindowRecord& a, const WindowRecord& b);
// Lifts the windows from position `from` to the top that overlap `target`; how many did.
int32_t HideWindowsAbove(int32_t from, int32_t target);
void ShowWindowsAbove(int32_t from);

// Painting and drawing.
uint8_t AddPainter(WindowHandle handle, PaintProc paint, PaintProc restore);
void SetPainterData(WindowHandle handle, int slot, void* data, uint8_t kind);
void AcceptWindow(WindowHandle handle);
void RedrawFrame(RegionBlock& region);

// Mouse.
uint32_t WindowMouse(const MouseState& ms, int32_t& dx, int32_t& dy);
