#pragma once
// The run's results for the learning platform the page runs in: one record per exercise as
// it ends, the score, whether the run was whole and its journal lines at the summary.
// Outside one, nothing is sent (the journal takes the platform's student name).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "trainer/events.h"

// What the platform keeps of the journal (its suspend data holds 4096 characters).
inline constexpr std::size_t kLmsJournalMax = 4096;

struct LmsReportState {
  const MethodInfo* method = nullptr;  // the running exercise
  int64_t startMs = 0;
  int16_t rightSteps = 0, wrongCells = 0, hints = 0;  // of the running exercise
  int32_t runRight = 0, runJudged = 0;                // of the ended exercises
  bool stopped = false;                               // an exercise was given up
};

LmsReportState& LmsReport();

// --- Plain rules ------------------------------------------------------------------------------

// The score 0..100: right steps among judged ones (right plus errors), rounded half up; 0
// with nothing judged.
int LmsScore(int32_t right, int32_t judged);
// correct: finished without an error; wrong: finished with errors; neutral: stopped.
std::string_view LmsResult(ExerciseEnd end, int errors);
// The steps as the platform's student response: "right=9;errors=3;cells=1;quantities=2;hints=0".
std::string LmsResponse(int right, int errors, int wrongCells, int hints);
// The journal's header and then as many of the lines as fit in max characters (UTF-16
// units, as the platform counts), each line whole with its CR LF; each line ends in CR LF.
std::string LmsJournal(std::string_view header, const std::vector<std::string>& lines, std::size_t max);

// --- The run ----------------------------------------------------------------------------------

void NoteForLms(const ExerciseEvent& e);
// At the summary: the score (none when nothing was judged), whether every exercise was done,
// the journal's lines of the run.
void ReportRunToLms(const std::vector<std::string>& journalLines);
