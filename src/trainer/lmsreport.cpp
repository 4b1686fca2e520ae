/*
 * Turns exercise events into the records the platform gets. NoteForLms counts steps in the
 * session's LmsReportState, sends a record when an exercise ends and adds its counts to the run
 * totals; ReportRunToLms reads those totals, so it belongs after the last exercise. The scoring
 * and text functions depend on their arguments alone.
 */
#include "trainer/lmsreport.h"

#include <algorithm>

#include "platform/lms.h"
#include "platform/machine.h"
#include "trainer/journal.h"
#include "trainer/session.h"

LmsReportState& LmsReport() { return Current<Session>().lmsReport; }

int LmsScore(int32_t right, int32_t judged) {
  if (judged <= 0) return 0;
  // Adding judged before dividing by twice judged rounds half up in whole numbers: 9 of 12 gives
  // (1800 + 12) / 24 = 75, and 1 of 8 gives 208 / 16 = 13.
  return static_cast<int>((200 * static_cast<int64_t>(std::clamp(right, 0, judged)) + judged) / (2 * judged));
}

std::string_view LmsResult(ExerciseEnd end, int errors) {
  if (end != ExerciseEnd::Completed) return "neutral";
  return errors == 0 ? "correct" : "wrong";
}

std::string LmsResponse(int right, int errors, int wrongCells, int hints) {
  return "right=" + std::to_string(right) + ";errors=" + std::to_string(errors) + ";cells=" + std::to_string(wrongCells) +
         ";quantities=" + std::to_string(std::max(0, errors - wrongCells)) + ";hints=" + std::to_string(hints);
}

namespace {

// UTF-16 units of UTF-8 text: one per character, two beyond the basic plane.
std::size_t Utf16Length(std::string_view utf8) {
  std::size_t n = 0;
  for (char c : utf8) {
    const auto b = static_cast<uint8_t>(c);
    // Continuation bytes count nothing; a lead byte from 0xF0 on starts a character that UTF-16
    // writes as a surrogate pair.
    if ((b & 0xC0) != 0x80) n += b >= 0xF0 ? 2 : 1;
  }
  return n;
}

std::string WithLineEnd(std::string_view line) {
  std::string s(line);
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s + "\r\n";
}

}  // namespace

std::string LmsJournal(std::string_view header, const std::vector<std::string>& lines, std::size_t max) {
  std::string text = WithLineEnd(header);
  std::size_t length = Utf16Length(text);
  if (length > max) return {};
  for (const std::string& l : lines) {
    const std::string line = WithLineEnd(l);
    const std::size_t n = Utf16Length(line);
    // Stops at the first line that does not fit, even if a shorter one follows, so the journal
    // kept has no gaps.
    if (length + n > max) break;
    text += line;
    length += n;
  }
  return text;
}

void NoteForLms(const ExerciseEvent& e) {
  LmsReportState& r = LmsReport();
  if (e.kind == ExerciseEventKind::Start) {
    r.method = e.method;
    r.startMs = pc::PC().clock.MonotonicMs();
    r.rightSteps = r.wrongCells = r.hints = 0;
    return;
  }
  // End clears the method, so a late event of the ended exercise is dropped here and cannot enter
  // the run totals twice.
  if (r.method != e.method) return;
  switch (e.kind) {
    case ExerciseEventKind::RightStep: ++r.rightSteps; break;
    case ExerciseEventKind::WrongCell: ++r.wrongCells; break;
    case ExerciseEventKind::Hint: ++r.hints; break;
    case ExerciseEventKind::End: {
      r.runRight += r.rightSteps;
      r.runJudged += r.rightSteps + e.errors;
      if (e.end != ExerciseEnd::Completed) r.stopped = true;
      pc::ReportLmsExercise({std::string(e.method->key), std::string(LmsResult(e.end, e.errors)),
                             pc::PC().clock.MonotonicMs() - r.startMs, LmsResponse(r.rightSteps, e.errors, r.wrongCells, r.hints)});
      r.method = nullptr;
      break;
    }
    default: break;
  }
}

void ReportRunToLms(const std::vector<std::string>& journalLines) {
  const LmsReportState& r = LmsReport();
  // -1 keeps a run with nothing judged apart from a real score of 0.
  pc::ReportLmsRun({r.runJudged > 0 ? LmsScore(r.runRight, r.runJudged) : -1, !r.stopped,
                    LmsJournal(JournalHeaderText(), journalLines, kLmsJournalMax)});
}
