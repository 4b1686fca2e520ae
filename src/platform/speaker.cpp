/*
 * Sets the machine's tone and logs each one with its start and length; a new tone or silence first
 * closes the running record.
 */
#include "platform/speaker.h"

#include "platform/machine.h"

namespace pc {

int64_t Speaker::Now() const { return m_.clock.MonotonicMs(); }

void Speaker::Close() {
  // The log can be empty while a tone sounds, after ClearLog.
  if (st_.hz != 0 && !st_.log.empty()) st_.log.back().ms = Now() - st_.log.back().atMs;
}

void Speaker::Sound(int hz) {
  if (hz <= 0) {
    NoSound();
    return;
  }
  Close();
  st_.log.push_back(ToneRecord{Now(), hz, 0});
  st_.hz = hz;
  m_.SetTone(hz);
}

void Speaker::NoSound() {
  Close();
  st_.hz = 0;
  m_.SetTone(0);
}

void Speaker::SquareWave(int hz, int rate, double& phase, int16_t* out, int n) {
  constexpr int16_t kLevel = 3000;
  for (int i = 0; i < n; ++i) {
    if (hz <= 0 || rate <= 0) {
      out[i] = 0;
      continue;
    }
    // At hz 1000 and rate 8000 phase grows by 0.125, giving four high samples, then four low.
    out[i] = phase < 0.5 ? kLevel : static_cast<int16_t>(-kLevel);
    phase += static_cast<double>(hz) / rate;
    phase -= static_cast<int>(phase);
  }
}

}  // namespace pc
