#pragma once
// Video memory of the current mode: 1 byte a pixel (colour index), pages, palette.
#include <array>
#include <cstdint>
#include <vector>

namespace pc {

// Driver numbers as the graphics library knows them.
enum : int { kDetect = 0, kCGA = 1, kMCGA = 2, kEGA = 3, kEGA64 = 4, kEGAMono = 5,
             kIBM8514 = 6, kHercMono = 7, kATT400 = 8, kVGA = 9, kPC3270 = 10 };

struct ModeInfo {
  int driver = 0, mode = 0;
  int width = 0, height = 0;   // in pixels; GetMaxX = width - 1
  int colors = 0;              // GetMaxColor = colors - 1
  int pages = 1;
};

// The (driver, mode) pairs the program can select; nullptr when unknown.
const ModeInfo* FindMode(int driver, int mode);

// Closing the window; nullptr: the run time's Halt(0), so the exit procedures run.
using WindowCloseHook = void (*)();

struct DisplayState {
  bool graphics = false;       // false: text mode 3
  ModeInfo mode;
  std::array<std::vector<uint8_t>, 2> pages;
  int activePage = 0, visualPage = 0;
  std::array<uint8_t, 16> palette{};  // EGA colour numbers (0..63) of the 16 entries
  uint64_t generation = 0;     // bumped on every change that could alter the picture
  // Rows written since the presenter last took them, so that a present redoes only those;
  // allDirty: everything (mode, page flip, palette, or a writer that does not say where).
  std::vector<uint8_t> dirtyRows;
  int dirtyFirst = 0, dirtyLast = -1;
  bool allDirty = true;
  WindowCloseHook closeHook = nullptr;
};

class Machine;

class Display {
 public:
  // The screen of that machine; its text mode clears the machine's console.
  explicit Display(Machine& machine) : m_(machine) {}
  // Enters graphics mode; false when the pair is unknown. Clears both pages, EGA palette.
  bool SetGraphicsMode(int driver, int mode);
  void SetTextMode();          // video mode 3: the text console is shown, cleared
  bool InGraphics() const { return st_.graphics; }
  const ModeInfo& Mode() const { return st_.mode; }
  int Width() const { return st_.mode.width; }
  int Height() const { return st_.mode.height; }

  // Pixels of page n (row-major, Width() bytes a row); a page the mode lacks is page 0.
  uint8_t* Page(int n);
  uint8_t* Active() { return Page(st_.activePage); }
  void SetActivePage(int n);
  void SetVisualPage(int n);
  int ActivePage() const { return st_.activePage; }
  int VisualPage() const { return st_.visualPage; }

  void SetPalette(int index, uint8_t egaColor);
  uint8_t Palette(int index) const { return st_.palette[index & 15]; }
  // 0xRRGGBB of an EGA colour number 0..63.
  static uint32_t EgaRgb(uint8_t egaColor);
  // 0xRRGGBB shown for a colour index of the current mode.
  uint32_t ColorRgb(int index) const;

  // Whoever writes video memory says so, so that presenting knows something changed:
  // Touch for anything, TouchRows for rows y1..y2 of a page (clipped to the screen).
  void Touch() {
    ++st_.generation;
    st_.allDirty = true;
  }
  void TouchRows(int y1, int y2);
  // The presenter takes the rows changed since it last asked: all, or the marked ones
  // between dirtyFirst and dirtyLast; afterwards nothing is marked.
  void ClearDirty();
  uint64_t Generation() const { return st_.generation; }

  DisplayState& State() { return st_; }

 private:
  Machine& m_;
  DisplayState st_;
};

}  // namespace pc
