#pragma once
// The teacher's view of the class journal (/JOURNAL): every journal file of the shared
// directory (or the local journal) merged into one line per login and variant, shown in
// the text list viewer; F2 writes the table to SAVE\class.csv, Esc ends. The files come
// from other stations: a record counts only in its own login's file (owned by that login's
// user where the host knows it), a line that cannot be read is passed over and counted,
// names and fields are cleaned before they are shown, no file is read past
// kJournalFileMax, no more than kJournalFilesMax files (the first by name) and no more than
// kClassLinesMax lines. The table
// lives in host memory, not in the program's heap, so a large class does not run it out.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "input/kbdevents.h"
#include "services/shortstr.h"
#include "trainer/rules.h"
#include "trainer/texts.h"

inline constexpr std::string_view kJournalViewSwitch = "/JOURNAL";
inline constexpr std::size_t kJournalFileMax = 1 << 20;  // bytes read of one journal file
inline constexpr std::size_t kJournalFilesMax = 10000;   // journal files looked at, one a login
inline constexpr std::size_t kClassLinesMax = 100000;    // lines of the table, one a login and variant
inline constexpr std::string_view kClassFileDir = "P:\\SAVE";
inline constexpr std::string_view kClassFile = "P:\\SAVE\\class.csv";
inline constexpr TextRef kJournalViewTitle{TextId::JournalViewTitle};
inline constexpr TextRef kJournalLeftOutTitle{TextId::JournalLeftOutTitle};
inline constexpr TextRef kJournalLeftOutWhy{TextId::JournalLeftOutWhy};
inline constexpr TextRef kJournalViewStatus{TextId::JournalViewStatus};
inline constexpr TextRef kClassFileWrittenTitle{TextId::ClassFileWrittenTitle};
inline constexpr TextRef kClassFileWritten{TextId::ClassFileWritten};
inline constexpr TextRef kClassFileFailed{TextId::ClassFileFailed};
inline constexpr TextRef kNoJournalText{TextId::NoJournalText};
// Why records and files were passed over: the lines under the view's header.
inline constexpr TextRef kSkippedLinesText{TextId::SkippedLinesText};
inline constexpr TextRef kSkippedLoginText{TextId::SkippedLoginText};
inline constexpr TextRef kSkippedOwnerText{TextId::SkippedOwnerText};
inline constexpr TextRef kSkippedFilesText{TextId::SkippedFilesText};
inline constexpr TextRef kSkippedFullText{TextId::SkippedFullText};
inline constexpr TextRef kSharedNameNote{TextId::SharedNameNote};

// The methods the view has columns for: every line of the initial-plan table, then every
// line of the improvement table.
std::vector<const MethodInfo*> ClassMethods();

// One method's latest record on a line; -1 is empty (not recorded, or not finished).
struct ClassMethodCell {
  ShortString Stamp;  // "YYYY-MM-DD HH:MM:SS" of the record; "" none
  ShortString State;
  int32_t Errors = -1, PlanCost = -1, Hints = -1;
  int64_t Seconds = -1;
  bool operator==(const ClassMethodCell&) const = default;
};

// One login on one variant, from the latest records (by date and time) of each method.
struct ClassLine {
  ShortString Login;      // cleaned as the network shell cleans logins
  ShortString Name;       // the latest record's, cleaned
  ShortString NameStamp;  // when that record was written
  ShortString Variant;    // "" without one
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
  int Files = 0;       // links, folders, files that cannot be read or named after no login
  int Full = 0;        // records of new lines once the table has kClassLinesMax
  int LeftOut = 0;     // journal files past kJournalFilesMax by name
  int Total() const { return Lines + OtherLogin + OtherOwner + Files + Full; }
};

struct JournalViewState {
  std::vector<ClassLine> Lines;  // sorted by name, login, then variant
  std::unordered_map<std::string, std::size_t> Index;  // login and variant to its line
  JournalSkips Skips;
  std::vector<ShortString> Shown;  // the viewer's lines
  std::map<std::string, uint32_t> HostUids;  // the host's users by login, for owners
  KeyFilterFunc NextFilter = nullptr;
};

JournalViewState& JournalView();

// --- Plain rules ------------------------------------------------------------------------------

// The records of one journal file merged into the view's lines: fileLogin is the login the
// file belongs to, "" for the local journal (every login of the station's own file counts).
// Records of earlier layouts (no login) belong to the file's login.
void MergeJournalText(std::string_view csvText, std::string_view fileLogin, JournalViewState& view);
// Sorts the lines and marks names that two logins share and logins with several names.
void SortClassLines(JournalViewState& view);
// The state of a line: "закончен" when every exercise was finished, else the first other.
ShortString ClassLineState(const ClassLine& line);
// Seconds of the run: the summary's, else the exercises' together.
int64_t ClassLineSeconds(const ClassLine& line);
// F2 hints of the line together; -1 when none were recorded.
int32_t ClassLineHints(const ClassLine& line);
// The viewer's lines: a header, what was passed over, then one line per login and variant.
std::vector<ShortString> ClassViewLines(const std::vector<ClassLine>& lines, const JournalSkips& skips);
// The view's title.
ShortString ClassViewTitle(const JournalSkips& skips);
// The merged table as CSV text with its header (UTF-8, CR LF).
std::string ClassCsvText(const std::vector<ClassLine>& lines);

// Reads the journal files: journal/ of the shared directory with the network shell, else
// the local journal. SIGTERM ends the reading as it ends the program elsewhere.
void LoadClassJournal();
// Writes SAVE\class.csv; false with the reason. hostPath is where the file lies on the host.
bool WriteClassFile(ShortString& reason, std::string& hostPath);
// The viewer until Esc.
void RunJournalView();
