#pragma once
// Marks from errors for the teacher's view: the teacher's [Trainer] Marks=5:0,4:2,3:5 names
// the most errors for each mark (here 5 for none, 4 for up to 2, 3 for up to 5), and more
// errors than any of them allows is a 2. Also the forms of the class table's separator,
// CsvSeparator= (',' or ';'). The keys are read and checked with the teacher's others.
#include <optional>
#include <string_view>
#include <vector>

#include "services/shortstr.h"

inline constexpr std::string_view kMarksDefault = "5:0,4:2,3:5";
inline constexpr int kLowestMark = 2;

struct MarkStep {
  int mark;
  int maxErrors;
  bool operator==(const MarkStep&) const = default;
};
// Highest mark first; a lower mark never allows fewer errors than a higher one.
struct MarkScale {
  std::vector<MarkStep> steps;
  bool operator==(const MarkScale&) const = default;
};

// "M:N" items separated by commas, blanks allowed, marks 3 to 5 each at most once, N from 0
// to 32767; false for anything else (the scale left as it was).
bool ParseMarks(std::string_view text, MarkScale& scale);
MarkScale DefaultMarks();
// The mark for that many errors; 0 (no mark) for a negative count, an exercise not finished.
int MarkFor(const MarkScale& scale, int errors);
// ',' or ';', blanks around allowed; none for anything else.
std::optional<char> ParseCsvSeparator(std::string_view text);
