#include "trainer/journalview.h"

#include <algorithm>
#include <optional>

#include "dialogs/viewer.h"
#include "graphics/bgi.h"
#include "graphics/windowsl.h"
#include "graphics/winsman.h"
#include "services/lists.h"
#include "platform/cp866.h"
#include "platform/machine.h"
#include "platform/sharedfile.h"
#include "services/strnum.h"
#include "trainer/csvtext.h"
#include "trainer/journal.h"
#include "trainer/methods.h"
#include "trainer/prompts.h"
#include "trainer/trainer.h"
#include "trainer/variant.h"
#include "trainer/session.h"
#include "trainer/teacherini.h"
#include "trainer/texts.h"

namespace {

constexpr KeyCode kKeyF2 = kKeyF1 - 1;

// A field read back: the spreadsheet guard off, in CP866, without control characters or
// the viewer's markup.
ShortString ShownField(const std::string& utf8) {
  ShortString s(pc::Utf8ToCp866(CsvUnguardField(utf8)));
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto b = static_cast<uint8_t>(s[i]);
    if (b < 0x20 || b == 0x7F || b == '~') s[i] = '_';
  }
  return s;
}

bool ReadCount(const ShortString& s, int64_t max, int64_t& value) {
  if (s.empty() || s.size() > 12) return false;
  int64_t v = 0;
  for (char c : s.view()) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v > max) return false;
  value = v;
  return true;
}

// What a record's method column names besides a method's place in ClassMethods().
constexpr int kSummaryRecord = -2, kUnknownMethod = -1;

// The record's method, matched by the name the journal writes through the method tables.
int MethodOf(const std::vector<const MethodInfo*>& methods, const ShortString& name) {
  if (name == kSummaryMethod) return kSummaryRecord;
  const MethodInfo* m = MethodOfJournalName(name.view());
  for (std::size_t i = 0; i < methods.size(); ++i)
    if (methods[i] == m) return static_cast<int>(i);
  return kUnknownMethod;
}

bool KnownState(const ShortString& s) {
  for (TextId state : {TextId::StateFinished, TextId::StateStopped, TextId::StateEnded, TextId::StateSummary})
    if (IsTextInAnyLanguage(state, s.view())) return true;
  return false;
}

bool Digits(std::string_view s, std::string_view pattern) {
  if (s.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (pattern[i] == '9' ? (s[i] < '0' || s[i] > '9') : s[i] != pattern[i]) return false;
  return true;
}

enum class Merged { Ok, Bad, OtherLogin, Full };

// One record into its line; Bad when a field is not what a journal holds.
Merged MergeRecord(const std::vector<std::string>& row, std::string_view fileLogin, JournalViewState& view) {
  // Earlier layouts have fewer columns; a later one more, which are not read.
  if (row.size() != static_cast<std::size_t>(kJournalColumnsNoHints) &&
      row.size() < static_cast<std::size_t>(kJournalColumnsNoLogin))
    return Merged::Bad;
  const ShortString name = CleanStudentName(ShownField(row[kJcName]).view());
  ShortString login = row.size() > static_cast<std::size_t>(kJcLogin) ? ShownField(row[kJcLogin]) : ShortString();
  if (!login.empty()) login = JournalLogin(login.view());
  // A record belongs to the login of the file it is in; one without a login (written
  // before logins were recorded) is the file's. The local journal is the station's own.
  if (!fileLogin.empty() && !login.empty() && login != fileLogin) return Merged::OtherLogin;
  if (login.empty()) login = fileLogin.empty() ? JournalLogin(name.view()) : ShortString(fileLogin);
  const ShortString date = ShownField(row[kJcDate]), time = ShownField(row[kJcTime]);
  if (!Digits(date.view(), "9999-99-99") || !Digits(time.view(), "99:99:99")) return Merged::Bad;
  const ShortString stamp = date + " " + time;
  ShortString variant = ShownField(row[kJcVariant]);
  if (!variant.empty()) {
    const std::optional<int32_t> n = ParseVariantNumber(variant.view());
    if (!n) return Merged::Bad;
    variant = std::to_string(*n);  // "017" is variant 17 too
  }
  const std::vector<const MethodInfo*> methods = ClassMethods();
  const int method = MethodOf(methods, ShownField(row[kJcMethod]));
  const ShortString state = ShownField(row[kJcState]);
  int64_t errors = 0, seconds = 0, cost = -1, hints = -1;
  if (method == kUnknownMethod || !KnownState(state) || !ReadCount(ShownField(row[kJcErrors]), 32767, errors) ||
      !ReadCount(ShownField(row[kJcSeconds]), 100000000, seconds))
    return Merged::Bad;
  if (method != kSummaryRecord && !ReadCount(ShownField(row[kJcPlanCost]), 100000000, cost)) return Merged::Bad;
  if (row.size() > static_cast<std::size_t>(kJcHints) && !ShownField(row[kJcHints]).empty() &&
      !ReadCount(ShownField(row[kJcHints]), 32767, hints))
    return Merged::Bad;

  std::string key(login.view());
  key += '\0';
  key += variant.view();
  if (view.Lines.size() >= kClassLinesMax && !view.Index.contains(key)) return Merged::Full;
  auto [at, added] = view.Index.try_emplace(key, view.Lines.size());
  if (added) {
    view.Lines.emplace_back();
    view.Lines.back().Login = login;
    view.Lines.back().Variant = variant;
    view.Lines.back().Methods.resize(methods.size());
  }
  ClassLine& line = view.Lines[at->second];
  // The latest record by its date and time names the student; of two at one second the later in the file.
  if (line.NameStamp.empty() || stamp >= line.NameStamp) {
    if (!line.Name.empty() && line.Name != name) line.SeveralNames = true;
    line.Name = name;
    line.NameStamp = stamp;
  } else if (line.Name != name) {
    line.SeveralNames = true;
  }
  if (method == kSummaryRecord) {
    if (stamp >= line.RunStamp) {
      line.RunSeconds = seconds;
      line.RunStamp = stamp;
    }
    return Merged::Ok;
  }
  ClassMethodCell& cell = line.Methods[static_cast<std::size_t>(method)];
  if (!cell.Stamp.empty() && stamp < cell.Stamp) return Merged::Ok;
  // An exercise stopped or broken off has no errors or cost of its own to show.
  const bool finished = state == kStateFinished;
  cell = ClassMethodCell{stamp, state, finished ? static_cast<int32_t>(errors) : -1,
                         finished ? static_cast<int32_t>(cost) : -1, static_cast<int32_t>(hints), seconds};
  return Merged::Ok;
}

ShortString Padded(std::string_view s, std::size_t width) {
  ShortString r(s.substr(0, std::min(s.size(), width)));
  while (r.size() < width) r += ' ';
  return r;
}

ShortString RightAligned(const ShortString& s, std::size_t width) {
  ShortString r;
  while (r.size() + s.size() < width) r += ' ';
  return r + s.view();
}

ShortString CountText(int64_t v) { return v < 0 ? ShortString("-") : ShortString(std::to_string(v)); }

ShortString DurationText(int64_t seconds) {
  if (seconds < 0) return "-";
  ShortString s(std::to_string(seconds / 60));
  s += ':';
  if (seconds % 60 < 10) s += '0';
  return s + std::to_string(seconds % 60);
}

// The host path in box lines that fit, '~' not taken for markup.
ShortString PathLines(const std::string& hostPath) {
  std::string path = pc::Utf8ToCp866(hostPath);
  for (char& c : path)
    if (c == '~' || static_cast<uint8_t>(c) < 0x20) c = '_';
  constexpr std::size_t kLine = 56;
  ShortString out;
  while (!path.empty()) {
    std::size_t cut = path.size();
    if (cut > kLine) {
      cut = path.rfind('/', kLine);
      cut = cut == std::string::npos || cut == 0 ? kLine : cut + 1;
    }
    out += '\r';
    out += std::string_view(path).substr(0, cut);
    path.erase(0, cut);
  }
  return out;
}

KeyCode JournalViewFilter(KeyCode key) {
  if (key != kKeyF2) return JournalView().NextFilter ? JournalView().NextFilter(key) : key;
  ShortString reason;
  std::string host;
  const bool ok = WriteClassFile(reason, host);
  // The file is named as the host has it: an installed copy keeps SAVE\ in a data folder.
  const ShortString where = host.empty() ? ShortString("\r") + kClassFile : PathLines(host);
  const ShortString text = ok ? ShortString(kClassFileWritten) + where.view()
                              : ShortString(kClassFileFailed) + where.view() + "\r" + reason.view();
  if (Prompts().MessageBox) Prompts().MessageBox(kClassFileWrittenTitle, text.view());
  return kKeyNone;
}

ShortString ViewLine(const void* context, int32_t n) {
  const auto& shown = *static_cast<const std::vector<ShortString>*>(context);
  return n >= 1 && n <= static_cast<int32_t>(shown.size()) ? shown[static_cast<std::size_t>(n - 1)] : ShortString();
}

bool HeaderRow(const std::vector<std::string>& row) {
  return row.size() >= 2 && IsTextInAnyLanguage(TextId::JournalDate, pc::Utf8ToCp866(row[kJcDate])) &&
         IsTextInAnyLanguage(TextId::JournalTime, pc::Utf8ToCp866(row[kJcTime]));
}

}  // namespace

JournalViewState& JournalView() { return Current<Session>().journalView; }

std::vector<const MethodInfo*> ClassMethods() {
  std::vector<const MethodInfo*> methods;
  for (const PlanMethod& m : Methods().Plan) methods.push_back(&m.info);
  for (const ImproveMethod& m : Methods().Improve) methods.push_back(&m.info);
  return methods;
}

void MergeJournalText(std::string_view csvText, std::string_view fileLogin, JournalViewState& view) {
  const CsvRows csv = ParseCsv(csvText);
  view.Skips.Lines += csv.bad;
  for (const auto& row : csv.rows) {
    if (HeaderRow(row)) continue;  // of any layout
    switch (MergeRecord(row, fileLogin, view)) {
      case Merged::Ok: break;
      case Merged::Bad: ++view.Skips.Lines; break;
      case Merged::OtherLogin: ++view.Skips.OtherLogin; break;
      case Merged::Full: ++view.Skips.Full; break;
    }
  }
}

void SortClassLines(JournalViewState& view) {
  std::vector<ClassLine>& lines = view.Lines;
  auto number = [](const ShortString& v) { return ParseVariantNumber(v.view()).value_or(0); };
  std::sort(lines.begin(), lines.end(), [&](const ClassLine& a, const ClassLine& b) {
    if (a.Name != b.Name) return a.Name < b.Name;
    if (a.Login != b.Login) return a.Login < b.Login;
    return number(a.Variant) < number(b.Variant);
  });
  // A login's latest name on any of its lines counts, so a change of name shows on each.
  std::map<std::string, std::string> names;
  std::map<std::string, bool> several;
  for (const ClassLine& l : lines) {
    auto [it, added] = names.try_emplace(l.Login.str(), l.Name.str());
    several[l.Login.str()] |= l.SeveralNames || (!added && it->second != l.Name.str());
  }
  for (ClassLine& l : lines) l.SeveralNames = several[l.Login.str()];
  // Lines of one name stand together after the sort.
  for (std::size_t i = 0, j = 0; i < lines.size(); i = j) {
    bool other = false;
    for (j = i; j < lines.size() && lines[j].Name == lines[i].Name; ++j) other |= lines[j].Login != lines[i].Login;
    for (std::size_t k = i; k < j; ++k) lines[k].SharedName = other;
  }
  view.Index.clear();
  for (std::size_t i = 0; i < lines.size(); ++i)
    view.Index.emplace(lines[i].Login.str() + '\0' + lines[i].Variant.str(), i);
}

ShortString ClassLineState(const ClassLine& line) {
  for (const ClassMethodCell& m : line.Methods)
    if (!m.State.empty() && m.State != kStateFinished) return m.State;
  return ShortString(kStateFinished);
}

int64_t ClassLineSeconds(const ClassLine& line) {
  if (line.RunSeconds >= 0) return line.RunSeconds;
  int64_t sum = 0;
  for (const ClassMethodCell& m : line.Methods) sum += std::max<int64_t>(m.Seconds, 0);
  return sum;
}

int32_t ClassLineHints(const ClassLine& line) {
  int32_t sum = -1;
  for (const ClassMethodCell& m : line.Methods)
    if (m.Hints >= 0) sum = std::max(sum, 0) + m.Hints;
  return sum;
}

ShortString ClassViewTitle(const JournalSkips& skips) {
  ShortString title = ShortString(kJournalViewTitle) + std::to_string(skips.Total());
  if (skips.LeftOut > 0) {
    title += kJournalLeftOutTitle;
    title += std::to_string(skips.LeftOut);
    title += kJournalLeftOutWhy;
  }
  return title;
}

std::vector<ShortString> ClassViewLines(const std::vector<ClassLine>& lines, const JournalSkips& skips) {
  std::vector<ShortString> out;
  ShortString head = "  " + Padded(Text(TextId::ViewStudentHead), 20) + " " + Padded(Text(TextId::ViewLoginHead), 12) + " " + RightAligned(Text(TextId::ViewVariantHead), 5);
  for (const MethodInfo* m : ClassMethods()) head += RightAligned(ShortString(m->viewLabel), 4).view();
  head += RightAligned(Text(TextId::ViewHintsHead), 6).view();
  head += "  ";
  head += Padded(Text(TextId::ViewStateHead), 10).view();
  head += RightAligned(Text(TextId::ViewTimeHead), 6).view();
  head += " ";
  head += Text(TextId::ViewCostHead);
  out.push_back(head);
  out.push_back("");
  const std::pair<int, std::string_view> why[] = {{skips.Lines, kSkippedLinesText},
                                                  {skips.OtherLogin, kSkippedLoginText},
                                                  {skips.OtherOwner, kSkippedOwnerText},
                                                  {skips.Files, kSkippedFilesText},
                                                  {skips.Full, kSkippedFullText}};
  bool said = false;
  for (const auto& [count, text] : why)
    if (count > 0) {
      out.push_back(ShortString(text) + std::to_string(count));
      said = true;
    }
  if (said) out.push_back("");
  bool marked = false;
  for (const ClassLine& l : lines) {
    const char mark = l.SeveralNames ? '+' : l.SharedName ? '=' : ' ';
    marked |= mark != ' ';
    ShortString s;
    s += mark;
    s += ' ';
    s += Padded(l.Name.view(), 20).view();
    s += ' ';
    s += Padded(l.Login.view(), 12).view();
    s += ' ';
    s += RightAligned(l.Variant.empty() ? "-" : l.Variant, 5).view();
    for (const ClassMethodCell& m : l.Methods) s += RightAligned(CountText(m.Errors), 4).view();
    s += RightAligned(CountText(ClassLineHints(l)), 6).view();
    s += "  ";
    s += Padded(ClassLineState(l).view(), 10).view();
    s += RightAligned(DurationText(ClassLineSeconds(l)), 6).view();
    s += ' ';
    for (std::size_t m = 0; m < l.Methods.size(); ++m) {
      if (m > 0) s += '/';
      s += CountText(l.Methods[m].PlanCost).view();
    }
    out.push_back(s);
  }
  if (lines.empty()) out.push_back(ShortString(kNoJournalText));
  if (marked) {
    out.push_back("");
    out.push_back(ShortString(kSharedNameNote));
  }
  return out;
}

std::string ClassCsvText(const std::vector<ClassLine>& lines) {
  auto utf8 = [](std::string_view cp866) { return pc::Cp866ToUtf8(cp866); };
  std::vector<std::string> header = {utf8(Text(TextId::ClassStudentHead)), utf8(Text(TextId::ClassLoginHead)), utf8(Text(TextId::ClassVariantHead))};
  const std::vector<const MethodInfo*> methods = ClassMethods();
  for (const MethodInfo* m : methods) header.push_back(utf8((Text(TextId::ClassErrorsHead) + ShortString(m->journalName)).view()));
  for (const MethodInfo* m : methods) header.push_back(utf8((Text(TextId::ClassHintsHead) + ShortString(m->journalName)).view()));
  header.push_back(utf8(Text(TextId::ClassStateHead)));
  header.push_back(utf8(Text(TextId::ClassSecondsHead)));
  for (const MethodInfo* m : methods)
    header.push_back(utf8((Text(TextId::ClassCostHead) + ShortString(m->journalName)).view()));
  std::string text = CsvRecord(header);
  auto count = [](int64_t v) { return v < 0 ? std::string() : std::to_string(v); };
  for (const ClassLine& l : lines) {
    std::vector<std::string> row = {utf8(l.Name.view()), utf8(l.Login.view()), utf8(l.Variant.view())};
    for (const ClassMethodCell& m : l.Methods) row.push_back(count(m.Errors));
    for (const ClassMethodCell& m : l.Methods) row.push_back(count(m.Hints));
    row.push_back(utf8(ClassLineState(l).view()));
    row.push_back(count(ClassLineSeconds(l)));
    for (const ClassMethodCell& m : l.Methods) row.push_back(count(m.PlanCost));
    text += CsvRecord(row);
  }
  return text;
}

namespace {

// One journal file of the shared directory, when it is its login's own.
void LoadSharedFile(JournalViewState& view, const std::string& dir, const std::string& name) {
  const ShortString login = JournalFileLogin(name);
  if (login.empty()) {
    ++view.Skips.Files;
    return;
  }
  std::string text;
  bool cut = false;
  pc::FileOwner owner;
  if (pc::ReadPlainFile(dir, kJournalFolder, name, kJournalFileMax, text, cut, &owner) != 0) {
    ++view.Skips.Files;
    return;
  }
  // Where the host knows the login's user and the file system keeps owners, that user
  // wrote the file, or it is not the login's.
  if (owner.known) {
    const auto user = view.HostUids.find(login.str());
    if (user != view.HostUids.end() && user->second != owner.uid) {
      ++view.Skips.OtherOwner;
      return;
    }
  }
  if (cut) {
    // Only whole lines of a file cut at the limit; the rest counts as one.
    text.resize(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
    ++view.Skips.Lines;
  }
  MergeJournalText(text, login.view(), view);
}

}  // namespace

void LoadClassJournal() {
  pc::Machine& m = pc::PC();
  JournalViewState& view = JournalView();
  view.Lines.clear();
  view.Index.clear();
  view.Skips = {};
  if (m.net.Present()) {
    const std::string dir = m.net.State().dir;
    std::vector<std::string> names;
    int notFiles = 0, leftOut = 0;
    pc::ListPlainFiles(dir, kJournalFolder, kJournalFilesMax, names, notFiles, leftOut);
    view.Skips.Files += notFiles;
    view.Skips.LeftOut = leftOut;
    view.HostUids = pc::HostLoginUids();
    for (const std::string& name : names) {
      // A teacher's SIGTERM (or a logout) is answered while a large class is read.
      m.runtime.ServiceInterrupts();
      LoadSharedFile(view, dir, name);
    }
  } else if (const auto local = m.dos.ToHost(kLocalJournalDir)) {
    std::string text;
    bool cut = false;
    // The local journal not there yet is no fault.
    if (pc::ReadPlainFile(*local, "", kLocalJournalName, kJournalFileMax, text, cut) == 0) {
      if (cut) {
        text.resize(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
        ++view.Skips.Lines;
      }
      MergeJournalText(text, "", view);
    }
  }
  SortClassLines(view);
}

bool WriteClassFile(ShortString& reason, std::string& hostPath) {
  pc::Dos& dos = pc::PC().dos;
  dos.MkDir(kClassFileDir);
  hostPath = dos.ToHost(kClassFile).value_or(std::string());
  const std::string text = ClassCsvText(JournalView().Lines);
  int handle = 0;
  int error = dos.Create(kClassFile, handle);
  if (error == 0) {
    uint32_t written = 0;
    error = dos.Write(handle, text.data(), static_cast<uint32_t>(text.size()), written);
    if (error == 0 && written != text.size()) error = 39;  // the disk is full
    const int closed = dos.Close(handle);
    if (error == 0) error = closed;
  }
  if (error == 0) return true;
  reason = ShortString("DOS error " + std::to_string(error));
  return false;
}

void RunJournalView() {
  SetTrainerHelpTopic(kHelpJournalTopic);
  LoadClassJournal();
  JournalViewState& view = JournalView();
  // What is wrong in the teacher's files heads the view.
  view.Shown.clear();
  for (const TeacherIniProblem& p : TeacherIniProblems()) view.Shown.push_back(TeacherIniProblemText(p, p.dosFile.view()));
  for (ShortString& line : ClassViewLines(view.Lines, view.Skips)) view.Shown.push_back(std::move(line));
  ViewerLines lines;
  lines.count = static_cast<int32_t>(view.Shown.size());
  lines.line = ViewLine;
  lines.context = &view.Shown;
  WindowHandle window = 0;
  CreateWindow(10, 10, GetMaxX() - 10, GetMaxY() - 30, ClassViewTitle(view.Skips).view(), kJournalViewStatus,
               kStyleScrollAll, window);
  if (window != 0) {
    OpenWindow(window);
    view.NextFilter = KbdEvents().KeyFilter;
    KbdEvents().KeyFilter = JournalViewFilter;
    // Enter only leaves the line; the view ends with Esc (or the right button, the close box).
    do ViewLines(window, lines);
    while (!Viewer().escaped);
    KbdEvents().KeyFilter = view.NextFilter;
    CloseWindow(window);
  }
}
