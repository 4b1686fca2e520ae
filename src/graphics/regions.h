#pragma once
// Window regions: how a window leaves the screen and comes back (its state machine and its
// painter slots), and the image store that keeps saved screen rectangles as bands of at
// most 63000 bytes in memory-manager blocks, which may move to XMS or to disk.
#include <array>
#include <cstdint>
#include <string_view>

#include "graphics/grlayer.h"
#include "memory/vmm.h"
#include "services/shortstr.h"

// Region states.
enum : uint8_t { kRegionClosed = 0, kRegionHidden = 1, kRegionShown = 2, kRegionSelected = 3 };

inline constexpr int kPainterSlots = 9;
// Painter data of this kind is a List the window owns; it goes when the region closes.
inline constexpr uint8_t kPainterDataList = 7;
// Owner tag of every image block.
inline constexpr std::string_view kImageOwner = "Imge";
inline constexpr uint8_t kRegionTitleMax = 108;

struct RegionBlock;
// Paint: called with the window's settings applied and (0, 0, client width - 1, client
// height - 1). Restore (slot 1 only): called with the outer viewport; redraws what lies
// under the window.
using PaintProc = void (*)(RegionBlock& region, int16_t x1, int16_t y1, int16_t x2, int16_t y2);

// The screen-side state of a window. Slots count from 1: slot s is element s - 1.
struct RegionBlock {
  uint8_t state = kRegionClosed;
  uint32_t handle = 0;
  std::array<void*, kPainterSlots> painterData{};
  std::array<uint8_t, kPainterSlots> painterKind{};
  uint8_t painterCount = 0;
  std::array<char, kRegionTitleMax + 1> title{};  // length byte, then the text
  VmmHandle backImage = 0;     // saved screen under the window
  VmmHandle contentImage = 0;  // saved picture of the window itself
  bool saveBack = false;
  bool contentSaved = false;
  ViewRect outerView;
  ViewRect windowRect;
  ViewRect clientRect;
  TextWindowState outerText;
  TextWindowState ownText;
  std::array<PaintProc, kPainterSlots> paint{};
  std::array<PaintProc, kPainterSlots> restore{};
  GraphicsState* gstate = nullptr;
};

ShortString RegionTitle(const RegionBlock& r);
void SetRegionTitle(RegionBlock& r, std::string_view title);  // cut to 108 characters

// Region.
void InitRegion(int x1, int y1, int x2, int y2, bool saveBack, bool contentSaved,
                RegionBlock& r);
void OpenRegion(RegionBlock& r);
void ShowRegion(RegionBlock& r, bool keep);
void LowerRegion(RegionBlock& r);
void CloseRegion(RegionBlock& r);
void SetRegionState(uint8_t target, RegionBlock& r);
void CaptureRegion(RegionBlock& r);

// Painter slots: the slot number, or 0.
uint8_t AddPainterSlot(RegionBlock& r, PaintProc paint, PaintProc restore);
void SetPainterSlotData(RegionBlock& r, int slot, void* data, uint8_t kind);
uint8_t FindPainterSlot(const RegionBlock& r, PaintProc proc);

// Image store. Coordinates are those of the current viewport; handles are the first band's.
void SaveImage(int x1, int y1, int x2, int y2, VmmHandle& h);
void SaveView(VmmHandle& h);
void ShowImage(int x, int y, VmmHandle h, int putMode);
void RestoreView(VmmHandle h);
void FreeImage(VmmHandle& h);
void ImageExtent(VmmHandle h, int16_t& widthLess1, int16_t& heightLess1);
void SaveScreen(VmmHandle& h, GraphicsState*& settings);
void RestoreScreen(VmmHandle& h, GraphicsState*& settings);

// The band helpers under SaveImage.
int32_t BandRows(int x1, int y1, int x2, int y2);
void SaveBand(int x1, int y1, int x2, int y2, VmmHandle& h);
