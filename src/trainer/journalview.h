#pragma once
// The teacher's view of the class journal (/JOURNAL): every journal file of the shared
// directory (or the local journal) merged into one line per login and variant of a day
// (today, or the latest day with records; F3 and F4 go to the day before and after, F6 to
// all days and back), shown in the text list viewer with each method's errors, mark, state,
// plan cost and hints. Enter shows the line's history, F7 a chart of the class, F2 writes the
// lines to SAVE\class-YYYY-MM-DD.csv, Esc ends. The files come from other stations: a
// record counts only in its own login's file (owned by that login's user where the host
// knows it), a line that cannot be read is passed over and counted, names and fields are
// cleaned before they are shown, no file is read past kJournalFileMax, no more than
// kJournalFilesMax files (the first by name) and no more than kClassLinesMax lines. The
// table lives in host memory, not in the program's heap, so a large class does not run it out.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "input/kbdevents.h"
#include "services/shortstr.h"
#include "transport/cost.h"
#include "trainer/rules.h"
#include "trainer/texts.h"
#include "trainer/journalmarks.h"

inline constexpr std::string_view kJournalViewSwitch = "/JOURNAL";
inline constexpr std::size_t kJournalFileMax = 1 << 20;  // bytes read of one journal file
inline constexpr std::size_t kJournalFilesMax = 10000;   // journal files looked at, one a login
inline constexpr std::size_t kClassLinesMax = 100000;    // lines of the table, one a login and variant
inline constexpr std::string_view kClassFileDir = "P:\\SAVE";
inline constexpr TextRef kJournalViewTitle{TextId::JournalViewTitle};
inline constexpr TextRef kJournalLeftOutTitle{TextId::JournalLeftOutTitle};
inline constexpr TextRef kJournalLeftOutWhy{TextId::JournalLeftOutWhy};
inline constexpr TextRef kJournalViewStatus{TextId::JournalViewStatus};
inline constexpr TextRef kJournalHistoryStatus{TextId::JournalHistoryStatus};
inline constexpr TextRef kJournalChartStatus{TextId::JournalChartStatus};
inline constexpr TextRef kJournalAllDays{TextId::JournalAllDays};
inline constexpr TextRef kJournalHistoryTitle{TextId::JournalHistoryTitle};
inline constexpr TextRef kJournalChartErrorsTitle{TextId::JournalChartErrorsTitle};
inline constexpr TextRef kJournalChartMarksTitle{TextId::JournalChartMarksTitle};
inline constexpr TextRef kClassFileWrittenTitle{TextId::ClassFileWrittenTitle};
inline constexpr TextRef kClassFileWritten{TextId::ClassFileWritten};
inline constexpr TextRef kClassFileFailed{TextId::ClassFileFailed};
inline constexpr TextRef kNoJournalText{TextId::NoJournalText};
// Why records and files were passed over: the lines under the view's header.
inline constexpr TextRef kSkippedLinesText{TextId::SkippedLinesText};
inline constexpr TextRef kSkippedLoginText{TextId::SkippedLoginText};
inline constexpr TextRef kSkippedOwnerText{TextId::SkippedOwnerText};
inline constexpr TextRef kSkippedFilesText{TextId::SkippedFilesText};
inline constexpr TextRef kSkippedLinkedText{TextId::SkippedLinkedText};
inline constexpr TextRef kSkippedFullText{TextId::SkippedFullText};
inline constexpr TextRef kSharedNameNote{TextId::SharedNameNote};
inline constexpr TextRef kStatesNote{TextId::StatesNote};

// The methods the view has columns for: every line of the initial-plan table, then every
// line of the improvement table.
std::vector<const MethodInfo*> ClassMethods();

// One method's latest record on a line; -1 is empty (not recorded, or not finished).
struct ClassMethodCell {
  ShortString Stamp;  // "YYYY-MM-DD HH:MM:SS" of the record; "" none
  ShortString State;
  int32_t Errors = -1;
  transport::Cost PlanCost = -1;  // a·M + b for a plan over prohibited routes
  int32_t Hints = -1;
  int64_t Seconds = -1;
  bool operator==(const ClassMethodCell&) const = default;
};

// One login on one variant (on one day, or on all days), from the latest records (by date
// and time) of each method.
struct ClassLine {
  ShortString Login;      // cleaned as the network shell cleans logins
  ShortString Name;       // the latest record's, cleaned
  ShortString NameStamp;  // when that record was written
  ShortString Variant;    // "" without one
  ShortString Day;        // "YYYY-MM-DD"; the latest of them on a line of all days
  bool SeveralNames = false;  // the login's records carry other names too
  bool SharedName = false;    // another login has this name
  std::vector<ClassMethodCell> Methods;  // one a method of ClassMethods(), in its order
  int64_t RunSeconds = -1;  // from the latest summary's record
  ShortString RunStamp;
  bool operator==(const ClassLine&) const = default;
};

// What was passed over, and why.
struct JournalSkips {
  int Lines = 0;       // lines that are not journal records
  int OtherLogin = 0;  // records in a file of another login
  int OtherOwner = 0;  // files owned by someone else than their login's user
  int Linked = 0;      // files with a second hard link, which may lead anywhere
  int Files = 0;       // links, folders, files that cannot be read or named after no login
  int Full = 0;        // records of new lines once the table has kClassLinesMax
  int LeftOut = 0;     // journal files past kJournalFilesMax by name
  int Total() const { return Lines + OtherLogin + OtherOwner + Linked + Files + Full; }
};

// One run of a student in the history: the records from one start to the summary.
struct ClassRun {
  ShortString Stamp;    // of its first record
  ShortString Variant;  // "" without one
  ShortString Problem;  // the first exercise's sizes, "6x5"
  std::vector<int32_t> Errors;  // per method of ClassMethods(); -1: not finished
  std::vector<bool> Ran;
  bool operator==(const ClassRun&) const = default;
};

struct JournalViewState {
  std::vector<ClassLine> Table;  // one line a login, variant and day
  std::unordered_map<std::string, std::size_t> Index;  // login, variant and day to its line
  std::vector<ShortString> DayList;  // the days with records, in order
  ShortString Day;                   // the day shown; "" for all days
  std::vector<ClassLine> Lines;      // the lines shown, sorted by name, login, then variant
  JournalSkips Skips;
  std::vector<ShortString> Problems;  // what is wrong in the teacher's files
  MarkScale Marks = DefaultMarks();
  char Separator = ',';
  std::map<std::string, std::string> Files;  // login to its journal file's host name
  std::vector<ShortString> Shown;   // the viewer's lines
  std::vector<int32_t> ShownLine;   // per viewer line, its index in Lines; -1 for others
  std::map<std::string, uint32_t> HostUids;  // the host's users by login, for owners
  KeyCode Pending = 0;  // a key that ended the viewing for the view to act on
  bool Inner = false;   // a history or the chart is up: the view's keys are theirs
  KeyFilterFunc NextFilter = nullptr;
};

JournalViewState& JournalView();

// --- Plain rules ------------------------------------------------------------------------------

// The records of one journal file merged into the view's table: fileLogin is the login the
// file belongs to, "" for the local journal (every login of the station's own file counts).
// Records of earlier layouts (no login) belong to the file's login.
void MergeJournalText(std::string_view csvText, std::string_view fileLogin, JournalViewState& view);
// Shows one day ("" all days): the lines of the table for it, sorted and marked.
void SelectClassDay(JournalViewState& view, std::string_view day);
// Sorts lines and marks names that two logins share and logins with several names.
void SortClassLines(std::vector<ClassLine>& lines);
// The state of a line: "закончен" when every exercise was finished, else the first other.
ShortString ClassLineState(const ClassLine& line);
// Seconds of the run: the summary's, else the exercises' together.
int64_t ClassLineSeconds(const ClassLine& line);
// F2 hints of the line together; -1 when none were recorded.
int32_t ClassLineHints(const ClassLine& line);
// The errors of every method on the line together, when each was finished; else -1.
int32_t ClassLineErrors(const ClassLine& line);
// The viewer's lines: a header, the settings and what was passed over, then one line per
// login and variant; lineOf gets, per viewer line, its index in view.Lines (-1 for others).
std::vector<ShortString> ClassViewLines(const JournalViewState& view, std::vector<int32_t>* lineOf = nullptr);
// The view's title: the day, what was passed over and left out.
ShortString ClassViewTitle(const JournalViewState& view);
// The shown lines as CSV text with its header (UTF-8, CR LF; with ';' a BOM in front).
std::string ClassCsvText(const std::vector<ClassLine>& lines, const MarkScale& marks, char separator = ',');
// SAVE\class-YYYY-MM-DD.csv for a day, SAVE\class.csv for all days; ext "png" for the chart.
ShortString ClassFileName(std::string_view day, std::string_view ext = "csv");
// A login's runs in its journal text, oldest first.
std::vector<ClassRun> ClassHistory(std::string_view csvText, std::string_view login);
// The history viewer's lines.
std::vector<ShortString> ClassHistoryLines(const ClassLine& line, const std::vector<ClassRun>& runs,
                                           const MarkScale& marks);
// The chart's counts: per method, how many lines have each error count 0..kChartBins-1 (the
// last bin for that many and more), or each mark 2..5 (bins 0..3).
inline constexpr int kChartBins = 6;
std::vector<std::vector<int>> ClassChartCounts(const std::vector<ClassLine>& lines, const MarkScale& marks,
                                               bool byMarks);

// Reads the journal files: journal/ of the shared directory with the network shell, else
// the local journal, and the teacher's Marks and CsvSeparator; opens on today when it has
// records, else on the latest day that has. SIGTERM ends the reading as it ends the program
// elsewhere.
void LoadClassJournal();
// Writes the shown lines to SAVE\class-YYYY-MM-DD.csv; false with the reason. hostPath is
// where the file lies on the host.
bool WriteClassFile(ShortString& reason, std::string& hostPath);
// The viewer until Esc.
void RunJournalView();
