#pragma once
// The trainer's own state beside the problem: the main window, the global hot keys with
// their guard, and the screen-lock code; and the fixed texts of the greeting and the
// closing screen.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "input/kbdevents.h"
#include "services/shortstr.h"
#include "trainer/texts.h"

inline constexpr TextRef kMainWindowStatus{TextId::MainWindowStatus};
// Shorter forms of it, for status lines too narrow for the whole (the last says nothing of
// the keys).
inline constexpr TextRef kMainWindowStatusShort[] = {TextId::MainWindowStatusShorter, TextId::MainWindowStatusShortest,
                                                    TextId::NoText};
inline constexpr uint16_t kMainWindowStyle = 2;
inline constexpr KeyCode kKeyF3 = kKeyF1 - 2;
// Named on the status line while an initial-plan exercise runs. Its letters stay within the
// bar (no descender): the bar is drawn again without the frame under it.
inline constexpr TextRef kExerciseStatusKey{TextId::ExerciseStatusKey};
inline constexpr TextRef kTrainerYesText{TextId::TrainerYesText};
inline constexpr TextRef kTrainerNoText{TextId::TrainerNoText};
inline constexpr std::string_view kDefaultScreenLockCode = "QWZ!";
// Said on the console when the file's code holds characters no key gives.
inline constexpr TextRef kUntypableLockCodeText{TextId::UntypableLockCodeText};

// A station that was given a class's directory but could not join it says so.
inline constexpr TextRef kNoNetworkTitle{TextId::NoNetworkTitle};
inline constexpr TextRef kNoNetworkText{TextId::NoNetworkText};
inline constexpr TextRef kNoNetworkAfterText{TextId::NoNetworkAfterText};
inline constexpr TextRef kNoNetworkStatus{TextId::NoNetworkStatus};
inline constexpr std::size_t kNoNetworkReasonMax = 70;

// The help file beside the program (its name with ".HLP", the English one ".ENG") and the
// topics the trainer opens: F1 shows the topic of where the student is.
inline constexpr std::string_view kHelpFileExt = ".HLP";
inline constexpr std::string_view kEnglishHelpFileExt = ".ENG";
inline constexpr uint32_t kHelpIndexTopic = 1;
inline constexpr uint32_t kHelpNorthWestTopic = 20;
inline constexpr uint32_t kHelpDoublePreferenceTopic = 21;
inline constexpr uint32_t kHelpMinimalElementTopic = 22;
inline constexpr uint32_t kHelpPotentialsTopic = 23;
inline constexpr uint32_t kHelpVogelTopic = 24;
inline constexpr uint32_t kHelpRussellTopic = 25;
inline constexpr uint32_t kHelpSteppingStoneTopic = 26;
inline constexpr uint32_t kHelpOwnTaskTopic = 33;
inline constexpr uint32_t kHelpJournalTopic = 41;

inline constexpr TextRef kGreetingTitle{TextId::GreetingTitle};
inline constexpr TextRef kGreetingText{TextId::GreetingText};
// At the end of the status line at the first greeting; no descender either (see
// kExerciseStatusKey).
inline constexpr TextRef kOwnTaskKeyStatus{TextId::OwnTaskKeyStatus};
inline constexpr TextRef kOwnTaskGreetingLine{TextId::OwnTaskGreetingLine};
// The closing screen: one red line, two white ones.
inline constexpr TextRef kClosingMakerLine{TextId::ClosingMakerLine};
inline constexpr TextRef kClosingLine1{TextId::ClosingLine1};
inline constexpr TextRef kClosingLine2{TextId::ClosingLine2};
inline constexpr uint8_t kClosingMakerAttr = 4, kClosingTextAttr = 15, kClosingEndAttr = 7;

// The global hot keys, in the order of their table.
enum class TrainerHotKey {
  Greeting,             // F1; Shift-F1 while help is in place, F1 being help's
  ToggleSaveBack,       // Alt-B
  NextBackgroundColor,  // Alt-C
  ScreenLock,           // Alt-H
  MemoryInfo,           // Alt-M
  OptionsMenu,          // Alt-O
  QuitAtOnce,           // Alt-Q
  ToggleReDrawAll,      // Alt-R
  ToggleUsePages,       // Alt-S
  SwapOutAll,           // Alt-U
  ClosingScreen,        // Alt-X
  VmmState,             // Alt-F1
  ProgramCheck,         // Ctrl-F1
  OwnPlan,              // F3 while a verdict offers the method's own plan
  PlayDemo,             // Shift-F9
  StartRecorder,        // Alt-F9
  StopMacro,            // Ctrl-F9
};

using TrainerHotKeyFunc = void (*)(TrainerHotKey);
// Does nothing: the actions reach dialogs and settings of the shell, which install
// their own.
void DefaultTrainerHotKeyAction(TrainerHotKey key);

struct TrainerRect {
  int left, top, right, bottom;
  bool operator==(const TrainerRect&) const = default;
};

struct TrainerState {
  uint32_t MainWindow = 0;
  KeyFilterFunc NextFilter = nullptr;  // the filter installed before the trainer's own
  bool HotKeyGuard = true;             // false while a hot key is being handled
  ShortString ScreenLockCode = ShortString(kDefaultScreenLockCode);
  TrainerHotKeyFunc HotKeyAction = DefaultTrainerHotKeyAction;
  bool Explain = false;  // error boxes say what was right and why
  // What the first exercise's greeting offers at the start (the student's own problem): its
  // status line and greeting say so, and this runs once the greeting is closed; true when
  // the table changed. Taken out once run.
  bool (*AfterStartGreeting)() = nullptr;
  void (*OwnPlanOffer)() = nullptr;  // F3 in a finished exercise's verdict; none: F3 is no hot key
};

TrainerState& Trainer();

// The main window: 10 pixels in from the screen's sides and top, down to GetMaxY - 69 on
// screens of 350 and 480 lines (room for the boxes below it), else 10 pixels from the
// bottom: (10, 10)-(630, 190) at 640x200, (10, 10)-(310, 190) at 320x200, (10, 10)-(1014,
// 758) at 1024x768.
TrainerRect MainWindowRect(int getMaxX, int getMaxY);

// Set-up's first step for keys: the filter installed so far becomes the next one, and the
// trainer's own filter goes in front of it.
void InstallTrainerHotKeys();

// Whether a key is one of the hot keys, and which. With a help file in place F1 goes on to
// the help filter and Shift-F1 is the greeting.
std::optional<TrainerHotKey> TrainerHotKeyOf(KeyCode key);
// The key filter: a hot key is acted on and handed on as 0; while one is being handled,
// keys pass unchanged, without the next filter, except Alt-Q, which quits.
KeyCode TrainerHotKeyFilter(KeyCode key);

// The screen-lock code is a text of at most 45 characters.
void SetScreenLockCode(std::string_view code);
// Takes the code from the teacher's files, keeping the current one when none is set there
// or when the one set there cannot be typed (said on the console).
void ReadScreenLockCode();
// Only the exact code opens the lock: case and trailing blanks count.
bool ScreenLockOpens(std::string_view line);
// The screen lock's wait: console lines of up to 45 characters, read without drawing, until
// one is the code. There is no other way out.
void WaitForScreenLockCode();
// The closing screen's text: 80 x 25 colour text mode, an empty line, the maker's line in
// red, the two white lines, and an empty light-grey line.
void WriteClosingScreenText();

// --- Screens and set-up -----------------------------------------------------------------------

// The main window comes to the front and becomes the drawing target.
void SelectMainWindow();
// The main window's status line: the variant in front when there is one, F2 named while an
// exercise runs. When the whole does not fit the line, the keys are said shorter, at last
// not at all; the variant and F2 always stay. The forms from the longest.
std::vector<ShortString> MainStatusForms(bool exerciseRuns);
ShortString MainStatusText(bool exerciseRuns = false);
// The main window's status line says text: only its status bar is drawn again (the frame's
// bars lie under the table's edge, and the table is not laid out anew); nothing when it
// says so already.
void SetMainStatus(std::string_view text);
// Graphics, the shell's start-up, the main window, the hot keys and the key click: the
// trainer's module start.
void SetUpTrainer();
// Its stop: the hot keys' filter out of the key-filter chain while it is still the first;
// the windows go with the window manager's stop.
void StopTrainer();
// The help file beside the program, when there is one; help is unavailable otherwise.
void LoadTrainerHelp();
// The help topic of where the student is: F1 and the boxes built from now on show it.
// Without help the fields keep their values.
void SetTrainerHelpTopic(uint32_t topic);
// The greeting box (F1, or Shift-F1 with help).
void ShowGreeting();
// Whether the station was given a class's directory (OPORPLAN_NET_DIR) and could not join.
bool NetworkJoinFailed();
// The teacher's login for the network's codes; and, when the station could not join, a box
// that says why (the status line says so for the whole run).
void SetUpClassNetwork();
// Alt-H: the screen is saved and blanked until the code is typed on the console.
void ScreenLock();
// The text-mode closing screen; ends the program with exit code 0. An exercise still
// running ends first: its journal record is written while everything is up.
[[noreturn]] void ShowClosingScreen();
// Alt-Q: the exercise still running ended as there, windows closed, mouse forgotten,
// graphics off, exit code 0, no closing screen.
[[noreturn]] void QuitAtOnce();
// The trainer's hot-key actions; SetUpTrainer installs it as HotKeyAction.
void DispatchTrainerHotKey(TrainerHotKey key);
