/*
 * Turns the machine's screen into RGB pixels with the mouse cursor laid over them, and writes or
 * reads such pictures as PNG. ComposePicture builds a complete picture each time, while
 * UpdateFrame keeps one between calls and redoes just the graphics rows that changed, listing them
 * as runs. Both use ComposeRow for graphics, so a partly updated frame gets its rows by the same
 * rules as a full one. UpdateFrame clears the display's dirty marks when done, so the marks serve
 * one ShownFrame at a time.
 */
#include "platform/picture.h"

#ifndef __EMSCRIPTEN__
#include <png.h>
#endif

#include <algorithm>
#include <cstdio>

#include "platform/machine.h"
#include "platform/vgafont.h"

namespace pc {

namespace {

// The colours of the current mode's indices, for a lookup per pixel.
void ColorTable(const Display& d, uint32_t (&rgb)[256]) {
  if (d.Mode().colors <= 16) {
    uint32_t base[16];
    for (int c = 0; c < 16; ++c) base[c] = d.ColorRgb(c);
    // Repeating the 16 colours through the table makes the lookup ignore the high four bits: index
    // 0x1F gives colour 15. ConvertRow then needs no mask.
    for (int c = 0; c < 256; ++c) rgb[c] = base[c & 15];
    return;
  }
  for (int c = 0; c < 256; ++c) rgb[c] = d.ColorRgb(c);
}

// A row of colour indices to colours: a plain lookup loop for the vectoriser (this file
// is built with -O3), once more for processors with 256-bit vectors (on x86-64).
#if defined(__x86_64__)
__attribute__((target_clones("avx2", "default")))
#endif
void ConvertRow(const uint8_t* __restrict index, int w, const uint32_t* __restrict rgb,
                uint32_t* __restrict out) {
  for (int x = 0; x < w; ++x) out[x] = rgb[index[x]];
}

// Rows of the cursor on the screen, top..bottom; empty when it is hidden.
void CursorRows(Machine& m, int& top, int& bottom) {
  const MouseDriverState& ms = m.mouse.State();
  // A bottom above the top means no rows; UpdateFrame tests for that before using the range.
  top = 0, bottom = -1;
  if (!m.mouse.Visible()) return;
  top = std::max(0, ms.y - ms.hotY);
  // The cursor is 16 rows high and is cut at the screen edges: with y 5 and hotY 8 it starts at
  // row -3, so rows 0 to 12 remain.
  bottom = std::min(m.display.Height() - 1, ms.y - ms.hotY + 15);
}

// Row y of the visible page into the picture, with the cursor on top where it crosses the
// row: the cursor is combined with the picture, never with video memory.
void ComposeRow(Machine& m, int y, const uint32_t (&rgb)[256], Picture& p) {
  Display& d = m.display;
  const int w = d.Width();
  const uint8_t* row = d.Page(d.VisualPage()) + static_cast<std::size_t>(y) * w;
  uint32_t* out = p.pixels.data() + static_cast<std::size_t>(y) * w;
  ConvertRow(row, w, rgb, out);
  if (!m.mouse.Visible()) return;
  const MouseDriverState& ms = m.mouse.State();
  const int r = y - (ms.y - ms.hotY);
  if (r < 0 || r >= 16) return;
  // The highest colour index, 15 in a 16-colour mode, serves as the XOR value for a set cursor
  // bit.
  const uint8_t all = static_cast<uint8_t>(d.Mode().colors - 1);
  for (int c = 0; c < 16; ++c) {
    const int x = ms.x - ms.hotX + c;
    if (x < 0 || x >= w) continue;
    const uint16_t bit = static_cast<uint16_t>(0x8000 >> c);
    // AND, then XOR, on the colour index and not on the RGB value. Screen bit 1 with cursor bit 0
    // keeps the pixel, 0 with 0 gives index 0, 0 with 1 gives the highest index, and 1 with 1
    // inverts: index 5 becomes 10 in 16 colours.
    const uint8_t px = static_cast<uint8_t>(((ms.screenMask[r] & bit) ? row[x] : 0) ^
                                            ((ms.cursorMask[r] & bit) ? all : 0));
    out[x] = rgb[px];
  }
}

void ComposeGraphics(Machine& m, Picture& p) {
  uint32_t rgb[256];
  ColorTable(m.display, rgb);
  for (int y = 0; y < p.height; ++y) ComposeRow(m, y, rgb, p);
}

void ComposeText(Machine& m, Picture& p) {
  const ConsoleState& cs = m.console.State();
  const MouseDriverState& ms = m.mouse.State();
  // Cells are 8 by 16 pixels, so x 639 falls in column 79. Column -1 matches no cell and keeps a
  // hidden pointer out of the picture.
  const int mouseCol = m.mouse.Visible() ? ms.x / 8 : -1, mouseRow = ms.y / 16;
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) {
      ConsoleCell c = cs.cells[row * 80 + col];
      uint8_t attr = c.attr;
      // The driver's text cursor inverts the cell under the pointer.
      if (col == mouseCol && row == mouseRow) attr = static_cast<uint8_t>(attr ^ 0x77);
      // Bit 7 of the attribute is ignored, so backgrounds come from the first eight colours.
      // Attribute 0x1F is colour 15 on 1; under the pointer it becomes 0x68, colour 8 on 6.
      const uint32_t fg = m.display.ColorRgb(attr & 15), bg = m.display.ColorRgb((attr >> 4) & 7);
      // Window corner and caret position both count from 1, hence the 2 taken off: 1 and 1 give
      // column 0.
      const bool caret = cs.cursorVisible && col == cs.winX1 + cs.curX - 2 &&
                         row == cs.winY1 + cs.curY - 2;
      for (int y = 0; y < 16; ++y) {
        uint8_t bits = kVgaFont16[c.ch][y];
        // The caret fills the last two of the cell's 16 lines, over whatever the glyph has there.
        if (caret && y >= 14) bits = 0xFF;
        uint32_t* out = &p.pixels[static_cast<std::size_t>(row * 16 + y) * 640 + col * 8];
        for (int x = 0; x < 8; ++x) out[x] = (bits & (0x80 >> x)) ? fg : bg;
      }
    }
  }
}

}  // namespace

Picture ComposePicture(Machine& m) {
  Picture p;
  if (m.display.InGraphics()) {
    p.width = m.display.Width();
    p.height = m.display.Height();
    p.pixels.resize(static_cast<std::size_t>(p.width) * p.height);
    ComposeGraphics(m, p);
  } else {
    // 80 columns of 8 pixels by 25 rows of 16, the size ComposeText writes without checking.
    p.width = 640;
    p.height = 400;
    p.pixels.resize(640 * 400);
    ComposeText(m, p);
  }
  return p;
}

void UpdateFrame(Machine& m, ShownFrame& f, bool cursorChanged) {
  Display& d = m.display;
  Picture& p = f.picture;
  f.runs.clear();
  if (!d.InGraphics()) {
    p = ComposePicture(m);
    f.valid = false;  // the next graphics picture starts afresh
    f.runs.push_back({0, p.height - 1});
    f.rowsRedone = p.height;
    d.ClearDirty();
    return;
  }
  const int w = d.Width(), h = d.Height();
  const DisplayState& ds = d.State();
  // Any of these makes the kept pixels useless as a base, so every row is redone.
  const bool all = !f.valid || p.width != w || p.height != h || ds.allDirty;
  if (p.width != w || p.height != h) {
    p.width = w, p.height = h;
    p.pixels.assign(static_cast<std::size_t>(w) * h, 0);
  }
  int top, bottom;
  CursorRows(m, top, bottom);
  // Rows to redo: the marked ones, and where the cursor was and is when it changed.
  auto redo = [&](int y) {
    if (all || ds.dirtyRows[y]) return true;
    return cursorChanged &&
           ((y >= f.cursorTop && y <= f.cursorBottom) || (y >= top && y <= bottom));
  };
  int first = 0, last = h - 1;
  if (!all) {
    // These bounds only shorten the loop; redo still decides row by row. With rows 10 to 12 marked
    // and the cursor moved from rows 50-65 to 60-75, the loop covers 10 to 75 but redoes 29 rows,
    // in the runs 10-12 and 50-75.
    first = ds.dirtyFirst, last = ds.dirtyLast;
    if (cursorChanged) {
      // An empty range is stored as 0 to -1 and would pull the start to row 0 if it were merged.
      if (f.cursorTop <= f.cursorBottom)
        first = std::min(first, f.cursorTop), last = std::max(last, f.cursorBottom);
      if (top <= bottom) first = std::min(first, top), last = std::max(last, bottom);
    }
  }
  uint32_t rgb[256];
  ColorTable(d, rgb);
  f.rowsRedone = 0;
  for (int y = std::max(first, 0); y <= std::min(last, h - 1); ++y) {
    if (!redo(y)) continue;
    ComposeRow(m, y, rgb, p);
    ++f.rowsRedone;
    // A row directly below the last run extends it; a gap starts a new run.
    if (!f.runs.empty() && f.runs.back().y2 == y - 1) f.runs.back().y2 = y;
    else f.runs.push_back({y, y});
  }
  // Stored only after the loop, because redo needs the old rows to wipe the cursor from where it
  // was.
  f.cursorTop = top, f.cursorBottom = bottom;
  f.valid = true;
  d.ClearDirty();
}

// The browser has a PNG coder of its own (webpage.cpp).
#ifndef __EMSCRIPTEN__
bool WritePng(const Picture& p, const std::string& hostPath) {
  std::FILE* f = std::fopen(hostPath.c_str(), "wb");
  if (!f) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!png || !info) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  // Constructed before setjmp, so a jump back there does not bypass its construction and the
  // return still frees it.
  std::vector<uint8_t> row(static_cast<std::size_t>(p.width) * 3);
  // With no error handlers given, libpng reports a failure in the calls below by jumping back here
  // with a nonzero value.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    std::fclose(f);
    return false;
  }
  png_init_io(png, f);
  png_set_IHDR(png, info, static_cast<png_uint_32>(p.width), static_cast<png_uint_32>(p.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      uint32_t c = p.pixels[static_cast<std::size_t>(y) * p.width + x];
      // Pixels hold red in bits 16 to 23, green in 8 to 15 and blue in 0 to 7: 0x123456 is written
      // as 0x12, 0x34, 0x56.
      row[x * 3] = static_cast<uint8_t>(c >> 16);
      row[x * 3 + 1] = static_cast<uint8_t>(c >> 8);
      row[x * 3 + 2] = static_cast<uint8_t>(c);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  // Buffered data may be written only now, so a full disk can first show up here.
  return std::fclose(f) == 0;
}

bool ReadPng(const std::string& hostPath, Picture& p) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, hostPath.c_str())) return false;
  // Asks libpng to convert to three bytes per pixel. It must be set before PNG_IMAGE_SIZE, which
  // computes the buffer size from it.
  img.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> buf(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, buf.data(), 0, nullptr)) {
    png_image_free(&img);
    return false;
  }
  // The caller's picture is changed only once decoding has succeeded.
  p.width = static_cast<int>(img.width);
  p.height = static_cast<int>(img.height);
  p.pixels.resize(static_cast<std::size_t>(p.width) * p.height);
  for (std::size_t i = 0; i < p.pixels.size(); ++i)
    p.pixels[i] = static_cast<uint32_t>(buf[i * 3] << 16 | buf[i * 3 + 1] << 8 | buf[i * 3 + 2]);
  return true;
}
#endif

}  // namespace pc
