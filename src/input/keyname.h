#pragma once
// Russian names of key codes for messages and the status line.
#include "input/kbdevents.h"
#include "services/shortstr.h"

// The name of a key, at most 20 characters.
ShortString KeyName(KeyCode code);
