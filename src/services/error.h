#pragma once
// The Error unit: numbered errors with their Russian texts, the append-only error log next
// to the program, and the report printed when the program ends.
#include <cstdint>
#include <string_view>

#include "platform/runtime.h"
#include "services/shortstr.h"

struct ErrorState {
  bool WriteLog = true;        // ErrorDone and the other reporters write log entries
  bool ShowReport = true;      // ErrorDone prints its report on the console
  bool ClearErrorAddr = true;  // ErrorDone clears the error address after the report
  int16_t ExtendedError = 0;   // secondary code added to the log entry and the report
  uint8_t XmsLastError = 0;    // BL of the last XMS driver call (kept by the XMS interface)

  bool started = false;
  pc::InterruptFunc savedDivide = nullptr;
  pc::InterruptFunc savedOverflow = nullptr;
  pc::InterruptFunc savedBreak = nullptr;
  // The unit's own Ctrl-Break counter, in force before the real one starts and after it
  // has gone at exit; it beeps on every press.
  uint16_t breakCount = 0;
  uint16_t breakLimit = 9;
};

ErrorState& ErrorUnit();
// Saves interrupts 0, 4 and 1Bh, installs the unit's handlers and puts ErrorDone at the
// front of the exit chain (which must have started).
void ErrorStart();

ShortString ErrorText(int16_t code);
ShortString XmsErrorText();
// Appends one entry to the program's ".err" file; never fails towards the caller and
// leaves no I/O error pending. Message and place are cut to 80 characters.
void WriteErrorLog(int16_t code, std::string_view message, std::string_view place,
                   const pc::ErrorAddress* address = nullptr);
// The exit report; runs from the exit chain.
void ErrorDone();

// The unit's interrupt handlers.
void ErrorDivideHandler();
void ErrorOverflowHandler();
void ErrorBreakHandler();
