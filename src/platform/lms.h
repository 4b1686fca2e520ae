#pragma once
// The learning platform a browser page may run in (a SCORM 1.2 run-time above the page):
// who the student is, and the run's results for its gradebook. The page speaks to the
// platform; outside the browser, or without a platform, there is no student and a report
// goes nowhere.
#include <cstdint>
#include <optional>
#include <string>

namespace pc {

// The student as the platform knows them (UTF-8).
struct LmsStudent {
  std::string name;
  std::string id;
};

// One exercise as the platform records it.
struct LmsExercise {
  std::string id;        // the method's stable key
  std::string result;    // correct, wrong or neutral
  int64_t ms = 0;        // how long it took
  std::string response;  // what the student did: the error counts
};

// The run at its summary.
struct LmsRun {
  int score = -1;        // 0..100; -1: nothing was judged (only demonstrations)
  bool complete = true;  // no exercise was stopped
  std::string journal;   // the run's journal lines (UTF-8), already cut to what fits
};

std::optional<LmsStudent> LmsStudentOfPage();
void ReportLmsExercise(const LmsExercise& e);
void ReportLmsRun(const LmsRun& r);

}  // namespace pc
