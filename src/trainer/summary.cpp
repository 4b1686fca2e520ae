#include "trainer/summary.h"

#include <algorithm>
#include <optional>
#include <utility>

#include "dialogs/setbox.h"
#include "services/strnum.h"
#include "trainer/advice.h"
#include "trainer/bridge.h"
#include "trainer/methods.h"
#include "trainer/prompts.h"
#include "trainer/session.h"
#include "trainer/variant.h"
#include "trainer/texts.h"

namespace {

// Right-aligned in width, as NumToStr aligns a number.
ShortString Padded(const ShortString& s, std::size_t width) {
  return s.size() < width ? ShortString(width - s.size(), ' ') + s.view() : s;
}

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

ShortString SummaryText(const std::vector<SummaryLine>& lines, bool compact) {
  const std::string_view gap = compact ? "\r" : "\r\r";
  ShortString s(Text(TextId::SummaryHead));
  s += gap;
  s += CenterText(Text(TextId::SummaryMethodHead), 22, true).view();
  s += CenterText(Text(TextId::SummaryErrorsHead), 4, false).view();
  s += Text(TextId::SummaryCostHead);
  s += gap;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const MethodResultEntry& r = lines[i].result;
    if (i > 0) s += '\r';
    s += CenterText(lines[i].title, 22, true).view();
    if (!r.Ran) {
      s += kNotRunMark;
    } else {
      s += NumToStr(r.MethodErrors, 4).view();
      if (r.Cost >= 0) {
        // Blanks after the errors, however wide a cost with M is.
        const ShortString cost = PlanCostFigure(r.Cost);
        s += Padded(cost, std::max<std::size_t>(8, cost.size() + 2)).view();
      }
      if (r.MethodUnfinished) s += kUnfinishedMark;
    }
  }
  return s;
}

ShortString ImproveSummaryLine(const SummaryLine& line) {
  // A title longer than its field takes room from the errors' blanks; one blank stays.
  ShortString s = CenterText(line.title, 22, false);
  const int digits = static_cast<int>(NumberText(line.result.MethodErrors).size());
  s += NumToStr(line.result.MethodErrors, std::max(26 - static_cast<int>(s.size()), digits + 1)).view();
  if (line.result.MethodUnfinished) s += kUnfinishedMark;
  return s;
}

ShortString HintsSummaryText(const std::vector<SummaryLine>& lines) {
  int hints = 0;
  for (const SummaryLine& l : lines) hints += l.result.Hints;
  if (hints == 0) return {};
  return ShortString(Text(TextId::HintsWords)) + NumberText(hints).view();
}

namespace {

// The methods the program had from the start are listed even when left out ("не
// выполнялся"); a later one only once it ran, so a run without it keeps its summary.
constexpr int kAlwaysListedMethods = 3;

}  // namespace

std::vector<SummaryLine> PlanSummaryLines() {
  std::vector<SummaryLine> lines;
  for (const PlanMethod& m : Methods().Plan) {
    const MethodResultEntry* r = ResultOf(m.info.key);
    if (r == nullptr && m.number > kAlwaysListedMethods) continue;
    lines.push_back({m.info.title, r ? *r : MethodResultEntry{}});
  }
  return lines;
}

std::vector<SummaryLine> ImproveSummaryLines() {
  std::vector<SummaryLine> lines;
  for (const ImproveMethod& m : Methods().Improve)
    if (const MethodResultEntry* r = ResultOf(m.info.key)) lines.push_back({m.info.title, *r});
  return lines;
}

namespace {

// The narrow form: each title, then its figures in words (an improvement's without a cost).
ShortString NarrowSummaryText(const std::vector<SummaryLine>& plans, const std::vector<SummaryLine>& improve) {
  ShortString s(Text(TextId::SummaryHead));
  for (const std::vector<SummaryLine>* group : {&plans, &improve})
    for (const SummaryLine& l : *group) {
      const MethodResultEntry& r = l.result;
      s += "\r" + ShortString(l.title) + "\r";
      if (!r.Ran) {
        s += Trim(kNotRunMark).view();
        continue;
      }
      s += ShortString(Text(TextId::SummaryErrorsWords)) + NumberText(r.MethodErrors).view();
      if (r.Cost >= 0 && group == &plans) s += ShortString(Text(TextId::SummaryCostWords)) + PlanCostFigure(r.Cost).view();
      if (r.MethodUnfinished) s += " " + Trim(kUnfinishedMark);
    }
  return s;
}

}  // namespace

std::vector<std::string> RunSummaryForms(const std::vector<SummaryLine>& plans, const std::vector<SummaryLine>& improve,
                                         std::string_view variant) {
  // An improvement's hints count with the others.
  std::vector<SummaryLine> all = plans;
  all.insert(all.end(), improve.begin(), improve.end());
  const ShortString hints = HintsSummaryText(all);
  ShortString together = hints;
  if (!hints.empty() && !variant.empty()) together += "   ";
  together += variant;
  std::vector<std::string> forms;
  for (int form = 0; form < 4; ++form) {
    std::string s((form == 3 ? NarrowSummaryText(plans, improve) : SummaryText(plans, form == 2)).view());
    if (form < 3)
      for (const SummaryLine& l : improve) s += "\r" + std::string(ImproveSummaryLine(l).view());
    const std::string_view gap = form == 0 ? "\r\r" : "\r";
    if (form < 2) {
      if (!hints.empty()) (s += gap) += hints.view();
      if (!variant.empty()) (s += gap) += variant;
    } else if (!together.empty()) {
      (s += gap) += together.view();
    }
    forms.push_back(s);
  }
  return forms;
}

namespace {

// The first form a box holds whole and on the screen; none when no form does. The box's text
// is the form with its button: a text of the box's full length may have been cut already, so
// it counts as too long.
std::optional<ShortString> FittingForm(const std::vector<std::string>& forms) {
  const std::size_t button = MessageBoxText("").size();
  for (const std::string& s : forms)
    if (s.size() + button < ShortString::kMax && BoxFitsScreen(MessageBoxText(s).view(), kChoiceBoxExtra))
      return ShortString(s);
  return std::nullopt;
}

}  // namespace

std::vector<ShortString> RunSummaryPages() {
  const std::vector<SummaryLine> plans = PlanSummaryLines(), improve = ImproveSummaryLines();
  const ShortString variant = VariantText();
  const std::vector<std::string> whole = RunSummaryForms(plans, improve, variant.view());
  if (const std::optional<ShortString> s = FittingForm(whole)) return {*s};
  std::vector<ShortString> pages;
  if (const std::optional<ShortString> s = FittingForm(RunSummaryForms(plans, {}, ""))) {
    pages.push_back(*s);
  } else {
    // Too many methods for one box: each box takes as many as it holds, and the last one
    // the count of all hints.
    std::vector<SummaryLine> lines = plans;
    int16_t hints = 0;
    for (SummaryLine& l : lines) hints = static_cast<int16_t>(hints + std::exchange(l.result.Hints, 0));
    lines.back().result.Hints = hints;
    for (std::size_t start = 0; start < lines.size();) {
      const auto slice = [&](std::size_t count) {
        return RunSummaryForms({lines.begin() + start, lines.begin() + start + count}, {}, "");
      };
      std::size_t count = lines.size() - start;
      std::optional<ShortString> page;
      while (count > 0 && !(page = FittingForm(slice(count)))) --count;
      if (count == 0) page = ShortString(slice(count = 1).back());
      pages.push_back(*page);
      start += count;
    }
  }
  if (improve.empty() && variant.empty()) return pages;
  const std::vector<std::string> rest = RunSummaryForms({}, improve, variant.view());
  pages.push_back(FittingForm(rest).value_or(ShortString(rest.back())));
  return pages;
}

void ShowRunSummary() {
  for (const ShortString& page : RunSummaryPages()) Prompts().MessageBox(kSummaryTitle, page.view());
}
