/*
 * Keeps the journal of the students' work: exercise events are gathered into one entry, and each
 * finished entry becomes a CSV record appended to a file. BeginJournalRun sets the run's clock,
 * login and name; after it NoteForJournal opens an entry at a start event, counts wrong cells and
 * hints, and writes the record at the end event. Demonstrations and the summary build their own
 * records, and all of them pass through WriteJournalRecord. The shared state is the session's
 * JournalState, where a set Method means an entry is open. Fields stay in CP866 until
 * JournalRecordText turns them into UTF-8.
 */
#include "trainer/journal.h"

#include <algorithm>
#include <cerrno>
#include <optional>

#include "dialogs/gredstr.h"
#include "graphics/bgi.h"
#include "graphics/regions.h"
#include "graphics/windowsl.h"
#include "graphics/winsman.h"
#include "platform/cp866.h"
#include "platform/lms.h"
#include "platform/machine.h"
#include "platform/sharedfile.h"
#include "services/error.h"
#include "services/strnum.h"
#include "shell/comface.h"
#include "shell/settings.h"
#include "trainer/bridge.h"
#include "trainer/csvtext.h"
#include "trainer/prompts.h"
#include "trainer/session.h"
#include "trainer/task.h"
#include "trainer/teacherini.h"
#include "trainer/trainer.h"
#include "trainer/variant.h"

namespace {

ShortString Number(int64_t v) { return ShortString(std::to_string(v)); }

// The login records go under: the one identified at the start, else the station's own.
ShortString CurrentLogin() { return Journal().Login.empty() ? StudentLogin() : Journal().Login; }

// Pads to two places, 7 to "07" while 12 stays, so that dates and times have a fixed width and
// sort as text.
ShortString TwoDigits(int v) {
  ShortString s = Number(v);
  return s.size() < 2 ? "0" + s : s;
}

// The fields every record starts with: when, who, where, which variant.
std::vector<std::string> RecordStart() {
  pc::Machine& m = pc::PC();
  const pc::DosDateTime t = m.clock.Now();
  // All columns exist from the start, so a field that a kind of record doesn't set stays empty and
  // the later ones keep their places.
  std::vector<std::string> f(kJournalColumns);
  f[kJcDate] = (Number(t.year) + "-" + TwoDigits(t.month) + "-" + TwoDigits(t.day)).str();
  f[kJcTime] = (TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second)).str();
  f[kJcName] = Journal().StudentName;
  ShortString station = CleanStudentName(pc::Utf8ToCp866(pc::StationHostName()));
  // On the network the connection number follows the host's name, as in LAB/5, which tells apart
  // stations that share a name.
  if (m.net.Present()) station += "/" + Number(m.net.Connection());
  f[kJcStation] = station.str();
  if (Variant().Number != 0) f[kJcVariant] = Number(Variant().Number).str();
  f[kJcLogin] = CurrentLogin().str();
  return f;
}

void PaintNamePromptText() {
  SetColor(kNumberPromptColor);
  grOutTextXY(kNumberPromptTextX, kNumberPromptTextY, kNamePrompt);
}

// The prompt paints itself, so that a window redrawn under a hot key's dialog keeps it.
void PaintNamePrompt(RegionBlock& region, int16_t, int16_t, int16_t, int16_t) {
  if (FindPainterSlot(region, PaintNamePrompt) == 0) return;
  RedrawFrame(region);
  grClearView();
  PaintNamePromptText();
}

// Whole seconds, the rest cut off: 1999 ms gives 1. The monotonic clock keeps the duration right
// even if the time of day is set meanwhile.
int64_t SecondsSince(int64_t startMs) { return (pc::PC().clock.MonotonicMs() - startMs) / 1000; }

}  // namespace

JournalState& Journal() { return Current<Session>().journal; }

// ownPlan fills in the problem it is given, so the method is run on a copy and the caller's table
// stays as it was.
TransportProblem MethodPlan(const TransportProblem& given, const MethodInfo& method) {
  TransportProblem p = given;
  method.ownPlan(p);
  return p;
}

bool SamePlan(const TransportProblem& a, const TransportProblem& b) {
  if (a.SupplierCount != b.SupplierCount || a.ConsumerCount != b.ConsumerCount) return false;
  for (int r = 1; r <= a.SupplierCount; ++r)
    for (int c = 1; c <= a.ConsumerCount; ++c)
      if (std::max<int16_t>(a.Plan[r][c], 0) != std::max<int16_t>(b.Plan[r][c], 0)) return false;
  return true;
}

// Puts the whole problem in one field: 2 suppliers and 3 consumers give "2x3 C:4 5 6/7 8 9 A:10/20
// B:5/10/15", costs by rows, then stocks, then demands.
std::string ProblemField(const TransportProblem& given) {
  std::string s = std::to_string(given.SupplierCount) + "x" + std::to_string(given.ConsumerCount) + " C:";
  for (int r = 1; r <= given.SupplierCount; ++r) {
    if (r > 1) s += '/';
    for (int c = 1; c <= given.ConsumerCount; ++c) {
      if (c > 1) s += ' ';
      s += transport::CostText(given.Cost[r][c]);
    }
  }
  s += " A:";
  for (int r = 1; r <= given.SupplierCount; ++r) s += (r > 1 ? "/" : "") + std::to_string(given.Stock[r]);
  s += " B:";
  for (int c = 1; c <= given.ConsumerCount; ++c) s += (c > 1 ? "/" : "") + std::to_string(given.Demand[c]);
  return s;
}

std::string PlanCostField(transport::Cost cost) { return transport::CostText(cost); }

// Makes any text fit for a record: control characters, 0x7F, 0xFF and the tilde become
// underscores, one for one, so "Ann~B" gives "Ann_B". The result is never empty and never longer
// than the larger of kStudentNameMax and the word GUEST.
ShortString CleanStudentName(std::string_view cp866) {
  const ShortString trimmed = Trim(cp866);
  ShortString name;
  for (char c : trimmed.view()) {
    if (name.size() >= kStudentNameMax) break;
    const auto b = static_cast<uint8_t>(c);
    name += b < 0x20 || b == 0x7F || b == 0xFF || c == '~' ? '_' : c;
  }
  // Trimmed again because the cut at the greatest length may fall just after a space inside the
  // name.
  name = Trim(name.view());
  if (name.empty()) name = "GUEST";
  return name;
}

ShortString JournalLogin(std::string_view cp866) {
  // The shell's own cleaning of login names, so a login's journal is named as the login.
  return ShortString(pc::CleanNetLogin(CleanStudentName(cp866).view()));
}

std::string JournalFileName(std::string_view login) { return pc::Cp866ToUtf8(JournalLogin(login).view()) + ".csv"; }

ShortString JournalFileLogin(std::string_view hostName) {
  constexpr std::string_view kExt = ".csv";
  // The length test comes first: it keeps the subtraction from wrapping round on a short name, and
  // it refuses a bare ".csv". The extension must match in case too.
  if (hostName.size() <= kExt.size() || hostName.substr(hostName.size() - kExt.size()) != kExt) return {};
  const std::string stem = pc::Utf8ToCp866(hostName.substr(0, hostName.size() - kExt.size()));
  // Only a name the writer could have given: the login cleaned as the shell cleans it.
  if (stem.empty() || JournalLogin(stem).view() != stem) return {};
  return ShortString(stem);
}

std::string JournalHeaderText() {
  // Built in the language of the moment, which is why WriteJournalRecord makes the header again
  // when the language changes.
  std::vector<ShortString> header;
  for (const TextRef& column : kJournalHeader) header.push_back(ShortString(column));
  return JournalRecordText(header);
}

std::string JournalRecordText(const std::vector<std::string>& fields) {
  std::vector<std::string> utf8;
  for (const std::string& f : fields) utf8.push_back(pc::Cp866ToUtf8(f));
  return CsvRecord(utf8);
}

std::string JournalRecordText(const std::vector<ShortString>& fields) {
  return JournalRecordText(std::vector<std::string>(fields.begin(), fields.end()));
}

// The network's login comes first; without a network it is the configured one, put through the
// shell's rules for login names.
ShortString StudentLogin() {
  pc::Machine& m = pc::PC();
  if (m.net.Present()) return ShortString(m.net.Login());
  return ShortString(pc::NetLoginName(m.Config().login));
}

namespace {

// The student's name from the learning platform the page runs in, cleaned as a typed one.
std::optional<ShortString> PlatformStudentName() {
  const std::optional<pc::LmsStudent> s = pc::LmsStudentOfPage();
  // A platform that gives a student without a name counts as no platform, so the login is used and
  // the name may still be asked.
  if (!s || s->name.empty()) return std::nullopt;
  return CleanStudentName(pc::Utf8ToCp866(s->name));
}

}  // namespace

ShortString DefaultStudentName() { return PlatformStudentName().value_or(StudentLogin()); }

bool AskNameWanted() {
  // A learning platform names its student itself.
  if (PlatformStudentName()) return false;
  // A setting that can't be read as yes or no counts as no.
  return ParseYesNo(ReadTeacherSetting(kAskNameKey, "No").view()).value_or(false);
}

ShortString AskStudentName() {
  WindowHandle window = 0;
  // Wider, about the middle, where its status line would not fit (a narrow screen or a
  // large status font).
  int left = kNamePromptLeft, right = std::min(kNamePromptRight, GetMaxX());
  // If the status line needs 400 and has room for 340, need is 60. A window from 100 to 400 then
  // becomes 360 wide, and with GetMaxX at 639 it runs from 139 to 499.
  const int need = StatusTextWidth(kNamePromptStatus) - StatusTextRoom(left, right, false);
  if (need > 0) {
    const int width = std::min(right - left + need, GetMaxX());
    left = (GetMaxX() - width) / 2;
    right = left + width;
  }
  CreateWindow(left, kNamePromptTop, right, kNamePromptBottom, kGreetingTitle, kNamePromptStatus, kNumberPromptStyle,
               window);
  // The painter is attached before the window opens; the text is still painted by hand below, once
  // the window is selected.
  AddPainter(window, PaintNamePrompt, nullptr);
  OpenWindow(window);
  SelectWindow(window);
  PaintNamePromptText();
  const auto x = static_cast<int16_t>(grTextWidth(kNamePrompt) + kNumberEditGap);
  ShortString name;
  for (;;) {
    bool escaped = false;
    ShortString text;
    GrEdStrUnit().SimpleLineEditHook(x, kNumberPromptTextY, kStudentNameMax, text, escaped, window);
    // Empty or given up: the journal needs a name, so it is asked again.
    name = Trim(text.view());
    // The only way out is a name that is not blank and was not escaped; each new turn starts with
    // an empty line.
    if (!escaped && !name.empty()) break;
  }
  CloseWindow(window);
  return name.substr(0, kStudentNameMax);
}

void BeginJournalRun(const ShortString& studentName) {
  Journal().RunStartMs = pc::PC().clock.MonotonicMs();
  // Taken once for the run, so later records keep the same login; CurrentLogin asks again only
  // while this is empty.
  Journal().Login = StudentLogin();
  Journal().StudentName = studentName;
}

// Records read the name when they are written, so this changes only the later ones, and the login
// stays.
void SetStudentName(const ShortString& studentName) { Journal().StudentName = studentName; }

namespace {

// A start while an entry is open replaces it, and the old one is never written. The table is
// copied, but the method is kept by address and must outlive the entry.
void BeginJournalEntry(const MethodInfo& method, const TransportProblem& table) {
  Journal().Given = table;
  Journal().Method = &method;
  Journal().ExerciseStartMs = pc::PC().clock.MonotonicMs();
  Journal().WrongCells = 0;
  Journal().Hints = 0;
}

void JournalExerciseEnd(const MethodInfo& m, const TransportProblem& built, int16_t errors, ExerciseEnd end) {
  JournalState& j = Journal();
  std::vector<std::string> f = RecordStart();
  // Worked out from the table as it stood at the start, not from the student's plan, and before
  // the amounts are restored in a second copy.
  const TransportProblem own = MethodPlan(j.Given, m);
  const int16_t cells = j.WrongCells;
  // An improvement begins on a plan: the problem is given with its stocks and demands whole.
  TransportProblem given = j.Given;
  if (m.startsFromPlan) RestoreAmounts(given);
  f[kJcProblem] = ProblemField(given);
  f[kJcMethod] = JournalMethodName(m);
  f[kJcErrors] = std::to_string(errors);
  f[kJcWrongCells] = std::to_string(cells);
  // The error count includes the wrong cells, so the rest are wrong quantities: 5 errors with 2
  // wrong cells leave 3. The floor keeps a negative number out of the record.
  f[kJcWrongQuantities] = std::to_string(std::max(0, errors - cells));
  f[kJcState] = end == ExerciseEnd::Completed ? kStateFinished : end == ExerciseEnd::Stopped ? kStateStopped : kStateEnded;
  f[kJcSeconds] = std::to_string(SecondsSince(j.ExerciseStartMs));
  f[kJcPlanCost] = PlanCostField(PlanCost(built));
  f[kJcMethodPlanCost] = PlanCostField(PlanCost(own));
  f[kJcSamePlan] = SamePlan(built, own) ? kYes : kNo;
  f[kJcHints] = std::to_string(j.Hints);
  if (Task().loaded) f[kJcTitle] = Task().title.str();
  // Added before the write, so the summary counts this exercise even if its record can't be saved.
  j.RunErrors += errors;
  j.RunWrongCells += cells;
  j.RunHints += j.Hints;
  // An exercise ends once; whatever ends later without a start of its own is not recorded.
  j.Method = nullptr;
  WriteJournalRecord(f);
}

}  // namespace

void NoteForJournal(const ExerciseEvent& e) {
  if (e.kind == ExerciseEventKind::Start) {
    BeginJournalEntry(*e.method, *e.table);
    return;
  }
  // With no entry open Method is null, so stray hints or a second end event are dropped here, as
  // are events of another method.
  if (Journal().Method != e.method) return;
  switch (e.kind) {
    case ExerciseEventKind::WrongCell: ++Journal().WrongCells; break;
    case ExerciseEventKind::Hint: ++Journal().Hints; break;
    case ExerciseEventKind::End: JournalExerciseEnd(*e.method, *e.table, e.errors, e.end); break;
    default: break;
  }
}

void WriteDemoRecord(const MethodInfo& m, const TransportProblem& given, const TransportProblem& shown,
                     int64_t startMs) {
  std::vector<std::string> f = RecordStart();
  TransportProblem problem = given;
  RestoreAmounts(problem);
  // A method that starts from a plan needs the table with that plan in it; the others start from
  // the whole stocks and demands.
  const TransportProblem own = MethodPlan(m.startsFromPlan ? given : problem, m);
  f[kJcProblem] = ProblemField(problem);
  f[kJcMethod] = JournalMethodName(m);
  // Nobody answers in a demonstration, so the counts are plain zeros; the open entry and the run's
  // totals are not touched.
  f[kJcErrors] = "0";
  f[kJcWrongCells] = "0";
  f[kJcWrongQuantities] = "0";
  f[kJcState] = kStateShown;
  f[kJcSeconds] = std::to_string(SecondsSince(startMs));
  f[kJcPlanCost] = PlanCostField(PlanCost(shown));
  f[kJcMethodPlanCost] = PlanCostField(PlanCost(own));
  f[kJcSamePlan] = SamePlan(shown, own) ? kYes : kNo;
  f[kJcHints] = "0";
  if (Task().loaded) f[kJcTitle] = Task().title.str();
  WriteJournalRecord(f);
}

void WriteSummaryRecord() {
  const JournalState& j = Journal();
  // The problem, the plan costs and the comparison stay empty, since they belong to a single
  // exercise.
  std::vector<std::string> f = RecordStart();
  f[kJcMethod] = kSummaryMethod;
  f[kJcErrors] = std::to_string(j.RunErrors);
  f[kJcWrongCells] = std::to_string(j.RunWrongCells);
  f[kJcWrongQuantities] = std::to_string(std::max(0, j.RunErrors - j.RunWrongCells));
  f[kJcState] = kStateSummary;
  f[kJcSeconds] = std::to_string(SecondsSince(j.RunStartMs));
  f[kJcHints] = std::to_string(j.RunHints);
  // A run on a problem from a file works on that one problem throughout.
  if (Task().loaded) f[kJcTitle] = Task().title.str();
  WriteJournalRecord(f);
}

bool WriteJournalRecord(const std::vector<ShortString>& fields) {
  return WriteJournalRecord(std::vector<std::string>(fields.begin(), fields.end()));
}

bool WriteJournalRecord(const std::vector<std::string>& fields) {
  pc::Machine& m = pc::PC();
  JournalState& j = Journal();
  if (j.HeaderText.empty() || j.HeaderLanguage != Texts().language) {
    j.HeaderText = JournalHeaderText();
    j.HeaderLanguage = Texts().language;
  }
  const std::string& header = j.HeaderText;
  const std::string record = JournalRecordText(fields);
  // Kept before the file is tried, so the session has the record even when writing fails.
  j.RunRecords.push_back(record);
  int error = 0;
  if (m.net.Present()) {
    // On the network each login has a file of its own; without it the records go to one local
    // file, whoever the student is.
    error = pc::AppendWholeRecord(m.net.State().dir, kJournalFolder,
                                  JournalFileName(CurrentLogin().view()), header, record);
  } else {
    m.dos.MkDir(kLocalJournalDir);  // there already, as a rule
    const auto dir = m.dos.ToHost(kLocalJournalDir);
    // A local folder with no place on the host is reported as ENOENT and so takes the same path as
    // a failed write.
    error = dir ? pc::AppendWholeRecord(*dir, "", kLocalJournalName, header, record) : ENOENT;
  }
  if (error == 0) {
    ++Journal().Written;
    return true;
  }
  // A failure does not stop the exercise: the reason is kept, logged if the log is on, and shown
  // on the status line only in graphics mode. The caller gets false.
  Journal().LastError = ShortString(pc::Utf8ToCp866(pc::SharedFileError(error)));
  const ShortString text = ShortString(kJournalFailedText) + Journal().LastError.view();
  if (ErrorUnit().WriteLog) WriteErrorLog(0, text.view(), "reported from module Journal");
  if (Bgi().graphics) ShowStatusLine(text.view());
  return false;
}
