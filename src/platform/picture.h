#pragma once
// What the monitor shows: the visual page (or the text screen) with the mouse cursor on
// top, and its PNG form for screenshots.
#include <string>
#include <vector>

#include "platform/backend.h"

namespace pc {

class Machine;

// The visible screen of m at the mode's own resolution (text mode: 640x400, 8x16 cells).
Picture ComposePicture(Machine& m);

// What the window shows, kept between presents so that a present redoes only what changed:
// the rows the display marked, and the rows the mouse cursor left or reached.
struct ShownFrame {
  Picture picture;
  bool valid = false;                 // false: the next update redoes everything
  int cursorTop = 0, cursorBottom = -1;  // rows the cursor is drawn on in the picture
  std::vector<RowRun> runs;           // the rows the last update redid
  int rowsRedone = 0;                 // how many
};
// Brings f up to the visible screen of m; cursorChanged: the cursor moved, appeared,
// went or changed its shape since the last update.
void UpdateFrame(Machine& m, ShownFrame& f, bool cursorChanged);
// false when the file cannot be written.
bool WritePng(const Picture& p, const std::string& hostPath);
// Reads a PNG (tests check screenshots with it); false when it cannot be read.
bool ReadPng(const std::string& hostPath, Picture& p);

}  // namespace pc
