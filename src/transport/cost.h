#pragma once
// A cost in the transport problem: a·M + b, where M stands for a prohibited route and is
// larger than any sum of ordinary costs. Cell costs, potentials, estimates, penalties and plan
// costs are all of this form, so a problem without M is the case a = 0.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace transport {

struct Cost {
  int32_t m = 0;      // how many M
  int32_t units = 0;  // the ordinary part

  constexpr Cost() = default;
  // Ordinary costs are plain numbers, so they convert without ceremony.
  constexpr Cost(int32_t u) : units(u) {}  // NOLINT(google-explicit-constructor)
  constexpr Cost(int32_t mCount, int32_t u) : m(mCount), units(u) {}

  // The cost of a prohibited route.
  static constexpr Cost M() { return Cost(1, 0); }
  constexpr bool HasM() const { return m != 0; }

  // M first: any M outweighs any ordinary part.
  friend constexpr auto operator<=>(const Cost&, const Cost&) = default;

  friend constexpr Cost operator+(Cost a, Cost b) { return Cost(a.m + b.m, a.units + b.units); }
  friend constexpr Cost operator-(Cost a, Cost b) { return Cost(a.m - b.m, a.units - b.units); }
  friend constexpr Cost operator-(Cost a) { return Cost(-a.m, -a.units); }
  friend constexpr Cost operator*(Cost a, int32_t k) { return Cost(a.m * k, a.units * k); }
  constexpr Cost& operator+=(Cost b) { return *this = *this + b; }
  constexpr Cost& operator-=(Cost b) { return *this = *this - b; }
};

// As a textbook writes it: "5", "M", "M+5", "-M+2", "2M-1", "-3M".
std::string CostText(Cost c);
// The same forms back, blanks ignored; M Latin or Cyrillic (CP866), either case. None for
// anything else, "0M" in any form, or a part beyond nine digits.
std::optional<Cost> ParseCost(std::string_view text);

}  // namespace transport
