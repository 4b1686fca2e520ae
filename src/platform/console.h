#pragma once
// The run time's text console: 80x25 cells with attributes, a text window and a cursor.
// Every line is also written to standard output in UTF-8.
#include <array>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

namespace pc {

class Machine;

struct ConsoleCell {
  uint8_t ch = ' ';
  uint8_t attr = 7;
};

struct ConsoleState {
  std::array<ConsoleCell, 80 * 25> cells{};
  int winX1 = 1, winY1 = 1, winX2 = 80, winY2 = 25;  // 1-based, inclusive
  int curX = 1, curY = 1;                            // 1-based, inside the window
  uint8_t textAttr = 7;
  bool directVideo = true;  // off: text also goes to the graphics screen like the BIOS teletype
  std::string pendingLine;  // text of the current line not yet sent to stdout
  std::string pendingAttrs; // the attribute of each byte of pendingLine
  std::FILE* out = stdout;  // where lines go (tests point it elsewhere)
  bool ansi = false;        // colours as ANSI escapes (out is a terminal)
  bool cursorVisible = true;
};

class Console {
 public:
  // The console of that machine: it draws on its screen, beeps its speaker, reads its keys.
  explicit Console(Machine& machine) : m_(machine) {}
  // Power-on: a cleared 80x25 screen, attribute 7; lines go to out.
  void Init(std::FILE* out, bool ansi);
  void Write(std::string_view cp866);       // interprets CR, LF, BS, BEL
  void WriteLn(std::string_view cp866 = {});
  std::string ReadLn();                     // keys from the keyboard queue, no drawing
  void GotoXY(int x, int y);                // relative to the window
  int WhereX() const { return st_.curX; }
  int WhereY() const { return st_.curY; }
  void Window(int x1, int y1, int x2, int y2);
  void ClrScr();
  void ClrEol();
  void TextColor(int c) { st_.textAttr = static_cast<uint8_t>((st_.textAttr & 0xF0) | (c & 0x0F)); }
  void TextBackground(int c) { st_.textAttr = static_cast<uint8_t>((st_.textAttr & 0x0F) | ((c & 7) << 4)); }
  uint8_t& TextAttr() { return st_.textAttr; }
  bool& DirectVideo() { return st_.directVideo; }
  void Flush();                             // sends a pending partial line to stdout
  ConsoleState& State() { return st_; }
  // A video mode was set: the BIOS cleared the text screen; window and cursor start over.
  void ScreenCleared();
  // Height of a character cell when drawn on the current graphics screen (8, 14 or 16).
  static int GraphicsCellHeight(int screenHeight);

 private:
  void Put(uint8_t ch);
  void LineFeed();
  void ScrollUp();
  void SetCell(int col, int row, ConsoleCell c);  // 0-based screen cell
  bool Teletype() const;                          // also drawn on the graphics screen
  void DrawCell(int col, int row);
  void ClearRect(int col1, int row1, int col2, int row2);
  Machine& m_;
  ConsoleState st_;
};

}  // namespace pc
