#include "trainer/trainer.h"

#include <algorithm>
#include <iterator>
#include <optional>
#include <string>

#include "dialogs/grhelp.h"
#include "dialogs/setbox.h"
#include "graphics/bgi.h"
#include "graphics/grlayer.h"
#include "graphics/buttons.h"
#include "graphics/regions.h"
#include "graphics/windowsl.h"
#include "graphics/winsman.h"
#include "input/mouse.h"
#include "memory/vmm.h"
#include "platform/machine.h"
#include "services/files.h"
#include "services/strnum.h"
#include "platform/cp866.h"
#include "shell/comface.h"
#include "shell/netmsg.h"
#include "shell/ini.h"
#include "shell/settings.h"
#include "shell/sysdlg.h"
#include "shell/textbuf.h"
#include "trainer/events.h"
#include "trainer/prompts.h"
#include "trainer/tableview.h"
#include "trainer/task.h"
#include "trainer/teacherini.h"
#include "trainer/variant.h"
#include "trainer/session.h"

namespace {

struct HotKeyEntry {
  KeyCode key;
  TrainerHotKey which;
};

constexpr KeyCode kKeyShiftF9 = -92, kKeyAltF9 = -112, kKeyCtrlF9 = -102;

constexpr HotKeyEntry kHotKeys[] = {
    {kKeyF1, TrainerHotKey::Greeting},
    {kKeyAltB, TrainerHotKey::ToggleSaveBack},
    {kKeyAltC, TrainerHotKey::NextBackgroundColor},
    {kKeyAltH, TrainerHotKey::ScreenLock},
    {kKeyAltM, TrainerHotKey::MemoryInfo},
    {kKeyAltO, TrainerHotKey::OptionsMenu},
    {kKeyAltQ, TrainerHotKey::QuitAtOnce},
    {kKeyAltR, TrainerHotKey::ToggleReDrawAll},
    {kKeyAltS, TrainerHotKey::ToggleUsePages},
    {kKeyAltU, TrainerHotKey::SwapOutAll},
    {kKeyAltX, TrainerHotKey::ClosingScreen},
    {kKeyAltF1, TrainerHotKey::VmmState},
    {kKeyCtrlF1, TrainerHotKey::ProgramCheck},
    {kKeyShiftF9, TrainerHotKey::PlayDemo},
    {kKeyAltF9, TrainerHotKey::StartRecorder},
    {kKeyCtrlF9, TrainerHotKey::StopMacro},
};

// Without an earlier filter the key comes back unchanged.
KeyCode CallNext(KeyCode key) { return Trainer().NextFilter ? Trainer().NextFilter(key) : key; }

// The key that closes an information box is read past the filters: Alt-Q quits there too.
void QuitOnAltQ(KeyCode key) {
  if (key == kKeyAltQ) Trainer().HotKeyAction(TrainerHotKey::QuitAtOnce);
}

}  // namespace

void DefaultTrainerHotKeyAction(TrainerHotKey) {}

TrainerState& Trainer() { return Current<Session>().trainer; }

TrainerRect MainWindowRect(int getMaxX, int getMaxY) {
  // The room below is for boxes on the screens of 350 and 480 lines; a taller one has room
  // enough over the table, and a band of desktop there would only waste it.
  return {10, 10, getMaxX - 9, getMaxY > 200 && getMaxY <= 479 ? getMaxY - 69 : getMaxY - 9};
}

// Call it once. A second call would store this filter as its own successor and lose the earlier
// one.
void InstallTrainerHotKeys() {
  Trainer().NextFilter = KbdEvents().KeyFilter;
  KbdEvents().KeyFilter = TrainerHotKeyFilter;
}

std::optional<TrainerHotKey> TrainerHotKeyOf(KeyCode key) {
  if (GrHelp().available) {
    if (key == kKeyF1) return std::nullopt;
    if (key == kKeyShiftF1) return TrainerHotKey::Greeting;
  }
  if (key == kKeyF3 && Trainer().OwnPlanOffer) return TrainerHotKey::OwnPlan;
  for (const HotKeyEntry& e : kHotKeys)
    if (e.key == key) return e.which;
  return std::nullopt;
}

KeyCode TrainerHotKeyFilter(KeyCode key) {
  // A hot key's own dialog reads keys through here too: they are its ordinary keys, all but
  // Alt-Q, which quits from every box as it does from the table.
  if (!Trainer().HotKeyGuard) {
    if (key != kKeyAltQ) return key;
    Trainer().HotKeyAction(TrainerHotKey::QuitAtOnce);
    return kKeyNone;
  }
  Trainer().HotKeyGuard = false;
  KeyCode result;
  if (const std::optional<TrainerHotKey> which = TrainerHotKeyOf(key)) {
    Trainer().HotKeyAction(*which);
    result = CallNext(kKeyNone);
  } else {
    result = CallNext(key);
  }
  Trainer().HotKeyGuard = true;
  return result;
}

void SetScreenLockCode(std::string_view code) {
  Trainer().ScreenLockCode = ShortString(code.substr(0, std::min(code.size(), kScreenLockCodeMax)));
}

bool ScreenLockOpens(std::string_view line) { return Trainer().ScreenLockCode == line; }

void WaitForScreenLockCode() {
  for (;;) {
    std::string line = pc::PC().console.ReadLn();
    // The stored code was cut to the same length, so a longer code typed in full still matches.
    if (line.size() > kScreenLockCodeMax) line.resize(kScreenLockCodeMax);
    if (ScreenLockOpens(line)) return;
  }
}

void WriteClosingScreenText() {
  pc::Machine& m = pc::PC();
  m.display.SetTextMode();
  // Setting the video mode clears the screen and the text window starts afresh.
  m.console.Window(1, 1, 80, 25);
  m.console.TextAttr() = kClosingEndAttr;
  m.console.ClrScr();
  m.console.WriteLn();
  m.console.TextAttr() = kClosingMakerAttr;
  m.console.WriteLn(kClosingMakerLine);
  m.console.TextAttr() = kClosingTextAttr;
  m.console.WriteLn(kClosingLine1);
  m.console.WriteLn(kClosingLine2);
  m.console.TextAttr() = kClosingEndAttr;
  m.console.WriteLn();
}

// ---- screens and set-up ----

void SelectMainWindow() { SelectWindow(Trainer().MainWindow); }

void SetMainStatus(std::string_view text) {
  WindowRecord* w = FindWindow(Trainer().MainWindow);
  if (w == nullptr || WindowStatus(*w) == text) return;
  SetWindowStatus(*w, text);
  const bool frame = w->hasFrame;
  w->hasFrame = false;
  HideMouse();
  RedrawFrame(w->region);
  w->hasFrame = frame;
  ShowMouse();
}

std::vector<ShortString> MainStatusForms(bool exerciseRuns) {
  std::vector<ShortString> forms;
  std::vector<std::string_view> keys{kMainWindowStatus};
  keys.insert(keys.end(), std::begin(kMainWindowStatusShort), std::end(kMainWindowStatusShort));
  for (std::string_view k : keys) {
    ShortString s;
    const auto add = [&s](std::string_view part, std::string_view joint) {
      if (!s.empty()) s += joint;
      s += part;
    };
    // A station that works on its own although a class was meant says so the whole run.
    if (NetworkJoinFailed()) add(kNoNetworkStatus, ". ");
    if (const ShortString variant = VariantText(); !variant.empty()) add(variant.view(), ". ");
    if (!k.empty()) add(k, ". ");
    if (exerciseRuns) add(kExerciseStatusKey, k.empty() ? ". " : ", ");
    forms.push_back(s);
  }
  return forms;
}

ShortString MainStatusText(bool exerciseRuns) {
  const std::vector<ShortString> forms = MainStatusForms(exerciseRuns);
  const TrainerRect r = MainWindowRect(GetMaxX(), GetMaxY());
  const int room = StatusTextRoom(r.left, r.right, false);
  std::size_t i = 0;
  while (i + 1 < forms.size() && StatusTextWidth(forms[i].view()) > room) ++i;
  // At the start's greeting the offer stands where F2 will: the rest of the line stays in
  // place when it goes, and it leaves no trace (letters reaching below the bar stay there).
  if (exerciseRuns && Trainer().AfterStartGreeting) {
    const ShortString offered = MainStatusForms(false)[i] + ". " + kOwnTaskKeyStatus.view();
    if (StatusTextWidth(offered.view()) <= room) return offered;
  }
  return forms[i];
}

void ReadScreenLockCode() {
  const ShortString code = ReadTeacherSetting(kScreenLockKey, Trainer().ScreenLockCode);
  // A code holding the missing-character mark is refused with a message, and the code already in
  // the state stays in force.
  if (!ScreenLockCodeTypable(code.view())) {
    WriteLnCon(kUntypableLockCodeText);
    return;
  }
  SetScreenLockCode(code.view());
}

// The run's language's; without the English one the Russian one is better than none.
void LoadTrainerHelp() {
  const ShortString program = pc::PC().dos.ProgramPath();
  if (Texts().language == Language::English && LoadHelpFile(ChangeExt(program, kEnglishHelpFileExt)) == kHelpOk) return;
  LoadHelpFile(ChangeExt(program, kHelpFileExt));
}

// Both fields are set together, the current topic and the one new items receive. Without help
// neither changes.
void SetTrainerHelpTopic(uint32_t topic) {
  if (!GrHelp().available) return;
  Buttons().CurrentHelpTopic = topic;
  Buttons().NewItemHelpTopic = topic;
}

void SetUpTrainer() {
  ReadScreenLockCode();
  LoadTrainerHelp();
  InstallTrainerHotKeys();
  Trainer().HotKeyAction = DispatchTrainerHotKey;
  SetBoxUnit().ClosingKeyHook = QuitOnAltQ;
  GrLayer().ClearColor = 15;
  Settings().DoPattern = false;
  ApplySwitches();
  SetGraph();
  ReadFontSettings();
  ApplySwitches();
  BuildDesktop(true);
  const TrainerRect r = MainWindowRect(GetMaxX(), GetMaxY());
  SetButtonHeight();
  // The switches and the graphics start may have chosen otherwise.
  WinsMan().SaveBack = true;
  WinsMan().RedrawAll = false;
  // What is wrong in the teacher's files is the first thing the station's status line says.
  TeacherIni().startNotice = !TeacherIniProblems().empty();
  const ShortString status = TeacherIni().startNotice ? TeacherIniStatusText() : MainStatusText();
  CreateWindow(r.left, r.top, r.right, r.bottom, "", status.view(), kMainWindowStyle, Trainer().MainWindow);
  // The table is drawn in the main window; whatever a hot key or a box does to the screen,
  // it can be painted again.
  TableView().Window = Trainer().MainWindow;
  AddPainter(Trainer().MainWindow, PaintMainWindow, nullptr);
  OpenWindow(Trainer().MainWindow);
  Buttons().NewItemHelpTopic = 0;
  SetTrainerHelpTopic(kHelpIndexTopic);
  BeepSwitch();
  KbdEvents().KeyClickDuration = 1;
  KbdEvents().KeyClickFrequency = 180;
  SetUpClassNetwork();
}

void StopTrainer() {
  TrainerState& t = Trainer();
  KbdEventsState& kbd = KbdEvents();
  if (kbd.KeyFilter == TrainerHotKeyFilter) kbd.KeyFilter = t.NextFilter ? t.NextFilter : DefaultKeyFilter;
  t.NextFilter = nullptr;
  t.HotKeyAction = DefaultTrainerHotKeyAction;
}

void ShowGreeting() {
  const ShortString task = TaskGreetingText();
  if (task.empty()) {
    Prompts().InfoBox(kGreetingTitle, kGreetingText);
    return;
  }
  Prompts().InfoBox(kGreetingTitle, std::string(kGreetingText) + "\r\r" + task.str());
}

bool NetworkJoinFailed() {
  pc::Machine& m = pc::PC();
  return !m.Config().netDir.empty() && !m.net.Present();
}

void SetUpClassNetwork() {
  NetMsg().teacherLogin = Trim(ReadTeacherSetting(kTeacherLoginKey, "").view());
  if (!NetworkJoinFailed()) return;
  // The reason names a host path: shown as it is, without the marks a box text takes.
  std::string reason = pc::Utf8ToCp866(pc::PC().net.State().openError);
  for (char& c : reason)
    if (static_cast<uint8_t>(c) < 32 || c == '~') c = ' ';
  if (reason.size() > kNoNetworkReasonMax) reason = "..." + reason.substr(reason.size() - kNoNetworkReasonMax + 3);
  Prompts().MessageBox(kNoNetworkTitle, ShortString(kNoNetworkText) + reason + "\r" + kNoNetworkAfterText + "\r");
}

void ScreenLock() {
  VmmHandle saved = 0;
  GraphicsState* settings = nullptr;
  // The same handle and settings go back to RestoreScreen, so the screen must be saved before it
  // is cleared.
  SaveScreen(saved, settings);
  ClearDevice();
  WaitForScreenLockCode();
  RestoreScreen(saved, settings);
}

void ShowClosingScreen() {
  EndRunningExercise();
  CloseAllWindows();
  ResetMouse();
  WriteClosingScreenText();
  pc::PC().runtime.Halt(0);
}

void QuitAtOnce() {
  EndRunningExercise();
  CloseAllWindows();
  ResetMouse();
  MouseUnit().MousePresent = false;
  grDone();
  pc::PC().runtime.Halt(0);
}

void DispatchTrainerHotKey(TrainerHotKey key) {
  WinsManState& wm = WinsMan();
  switch (key) {
    case TrainerHotKey::Greeting: ShowGreeting(); break;
    case TrainerHotKey::ToggleSaveBack: wm.SaveBack = !wm.SaveBack; break;
    case TrainerHotKey::NextBackgroundColor: NextBackgroundColor(); break;
    case TrainerHotKey::ScreenLock: ScreenLock(); break;
    case TrainerHotKey::MemoryInfo: ShowMemoryInfo(); break;
    case TrainerHotKey::OptionsMenu: ShowOptionsMenu(); break;
    case TrainerHotKey::QuitAtOnce: QuitAtOnce();
    case TrainerHotKey::ToggleReDrawAll: wm.RedrawAll = !wm.RedrawAll; break;
    case TrainerHotKey::ToggleUsePages: wm.UsePages = !wm.UsePages; break;
    case TrainerHotKey::SwapOutAll: SwapOutAll(); break;
    case TrainerHotKey::ClosingScreen: ShowClosingScreen();
    case TrainerHotKey::VmmState: ShowVmmState(); break;
    case TrainerHotKey::ProgramCheck: ShowProgramCheck(); break;
    case TrainerHotKey::OwnPlan:
      if (Trainer().OwnPlanOffer) Trainer().OwnPlanOffer();
      break;
    case TrainerHotKey::PlayDemo: InitDemo(); break;
    case TrainerHotKey::StartRecorder: StartKeyRecorder(1); break;
    case TrainerHotKey::StopMacro: StopKeyMacro(); break;
  }
}
