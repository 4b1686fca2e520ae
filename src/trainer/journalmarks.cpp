/*
 * Turns the teacher's settings text for marks and for the CSV separator into checked values, and
 * error counts into marks. ParseMarks builds a scale aside and hands it over when the whole text
 * holds good. MarkFor then depends on the order that ParseMarks sorts and checks.
 */
#include "trainer/journalmarks.h"

#include <algorithm>


namespace {

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

bool Number(std::string_view s, int max, int& value) {
  s = Trimmed(s);
  // Five digits are enough for 32767 and keep v far below an int's overflow.
  if (s.empty() || s.size() > 5) return false;
  int v = 0;
  for (char c : s) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v > max) return false;
  value = v;
  return true;
}

}  // namespace

bool ParseMarks(std::string_view text, MarkScale& scale) {
  MarkScale parsed;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    const std::string_view item = text.substr(start, comma == std::string_view::npos ? std::string_view::npos : comma - start);
    const std::size_t colon = item.find(':');
    MarkStep step{};
    if (colon == std::string_view::npos || !Number(item.substr(0, colon), 5, step.mark) || step.mark <= kLowestMark ||
        !Number(item.substr(colon + 1), 32767, step.maxErrors))
      return false;
    for (const MarkStep& s : parsed.steps)
      if (s.mark == step.mark) return false;
    parsed.steps.push_back(step);
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  std::sort(parsed.steps.begin(), parsed.steps.end(), [](const MarkStep& a, const MarkStep& b) { return a.mark > b.mark; });
  // Sorted by falling mark, the limits may not fall: "5:3,4:2" is refused, since 2 is less than 3.
  for (std::size_t i = 1; i < parsed.steps.size(); ++i)
    if (parsed.steps[i].maxErrors < parsed.steps[i - 1].maxErrors) return false;  // a 4 with fewer errors than a 5
  scale = parsed;
  return true;
}

MarkScale DefaultMarks() {
  MarkScale scale;
  ParseMarks(kMarksDefault, scale);
  return scale;
}

int MarkFor(const MarkScale& scale, int errors) {
  if (errors < 0) return 0;
  // The first limit that holds gives the highest mark: with 5:0,4:2,3:5, three errors pass over 0
  // and 2 and get a 3.
  for (const MarkStep& s : scale.steps)
    if (errors <= s.maxErrors) return s.mark;
  return kLowestMark;
}

std::optional<char> ParseCsvSeparator(std::string_view text) {
  text = Trimmed(text);
  if (text == "," || text == ";") return text[0];
  return std::nullopt;
}
