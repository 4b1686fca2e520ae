#pragma once
// The language run time: Halt, RunError, its exit-procedure sequence, and the
// interrupt handlers that stand for the PC's vectors.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace pc {

using ExitProcFunc = void (*)();
using InterruptFunc = void (*)();
// The platform's last word before the exit sequence ends the process (a window keeps
// showing the console until a key). Not called by Terminate. It holds the machine it ends.
using BeforeEndFunc = std::function<void(int exitCode)>;
// Lets pending output out (the console's partial line) at every end of the process.
using FlushFunc = std::function<void()>;

// Vectors the program hooks.
enum : int { kIntDivide = 0x00, kIntOverflow = 0x04, kIntKeyboard = 0x09, kIntCtrlBreak = 0x1B,
             kIntCount = 0x100 };

// Ports the keyboard and Ctrl-Break handlers touch.
enum : uint16_t { kPortPic = 0x20, kPortKbdData = 0x60, kPortKbdCtrl = 0x61 };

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
  bool finishing = false;           // the exit procedures are done: only the end is left
  // A null vector is the machine's own handler (see RunTime::DefaultInterrupt).
  std::vector<InterruptFunc> vectors = std::vector<InterruptFunc>(kIntCount, nullptr);
  int ioResult = 0;                 // the pending I/O error
  BeforeEndFunc beforeEnd = nullptr;
  FlushFunc flushOutput = nullptr;
  const void* faultAddress = nullptr;  // code address of the last divide error
  uint8_t port60 = 0;               // last scan byte the keyboard sent
  uint8_t port61 = 0;
  int endOfInterrupts = 0;          // writes of 20h to port 20h
  int ctrlBreaks = 0;               // presses delivered to vector 1Bh
};

class RunTime {
 public:
  RunTime() = default;
  ~RunTime();
  RunTime(const RunTime&) = delete;
  RunTime& operator=(const RunTime&) = delete;

  // Both set ExitCode and run the exit sequence: while ExitProc is set, take it, clear it
  // and call it; then the final clean-up ends the process with ExitCode & 0xFF (the error
  // unit turns larger codes into its own). Called again from inside the sequence, they
  // take the new code and go on with the procedures not yet run: nothing runs twice.
  [[noreturn]] void Halt(int code);
  // Run-time error with the error address of the call (stable within one build);
  // callerAddress nullptr means the place RunError was called from.
  [[noreturn]] __attribute__((noinline)) void RunError(int code,
                                                       const void* callerAddress = nullptr);
  // Ends the process at once with code; runs nothing.
  [[noreturn]] void Terminate(int code);
  bool Exiting() const { return st_.exiting; }

  // A code address as the two 16-bit words of an error address: its distance from the
  // start of the module it lies in, so it does not move with the load address.
  static ErrorAddress AddressOf(const void* code);

  int& ExitCode() { return st_.exitCode; }
  bool HasErrorAddr() const { return st_.hasErrorAddr; }
  ErrorAddress& ErrorAddr() { return st_.errorAddr; }
  void ClearErrorAddr() { st_.hasErrorAddr = false; st_.errorAddr = {}; }
  ExitProcFunc& ExitProc() { return st_.exitProc; }
  BeforeEndFunc& BeforeEnd() { return st_.beforeEnd; }
  FlushFunc& FlushOutput() { return st_.flushOutput; }

  // The interrupt vector table: get, set, and call a vector (what the hardware would do).
  InterruptFunc GetVector(int n) const { return st_.vectors[n]; }
  void SetVector(int n, InterruptFunc f) { st_.vectors[n] = f; }
  void Raise(int n);
  // What a null vector does: 0 (divide error) is run-time error 200, 1Bh (Ctrl-Break)
  // ends the program through the exit sequence with code 255, the rest return.
  // A handler whose saved previous vector is null calls this to pass the interrupt on.
  void DefaultInterrupt(int n);
  // The whole table as bytes, for the snapshot taken at start and put back at exit.
  static constexpr std::size_t kVectorTableBytes = kIntCount * sizeof(InterruptFunc);
  void SaveVectors(void* dst) const;
  void LoadVectors(const void* src);

  // Host events as interrupts. CtrlBreak delivers one press to vector 1Bh now (the
  // backend calls it from its event pump, a safe point); once the exit procedures have
  // run it only ends the process with the exit code already set. KeyboardIrq puts the scan byte on
  // port 60h and calls vector 9; with the machine's own handler nothing more happens
  // (the key reaches the BIOS queue the usual way).
  void CtrlBreak();
  void KeyboardIrq(uint8_t scanByte);
  // The divide error: vector 0 with the faulting code address at hand; a handler that
  // returns cannot resume the division, so run-time error 200 follows.
  [[noreturn]] void DivideFault(const void* at);
  const void* FaultAddress() const { return st_.faultAddress; }
  uint8_t InPort(uint16_t port) const;
  void OutPort(uint16_t port, uint8_t value);

  // Host signals: SIGINT is a Ctrl-Break press, SIGFPE the divide error, SIGTERM and
  // SIGHUP (a logout, a shutdown) a normal end, Halt(0), with every exit procedure;
  // SIGXFSZ is ignored, so a file-size limit fails the write as a full disk does. The
  // SIGINT, SIGTERM and SIGHUP handlers only count; ServiceInterrupts, which every
  // keyboard poll and every wait calls, delivers them. SIGFPE is a fault of the
  // instruction itself and goes through DivideFault from the handler. One run time
  // receives them at a time.
  void InstallSignals();
  void RemoveSignals();
  void ServiceInterrupts();
  // Presses signalled and not yet delivered.
  static int PendingBreaks();

  // IOResult: reading clears it.
  int IOResult() { int r = st_.ioResult; st_.ioResult = 0; return r; }
  int PeekIOResult() const { return st_.ioResult; }
  void SetIOResult(int code) { if (st_.ioResult == 0) st_.ioResult = code; }
  RunTimeState& State() { return st_; }

 private:
  [[noreturn]] void RunExitSequence();
  RunTimeState st_;
};

}  // namespace pc
