#pragma once
// The double-preference exercise. The student picks the cell; a cell is right when it is
// open and no open cell of its row or column is cheaper. Its decisions are plain functions
// like the north-west exercise's, whose vocabulary (actions, verdicts, faults) it shares.
#include <cstdint>
#include <string_view>

#include "trainer/northwest.h"

inline constexpr std::string_view kDoublePreferenceTitle = "~ДВОЙНОЕ ПРЕДПОЧТЕНИЕ~"_cp;
inline constexpr std::string_view kDoublePreferenceGreeting =
    "Мы продолжаем наш\rсеанс релаксации...\rВы абсолютно спокойны...\rСейчас Вы будете\r"
    "расставлять перевозки\r(находить опорный план)\rв транспортной задаче методом\r"
    "~двойного предпочтения~"_cp;
// Here the error shape comes at exactly this many errors, by a wrong cell only.
inline constexpr int16_t kDoublePreferenceShapeErrors = 9;

struct DoublePreferenceRun {
  int16_t CursorRow = 1, CursorColumn = 1;
  int16_t DrawnRow = 0, DrawnColumn = 0;  // DrawnRow 0: no highlight drawn
  int16_t Errors = 0;
};

ExerciseAction DoublePreferenceAction(const TransportProblem& p, const DoublePreferenceRun& run, KeyCode key);
// Counts a wrong cell at the cursor and says how to answer it.
WrongCellVerdict DoublePreferenceWrongCell(const TransportProblem& p, DoublePreferenceRun& run);
// Judges an answer at the cursor cell: too much is an error; a right or too small answer
// places the largest possible quantity.
AnswerVerdict DoublePreferenceAnswer(TransportProblem& p, DoublePreferenceRun& run, int16_t answer, bool aborted);
// The plan is complete when all demands are met or all stocks are shipped.
bool DoublePreferenceComplete(const TransportProblem& p);

// The exercise, from its greeting to its end; the result goes to MethodResult [2].
void RunDoublePreference();
