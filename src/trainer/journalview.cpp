/*
 * Reads the students' journal CSV into a table with one line per login, variant and day, and shows
 * it as a scrolling class table with histories, bar charts and an export. LoadClassJournal fills
 * Table through MergeJournalText; SelectClassDay derives Lines from it, and the screen, the chart
 * and the CSV file are made from Lines. RunJournalView drives the windows, while
 * JournalViewFilter, hooked into the keyboard, leaves it the wanted action in Pending. They share
 * the session's JournalViewState, so the journal has to be loaded before a day is selected or
 * anything is drawn.
 */
#include "trainer/journalview.h"

#include <algorithm>
#include <cerrno>
#include <optional>
#include <set>

#include "dialogs/viewer.h"
#include "graphics/bgi.h"
#include "graphics/windowsl.h"
#include "graphics/winsman.h"
#include "input/mouse.h"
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
#include "transport/problemfile.h"

namespace {

// Function key codes run downwards from kKeyF1, so F2 is one less and F7 six less.
constexpr KeyCode kKeyF2 = kKeyF1 - 1, kKeyF4 = kKeyF1 - 3, kKeyF6 = kKeyF1 - 5,
                  kKeyF7 = kKeyF1 - 6;

// A field read back: the spreadsheet guard off, in CP866, without control characters or
// the viewer's markup.
ShortString ShownField(const std::string& utf8) {
  // The checks come after the conversion: CP866 has one byte to a character, so a byte can be
  // replaced in place without breaking a longer sequence.
  ShortString s(pc::Utf8ToCp866(CsvUnguardedView(utf8)));
  for (std::size_t i = 0; i < s.size(); ++i) {
    const auto b = static_cast<uint8_t>(s[i]);
    if (b < 0x20 || b == 0x7F || b == '~') s[i] = '_';
  }
  return s;
}

// A plan's cost as the journal writes it ("410", "50M+1230"), and only so; no plan ships more
// than a problem's total on M or costs more than its dearest cost for all of it.
bool ReadPlanCost(const ShortString& s, transport::Cost& value) {
  // Writing the parsed cost out again and comparing it with the field refuses other spellings of
  // the same number: "0410" is not what CostText gives for 410.
  const std::optional<transport::Cost> c = transport::ParseCost(s.view());
  if (!c || *c < transport::Cost(0) || transport::CostText(*c) != s.view()) return false;
  if (c->m > transport::kMaxAmount || c->units > transport::kMaxCost * transport::kMaxAmount) return false;
  value = *c;
  return true;
}

bool ReadCount(const ShortString& s, int64_t max, int64_t& value) {
  // Twelve digits fit easily in an int64_t, so the sum below cannot overflow before it is compared
  // with max. On failure value keeps what it had.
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

// The record's method: its place in ClassMethods(), matched by the name the journal writes
// through the method tables; kSummaryRecord, kUnknownMethod.
constexpr int kSummaryRecord = -2, kUnknownMethod = -1;

int MethodOf(const ShortString& name) {
  // The summary's name stands for no method and is tried first. Other names are matched by
  // address: MethodOfJournalName and ClassMethods have to point into the same tables, and a null
  // pointer equals none of them and ends as kUnknownMethod. The index returned is also the
  // method's place in ClassLine::Methods.
  if (IsTextInAnyLanguage(TextId::JournalSummaryMethod, name.view())) return kSummaryRecord;
  const MethodInfo* method = MethodOfJournalName(name.view());
  const std::vector<const MethodInfo*> methods = ClassMethods();
  for (std::size_t i = 0; i < methods.size(); ++i)
    if (methods[i] == method) return static_cast<int>(i);
  return kUnknownMethod;
}

// A state in either language, in the run's; empty when it is none.
ShortString KnownState(const ShortString& s) {
  // Whatever language the record was written in, the result is the run's own word, so later code
  // can compare states with kStateFinished as plain text.
  for (TextId state :
       {TextId::StateFinished, TextId::StateStopped, TextId::StateEnded, TextId::StateSummary, TextId::StateShown})
    if (IsTextInAnyLanguage(state, s.view())) return ShortString(Text(state));
  return {};
}

// A '9' in the pattern stands for any digit, other characters for themselves. The fixed width and
// the leading zeros this demands are what let days and stamps be compared as text and still come
// out in order of time.
bool Digits(std::string_view s, std::string_view pattern) {
  if (s.size() != pattern.size()) return false;
  for (std::size_t i = 0; i < s.size(); ++i)
    if (pattern[i] == '9' ? (s[i] < '0' || s[i] > '9') : s[i] != pattern[i]) return false;
  return true;
}

// A record read and checked, before it goes anywhere.
struct ReadRecord {
  // The -1 defaults mean "not recorded": hints keeps it for layouts without that column or with
  // the field empty, cost for a summary.
  ShortString login, name, day, stamp, variant, problem, state;
  int method = kUnknownMethod;
  int64_t errors = 0, seconds = 0, hints = -1;
  transport::Cost cost = -1;
};

// MergeJournalText counts each outcome but Ok in a skip counter. Ok also covers a demonstration,
// which is valid but fills no cell.
enum class Merged { Ok, Bad, OtherLogin, Full };

// Fills r from one CSV row, or says why not; r may be half filled unless the result is Ok. The
// layouts have 15 columns without hints, 16 with them, 17 with the login and 18 with the title.
// The columns read without a further size test end at kJcPlanCost, index 12, so the shortest
// layout has them; hints and login are tested first.
Merged ReadRow(const std::vector<std::string>& row, std::string_view fileLogin, ReadRecord& r) {
  // Earlier layouts have fewer columns; a later one more, which are not read.
  if (row.size() != static_cast<std::size_t>(kJournalColumnsNoHints) &&
      row.size() < static_cast<std::size_t>(kJournalColumnsNoLogin))
    return Merged::Bad;
  r.name = CleanStudentName(ShownField(row[kJcName]).view());
  r.login = row.size() > static_cast<std::size_t>(kJcLogin) ? ShownField(row[kJcLogin]) : ShortString();
  // Cleaned in the same way as the logins in file names, or the comparison with fileLogin would
  // refuse a student's own records over case or a blank.
  if (!r.login.empty()) r.login = JournalLogin(r.login.view());
  // A record belongs to the login of the file it is in; one without a login (written
  // before logins were recorded) is the file's. The local journal is the station's own.
  if (!fileLogin.empty() && !r.login.empty() && r.login != fileLogin) return Merged::OtherLogin;
  // In the local journal there is no file login to fall back on, so the student's name, cleaned as
  // a login, takes its place.
  if (r.login.empty()) r.login = fileLogin.empty() ? JournalLogin(r.name.view()) : ShortString(fileLogin);
  r.day = ShownField(row[kJcDate]);
  const ShortString time = ShownField(row[kJcTime]);
  if (!Digits(r.day.view(), "9999-99-99") || !Digits(time.view(), "99:99:99")) return Merged::Bad;
  r.stamp = r.day + " " + time;
  r.variant = ShownField(row[kJcVariant]);
  if (!r.variant.empty()) {
    const std::optional<int32_t> n = ParseVariantNumber(r.variant.view());
    if (!n) return Merged::Bad;
    r.variant = std::to_string(*n);  // "017" is variant 17 too
  }
  r.problem = ShownField(row[kJcProblem]);
  r.method = MethodOf(ShownField(row[kJcMethod]));
  r.state = KnownState(ShownField(row[kJcState]));
  if (r.method == kUnknownMethod || r.state.empty() || !ReadCount(ShownField(row[kJcErrors]), 32767, r.errors) ||
      !ReadCount(ShownField(row[kJcSeconds]), 100000000, r.seconds))
    return Merged::Bad;
  // A summary covers several exercises and is not asked for a plan cost; its cost stays -1.
  if (r.method != kSummaryRecord && !ReadPlanCost(ShownField(row[kJcPlanCost]), r.cost)) return Merged::Bad;
  if (row.size() > static_cast<std::size_t>(kJcHints) && !ShownField(row[kJcHints]).empty() &&
      !ReadCount(ShownField(row[kJcHints]), 32767, r.hints))
    return Merged::Bad;
  return Merged::Ok;
}

// The later of two records by date and time names the student; of two at one second, the
// one read later.
void TakeName(ClassLine& line, const ShortString& name, const ShortString& stamp, bool several) {
  if (line.NameStamp.empty() || stamp >= line.NameStamp) {
    if (!line.Name.empty() && line.Name != name) line.SeveralNames = true;
    line.Name = name;
    line.NameStamp = stamp;
  } else if (line.Name != name) {
    line.SeveralNames = true;
  }
  // The flag is set and never cleared here. The argument brings in what an already merged line
  // knew, so that joining days does not lose a change of name seen within one of them.
  line.SeveralNames |= several;
}

// An empty stamp means the method was not run, and such a cell never replaces another. The cell is
// copied whole, so its state, errors, cost, hints and time come from one record. At equal stamps
// the one taken later wins.
void TakeCell(ClassMethodCell& cell, const ClassMethodCell& other) {
  if (!other.Stamp.empty() && (cell.Stamp.empty() || other.Stamp >= cell.Stamp)) cell = other;
}

Merged MergeRecord(const std::vector<std::string>& row, std::string_view fileLogin, JournalViewState& view) {
  ReadRecord r;
  if (const Merged m = ReadRow(row, fileLogin, r); m != Merged::Ok) return m;
  // By now variant and day hold nothing but digits and dashes, so the NUL bytes keep the parts
  // apart: login A with variant 12 and login A1 with variant 2 get different keys.
  std::string key(r.login.view());
  key += '\0';
  key += r.variant.view();
  key += '\0';
  key += r.day.view();
  // The limit is checked before the key goes into Index. A full table still takes records for
  // lines it has, and Index never gets an entry without a line behind it.
  if (view.Table.size() >= kClassLinesMax && !view.Index.contains(key)) return Merged::Full;
  // Index keeps positions, not pointers, since Table moves its lines as it grows. The size before
  // the append is the position the new line will have, so emplace_back must follow whenever a key
  // was added.
  auto [at, added] = view.Index.try_emplace(key, view.Table.size());
  if (added) {
    view.Table.emplace_back();
    view.Table.back().Login = r.login;
    view.Table.back().Variant = r.variant;
    view.Table.back().Day = r.day;
    // One cell for each method, run or not, so that a method's index from MethodOf can be used
    // directly.
    view.Table.back().Methods.resize(ClassMethods().size());
  }
  ClassLine& line = view.Table[at->second];
  TakeName(line, r.name, r.stamp, false);
  if (r.method == kSummaryRecord) {
    // RunStamp is empty until a summary has been taken and compares below any stamp, so the first
    // one gets in; after that a later or equal one replaces it.
    if (r.stamp >= line.RunStamp) {
      line.RunSeconds = r.seconds;
      line.RunStamp = r.stamp;
    }
    return Merged::Ok;
  }
  // A demonstration watched is no exercise: it neither shows nor hides one.
  if (IsTextInAnyLanguage(TextId::StateShown, r.state.view())) return Merged::Ok;
  // An exercise stopped or broken off has no errors or cost of its own to show.
  const bool finished = r.state == kStateFinished;
  // The method index is 0 or more here, as unknown methods were refused by ReadRow and summaries
  // have returned above. Hints and time are kept for an unfinished exercise too, while its errors
  // and cost become -1 and show as "-".
  TakeCell(line.Methods[static_cast<std::size_t>(r.method)],
           ClassMethodCell{r.stamp, r.state, finished ? static_cast<int32_t>(r.errors) : -1,
                           finished ? r.cost : transport::Cost(-1), static_cast<int32_t>(r.hints), r.seconds});
  return Merged::Ok;
}

// The result is exactly width characters: longer text is cut, shorter text filled with blanks.
ShortString Padded(std::string_view s, std::size_t width) {
  ShortString r(s.substr(0, std::min(s.size(), width)));
  while (r.size() < width) r += ' ';
  return r;
}

// Longer text is not cut, so it would push the columns after it to the right; ClassViewLines
// measures the costs beforehand for that reason.
ShortString RightAligned(const ShortString& s, std::size_t width) {
  ShortString r;
  while (r.size() + s.size() < width) r += ' ';
  return r + s.view();
}

ShortString CountText(int64_t v) { return v < 0 ? ShortString("-") : ShortString(std::to_string(v)); }

ShortString CostCountText(transport::Cost c) { return c < transport::Cost(0) ? ShortString("-") : ShortString(transport::CostText(c)); }

// Minutes are not carried into hours: 125 seconds give "2:05" and 3725 give "62:05".
ShortString DurationText(int64_t seconds) {
  if (seconds < 0) return "-";
  ShortString s(std::to_string(seconds / 60));
  s += ':';
  if (seconds % 60 < 10) s += '0';
  return s + std::to_string(seconds % 60);
}

ShortString MarkText(int mark) { return mark > 0 ? ShortString(std::to_string(mark)) : ShortString("-"); }

// One letter a state, as the legend under the view says.
char StateLetter(const ShortString& state) {
  // The letters come from the run's texts, as the states do after KnownState. A method that was
  // not run has an empty state and falls through to '-'.
  if (state == kStateFinished) return Text(TextId::StateFinishedLetter)[0];
  if (state == kStateStopped) return Text(TextId::StateStoppedLetter)[0];
  if (state == kStateEnded) return Text(TextId::StateEndedLetter)[0];
  return '-';
}

// An unfinished or empty line has -1 errors, for which MarkFor gives 0 and MarkText a "-".
int RunMark(const ClassLine& line, const MarkScale& marks) { return MarkFor(marks, ClassLineErrors(line)); }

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
      // A line breaks after its last slash, which stays at the line's end. With no slash in reach,
      // or just the one at the start, it is cut at kLine characters, so cut is above 0 on every
      // pass and the loop ends.
      cut = path.rfind('/', kLine);
      cut = cut == std::string::npos || cut == 0 ? kLine : cut + 1;
    }
    // Each piece begins with the line break, so callers can append the result straight to their
    // heading.
    out += '\r';
    out += std::string_view(path).substr(0, cut);
    path.erase(0, cut);
  }
  return out;
}

void WriteClassFileBox() {
  ShortString reason;
  std::string host;
  const bool ok = WriteClassFile(reason, host);
  const ShortString name = ClassFileName(JournalView().Day);
  // The file is named as the host has it: an installed copy keeps SAVE\ in a data folder.
  const ShortString where = host.empty() ? ShortString("\r") + name : PathLines(host);
  const ShortString text = ok ? ShortString(kClassFileWritten) + where.view()
                              : ShortString(kClassFileFailed) + where.view() + "\r" + reason.view();
  if (Prompts().MessageBox) Prompts().MessageBox(kClassFileWrittenTitle, text.view());
}

// Sits in front of the filter that was there before and passes on the keys it does not use. F2 is
// dealt with on the spot and swallowed; the other keys are noted in Pending and turned into Enter,
// which RunJournalView tells from a real Enter by Pending being set.
KeyCode JournalViewFilter(KeyCode key) {
  JournalViewState& view = JournalView();
  // Inner is on while a history or chart window is open. The keys then go through untouched, which
  // is how F2 reaches the chart's own loop.
  const bool ours = !view.Inner && (key == kKeyF2 || key == kKeyF3 || key == kKeyF4 || key == kKeyF6 || key == kKeyF7);
  if (!ours) return view.NextFilter ? view.NextFilter(key) : key;
  if (key == kKeyF2) {
    WriteClassFileBox();
    return kKeyNone;
  }
  // The others change what the viewer shows: it ends (as by Enter) and the view acts.
  view.Pending = key;
  return kKeyEnter;
}

// Hands the viewer one line, numbered from 1, with an empty one outside the range. The context
// must be a vector of ShortString that outlives the viewing.
ShortString ViewLine(const void* context, int32_t n) {
  const auto& shown = *static_cast<const std::vector<ShortString>*>(context);
  return n >= 1 && n <= static_cast<int32_t>(shown.size()) ? shown[static_cast<std::size_t>(n - 1)] : ShortString();
}

bool HeaderRow(const std::vector<std::string>& row) {
  // Date and time are columns 0 and 1, so two fields are enough to know a header of any layout.
  // The size test has to come first, as a row may have a single field.
  return row.size() >= 2 && IsTextInAnyLanguage(TextId::JournalDate, pc::Utf8ToCp866(row[kJcDate])) &&
         IsTextInAnyLanguage(TextId::JournalTime, pc::Utf8ToCp866(row[kJcTime]));
}

}  // namespace

JournalViewState& JournalView() { return Current<Session>().journalView; }

// The order here, plan methods and then improving ones, is the order of the cells in a ClassLine,
// of the columns on screen and in the CSV, and of the chart's groups. Code that indexes by method
// relies on getting the same order at each call.
std::vector<const MethodInfo*> ClassMethods() {
  std::vector<const MethodInfo*> methods;
  for (const PlanMethod& m : Methods().Plan) methods.push_back(&m.info);
  for (const ImproveMethod& m : Methods().Improve) methods.push_back(&m.info);
  return methods;
}

// Adds to what the view already holds, so it can be called once for each file; clearing is left to
// LoadClassJournal. Rows the CSV parser refused are counted together with records that fail
// ReadRow.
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

void SortClassLines(std::vector<ClassLine>& lines) {
  // Variants are compared as numbers, since as text "10" would come before "9". One that does not
  // parse counts as 0 and goes first.
  auto number = [](const ShortString& v) { return ParseVariantNumber(v.view()).value_or(0); };
  std::sort(lines.begin(), lines.end(), [&](const ClassLine& a, const ClassLine& b) {
    if (a.Name != b.Name) return a.Name < b.Name;
    if (a.Login != b.Login) return a.Login < b.Login;
    if (a.Variant != b.Variant) return number(a.Variant) < number(b.Variant);
    return a.Day < b.Day;
  });
  // A login's names on any of its lines count, so a change of name shows on each.
  std::map<std::string, std::string> names;
  // The first pass keeps the first name met for a login and sets the flag when another turns up.
  // The second pass is needed because lines before the differing one were already passed: with
  // names A and then B under one login, both lines get the flag.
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
}

// Rebuilds Lines from Table, which stays as loaded, so days can be changed without reading the
// files again. An empty day means all days.
void SelectClassDay(JournalViewState& view, std::string_view day) {
  view.Day = ShortString(day);
  view.Lines.clear();
  if (!day.empty()) {
    for (const ClassLine& l : view.Table)
      if (l.Day.view() == day) view.Lines.push_back(l);
  } else {
    // All days: a login's variant is one line, each method's latest record of any day.
    std::unordered_map<std::string, std::size_t> at;
    for (const ClassLine& l : view.Table) {
      // The key has no day in it, so a login's lines for one variant from different days meet in
      // one place. The first is copied and the others are merged into it.
      auto [it, added] = at.try_emplace(l.Login.str() + '\0' + l.Variant.str(), view.Lines.size());
      if (added) {
        view.Lines.push_back(l);
        continue;
      }
      ClassLine& merged = view.Lines[it->second];
      TakeName(merged, l.Name, l.NameStamp, l.SeveralNames);
      for (std::size_t m = 0; m < merged.Methods.size(); ++m) TakeCell(merged.Methods[m], l.Methods[m]);
      // A line without a summary has an empty RunStamp, which is never greater, so it cannot wipe
      // out the time of one that has it.
      if (l.RunStamp > merged.RunStamp) {
        merged.RunSeconds = l.RunSeconds;
        merged.RunStamp = l.RunStamp;
      }
      merged.Day = std::max(merged.Day, l.Day);
    }
  }
  // A login that wrote under another name on some other day says so on every day.
  std::map<std::string, std::string> names;
  std::set<std::string> several;
  // This goes over Table and not Lines, because Lines may hold a single day and the other name may
  // stand on another.
  for (const ClassLine& l : view.Table) {
    auto [it, added] = names.try_emplace(l.Login.str(), l.Name.str());
    if (l.SeveralNames || (!added && it->second != l.Name.str())) several.insert(l.Login.str());
  }
  for (ClassLine& l : view.Lines) l.SeveralNames |= several.contains(l.Login.str());
  SortClassLines(view.Lines);
}

// The first method in column order that was run but not finished gives the state of the whole
// line.
ShortString ClassLineState(const ClassLine& line) {
  for (const ClassMethodCell& m : line.Methods)
    if (!m.State.empty() && m.State != kStateFinished) return m.State;
  return ShortString(kStateFinished);
}

// A summary's time is preferred. Without one the methods' own times are added up, with a negative
// time counted as nothing.
int64_t ClassLineSeconds(const ClassLine& line) {
  if (line.RunSeconds >= 0) return line.RunSeconds;
  int64_t sum = 0;
  for (const ClassMethodCell& m : line.Methods) sum += std::max<int64_t>(m.Seconds, 0);
  return sum;
}

int32_t ClassLineHints(const ClassLine& line) {
  // -1 means that no method has a hint count, which differs from 0 hints used. The first count
  // lifts the sum to 0 before adding: counts of 2 and 3 take it from -1 to 2 and then 5.
  int32_t sum = -1;
  for (const ClassMethodCell& m : line.Methods)
    if (m.Hints >= 0) sum = std::max(sum, 0) + m.Hints;
  return sum;
}

// Adds up the finished methods and passes over those not run: 2, not run and 1 give 3. One
// unfinished method makes the result -1, and so does a line with nothing run, so neither gets a
// mark.
int32_t ClassLineErrors(const ClassLine& line) {
  int32_t sum = -1;
  for (const ClassMethodCell& m : line.Methods) {
    if (m.Stamp.empty()) continue;  // not run
    if (m.Errors < 0) return -1;    // not finished
    sum = std::max(sum, 0) + m.Errors;
  }
  return sum;
}

ShortString ClassViewTitle(const JournalViewState& view) {
  // "~Class journal~  skipped: " with the day after the name.
  const std::string_view words = kJournalViewTitle;
  // For the words above, the closing '~' is at 14, so name is 15 and covers the heading with its
  // markup. The rest is taken from 17, past the two blanks that the day's own spacing replaces.
  const std::size_t name = std::min(words.size(), words.find('~', 1) + 1);
  ShortString title(words.substr(0, name));
  title += ' ';
  title += view.Day.empty() ? ShortString(kJournalAllDays) : view.Day;
  title += "  ";
  title += words.substr(std::min(words.size(), name + 2));
  title += std::to_string(view.Skips.Total());
  if (view.Skips.LeftOut > 0) {
    title += kJournalLeftOutTitle;
    title += std::to_string(view.Skips.LeftOut);
    title += kJournalLeftOutWhy;
  }
  return title;
}

// Lays out the whole view as text. When lineOf is given, it receives one entry for each text line:
// the index in view.Lines, or -1 for headings, notes and blanks. RunJournalView uses it to find
// the student under the cursor.
std::vector<ShortString> ClassViewLines(const JournalViewState& view, std::vector<int32_t>* lineOf) {
  std::vector<ShortString> out;
  std::vector<int32_t> of;
  auto add = [&](const ShortString& s, int32_t line = -1) {
    out.push_back(s);
    of.push_back(line);
  };
  const std::vector<const MethodInfo*> methods = ClassMethods();
  // The cost column holds the longest cost shown with a blank before it ("10M+340", nine
  // digits), so that no line shifts the columns after it.
  std::size_t costWidth = 7;
  for (const ClassLine& l : view.Lines)
    for (const ClassMethodCell& c : l.Methods) costWidth = std::max(costWidth, CostCountText(c.PlanCost).size() + 1);
  // Each method a group: errors, mark, state, plan cost, hints.
  const std::size_t group = 12 + costWidth;
  ShortString labels = "  " + Padded("", 20) + " " + Padded("", 12) + " " + Padded("", 5);
  ShortString head = "  " + Padded(Text(TextId::ViewStudentHead), 20) + " " + Padded(Text(TextId::ViewLoginHead), 12) +
                     " " + RightAligned(ShortString(Text(TextId::ViewVariantHead)), 5);
  for (const MethodInfo* m : methods) {
    ShortString label = ShortString("------ ") + m->viewLabel + " -------";
    while (label.size() < group - 2) label += '-';
    labels += " ";
    labels += Padded(label.view(), group - 1).view();
    head += RightAligned(ShortString(Text(TextId::ViewErrorsAbbr)), 4).view();
    head += RightAligned(ShortString(Text(TextId::ViewMarkAbbr)), 3).view();
    head += Text(TextId::ViewStateAbbr);
    head += RightAligned(ShortString(Text(TextId::ViewCostAbbr)), costWidth).view();
    head += RightAligned(ShortString(Text(TextId::ViewHintsAbbr)), 3).view();
  }
  head += RightAligned(ShortString(Text(TextId::ViewRunMarkHead)), 4).view();
  head += RightAligned(ShortString(Text(TextId::ViewTimeHead)), 7).view();
  for (const ShortString& p : view.Problems) add(p);
  if (!view.Problems.empty()) add("");
  add(labels);
  add(head);
  add("");
  // Reasons with a count of 0 are left out. Files beyond the limit, in LeftOut, are not listed
  // here because ClassViewTitle tells of them.
  const std::pair<int, std::string_view> why[] = {
      {view.Skips.Lines, kSkippedLinesText},   {view.Skips.OtherLogin, kSkippedLoginText},
      {view.Skips.OtherOwner, kSkippedOwnerText}, {view.Skips.Linked, kSkippedLinkedText},
      {view.Skips.Files, kSkippedFilesText},   {view.Skips.Full, kSkippedFullText}};
  bool said = false;
  for (const auto& [count, text] : why)
    if (count > 0) {
      add(ShortString(text) + std::to_string(count));
      said = true;
    }
  if (said) add("");
  bool marked = false;
  for (std::size_t i = 0; i < view.Lines.size(); ++i) {
    const ClassLine& l = view.Lines[i];
    // Several names under one login take precedence over a name shared by logins, as there is room
    // for one sign. The note that explains the signs is added below if a line has one.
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
    for (const ClassMethodCell& c : l.Methods) {
      s += RightAligned(CountText(c.Errors), 4).view();
      s += RightAligned(MarkText(MarkFor(view.Marks, c.Errors)), 3).view();
      s += ' ';
      s += StateLetter(c.State);
      s += RightAligned(CostCountText(c.PlanCost), costWidth).view();
      s += RightAligned(CountText(c.Hints), 3).view();
    }
    s += RightAligned(MarkText(RunMark(l, view.Marks)), 4).view();
    s += RightAligned(DurationText(ClassLineSeconds(l)), 7).view();
    add(s, static_cast<int32_t>(i));
  }
  if (view.Lines.empty()) add(ShortString(kNoJournalText));
  add("");
  add(ShortString(kStatesNote));
  if (marked) add(ShortString(kSharedNameNote));
  if (lineOf) *lineOf = of;
  return out;
}

// Makes the same table for a spreadsheet. A value that is missing becomes an empty field and not
// the "-" of the screen, so number columns hold nothing but numbers. The headings and the rows are
// built separately and must keep the same order of columns.
std::string ClassCsvText(const std::vector<ClassLine>& lines, const MarkScale& marks, char separator) {
  auto utf8 = [](std::string_view cp866) { return pc::Cp866ToUtf8(cp866); };
  std::vector<std::string> header = {utf8(Text(TextId::ClassStudentHead)), utf8(Text(TextId::ClassLoginHead)),
                                     utf8(Text(TextId::ClassVariantHead)), utf8(Text(TextId::ClassDayHead))};
  const std::vector<const MethodInfo*> methods = ClassMethods();
  // The loop below takes a view of this text, so it needs a named object that lives as long as the
  // loop.
  const ShortString state = ShortString(Text(TextId::ClassStateHead)) + " ";
  for (const MethodInfo* m : methods)
    for (std::string_view what : {Text(TextId::ClassErrorsHead), Text(TextId::ClassMarkHead), state.view(),
                                  Text(TextId::ClassCostHead), Text(TextId::ClassHintsHead)})
      header.push_back(utf8((ShortString(what) + JournalMethodName(*m)).view()));
  header.push_back(utf8(Text(TextId::ClassRunMarkHead)));
  header.push_back(utf8(Text(TextId::ClassSecondsHead)));
  // The byte order mark goes in front for ';' alone; with ',' the text begins directly with the
  // first heading.
  std::string text = separator == ';' ? std::string(kUtf8Bom) : std::string();
  text += CsvRecord(header, separator);
  auto count = [](int64_t v) { return v < 0 ? std::string() : std::to_string(v); };
  for (const ClassLine& l : lines) {
    std::vector<std::string> row = {utf8(l.Name.view()), utf8(l.Login.view()), utf8(l.Variant.view()),
                                    utf8(l.Day.view())};
    for (const ClassMethodCell& c : l.Methods) {
      const int mark = MarkFor(marks, c.Errors);
      row.push_back(count(c.Errors));
      row.push_back(mark > 0 ? std::to_string(mark) : std::string());
      row.push_back(utf8(c.State.view()));
      row.push_back(c.PlanCost < transport::Cost(0) ? std::string() : transport::CostText(c.PlanCost));
      row.push_back(count(c.Hints));
    }
    const int mark = RunMark(l, marks);
    row.push_back(mark > 0 ? std::to_string(mark) : std::string());
    row.push_back(count(ClassLineSeconds(l)));
    text += CsvRecord(row, separator);
  }
  return text;
}

ShortString ClassFileName(std::string_view day, std::string_view ext) {
  // The day follows a dash after "class"; for all days there is none, so that table has a file
  // name of its own.
  ShortString name = ShortString(kClassFileDir) + "\\class";
  if (!day.empty()) name += ShortString("-") + day;
  return name + "." + ext;
}

// Splits one login's records into runs, the oldest first. Rows that cannot be read are passed over
// without a count, since loading has already counted them.
std::vector<ClassRun> ClassHistory(std::string_view csvText, std::string_view login) {
  struct Rec {
    ReadRecord r;
    std::size_t order;
  };
  std::vector<Rec> recs;
  const CsvRows csv = ParseCsv(csvText);
  for (const auto& row : csv.rows) {
    ReadRecord r;
    if (HeaderRow(row) || ReadRow(row, "", r) != Merged::Ok || r.login.view() != login) continue;
    if (IsTextInAnyLanguage(TextId::StateShown, r.state.view())) continue;  // no exercise of a run
    recs.push_back({r, recs.size()});
  }
  // Records of the same second keep the order they have in the file. An exercise and the summary
  // after it can share a second, and swapping them would break the run apart.
  std::stable_sort(recs.begin(), recs.end(), [](const Rec& a, const Rec& b) { return a.r.stamp < b.r.stamp; });
  // A run ends with its summary; a method met again (the summary lost with a run that was
  // ended at once) or another variant starts the next.
  std::vector<ClassRun> runs;
  bool open = false;
  for (const Rec& rec : recs) {
    const ReadRecord& r = rec.r;
    // The test of open comes first because runs may still be empty, and back() needs a run. As an
    // example, methods 0, 1, summary, 0 give two runs, and so do 0, 1, 0 without a summary.
    const bool again = open && r.method >= 0 && runs.back().Ran[static_cast<std::size_t>(r.method)];
    if (!open || again || runs.back().Variant != r.variant) {
      runs.emplace_back();
      runs.back().Errors.assign(ClassMethods().size(), -1);
      runs.back().Ran.assign(ClassMethods().size(), false);
      runs.back().Stamp = r.stamp;
      runs.back().Variant = r.variant;
      open = true;
    }
    ClassRun& run = runs.back();
    if (r.method == kSummaryRecord) {
      open = false;
      continue;
    }
    // Keeps the first word of the problem field, its size: "3x4" from "3x4 C:10 2 20". A field
    // without a blank is kept whole.
    if (run.Problem.empty()) run.Problem = r.problem.substr(0, r.problem.view().find(' '));
    run.Ran[static_cast<std::size_t>(r.method)] = true;
    run.Errors[static_cast<std::size_t>(r.method)] = r.state == kStateFinished ? static_cast<int32_t>(r.errors) : -1;
  }
  return runs;
}

std::vector<ShortString> ClassHistoryLines(const ClassLine& line, const std::vector<ClassRun>& runs,
                                           const MarkScale& marks) {
  std::vector<ShortString> out;
  out.push_back(line.Name + "  (" + line.Login + ")");
  out.push_back("");
  ShortString head = Padded(Text(TextId::HistoryStampHead), 19) + " " + Padded(Text(TextId::ViewVariantHead), 5) + " " +
                     Padded(Text(TextId::HistoryProblemHead), 6);
  for (const MethodInfo* m : ClassMethods()) head += RightAligned(ShortString(m->viewLabel), 4).view();
  head += RightAligned(ShortString(Text(TextId::ViewRunMarkHead)), 4).view();
  out.push_back(head);
  for (const ClassRun& run : runs) {
    ShortString s = Padded(run.Stamp.view(), 19) + " " + Padded(run.Variant.empty() ? "-" : run.Variant.view(), 5) +
                    " " + Padded(run.Problem.view(), 6);
    int32_t sum = -1;
    bool whole = true;
    for (std::size_t m = 0; m < run.Errors.size(); ++m) {
      // A blank stands for a method not run in this run, "-" for one not finished. The second also
      // clears whole, and the run then gets no mark.
      s += RightAligned(run.Ran[m] ? CountText(run.Errors[m]) : ShortString(" "), 4).view();
      if (!run.Ran[m]) continue;
      if (run.Errors[m] < 0) whole = false;
      else sum = std::max(sum, 0) + run.Errors[m];
    }
    s += RightAligned(MarkText(whole ? MarkFor(marks, sum) : 0), 4).view();
    out.push_back(s);
  }
  if (runs.empty()) out.push_back(ShortString(kNoJournalText));
  return out;
}

// Counts the students for each method in bins. By marks there are four, for 2 to 5, so a 4 goes to
// bin 2. By errors the bin is the count itself, and the last one collects every count from
// kChartBins - 1 up.
std::vector<std::vector<int>> ClassChartCounts(const std::vector<ClassLine>& lines, const MarkScale& marks,
                                               bool byMarks) {
  std::vector<std::vector<int>> counts(ClassMethods().size(), std::vector<int>(byMarks ? 4 : kChartBins, 0));
  for (const ClassLine& l : lines)
    for (std::size_t m = 0; m < l.Methods.size() && m < counts.size(); ++m) {
      const int32_t errors = l.Methods[m].Errors;
      if (errors < 0) continue;  // not run or not finished
      const int bin = byMarks ? MarkFor(marks, errors) - kLowestMark : std::min(errors, kChartBins - 1);
      ++counts[m][static_cast<std::size_t>(bin)];
    }
  return counts;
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
  if (const int error = pc::ReadPlainFile(dir, kJournalFolder, name, kJournalFileMax, text, cut, &owner); error != 0) {
    // EMLINK is counted apart, as the view names linked files as a reason of their own.
    ++(error == EMLINK ? view.Skips.Linked : view.Skips.Files);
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
  // Noted after the checks above, so LoginJournalText finds a file by login only if its records
  // were taken here.
  view.Files[login.str()] = name;
  MergeJournalText(text, login.view(), view);
}

// The text of the file a login's records are in, for its history.
std::string LoginJournalText(const ShortString& login) {
  pc::Machine& m = pc::PC();
  std::string text;
  bool cut = false;
  if (m.net.Present()) {
    const auto file = JournalView().Files.find(login.str());
    if (file != JournalView().Files.end())
      pc::ReadPlainFile(m.net.State().dir, kJournalFolder, file->second, kJournalFileMax, text, cut);
  } else if (const auto local = m.dos.ToHost(kLocalJournalDir)) {
    pc::ReadPlainFile(*local, "", kLocalJournalName, kJournalFileMax, text, cut);
  }
  if (cut) text.resize(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
  return text;
}

ShortString Today() {
  const pc::DosDateTime t = pc::PC().clock.Now();
  // The leading zeros give today the same form as the day of a record, which the comparisons in
  // the day list depend on.
  auto two = [](int v) { return std::string(v < 10 ? "0" : "") + std::to_string(v); };
  return ShortString(std::to_string(t.year) + "-" + two(t.month) + "-" + two(t.day));
}

}  // namespace

void LoadClassJournal() {
  pc::Machine& m = pc::PC();
  JournalViewState& view = JournalView();
  // Table and Index go together: Index holds positions in Table, and an old entry would point at a
  // missing or a different line.
  view.Table.clear();
  view.Index.clear();
  view.Files.clear();
  view.Skips = {};
  // What is wrong in the teacher's files heads the view; a value that cannot be used
  // leaves the default.
  view.Problems.clear();
  for (const TeacherIniProblem& p : TeacherIniProblems()) view.Problems.push_back(TeacherIniProblemText(p, p.dosFile.view()));
  view.Marks = DefaultMarks();
  // ParseMarks leaves its target alone when it fails, so the defaults have to be in place before
  // the call.
  ParseMarks(ReadTeacherSetting(kMarksKey, kMarksDefault).view(), view.Marks);
  view.Separator = ParseCsvSeparator(ReadTeacherSetting(kCsvSeparatorKey, ",").view()).value_or(',');
  if (m.net.Present()) {
    const std::string dir = m.net.State().dir;
    std::vector<std::string> names;
    int notFiles = 0, leftOut = 0;
    pc::ListPlainFiles(dir, kJournalFolder, kJournalFilesMax, names, notFiles, leftOut);
    view.Skips.Files += notFiles;
    view.Skips.LeftOut = leftOut;
    // Needed before the loop, as LoadSharedFile compares each file's owner with these.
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
  // The set gives the days once each and in ascending order, which the binary searches in
  // RunJournalView need.
  std::set<ShortString> days;
  for (const ClassLine& l : view.Table) days.insert(l.Day);
  view.DayList.assign(days.begin(), days.end());
  const ShortString today = Today();
  // Starts at today if it has records or if there are none at all, otherwise at the last day with
  // records.
  SelectClassDay(view, days.empty() || days.contains(today) ? today : view.DayList.back());
}

// Writes the lines now selected. hostPath is set on success and on failure alike, for the message
// box, and may be empty; reason is set on failure.
bool WriteClassFile(ShortString& reason, std::string& hostPath) {
  pc::Dos& dos = pc::PC().dos;
  const JournalViewState& view = JournalView();
  const ShortString name = ClassFileName(view.Day);
  // The result is not looked at: the directory may be there already, and if it could not be made,
  // Create reports the error.
  dos.MkDir(kClassFileDir);
  hostPath = dos.ToHost(name).value_or(std::string());
  const std::string text = ClassCsvText(view.Lines, view.Marks, view.Separator);
  int handle = 0;
  int error = dos.Create(name, handle);
  if (error == 0) {
    uint32_t written = 0;
    // A write can end without an error and still be short, so the length is compared too. The file
    // is closed in either case, and the first error is the one kept.
    error = dos.Write(handle, text.data(), static_cast<uint32_t>(text.size()), written);
    if (error == 0 && written != text.size()) error = 39;  // the disk is full
    const int closed = dos.Close(handle);
    if (error == 0) error = closed;
  }
  if (error == 0) return true;
  reason = ShortString("DOS error " + std::to_string(error));
  return false;
}

namespace {

// A viewer of lines in a window of its own until Esc (or Enter).
void ShowLinesWindow(std::string_view title, std::string_view status, const std::vector<ShortString>& shown) {
  ViewerLines lines;
  lines.count = static_cast<int32_t>(shown.size());
  lines.line = ViewLine;
  // The viewer gets a pointer and no copy. The caller's lines stay valid because ViewLines returns
  // only when the viewing has ended.
  lines.context = &shown;
  WindowHandle window = 0;
  CreateWindow(20, 20, GetMaxX() - 20, GetMaxY() - 40, title, status, kStyleScrollAll, window);
  if (window == 0) return;
  OpenWindow(window);
  ViewLines(window, lines);
  CloseWindow(window);
}

void ShowHistory(const ClassLine& line) {
  const std::vector<ClassRun> runs = ClassHistory(LoginJournalText(line.Login), line.Login.view());
  const ShortString title = ShortString(kJournalHistoryTitle) + line.Login;
  ShowLinesWindow(title.view(), kJournalHistoryStatus, ClassHistoryLines(line, runs, JournalView().Marks));
}

// The chart: per method a group of bars, the number of students for each error count (or
// each mark), with the axes and their labels, in the toolkit's graphics.
void DrawChart(WindowHandle window, bool byMarks) {
  const JournalViewState& view = JournalView();
  const std::vector<std::vector<int>> counts = ClassChartCounts(view.Lines, view.Marks, byMarks);
  const std::vector<const MethodInfo*> methods = ClassMethods();
  WindowRecord* w = FindWindow(window);
  if (w == nullptr) return;
  SelectWindow(window);
  HideMouse();
  grClearView();
  const ViewRect& r = w->region.clientRect;
  const int width = r.x2 - r.x1 + 1, height = r.y2 - r.y1 + 1;
  const int text = std::max<int>(8, static_cast<int>(grTextHeight("A")) + 2);
  // Starting at 1 keeps the divisions by most valid when no student has finished anything.
  int most = 1;
  for (const auto& c : counts)
    for (int n : c) most = std::max(most, n);
  // Two rows of text stay free under the axis, for the bin labels and the method names, and room
  // for three digits to the left of it.
  const int left = grTextWidth("999") + 8, bottom = height - 2 * text - 4, top = text + 4;
  const int plot = std::max(1, bottom - top);
  const int groupWidth = std::max(1, (width - left - 4) / static_cast<int>(methods.size()));
  constexpr int kInk = 0;  // black on the window's white
  SetColor(kInk);
  Line(left, top, left, bottom);
  Line(left, bottom, width - 4, bottom);
  // The count axis: its top and its middle.
  for (int n : {most, most / 2}) {
    // Multiplied before dividing, so whole numbers lose little: with a plot of 100 and most 4, a
    // count of 2 stands 50 above the axis. The bars use the same formula and so agree with the
    // ticks.
    const int y = bottom - plot * n / most;
    Line(left - 3, y, left, y);
    grOutTextXY(2, y - text / 2, std::to_string(n));
  }
  grOutTextXY(left + 8, 2, Text(byMarks ? TextId::ChartByMarks : TextId::ChartByErrors));
  const int bins = static_cast<int>(counts.empty() ? 0 : counts[0].size());
  for (std::size_t m = 0; m < methods.size(); ++m) {
    const int x0 = left + 4 + static_cast<int>(m) * groupWidth;
    // Eight pixels of the group remain as a gap to the next one. The bars are at least 2 wide,
    // even where many bins have to share the space.
    const int bar = std::max(2, (groupWidth - 8) / std::max(1, bins));
    for (int b = 0; b < bins; ++b) {
      const int n = counts[m][static_cast<std::size_t>(b)];
      const int x = x0 + b * bar;
      SetFillStyle(1, static_cast<int>(9 + m % 6));
      if (n > 0) Bar(x + 1, bottom - plot * n / most, x + bar - 1, bottom - 1);
      SetColor(kInk);
      const ShortString label = byMarks ? ShortString(std::to_string(b + kLowestMark))
                                        : ShortString(b == bins - 1 ? std::to_string(b) + "+" : std::to_string(b));
      // A label wider than its bar is left out, as it would run into the next one.
      if (bar >= grTextWidth(label.view())) grOutTextXY(x + 1, bottom + 2, label.view());
    }
    grOutTextXY(x0, bottom + text + 2, methods[m]->viewLabel);
  }
  ShowMouse();
}

void ShowChart() {
  JournalViewState& view = JournalView();
  bool byMarks = false;
  for (;;) {
    // Tab leads back here with byMarks changed: the title differs, so the window is closed and a
    // new one opened.
    const ShortString title =
        ShortString(byMarks ? kJournalChartMarksTitle : kJournalChartErrorsTitle) +
        (view.Day.empty() ? ShortString(kJournalAllDays) : view.Day);
    WindowHandle window = 0;
    CreateWindow(20, 20, GetMaxX() - 20, GetMaxY() - 40, title.view(), kJournalChartStatus,
                 kStyleFrame | kStyleTitle | kStyleClose, window);
    if (window == 0) return;
    OpenWindow(window);
    DrawChart(window, byMarks);
    KeyCode key = kKeyNone;
    for (;;) {
      key = GetKey();
      if (key == kKeyF2) {
        // The picture as the screen shows it, beside the class table.
        const ShortString name = ClassFileName(view.Day, "png");
        pc::PC().dos.MkDir(kClassFileDir);
        const std::string host = pc::PC().dos.ToHost(name).value_or(std::string());
        // Taken before the message box opens, or the box would be in the picture. The chart is
        // drawn again afterwards, since the box has covered part of it.
        const bool ok = !host.empty() && pc::PC().Screenshot(host);
        const ShortString text = (ok ? ShortString(kClassFileWritten) : ShortString(kClassFileFailed)) +
                                 (host.empty() ? ShortString("\r") + name : PathLines(host)).view();
        if (Prompts().MessageBox) Prompts().MessageBox(kClassFileWrittenTitle, text.view());
        DrawChart(window, byMarks);
        continue;
      }
      if (key == kKeyTab || key == kKeyEsc || key == kKeyEnter) break;
    }
    CloseWindow(window);
    if (key != kKeyTab) return;
    byMarks = !byMarks;
  }
}

}  // namespace

void RunJournalView() {
  SetTrainerHelpTopic(kHelpJournalTopic);
  LoadClassJournal();
  JournalViewState& view = JournalView();
  // The former filter is kept for JournalViewFilter to call and is put back at the end. Ways out
  // of the loop therefore use break; a return in between would leave the filter in place after the
  // view has closed.
  view.NextFilter = KbdEvents().KeyFilter;
  KbdEvents().KeyFilter = JournalViewFilter;
  int32_t current = 0;
  for (bool done = false; !done;) {
    // Shown and ShownLine are made in one call and match line by line. The viewer points into
    // Shown, so neither may change while the window is open.
    view.Shown = ClassViewLines(view, &view.ShownLine);
    ViewerLines lines;
    lines.count = static_cast<int32_t>(view.Shown.size());
    lines.line = ViewLine;
    lines.context = &view.Shown;
    lines.currentLine = current;
    WindowHandle window = 0;
    CreateWindow(10, 10, GetMaxX() - 10, GetMaxY() - 30, ClassViewTitle(view).view(), kJournalViewStatus,
                 kStyleScrollAll, window);
    if (window == 0) break;
    OpenWindow(window);
    // The view ends with Esc (or the right button, the close box); Enter shows the line's history.
    for (;;) {
      // Cleared before each viewing, as a key left from the last one would make a plain Enter look
      // like a command.
      view.Pending = kKeyNone;
      current = ViewLines(window, lines);
      if (Viewer().escaped) {
        done = true;
        break;
      }
      if (view.Pending != kKeyNone) break;
      // The viewer counts from 1 and the vector from 0. On a heading or a note the result is -1,
      // and the view simply goes on at that line.
      const int32_t at = current >= 1 && current <= static_cast<int32_t>(view.ShownLine.size())
                             ? view.ShownLine[static_cast<std::size_t>(current - 1)]
                             : -1;
      if (at < 0) continue;
      view.Inner = true;
      ShowHistory(view.Lines[static_cast<std::size_t>(at)]);
      view.Inner = false;
      SelectWindow(window);
    }
    CloseWindow(window);
    if (done) break;
    // Another day (the one before or after with records), all days and back, or the chart.
    if (view.Pending == kKeyF7) {
      view.Inner = true;
      ShowChart();
      view.Inner = false;
    } else if (view.Pending == kKeyF6) {
      // From all days it goes to the last day with records, or to today if there is none; from a
      // single day it goes to all days.
      SelectClassDay(view, view.Day.empty() ? (view.DayList.empty() ? Today() : view.DayList.back()) : ShortString());
      current = 0;
    } else if (view.Pending == kKeyF3 && !view.DayList.empty()) {
      // lower_bound finds the first day not before the current one, so the entry in front of it is
      // the previous day with records, even if the current day has none. With days 1, 3 and 5,
      // both 3 and 2 lead to 1. From all days the search starts at today.
      const auto before = std::lower_bound(view.DayList.begin(), view.DayList.end(), view.Day.empty() ? Today() : view.Day);
      if (before != view.DayList.begin()) SelectClassDay(view, *(before - 1));
      current = 0;
    } else if (view.Pending == kKeyF4 && !view.DayList.empty()) {
      // upper_bound finds the first later day: with 1, 3 and 5, day 3 leads to 5. On the last day,
      // and with all days shown, there is nothing after and the selection stays.
      const auto after = view.Day.empty() ? view.DayList.end() : std::upper_bound(view.DayList.begin(), view.DayList.end(), view.Day);
      if (after != view.DayList.end()) SelectClassDay(view, *after);
      current = 0;
    }
  }
  KbdEvents().KeyFilter = view.NextFilter;
}
