/*
 * Decides which outside problem, if any, the run works on, checks its file and turns the outcome
 * into table data and message texts. ChooseTask takes the name from the stored switch value or
 * else from the teacher's files; LoadTask reads the bytes and either stores the problem through
 * UseTaskProblem or returns a refusal with its mistakes. The result stays in the session's
 * TaskState, from which the greeting is built, while PutTaskProblem copies a given problem into a
 * table. ChooseTask reads switchFile without filling it, so the command line has to be evaluated
 * first.
 */
#include "trainer/task.h"

#include <algorithm>

#include "platform/cp866.h"
#include "platform/machine.h"
#include "services/strnum.h"
#include "trainer/session.h"
#include "trainer/teacherini.h"

namespace {

ShortString Num(int64_t v) { return ShortString(std::to_string(v)); }

// A DOS name for a host path as typed: from the root, or from the current directory.
std::string DosNameOfHost(const std::string& host) {
  // A path from the root is mapped by FromHost; any other is just recoded to CP866. Slashes are
  // turned afterwards in both cases: "tests/a.txt" becomes "tests\a.txt".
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
  // A read error gives a refusal of one line, as there are no bytes to look for mistakes in.
  if (error != 0) return TaskRefusal{file, {file + ": " + TeacherFileErrorText(error)}};
  const transport::ProblemFile f = transport::ReadProblemFile(bytes);
  std::vector<ShortString> mistakes = ProblemFileMistakes(shownName, f);
  if (!mistakes.empty()) return TaskRefusal{file, std::move(mistakes)};
  // Reached only when the list of mistakes is empty, so a refused file never replaces the stored
  // problem.
  UseTaskProblem(f.problem, f.title);
  return std::nullopt;
}

}  // namespace

TaskState& Task() { return Current<Session>().task; }

std::string DosNameInFolder(std::string_view iniDosName, std::string_view value) {
  // This test has to come before the slashes are turned: afterwards a host path from the root
  // would look like a DOS path from the root and be returned unmapped.
  if (!value.empty() && value[0] == '/') return DosNameOfHost(pc::Cp866ToUtf8(value));
  std::string name(value);
  std::replace(name.begin(), name.end(), '/', '\\');
  if ((name.size() > 1 && name[1] == ':') || (!name.empty() && name[0] == '\\')) return name;
  const std::size_t slash = iniDosName.rfind('\\');
  // The backslash is kept with the folder: "P:\KURS\X.INI" and "a/b.txt" give "P:\KURS\a\b.txt".
  // An ini name without a backslash adds no folder.
  return std::string(iniDosName.substr(0, slash == std::string_view::npos ? 0 : slash + 1)) + name;
}


std::optional<std::string> TaskSwitchValue(int argc, const char* const* argv) {
  std::optional<std::string> value;
  for (int i = 1; i < argc; ++i) {
    const std::string_view word = argv[i];
    // The switch is matched in either case, but the value is cut from the word as typed. A bare
    // switch gives an empty value, which still counts as given.
    if (word.size() < kTaskSwitch.size() || UpCaseStr(word.substr(0, kTaskSwitch.size())).view() != kTaskSwitch)
      continue;
    value = std::string(word.substr(kTaskSwitch.size()));
  }
  return value;
}

ShortString FileMistakeText(const transport::FileMistake& m) {
  using transport::FileFault;
  const ShortString text(m.text), value = Num(m.value), expected = Num(m.expected);
  auto t = [](TextId id) { return ShortString(Text(id)); };
  switch (m.fault) {
    case FileFault::TooLarge: return t(TextId::FaultTooLarge);
    case FileFault::NoTable: return t(TextId::FaultNoTable);
    case FileFault::NotANumber: return t(TextId::FaultNotANumber) + text + "\"";
    case FileFault::StrayCharacter: return t(TextId::FaultStray) + text + "\"";
    case FileFault::CostOutOfRange: return t(TextId::FaultCostHead) + value + Text(TextId::FaultCostTail);
    case FileFault::AmountOutOfRange: return t(TextId::FaultAmountHead) + value + Text(TextId::FaultAmountTail);
    case FileFault::MIsNoAmount: return t(TextId::FaultMIsNoAmount);
    case FileFault::StockCount: return t(TextId::FaultStockCount) + value;
    case FileFault::TwoBars: return t(TextId::FaultTwoBars);
    case FileFault::NoBar: return t(TextId::FaultNoBar);
    case FileFault::NoDemands: return t(TextId::FaultNoDemands);
    case FileFault::RowLength: return t(TextId::FaultRowLength) + value + Text(TextId::FaultButFirst) + expected;
    case FileFault::DemandCount: return t(TextId::FaultDemandCount) + value + Text(TextId::FaultButColumns) + expected;
    case FileFault::TooFewRows: return t(TextId::FaultSuppliers) + value + Text(TextId::FaultAtLeast) + expected;
    case FileFault::TooManyRows: return t(TextId::FaultSuppliers) + value + Text(TextId::FaultAtMost) + expected;
    case FileFault::TooFewColumns: return t(TextId::FaultConsumers) + value + Text(TextId::FaultAtLeast) + expected;
    case FileFault::TooManyColumns: return t(TextId::FaultConsumers) + value + Text(TextId::FaultAtMost) + expected;
    case FileFault::StockTotal: return t(TextId::FaultStockTotal) + value + Text(TextId::FaultMoreThan) + expected;
    case FileFault::DemandTotal: return t(TextId::FaultDemandTotal) + value + Text(TextId::FaultMoreThan) + expected;
    case FileFault::NoRoomForDummy: return t(TextId::FaultDifference) + value + Text(TextId::FaultNoRoom);
  }
  // Reached by a fault without a case above; the line then has no text after its file name.
  return {};
}

std::vector<ShortString> ProblemFileMistakes(std::string_view file, const transport::ProblemFile& f) {
  std::vector<ShortString> lines;
  for (const transport::FileMistake& m : f.mistakes) lines.push_back(FileMistakeLine(file, m));
  return lines;
}

void UseTaskProblem(const transport::Problem& q, std::string_view title) {
  TaskState& t = Task();
  t.loaded = true;
  t.problem = q;
  t.title = ShortString(title);
  t.dummyAmount = 0;
  // The added line is the last one, and the lines count from 1: with columns = 4 the dummy
  // consumer's amount is demand[4]. Without a dummy the amount stays 0.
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
  // Cleared first, so that after a refusal or without any setting the run has no problem loaded.
  t.loaded = false;
  if (t.switchFile) return LoadTask(DosNameOfHost(*t.switchFile), pc::Utf8ToCp866(*t.switchFile), false);
  const std::size_t files = TeacherIniFiles().size();
  for (std::size_t i = 0; i < files; ++i) {
    // No value means the key is absent and the search goes on; an empty value is a decision and
    // ends it.
    const std::optional<ShortString> name = TeacherFileSetting(i, kTaskKey);
    // Task and Tasks are one setting: the first file with either decides.
    if (!name && TeacherFileSetting(i, kTasksKey)) return std::nullopt;
    if (!name) continue;
    if (name->empty()) return std::nullopt;  // the teacher's file says: no task here
    const std::string ini = TeacherIni().files[i].str();
    // The shared list may be shorter than the list of files; a file past its end counts as not
    // shared.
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
      p.Cost[r][c] = q.cost(r, c);
      // Every cell inside the new sizes is emptied, so no quantity of the previous problem remains
      // in the table.
      p.Plan[r][c] = kNoPlan;
    }
  }
  for (int c = 1; c <= q.columns; ++c) p.Demand[c] = static_cast<int16_t>(q.demand[c]);
  // The stocks alone give the total, because the problem is balanced and the demands add up to the
  // same.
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
