#include "platform/runtime.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using pc::RunTime;

// Exit procedures chain through ExitProc the way the run time expects: each keeps the
// value it replaced and puts it back before it returns.
struct Chain {
  static inline RunTime* rt = nullptr;
  static inline pc::ExitProcFunc savedA = nullptr, savedB = nullptr, savedC = nullptr;
};

void ProcA() {
  Chain::rt->ExitProc() = Chain::savedA;
  std::fprintf(stderr, "A(%d)", Chain::rt->ExitCode());
}
void ProcB() {
  Chain::rt->ExitProc() = Chain::savedB;
  std::fprintf(stderr, "B(%d)", Chain::rt->ExitCode());
}
// Ends the program again from inside the sequence.
void ProcHaltAgain() {
  Chain::rt->ExitProc() = Chain::savedC;
  std::fprintf(stderr, "C(%d)", Chain::rt->ExitCode());
  Chain::rt->Halt(7);
}

void InstallAB(RunTime& rt) {
  Chain::rt = &rt;
  Chain::savedA = rt.ExitProc();
  rt.ExitProc() = ProcA;
  Chain::savedB = rt.ExitProc();
  rt.ExitProc() = ProcB;
}

TEST(RunTimeDeath, HaltRunsExitProceduresLastInstalledFirst) {
  EXPECT_EXIT(
      {
        RunTime rt;
        InstallAB(rt);
        rt.Halt(3);
      },
      testing::ExitedWithCode(3), "^B\\(3\\)A\\(3\\)$");
}

TEST(RunTimeDeath, HaltInsideTheSequenceGoesOnWithTheRestAndRunsNothingTwice) {
  EXPECT_EXIT(
      {
        RunTime rt;
        InstallAB(rt);                // A, B
        Chain::savedC = rt.ExitProc();
        rt.ExitProc() = ProcHaltAgain;  // runs first, then B and A with the new code
        rt.Halt(1);
      },
      testing::ExitedWithCode(7), "^C\\(1\\)B\\(7\\)A\\(7\\)$");
}

TEST(RunTimeDeath, ProcessEndsWithTheLowByteOfTheExitCode) {
  EXPECT_EXIT(
      {
        RunTime rt;
        rt.Halt(0x1234);
      },
      testing::ExitedWithCode(0x34), "");
}

void ShowErrorAddress() {
  Chain::rt->ExitProc() = Chain::savedA;
  auto a = Chain::rt->ErrorAddr();
  std::fprintf(stderr, "[%d %d %04X:%04X]", Chain::rt->ExitCode(), Chain::rt->HasErrorAddr(),
               a.segment, a.offset);
}

__attribute__((noinline)) void FailHere(RunTime& rt) { rt.RunError(201); }

TEST(RunTimeDeath, RunErrorSetsCodeAndAddressAndReportsWhatIsLeft) {
  EXPECT_EXIT(
      {
        RunTime rt;
        Chain::rt = &rt;
        Chain::savedA = rt.ExitProc();
        rt.ExitProc() = ShowErrorAddress;
        FailHere(rt);
      },
      testing::ExitedWithCode(201),
      "^\\[201 1 [0-9A-F]{4}:[0-9A-F]{4}\\]Runtime error 201 at [0-9A-F]{4}:[0-9A-F]{4}\\.");
}

// How far an error address lies past the start of a function, in this process; the
// small functions here stay well within kNear bytes even in a sanitizer build.
constexpr long kNear = 1024;
long Past(pc::ErrorAddress at, const void* fn) {
  auto start = RunTime::AddressOf(fn);
  return ((long{at.segment} << 16) | at.offset) - ((long{start.segment} << 16) | start.offset);
}

TEST(RunTimeDeath, ErrorAddressLiesInTheCallingFunction) {
  EXPECT_EXIT(
      {
        RunTime rt;
        Chain::rt = &rt;
        Chain::savedA = nullptr;
        rt.ExitProc() = [] {
          long d = Past(Chain::rt->ErrorAddr(), reinterpret_cast<const void*>(&FailHere));
          std::fprintf(stderr, "%s", d > 0 && d < kNear ? "inside" : "outside");
          Chain::rt->ClearErrorAddr();
        };
        FailHere(rt);
      },
      testing::ExitedWithCode(201), "^inside$");
}

TEST(RunTime, ErrorAddressDoesNotMoveWithTheLoadAddress) {
  // A freshly started copy of this program (another load address) reports the same
  // words for the same code as this process computes.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  auto here = RunTime::AddressOf(reinterpret_cast<const void*>(&FailHere));
  char expected[64];
  std::snprintf(expected, sizeof expected, "Runtime error 210 at %04X:%04X\\.", here.segment,
                here.offset);
  EXPECT_EXIT(
      {
        RunTime rt;
        rt.RunError(210, reinterpret_cast<const void*>(&FailHere));
      },
      testing::ExitedWithCode(210), expected);
  GTEST_FLAG_SET(death_test_style, "fast");
}

TEST(RunTimeDeath, TerminateRunsNothing) {
  EXPECT_EXIT(
      {
        RunTime rt;
        InstallAB(rt);
        rt.BeforeEnd() = [](int) { std::fprintf(stderr, "before end"); };
        rt.Terminate(5);
      },
      testing::ExitedWithCode(5), "^$");
}

TEST(RunTimeDeath, BeforeEndHookSeesTheFinalCodeAfterTheProcedures) {
  EXPECT_EXIT(
      {
        RunTime rt;
        InstallAB(rt);
        rt.BeforeEnd() = [](int code) { std::fprintf(stderr, "end %d", code); };
        rt.Halt(4);
      },
      testing::ExitedWithCode(4), "^B\\(4\\)A\\(4\\)end 4$");
}

// The panic key as the keyboard handler does it: scan byte E1h with Alt held ends the
// process at once; any other byte goes to the previous (here the machine's) handler.
struct Panic {
  static inline RunTime* rt = nullptr;
  static inline bool altHeld = false;
  static inline int passedOn = 0;
};
void PanicHandler() {
  if (Panic::altHeld && Panic::rt->InPort(pc::kPortKbdData) == 0xE1) {
    Panic::rt->OutPort(pc::kPortPic, 0x20);
    Panic::rt->Terminate(0);
  }
  ++Panic::passedOn;
  Panic::rt->DefaultInterrupt(pc::kIntKeyboard);
}

TEST(RunTimeDeath, PanicKeyEndsWithNothingRun) {
  EXPECT_EXIT(
      {
        RunTime rt;
        InstallAB(rt);
        Panic::rt = &rt;
        rt.SetVector(pc::kIntKeyboard, PanicHandler);
        Panic::altHeld = false;
        rt.KeyboardIrq(0xE1);  // Pause alone: passed on
        Panic::altHeld = true;
        rt.KeyboardIrq(0x2D);  // Alt-X: passed on
        if (Panic::passedOn != 2) rt.Halt(99);
        rt.KeyboardIrq(0xE1);
        rt.Halt(98);
      },
      testing::ExitedWithCode(0), "^$");
}

struct Breaks {
  static inline int count = 0;
  static inline RunTime* rt = nullptr;
};
void CountBreak() {
  if (++Breaks::count == 3) Breaks::rt->Halt(0);
}

TEST(RunTimeDeath, SigintIsACtrlBreakDeliveredAtTheNextSafePoint) {
  EXPECT_EXIT(
      {
        RunTime rt;
        rt.InstallSignals();
        Breaks::rt = &rt;
        Breaks::count = 0;
        rt.SetVector(pc::kIntCtrlBreak, CountBreak);
        InstallAB(rt);
        std::raise(SIGINT);
        std::raise(SIGINT);
        // The handler only counted: nothing has run yet.
        if (Breaks::count != 0 || RunTime::PendingBreaks() != 2) rt.Halt(90);
        rt.ServiceInterrupts();
        if (Breaks::count != 2 || RunTime::PendingBreaks() != 0) rt.Halt(91);
        std::raise(SIGINT);
        rt.ServiceInterrupts();  // the third press ends the program normally
        rt.Halt(92);
      },
      testing::ExitedWithCode(0), "^B\\(0\\)A\\(0\\)$");
}

// A logout or a shutdown ends the program normally at the next safe point, with its exit
// procedures; while the last screen is held it only ends the hold.
TEST(RunTimeDeath, SigtermAndSighupEndNormallyWithTheExitProcedures) {
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    EXPECT_EXIT(
        {
          RunTime rt;
          rt.InstallSignals();
          InstallAB(rt);
          std::raise(sig);
          std::fprintf(stderr, "-");  // nothing happened in the handler
          rt.ServiceInterrupts();
          rt.Halt(94);
        },
        testing::ExitedWithCode(0), "^-B\\(0\\)A\\(0\\)$");
    EXPECT_EXIT(
        {
          RunTime rt;
          rt.InstallSignals();
          Chain::rt = &rt;
          rt.BeforeEnd() = [](int) {
            std::raise(SIGTERM);
            Chain::rt->ServiceInterrupts();
            std::fprintf(stderr, "still holding");
          };
          rt.Halt(7);
        },
        testing::ExitedWithCode(7), "^$");
  }
}

TEST(RunTimeDeath, CtrlBreakWithoutAHandlerEndsWith255) {
  EXPECT_EXIT(
      {
        RunTime rt;
        rt.InstallSignals();
        InstallAB(rt);
        std::raise(SIGINT);
        rt.ServiceInterrupts();
        rt.Halt(93);
      },
      testing::ExitedWithCode(255), "^B\\(255\\)A\\(255\\)$");
}

TEST(RunTimeDeath, CtrlBreakAfterTheExitProceduresKeepsTheExitCode) {
  // The platform holds the last screen in the final clean-up; a break ends the hold.
  EXPECT_EXIT(
      {
        RunTime rt;
        Chain::rt = &rt;
        rt.BeforeEnd() = [](int) {
          Chain::rt->CtrlBreak();
          std::fprintf(stderr, "still holding");
        };
        rt.RunError(204, reinterpret_cast<const void*>(&FailHere));
      },
      testing::ExitedWithCode(204), "^Runtime error 204 at [0-9A-F:]+\\.\n$");
}

volatile int gZero = 0;

// A real division by zero, as program code would do it; the sanitizer must let the
// hardware see it.
__attribute__((noinline, no_sanitize("integer-divide-by-zero"))) int Divide(int a) {
  return a / gZero;
}

TEST(RunTimeDeath, DivideByZeroIsRunTimeError200) {
  EXPECT_EXIT(
      {
        RunTime rt;
        rt.InstallSignals();
        InstallAB(rt);
        std::fprintf(stderr, "%d", Divide(1));
        rt.Halt(94);
      },
      testing::ExitedWithCode(200),
      "^B\\(200\\)A\\(200\\)Runtime error 200 at [0-9A-F]{4}:[0-9A-F]{4}\\.");
}

void DivideHandlerThatReturns() { std::fprintf(stderr, "int0 "); }

TEST(RunTimeDeath, DivideHandlerSeesTheFaultAndCannotResumeIt) {
  EXPECT_EXIT(
      {
        RunTime rt;
        rt.InstallSignals();
        rt.SetVector(pc::kIntDivide, DivideHandlerThatReturns);
        Chain::rt = &rt;
        Chain::savedA = nullptr;
        rt.ExitProc() = [] {
          // The error address is the faulting instruction, inside Divide.
          long d = Past(Chain::rt->ErrorAddr(), reinterpret_cast<const void*>(&Divide));
          std::fprintf(stderr, "%s", d >= 0 && d < kNear ? "inside" : "outside");
          Chain::rt->ClearErrorAddr();
        };
        std::fprintf(stderr, "%d", Divide(1));
      },
      testing::ExitedWithCode(200), "^int0 inside$");
}

TEST(RunTimeDeath, DivideErrorInsideAnExitProcedureStillEnds) {
  EXPECT_EXIT(
      {
        RunTime rt;
        rt.InstallSignals();
        Chain::rt = &rt;
        Chain::savedA = nullptr;
        rt.ExitProc() = [] { std::fprintf(stderr, "%d", Divide(2)); };
        rt.Halt(1);
      },
      testing::ExitedWithCode(200), "^Runtime error 200 at ");
}

TEST(RunTime, VectorTableSnapshotPutsEverythingBack) {
  RunTime rt;
  pc::InterruptFunc f = [] {};
  pc::InterruptFunc g = [] {};
  rt.SetVector(pc::kIntCtrlBreak, f);
  std::vector<unsigned char> snapshot(RunTime::kVectorTableBytes);
  rt.SaveVectors(snapshot.data());
  rt.SetVector(pc::kIntCtrlBreak, g);
  rt.SetVector(pc::kIntDivide, g);
  rt.SetVector(pc::kIntKeyboard, g);
  rt.LoadVectors(snapshot.data());
  EXPECT_EQ(rt.GetVector(pc::kIntCtrlBreak), f);
  EXPECT_EQ(rt.GetVector(pc::kIntDivide), nullptr);
  EXPECT_EQ(rt.GetVector(pc::kIntKeyboard), nullptr);
}

TEST(RunTime, PendingIoErrorKeepsTheFirstAndReadingClearsIt) {
  RunTime rt;
  EXPECT_EQ(rt.IOResult(), 0);
  rt.SetIOResult(101);
  rt.SetIOResult(2);
  EXPECT_EQ(rt.PeekIOResult(), 101);
  EXPECT_EQ(rt.IOResult(), 101);
  EXPECT_EQ(rt.IOResult(), 0);
}

TEST(RunTime, KeyboardPortsAndEndOfInterrupt) {
  RunTime rt;
  rt.KeyboardIrq(0x1E);  // the machine's own handler just returns
  EXPECT_EQ(rt.InPort(pc::kPortKbdData), 0x1E);
  uint8_t old = rt.InPort(pc::kPortKbdCtrl);
  rt.OutPort(pc::kPortKbdCtrl, old | 0x80);
  EXPECT_EQ(rt.InPort(pc::kPortKbdCtrl), old | 0x80);
  rt.OutPort(pc::kPortKbdCtrl, old);
  rt.OutPort(pc::kPortPic, 0x20);
  EXPECT_EQ(rt.State().endOfInterrupts, 1);
}

}  // namespace
