#include "platform/picture.h"

#include <png.h>

#include <cstdio>

#include "platform/machine.h"
#include "platform/vgafont.h"

namespace pc {

namespace {

void ComposeGraphics(Machine& m, Picture& p) {
  Display& d = m.display;
  const uint8_t* page = d.Page(d.VisualPage());
  const int w = d.Width(), h = d.Height();
  std::vector<uint8_t> index(page, page + static_cast<std::size_t>(w) * h);
  // The cursor is combined with the picture, never with video memory.
  MouseDriver& mouse = m.mouse;
  if (mouse.Visible()) {
    const MouseDriverState& ms = mouse.State();
    const uint8_t all = static_cast<uint8_t>(d.Mode().colors - 1);
    for (int r = 0; r < 16; ++r) {
      const int y = ms.y - ms.hotY + r;
      if (y < 0 || y >= h) continue;
      for (int c = 0; c < 16; ++c) {
        const int x = ms.x - ms.hotX + c;
        if (x < 0 || x >= w) continue;
        const uint16_t bit = static_cast<uint16_t>(0x8000 >> c);
        uint8_t& px = index[static_cast<std::size_t>(y) * w + x];
        px = static_cast<uint8_t>(((ms.screenMask[r] & bit) ? px : 0) ^
                                  ((ms.cursorMask[r] & bit) ? all : 0));
      }
    }
  }
  uint32_t rgb[256];
  for (int c = 0; c < 256; ++c) rgb[c] = d.ColorRgb(c);
  for (std::size_t i = 0; i < index.size(); ++i) p.pixels[i] = rgb[index[i]];
}

void ComposeText(Machine& m, Picture& p) {
  const ConsoleState& cs = m.console.State();
  const MouseDriverState& ms = m.mouse.State();
  const int mouseCol = m.mouse.Visible() ? ms.x / 8 : -1, mouseRow = ms.y / 16;
  for (int row = 0; row < 25; ++row) {
    for (int col = 0; col < 80; ++col) {
      ConsoleCell c = cs.cells[row * 80 + col];
      uint8_t attr = c.attr;
      // The driver's text cursor inverts the cell under the pointer.
      if (col == mouseCol && row == mouseRow) attr = static_cast<uint8_t>(attr ^ 0x77);
      const uint32_t fg = m.display.ColorRgb(attr & 15), bg = m.display.ColorRgb((attr >> 4) & 7);
      const bool caret = cs.cursorVisible && col == cs.winX1 + cs.curX - 2 &&
                         row == cs.winY1 + cs.curY - 2;
      for (int y = 0; y < 16; ++y) {
        uint8_t bits = kVgaFont16[c.ch][y];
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
    p.width = 640;
    p.height = 400;
    p.pixels.resize(640 * 400);
    ComposeText(m, p);
  }
  return p;
}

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
  std::vector<uint8_t> row(static_cast<std::size_t>(p.width) * 3);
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
      row[x * 3] = static_cast<uint8_t>(c >> 16);
      row[x * 3 + 1] = static_cast<uint8_t>(c >> 8);
      row[x * 3 + 2] = static_cast<uint8_t>(c);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return std::fclose(f) == 0;
}

bool ReadPng(const std::string& hostPath, Picture& p) {
  png_image img{};
  img.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&img, hostPath.c_str())) return false;
  img.format = PNG_FORMAT_RGB;
  std::vector<uint8_t> buf(PNG_IMAGE_SIZE(img));
  if (!png_image_finish_read(&img, nullptr, buf.data(), 0, nullptr)) {
    png_image_free(&img);
    return false;
  }
  p.width = static_cast<int>(img.width);
  p.height = static_cast<int>(img.height);
  p.pixels.resize(static_cast<std::size_t>(p.width) * p.height);
  for (std::size_t i = 0; i < p.pixels.size(); ++i)
    p.pixels[i] = static_cast<uint32_t>(buf[i * 3] << 16 | buf[i * 3 + 1] << 8 | buf[i * 3 + 2]);
  return true;
}

}  // namespace pc
