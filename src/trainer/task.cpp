#include "trainer/task.h"

#include <algorithm>

#include "platform/cp866.h"
#include "platform/machine.h"
#include "services/strnum.h"
#include "trainer/session.h"
#include "trainer/teacherini.h"

namespace {

ShortString Num(int64_t v) { return ShortString(std::to_string(v)); }

bool HasM(const transport::Problem& q) {
  for (int r = 1; r <= q.rows; ++r)
    for (int c = 1; c <= q.columns; ++c)
      if (q.cost(r, c).HasM()) return true;
  return false;
}

// A DOS name for a host path as typed: from the root, or from the current directory.
std::string DosNameOfHost(const std::string& host) {
  std::string dosName = !host.empty() && host[0] == '/' ? pc::PC().dos.FromHost(host) : pc::Utf8ToCp866(host);
  std::replace(dosName.begin(), dosName.end(), '/', '\\');
  return dosName;
}

// Reads and checks one file; its name (CP866) for the messages as the user gave it.
std::optional<TaskRefusal> LoadTask(const std::string& dosName, std::string_view shownName, bool shared) {
  std::string bytes;
  bool cut = false;
  // One byte past the bound, so that a longer file is named as one.
  const int error = pc::PC().dos.ReadBounded(dosName, transport::kMaxProblemFileBytes + 1, shared, bytes, cut);
  const ShortString file(shownName);
  if (error != 0) return TaskRefusal{file, {file + ": " + TeacherFileErrorText(error)}};
  const transport::ProblemFile f = transport::ReadProblemFile(bytes);
  std::vector<ShortString> mistakes = ProblemFileMistakes(shownName, f);
  if (!mistakes.empty()) return TaskRefusal{file, std::move(mistakes)};
  UseTaskProblem(f.problem, f.title);
  return std::nullopt;
}

}  // namespace

TaskState& Task() { return Current<Session>().task; }

std::string DosNameInFolder(std::string_view iniDosName, std::string_view value) {
  if (!value.empty() && value[0] == '/') return DosNameOfHost(pc::Cp866ToUtf8(value));
  std::string name(value);
  std::replace(name.begin(), name.end(), '/', '\\');
  if ((name.size() > 1 && name[1] == ':') || (!name.empty() && name[0] == '\\')) return name;
  const std::size_t slash = iniDosName.rfind('\\');
  return std::string(iniDosName.substr(0, slash == std::string_view::npos ? 0 : slash + 1)) + name;
}


std::optional<std::string> TaskSwitchValue(int argc, const char* const* argv) {
  std::optional<std::string> value;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    if (word.size() < kTaskSwitch.size() || UpCaseStr(word.substr(0, kTaskSwitch.size())).view() != kTaskSwitch)
      continue;
    value = std::string(word.substr(kTaskSwitch.size()));
  }
  return value;
}

ShortString FileMistakeText(const transport::FileMistake& m) {
  using transport::FileFault;
  const ShortString text(m.text), value = Num(m.value), expected = Num(m.expected);
  switch (m.fault) {
    case FileFault::TooLarge: return ShortString("файл длиннее 64 КБ"_cp);
    case FileFault::NoTable: return ShortString("нет ни одной строки таблицы"_cp);
    case FileFault::NotANumber: return ShortString("не число: \""_cp) + text + "\"";
    case FileFault::StrayCharacter: return ShortString("лишний знак: \""_cp) + text + "\"";
    case FileFault::CostOutOfRange:
      return ShortString("стоимость "_cp) + value + " вне 0..9999 (или M)"_cp;
    case FileFault::AmountOutOfRange:
      return ShortString("запас или заявка "_cp) + value + " вне 1..32767"_cp;
    case FileFault::MIsNoAmount: return ShortString("M не может быть запасом или заявкой"_cp);
    case FileFault::StockCount: return ShortString("после | нужно одно число запаса, а их "_cp) + value;
    case FileFault::TwoBars: return ShortString("второй знак | в строке"_cp);
    case FileFault::NoBar: return ShortString("нет знака | перед запасом"_cp);
    case FileFault::NoDemands: return ShortString("нет строки заявок (последняя строка с |)"_cp);
    case FileFault::RowLength:
      return ShortString("стоимостей в строке "_cp) + value + ", а в первой "_cp + expected;
    case FileFault::DemandCount: return ShortString("заявок "_cp) + value + ", а столбцов "_cp + expected;
    case FileFault::TooFewRows: return ShortString("поставщиков "_cp) + value + ", нужно не меньше "_cp + expected;
    case FileFault::TooManyRows: return ShortString("поставщиков "_cp) + value + ", можно не больше "_cp + expected;
    case FileFault::TooFewColumns:
      return ShortString("потребителей "_cp) + value + ", нужно не меньше "_cp + expected;
    case FileFault::TooManyColumns:
      return ShortString("потребителей "_cp) + value + ", можно не больше "_cp + expected;
    case FileFault::StockTotal: return ShortString("сумма запасов "_cp) + value + " больше "_cp + expected;
    case FileFault::DemandTotal: return ShortString("сумма заявок "_cp) + value + " больше "_cp + expected;
    case FileFault::NoRoomForDummy:
      return ShortString("запасы и заявки расходятся на "_cp) + value + ", а для фиктивной строки нет места"_cp;
  }
  return {};
}

std::vector<ShortString> ProblemFileMistakes(std::string_view file, const transport::ProblemFile& f) {
  std::vector<ShortString> lines;
  for (const transport::FileMistake& m : f.mistakes) lines.push_back(FileMistakeLine(file, m));
  if (lines.empty() && HasM(f.problem)) lines.push_back(ShortString(file) + ": " + kTaskNoM);
  return lines;
}

void UseTaskProblem(const transport::Problem& q, std::string_view title) {
  TaskState& t = Task();
  t.loaded = true;
  t.problem = q;
  t.title = ShortString(title);
  t.dummyAmount = 0;
  if (q.dummy == transport::Dummy::Consumer) t.dummyAmount = q.demand[q.columns];
  if (q.dummy == transport::Dummy::Supplier) t.dummyAmount = q.stock[q.rows];
}

ShortString FileMistakeLine(std::string_view file, const transport::FileMistake& m) {
  ShortString s(file);
  if (m.line > 0) s += ShortString(kTaskLineWord) + std::to_string(m.line);
  return s + ": " + FileMistakeText(m);
}

std::optional<TaskRefusal> ChooseTask() {
  TaskState& t = Task();
  t.loaded = false;
  if (t.switchFile) return LoadTask(DosNameOfHost(*t.switchFile), pc::Utf8ToCp866(*t.switchFile), false);
  const std::size_t files = TeacherIniFiles().size();
  for (std::size_t i = 0; i < files; ++i) {
    const std::optional<ShortString> name = TeacherFileSetting(i, kTaskKey);
    // Task and Tasks are one setting: the first file with either decides.
    if (!name && TeacherFileSetting(i, kTasksKey)) return std::nullopt;
    if (!name) continue;
    if (name->empty()) return std::nullopt;  // the teacher's file says: no task here
    const std::string ini = TeacherIni().files[i].str();
    const bool shared = i < TeacherIni().shared.size() && TeacherIni().shared[i];
    return LoadTask(DosNameInFolder(ini, name->view()), name->view(), shared);
  }
  return std::nullopt;
}

void PutTaskProblem(TransportProblem& p, const transport::Problem& q) {
  p.SupplierCount = static_cast<uint8_t>(q.rows);
  p.ConsumerCount = static_cast<uint8_t>(q.columns);
  p.Dummy = q.dummy;
  for (int r = 1; r <= q.rows; ++r) {
    p.Stock[r] = static_cast<int16_t>(q.stock[r]);
    for (int c = 1; c <= q.columns; ++c) {
      p.Cost[r][c] = static_cast<int16_t>(q.cost(r, c).units);
      p.Plan[r][c] = kNoPlan;
    }
  }
  for (int c = 1; c <= q.columns; ++c) p.Demand[c] = static_cast<int16_t>(q.demand[c]);
  p.Total = static_cast<uint16_t>(transport::TotalStock(q));
}

ShortString TaskGreetingText() {
  const TaskState& t = Task();
  if (!t.loaded) return {};
  ShortString s = ShortString(kTaskGreetingLabel) + (t.title.empty() ? ShortString(kTaskUntitled) : t.title);
  if (t.problem.dummy == transport::Dummy::Consumer)
    s += "\r" + ShortString(kTaskDummyConsumer) + Num(t.dummyAmount) + kTaskDummyWhy;
  if (t.problem.dummy == transport::Dummy::Supplier)
    s += "\r" + ShortString(kTaskDummySupplier) + Num(t.dummyAmount) + kTaskDummyWhy;
  return s;
}
