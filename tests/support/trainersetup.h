#pragma once
// The trainer set up on the current session as the program sets it up: the command-line
// switches, then the trainer's module (graphics, desktop, main window, hot keys).
#include <vector>

#include "services/shortstr.h"

namespace support {

// With these switches ("/VGA", "/HI" for 640x480).
void SetUpTrainerWith(std::vector<ShortString> switches);

}  // namespace support
