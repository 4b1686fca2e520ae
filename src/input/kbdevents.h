#pragma once
// Keyboard events: BIOS keys as 16-bit key codes with a click, the chain of key filters,
// the key recorder (record to and play back from key files with the recorded timing),
// idle procedures run while waiting for a key, and a stopwatch on a monotonic clock.
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/runtime.h"
#include "services/shortstr.h"

// A character key gives its CP866 code 1..255, an extended key its scan code negated;
// 0 is no key (also what a filter hands on for a key it consumed).
using KeyCode = int16_t;

// The key codes the program uses.
inline constexpr KeyCode kKeyNone = 0;
inline constexpr KeyCode kKeyBackspace = 8, kKeyTab = 9, kKeyEnter = 13, kKeyEsc = 27,
                         kKeySpace = 32;
inline constexpr KeyCode kKeyAltQ = -16, kKeyAltR = -19, kKeyAltU = -22, kKeyAltO = -24,
                         kKeyAltA = -30, kKeyAltS = -31, kKeyAltH = -35, kKeyAltZ = -44,
                         kKeyAltX = -45, kKeyAltC = -46, kKeyAltB = -48, kKeyAltM = -50;
inline constexpr KeyCode kKeyHome = -71, kKeyUp = -72, kKeyPgUp = -73, kKeyLeft = -75,
                         kKeyRight = -77, kKeyEnd = -79, kKeyDown = -80, kKeyPgDn = -81,
                         kKeyIns = -82, kKeyDel = -83;
// F1..F10 run downwards from the first code: F5 is kKeyF1 - 4.
inline constexpr KeyCode kKeyF1 = -59, kKeyF10 = -68, kKeyShiftF1 = -84, kKeyShiftF10 = -93,
                         kKeyCtrlF1 = -94, kKeyCtrlF10 = -103, kKeyAltF1 = -104,
                         kKeyAltF10 = -113;

// MacroMode values.
enum : uint8_t { kMacroNone = 0, kMacroRecord = 1, kMacroPlay = 2 };

using KeyFilterFunc = KeyCode (*)(KeyCode);
using MacroKeyFunc = void (*)(KeyCode);
using PlaybackEndFunc = void (*)();
using IdleProc = void (*)();

// A stopwatch: the monotonic time it was last restarted.
struct Stopwatch {
  int64_t startMs = 0;
};

// One record of a key file: the key as delivered after the filter and the milliseconds
// since the previous recorded key.
struct KeyRecord {
  KeyCode key = 0;
  uint16_t delay = 0;
  bool operator==(const KeyRecord&) const = default;
};

inline constexpr uint32_t kKeyRecordBytes = 4;
inline constexpr uint32_t kMacroRecordCapacity = 9000;
inline constexpr uint32_t kMacroMaxPlayBytes = 65520;
inline constexpr uint32_t kMacroPieceBytes = 400;
inline constexpr uint16_t kMacroMaxDelay = 63000;
inline constexpr std::size_t kMacroNameMax = 126;

struct PagedArray;

// Defaults of the hooks; a filter installed over another keeps the previous one.
KeyCode DefaultKeyFilter(KeyCode key);
void DefaultOnMacroKey(KeyCode key);
void DefaultOnPlaybackEnd();

struct KbdEventsState {
  bool KeyClick = true;
  uint16_t KeyClickDuration = 3;     // ms
  uint16_t KeyClickFrequency = 360;  // Hz

  KeyFilterFunc KeyFilter = DefaultKeyFilter;
  MacroKeyFunc OnMacroKey = DefaultOnMacroKey;
  PlaybackEndFunc OnPlaybackEnd = DefaultOnPlaybackEnd;

  std::vector<IdleProc> IdleProcs;

  // Key recorder.
  uint8_t MacroMode = kMacroNone;
  ShortString macroFile;        // at most 126 characters
  PagedArray* store = nullptr;  // one row of records, 9000 while recording
  uint32_t records = 0;         // number of records (the capacity while recording)
  uint32_t position = 0;        // records done
  Stopwatch keyWatch;           // since the last key recorded or played
  double PlaybackSpeed = 1.0;

  Stopwatch waitWatch;          // WaitMs's own
  pc::ExitProcFunc prevExitProc = nullptr;
};

KbdEventsState& KbdEvents();
// Module start: StopKeyMacro becomes an exit procedure, and IdleProcs is cleared by an exit
// procedure of the unit's own.
void KbdEventsStart();
// Module stop: a recording still open is dropped unsaved (the program's end saves it
// through the exit chain) and the run time's exit procedure is put back.
void KbdEventsStop();

// Waits for a physical key, running IdleProcs while none is waiting; clicks.
KeyCode ReadKeyCode();
// The key waiting on the keyboard, taken as it is (no filter, click or record); kKeyNone
// when none waits.
KeyCode TakeWaitingKey();
// Whether GetKey would return at once.
bool KeyAvailable();
// The next key: from the keyboard through KeyFilter, recorded, or played back.
KeyCode GetKey();
// Runs every idle procedure once, in the order added.
void RunIdleProcs();
void AddIdleProc(IdleProc proc);

void Beep(uint16_t hz, uint16_t ms);
// 0 Insert, 1 Caps Lock, 2 Num Lock, 3 Scroll Lock.
bool KeyboardFlag(int which);
// Drops waiting keys (no filter, no click), then waits until no mouse button is held.
void FlushInput();
// Waits until a key is waiting or a mouse button is held.
void WaitInput();
void WaitAnyInput();

// kind 1 records (saved by StopKeyMacro), kind 2 plays the file back.
bool StartKeyMacro(std::string_view fileName, int kind);
void StopKeyMacro();

// restart: sets the stopwatch to now and gives 0; otherwise the seconds since.
double ElapsedSeconds(Stopwatch& sw, bool restart);
// The same in whole milliseconds.
int64_t ElapsedMs(Stopwatch& sw, bool restart);
// Waits ms milliseconds on the unit's own stopwatch.
void WaitMs(uint32_t ms);
