#pragma once
// The PC speaker: a square wave through the audio device, logged in headless runs.
#include <cstdint>
#include <vector>

namespace pc {

struct ToneRecord {
  int64_t atMs;   // monotonic time the tone started
  int hz;
  int64_t ms;     // how long it sounded (filled in at NoSound or the next Sound)
};

struct SpeakerState {
  int hz = 0;                   // 0 = silent
  std::vector<ToneRecord> log;  // every tone, headless or not
};

class Machine;

class Speaker {
 public:
  // The speaker of that machine: its tones are timed by its clock and sound in its window.
  explicit Speaker(Machine& machine) : m_(machine) {}
  void Sound(int hz);
  void NoSound();
  const std::vector<ToneRecord>& Log() const { return st_.log; }
  void ClearLog() { st_.log.clear(); }
  SpeakerState& State() { return st_; }
  // The speaker's sound for the audio device: n samples of a square wave of hz (0: silence)
  // at rate samples a second, going on from phase (0..1) so tones join without clicks.
  static void SquareWave(int hz, int rate, double& phase, int16_t* out, int n);

 private:
  void Close();  // ends the record of the tone that sounds
  int64_t Now() const;
  Machine& m_;
  SpeakerState st_;
};

}  // namespace pc
