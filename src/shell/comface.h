#pragma once
// ComFace: the shell that ties the toolkit to the application. It starts graphics, builds
// the desktop, answers disk errors of the swap files, shows recorded keys in the status
// line, holds the small hot-key actions, and at the end saves the configuration and puts
// the console and the network's broadcast mode back.
#include <cstdint>
#include <string_view>

#include "graphics/bgi.h"
#include "graphics/regions.h"
#include "input/kbdevents.h"
#include "services/shortstr.h"

// The idle procedure runs the network poll at most this often.
inline constexpr int64_t kNetPollIntervalMs = 100;

// The network unit plugs in here at its start; a missing function means no network shell.
struct NetInterface {
  uint16_t (*version)() = nullptr;         // shell version, 0 = no shell
  int16_t (*getBroadcastMode)() = nullptr;
  void (*setBroadcastMode)(int16_t mode) = nullptr;
  IdleProc poll = nullptr;                 // fetches and shows waiting messages
};

// The boxes, the status bar and the control colours; nullptr means the dialog and button
// units' own (tests answer through these).
using ChoiceBoxFunc = int16_t (*)(std::string_view title, std::string_view text,
                                  uint8_t defaultButton, uint16_t style);
using MessageBoxFunc = void (*)(std::string_view title, std::string_view text);
using StatusBarFunc = void (*)(std::string_view text);
using ShellProc = void (*)();

struct ComFaceState {
  ShortString demoFile;          // at most 60 characters; nothing in this program sets it
  int16_t backgroundIndex = 0;   // last colour given to SetBkColor
  uint32_t desktop = 0;          // desktop window, 0 = none
  int16_t diskErrorDefault = 2;  // preselected choice of the disk-error box, then the last one
  int16_t savedBroadcastMode = 0;
  FillPatternType desktopPattern{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
  uint8_t startAttr = 7;         // console attribute at unit start, for the end

  NetInterface net;
  ChoiceBoxFunc choiceBox = nullptr;
  MessageBoxFunc messageBox = nullptr;
  StatusBarFunc statusBar = nullptr;
  ShellProc setButtonColors = nullptr;
  // The memory box of the options menu; the system dialogs install it, nothing until then.
  ShellProc showMemoryInfo = nullptr;

  // When the idle procedure last looked for network messages; < 0 never.
  int64_t lastNetPollMs = -1;
};

ComFaceState& ComFace();
// Unit start: disk-error hook, exit procedures, network poll, playback end, broadcast mode.
void ComFaceStart();
// Takes the disk-error hook, the playback and recorder hooks and the poll out again.
void ComFaceStop();

// Start-up.
void SetGraph();
void BuildDesktop(bool draw);
void PaintDesktop(RegionBlock& region, int16_t x1, int16_t y1, int16_t x2, int16_t y2);
void BeepSwitch();

// Hot-key actions.
void ShowOptionsMenu();
void NextBackgroundColor();
bool StartKeyRecorder(int mode);
void InitDemo();

// Text on the status bar over whatever it showed, in the menu font and colour 1; the
// graphics state stays as it was.
void ShowStatusLine(std::string_view text);

// Hooks.
int grMemIOErrorFunc();
void ShowKeyInStatusLine(KeyCode key);
void EndOfPlayback();
void SaveSettingsAtExit();
void RestoreAtExit();
