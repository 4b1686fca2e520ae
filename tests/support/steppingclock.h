#pragma once
// A clock for the problem generator (ProblemState::ReadDosTime): every read gives the next
// time, `step` hundredths after the one before, so a test chooses the times it generates from.
#include "platform/clock.h"

namespace support {

struct SteppingClock {
  int base = 0;  // hundredths since midnight of the first read
  int step = 0;
  int reads = 0;
};
// The clock ReadSteppingClock reads; a test sets it before it generates.
SteppingClock& GeneratorClock();
pc::DosDateTime ReadSteppingClock();
// The time of day `hundredths` after midnight (modulo a day) on the test's day.
pc::DosDateTime TimeAt(int hundredths);
int Hundredths(int h, int m, int s, int cs);

}  // namespace support
