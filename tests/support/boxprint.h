#pragma once
// Names for the boxes' enums in test failures ("Escape" rather than a byte).
#include <ostream>

#include "dialogs/viewer.h"

void PrintTo(ViewerAction a, std::ostream* os);
