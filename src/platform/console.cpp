/*
 * Keeps a text screen of 80 by 25 cells in ConsoleState and sends written text two ways: into the
 * cells, and into a pending line that goes to the output stream as UTF-8. Write feeds bytes one at
 * a time to Put, which acts on control codes, places the rest at the cursor and wraps or scrolls
 * inside the window. With direct video off in a graphics mode, cells are also drawn as glyph
 * pixels on the active page. Init replaces the whole state, so text still pending at that point is
 * lost.
 */
#include "platform/console.h"

#include <algorithm>
#include <cstring>

#include "platform/cp866.h"
#include "platform/machine.h"
#include "platform/vgafont.h"

namespace pc {

namespace {

// PC colour numbers -> ANSI colour numbers.
constexpr int kAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// The leading 0 resets the terminal first, and background 0 is left out, so the terminal's own
// background shows. Attribute 0x1E gives foreground 90 + 3 and background 40 + 4, that is
// ESC[0;93;44m.
std::string AnsiAttr(uint8_t a) {
  int fg = a & 7, bg = (a >> 4) & 7;
  std::string s = "\x1b[0;";
  s += std::to_string((a & 8 ? 90 : 30) + kAnsi[fg]);
  if (bg) s += ";" + std::to_string(40 + kAnsi[bg]);
  return s + "m";
}

}  // namespace

void Console::Init(std::FILE* out, bool ansi) {
  st_ = ConsoleState{};
  st_.out = out;
  st_.ansi = ansi;
}

void Console::ScreenCleared() {
  st_.cells.fill(ConsoleCell{});
  st_.winX1 = st_.winY1 = 1;
  st_.winX2 = 80;
  st_.winY2 = 25;
  st_.curX = st_.curY = 1;
}

int Console::GraphicsCellHeight(int screenHeight) {
  return screenHeight <= 200 ? 8 : screenHeight <= 350 ? 14 : 16;
}

bool Console::Teletype() const {
  return !st_.directVideo && m_.display.InGraphics();
}

void Console::SetCell(int col, int row, ConsoleCell c) {
  st_.cells[row * 80 + col] = c;
  if (Teletype()) DrawCell(col, row);
  m_.display.Touch();
}

void Console::DrawCell(int col, int row) {
  Display& d = m_.display;
  const int ch = GraphicsCellHeight(d.Height());
  const int x0 = col * 8, y0 = row * ch;
  // A mode can be narrower than 80 columns: at width 320, column 40 would start at pixel 320, so
  // it stays in the cells but is not drawn.
  if (x0 + 8 > d.Width() || y0 + ch > d.Height()) return;
  const ConsoleCell c = st_.cells[row * 80 + col];
  const uint8_t* glyph = ch == 8 ? kVgaFont8[c.ch] : ch == 14 ? kVgaFont14[c.ch] : kVgaFont16[c.ch];
  // Colours the mode lacks fold onto its brightest, so text never vanishes on CGA.
  uint8_t fg = static_cast<uint8_t>((c.attr & 15) & (d.Mode().colors - 1));
  // The mask needs a colour count that is a power of two. With 4 colours, colour 8 masks to 0 and
  // becomes 3; true black stays 0.
  if (fg == 0 && (c.attr & 15)) fg = static_cast<uint8_t>(d.Mode().colors - 1);
  uint8_t* page = d.Active();
  for (int y = 0; y < ch; ++y) {
    uint8_t* p = page + static_cast<std::size_t>(y0 + y) * d.Width() + x0;
    for (int x = 0; x < 8; ++x) p[x] = (glyph[y] & (0x80 >> x)) ? fg : 0;
  }
}

void Console::ClearRect(int col1, int row1, int col2, int row2) {
  for (int r = row1; r <= row2; ++r)
    for (int c = col1; c <= col2; ++c) SetCell(c, r, ConsoleCell{' ', st_.textAttr});
}

void Console::ScrollUp() {
  const int x1 = st_.winX1 - 1, x2 = st_.winX2 - 1, y1 = st_.winY1 - 1, y2 = st_.winY2 - 1;
  // Going downwards, each row is read before it is overwritten.
  for (int r = y1; r < y2; ++r)
    for (int c = x1; c <= x2; ++c) st_.cells[r * 80 + c] = st_.cells[(r + 1) * 80 + c];
  for (int c = x1; c <= x2; ++c) st_.cells[y2 * 80 + c] = ConsoleCell{' ', st_.textAttr};
  if (Teletype()) {
    // The BIOS moves the pixel rows of the window up by one cell.
    Display& d = m_.display;
    const int ch = GraphicsCellHeight(d.Height());
    const int px1 = x1 * 8, px2 = std::min(d.Width(), (x2 + 1) * 8);
    const int py1 = y1 * ch, py2 = std::min(d.Height(), (y2 + 1) * ch);
    uint8_t* page = d.Active();
    if (px1 < px2) {
      for (int y = py1; y < py2; ++y) {
        uint8_t* dst = page + static_cast<std::size_t>(y) * d.Width() + px1;
        // The window's last ch pixel rows have no row below them to copy, so they are blanked.
        if (y + ch < py2)
          std::memmove(dst, dst + static_cast<std::size_t>(ch) * d.Width(), px2 - px1);
        else
          std::memset(dst, 0, px2 - px1);
      }
    }
  }
  m_.display.Touch();
}

void Console::LineFeed() {
  if (st_.winY1 + st_.curY - 1 < st_.winY2)
    ++st_.curY;
  else
    ScrollUp();
}

void Console::Put(uint8_t ch) {
  switch (ch) {
    case 13:
      st_.curX = 1;
      m_.display.Touch();  // the caret moved
      return;
    case 10:
      LineFeed();
      m_.display.Touch();
      if (st_.out) {
        Flush();
        std::fputc('\n', st_.out);
        std::fflush(st_.out);
      }
      return;
    case 8:
      if (st_.curX > 1) --st_.curX;
      m_.display.Touch();
      // Takes back a byte that has not been sent yet; text already flushed stays on the output.
      if (!st_.pendingLine.empty()) {
        st_.pendingLine.pop_back();
        st_.pendingAttrs.pop_back();
      }
      return;
    case 7:
      m_.speaker.Sound(800);
      m_.Delay(100);
      m_.speaker.NoSound();
      return;
    default:
      break;
  }
  // Window and cursor both count from 1, hence the 2: window column 10 with cursor 1 is cell
  // column 9.
  SetCell(st_.winX1 + st_.curX - 2, st_.winY1 + st_.curY - 2, ConsoleCell{ch, st_.textAttr});
  st_.pendingLine.push_back(static_cast<char>(ch));
  st_.pendingAttrs.push_back(static_cast<char>(st_.textAttr));
  // Filling the last column wraps at once, so a character in the window's bottom right corner
  // scrolls it. The pending line gets no break here.
  if (st_.winX1 + st_.curX - 1 < st_.winX2) {
    ++st_.curX;
  } else {
    st_.curX = 1;
    LineFeed();
  }
}

void Console::Write(std::string_view cp866) {
  for (char c : cp866) Put(static_cast<uint8_t>(c));
}

void Console::WriteLn(std::string_view cp866) {
  Write(cp866);
  Write("\r\n");
}

void Console::Flush() {
  if (!st_.out || st_.pendingLine.empty()) return;
  std::string text;
  if (st_.ansi) {
    // No attribute byte equals -1, so the first character gets an escape; later ones get it only
    // where the colour changes.
    int last = -1;
    for (std::size_t i = 0; i < st_.pendingLine.size(); ++i) {
      int a = static_cast<uint8_t>(st_.pendingAttrs[i]);
      if (a != last) text += AnsiAttr(static_cast<uint8_t>(a));
      last = a;
      text += Cp866GlyphsToUtf8(std::string_view(&st_.pendingLine[i], 1));
    }
    text += "\x1b[0m";
  } else {
    text = Cp866GlyphsToUtf8(st_.pendingLine);
  }
  std::fwrite(text.data(), 1, text.size(), st_.out);
  std::fflush(st_.out);
  st_.pendingLine.clear();
  st_.pendingAttrs.clear();
}

std::string Console::ReadLn() {
  // A prompt without a line end must reach the output before the wait for keys.
  Flush();
  std::string line;
  Keyboard& kb = m_.keyboard;
  for (;;) {
    KeyPair k = kb.Read();
    if (k.ch == 13) return line;
    if (k.ch == 8) {
      if (!line.empty()) line.pop_back();
    } else if (k.ch != 0 && k.ch != 10 && line.size() < 255) {
      line.push_back(static_cast<char>(k.ch));
    }
  }
}

void Console::GotoXY(int x, int y) {
  // A position outside the window is ignored rather than clamped, so the cursor stays put.
  if (x < 1 || y < 1 || st_.winX1 + x - 1 > st_.winX2 || st_.winY1 + y - 1 > st_.winY2) return;
  st_.curX = x;
  st_.curY = y;
  // The caret shows on the text screen only: a graphics picture is not presented again.
  if (!m_.display.InGraphics()) m_.display.Touch();
}

void Console::Window(int x1, int y1, int x2, int y2) {
  if (x1 < 1 || y1 < 1 || x2 > 80 || y2 > 25 || x1 > x2 || y1 > y2) return;
  st_.winX1 = x1;
  st_.winY1 = y1;
  st_.winX2 = x2;
  st_.winY2 = y2;
  st_.curX = st_.curY = 1;
}

void Console::ClrScr() {
  ClearRect(st_.winX1 - 1, st_.winY1 - 1, st_.winX2 - 1, st_.winY2 - 1);
  st_.curX = st_.curY = 1;
}

void Console::ClrEol() {
  const int row = st_.winY1 + st_.curY - 2;
  ClearRect(st_.winX1 + st_.curX - 2, row, st_.winX2 - 1, row);
}

}  // namespace pc
