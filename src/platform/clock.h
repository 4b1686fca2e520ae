#pragma once
// DOS date and time to hundredths, real or virtual (OPORPLAN_CLOCK).
#include <cstdint>

namespace pc {

struct DosDateTime {
  int year, month, day, dayOfWeek;  // dayOfWeek 0 = Sunday
  int hour, minute, second, hundredths;
};

struct ClockState {
  bool isVirtual = false;
  int64_t virtualMs = 0;       // virtual time since its start point
  int64_t startEpochMs = 0;    // local wall time of the virtual start point (ms since 1970)
  int64_t realOffsetMs = 0;    // real clock: what Set added to the host's wall time
};

class Clock {
 public:
  void StartReal();
  void StartVirtual(const DosDateTime& at);
  // Parses "YYYY-MM-DDTHH:MM:SS.cc"; false when malformed.
  static bool Parse(const char* text, DosDateTime& out);
  bool IsVirtual() const { return st_.isVirtual; }

  DosDateTime Now() const;
  // The script's `clock` command; a real clock keeps running from the new time.
  void Set(const DosDateTime& at);
  // Milliseconds of a monotonic clock: never jumps at midnight or when Set is called.
  int64_t MonotonicMs() const;
  // Advances virtual time; no effect on the real clock.
  void Advance(int64_t ms);

  // Local wall time <-> milliseconds since 1970-01-01 00:00 of the same wall clock.
  static int64_t ToEpochMs(const DosDateTime& t);
  static DosDateTime FromEpochMs(int64_t ms);
  ClockState& State() { return st_; }

 private:
  ClockState st_;
  int64_t monoBaseMs_ = 0;
};

}  // namespace pc
