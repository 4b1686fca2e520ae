/*
 * Converts between calendar fields and milliseconds since 1970, and keeps a clock on top of that.
 * A real clock is the host's local time plus an offset; a virtual one is a start point plus a
 * counter that Advance moves. Set changes only the offset or the start point, so MonotonicMs does
 * not notice it. Both Start methods discard the earlier state.
 */
#include "platform/clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>

namespace pc {

namespace {

// Years are counted from March, which puts the leap day last. 1970-01-01 becomes year 1969, era 4,
// day 135080 of the era: 4 * 146097 + 135080 - 719468 = 0.
int64_t DaysFromCivil(int64_t y, int m, int d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

int DaysInMonth(int y, int m) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
  return m == 2 && leap ? 29 : kDays[m - 1];
}

int64_t SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// The host's local wall time in ms since 1970 of that wall clock.
int64_t HostLocalMs() {
  using namespace std::chrono;
  // One reading supplies both the calendar fields and the milliseconds; two readings could fall in
  // different seconds.
  auto now = system_clock::now();
  std::time_t t = system_clock::to_time_t(now);
  std::tm tm{};
  localtime_r(&t, &tm);
  int64_t ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  DosDateTime d{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, 0,
                tm.tm_hour, tm.tm_min, tm.tm_sec, 0};
  return Clock::ToEpochMs(d) + ms;
}

}  // namespace

int64_t Clock::ToEpochMs(const DosDateTime& t) {
  int64_t days = DaysFromCivil(t.year, t.month, t.day);
  return ((days * 24 + t.hour) * 60 + t.minute) * 60000 + t.second * 1000 + t.hundredths * 10;
}

DosDateTime Clock::FromEpochMs(int64_t ms) {
  // Rounds down, not towards zero: -1 ms is day -1 with 86399999 ms left, 23:59:59.99 on
  // 1969-12-31.
  int64_t days = ms >= 0 ? ms / 86400000 : -((-ms + 86399999) / 86400000);
  int64_t rest = ms - days * 86400000;
  // civil_from_days
  int64_t z = days + 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  DosDateTime d{};
  d.day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  d.month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  d.year = static_cast<int>(yoe + era * 400 + (d.month <= 2));
  // Adding 11 (4 for Thursday, plus 7) keeps the sum positive before 1970: day -1 gives 10 % 7 =
  // 3, Wednesday.
  d.dayOfWeek = static_cast<int>((days % 7 + 11) % 7);  // 1970-01-01 was a Thursday
  d.hour = static_cast<int>(rest / 3600000);
  d.minute = static_cast<int>(rest / 60000 % 60);
  d.second = static_cast<int>(rest / 1000 % 60);
  d.hundredths = static_cast<int>(rest / 10 % 100);
  return d;
}

void Clock::StartReal() {
  st_ = ClockState{};
  monoBaseMs_ = SteadyMs();
}

void Clock::StartVirtual(const DosDateTime& at) {
  st_ = ClockState{};
  st_.isVirtual = true;
  st_.startEpochMs = ToEpochMs(at);
}

bool Clock::Parse(const char* text, DosDateTime& out) {
  if (!text) return false;
  int y, mo, d, h, mi, s, c = 0, n = 0, n2 = 0;
  if (std::sscanf(text, "%4d-%2d-%2dT%2d:%2d:%2d%n.%2d%n", &y, &mo, &d, &h, &mi, &s, &n, &c,
                  &n2) < 6)
    return false;
  // n2 stays 0 when the text has no fraction, which is accepted as zero hundredths. A fraction
  // needs a dot and two digits, so ".5" is refused.
  int used = n2 ? n2 : n;
  if (text[used] != '\0' || (n2 && n2 - n != 3)) return false;
  if (y < 1980 || y > 2099 || mo < 1 || mo > 12 || d < 1 || d > DaysInMonth(y, mo) || h > 23 ||
      mi > 59 || s > 59 || h < 0 || mi < 0 || s < 0 || c < 0)
    return false;
  // The round trip fills in dayOfWeek, which the text does not carry.
  out = FromEpochMs(ToEpochMs(DosDateTime{y, mo, d, 0, h, mi, s, c}));
  return true;
}

DosDateTime Clock::Now() const {
  if (st_.isVirtual) return FromEpochMs(st_.startEpochMs + st_.virtualMs);
  return FromEpochMs(HostLocalMs() + st_.realOffsetMs);
}

void Clock::Set(const DosDateTime& at) {
  // The elapsed time is taken off, so that Now gives exactly this time at once and runs on from
  // it.
  if (st_.isVirtual)
    st_.startEpochMs = ToEpochMs(at) - st_.virtualMs;
  else
    st_.realOffsetMs = ToEpochMs(at) - HostLocalMs();
}

int64_t Clock::MonotonicMs() const {
  return st_.isVirtual ? st_.virtualMs : SteadyMs() - monoBaseMs_;
}

void Clock::Advance(int64_t ms) {
  if (st_.isVirtual && ms > 0) st_.virtualMs += ms;
}

}  // namespace pc
