#include "trainer/summary.h"

#include "services/strnum.h"
#include "trainer/advice.h"
#include "trainer/methods.h"
#include "trainer/prompts.h"
#include "trainer/session.h"
#include "trainer/variant.h"

namespace {

MethodResultEntry* RecordOf(const MethodInfo* method) {
  for (SummaryRecord& r : Summary().Records)
    if (r.method == method) return &r.result;
  return nullptr;
}

}  // namespace

SummaryState& Summary() { return Current<Session>().summary; }

void ApplyToResult(MethodResultEntry& result, const ExerciseEvent& e) {
  if (e.kind == ExerciseEventKind::Hint) result.Hints = static_cast<int16_t>(result.Hints + 1);
  if (e.kind != ExerciseEventKind::End) return;
  if (e.end == ExerciseEnd::Stopped) result.MethodUnfinished = true;
  if (e.end == ExerciseEnd::Completed && e.table != nullptr) result.Cost = PlanCost(*e.table);
  result.Ran = true;
  result.MethodErrors = e.errors;
}

void NoteForSummary(const ExerciseEvent& e) {
  MethodResultEntry* result = RecordOf(e.method);
  if (e.kind == ExerciseEventKind::Start) {
    if (result == nullptr) {
      Summary().Records.push_back({e.method, {}});
    } else {
      *result = {};
    }
    return;
  }
  if (result != nullptr) ApplyToResult(*result, e);
}

const MethodResultEntry* ResultOf(std::string_view key) {
  for (const SummaryRecord& r : Summary().Records)
    if (r.method->key == key) return &r.result;
  return nullptr;
}

ShortString SummaryText(const std::vector<SummaryLine>& lines) {
  ShortString s("ТВОЯ РАБОТА:\r\r"_cp);
  s += CenterText("МЕТОД"_cp, 22, true).view();
  s += CenterText("ОШИБОК"_cp, 4, false).view();
  s += "  СТОИМОСТЬ"_cp;
  s += "\r\r";
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const MethodResultEntry& r = lines[i].result;
    if (i > 0) s += '\r';
    s += CenterText(lines[i].title, 22, true).view();
    if (!r.Ran) {
      s += kNotRunMark;
    } else {
      s += NumToStr(r.MethodErrors, 4).view();
      if (r.Cost >= 0) s += NumToStr(r.Cost, 8).view();
      if (r.MethodUnfinished) s += kUnfinishedMark;
    }
  }
  return s;
}

ShortString ImproveSummaryLine(const SummaryLine& line) {
  ShortString s = CenterText(line.title, 22, true);
  s += NumToStr(line.result.MethodErrors, 4).view();
  if (line.result.MethodUnfinished) s += kUnfinishedMark;
  return s;
}

ShortString HintsSummaryText(const std::vector<SummaryLine>& lines) {
  int hints = 0;
  for (const SummaryLine& l : lines) hints += l.result.Hints;
  if (hints == 0) return {};
  return ShortString("Подсказок: "_cp) + NumberText(hints).view();
}

std::vector<SummaryLine> PlanSummaryLines() {
  std::vector<SummaryLine> lines;
  for (const PlanMethod& m : Methods().Plan) {
    const MethodResultEntry* r = ResultOf(m.info.key);
    lines.push_back({m.info.title, r ? *r : MethodResultEntry{}});
  }
  return lines;
}

ShortString RunSummaryText() {
  const std::vector<SummaryLine> plans = PlanSummaryLines();
  ShortString text = SummaryText(plans);
  for (const ImproveMethod& m : Methods().Improve)
    if (const MethodResultEntry* r = ResultOf(m.info.key)) {
      text += '\r';
      text += ImproveSummaryLine({m.info.title, *r}).view();
    }
  if (const ShortString h = HintsSummaryText(plans); !h.empty()) text += "\r\r" + h;
  if (Variant().Number != 0) text += "\r\r" + VariantText();
  return text;
}

void ShowRunSummary() { Prompts().MessageBox(kSummaryTitle, RunSummaryText().view()); }
