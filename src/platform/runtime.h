#pragma once
// The language run time: Halt, RunError, its exit-procedure sequence, and the
// interrupt handlers that stand for the PC's vectors.
#include <cstdint>
#include <vector>

namespace pc {

using ExitProcFunc = void (*)();
using InterruptFunc = void (*)();

// Vectors the program hooks.
enum : int { kIntDivide = 0x00, kIntOverflow = 0x04, kIntKeyboard = 0x09, kIntCtrlBreak = 0x1B,
             kIntCount = 0x100 };

struct ErrorAddress {
  uint16_t segment = 0, offset = 0;
  bool operator==(const ErrorAddress&) const = default;
};

struct RunTimeState {
  int exitCode = 0;
  bool hasErrorAddr = false;
  ErrorAddress errorAddr;
  // The run time's ExitProc variable: each exit procedure saves the previous value and
  // puts it back before it returns, so the sequence runs last-installed first.
  ExitProcFunc exitProc = nullptr;
  bool exiting = false;
  std::vector<InterruptFunc> vectors = std::vector<InterruptFunc>(kIntCount, nullptr);
  int ioResult = 0;                 // the pending I/O error
};

class RunTime {
 public:
  [[noreturn]] void Halt(int code);
  // Run-time error with the error address of the caller (stable within one build).
  [[noreturn]] void RunError(int code, const void* callerAddress = __builtin_return_address(0));
  // Ends the process at once with code; runs nothing.
  [[noreturn]] void Terminate(int code);

  int& ExitCode() { return st_.exitCode; }
  bool HasErrorAddr() const { return st_.hasErrorAddr; }
  ErrorAddress& ErrorAddr() { return st_.errorAddr; }
  void ClearErrorAddr() { st_.hasErrorAddr = false; st_.errorAddr = {}; }
  ExitProcFunc& ExitProc() { return st_.exitProc; }

  // The interrupt vector table: get, set, and call a vector (what the hardware would do).
  InterruptFunc GetVector(int n) const { return st_.vectors[n]; }
  void SetVector(int n, InterruptFunc f) { st_.vectors[n] = f; }
  void Raise(int n);

  // IOResult: reading clears it.
  int IOResult() { int r = st_.ioResult; st_.ioResult = 0; return r; }
  int PeekIOResult() const { return st_.ioResult; }
  void SetIOResult(int code) { if (st_.ioResult == 0) st_.ioResult = code; }
  RunTimeState& State() { return st_; }

 private:
  RunTimeState st_;
};

}  // namespace pc
