#pragma once
// The configuration: the command-line switches that change the toolkit's settings, the
// font section read at start-up, and the whole configuration file written at the end.
// The settings live in the units that use them (VMM, key click, graphics layer, number
// formats, window manager, frames, status line, boxes, editor, viewer, help); this unit
// only reads and writes them. Held here are the ones no unit uses, only written back, and
// the desktop's, which ComFace reads: ComFace saves the settings at the end, so settings
// never calls it.
#include <cstdint>

#include "services/shortstr.h"

struct SettingsState {
  // Desktop drawn with the pattern instead of colour bands.
  bool DoPattern = true;
  // Proportional fonts; nothing reads the flag, the file keeps it.
  bool ProportionalFonts = true;
  // Font role of the file selector, which this program does not have; the file keeps
  // integers, the units keep their low bytes.
  uint8_t FileSelectorFont = 2;
  // 1 Epson, 2 DeskJet, 3 LaserJet; only recorded.
  int16_t PrinterType = 1;
  // Whether the font section was read at start-up; only then is it written at the end.
  bool fontsRead = false;
  // Whether a network shell was found: the network unit's start plugs it in, and the file
  // then names the network.
  bool (*networkFound)() = nullptr;
};

SettingsState& Settings();

// The configuration file of this user ("SAVE\standard.ini" in the program directory unless
// the default INI file names another).
ShortString ConfigFileName();

void ApplySwitches();
void ReadFontSettings();
// 0 when the file was written, else the text buffer's status.
int SaveSettings();
