#include "shell/comface.h"

#include <vector>

#include "dialogs/setbox.h"
#include "graphics/buttons.h"
#include "graphics/grlayer.h"
#include "graphics/winsman.h"
#include "input/keyname.h"
#include "input/mouse.h"
#include "memory/vmm.h"
#include "platform/machine.h"
#include "services/error.h"
#include "services/exitchain.h"
#include "services/strnum.h"
#include "services/toolkittexts.h"
#include "shell/settings.h"
#include "shell/shellpart.h"
#include "shell/textbuf.h"

namespace {

constexpr uint16_t kPlainBoxStyle = 8;     // what the plain form of ChoiceBox uses
constexpr uint16_t kDiskErrorStyle = 0x1002;
constexpr uint32_t kDesktopStyle = 0x2001;    // no frame, not clickable

int16_t AskChoice(std::string_view title, std::string_view text, uint8_t defaultButton,
                  uint16_t style) {
  if (const ChoiceBoxFunc box = ComFace().choiceBox) return box(title, text, defaultButton, style);
  return ChoiceBox(title, text, defaultButton, static_cast<int16_t>(style));
}

void ShowStatus(std::string_view text) {
  if (const StatusBarFunc bar = ComFace().statusBar) {
    bar(text);
  } else {
    DrawStatusBar(text);
  }
}

void DrawDesktop(int x1, int y1, int x2);

// The idle procedure: the network unit's message poll when it has plugged one in. A look
// into the shared directory costs far more than a key poll, so it runs at most every
// kNetPollIntervalMs however fast the keyboard is polled.
void PollNetwork() {
  ComFaceState& st = ComFace();
  if (!st.net.poll) return;
  const int64_t now = pc::PC().clock.MonotonicMs();
  if (st.lastNetPollMs >= 0 && now - st.lastNetPollMs < kNetPollIntervalMs) return;
  st.lastNetPollMs = now;
  st.net.poll();
}

bool NetShellFound() {
  const NetInterface& net = ComFace().net;
  return net.version != nullptr && net.version() != 0;
}

ShortString Item(std::string_view label) { return ShortString(std::string_view(&kItemMark, 1)) + label; }

}  // namespace

ComFaceState& ComFace() { return Current<ShellPart>().comFace; }

void ComFaceStart() {
  ComFaceState& st = ComFace();
  Vmm().MemIOErrorFunc = grMemIOErrorFunc;
  KbdEvents().OnPlaybackEnd = EndOfPlayback;
  // Restoring the console and the broadcast mode comes last of all, saving first.
  AddExitProcAt(RestoreAtExit, 1);
  AddExitProc(SaveSettingsAtExit);
  AddIdleProc(PollNetwork);
  st.startAttr = pc::PC().console.TextAttr();
  if (NetShellFound()) {
    if (st.net.getBroadcastMode) st.savedBroadcastMode = st.net.getBroadcastMode();
    if (st.net.setBroadcastMode) st.net.setBroadcastMode(3);
  }
}

void ComFaceStop() {
  VmmState& vmm = Vmm();
  if (vmm.MemIOErrorFunc == grMemIOErrorFunc) vmm.MemIOErrorFunc = VmmMemIOErrorFunc;
  KbdEventsState& kbd = KbdEvents();
  if (kbd.OnPlaybackEnd == EndOfPlayback) kbd.OnPlaybackEnd = DefaultOnPlaybackEnd;
  if (kbd.OnMacroKey == ShowKeyInStatusLine) kbd.OnMacroKey = DefaultOnMacroKey;
  std::erase(kbd.IdleProcs, PollNetwork);
}

void SetGraph() {
  int driver = Detect, mode = 0;
  DetectGraph(driver, mode);
  if (driver == VGA || driver == EGA) {
    mode = VGAMed;  // 640x350 on both
  } else if (driver == CGA) {
    mode = CGAHi;
    Buttons().MenuFont = 0;
    SetBoxUnit().DialogFont = 0;
  }
  const bool hi = HasSwitch("/HI");
  for (const DriverSwitch& sw : DriverSwitches) {
    if (!HasSwitch(sw.name)) continue;
    driver = sw.driver;
    mode = hi ? sw.modeHi : sw.mode;
  }
  const ShortString path = GrLayer().BgiPath;
  grInit(driver, mode, path);
  const int rc = GraphResult();
  if (rc != grOk) {
    auto& con = pc::PC().console;
    con.ClrScr();
    const ShortString message = GraphErrorMsg(rc);
    con.WriteLn(message);
    if (ErrorUnit().WriteLog) WriteErrorLog(0, message, "in SetGraph");
    pc::PC().runtime.Halt(0);
  }
  if (const ShellProc colors = ComFace().setButtonColors) {
    colors();
  } else {
    SetButtonColors();
  }
  // Console text written from now on (the exit lines) shows on the graphics screen too.
  pc::PC().console.DirectVideo() = false;
  WinsManState& wm = WinsMan();
  if (GetMaxY() > 200) {
    wm.SaveBack = false;
    wm.RedrawAll = true;
    wm.UsePages = true;
  } else {
    wm.SaveBack = true;
    wm.RedrawAll = true;
  }
  if (!HasSwitch("/NoMouse") && ResetMouse()) ShowMouse();
}

void BuildDesktop(bool draw) {
  ComFaceState& st = ComFace();
  if (draw && st.desktop == 0) {
    WindowHandle h = 0;
    CreateWindowEx(0, 0, GetMaxX(), GetMaxY(), "", "", false, false, kDesktopStyle, h);
    if (h != 0) {
      OpenWindow(h);
      AddPainter(h, PaintDesktop, nullptr);
      st.desktop = h;
    }
  }
  if (draw) DrawDesktop(0, 0, grViewMaxX());
  GrLayerState& gl = GrLayer();
  if (HasSwitch("/pc")) {
    grAdjustColor(gl.ViewerColor, 0);
    grAdjustColor(gl.TextColor, 0);
    grAdjustColor(gl.ViewerAltColor, 0);
    grAdjustColor(gl.HighlightColor, 14);
  } else {
    grDefaultColors();
  }
}

void PaintDesktop(RegionBlock& /*region*/, int16_t x1, int16_t y1, int16_t x2, int16_t /*y2*/) {
  // The rows below the last band hold the clear colour, on another page too.
  grClearView();
  DrawDesktop(x1, y1, x2);
}

namespace {

// The bands cover whole multiples of the band height from y1 down; y2 is not needed.
void DrawDesktop(int x1, int y1, int x2) {
  HideMouse();
  if (Settings().DoPattern) {
    grPatternFill(8);
  } else {
    const int n = GetMaxColor();
    const int h = n > 0 ? GetMaxY() / n : 0;
    for (int i = 0; i < n; ++i) {
      SetFillPattern(ComFace().desktopPattern, i + 1);
      grBar(x1, y1 + h * i, x2, y1 + h * (i + 1));
    }
  }
  ShowMouse();
}

}  // namespace

void BeepSwitch() {
  if (!HasSwitch("/BEEP")) return;
  Beep(200, 200);
  Beep(300, 100);
  Beep(200, 360);
}

void ShowOptionsMenu() {
  const ShortString text = Item(Kit(KitText::SoundItem)) + Item(Kit(KitText::ColourItem)) + Item(Kit(KitText::MemoryItem));
  switch (AskChoice("", text, 1, kPlainBoxStyle)) {
    case 1:
      KbdEvents().KeyClick = !KbdEvents().KeyClick;
      break;
    case 2:
      NextBackgroundColor();
      break;
    case 3:
      if (const ShellProc show = ComFace().showMemoryInfo) show();
      break;
    default:
      break;
  }
}

void NextBackgroundColor() {
  ComFaceState& st = ComFace();
  st.backgroundIndex = static_cast<int16_t>((st.backgroundIndex + 1) % 16);
  SetBkColor(st.backgroundIndex);
}

bool StartKeyRecorder(int mode) {
  const bool started = StartKeyMacro(ComFace().demoFile, mode);
  if (started) KbdEvents().OnMacroKey = ShowKeyInStatusLine;
  return started;
}

void InitDemo() {
  if (StartKeyRecorder(kMacroPlay)) return;
  const std::string_view title = Kit(KitText::ErrorTitle);
  const std::string_view text = Kit(KitText::NoDemoFile);
  if (const MessageBoxFunc box = ComFace().messageBox) {
    box(title, text);
  } else {
    MessageBox(title, text);
  }
}

void ShowStatusLine(std::string_view text) {
  GraphicsState* saved = nullptr;
  grSaveState(saved);
  const int color = GetColor();
  SetColor(1);
  grSetTextStyle(Buttons().MenuFont, HorizDir, Buttons().MenuFontSize);
  HideMouse();
  ShowStatus(text);
  SetColor(color);
  grDropState(saved);
  ShowMouse();
}

void ShowKeyInStatusLine(KeyCode key) {
  ShowStatusLine((ShortString(Kit(KitText::KeyPressed)) + KeyName(key)).view());
}

void EndOfPlayback() {
  KbdEvents().OnMacroKey = DefaultOnMacroKey;
  ShowStatus("Oporplan . │ "_cp);
}

int grMemIOErrorFunc() {
  VmmState& vmm = Vmm();
  ComFaceState& face = ComFace();
  auto& rt = pc::PC().runtime;
  // Without graphics (before start-up, or in text mode at the end) no box can be seen, and
  // one would wait for a key nobody knows to press: the manager's own answer goes on.
  if (GrLayer().activeDriver == 0 && face.choiceBox == nullptr) return VmmMemIOErrorFunc();
  // A disk error during the dialog itself must not come back here.
  vmm.MemIOErrorFunc = VmmMemIOErrorFunc;
  const int16_t code = static_cast<int16_t>(rt.IOResult());
  vmm.VmmStatus = code;
  int result = -1;
  if (code != 0) {
    uint8_t shape = 0;
    SelectMouseShape(kMouseFinger, shape);
    if (ErrorUnit().WriteLog) WriteErrorLog(code, "", "grMemIOErrorFunc from module VMM");
    const ShortString text = ShortString(Kit(KitText::IoErrorHead)) + ErrorText(code) +
                             "\r" + Item(Kit(KitText::IgnoreItem)) + Item(Kit(KitText::RetryItem)) +
                             Item(Kit(KitText::StopOperationItem)) + Item(Kit(KitText::StopProgramItem));
    const int16_t choice =
        AskChoice(Kit(KitText::DiskErrorTitle), text, static_cast<uint8_t>(face.diskErrorDefault), kDiskErrorStyle);
    face.diskErrorDefault = choice;
    uint8_t ignored = 0;
    SelectMouseShape(shape, ignored);
    switch (choice) {
      case 2: result = 2; break;   // repeat the operation
      case 4: result = 0; break;   // end the program
      default: result = 1; break;  // go on
    }
  }
  vmm.VmmStatus = code;
  rt.IOResult();
  vmm.MemIOErrorFunc = grMemIOErrorFunc;
  return result;
}

void SaveSettingsAtExit() {
  WriteCon(Kit(KitText::SavingSettings));
  const int status = SaveSettings();
  if (status == 0)
    WriteLnCon(" Ok!");
  else
    WriteLnCon(" " + TextSaveErrorText(status, UpCaseStr(ConfigFileName()).view()));
}

void RestoreAtExit() {
  pc::PC().console.TextAttr() = ComFace().startAttr;
  const ComFaceState& st = ComFace();
  if (NetShellFound() && st.net.setBroadcastMode) st.net.setBroadcastMode(st.savedBroadcastMode);
}
