#pragma once
// The transport problem all trainer parts share as the table shows it, the trainer's own
// random source and the problem generator. What the table means is the transport library's
// (trainer/bridge.h).
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/clock.h"
#include "services/shortstr.h"
#include "transport/problem.h"

// An index outside 1..36 of the problem arrays ends the program with run-time error 201.
[[noreturn]] void ProblemRangeError();

// A Pascal-style array Lo..Hi: indices are checked, so a stray row or column is a range
// error and not a silent write next door.
template <typename T, int Lo, int Hi>
class RangeArray {
 public:
  T& operator[](int i) { return items_[Index(i)]; }
  const T& operator[](int i) const { return items_[Index(i)]; }
  bool operator==(const RangeArray&) const = default;

 private:
  static std::size_t Index(int i) {
    if (i < Lo || i > Hi) ProblemRangeError();
    return static_cast<std::size_t>(i - Lo);
  }
  std::array<T, Hi - Lo + 1> items_{};
};

inline constexpr int kMaxPoints = 36;   // rows and columns the arrays hold
inline constexpr int16_t kNoPlan = -1;  // a cell with nothing placed yet, drawn as "-"

// Suppliers are the rows, consumers the columns; cells are (row, column) from 1.
struct TransportProblem {
  uint8_t ConsumerCount = 0;
  uint8_t SupplierCount = 0;
  RangeArray<int16_t, 1, kMaxPoints> Stock;    // still to ship from each supplier
  RangeArray<int16_t, 1, kMaxPoints> Demand;   // still to receive by each consumer
  // a·M + b: M is a prohibited route of a problem from outside
  RangeArray<RangeArray<transport::Cost, 1, kMaxPoints>, 1, kMaxPoints> Cost;
  RangeArray<RangeArray<int16_t, 1, kMaxPoints>, 1, kMaxPoints> Plan;
  uint16_t Total = 0;                          // sum of stocks at generation; never changes
  transport::Dummy Dummy = transport::Dummy::None;  // the last row or column added to balance
};

// A cell of the table, row and column from 1.
struct PlanCell {
  int row = 0, column = 0;
  bool operator==(const PlanCell&) const = default;
};

// Where seeding from the clock reads the DOS time; tests hand in their own clocks.
using DosTimeFunc = pc::DosDateTime (*)();
pc::DosDateTime DefaultDosTime();

struct ProblemState {
  TransportProblem Transport;
  uint32_t Seed = 0;
  DosTimeFunc ReadDosTime = DefaultDosTime;
};

ProblemState& Problem();
// The one global problem.
TransportProblem& Transport();

// --- Random source ------------------------------------------------------------------------

// The seed the DOS time gives: low word hours * 256 + minutes, high word seconds * 256 +
// hundredths.
uint32_t ClockSeed(const pc::DosDateTime& t);
// One step of the generator: seed * 134775813 + 1, modulo 2^32.
inline constexpr uint32_t NextSeed(uint32_t seed) { return seed * 134775813u + 1u; }
// (seed * n) div 2^32 for an already advanced seed: 0..n-1, and 0 for n = 0.
inline constexpr uint16_t ScaleSeed(uint32_t seed, uint16_t n) {
  return static_cast<uint16_t>((static_cast<uint64_t>(seed) * n) >> 32);
}
// Advances the unit's seed and draws 0..n-1.
uint16_t TrainerRandom(uint16_t n);
// Seed := the packed DOS time read through ReadDosTime.
void SeedFromClock();

// --- Generator and cell tests -------------------------------------------------------------

// A new random problem in Transport().
void GenerateProblem();
