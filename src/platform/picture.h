#pragma once
// What the monitor shows: the visual page (or the text screen) with the mouse cursor on
// top, and its PNG form for screenshots.
#include <string>

#include "platform/backend.h"

namespace pc {

class Machine;

// The visible screen of m at the mode's own resolution (text mode: 640x400, 8x16 cells).
Picture ComposePicture(Machine& m);
// false when the file cannot be written.
bool WritePng(const Picture& p, const std::string& hostPath);
// Reads a PNG (tests check screenshots with it); false when it cannot be read.
bool ReadPng(const std::string& hostPath, Picture& p);

}  // namespace pc
