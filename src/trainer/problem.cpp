/*
 * Makes the random transport problem and owns the generator behind it. The seed lives in the
 * session's ProblemState: SeedFromClock overwrites it from the DOS time, and TrainerRandom
 * advances it before scaling it down to a range. GenerateProblem fills sizes, costs and an empty
 * plan, then splits one total into stocks and again into demands, so both sides balance. The order
 * of reseeds and draws matters: the same clock readings give the same problem.
 */
#include "trainer/problem.h"

#include "platform/machine.h"
#include "trainer/session.h"

namespace {

// n suppliers or consumers get their amounts: each drawn one is 50 to half of what is
// left, in steps of 50, and the last takes the rest. The remainder is divided as an
// unsigned 16-bit number.
template <typename Amounts>
void DrawAmounts(Amounts& amounts, int n, uint16_t total) {
  uint16_t sum = 0;
  for (int i = 1; i <= n - 1; ++i) {
    auto left = static_cast<uint16_t>(total - sum);
    // With 1000 left the draw is 0..9 and the amount 50..500; with 250 left it is 50 or 100.
    amounts[i] = static_cast<int16_t>((TrainerRandom(static_cast<uint16_t>(left / 100)) + 1) * 50);
    sum = static_cast<uint16_t>(sum + amounts[i]);
  }
  amounts[n] = static_cast<int16_t>(total - sum);
}

}  // namespace

void ProblemRangeError() { pc::PC().runtime.RunError(201); }

// Interrupt 21h, function 2Ch.
pc::DosDateTime DefaultDosTime() { return pc::PC().clock.Now(); }

ProblemState& Problem() { return Current<Session>().problem; }

TransportProblem& Transport() { return Problem().Transport; }

uint32_t ClockSeed(const pc::DosDateTime& t) {
  auto low = static_cast<uint32_t>((t.hour * 256 + t.minute) & 0xFFFF);
  auto high = static_cast<uint32_t>((t.second * 256 + t.hundredths) & 0xFFFF);
  return (high << 16) | low;
}

uint16_t TrainerRandom(uint16_t n) {
  Problem().Seed = NextSeed(Problem().Seed);
  return ScaleSeed(Problem().Seed, n);
}

void SeedFromClock() { Problem().Seed = ClockSeed(Problem().ReadDosTime()); }

void GenerateProblem() {
  TransportProblem& p = Problem().Transport;
  p.ConsumerCount = 4;
  p.SupplierCount = 5;
  p.Dummy = transport::Dummy::None;

  SeedFromClock();
  p.SupplierCount = static_cast<uint8_t>(TrainerRandom(2) + 6);

  SeedFromClock();
  // The draw, 0..9998, becomes the seed, so equal clock readings need not give both counts the
  // same draw.
  Problem().Seed = TrainerRandom(9999);
  p.ConsumerCount = static_cast<uint8_t>(TrainerRandom(2) + 4);

  SeedFromClock();
  for (int r = 1; r <= p.SupplierCount; ++r)
    for (int c = 1; c <= p.ConsumerCount; ++c) p.Cost[r][c] = static_cast<int16_t>(TrainerRandom(8) + 1);

  for (int r = 1; r <= p.SupplierCount; ++r)
    for (int c = 1; c <= p.ConsumerCount; ++c) p.Plan[r][c] = kNoPlan;

  SeedFromClock();
  // A draw of 0..17 makes the total 1000..1850.
  p.Total = static_cast<uint16_t>((TrainerRandom(18) + 20) * 50);

  SeedFromClock();
  DrawAmounts(p.Stock, p.SupplierCount, p.Total);

  SeedFromClock();
  Problem().Seed = TrainerRandom(9999);
  DrawAmounts(p.Demand, p.ConsumerCount, p.Total);
}
