/*
 * Holds the pixels, pages and palette of the current video mode and records what has changed for
 * whoever presents the picture. Setting a mode replaces the buffers and palette and marks
 * everything dirty. Code that writes through Page or Active must then call Touch or TouchRows,
 * because the pixel pointers report nothing themselves. ClearDirty ends a round of marking once
 * the changes have been taken.
 */
#include "platform/display.h"

#include <algorithm>

#include "platform/machine.h"

namespace pc {

namespace {

// Every (driver, mode) the program can ask for. Pages above two are not kept: the
// program never uses more than pages 0 and 1.
constexpr ModeInfo kModes[] = {
    {kCGA, 0, 320, 200, 4, 1},      {kCGA, 1, 320, 200, 4, 1},
    {kCGA, 2, 320, 200, 4, 1},      {kCGA, 3, 320, 200, 4, 1},
    {kCGA, 4, 640, 200, 2, 1},      {kMCGA, 0, 320, 200, 4, 1},
    {kMCGA, 1, 320, 200, 4, 1},     {kMCGA, 2, 320, 200, 4, 1},
    {kMCGA, 3, 320, 200, 4, 1},     {kMCGA, 4, 640, 200, 2, 1},
    {kMCGA, 5, 640, 480, 2, 1},     {kEGA, 0, 640, 200, 16, 2},
    {kEGA, 1, 640, 350, 16, 2},     {kVGA, 0, 640, 200, 16, 2},
    {kVGA, 1, 640, 350, 16, 2},     {kVGA, 2, 640, 480, 16, 1},
    {kIBM8514, 0, 640, 480, 256, 1}, {kIBM8514, 1, 1024, 768, 256, 1},
};

constexpr std::array<uint8_t, 16> kEgaDefault = {0,  1,  2,  3,  4,  5,  20, 7,
                                                 56, 57, 58, 59, 60, 61, 62, 63};

// The four CGA 320x200 palettes: colours 1..3 of each (EGA colour numbers).
constexpr uint8_t kCgaPalettes[4][3] = {
    {2, 4, 20}, {3, 5, 7}, {58, 60, 62}, {59, 61, 63}};

}  // namespace

// The result points into a constant table and stays valid for the whole run.
const ModeInfo* FindMode(int driver, int mode) {
  for (const ModeInfo& m : kModes)
    if (m.driver == driver && m.mode == mode) return &m;
  return nullptr;
}

bool Display::SetGraphicsMode(int driver, int mode) {
  const ModeInfo* m = FindMode(driver, mode);
  // An unknown pair leaves the current mode and its pixels as they were.
  if (!m) return false;
  st_.graphics = true;
  st_.mode = *m;
  const std::size_t size = static_cast<std::size_t>(m->width) * m->height;
  st_.pages[0].assign(size, 0);
  // A mode with one page leaves the second buffer empty, and Page(1) then falls back to page 0.
  st_.pages[1].assign(m->pages > 1 ? size : 0, 0);
  st_.activePage = st_.visualPage = 0;
  st_.palette = kEgaDefault;
  if (m->colors == 4) {
    // The mode number picks the palette: mode 1 shows colours 1..3 as 3, 5 and 7. Colour 0 keeps
    // its default.
    const int p = (m->mode >= 0 && m->mode < 4) ? m->mode : 0;
    for (int i = 0; i < 3; ++i) st_.palette[i + 1] = kCgaPalettes[p][i];
  } else if (m->colors == 2) {
    st_.palette[1] = 63;
  }
  Touch();
  return true;
}

void Display::SetTextMode() {
  // Setting mode 3 clears the text screen, as the BIOS does.
  m_.console.ScreenCleared();
  st_.graphics = false;
  // Text mode has no pixel buffer, so nothing may be written through Page until the next graphics
  // mode.
  st_.mode = ModeInfo{0, 3, 640, 400, 16, 1};
  st_.pages[0].clear();
  st_.pages[1].clear();
  st_.activePage = st_.visualPage = 0;
  st_.palette = kEgaDefault;
  Touch();
}

void Display::TouchRows(int y1, int y2) {
  // Counted even when the rows are clipped away or everything is already dirty.
  ++st_.generation;
  // Besides saving work, this skips dirtyRows while it may still have the previous mode's height.
  if (st_.allDirty) return;
  y1 = std::max(y1, 0);
  y2 = std::min(y2, static_cast<int>(st_.dirtyRows.size()) - 1);
  if (y1 > y2) return;
  std::fill(st_.dirtyRows.begin() + y1, st_.dirtyRows.begin() + y2 + 1, uint8_t{1});
  st_.dirtyFirst = std::min(st_.dirtyFirst, y1);
  st_.dirtyLast = std::max(st_.dirtyLast, y2);
}

void Display::ClearDirty() {
  if (st_.dirtyRows.size() != static_cast<std::size_t>(st_.mode.height))
    st_.dirtyRows.assign(static_cast<std::size_t>(st_.mode.height), 0);
  else if (st_.dirtyFirst <= st_.dirtyLast)
    std::fill(st_.dirtyRows.begin() + st_.dirtyFirst, st_.dirtyRows.begin() + st_.dirtyLast + 1,
              uint8_t{0});
  // An empty range, first above last, so that min and max in TouchRows take the first marked row
  // as it is.
  st_.dirtyFirst = st_.mode.height;
  st_.dirtyLast = -1;
  st_.allDirty = false;
}

uint8_t* Display::Page(int n) {
  if (n == 1 && st_.mode.pages > 1) return st_.pages[1].data();
  return st_.pages[0].data();
}

void Display::SetActivePage(int n) {
  // No Touch here: the active page only decides where drawing goes, not what is seen.
  st_.activePage = (n >= 0 && n < st_.mode.pages) ? n : 0;
}

void Display::SetVisualPage(int n) {
  int p = (n >= 0 && n < st_.mode.pages) ? n : 0;
  // Showing the same page again costs no full redraw.
  if (p != st_.visualPage) {
    st_.visualPage = p;
    Touch();
  }
}

void Display::SetPalette(int index, uint8_t egaColor) {
  st_.palette[index & 15] = egaColor & 63;
  Touch();
}

// Colour 20 has bits 2 and 4 set: red 0xAA, green 0x55, blue 0, so 0xAA5500, brown.
uint32_t Display::EgaRgb(uint8_t c) {
  // rgbRGB: the low bits are two thirds of full intensity, the high bits one third.
  auto level = [c](int hi, int lo) {
    return ((c >> hi) & 1) * 0xAA + ((c >> lo) & 1) * 0x55;
  };
  return static_cast<uint32_t>(level(2, 5) << 16 | level(1, 4) << 8 | level(0, 3));
}

uint32_t Display::ColorRgb(int index) const {
  if (st_.mode.colors <= 16 || index < 16) return EgaRgb(st_.palette[index & 15]);
  // The 256-colour modes: a colour cube and a grey ramp above the 16 palette entries.
  index &= 255;
  // The cube counts red in 36s, green in 6s and blue in ones: index 196 is 180 = 5 * 36, pure red
  // 0xFF0000. The greys run from 8 at 232 to 238 at 255.
  if (index < 232) {
    int i = index - 16;
    auto v = [](int k) { return k == 0 ? 0 : 55 + 40 * k; };
    return static_cast<uint32_t>(v(i / 36 % 6) << 16 | v(i / 6 % 6) << 8 | v(i % 6));
  }
  int g = 8 + 10 * (index - 232);
  return static_cast<uint32_t>(g << 16 | g << 8 | g);
}

}  // namespace pc
