#include "platform/lms.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

// clang-format off
// The page's side is web/lms.js (Module.lms); it is there only with a platform.
EM_JS(int, web_lms_present, (), { return Module.lms && Module.lms.present ? 1 : 0; });
EM_JS(void, web_lms_student, (int which, char* out, int size), {
  stringToUTF8(which ? Module.lms.studentId : Module.lms.studentName, out, size);
});
EM_JS(void, web_lms_exercise, (const char* id, const char* result, double ms, const char* response), {
  if (Module.lms && Module.lms.present)
    Module.lms.exercise(UTF8ToString(id), UTF8ToString(result), ms, UTF8ToString(response));
});
EM_JS(void, web_lms_run, (int score, int complete, const char* journal), {
  if (Module.lms && Module.lms.present) Module.lms.run(score, complete != 0, UTF8ToString(journal));
});
// clang-format on

namespace pc {

namespace {

// Longer than any name the journal keeps (UTF-8 of 40 characters and more).
std::string StudentText(int which) {
  char text[512];
  web_lms_student(which, text, sizeof text);
  return text;
}

}  // namespace

std::optional<LmsStudent> LmsStudentOfPage() {
  if (web_lms_present() == 0) return std::nullopt;
  return LmsStudent{StudentText(0), StudentText(1)};
}

void ReportLmsExercise(const LmsExercise& e) {
  web_lms_exercise(e.id.c_str(), e.result.c_str(), static_cast<double>(e.ms), e.response.c_str());
}

void ReportLmsRun(const LmsRun& r) { web_lms_run(r.score, r.complete ? 1 : 0, r.journal.c_str()); }

}  // namespace pc

#else

namespace pc {

std::optional<LmsStudent> LmsStudentOfPage() { return std::nullopt; }
void ReportLmsExercise(const LmsExercise&) {}
void ReportLmsRun(const LmsRun&) {}

}  // namespace pc

#endif
