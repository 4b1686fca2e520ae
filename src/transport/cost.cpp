// Costs with M as text, both ways.
#include "transport/cost.h"

namespace transport {

namespace {

// M as the file and the line editor may give it: Latin, or Cyrillic in CP866.
bool IsM(char ch) {
  const auto b = static_cast<unsigned char>(ch);
  return ch == 'M' || ch == 'm' || b == 0x8C || b == 0xAC;
}

// A decimal digit.
bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }

// An unsigned number of one to nine digits from text[at]; none when there is no digit there.
std::optional<int32_t> Digits(std::string_view text, std::size_t& at) {
  int32_t value = 0;
  std::size_t n = 0;
  for (; at < text.size() && IsDigit(text[at]); ++at, ++n) {
    if (n == 9) return std::nullopt;
    value = value * 10 + (text[at] - '0');
  }
  if (n == 0) return std::nullopt;
  return value;
}

}  // namespace

std::string CostText(Cost c) {
  if (c.m == 0) return std::to_string(c.units);
  std::string s = c.m == 1 ? "" : c.m == -1 ? "-" : std::to_string(c.m);
  s += 'M';
  if (c.units > 0) s += '+';
  if (c.units != 0) s += std::to_string(c.units);
  return s;
}

std::optional<Cost> ParseCost(std::string_view text) {
  std::string s;
  for (char ch : text)
    if (ch != ' ' && ch != '\t') s += ch;
  std::size_t at = 0;
  int32_t sign = 1;
  if (at < s.size() && (s[at] == '-' || s[at] == '+')) sign = s[at++] == '-' ? -1 : 1;
  const std::size_t start = at;
  const std::optional<int32_t> first = Digits(s, at);
  if (!first && at != start) return std::nullopt;  // too many digits
  if (at == s.size()) {
    if (!first) return std::nullopt;
    return Cost(sign * *first);
  }
  if (!IsM(s[at])) return std::nullopt;
  // No textbook writes "0M-3": it is a slip (a prompt's 0 left before the M), not -3.
  if (at != start && *first == 0) return std::nullopt;
  const int32_t m = sign * (at == start ? 1 : *first);
  ++at;
  if (at == s.size()) return Cost(m, 0);
  if (s[at] != '+' && s[at] != '-') return std::nullopt;
  const int32_t unitSign = s[at++] == '-' ? -1 : 1;
  const std::optional<int32_t> units = Digits(s, at);
  if (!units || at != s.size()) return std::nullopt;
  return Cost(m, unitSign * *units);
}

}  // namespace transport
