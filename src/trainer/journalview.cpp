/*
 * Merges class journal records, read as CSV in UTF-8, into a table in memory and shows that table
 * in a text viewer. LoadClassJournal reads the texts, MergeJournalText and MergeRecord fold their
 * rows into ClassLine entries, and SortClassLines orders the result. The viewer's lines and the
 * CSV export are both built from JournalView().Lines, so loading has to come before either. Text
 * is CP866 inside and is converted on reading a field and on writing the export. While the viewer
 * runs, a key filter put in front of the existing one handles F2.
 */
#include "trainer/journalview.h"

#include <algorithm>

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
#include "trainer/trainer.h"
#include "trainer/variant.h"
#include "trainer/session.h"

namespace {

constexpr KeyCode kKeyF2 = kKeyF1 - 1;

// A field read back: the spreadsheet guard off, in CP866, without control characters or
// the viewer's markup.
ShortString ShownField(const std::string& utf8) {
  ShortString s(pc::Utf8ToCp866(CsvUnguardField(utf8)));
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Through uint8_t, because with a signed char the CP866 letters above 0x7F would be negative
    // and pass for control characters.
    const auto b = static_cast<uint8_t>(s[i]);
    if (b < 0x20 || b == 0x7F || b == '~') s[i] = '_';
  }
  return s;
}

// Takes plain digits only, so a sign, a blank or an empty field fails. Twelve digits at most keep
// v far inside int64_t, and value is written only on success. "0120" goes 0, 1, 12, 120.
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

// Gives the method's number from 1 to kMethodPotentials, 0 for the summary's record and -1 for an
// unknown name; MergeRecord branches on all three.
int MethodOf(const ShortString& name) {
  for (int m = 1; m <= kMethodPotentials; ++m)
    if (name == JournalMethodName(m)) return m;
  return name == kSummaryMethod ? 0 : -1;
}

bool KnownState(const ShortString& s) {
  return s == kStateFinished || s == kStateStopped || s == kStateEnded || s == kStateSummary;
}

// One record into its line; false when a field is not what a journal holds.
bool MergeRecord(const std::vector<std::string>& row, std::vector<ClassLine>& lines) {
  // Journals written before hints were counted have one column less.
  if (row.size() != static_cast<std::size_t>(kJournalColumns) && row.size() != static_cast<std::size_t>(kJcHints))
    return false;
  const ShortString name = CleanStudentName(ShownField(row[kJcName]).view());
  ShortString variant = ShownField(row[kJcVariant]);
  if (!variant.empty()) {
    const std::optional<int32_t> n = ParseVariantNumber(variant.view());
    if (!n) return false;
    variant = std::to_string(*n);  // "017" is variant 17 too
  }
  const int method = MethodOf(ShownField(row[kJcMethod]));
  const ShortString state = ShownField(row[kJcState]);
  int64_t errors = 0, seconds = 0, cost = -1;
  if (method < 0 || !KnownState(state) || !ReadCount(ShownField(row[kJcErrors]), 32767, errors) ||
      !ReadCount(ShownField(row[kJcSeconds]), 100000000, seconds))
    return false;
  if (method > 0 && !ReadCount(ShownField(row[kJcPlanCost]), 100000000, cost)) return false;
  // A sound record of the potentials exercise, which the view has no column for yet.
  if (method == kMethodPotentials) return true;
  // Every check lies before this point, so a refused record leaves no half-filled line behind.
  auto it = std::find_if(lines.begin(), lines.end(),
                         [&](const ClassLine& l) { return l.Name == name && l.Variant == variant; });
  if (it == lines.end()) {
    lines.push_back(ClassLine{});
    // push_back may move the vector's storage, so the iterator is taken anew.
    it = lines.end() - 1;
    it->Name = name;
    it->Variant = variant;
  }
  // A later run of the same student and variant takes the place of the earlier one.
  if (method == 0) {
    it->RunSeconds = seconds;
    return true;
  }
  // The four values are replaced together, so a method's errors, cost, time and state come from
  // one record. Later means read later: the order of rows and files decides.
  it->Errors[method] = static_cast<int32_t>(errors);
  it->PlanCost[method] = static_cast<int32_t>(cost);
  it->Seconds[method] = seconds;
  it->States[method] = state;
  return true;
}

ShortString Padded(std::string_view s, std::size_t width) {
  ShortString r(s.substr(0, std::min(s.size(), width)));
  while (r.size() < width) r += ' ';
  return r;
}

// Text wider than the column is not cut, unlike in Padded, so a large number keeps its digits.
ShortString RightAligned(const ShortString& s, std::size_t width) {
  ShortString r;
  while (r.size() + s.size() < width) r += ' ';
  return r + s.view();
}

ShortString CountText(int64_t v) { return v < 0 ? ShortString("-") : ShortString(std::to_string(v)); }

// Minutes are not carried into hours: 125 gives "2:05" and 3600 gives "60:00".
ShortString DurationText(int64_t seconds) {
  if (seconds < 0) return "-";
  ShortString s(std::to_string(seconds / 60));
  s += ':';
  if (seconds % 60 < 10) s += '0';
  return s + std::to_string(seconds % 60);
}

// F2 is used up here by returning kKeyNone; other keys go on to the filter that RunJournalView
// saved. The file is written before the status text is built, because WriteClassFile fills reason.
KeyCode JournalViewFilter(KeyCode key) {
  if (key != kKeyF2) return JournalView().NextFilter ? JournalView().NextFilter(key) : key;
  ShortString reason;
  const bool ok = WriteClassFile(reason);
  ShowJournalStatus((ok ? ShortString(kClassFileWritten) + kClassFile
                        : ShortString(kClassFileFailed) + kClassFile + ": " + reason)
                        .view());
  return kKeyNone;
}

}  // namespace

JournalViewState& JournalView() { return Current<Session>().journalView; }

void MergeJournalText(std::string_view csvText, std::vector<ClassLine>& lines, int& skipped) {
  const CsvRows csv = ParseCsv(csvText);
  skipped += csv.bad;
  const std::string header = JournalHeaderText();
  const CsvRows head = ParseCsv(header);
  std::vector<std::string> oldHead;
  // The heading of the older journals is today's, cut off before the hints column.
  if (!head.rows.empty()) oldHead.assign(head.rows[0].begin(), head.rows[0].begin() + kJcHints);
  for (const auto& row : csv.rows) {
    if (!head.rows.empty() && (row == head.rows[0] || row == oldHead)) continue;
    if (!MergeRecord(row, lines)) ++skipped;
  }
}

// Variants compare as numbers, so "9" comes before "17"; a line without a variant counts as 0.
void SortClassLines(std::vector<ClassLine>& lines) {
  auto number = [](const ShortString& v) {
    return ParseVariantNumber(v.view()).value_or(0);
  };
  std::stable_sort(lines.begin(), lines.end(), [&](const ClassLine& a, const ClassLine& b) {
    if (a.Name != b.Name) return a.Name < b.Name;
    return number(a.Variant) < number(b.Variant);
  });
}

// Methods without a record have an empty state and are passed over. States of finished, stopped
// and none give stopped; a line holding just a summary gives finished.
ShortString ClassLineState(const ClassLine& line) {
  for (int m = 1; m <= 3; ++m)
    if (!line.States[m].empty() && line.States[m] != kStateFinished) return line.States[m];
  return ShortString(kStateFinished);
}

// A method without a record has -1 seconds, which must count as 0 and not shorten the sum; the
// result is therefore never negative.
int64_t ClassLineSeconds(const ClassLine& line) {
  if (line.RunSeconds >= 0) return line.RunSeconds;
  int64_t sum = 0;
  for (int m = 1; m <= 3; ++m) sum += std::max<int64_t>(line.Seconds[m], 0);
  return sum;
}

// Widths are 22 for the name, 5 for the variant, 4 for each error count, 10 for the state and 6
// for the time; the heading is spaced by hand to suit them.
std::vector<ShortString> ClassViewLines(const std::vector<ClassLine>& lines) {
  std::vector<ShortString> out;
  out.push_back("УЧЕНИК                 ВАР.   СЗ  ДП  МЭ  СОСТОЯНИЕ  ВРЕМЯ СТОИМОСТЬ"_cp);
  out.push_back("");
  for (const ClassLine& l : lines) {
    ShortString s = Padded(l.Name.view(), 22) + " " + RightAligned(l.Variant.empty() ? "-" : l.Variant, 5) + " ";
    for (int m = 1; m <= 3; ++m) s += RightAligned(CountText(l.Errors[m]), 4).view();
    s += "  ";
    s += Padded(ClassLineState(l).view(), 10).view();
    s += RightAligned(DurationText(ClassLineSeconds(l)), 6).view();
    s += ' ';
    for (int m = 1; m <= 3; ++m) {
      if (m > 1) s += '/';
      s += CountText(l.PlanCost[m]).view();
    }
    out.push_back(s);
  }
  if (lines.empty()) out.push_back(kNoJournalText);
  return out;
}

// The heading and the rows are pushed separately in the same order, so a new column has to go into
// both. A missing count becomes an empty cell, which keeps it apart from 0 errors.
std::string ClassCsvText(const std::vector<ClassLine>& lines) {
  std::vector<std::string> header = {pc::Cp866ToUtf8("Ученик"_cp), pc::Cp866ToUtf8("Вариант"_cp)};
  for (int m = 1; m <= 3; ++m) header.push_back(pc::Cp866ToUtf8(("Ошибок "_cp + JournalMethodName(m)).view()));
  header.push_back(pc::Cp866ToUtf8("Состояние"_cp));
  header.push_back(pc::Cp866ToUtf8("Секунд"_cp));
  for (int m = 1; m <= 3; ++m)
    header.push_back(pc::Cp866ToUtf8(("Стоимость плана "_cp + JournalMethodName(m)).view()));
  std::string text = CsvRecord(header);
  auto count = [](int64_t v) { return v < 0 ? std::string() : std::to_string(v); };
  for (const ClassLine& l : lines) {
    std::vector<std::string> row = {pc::Cp866ToUtf8(l.Name.view()), pc::Cp866ToUtf8(l.Variant.view())};
    for (int m = 1; m <= 3; ++m) row.push_back(count(l.Errors[m]));
    row.push_back(pc::Cp866ToUtf8(ClassLineState(l).view()));
    row.push_back(count(ClassLineSeconds(l)));
    for (int m = 1; m <= 3; ++m) row.push_back(count(l.PlanCost[m]));
    text += CsvRecord(row);
  }
  return text;
}

void LoadClassJournal() {
  pc::Machine& m = pc::PC();
  JournalView().Lines.clear();
  JournalView().Skipped = 0;
  std::string dir, folder;
  std::vector<std::string> names;
  // Without the network shell the local journal is the only candidate; if its DOS path has no host
  // directory, names stays empty.
  if (m.net.Present()) {
    dir = m.net.State().dir;
    folder = std::string(kJournalFolder);
    int notFiles = 0;
    pc::ListPlainFiles(dir, folder, kJournalFilesMax, names, notFiles);
    JournalView().Skipped += notFiles;
  } else if (const auto local = m.dos.ToHost(kLocalJournalDir)) {
    dir = *local;
    names.push_back(std::string(kLocalJournalName));
  }
  for (const std::string& name : names) {
    std::string text;
    bool cut = false;
    if (pc::ReadPlainFile(dir, folder, name, kJournalFileMax, text, cut) != 0) {
      // The local journal not there yet is no fault.
      if (m.net.Present()) ++JournalView().Skipped;
      continue;
    }
    // A text of two full lines and half a third keeps the two; one without any line break becomes
    // empty.
    if (cut) {
      // Only whole lines of a file cut at the limit; the rest counts as one.
      text.resize(text.rfind('\n') == std::string::npos ? 0 : text.rfind('\n') + 1);
      ++JournalView().Skipped;
    }
    MergeJournalText(text, JournalView().Lines, JournalView().Skipped);
  }
  SortClassLines(JournalView().Lines);
}

bool WriteClassFile(ShortString& reason) {
  pc::Dos& dos = pc::PC().dos;
  // The result is ignored because the directory may exist already; if it cannot be used, Create
  // fails next.
  dos.MkDir(kClassFileDir);
  const std::string text = ClassCsvText(JournalView().Lines);
  int handle = 0;
  int error = dos.Create(kClassFile, handle);
  if (error == 0) {
    uint32_t written = 0;
    error = dos.Write(handle, text.data(), static_cast<uint32_t>(text.size()), written);
    if (error == 0 && written != text.size()) error = 39;  // the disk is full
    // Closed even after a failed write, so that the handle is given back; the first error is the
    // one reported.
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
  List* list = nullptr;
  ListCreate(list);
  for (const ShortString& line : ClassViewLines(JournalView().Lines)) ListAddString(list, line.view());
  const ShortString title = ShortString(kJournalViewTitle) + std::to_string(JournalView().Skipped);
  WindowHandle window = 0;
  CreateWindow(10, 10, GetMaxX() - 10, GetMaxY() - 30, title.view(), kJournalViewStatus, kStyleScrollAll, window);
  if (window != 0 && list != nullptr) {
    OpenWindow(window);
    // The old filter is kept in the session state because JournalViewFilter passes keys on to it.
    // It is put back below, or F2 would stay bound after the view.
    JournalView().NextFilter = KbdEvents().KeyFilter;
    KbdEvents().KeyFilter = JournalViewFilter;
    // Enter only leaves the line; the view ends with Esc (or the right button, the close box).
    do ViewList(window, list);
    while (!Viewer().escaped);
    KbdEvents().KeyFilter = JournalView().NextFilter;
    CloseWindow(window);
  }
  ListDisposeAll(list);
}
