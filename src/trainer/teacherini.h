#pragma once
// The teacher's OPORPLAN.INI files, read once per run: each opened once and checked on what
// was opened, at most kTeacherIniMax bytes of it, decoded (a BOM, UTF-16 with its BOM,
// UTF-8, else CP866) and its [Trainer] section checked against the table of known keys.
// What cannot be used is kept as a list of problems for the places the teacher looks: the
// station's status line at the start, standard error, the class view, --check-ini.
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/shortstr.h"
#include "trainer/texts.h"

inline constexpr std::size_t kTeacherIniMax = 64 * 1024;
inline constexpr std::string_view kTeacherIniName = "OPORPLAN.INI";
inline constexpr std::string_view kTeacherSection = "Trainer";
// The keys of [Trainer], each with its line in the table of known keys (teacherini.cpp).
inline constexpr std::string_view kScreenLockKey = "ScreenLockCode";
inline constexpr std::string_view kVariantKey = "Variant";
inline constexpr std::string_view kVariantRangeKey = "Variants";
inline constexpr std::string_view kAskNameKey = "AskName";
inline constexpr std::string_view kMethodsKey = "Methods";
inline constexpr std::string_view kExplainKey = "Explain";
inline constexpr std::string_view kOptimizeKey = "Optimize";
inline constexpr std::string_view kImproveKey = "Improve";
inline constexpr std::string_view kTeacherLoginKey = "TeacherLogin";
inline constexpr std::string_view kTaskKey = "Task";
inline constexpr std::string_view kTasksKey = "Tasks";
inline constexpr std::string_view kMarksKey = "Marks";
inline constexpr std::string_view kCsvSeparatorKey = "CsvSeparator";
inline constexpr std::string_view kLanguageKey = "Language";
inline constexpr std::string_view kLanguageSwitch = "/LANG=";
inline constexpr std::string_view kDemoKey = "Demo";
inline constexpr std::size_t kScreenLockCodeMax = 45;
inline constexpr int32_t kVariantMin = 1, kVariantMax = 99999;
inline constexpr std::string_view kCheckIniOption = "--check-ini";

// The texts of the problems.
inline constexpr TextRef kIniUnknownKey{TextId::IniUnknownKey};
inline constexpr TextRef kIniUnknownSection{TextId::IniUnknownSection};
inline constexpr TextRef kIniRepeatedKey{TextId::IniRepeatedKey};
inline constexpr TextRef kIniNotKeyLine{TextId::IniNotKeyLine};
inline constexpr TextRef kIniKeyOutsideSection{TextId::IniKeyOutsideSection};
inline constexpr TextRef kIniBadValue{TextId::IniBadValue};
inline constexpr TextRef kIniFileCut{TextId::IniFileCut};
inline constexpr TextRef kIniNotRead{TextId::IniNotRead};
inline constexpr TextRef kIniMissing{TextId::IniMissing};
inline constexpr TextRef kIniReadError{TextId::IniReadError};
inline constexpr TextRef kIniLineWord{TextId::IniLineWord};
inline constexpr TextRef kIniMoreWord{TextId::IniMoreWord};
inline constexpr TextRef kIniCheckClean{TextId::IniCheckClean};
inline constexpr TextRef kIniCheckNone{TextId::IniCheckNone};
inline constexpr TextRef kIniTaskAndTasks{TextId::IniTaskAndTasks};

// One thing wrong in a file; line 0 is the file as a whole.
struct TeacherIniProblem {
  std::string file;  // the host's name, UTF-8
  ShortString dosFile;
  int line = 0;
  ShortString key;   // the key or section as written, "" for the file or a line
  ShortString text;  // what is wrong, CP866
  bool operator==(const TeacherIniProblem&) const = default;
};

// A key of the [Trainer] section: its first line and value (trimmed).
struct TeacherIniEntry {
  int line = 0;
  ShortString key;  // upper case
  ShortString value;
  bool operator==(const TeacherIniEntry&) const = default;
};

// The check of a key whose values a higher unit knows: Methods= names the initial-plan
// table's numbers, Improve= the improvement table's keys. Without one the key's value is
// taken unchecked.
using TeacherValueCheck = bool (*)(std::string_view value);
struct TeacherTableChecks {
  TeacherTableChecks(TeacherValueCheck m = nullptr, TeacherValueCheck i = nullptr)  // NOLINT(google-explicit-constructor)
      : methods(m), improve(i) {}
  TeacherValueCheck methods, improve;
};

// What one file says: its [Trainer] keys and its problems (file names still empty).
struct TeacherIniText {
  std::vector<TeacherIniEntry> entries;
  std::vector<TeacherIniProblem> problems;
};

struct TeacherIniState {
  bool loaded = false;
  std::vector<ShortString> files;                   // DOS names, the one that wins first
  std::vector<std::vector<TeacherIniEntry>> keys;   // per file
  std::vector<bool> found;                          // per file: there and read
  std::vector<bool> shared;                         // per file: in the shared directory
  std::vector<TeacherIniProblem> problems;
  bool startNotice = false;  // the main window's status line says what is wrong
  TeacherTableChecks tableChecks;  // the session puts the method tables' in
};

TeacherIniState& TeacherIni();

// A file's bytes as CP866 text: a UTF-8 BOM skipped, UTF-16 with its BOM and UTF-8 that is
// not pure ASCII converted (characters CP866 lacks become kTextMissingChar), CP866 as it is;
// the text ends at the DOS end-of-file mark.
std::string TeacherIniCp866(std::string_view bytes);
// Checks one file's text (CP866) against the table of known keys; cut: it was longer.
TeacherIniText ParseTeacherIni(std::string_view cp866, bool cut, const TeacherTableChecks& tables);
// The values' forms. Yes (Да) or No (Нет), any case, blanks around allowed.
std::optional<bool> ParseYesNo(std::string_view text);
// Only (Только), any case, blanks around allowed: Demo='s third value.
bool IsOnlyWord(std::string_view text);
// A variant: 1..99999 in decimal digits, nothing else.
std::optional<int32_t> ParseVariantNumber(std::string_view text);
// "a-b" with a <= b, both variants; blanks around the numbers are allowed.
struct VariantRange {
  int32_t first, last;
  bool operator==(const VariantRange&) const = default;
};
std::optional<VariantRange> ParseVariantRange(std::string_view text);
// A language: ru or en, any case, blanks around allowed.
std::optional<Language> ParseLanguage(std::string_view text);
// A /LANG= switch that names no language: said on err, exit code 2; else -1.
int LanguageOption(int argc, const char* const* argv, std::FILE* err);
// The run's language, for the trainer and the toolkit: /LANG=, else Language=, else Russian.
// The teacher's files are read then, and their problems said in that language.
void ChooseLanguage(std::FILE* err = stderr);
// Whether every character of a code can come from the keyboard (CP866 has them all).
bool ScreenLockCodeTypable(std::string_view code);

// The teacher's files, the one that wins first: in the shared network directory (whose
// file is never followed as a link), beside the program, in the system's settings directory.
std::vector<ShortString> TeacherIniFiles();
// Reads every file of TeacherIniFiles anew; each problem goes to standard error and the
// error log.
void LoadTeacherIni(std::FILE* err = stderr);
// Why a file named in the teacher's files could not be read, from its DOS error (CP866).
std::string TeacherFileErrorText(int dosError);
// The [Trainer] key of one file of the list, when that file has it (read first if need be).
std::optional<ShortString> TeacherFileSetting(std::size_t file, std::string_view key);
// The key from the first file that has it, else the default. The files are never written.
ShortString ReadTeacherSetting(std::string_view key, std::string_view defaultText);
// The problems of the files as read (read first if need be).
const std::vector<TeacherIniProblem>& TeacherIniProblems();
// "FILE, строка N, KEY: text" (CP866) with the file named as given.
ShortString TeacherIniProblemText(const TeacherIniProblem& p, std::string_view file);
// The station's status line at the start when a file has problems: the first, and how many.
ShortString TeacherIniStatusText();
// --check-ini [FILE]: each problem of the file (the teacher's files without one) on out,
// exit code 1 when there is any, 0 when clean; -1 without the option.
int CheckIniOption(int argc, const char* const* argv, std::FILE* out, const TeacherTableChecks& tables);
