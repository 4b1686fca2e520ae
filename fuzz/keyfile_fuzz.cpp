// Playback of a key file of any bytes: every record is delivered once, in order, and the
// playback ends by itself.
#include <cstring>

#include "harness.h"
#include "input/kbdevents.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > kMacroMaxPlayBytes + 16) return -1;  // the player reads no more than that
  support::SandboxSession s("fuzz-keyfile", fuzz::Setup("KbdEvents", 512));
  KbdEvents().KeyClick = (size & 1) != 0;
  support::WriteHostFile(s.box.Prog() / "F.KEY",
                         std::string_view(reinterpret_cast<const char*>(data), size));

  if (StartKeyMacro("P:\\F.KEY", kMacroPlay)) {
    const size_t records = size / kKeyRecordBytes;
    size_t played = 0;
    while (KeyAvailable()) {
      KeyCode k = GetKey();
      if (played >= records) fuzz::Fail("more keys played than the file holds");
      const uint8_t* r = data + played * kKeyRecordBytes;
      if (static_cast<uint16_t>(k) != static_cast<uint16_t>(r[0] | r[1] << 8))
        fuzz::Fail("a played key is not the recorded one");
      ++played;
    }
    if (played != records) fuzz::Fail("a record was not played");
    if (KbdEvents().MacroMode != kMacroNone) fuzz::Fail("playback did not end");
  }
  StopKeyMacro();
  return 0;
}
