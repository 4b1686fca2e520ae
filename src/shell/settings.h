#pragma once
// The configuration: the command-line switches that change the toolkit's settings, the
// font section read at start-up, and the whole configuration file written at the end.
// Most settings live in the units that use them (VMM, key click, graphics layer, number
// formats, window manager and frames); the ones whose units keep none of their own yet
// are held here.
#include <cstdint>

#include "services/shortstr.h"

struct SettingsState {
  // Desktop drawn with the pattern instead of colour bands.
  bool DoPattern = true;
  // Proportional-fonts flag of the graphics layer.
  bool ProportionalFonts = true;
  // Font roles of the viewer, help, line editor, status line, file selector and boxes (the
  // window titles' is the frames'); the file keeps integers, we keep their low bytes.
  uint8_t ViewerFont = 0;
  uint8_t HelpFont = 0;
  uint8_t EditorFont = 0;
  uint8_t MenuFont = 0;
  uint8_t MenuFontSize = 0;  // character size of the menu font; 0 is the user scale
  uint8_t FileSelectorFont = 2;
  uint8_t DialogFont = 1;
  // Help window.
  int16_t HelpWidth = 522;
  int16_t HelpHeight = 120;
  int16_t UserGender = 4;
  ShortString HelpTitle = ShortString("Помогите !!!"_cp);
  // 1 Epson, 2 DeskJet, 3 LaserJet; only recorded.
  int16_t PrinterType = 1;
  // Whether the font section was read at start-up; only then is it written at the end.
  bool fontsRead = false;
};

SettingsState& Settings();
// Values at load.
void SettingsReset();

// The configuration file of this user ("SAVE\standard.ini" in the program directory unless
// the default INI file names another).
ShortString ConfigFileName();

void ApplySwitches();
void ReadFontSettings();
// 0 when the file was written, else the text buffer's status.
int SaveSettings();
