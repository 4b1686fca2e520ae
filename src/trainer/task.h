#pragma once
// A problem from outside: a problem file named by /TASK=FILE on the command line (a host
// path) or by Task=NAME in the teacher's OPORPLAN.INI (relative to that file's folder).
// Every exercise of the run then works on that problem instead of a generated one; a file
// that cannot be used is named with each of its mistakes, and nothing starts on it.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/shortstr.h"
#include "trainer/problem.h"
#include "trainer/texts.h"
#include "transport/problemfile.h"

inline constexpr std::string_view kTaskSwitch = "/TASK=";
// Where the table editor saves the student's own problems, and the list finds them again.
inline constexpr std::string_view kOwnTasksDir = "P:\\SAVE\\tasks";

inline constexpr TextRef kTaskTitle{TextId::TaskTitle};
inline constexpr TextRef kTaskGreetingLabel{TextId::TaskGreetingLabel};
inline constexpr TextRef kTaskUntitled{TextId::TaskUntitled};
inline constexpr TextRef kTaskDummyConsumer{TextId::TaskDummyConsumer};
inline constexpr TextRef kTaskDummySupplier{TextId::TaskDummySupplier};
inline constexpr TextRef kTaskDummyWhy{TextId::TaskDummyWhy};
inline constexpr TextRef kTaskCannotUse{TextId::TaskCannotUse};
inline constexpr TextRef kTaskMoreMistakes{TextId::TaskMoreMistakes};
inline constexpr TextRef kTaskLineWord{TextId::TaskLineWord};

struct TaskState {
  std::optional<std::string> switchFile;  // /TASK= as typed (UTF-8), none without it
  bool loaded = false;                    // the run's exercises work on problem
  transport::Problem problem;             // balanced, its dummy line added
  ShortString title;                      // CP866
  int32_t dummyAmount = 0;                // what the dummy line holds
};

TaskState& Task();

// The value of /TASK= among the words of the command line, as typed: a host path, its
// slashes no switches. The last one counts.
std::optional<std::string> TaskSwitchValue(int argc, const char* const* argv);
// A name in a teacher's file (CP866) as a DOS name: a host path from the root, a DOS path
// with its drive or from the root, else relative to the folder of the file that names it.
std::string DosNameInFolder(std::string_view iniDosName, std::string_view value);
// What is wrong, as the message names it (CP866, no file or line).
ShortString FileMistakeText(const transport::FileMistake& m);
// "FILE, строка N: text" (CP866); the file as it was named.
ShortString FileMistakeLine(std::string_view file, const transport::FileMistake& m);

// Why the problem of a file's bytes cannot be used, one line each with the file as named;
// none when it can.
std::vector<ShortString> ProblemFileMistakes(std::string_view file, const transport::ProblemFile& f);
// Every exercise of the run works on this problem (balanced, its dummy added) from now on.
void UseTaskProblem(const transport::Problem& q, std::string_view title);

// Why the run's problem cannot be used: the file as named and one line per mistake (CP866).
struct TaskRefusal {
  ShortString file;
  std::vector<ShortString> lines;
};

// The run's problem from /TASK=, else from the first teacher's file that has Task; none
// loaded without either. A file that cannot be used comes back as its refusal.
std::optional<TaskRefusal> ChooseTask();
// The problem into the table: its amounts, costs and dummy, the plan empty.
void PutTaskProblem(TransportProblem& p, const transport::Problem& q);
// The greeting's lines about the run's problem: its title and the dummy; empty without one.
ShortString TaskGreetingText();
