#include "platform/runtime.h"

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstring>

namespace pc {

namespace {

// What the host's signal handlers reach: they can see nothing but static storage. Process
// state, not a session's: the host signals the process, and one run time receives them.
struct HostSignalState {
  RunTime* target = nullptr;
  std::atomic<int> pendingBreaks{0};
  std::atomic<int> pendingEnds{0};   // SIGTERM and SIGHUP not yet answered
  bool installed = false;
  struct sigaction oldInt {}, oldFpe {}, oldTerm {}, oldHup {}, oldXfsz {};
};
static_assert(std::atomic<int>::is_always_lock_free, "the SIGINT handler needs a lock-free counter");

HostSignalState& HostSignals() {
  static HostSignalState s;
  return s;
}

// A program that never reaches a poll could not be stopped from the terminal at all;
// after this many unanswered presses SIGINT does what it does by default.
constexpr int kBreaksBeforeHostDefault = 16;

void OnSigInt(int) {
  auto& s = HostSignals();
  if (s.pendingBreaks.fetch_add(1) + 1 >= kBreaksBeforeHostDefault) {
    signal(SIGINT, SIG_DFL);
    raise(SIGINT);
  }
}

// A logout or a shutdown: the program ends at the next safe point as after Alt-X. One
// that never reaches one gets the host's default on the third request.
constexpr int kEndsBeforeHostDefault = 3;

void OnSigEnd(int sig) {
  auto& s = HostSignals();
  if (s.pendingEnds.fetch_add(1) + 1 >= kEndsBeforeHostDefault) {
    signal(sig, SIG_DFL);
    raise(sig);
  }
}

void OnSigFpe(int, siginfo_t* info, void*) {
  RunTime* rt = HostSignals().target;
  if (!rt) {
    // Nobody to report to: returning re-runs the division under the default action.
    signal(SIGFPE, SIG_DFL);
    return;
  }
  // The division cannot be resumed, so the program ends from here as it did from the
  // PC's interrupt 0; the exit procedures run on this frame (SA_NODEFER lets a second
  // divide error inside them reach the run time again).
  rt->DivideFault(info->si_addr);
}

}  // namespace

RunTime::~RunTime() {
  if (HostSignals().target == this) RemoveSignals();
}

void RunTime::Halt(int code) {
  st_.exitCode = code;
  ClearErrorAddr();
  RunExitSequence();
}

void RunTime::RunError(int code, const void* callerAddress) {
  if (!callerAddress) callerAddress = __builtin_return_address(0);
  st_.exitCode = code;
  st_.hasErrorAddr = true;
  st_.errorAddr = AddressOf(callerAddress);
  RunExitSequence();
}

void RunTime::RunExitSequence() {
  // A Halt from inside an exit procedure lands here again and carries on with what is
  // left: each procedure is taken off ExitProc before it is called.
  st_.exiting = true;
  while (ExitProcFunc p = st_.exitProc) {
    st_.exitProc = nullptr;
    p();
  }
  st_.finishing = true;
  if (st_.hasErrorAddr)
    std::fprintf(stderr, "Runtime error %d at %04X:%04X.\n", st_.exitCode,
                 st_.errorAddr.segment, st_.errorAddr.offset);
  if (st_.beforeEnd) {
    const BeforeEndFunc f = std::move(st_.beforeEnd);
    st_.beforeEnd = nullptr;
    f(st_.exitCode);
  }
  Terminate(st_.exitCode);
}

void RunTime::Terminate(int code) {
  if (st_.flushOutput) {
    const FlushFunc f = std::move(st_.flushOutput);
    st_.flushOutput = nullptr;
    f();
  }
  std::fflush(nullptr);
  _exit(code & 0xFF);
}

ErrorAddress RunTime::AddressOf(const void* code) {
  uintptr_t a = reinterpret_cast<uintptr_t>(code);
  Dl_info info{};
  if (code && dladdr(code, &info) && info.dli_fbase)
    a -= reinterpret_cast<uintptr_t>(info.dli_fbase);
  return {static_cast<uint16_t>(a >> 16), static_cast<uint16_t>(a)};
}

void RunTime::Raise(int n) {
  if (n < 0 || n >= kIntCount) return;
  if (InterruptFunc f = st_.vectors[n]) {
    f();
    return;
  }
  DefaultInterrupt(n);
}

void RunTime::DefaultInterrupt(int n) {
  switch (n) {
    case kIntDivide:
      RunError(200, st_.faultAddress ? st_.faultAddress : __builtin_return_address(0));
    case kIntCtrlBreak:
      Halt(255);
    default:
      break;
  }
}

void RunTime::SaveVectors(void* dst) const {
  std::memcpy(dst, st_.vectors.data(), kVectorTableBytes);
}

void RunTime::LoadVectors(const void* src) {
  std::memcpy(st_.vectors.data(), src, kVectorTableBytes);
}

void RunTime::CtrlBreak() {
  // A break while the last screen is held ends the wait, not the program's result.
  if (st_.finishing) Terminate(st_.exitCode);
  ++st_.ctrlBreaks;
  Raise(kIntCtrlBreak);
}

void RunTime::KeyboardIrq(uint8_t scanByte) {
  st_.port60 = scanByte;
  Raise(kIntKeyboard);
}

void RunTime::DivideFault(const void* at) {
  st_.faultAddress = at;
  Raise(kIntDivide);
  RunError(200, at);
}

uint8_t RunTime::InPort(uint16_t port) const {
  switch (port) {
    case kPortKbdData: return st_.port60;
    case kPortKbdCtrl: return st_.port61;
    default: return 0xFF;
  }
}

void RunTime::OutPort(uint16_t port, uint8_t value) {
  if (port == kPortKbdCtrl) st_.port61 = value;
  if (port == kPortPic && value == 0x20) ++st_.endOfInterrupts;
}

void RunTime::InstallSignals() {
  auto& s = HostSignals();
  if (s.installed) {
    s.target = this;
    return;
  }
  struct sigaction sa {};
  sigemptyset(&sa.sa_mask);
  sa.sa_handler = OnSigInt;
  sa.sa_flags = SA_RESTART;
  sigaction(SIGINT, &sa, &s.oldInt);
  struct sigaction end {};
  sigemptyset(&end.sa_mask);
  end.sa_handler = OnSigEnd;
  end.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &end, &s.oldTerm);
  sigaction(SIGHUP, &end, &s.oldHup);
  struct sigaction fpe {};
  sigemptyset(&fpe.sa_mask);
  fpe.sa_sigaction = OnSigFpe;
  fpe.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigaction(SIGFPE, &fpe, &s.oldFpe);
  // A file-size limit is a write that fails, as a full disk, not the end of the run.
  struct sigaction xfsz {};
  sigemptyset(&xfsz.sa_mask);
  xfsz.sa_handler = SIG_IGN;
  sigaction(SIGXFSZ, &xfsz, &s.oldXfsz);
  s.pendingBreaks.store(0);
  s.pendingEnds.store(0);
  s.target = this;
  s.installed = true;
}

void RunTime::RemoveSignals() {
  auto& s = HostSignals();
  if (!s.installed || s.target != this) return;
  sigaction(SIGINT, &s.oldInt, nullptr);
  sigaction(SIGFPE, &s.oldFpe, nullptr);
  sigaction(SIGTERM, &s.oldTerm, nullptr);
  sigaction(SIGHUP, &s.oldHup, nullptr);
  sigaction(SIGXFSZ, &s.oldXfsz, nullptr);
  s.installed = false;
  s.target = nullptr;
  s.pendingBreaks.store(0);
  s.pendingEnds.store(0);
}

void RunTime::ServiceInterrupts() {
  auto& s = HostSignals();
  if (s.target != this) return;
  for (int n = s.pendingBreaks.exchange(0); n > 0; --n) CtrlBreak();
  if (s.pendingEnds.exchange(0) > 0) {
    // The exit procedures are done and the last screen is held: only the end is left.
    if (st_.finishing) Terminate(st_.exitCode);
    // Already on its way out: the exit procedures carry on.
    if (!st_.exiting) Halt(0);
  }
}

int RunTime::PendingBreaks() { return HostSignals().pendingBreaks.load(); }

}  // namespace pc
