/*
 * Keeps rectangular screen windows that open, lower, hide, reappear and close, and stores the
 * pixels they need behind VmmHandles. A RegionBlock carries everything between calls: the window's
 * rectangle, the surrounding viewport and text window, its own drawing settings, a background and
 * a content image, and the painter slots. InitRegion comes first, then OpenRegion, the way out of
 * the closed state; CaptureRegion records the client settings that ShowRegion later puts back. A
 * picture too large for one block is cut by SaveImage into linked bands, which ShowImage draws
 * from top to bottom.
 */
#include "graphics/regions.h"

#include <algorithm>
#include <cstring>

#include "input/kbdevents.h"
#include "input/mouse.h"
#include "platform/machine.h"

namespace {

// Bands shrink until they fit this far below the largest free block.
constexpr int32_t kBandHeadroom = 4096;
// Below this much over the request, the heap is short.
constexpr int32_t kHeapSlack = 512;

void Refuse() { Beep(500, 50); }

int32_t MaxAvail() { return static_cast<int32_t>(pc::PC().heap.MaxAvail()); }

// ImageSize without leaving the library's error behind: a refused size is an answer here.
int32_t SizeOf(int x1, int y1, int x2, int y2) {
  const unsigned n = ImageSize(x1, y1, x2, y2);
  GraphResult();
  return static_cast<int32_t>(n);
}

// ImageSize answers 0xFFFF when a picture does not fit the library's 16-bit size, so that value
// counts as a refusal and not as a length.
bool Storable(int32_t size) { return size != 0 && size != 0xFFFF; }

bool HasRestore(const RegionBlock& r) { return r.painterCount > 0 && r.restore[0] != nullptr; }
bool HasPaint(const RegionBlock& r) { return r.painterCount > 0 && r.paint[0] != nullptr; }

// What lies under the window comes back: the restore procedure, the saved background, or
// the clear colour.
void RestoreUnder(RegionBlock& r, bool outerFirst) {
  // A restore procedure wins over a saved background. The image is drawn at 0,0 of the current
  // viewport, so callers set windowRect before coming here.
  if (HasRestore(r)) {
    if (outerFirst) {
      SetViewRect(r.outerView);
      RestoreTextWindow(r.outerText);
    }
    r.restore[0](r, r.outerView.x1, r.outerView.y1, r.outerView.x2, r.outerView.y2);
  } else if (r.saveBack && r.backImage != 0) {
    RestoreView(r.backImage);
  } else {
    grClearView();
  }
}

}  // namespace

// Byte 0 of the title is its length and the text follows without a terminator. The length is read
// unsigned and capped, so a bad byte cannot run past the field.
ShortString RegionTitle(const RegionBlock& r) {
  const std::size_t n = std::min<std::size_t>(static_cast<uint8_t>(r.title[0]), kRegionTitleMax);
  return ShortString(std::string_view(r.title.data() + 1, n));
}

// Longer titles are cut at kRegionTitleMax. "Help" gives 4 in byte 0, the letters in bytes 1 to 4
// and zeros after them.
void SetRegionTitle(RegionBlock& r, std::string_view title) {
  const std::size_t n = std::min<std::size_t>(title.size(), kRegionTitleMax);
  r.title.fill(0);
  r.title[0] = static_cast<char>(n);
  std::memcpy(r.title.data() + 1, title.data(), n);
}

// ---- region ----

void InitRegion(int x1, int y1, int x2, int y2, bool saveBack, bool contentSaved,
                RegionBlock& r) {
  const std::array<char, kRegionTitleMax + 1> title = r.title;
  // Handles and pointers are overwritten, not freed, so a region that still holds images or
  // settings must be closed before this.
  r = RegionBlock{};
  r.title = title;  // the window's own field; the region leaves it alone
  r.windowRect = ViewRect{static_cast<int16_t>(x1), static_cast<int16_t>(y1),
                          static_cast<int16_t>(x2), static_cast<int16_t>(y2)};
  r.saveBack = saveBack;
  r.contentSaved = contentSaved;
}

void CaptureRegion(RegionBlock& r) {
  GetViewRect(r.clientRect);
  SaveTextWindow(r.ownText);
  // An existing record is filled again and only a missing one is allocated, so repeated captures
  // do not pile up records.
  if (r.gstate) {
    grGetState(*r.gstate);
  } else {
    grSaveState(r.gstate);
  }
}

void OpenRegion(RegionBlock& r) {
  if (r.state != kRegionClosed) {
    Refuse();
    return;
  }
  // The order matters: the surroundings are noted before the viewport moves, and the background is
  // saved before grClearView wipes it. CaptureRegion runs last, so the client area starts out
  // equal to the window.
  GetViewRect(r.outerView);
  SaveTextWindow(r.outerText);
  SetViewRect(r.windowRect);
  if (r.saveBack && !HasRestore(r)) {
    SaveView(r.backImage);
  } else {
    r.backImage = 0;
  }
  grClearView();
  CaptureRegion(r);
  if (r.contentSaved && !HasPaint(r)) {
    SaveView(r.contentImage);
  } else {
    r.contentImage = 0;
  }
  r.state = kRegionSelected;
}

// With keep set no pixels are drawn; only the state, viewport, settings and text window change.
void ShowRegion(RegionBlock& r, bool keep) {
  if (r.state == kRegionClosed) return;
  GetViewRect(r.outerView);
  SetViewRect(r.windowRect);
  if (!keep) {
    if (r.state == kRegionHidden && r.saveBack && !HasRestore(r)) {
      // The screen as it looks now lies under the window.
      FreeImage(r.backImage);
      // The old image has to be gone by now, because SaveImage zeroes the handle it receives and
      // the old bands would be lost.
      SaveView(r.backImage);
    }
    if (r.painterCount > 0) {
      HideMouse();
      grRestoreState(r.gstate);
      // Painters run in slot order, so a later slot draws over an earlier one.
      for (int s = 0; s < r.painterCount; ++s)
        if (r.paint[s])
          r.paint[s](r, 0, 0, static_cast<int16_t>(grViewMaxX()),
                     static_cast<int16_t>(grViewMaxY()));
      ShowMouse();
    } else if (r.contentSaved && r.contentImage != 0) {
      // The content image serves once: it is freed after drawing, and LowerRegion takes a new one
      // when the window is hidden.
      RestoreView(r.contentImage);
      FreeImage(r.contentImage);
      r.contentSaved = false;
    } else {
      grClearView();
    }
  }
  r.state = kRegionSelected;
  grRestoreState(r.gstate);
  SetViewRect(r.clientRect);
  RestoreTextWindow(r.ownText);
}

// Goes down one step per call: selected becomes shown without touching the screen, and shown
// becomes hidden, which saves the content and brings back what lay beneath.
void LowerRegion(RegionBlock& r) {
  if (r.state == kRegionClosed || r.state == kRegionHidden) {
    Refuse();
    return;
  }
  if (r.state == kRegionShown) {
    SetViewRect(r.windowRect);
    RestoreTextWindow(r.ownText);
    if (r.contentSaved && r.contentImage != 0) FreeImage(r.contentImage);
    // A region with a painter can redraw itself, so no content image is spent on it.
    if (!HasPaint(r)) {
      r.contentSaved = true;
      SaveView(r.contentImage);
    }
    RestoreUnder(r, false);
    r.state = kRegionHidden;
  } else {
    r.state = kRegionShown;
  }
  SetViewRect(r.outerView);
}

void CloseRegion(RegionBlock& r) {
  if (r.state == kRegionClosed) {
    Refuse();
    return;
  }
  SetViewRect(r.windowRect);
  RestoreUnder(r, true);
  SetViewRect(r.outerView);
  RestoreTextWindow(r.outerText);
  // Whatever image the window still holds goes, whatever its flags say now, so that no
  // block outlives the window.
  FreeImage(r.backImage);
  FreeImage(r.contentImage);
  // The settings are freed without being applied, which would undo the outer viewport set just
  // above.
  grFreeState(r.gstate);
  // Only data marked kPainterDataList is disposed of with the region; other kinds are left alone
  // here.
  for (int s = 0; s < r.painterCount && s < kPainterSlots; ++s) {
    if (r.painterData[s] && r.painterKind[s] == kPainterDataList) {
      List* list = static_cast<List*>(r.painterData[s]);
      ListDisposeAll(list);
      r.painterData[s] = nullptr;
    }
  }
  r.state = kRegionClosed;
}

void SetRegionState(uint8_t target, RegionBlock& r) {
  if (target == r.state) return;
  switch (target) {
    case kRegionClosed:
      CloseRegion(r);
      break;
    case kRegionHidden:
      if (r.state == kRegionSelected) {
        // Two calls, since the first only takes the region from selected to shown.
        LowerRegion(r);
        LowerRegion(r);
      } else if (r.state == kRegionShown) {
        LowerRegion(r);
      }
      break;
    case kRegionShown:
      if (r.state == kRegionHidden) {
        ShowRegion(r, false);
      } else if (r.state == kRegionSelected) {
        LowerRegion(r);
      }
      break;
    case kRegionSelected:
      ShowRegion(r, false);
      break;
    default:
      break;
  }
}

// ---- painter slots ----

uint8_t AddPainterSlot(RegionBlock& r, PaintProc paint, PaintProc restore) {
  // Slot numbers count from 1, and 0 means no slot. A paint procedure already present returns its
  // slot and keeps the restore procedure it had.
  if (const uint8_t found = FindPainterSlot(r, paint)) return found;
  if (r.painterCount >= kPainterSlots) return 0;
  const int s = r.painterCount++;
  r.paint[s] = paint;
  r.restore[s] = restore;
  return static_cast<uint8_t>(s + 1);
}

void SetPainterSlotData(RegionBlock& r, int slot, void* data, uint8_t kind) {
  if (slot < 1 || slot > kPainterSlots || slot > r.painterCount) return;
  r.painterData[slot - 1] = data;
  r.painterKind[slot - 1] = kind;
}

uint8_t FindPainterSlot(const RegionBlock& r, PaintProc proc) {
  for (int s = 0; s < r.painterCount && s < kPainterSlots; ++s)
    if (r.paint[s] == proc) return static_cast<uint8_t>(s + 1);
  return 0;
}

// ---- image store ----

int32_t BandRows(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  int32_t rows = static_cast<int32_t>(y2) - y1 + 1;
  const auto fits = [](int32_t size) {
    return Storable(size) && size <= MaxAvail() - kBandHeadroom &&
           size <= static_cast<int32_t>(kVmmMaxImage);
  };
  int32_t size = SizeOf(x1, 0, x2, rows - 1);
  if (size > MaxAvail() - kBandHeadroom) SwapOutAll();
  while (rows != 0 && !fits(size)) {
    // Integer division makes the count smaller each time, so the loop ends: 100 rows become 95,
    // then 90, and 1 becomes 0.
    rows = rows * 19 / 20;
    size = SizeOf(x1, 0, x2, rows - 1);
  }
  if (size > MaxAvail() - kHeapSlack) OutOfMemory(size - MaxAvail() + kHeapSlack);
  return rows;
}

void SaveBand(int x1, int y1, int x2, int y2, VmmHandle& h) {
  h = 0;
  const int32_t size = SizeOf(x1, y1, x2, y2);
  if (!Storable(size)) return;
  // Swapping out is tried first; only if the heap is still short afterwards is OutOfMemory called,
  // and h stays 0.
  if (static_cast<int32_t>(Vmm().MinReserve) + size > MaxAvail()) SwapOutAll();
  if (size + kHeapSlack > MaxAvail()) {
    OutOfMemory(size + kHeapSlack - MaxAvail());
    return;
  }
  AllocBlock(h, static_cast<uint16_t>(size), kImageOwner);
  if (h == 0) return;
  void* p = nullptr;
  GetPtrVMM(h, p);
  // A block that could not be had holds no picture: it is no band.
  if (!p) {
    FreeImage(h);
    return;
  }
  // The mouse pointer is hidden so that it does not become part of the picture.
  HideMouse();
  GetImage(x1, y1, x2, y2, p);
  GraphResult();
  ShowMouse();
  // When the heap has run low, the fresh band is swapped out at once to make room for the next.
  if (MaxAvail() < Vmm().ReservedMemory) SwapOutVMM(h);
}

void SaveImage(int x1, int y1, int x2, int y2, VmmHandle& h) {
  h = 0;
  x2 = std::min(x2, GetMaxX());
  x1 = std::max(x1, 0);
  const int32_t size = SizeOf(x1, y1, x2, y2);
  // One block is enough when the picture fits beside the reserve; otherwise it is cut into bands.
  if (Storable(size) && size < MaxAvail() - static_cast<int32_t>(Vmm().MinReserve) &&
      size < static_cast<int32_t>(kVmmMaxImage)) {
    SaveBand(x1, y1, x2, y2, h);
    return;
  }
  if (y1 > y2) std::swap(y1, y2);
  VmmHandle last = 0;
  int y = y1;
  int32_t rows = BandRows(x1, y, x2, y2);
  while (rows != 0) {
    VmmHandle band = 0;
    SaveBand(x1, y, x2, static_cast<int>(y + rows - 1), band);
    // Without one of its bands the image would come back in pieces: none is kept, and the
    // window falls back to its clear colour.
    if (band == 0) {
      FreeImage(h);
      return;
    }
    if (h == 0) {
      h = band;
    } else {
      // Each band is linked behind the previous one while h stays on the topmost, the order
      // ShowImage depends on.
      LinkVMM(last, band);
    }
    last = band;
    y += rows;
    rows = y <= y2 ? BandRows(x1, y, x2, y2) : 0;
  }
}

void SaveView(VmmHandle& h) { SaveImage(0, 0, grViewMaxX(), grViewMaxY(), h); }

// A band that cannot be brought back leaves no picture to trust: the view is cleared
// instead of showing what the memory happened to hold.
void ShowImage(int x, int y, VmmHandle h, int putMode) {
  const VmmHandle first = h;
  while (h != 0) {
    // A chain that breaks off ends after the bands already shown.
    if (!DescriptorOf(h)) {
      Vmm().VmmStatus = kVmmNil;
      break;
    }
    const void* p = nullptr;
    GetPtrVMM(h, p);
    if (!p) {
      grClearView();
      return;
    }
    HideMouse();
    PutImage(x, y, p, putMode);
    ShowMouse();
    const auto* b = static_cast<const uint8_t*>(p);
    // The image header holds the height less one in bytes 2 and 3, low byte first. A band of 50
    // rows stores 49, so y moves on by 50.
    y += (b[2] | (b[3] << 8)) + 1;
    h = DescriptorOf(h)->next;
    // Ends the walk if the chain leads back to its first band.
    if (h == first) break;
  }
}

void RestoreView(VmmHandle h) { ShowImage(0, 0, h, CopyPut); }

void FreeImage(VmmHandle& h) {
  if (h != 0) FreeVMM(h);
  h = 0;
}

// Reads the header of block h alone, so for a banded picture the height is that of the first band.
// Both results are 0 if there is no picture.
void ImageExtent(VmmHandle h, int16_t& widthLess1, int16_t& heightLess1) {
  widthLess1 = heightLess1 = 0;
  if (h == 0) return;
  const void* p = nullptr;
  GetPtrVMM(h, p);
  if (!p) return;
  const auto* b = static_cast<const uint8_t*>(p);
  widthLess1 = static_cast<int16_t>(b[0] | (b[1] << 8));
  heightLess1 = static_cast<int16_t>(b[2] | (b[3] << 8));
}

void SaveScreen(VmmHandle& h, GraphicsState*& settings) {
  grSaveState(settings);
  // The viewport is opened to the whole screen because SaveView covers just the current view.
  grSetViewPort(0, 0, GetMaxX(), GetMaxY(), ClipOn);
  SaveView(h);
  grRestoreState(settings);
}

void RestoreScreen(VmmHandle& h, GraphicsState*& settings) {
  grSetViewPort(0, 0, GetMaxX(), GetMaxY(), ClipOn);
  RestoreView(h);
  FreeImage(h);
  // Applies the settings kept by SaveScreen and gives up their record, so each save pairs with one
  // restore.
  grDropState(settings);
}
