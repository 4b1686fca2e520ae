#include "trainer/variant.h"

#include <optional>
#include <string>
#include <vector>

#include "services/error.h"
#include "services/strnum.h"
#include "trainer/problem.h"
#include "trainer/tableview.h"
#include "trainer/task.h"
#include "trainer/teacherini.h"
#include "trainer/session.h"

namespace {

constexpr uint64_t kClockHundredths = 24ull * 60 * 60 * 100;  // the times of one day
// Odd and not a multiple of 3 or 5, so n -> n * kVariantStep mod a day is one to one.
constexpr uint64_t kVariantStep = 2654435761ull;
constexpr uint64_t kProblemStep = 4321987ull;

pc::DosDateTime ReadVariantClock() { return VariantClock(Variant().Number, Variant().ProblemNumber); }

void LogBadSetting(std::string_view key, std::string_view value) {
  if (ErrorUnit().WriteLog)
    WriteErrorLog(0, ShortString(kBadVariantSetting) + key + "=" + value, "reported from module Variant");
}

}  // namespace

VariantState& Variant() { return Current<Session>().variant; }

int32_t DrawVariant(int32_t first, int32_t last, uint32_t clockSeed) {
  const auto count = static_cast<uint64_t>(last - first + 1);
  return first + static_cast<int32_t>((static_cast<uint64_t>(NextSeed(clockSeed)) * count) >> 32);
}

pc::DosDateTime VariantClock(int32_t n, int problem) {
  const uint64_t t = (static_cast<uint64_t>(n) * kVariantStep + static_cast<uint64_t>(problem) * kProblemStep) %
                     kClockHundredths;
  pc::DosDateTime at{};
  at.hundredths = static_cast<int>(t % 100);
  at.second = static_cast<int>(t / 100 % 60);
  at.minute = static_cast<int>(t / 6000 % 60);
  at.hour = static_cast<int>(t / 360000);
  return at;
}

int VariantOption(int argc, const char* const* argv, std::FILE* err) {
  for (int i = 1; i < argc; ++i) {
    const std::string word = UpCaseStr(argv[i]).str();
    if (word.compare(0, kVariantSwitch.size(), kVariantSwitch) != 0) continue;
    if (ParseVariantNumber(std::string_view(word).substr(kVariantSwitch.size()))) continue;
    std::fprintf(err, "oporplan: '%s': a variant is a number from %d to %d\n", argv[i], kVariantMin, kVariantMax);
    std::fflush(err);
    return 2;
  }
  return -1;
}

namespace {

// The variant one teacher's file sets: none when it has neither key (the next file decides),
// 0 when it has them empty or unreadable (logged).
std::optional<int32_t> FileVariant(std::size_t file) {
  const std::optional<ShortString> hasFixed = TeacherFileSetting(file, kVariantKey);
  const std::optional<ShortString> hasRange = TeacherFileSetting(file, kVariantRangeKey);
  if (!hasFixed && !hasRange) return std::nullopt;
  const ShortString fixed = hasFixed.value_or(ShortString()), range = hasRange.value_or(ShortString());
  if (!fixed.empty()) {
    if (const std::optional<int32_t> n = ParseVariantNumber(fixed.view())) return *n;
    LogBadSetting(kVariantKey, fixed.view());
  } else if (!range.empty()) {
    if (const std::optional<VariantRange> r = ParseVariantRange(range.view()))
      return DrawVariant(r->first, r->last, ClockSeed(Problem().ReadDosTime()));
    LogBadSetting(kVariantRangeKey, range.view());
  }
  return 0;
}

}  // namespace

void ChooseVariant() {
  Variant().Number = 0;
  Variant().ProblemNumber = 0;
  if (const std::optional<int32_t> n = ParseVariantNumber(SwitchValue(kVariantSwitch).view())) {
    Variant().Number = *n;
    return;
  }
  // A fixed variant and a range are one setting: the first file that gives either decides,
  // so the class's file in the shared directory wins over one beside the program.
  const std::size_t files = TeacherIniFiles().size();
  for (std::size_t i = 0; i < files; ++i) {
    if (const std::optional<int32_t> n = FileVariant(i)) {
      Variant().Number = *n;
      return;
    }
  }
}

void GenerateRunProblem(int method) {
  Variant().ProblemNumber = method;
  // The fit loop's sizes are lower limits for the next fit: a new problem starts from scratch.
  ResetTableSizes(Layout());
  if (Task().loaded) {
    PutTaskProblem(Transport(), Task().problem);
    return;
  }
  if (Variant().Number == 0) {
    GenerateProblem();
    return;
  }
  ProblemState& p = Problem();
  const DosTimeFunc clock = p.ReadDosTime;
  p.ReadDosTime = ReadVariantClock;
  GenerateProblem();
  p.ReadDosTime = clock;
}

ShortString VariantText() {
  if (Variant().Number == 0) return {};
  return ShortString(kVariantLabel) + std::to_string(Variant().Number);
}

