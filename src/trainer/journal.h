#pragma once
// The class journal: who the student is, and one record at the end of every exercise and
// at the summary. Records are CSV in UTF-8; with the network shell each student has a file
// in journal/ of the shared directory, without it they go to SAVE\journal.csv. A journal
// that cannot be written is reported on the status line and in the error log; the run goes
// on.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "services/shortstr.h"
#include "trainer/events.h"
#include "trainer/teacherini.h"
#include "trainer/problem.h"
#include "trainer/rules.h"
#include "trainer/texts.h"

inline constexpr std::size_t kStudentNameMax = 40;
inline constexpr TextRef kNamePrompt{TextId::NamePrompt};
inline constexpr TextRef kNamePromptStatus{TextId::NamePromptStatus};
inline constexpr int kNamePromptLeft = 60, kNamePromptTop = 96, kNamePromptRight = 580, kNamePromptBottom = 168;
inline constexpr std::string_view kJournalFolder = "journal";
inline constexpr std::string_view kLocalJournalDir = "P:\\SAVE";
inline constexpr std::string_view kLocalJournalName = "journal.csv";
inline constexpr TextRef kJournalFailedText{TextId::JournalFailedText};
inline constexpr TextRef kSummaryMethod{TextId::JournalSummaryMethod};

// The columns of a journal record, in order.
enum JournalColumn : int {
  kJcDate, kJcTime, kJcName, kJcStation, kJcVariant, kJcProblem, kJcMethod, kJcErrors, kJcWrongCells,
  kJcWrongQuantities, kJcState, kJcSeconds, kJcPlanCost, kJcMethodPlanCost, kJcSamePlan, kJcHints, kJcLogin,
  kJcTitle, kJournalColumns
};
// Earlier layouts, still read: without the hints and the login, without the login, without
// the problem's title.
inline constexpr int kJournalColumnsNoHints = kJcHints, kJournalColumnsNoLogin = kJcLogin,
                     kJournalColumnsNoTitle = kJcTitle;
inline constexpr std::array<TextRef, kJournalColumns> kJournalHeader = {
    TextId::JournalDate,      TextId::JournalTime,           TextId::JournalStudent,    TextId::JournalStation,
    TextId::JournalVariant,   TextId::JournalProblem,        TextId::JournalMethod,     TextId::JournalErrors,
    TextId::JournalWrongCells, TextId::JournalWrongQuantities, TextId::JournalState,    TextId::JournalSeconds,
    TextId::JournalPlanCost,  TextId::JournalMethodPlanCost, TextId::JournalSamePlan,   TextId::JournalHints,
    TextId::JournalLogin,     TextId::JournalTitle};
// How an exercise ended, and the summary's own state.
inline constexpr TextRef kStateFinished{TextId::StateFinished};
inline constexpr TextRef kStateStopped{TextId::StateStopped};
inline constexpr TextRef kStateEnded{TextId::StateEnded};
inline constexpr TextRef kStateSummary{TextId::StateSummary};
inline constexpr TextRef kStateShown{TextId::StateShown};  // a demonstration watched
inline constexpr TextRef kYes{TextId::Yes}, kNo{TextId::No};

struct JournalState {
  ShortString Login;        // CP866, as the network shell cleans logins; names the file
  ShortString StudentName;  // CP866
  TransportProblem Given;   // the exercise's problem as it was generated
  const MethodInfo* Method = nullptr;  // the running exercise's method; none between exercises
  int64_t ExerciseStartMs = 0, RunStartMs = 0;
  int16_t WrongCells = 0, Hints = 0;  // of the running exercise
  // The ended exercises together, for the summary's record.
  int32_t RunErrors = 0, RunWrongCells = 0, RunHints = 0;
  ShortString LastError;    // why the last record could not be written
  int Written = 0;          // records written in this run
  std::vector<std::string> RunRecords;  // the run's records as CSV lines, written or not
  // The header a new file starts with, made once for the run's language.
  std::string HeaderText;
  Language HeaderLanguage = Language::Russian;
};

JournalState& Journal();

// --- Plain rules ------------------------------------------------------------------------------

// The method's own plan for a problem as it was given (ties: the first cell row by row).
TransportProblem MethodPlan(const TransportProblem& given, const MethodInfo& method);
bool SamePlan(const TransportProblem& a, const TransportProblem& b);
// The problem in one field, whole however large: "3x4 C:10 2 20 11/12 7 9 20/4 14 16 18
// A:15/25/10 B:5/15/15/15", costs with M as "M", a dummy line as the table holds it. Records
// written before costs were separated ran them together ("7x5 C:72715/..."); readers take
// the field as text.
std::string ProblemField(const TransportProblem& given);
// A plan's cost as a record holds it: "410", "50M+1230".
std::string PlanCostField(transport::Cost cost);
// A name as it goes into a journal field and on screen: no control characters or markup
// (they become '_'), no blanks around it, at most 40 characters, "GUEST" for none.
ShortString CleanStudentName(std::string_view cp866);
// A login as records and file names carry it: the clean name as the network shell cleans
// login names.
ShortString JournalLogin(std::string_view cp866);
// The student's file in journal/ (host name, UTF-8): the login as the network shell
// cleans login names (upper case; separators, wildcards, dots and blanks made '_'), ".csv".
// Files written before the login was recorded are named so after the typed name.
std::string JournalFileName(std::string_view login);
// The login a journal file belongs to (CP866): its name without ".csv"; "" for another name.
ShortString JournalFileLogin(std::string_view hostName);
// The header and one record as CSV text (UTF-8, CR LF); fields in CP866.
std::string JournalHeaderText();
std::string JournalRecordText(const std::vector<std::string>& fields);
std::string JournalRecordText(const std::vector<ShortString>& fields);

// --- The run ----------------------------------------------------------------------------------

// The network login, else the user's own login (OPORPLAN_LOGIN, the browser's student id,
// the host user); the student's name unless the teacher's AskName=Yes asks for one.
ShortString StudentLogin();
ShortString DefaultStudentName();
bool AskNameWanted();
// The prompt "Фамилия и имя :" until a name is given.
ShortString AskStudentName();
// The run's clock starts, with the station's login and the student's name.
void BeginJournalRun(const ShortString& studentName);
void SetStudentName(const ShortString& studentName);
// The listener of the exercises' events: the start of an exercise on the table as it stands
// (the potentials start from a plan), its wrong cells (the rest of its errors are wrong
// quantities) and hints, and the record of its end; an end without a start is not recorded.
void NoteForJournal(const ExerciseEvent& e);
// A demonstration's record: the problem as given (an improvement's with its stocks and
// demands whole), the plan it ended with, state "показ", no errors; nothing is counted.
void WriteDemoRecord(const MethodInfo& method, const TransportProblem& given, const TransportProblem& shown,
                     int64_t startMs);
// The summary's record of the ended exercises, with the title of the run's problem when it
// came from a file.
void WriteSummaryRecord();
// Appends one record to the student's journal; false (reported) when it cannot be written.
bool WriteJournalRecord(const std::vector<std::string>& fields);
bool WriteJournalRecord(const std::vector<ShortString>& fields);
