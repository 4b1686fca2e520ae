#pragma once
// The whole session: the machine, every layer's part and the trainer's own states, and the
// modules' life cycle. Modules start in one fixed order and stop in the reverse order.
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "shell/shellpart.h"
#include "trainer/demo.h"
#include "trainer/events.h"
#include "trainer/exercise.h"
#include "trainer/journal.h"
#include "trainer/journalview.h"
#include "trainer/lmsreport.h"
#include "trainer/methods.h"
#include "trainer/optimize.h"
#include "trainer/problem.h"
#include "trainer/problembook.h"
#include "trainer/prompts.h"
#include "trainer/steppingstone.h"
#include "trainer/summary.h"
#include "trainer/tableview.h"
#include "trainer/task.h"
#include "trainer/texts.h"
#include "trainer/teacherini.h"
#include "trainer/trainer.h"
#include "trainer/variant.h"

struct Module {
  std::string_view name;
  void (*start)();  // nullptr: the module has nothing to start here
  void (*stop)();   // nullptr: nothing of its start to undo
};

// Every module in the order it is started: the toolkit's, then the trainer's own.
std::span<const Module> Modules();
// The trainer's own start (graphics, desktop, main window, hot keys); the modules before it
// are the toolkit's.
inline constexpr std::string_view kTrainerModule = "Trainer";

class Session;

// A session made from the program's environment, or the text the program prints on standard
// error and the code it ends with instead.
struct MadeSession {
  std::unique_ptr<Session> session;
  std::string error;
  int exitCode = 0;
};

class Session final : public ShellPart {
 public:
  // A session on a new machine of this configuration; no module started yet.
  static std::unique_ptr<Session> Make(const pc::MachineConfig& cfg);
  // The session the environment asks for (see pc::Machine::FromEnvironment); no module
  // started yet.
  static MadeSession FromEnvironment(const char* argv0);
  ~Session() override;  // stops the started modules, the last started first

  // Starts the modules in their order up to and including the named one (all of them when
  // the name is empty); modules already started are not started again. A name that is no
  // module's ends the process at once, naming it.
  void StartUpTo(std::string_view last = {});
  // Starts the toolkit's modules: every one before the trainer's own.
  void StartToolkit();

  // The trainer's units, each reached through its own accessor (Problem(), Trainer(), ...).
  ProblemState problem;
  TableViewState tableView;
  TrainerState trainer;
  PromptsState prompts;
  VariantState variant;
  JournalState journal;
  JournalViewState journalView;
  OptimizeState optimize;
  DemoState demo;
  StoneState steppingStone;
  ExerciseState exercise;
  MethodsState methods;
  EventsState events;
  SummaryState summary;
  TextsState texts;
  TeacherIniState teacherIni;
  TaskState task;
  LmsReportState lmsReport;
  ProblemBookState problemBook;

 private:
  explicit Session(std::unique_ptr<pc::Machine> machine);
  void StartFirst(std::size_t count);  // the first count modules of the table
  std::size_t started_ = 0;  // how many modules of Modules() run
};
