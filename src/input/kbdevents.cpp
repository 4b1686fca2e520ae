#include "input/kbdevents.h"

#include <algorithm>
#include <cmath>

#include "input/inputpart.h"
#include "input/mouse.h"
#include "input/pagedarr.h"
#include "platform/machine.h"
#include "services/exitchain.h"

namespace {

// --- Record store: one row of 4-byte records in a paged array --------------------------

static_assert(sizeof(KeyRecord) == kKeyRecordBytes);

void DropStore() {
  PagedArray*& store = KbdEvents().store;
  if (store) FreePagedArray(store);
  store = nullptr;
}

bool CreateStore(uint32_t n) {
  DropStore();
  PagedArray*& store = KbdEvents().store;
  CreatePagedArray(store, 1, n, static_cast<uint16_t>(kKeyRecordBytes));
  return store != nullptr;
}

void PutRecord(uint32_t index1, const KeyRecord& r) { WritePagedElement(KbdEvents().store, 1, index1, &r); }

KeyRecord GetRecord(uint32_t index1) {
  KeyRecord r;
  ReadPagedElement(KbdEvents().store, 1, index1, &r);
  return r;
}

// --- Key file records ---------------------------------------------------------------

void EncodeRecord(const KeyRecord& r, uint8_t* out) {
  auto k = static_cast<uint16_t>(r.key);
  out[0] = static_cast<uint8_t>(k & 0xFF);
  out[1] = static_cast<uint8_t>(k >> 8);
  out[2] = static_cast<uint8_t>(r.delay & 0xFF);
  out[3] = static_cast<uint8_t>(r.delay >> 8);
}

KeyRecord DecodeRecord(const uint8_t* in) {
  KeyRecord r;
  r.key = static_cast<KeyCode>(static_cast<uint16_t>(in[0] | (in[1] << 8)));
  r.delay = static_cast<uint16_t>(in[2] | (in[3] << 8));
  return r;
}

// Reads up to size div 4 records in pieces; returns how many came in.
uint32_t LoadKeyFile(int handle, uint32_t wanted) {
  auto& dos = pc::PC().dos;
  uint8_t piece[kMacroPieceBytes];
  uint32_t done = 0;
  while (done < wanted) {
    uint32_t n = std::min(wanted - done, kMacroPieceBytes / kKeyRecordBytes);
    uint32_t got = 0;
    if (dos.Read(handle, piece, n * kKeyRecordBytes, got) != pc::kDosOk) break;
    uint32_t recs = got / kKeyRecordBytes;
    for (uint32_t i = 0; i < recs; ++i) PutRecord(done + i + 1, DecodeRecord(piece + i * kKeyRecordBytes));
    done += recs;
    if (recs < n) break;  // shorter than its length said
  }
  return done;
}

void SaveKeyFile() {
  auto& s = KbdEvents();
  auto& dos = pc::PC().dos;
  int handle = -1;
  // The file usually lies in TEMP, where anyone may have put a link under its name: the
  // old entry goes (a link as itself) and the file is made new, or not at all.
  dos.Delete(s.macroFile.view());
  if (dos.CreateNew(s.macroFile.view(), handle) != pc::kDosOk) return;  // lost without a message
  uint8_t piece[kMacroPieceBytes];
  uint32_t done = 0;
  while (done < s.position) {
    uint32_t n = std::min(s.position - done, kMacroPieceBytes / kKeyRecordBytes);
    for (uint32_t i = 0; i < n; ++i) EncodeRecord(GetRecord(done + i + 1), piece + i * kKeyRecordBytes);
    uint32_t written = 0;
    if (dos.Write(handle, piece, n * kKeyRecordBytes, written) != pc::kDosOk ||
        written != n * kKeyRecordBytes)
      break;
    done += n;
  }
  dos.Close(handle);
}

// --- Recording and playback ---------------------------------------------------------

void Click() {
  auto& s = KbdEvents();
  if (s.KeyClick) Beep(s.KeyClickFrequency, s.KeyClickDuration);
}

void RecordKey(KeyCode key) {
  auto& s = KbdEvents();
  if (s.position >= s.records) return;  // full: delivered, not recorded
  ++s.position;
  int64_t delay = std::min<int64_t>(ElapsedMs(s.keyWatch, false), kMacroMaxDelay);
  s.OnMacroKey(key);
  PutRecord(s.position, KeyRecord{key, static_cast<uint16_t>(std::max<int64_t>(delay, 0))});
  ElapsedMs(s.keyWatch, true);
}

void EndPlayback() {
  KbdEventsState& s = KbdEvents();
  s.MacroMode = kMacroNone;
  s.OnPlaybackEnd();
}

KeyCode PlayKey() {
  auto& s = KbdEvents();
  if (s.position >= s.records) {
    EndPlayback();
    return kKeyNone;
  }
  // A physical key during playback is dropped, but Alt-X ends it after this key.
  if (pc::PC().keyboard.Poll() && ReadKeyCode() == kKeyAltX) s.MacroMode = kMacroNone;
  ++s.position;
  KeyRecord r = GetRecord(s.position);
  int64_t elapsed = ElapsedMs(s.keyWatch, false);
  s.OnMacroKey(r.key);
  double wait = static_cast<double>(std::max<int64_t>(0, r.delay - elapsed)) * s.PlaybackSpeed;
  wait = std::clamp(wait, 0.0, 4.0e9);  // whatever speed was set, the wait stays a wait
  WaitMs(static_cast<uint32_t>(std::lround(wait)));
  ElapsedMs(s.keyWatch, true);
  Click();
  return r.key;
}

// Frees IdleProcs at exit; chained on the run time's own exit procedures.
void EventsExitProc() {
  auto& rt = pc::PC().runtime;
  KbdEventsState& s = KbdEvents();
  rt.ExitProc() = s.prevExitProc;
  s.IdleProcs.clear();
}

}  // namespace

KeyCode DefaultKeyFilter(KeyCode key) { return key; }
void DefaultOnMacroKey(KeyCode) {}
void DefaultOnPlaybackEnd() {}

KbdEventsState& KbdEvents() { return Current<InputPart>().kbd; }

void KbdEventsStart() {
  AddExitProc(StopKeyMacro);  // a recording is saved however the program ends
  auto& rt = pc::PC().runtime;
  KbdEvents().prevExitProc = rt.ExitProc();
  rt.ExitProc() = EventsExitProc;
}

void KbdEventsStop() {
  KbdEventsState& s = KbdEvents();
  DropStore();
  s.MacroMode = kMacroNone;
  auto& rt = pc::PC().runtime;
  if (rt.ExitProc() == EventsExitProc) rt.ExitProc() = s.prevExitProc;
}

void RunIdleProcs() {
  // By index: a procedure may add another.
  const std::vector<IdleProc>& procs = KbdEvents().IdleProcs;
  for (std::size_t i = 0; i < procs.size(); ++i) procs[i]();
}

void AddIdleProc(IdleProc proc) {
  if (proc) KbdEvents().IdleProcs.push_back(proc);
}

namespace {

KeyCode CodeOf(pc::KeyPair k) {
  if (k.ch == 0) return static_cast<KeyCode>(-static_cast<int>(k.scan));
  return static_cast<KeyCode>(k.ch);
}

}  // namespace

KeyCode ReadKeyCode() {
  auto& kb = pc::PC().keyboard;
  while (!kb.Poll()) RunIdleProcs();
  const pc::KeyPair k = kb.Read();
  Click();  // one click for the pair of an extended key too
  return CodeOf(k);
}

KeyCode TakeWaitingKey() {
  auto& kb = pc::PC().keyboard;
  return kb.Poll() ? CodeOf(kb.Read()) : kKeyNone;
}

bool KeyAvailable() {
  auto& s = KbdEvents();
  if (s.MacroMode == kMacroPlay) {
    if (s.position < s.records) return true;
    EndPlayback();
    return false;
  }
  return pc::PC().keyboard.Poll();
}

KeyCode GetKey() {
  auto& s = KbdEvents();
  switch (s.MacroMode) {
    case kMacroRecord: {
      KeyCode key = s.KeyFilter(ReadKeyCode());
      // A hot key may have stopped the recording or started a playback; its key then
      // belongs to neither.
      if (s.MacroMode == kMacroRecord) RecordKey(key);
      return key;
    }
    case kMacroPlay:
      return PlayKey();
    default:
      return s.KeyFilter(ReadKeyCode());
  }
}

void Beep(uint16_t hz, uint16_t ms) {
  auto& m = pc::PC();
  m.speaker.Sound(hz);
  m.Delay(ms);
  m.speaker.NoSound();
}

bool KeyboardFlag(int which) {
  if (which < 0 || which > 3) return false;
  return (pc::PC().keyboard.ShiftFlags() & (0x80 >> which)) != 0;
}

void FlushInput() {
  auto& m = pc::PC();
  m.keyboard.Drop();
  while (AnyMouseButton()) m.Delay(1);
}

void WaitInput() {
  auto& kb = pc::PC().keyboard;
  while (!kb.Poll() && !AnyMouseButton()) {
  }
}

void WaitAnyInput() {
  FlushInput();
  WaitInput();
  FlushInput();
}

bool StartKeyMacro(std::string_view fileName, int kind) {
  auto& s = KbdEvents();
  DropStore();
  s.MacroMode = kMacroNone;
  if (kind != kMacroRecord && kind != kMacroPlay) return false;
  if (kind == kMacroPlay) {
    auto& dos = pc::PC().dos;
    int handle = -1;
    if (dos.Open(fileName, pc::OpenAccess::Read, handle) != pc::kDosOk) return false;
    int64_t size = 0, pos = 0;
    if (dos.Seek(handle, 0, 2, size) != pc::kDosOk || dos.Seek(handle, 0, 0, pos) != pc::kDosOk) {
      dos.Close(handle);
      return false;
    }
    uint32_t bytes = static_cast<uint32_t>(std::min<int64_t>(std::max<int64_t>(size, 0), kMacroMaxPlayBytes));
    uint32_t wanted = bytes / kKeyRecordBytes;
    if (!CreateStore(wanted)) {
      dos.Close(handle);
      return false;
    }
    s.records = LoadKeyFile(handle, wanted);
    dos.Close(handle);
  } else {
    if (!CreateStore(kMacroRecordCapacity)) return false;  // no room: nothing is recorded
    s.records = kMacroRecordCapacity;
  }
  ElapsedMs(s.keyWatch, true);
  s.macroFile = ShortString(fileName.substr(0, std::min(fileName.size(), kMacroNameMax)));
  s.MacroMode = static_cast<uint8_t>(kind);
  s.position = 0;
  return true;
}

void StopKeyMacro() {
  auto& s = KbdEvents();
  if (s.MacroMode == kMacroRecord && s.store) SaveKeyFile();
  s.MacroMode = kMacroNone;
  DropStore();
  ElapsedMs(s.keyWatch, true);
  s.records = 0;
  s.position = 0;
  s.macroFile.clear();
}

int64_t ElapsedMs(Stopwatch& sw, bool restart) {
  int64_t now = pc::PC().clock.MonotonicMs();
  if (restart) {
    sw.startMs = now;
    return 0;
  }
  return now - sw.startMs;
}

double ElapsedSeconds(Stopwatch& sw, bool restart) {
  return static_cast<double>(ElapsedMs(sw, restart)) / 1000.0;
}

void WaitMs(uint32_t ms) {
  auto& s = KbdEvents();
  auto& m = pc::PC();
  ElapsedMs(s.waitWatch, true);
  for (;;) {
    int64_t done = ElapsedMs(s.waitWatch, false);
    if (static_cast<int64_t>(ms) <= done) break;
    m.Delay(static_cast<int>(ms - done));
  }
}
