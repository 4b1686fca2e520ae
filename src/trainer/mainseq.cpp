#include "trainer/mainseq.h"

#include <cstdio>
#include <iterator>

#include "dialogs/gredstr.h"
#include "dialogs/grhelp.h"
#include "dialogs/setbox.h"
#include "dialogs/viewer.h"
#include "graphics/bgi.h"
#include "graphics/buttons.h"
#include "graphics/grlayer.h"
#include "graphics/windowsl.h"
#include "graphics/winsman.h"
#include "input/kbdevents.h"
#include "input/mouse.h"
#include "input/pagedarr.h"
#include "services/lists.h"
#include "memory/vmm.h"
#include "memory/xms.h"
#include "platform/cp866.h"
#include "platform/machine.h"
#include "services/error.h"
#include "services/exitchain.h"
#include "services/files.h"
#include "services/strnum.h"
#include "shell/comface.h"
#include "shell/netmsg.h"
#include "shell/sysdlg.h"
#include "shell/textbuf.h"
#include "trainer/cmdline.h"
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
#include "trainer/session.h"
#include "trainer/summary.h"
#include "trainer/task.h"
#include "trainer/taskeditor.h"
#include "trainer/teacherini.h"
#include "trainer/trainer.h"
#include "trainer/variant.h"

namespace {

void SelectPointingHand() {
  uint8_t previous = 0;
  SelectMouseShape(kMouseHand, previous);
}

// Before the first exercise: the name, and with AskName the greeting and the prompt. A
// problem from outside is greeted too, so the student sees which one it is.
void IdentifyStudent() {
  BeginJournalRun(DefaultStudentName());
  if (!AskNameWanted()) {
    if (Task().loaded) ShowGreeting();
    return;
  }
  ShowGreeting();
  SetStudentName(CleanStudentName(AskStudentName().view()));
}

// The mistakes the box lists; standard error gets them all.
constexpr std::size_t kBoxMistakes = 8;

// A problem file that cannot be used: named with its mistakes on standard error and in a
// box, and nothing starts on it.
[[noreturn]] void RefuseTask(const TaskRefusal& refusal) {
  for (const ShortString& l : refusal.lines) std::fprintf(stderr, "oporplan: %s\n", pc::Cp866ToUtf8(l.view()).c_str());
  std::fflush(stderr);
  std::string text = std::string(kTaskCannotUse) + "\r" + refusal.file.str();
  for (std::size_t i = 0; i < refusal.lines.size() && i < kBoxMistakes; ++i) text += "\r" + refusal.lines[i].str();
  if (refusal.lines.size() > kBoxMistakes) text += "\r" + std::string(kTaskMoreMistakes) + std::to_string(refusal.lines.size());
  Prompts().MessageBox(kTaskTitle, text);
  CloseAllWindows();
  ResetMouse();
  WriteClosingScreenText();
  pc::PC().runtime.Halt(1);
}

// F4 closed the first exercise's greeting: the editor, and on its problem the exercise.
bool OwnTaskAfterGreeting() { return OwnTaskKeyPressed() && RunTaskEditor(); }

// A problem from the teacher's book or the student's own saved ones, picked in a list
// whenever there is one; else F4 at the first greeting opens the editor.
void ChooseStartProblem() {
  if (Task().loaded) return;
  LoadProblemBook();
  if (!BookWanted(ProblemBook())) return;
  for (;;) {
    const BookPick pick = PickFromBook();
    if (pick != BookPick::Editor || RunTaskEditor()) return;
  }
}

void OfferOwnTask() {
  if (Task().loaded) return;
  WatchOwnTaskKey();
  Trainer().AfterStartGreeting = OwnTaskAfterGreeting;
}

}  // namespace

void ListenToExercisesOfRun() {
  ListenToExercises(NoteForJournal);
  ListenToExercises(NoteForSummary);
  ListenToExercises(NoteForLms);
}

void RunMainSequence() {
  WinsMan().SaveBack = true;
  WinsMan().UsePages = false;
  WinsMan().RedrawAll = false;
  ChooseLanguage();
  ChooseVariant();
  Current<Session>().StartUpTo(kTrainerModule);
  ReadOptimizeSetting();
  SetYesNoTexts(kTrainerYesText, kTrainerNoText);
  // A mouse the shell's start left alone (/NoMouse) still works in the exercises.
  if (ResetMouse()) ShowMouse();
  SelectPointingHand();
  if (HasSwitch(kJournalViewSwitch)) {
    RunJournalView();
    ShowClosingScreen();
  }
  if (const std::optional<TaskRefusal> refused = ChooseTask()) RefuseTask(*refused);
  ListenToExercisesOfRun();
  ChooseStartProblem();
  IdentifyStudent();
  OfferOwnTask();
  // The teacher's choice of exercises; they run in the order of the method table.
  Methods().Wanted = ReadMethodsSetting();
  Trainer().Explain = ReadExplainSetting();
  ReadDemoSetting();
  const PlanMethod* last = nullptr;
  for (const PlanMethod& m : Methods().Plan) {
    if (!Methods().Wanted.Has(m.number)) continue;
    if (last != nullptr) SelectPointingHand();  // the exercise before may have left the error shape
    GenerateRunProblem(m.number);
    RunPlanExercise(m);
    NoteInitialPlan(m);
    last = &m;
  }
  // Offered at the first exercise's greeting only.
  Trainer().AfterStartGreeting = nullptr;
  OwnTaskKeyPressed();
  if (Optimize().Wanted)
    if (const ImproveMethod* improve = ReadImproveSetting()) improve->run(*improve, last);
  SetTrainerHelpTopic(kHelpIndexTopic);
  WriteSummaryRecord();
  ReportRunToLms(Journal().RunRecords);
  ShowRunSummary();
  ResetMouse();
  ShowClosingScreen();
}

int RunOporplan(int argc, char** argv) {
  if (const int code = CheckIniOption(argc, argv, stdout, {BuiltInMethodListValid, BuiltInImproveNameValid}); code >= 0) return code;
  if (const int code = GnuOptions(argc, argv, stdout, stderr); code >= 0) return code;
  if (const int code = VariantOption(argc, argv, stderr); code >= 0) return code;
  if (const int code = LanguageOption(argc, argv, stderr); code >= 0) return code;
  MadeSession made = Session::FromEnvironment(argc > 0 ? argv[0] : "oporplan");
  if (!made.session) {
    std::fprintf(stderr, "%s\n", made.error.c_str());
    std::fflush(stderr);
    return made.exitCode;
  }
  made.session->task.switchFile = TaskSwitchValue(argc, argv);
  made.session->StartToolkit();
  // The strings unit's start begins with no parameters; the switches are read from the
  // trainer's start on.
  SetCommandLine(argc, argv);
  RunMainSequence();
}
