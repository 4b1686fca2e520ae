/*
 * Turns a count of reads into times of day, so that generated problems are repeatable.
 */
#include "support/steppingclock.h"

namespace support {

SteppingClock& GeneratorClock() {
  static SteppingClock clock;  // the tests' own, read through a plain function pointer
  return clock;
}

pc::DosDateTime TimeAt(int hundredths) {
  hundredths %= 24 * 360000;
  pc::DosDateTime t{2026, 12, 22, 2, 0, 0, 0, 0};
  // For example 5058950 gives 14:03:09.50.
  t.hour = hundredths / 360000;
  t.minute = hundredths / 6000 % 60;
  t.second = hundredths / 100 % 60;
  t.hundredths = hundredths % 100;
  return t;
}

pc::DosDateTime ReadSteppingClock() {
  SteppingClock& c = GeneratorClock();
  // The count goes up after use, so the first read gives base itself.
  return TimeAt(c.base + c.step * c.reads++);
}

int Hundredths(int h, int m, int s, int cs) { return ((h * 60 + m) * 60 + s) * 100 + cs; }

}  // namespace support
