// The heap, XMS, DOS and the run time as a fresh machine starts them.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>

#include "platform/machine.h"
#include "machine_fixture.h"

namespace {

using pc::PC;

class Wiring : public pc::test::MachineTest {};

TEST_F(Wiring, DevicesStartWithTheirDefaults) {
  EXPECT_EQ(M().heap.Size(), 400u * 1024);
  EXPECT_EQ(M().heap.MemAvail(), 400u * 1024);
  EXPECT_TRUE(M().xms.Present());
  // QueryFree returns its answers through these references, in kilobytes: 16384 is 16 MB.
  uint16_t largest = 0, total = 0;
  ASSERT_TRUE(M().xms.QueryFree(largest, total));
  EXPECT_EQ(total, 16384);
  EXPECT_EQ(M().dos.ProgramPath(), "P:\\OPORPLAN.EXE");
  EXPECT_EQ(M().runtime.ExitProc(), nullptr);
}

// The fixture calls Configure while booting, before the devices exist, so the sizes set here are
// the ones they start with.
class SmallMachine : public pc::test::MachineTest {
  void Configure(pc::MachineConfig& cfg) override {
    cfg.heapKb = 16;
    cfg.xmsKb = 0;
  }
};

TEST_F(SmallMachine, HeapAndXmsFollowTheConfiguration) {
  EXPECT_EQ(M().heap.MaxAvail(), 16u * 1024);
  EXPECT_FALSE(M().xms.Present());
}

// Exit code 11 shows that this handler ended the process rather than the signal's default action.
void ReportBreak() {
  std::fprintf(stderr, "break at %lld ms", static_cast<long long>(PC().clock.MonotonicMs()));
  PC().runtime.Terminate(11);
}

// The signal itself must not run the handler. "signalled" is printed after raise and before Poll,
// so the expected text proves that the break waited for the poll.
TEST_F(Wiring, SigintReachesTheCtrlBreakVectorAtTheNextKeyboardPoll) {
  EXPECT_EXIT(
      {
        M().runtime.SetVector(pc::kIntCtrlBreak, ReportBreak);
        std::raise(SIGINT);
        std::fprintf(stderr, "signalled ");
        M().keyboard.Poll();
      },
      testing::ExitedWithCode(11), "^signalled break at");
}

// A program that waits without polling the keyboard must be interruptible too, so Delay also
// delivers a pending break.
TEST_F(Wiring, SigintReachesTheCtrlBreakVectorInAWait) {
  EXPECT_EXIT(
      {
        M().runtime.SetVector(pc::kIntCtrlBreak, ReportBreak);
        std::raise(SIGINT);
        M().Delay(5);
      },
      testing::ExitedWithCode(11), "^break at");
}

int Refuse(std::size_t) { return pc::kHeapFail; }

// 20 KB cannot fit in the 16 KB heap, so the hook is asked and its refusal ends the program. No
// run time is attached by hand here, which shows that the machine connects its heap to its own.
TEST_F(SmallMachine, HeapThatCannotGiveIsRunTimeError203) {
  EXPECT_EXIT(
      {
        M().heap.HeapError() = Refuse;
        M().heap.GetMem(20 * 1024);
      },
      testing::ExitedWithCode(203), "Runtime error 203 at ");
}

// Volatile keeps the compiler from seeing the zero and working out or removing the division.
volatile int gZero = 0;
// The division has to happen at run time and reach the machine's own handling, so inlining and the
// sanitizer's check are turned off for this function.
__attribute__((noinline, no_sanitize("integer-divide-by-zero"))) int Divide(int a) {
  return a / gZero;
}

TEST_F(Wiring, DivideByZeroOnTheMachineIsRunTimeError200) {
  // The division takes place in the child process; the fprintf uses the result so that the call
  // cannot be dropped.
  EXPECT_EXIT(std::fprintf(stderr, "%d", Divide(3)), testing::ExitedWithCode(200),
              "Runtime error 200 at ");
}

// The panic key as its handler sees it: Alt held and the Pause byte on port 60h.
void PanicKey() {
  pc::Machine& m = PC();
  // Both conditions are needed: the port byte alone would also match Pause pressed without Alt.
  if ((m.keyboard.ShiftFlags() & pc::kAlt) && m.runtime.InPort(pc::kPortKbdData) == 0xE1)
    m.runtime.Terminate(0);
  std::fprintf(stderr, "passed on ");
}

// The first Pause comes without Alt and must print "passed on"; the second must end the process
// with code 0. Halt(1) is reached if it does not, and the different code fails the test. The
// pattern is anchored at both ends, so output from the exit procedure would fail it as well.
TEST_F(Wiring, AltPauseEndsAtOnceWithNothingRun) {
  EXPECT_EXIT(
      {
        M().runtime.ExitProc() = [] { std::fprintf(stderr, "exit procedure ran"); };
        M().runtime.SetVector(pc::kIntKeyboard, PanicKey);
        M().keyboard.HostPause();  // Pause alone
        M().keyboard.ShiftFlags() |= pc::kAlt;
        M().keyboard.HostPause();
        M().runtime.Halt(1);
      },
      testing::ExitedWithCode(0), "^passed on $");
}

// Text without a line end may still sit in a buffer when the program stops, so each way of ending
// has to flush it.
TEST_F(Wiring, EveryEndLetsThePartialConsoleLineOut) {
  struct Case {
    const char* text;
    // A plain function pointer, so the lambdas reach the machine through PC() rather than a
    // captured fixture.
    void (*end)();
    int code;
  } cases[] = {
      {"halted", [] { PC().runtime.Halt(3); }, 3},
      {"terminated", [] { PC().runtime.Terminate(4); }, 4},
      {"ended through DOS", [] { PC().dos.Exit(5); }, 5},
  };
  for (const auto& c : cases) {
    EXPECT_EXIT(
        {
          M().console.Write(c.text);  // no line end yet
          c.end();
        },
        testing::ExitedWithCode(c.code), "");
    // The text was written by the child and is looked up here in the parent, so it is found only
    // if it really left the child before its exit.
    EXPECT_NE(Output().find(c.text), std::string::npos) << c.text;
  }
}

}  // namespace
