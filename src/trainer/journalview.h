#pragma once
// The teacher's view of the class journal (/JOURNAL): every journal file of the shared
// directory (or the local journal) merged into one line per student and variant, shown in
// the text list viewer; F2 writes the table to SAVE\class.csv, Esc ends. The files come
// from other stations: a line that cannot be read is passed over and counted, names and
// fields are cleaned before they are shown, no file is read past kJournalFileMax.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "input/kbdevents.h"
#include "services/shortstr.h"

inline constexpr std::string_view kJournalViewSwitch = "/JOURNAL";
inline constexpr std::size_t kJournalFileMax = 1 << 20;  // bytes read of one journal file
inline constexpr std::size_t kJournalFilesMax = 2000;    // journal files looked at
inline constexpr std::string_view kClassFileDir = "P:\\SAVE";
inline constexpr std::string_view kClassFile = "P:\\SAVE\\class.csv";
inline constexpr std::string_view kJournalViewTitle = "~Журнал класса~  пропущено: "_cp;
inline constexpr std::string_view kJournalViewStatus = "F2 - записать SAVE\\class.csv, ~Esc~ - выход"_cp;
inline constexpr std::string_view kClassFileWritten = "Записан файл "_cp;
inline constexpr std::string_view kClassFileFailed = "Не записан файл "_cp;
inline constexpr std::string_view kNoJournalText = "Журнал пуст"_cp;

// One student on one variant, from the latest records of each method.
struct ClassLine {
  ShortString Name;     // cleaned
  ShortString Variant;  // "" without one
  std::array<int32_t, 4> Errors{-1, -1, -1, -1};     // per method 1..3; -1 none
  std::array<int32_t, 4> PlanCost{-1, -1, -1, -1};
  std::array<int64_t, 4> Seconds{-1, -1, -1, -1};
  std::array<ShortString, 4> States;
  int64_t RunSeconds = -1;  // from the summary's record
  bool operator==(const ClassLine&) const = default;
};

struct JournalViewState {
  std::vector<ClassLine> Lines;  // sorted by name, then variant
  int Skipped = 0;               // lines (and files) that could not be read
  KeyFilterFunc NextFilter = nullptr;
};

JournalViewState& JournalView();

// Merges the records of one journal file's text; unreadable lines are counted in skipped.
void MergeJournalText(std::string_view csvText, std::vector<ClassLine>& lines, int& skipped);
// Sorted by name, then variant number.
void SortClassLines(std::vector<ClassLine>& lines);
// The state of a line: "закончен" when every exercise was finished, else the first other.
ShortString ClassLineState(const ClassLine& line);
// Seconds of the run: the summary's, else the exercises' together.
int64_t ClassLineSeconds(const ClassLine& line);
// The viewer's lines: a header, then one line per student and variant.
std::vector<ShortString> ClassViewLines(const std::vector<ClassLine>& lines);
// The merged table as CSV text with its header (UTF-8, CR LF).
std::string ClassCsvText(const std::vector<ClassLine>& lines);

// Reads the journal files: journal/ of the shared directory with the network shell, else
// the local journal.
void LoadClassJournal();
// Writes SAVE\class.csv; false with the reason.
bool WriteClassFile(ShortString& reason);
// The viewer until Esc.
void RunJournalView();
