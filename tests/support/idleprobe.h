#pragma once
// A probe that runs inside the waiting loops, as an idle procedure, so that a test can look
// at the screen or the top window while a box or a choice still waits for its answer.
#include <functional>

namespace support {

// What the probe does on each run of the idle procedures; empty does nothing.
std::function<void()>& IdleProbe();
// The idle procedure to add (AddIdleProc) once the keyboard events have started.
void RunIdleProbe();

}  // namespace support
