/*
 * Keeps the windows in one bottom-to-top list and turns each open, select, deselect, close or
 * mouse press into work on a region plus a change of list order. Callers hold handles, which are
 * looked up afresh by each operation because positions shift when windows are moved or removed.
 * With RedrawAll off, a covered window is changed by lifting what lies over it with
 * HideWindowsAbove, doing the work, and putting the rest back with ShowWindowsAbove; the two must
 * be paired, since they share a stack of saved states. With RedrawAll on, closing repaints the
 * whole stack instead. InitWinsMan must run first, as the operations do nothing useful without the
 * list.
 */
#include "graphics/winsman.h"

#include <algorithm>
#include <new>
#include <optional>
#include <vector>

#include "graphics/graphicspart.h"
#include "memory/selfcheck.h"
#include "memory/vmm.h"
#include "platform/machine.h"
#include "services/exitchain.h"

namespace {

List* Windows() { return WinsMan().windows; }

void PushState(int32_t value) {
  // Without room for one entry the stack order is lost; nothing sensible can follow.
  if (ListAddCopy(WinsMan().stateStack, &value, sizeof value) == nullptr) pc::PC().runtime.Halt(0);
}

// An empty stack gives 0, the same value HideWindowsAbove pushes for a window it left alone, so
// ShowWindowsAbove skips the window in both cases.
int32_t PopState() {
  const int32_t n = ListCount(WinsMan().stateStack);
  if (n == 0) return 0;
  // The value is copied out before the entry that holds it is freed.
  const int32_t value = *static_cast<int32_t*>(ListItem(WinsMan().stateStack, n));
  ListFree(WinsMan().stateStack, n);
  return value;
}

bool OutOfVmm() { return Vmm().VmmStatus == kVmmOutOfMemory; }

// Both corners belong to the rectangle, so 10..20 and 20..30 meet in column 20.
struct PixelRect {
  int x1, y1, x2, y2;
  bool Meets(const WindowRecord& w) const { return w.x1 <= x2 && x1 <= w.x2 && w.y1 <= y2 && y1 <= w.y2; }
};

// Only the first painter slot decides; a procedure in a later slot alone does not count.
bool CanPaint(const RegionBlock& r) { return r.painterCount > 0 && r.paint[0] != nullptr; }

// Whether closing the window puts back what lay under it: a restore procedure or a saved
// background. Without either the window leaves a hole of the clear colour.
bool RestoresUnder(const RegionBlock& r) {
  return (r.painterCount > 0 && r.restore[0] != nullptr) || (r.saveBack && r.backImage != 0);
}

// Fills a hole left by a closed window: the windows under it that paint themselves paint
// again, bottom first, down to the first window in the hole that cannot; a window over one
// of them is painted after it.
void RepaintHole(PixelRect hole) {
  // Stays 0 when the topmost shown window in the hole cannot paint itself, and then nothing is
  // repainted. If windows 1 to 4 all meet the hole and 2 cannot paint, the scan passes 4 and 3,
  // stops at 2 and leaves 3: painting 1 would cover 2 with no way to bring it back.
  int32_t lowest = 0;
  for (int32_t p = WindowCount(); p >= 1; --p) {
    const WindowRecord* w = WindowRecordAt(p);
    if (w == nullptr || w->region.state < kRegionShown || !hole.Meets(*w)) continue;
    if (!CanPaint(w->region)) break;
    lowest = p;
  }
  if (lowest == 0) return;
  // The loop draws in the views of other windows, so the caller's view and text window are kept
  // here and put back at the end.
  ViewRect view;
  GetViewRect(view);
  TextWindowState text;
  SaveTextWindow(text);
  for (int32_t p = lowest; p <= WindowCount(); ++p) {
    WindowRecord* w = WindowRecordAt(p);
    if (w == nullptr || w->region.state < kRegionShown || !CanPaint(w->region)) continue;
    if (!hole.Meets(*w) && p != lowest) continue;
    // Repainting must not count as a change of state, so the recorded state is put back after
    // ShowRegion.
    const uint8_t state = w->region.state;
    ShowRegion(w->region, false);
    w->region.state = state;
    // The hole grows to the box around itself and the window just painted, because the whole
    // window was drawn and not just the part in the hole. A hole over columns 10..20 and a window
    // over 5..15 give 5..20, so a higher window at 6..8 is now painted again too.
    hole = {std::min<int>(hole.x1, w->x1), std::min<int>(hole.y1, w->y1), std::max<int>(hole.x2, w->x2),
            std::max<int>(hole.y2, w->y2)};
  }
  SetViewRect(view);
  RestoreTextWindow(text);
}

}  // namespace

WinsManState& WinsMan() { return Current<GraphicsPart>().winsMan; }

void InitWinsMan() {
  WinsManState& st = WinsMan();
  // The self-check below reports on the windows through us.
  SelfCheck().checkWindows = [] {
    // No value means there is no window list; an empty vector means the list exists but holds no
    // windows.
    std::optional<std::vector<WindowFinding>> found;
    if (Windows() == nullptr) return found;
    found.emplace();
    for (int32_t p = 1; p <= WindowCount(); ++p) {
      const WindowHandle h = WindowHandleAt(p);
      // Windows in order are reported too, with code 0.
      found->push_back({h, CheckWindow(h)});
    }
    return found;
  };
  ListCreate(st.windows);
  ListCreate(st.stateStack);
  AddExitProc(WinsManExitProc);
}

void WinsManStop() {
  WinsManExitProc();
  SelfCheck().checkWindows = nullptr;
}

void WinsManExitProc() {
  WinsManState& st = WinsMan();
  if (st.windows == nullptr) return;
  // Must come before the lists are disposed of: closing looks up records and may push states.
  CloseAllWindows();
  // What is left (never opened, or kept when memory ran out) gives back its bars.
  for (int32_t p = 1; p <= ListCount(WinsMan().windows); ++p)
    if (WindowRecord* w = WindowRecordAt(p)) FreeScrollBars(*w);
  // The scroll bars are reached through the records, so they have to be freed before this.
  ListDisposeAll(st.windows);
  ListDisposeAll(st.stateStack);
}

// ---- Creation and lookup ----

void CreateWindow(int x1, int y1, int x2, int y2, std::string_view title,
                  std::string_view status, uint32_t style, WindowHandle& handle) {
  CreateWindowEx(x1, y1, x2, y2, title, status, WinsMan().SaveBack, false, style, handle);
}

void CreateWindowEx(int x1, int y1, int x2, int y2, std::string_view title,
                    std::string_view status, bool saveBack, bool contentSaved, uint32_t style,
                    WindowHandle& handle) {
  // Set first, so that every early return reports failure as 0.
  handle = 0;
  if (Windows() == nullptr) return;
  void* block = ListGetMem(sizeof(WindowRecord));
  if (block == nullptr) return;  // the heap hook has reported the shortage
  auto* w = new (block) WindowRecord{};
  SetupWindowRecord(x1, y1, x2, y2, title, status, saveBack, contentSaved, style, *w);
  // A window that asks for bars needs both of them; with just one allocated it is not registered,
  // and the cleanup below frees what there is.
  const bool wantsBars = (style & (kStyleScroll | kStyleScrollAll)) != 0;
  if (!wantsBars || (w->vert != nullptr && w->hor != nullptr)) handle = RegisterWindow(w);
  if (handle == 0) {
    // RegisterWindow took nothing over if it gave 0, so the bars and the block are still ours to
    // free.
    FreeScrollBars(*w);
    ListFreeMem(block, sizeof(WindowRecord));
  }
}

WindowHandle RegisterWindow(WindowRecord* record) {
  List* l = Windows();
  if (l == nullptr || record == nullptr) return 0;
  // Whether the record was added is judged by the count growing.
  const int32_t before = ListCount(l);
  ListAdd(l, record, sizeof(WindowRecord));
  if (ListCount(l) == before) return 0;
  // Incremented before use, so the first handle is 1 and 0 stays free to mean no window. Closing a
  // window does not give its number back.
  record->region.handle = ++WinsMan().lastHandle;
  return record->region.handle;
}

int32_t WindowCount() { return Windows() == nullptr ? 0 : Windows()->count; }

WindowRecord* WindowRecordAt(int32_t position) {
  if (Windows() == nullptr || position < 1 || position > Windows()->count) return nullptr;
  return ListRecord<WindowRecord>(Windows(), position);
}

WindowHandle WindowHandleAt(int32_t position) {
  const WindowRecord* w = WindowRecordAt(position);
  return w == nullptr ? 0 : w->region.handle;
}

// Gives 0 for an unknown handle and notes the error in the list, also for handle 0. FindWindow
// differs there: handle 0 gives null without touching the error field.
int32_t WindowPosition(WindowHandle handle) {
  List* l = Windows();
  if (l == nullptr) return 0;
  if (handle != 0)
    for (int32_t p = l->count; p >= 1; --p)
      if (WindowHandleAt(p) == handle) return p;
  l->error = kWinPosNotFound;
  return 0;
}

WindowRecord* FindWindow(WindowHandle handle) {
  List* l = Windows();
  if (l == nullptr || handle == 0) return nullptr;
  for (int32_t p = l->count; p >= 1; --p) {
    WindowRecord* w = WindowRecordAt(p);
    if (w != nullptr && w->region.handle == handle) return w;
  }
  l->error = kWinRecNotFound;
  return nullptr;
}

bool IsWindowOpen(WindowHandle handle) {
  const WindowRecord* w = FindWindow(handle);
  return w != nullptr && w->region.state != kRegionClosed;
}

int16_t CheckWindow(WindowHandle handle) {
  if (Windows() == nullptr) return kWinNotStarted;
  // A number above the counter was never handed out, while one within range may belong to a window
  // since destroyed. With lastHandle 5 and window 3 destroyed, handle 6 gives kWinBadHandle and
  // handle 3 gives kWinNoRecord.
  if (handle == 0 || handle > WinsMan().lastHandle) return kWinBadHandle;
  const WindowRecord* w = FindWindow(handle);
  if (w == nullptr) return kWinNoRecord;
  if (w->region.state == kRegionClosed) return kWinClosed;
  return 0;
}

// ---- Stacking ----

bool WindowsOverlap(const WindowRecord& a, const WindowRecord& b) {
  return a.x1 <= b.x2 && b.x1 <= a.x2 && a.y1 <= b.y2 && b.y1 <= a.y2;
}

// Pushes one entry for each position from the top down to `from`, lifted or not, so that
// ShowWindowsAbove can pop them bottom first. With five windows and `from` 3 the pushes are for 5,
// 4, 3 and the pops for 3, 4, 5.
int32_t HideWindowsAbove(int32_t from, int32_t target) {
  int32_t lifted = 0;
  const WindowRecord* t = WindowRecordAt(target);
  // A window that lies over one being lifted goes too: the lifted one puts back the screen
  // under it, and later repaints itself, over the higher one's pixels. Chosen bottom up,
  // lifted top down.
  const int32_t count = WindowCount();
  // One extra element lets positions, which start at 1, serve as indexes.
  std::vector<bool> lifts(static_cast<std::size_t>(std::max(count + 1, 1)), false);
  const int32_t first = std::max(from, 1);
  for (int32_t p = first; p <= count && t != nullptr; ++p) {
    const WindowRecord* w = WindowRecordAt(p);
    if (w == nullptr || p == target) continue;
    bool over = WindowsOverlap(*w, *t);
    // Overlap is passed on upwards: if 2 lies over target 1, and 3 lies over 2 but not over 1,
    // both 2 and 3 are lifted.
    for (int32_t q = first; q < p && !over; ++q) {
      const WindowRecord* l = WindowRecordAt(q);
      over = lifts[static_cast<std::size_t>(q)] && l != nullptr && WindowsOverlap(*w, *l);
    }
    lifts[static_cast<std::size_t>(p)] = over;
  }
  for (int32_t p = count; p >= from; --p) {
    WindowRecord* w = WindowRecordAt(p);
    if (p >= 1 && lifts[static_cast<std::size_t>(p)]) {
      const uint8_t s = w->region.state;
      PushState(s);
      if (s == kRegionShown || s == kRegionSelected) {
        // Selected first, so that hiding saves its picture and puts back what lies under it.
        SetRegionState(kRegionSelected, w->region);
        SetRegionState(kRegionHidden, w->region);
      }
      ++lifted;
    } else {
      // A placeholder; without it the later pops would give states to the wrong windows.
      PushState(0);
    }
  }
  return lifted;
}

// Relies on the windows from `from` up being the same ones, in the same order, as when their
// states were pushed.
void ShowWindowsAbove(int32_t from) {
  for (int32_t p = from; p <= WindowCount(); ++p) {
    const int32_t s = PopState();
    WindowRecord* w = WindowRecordAt(p);
    if (w == nullptr || s <= 0) continue;
    ReturnToState(static_cast<uint8_t>(s), w->region);
  }
}

void OpenWindow(WindowHandle handle) {
  WindowRecord* w = FindWindow(handle);
  if (w == nullptr || w->region.state != kRegionClosed) return;
  const int32_t pos = WindowPosition(handle);
  // The record is used again after the move, which therefore has to change the order only and
  // leave the record where it is.
  if (pos != WindowCount()) ListMoveToEnd(Windows(), pos);
  OpenFrame(*w);
}

void SelectWindow(WindowHandle handle) {
  WindowRecord* w = FindWindow(handle);
  if (w == nullptr) return;
  RegionBlock& r = w->region;
  const int32_t pos = WindowPosition(handle);
  // A closed window is not shown or restacked; only its graphics state, view and text window are
  // made current.
  if (r.state == kRegionClosed || pos == 0) {
    if (r.gstate != nullptr) grRestoreState(r.gstate);
    SetViewRect(r.clientRect);
    RestoreTextWindow(r.ownText);
    return;
  }
  // A hidden window on top is not on the screen: it is painted like any other.
  if (pos == WindowCount() && r.state >= kRegionShown) {
    ShowRegion(r, true);
    return;
  }
  if (!WinsMan().RedrawAll) {
    // The window's own picture is taken off only if something was lifted from it. ShowWindowsAbove
    // runs regardless, because placeholders were pushed even when nothing was lifted, and it must
    // run before the move changes the positions.
    if (HideWindowsAbove(pos + 1, pos) > 0) SetRegionState(kRegionHidden, r);
    ShowWindowsAbove(pos + 1);
  }
  ListMoveToEnd(Windows(), pos);
  ShowRegion(r, false);
}

void DeselectWindow(WindowHandle handle) {
  WindowRecord* w = FindWindow(handle);
  if (w == nullptr || w->region.state < kRegionShown) return;
  const int32_t pos = WindowPosition(handle);
  // Only a shown window below the top needs the ones over it lifted; a selected or topmost one is
  // lowered directly.
  if (w->region.state == kRegionShown && pos != WindowCount()) {
    HideWindowsAbove(pos + 1, pos);
    LowerRegion(w->region);
    ShowWindowsAbove(pos + 1);
  } else {
    LowerRegion(w->region);
  }
}

// Removes the window without lifting those above it, which is CloseWindow's job. A window that was
// never opened keeps its record in the list.
void DestroyWindow(WindowHandle handle) {
  WindowRecord* w = FindWindow(handle);
  if (w == nullptr || w->region.state == kRegionClosed) return;
  CloseRegion(w->region);
  FreeScrollBars(*w);
  // Last, because the region and the bars are reached through the record freed here.
  ListFree(Windows(), WindowPosition(handle));
}

void CloseWindow(WindowHandle handle) {
  WindowRecord* w = FindWindow(handle);
  // A window that never reached the screen has nothing to take off it.
  if (w == nullptr || w->region.state == kRegionClosed) return;
  const int32_t pos = WindowPosition(handle);
  // This and the rectangle are taken now, since the record is gone after DestroyWindow.
  const bool hole = !RestoresUnder(w->region) && !WinsMan().RedrawAll;
  const PixelRect rect{w->x1, w->y1, w->x2, w->y2};
  if (pos == WindowCount() || WinsMan().RedrawAll) {
    DestroyWindow(handle);
  } else {
    HideWindowsAbove(pos + 1, pos);
    // Closing 2 of 4 pushes states for 4 and 3; those windows then stand at 3 and 2, so the pops
    // start at 2 and still match.
    DestroyWindow(handle);
    ShowWindowsAbove(pos);  // the windows above moved down by one
  }
  if (hole && !OutOfVmm()) RepaintHole(rect);
  if (WinsMan().RedrawAll) RedrawAllWindows();
  GrLayer().ClipRect = GrLayer().SavedClipRect;
}

void CloseAllWindows() {
  if (Windows() == nullptr) return;
  if (WinsMan().RedrawAll) {
    // Destroyed directly, since CloseWindow would redraw everything after each one. Going from the
    // top down keeps the positions still to be visited unchanged.
    for (int32_t p = WindowCount(); p >= 1; --p) DestroyWindow(WindowHandleAt(p));
  } else if (!OutOfVmm()) {
    for (int32_t p = WindowCount(); p >= 1; --p) CloseWindow(WindowHandleAt(p));
  }
}

void RedrawAllWindows() {
  // Drawing goes to the page that is not visible, and the last line then shows it: with page 0
  // visible, page 1 is painted and becomes visible.
  if (WinsMan().UsePages) grSetActivePage((grVisualPage() + 1) % 2);
  if (!OutOfVmm())
    for (int32_t p = 1; p <= WindowCount(); ++p)
      if (WindowRecord* w = WindowRecordAt(p)) ShowRegion(w->region, false);
  if (WinsMan().UsePages) grSetVisualPage((grVisualPage() + 1) % 2);
}

void MaximizeWindow(WindowHandle handle) {
  if (WindowRecord* w = FindWindow(handle)) MaximizeFrame(*w);
}

// ---- Painting ----

uint8_t AddPainter(WindowHandle handle, PaintProc paint, PaintProc restore) {
  WindowRecord* w = FindWindow(handle);
  return w == nullptr ? 0 : AddPainterSlot(w->region, paint, restore);
}

void SetPainterData(WindowHandle handle, int slot, void* data, uint8_t kind) {
  if (WindowRecord* w = FindWindow(handle)) SetPainterSlotData(w->region, slot, data, kind);
}

void AcceptWindow(WindowHandle handle) {
  if (WindowRecord* w = FindWindow(handle)) CaptureRegion(w->region);
}

void RedrawFrame(RegionBlock& region) {
  WindowRecord* w = FindWindow(region.handle);
  if (w == nullptr) return;
  // The decorations need the view of the whole window; the client view is left set afterwards.
  SetViewRect(region.windowRect);
  RedrawDecorations(*w);
  SetViewRect(region.clientRect);
}

// ---- Mouse ----

uint32_t WindowMouse(const MouseState& ms, int32_t& dx, int32_t& dy) {
  dx = dy = 0;
  if (!ms.left || WindowCount() == 0) return 0;
  // From the top down, so the uppermost window under the mouse gets the press.
  for (int32_t p = WindowCount(); p >= 1; --p) {
    const WindowHandle h = WindowHandleAt(p);
    WindowRecord* w = WindowRecordAt(p);
    if (h == 0 || w == nullptr) return 0;
    // Windows that are not on the screen cannot be hit.
    if ((w->style & kStyleTransparent) || w->region.state < kRegionShown) continue;
    if (ms.x >= w->x1 && ms.x <= w->x2 && ms.y >= w->y1 && ms.y <= w->y2) {
      ViewRect view;
      GetViewRect(view);
      // Compared before SelectWindow changes the view. If the caller was already drawing in this
      // window, its view is not put back, as the press may have changed the client rectangle.
      const bool otherView = !(view == w->region.clientRect);
      // Noted before SelectWindow, which can bring the pressed window to the top.
      const WindowHandle top = WindowHandleAt(WindowCount());
      SelectWindow(h);
      uint32_t bits = WindowPress(*w, ms, dx, dy);
      if (WinsMan().RedrawAll && (bits & kEvStack)) RedrawAllWindows();
      // A bit, not a sum: a drag already carries it.
      if (h != top) bits |= kEvStack;
      if (otherView) SetViewRect(view);
      return bits;
    }
    // A modal window on the screen keeps presses outside it from reaching the windows below. A
    // hidden or transparent one was skipped earlier and does not block.
    if (w->style & kStyleModal) return 0;
  }
  return 0;
}
