#pragma once
// The summary of a run: each exercise's result, gathered from the exercises' events, and the
// box at the end of the run with every initial-plan method of the table (those that did not
// run marked so), the improvement exercises that ran, the hints and the variant.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "services/shortstr.h"
#include "trainer/events.h"
#include "trainer/rules.h"
#include "trainer/texts.h"
#include "transport/cost.h"

inline constexpr TextRef kSummaryTitle{TextId::SummaryTitle};
inline constexpr TextRef kUnfinishedMark{TextId::UnfinishedMark};
// A method the teacher left out of the run.
inline constexpr TextRef kNotRunMark{TextId::NotRunMark};

struct MethodResultEntry {
  int16_t MethodErrors = 0;
  bool MethodUnfinished = false;
  bool Ran = false;    // the exercise ended (the teacher may leave a method out)
  transport::Cost Cost = -1;  // the cost of the finished plan; -1: not finished
  int16_t Hints = 0;   // F2 hints asked for
  bool operator==(const MethodResultEntry&) const = default;
};

struct SummaryRecord {
  const MethodInfo* method;
  MethodResultEntry result;
};

struct SummaryState {
  std::vector<SummaryRecord> Records;  // in the order the exercises started
};

SummaryState& Summary();

// The listener of the exercises' events.
void NoteForSummary(const ExerciseEvent& e);
// What an event does to a method's result: a hint is counted; the end stores the errors,
// marks an Esc unfinished and a completed plan's cost.
void ApplyToResult(MethodResultEntry& result, const ExerciseEvent& e);
// A method's result so far; none before its exercise started.
const MethodResultEntry* ResultOf(std::string_view key);

// One line of the summary: a method's title and its result.
struct SummaryLine {
  std::string_view title;
  MethodResultEntry result;
};
// The initial-plan methods: titles centred in 22, errors right-aligned in 4, the cost of a
// finished plan, the mark of an unfinished method or of one that did not run. compact:
// without the empty lines under the heading and the column names.
ShortString SummaryText(const std::vector<SummaryLine>& lines, bool compact = false);
// An improvement exercise's line, as the method lines are but without a cost.
ShortString ImproveSummaryLine(const SummaryLine& line);
// "Подсказок: 3", the F2 hints of the lines; empty when none was asked for.
ShortString HintsSummaryText(const std::vector<SummaryLine>& lines);
// The initial-plan methods of the table with their results, in the table's order: the first
// three always, a later one when it ran.
std::vector<SummaryLine> PlanSummaryLines();
// The improvement exercises that ran, with their results, in the table's order.
std::vector<SummaryLine> ImproveSummaryLines();
// The forms of the whole summary from the longest: with every empty line, then without those
// before the hints and the variant, then compact with hints and variant on one line, at last
// (a narrow screen) each title on a line of its own above its figures in words.
// Each form whole, so a form longer than a box's text can be seen as such.
std::vector<std::string> RunSummaryForms(const std::vector<SummaryLine>& plans, const std::vector<SummaryLine>& improve,
                                         std::string_view variant);
// The whole summary of the run, the variant last, as the boxes that show it: the first form
// that a box holds whole on the screen; when none does (many methods ran), the initial plans
// with the hints in one box and the improvements with the variant in the next.
std::vector<ShortString> RunSummaryPages();
void ShowRunSummary();
