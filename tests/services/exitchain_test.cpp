/*
 * Exercises the exit chain and the services that hook into the end of the program: the two
 * Ctrl-Break counters, the interrupt vector snapshot and the panic key. The chain behaves as a
 * list that is run from its end to its front, and a procedure is taken off as its turn comes. Exit
 * procedures have no parameters, so those of the tests report through the shared Trace, or through
 * output and files when they run in a child. ExitChainStart must come before registrations; the
 * fixture calls it for each test, and one test boots again to attach the chain itself.
 */
#include <string>
#include <vector>

#include "svc_fixture.h"

namespace {

using svctest::ServicesTest;
namespace fs = std::filesystem;

// What the chain's procedures did, in order.
std::vector<std::string>& Trace() {
  // A local static is built on first use and lives until the process ends, so plain functions can
  // reach it at any time; the fixture empties it between tests.
  static std::vector<std::string> t;
  return t;
}

// The registrations of the program's units, each procedure naming itself.
#define TRACE_PROC(name) \
  void name() { Trace().push_back(#name); }
// Each line defines a function that adds its own name to the trace, the name being made a string
// by the macro.
TRACE_PROC(ErrorDoneP)
TRACE_PROC(Mouse)
TRACE_PROC(VmmHook)
TRACE_PROC(Keyboard)
TRACE_PROC(TextBuffers)
TRACE_PROC(WinLists)
TRACE_PROC(WinsMan)
TRACE_PROC(HelpParser)
TRACE_PROC(HelpWindow)
TRACE_PROC(Snapshot)
TRACE_PROC(KeyboardVector)
TRACE_PROC(RestoreAtExit)
TRACE_PROC(SaveSettingsAtExit)
#undef TRACE_PROC

void RegisterLikeTheProgram() {
  // The order of these calls is what is tested. Position 1 is the front of the list, which runs
  // last; a plain AddExitProc adds at the end, which runs first.
  AddExitProcAt(ErrorDoneP, 1);
  AddExitProc(Mouse);
  AddExitProcAt(VmmHook, 1);
  AddExitProc(Keyboard);
  AddExitProc(TextBuffers);
  AddExitProc(WinLists);
  AddExitProc(WinsMan);
  AddExitProc(HelpParser);
  AddExitProc(HelpWindow);
  AddExitProcAt(Snapshot, 1);
  AddExitProc(KeyboardVector);
  AddExitProcAt(RestoreAtExit, 1);
  AddExitProc(SaveSettingsAtExit);
}

// Follows from the registrations: the plain ones run newest first, SaveSettingsAtExit down to
// Mouse, and then those put at position 1 run oldest first, ErrorDoneP up to RestoreAtExit. Change
// both lists together.
const std::vector<std::string> kProgramOrder = {
    "SaveSettingsAtExit", "KeyboardVector", "HelpWindow", "HelpParser", "WinsMan",
    "WinLists",           "TextBuffers",    "Keyboard",   "Mouse",      "ErrorDoneP",
    "VmmHook",            "Snapshot",       "RestoreAtExit"};

std::string Joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += x + "\n";
  return s;
}

// The trace of a child lives in the child's memory, so it is printed for the parent to compare
// with Joined.
void PrintTrace() {
  std::fputs(Joined(Trace()).c_str(), stdout);
}

class ExitChainTest : public ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    // The trace outlives a single test and would otherwise start with the names of the one before.
    Trace().clear();
    ExitChainStart();
  }
};

TEST_F(ExitChainTest, RunsTheProgramsRegistrationsInTheirFixedOrder) {
  RegisterLikeTheProgram();
  EXPECT_EQ(ExitChainCount(), 13);
  RunExitChain();
  EXPECT_EQ(Trace(), kProgramOrder);
  EXPECT_EQ(ExitChainCount(), 0);
}

TEST_F(ExitChainTest, HaltRunsTheChainOnceInAChild) {
  auto r = RunChild([] {
    RegisterLikeTheProgram();
    // The last procedure to run prints what ran before it and itself.
    AddExitProcAt(PrintTrace, 1);
    pc::PC().runtime.Halt(3);
  });
  EXPECT_EQ(r.exitCode, 3);
  EXPECT_EQ(r.out, Joined(kProgramOrder));
}

TEST_F(ExitChainTest, ALaterFrontProcedureRunsLater) {
  // The list grows to VmmHook, then Snapshot, VmmHook, then Snapshot, VmmHook, Mouse; read from
  // the end this gives the order expected below.
  AddExitProcAt(VmmHook, 1);
  AddExitProcAt(Snapshot, 1);
  AddExitProc(Mouse);
  RunExitChain();
  EXPECT_EQ(Trace(), (std::vector<std::string>{"Mouse", "VmmHook", "Snapshot"}));
}

void RegistersMore() {
  Trace().push_back("RegistersMore");
  // When this runs, only ErrorDoneP is left. The two calls make the list RestoreAtExit,
  // ErrorDoneP, HelpWindow, so HelpWindow is next and RestoreAtExit last. The chain must therefore
  // look at its list again after each procedure and not walk a copy.
  AddExitProc(HelpWindow);
  AddExitProcAt(RestoreAtExit, 1);
}

TEST_F(ExitChainTest, AProcedureMayRegisterFurtherOnesThatRunInTurn) {
  AddExitProcAt(ErrorDoneP, 1);
  AddExitProc(RegistersMore);
  RunExitChain();
  EXPECT_EQ(Trace(), (std::vector<std::string>{"RegistersMore", "HelpWindow", "ErrorDoneP", "RestoreAtExit"}));
}

TEST_F(ExitChainTest, DropRemovesWithoutRunning) {
  RegisterLikeTheProgram();
  DropExitChain();
  EXPECT_EQ(ExitChainCount(), 0);
  RunExitChain();
  EXPECT_TRUE(Trace().empty());
}

void Earlier() { Trace().push_back("Earlier"); }

TEST_F(ExitChainTest, AttachesToTheRunTimesSequenceAndPutsThePreviousBack) {
  // Boots again because the set-up has already attached the chain, and Earlier must be in ExitProc
  // before ExitChainStart saves it.
  Boot(ServicesSetup());  // the chain not started yet
  auto& rt = M().runtime;
  rt.ExitProc() = Earlier;
  ExitChainStart();
  EXPECT_EQ(rt.ExitProc(), &RunExitChain);
  AddExitProc(Mouse);
  RunExitChain();
  // The chain only puts the previous procedure back and does not call it, as the trace shows;
  // calling it is left to the run time, which goes on with whatever ExitProc holds.
  EXPECT_EQ(rt.ExitProc(), &Earlier);
  EXPECT_EQ(Trace(), std::vector<std::string>{"Mouse"});
}

// ---------------------------------------------------------------------------------------
// Ctrl-Break counter

TEST_F(ExitChainTest, EightCtrlBreaksKeepRunningTheNinthEndsNormally) {
  auto r = RunChild([] {
    ErrorStart();
    // Comes after ErrorStart, so this counter's handler is the one in the vector when the presses
    // arrive.
    CtrlBreakStart();
    auto& kbd = pc::PC().keyboard;
    kbd.ShiftFlags() |= pc::kCtrl;  // Ctrl+Pause, as the keyboard delivers it
    for (int i = 0; i < 8; ++i) kbd.HostPause();
    std::fputs("still running\n", stdout);
    // Flushed before the press that ends the program, so the line does not depend on buffers being
    // written on the way out.
    std::fflush(stdout);
    kbd.HostPause();
    std::fputs("after the ninth\n", stdout);
  });
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("still running\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("after the ninth"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Программа завершена нормально. Код завершения : 0."), std::string::npos) << r.out;
}

TEST_F(ExitChainTest, CtrlBreakCounterCountsAndItsRestoreGivesTheOldHandlerBack) {
  auto& rt = M().runtime;
  rt.SetVector(pc::kIntCtrlBreak, Earlier);
  CtrlBreakStart();
  EXPECT_EQ(rt.GetVector(pc::kIntCtrlBreak), &CtrlBreakHandler);
  // Eight presses are the most that can be raised here; the ninth would end the test process.
  for (int i = 0; i < 8; ++i) rt.Raise(pc::kIntCtrlBreak);
  EXPECT_EQ(ExitChain().breakCount, 8);
  EXPECT_TRUE(Trace().empty());  // the old handler is not chained
  // The run time's sequence: the counter's restore first, then the chain.
  EXPECT_NE(rt.ExitProc(), &RunExitChain);
  // Does by hand what the run time does at the end: calls the procedure in ExitProc, which
  // restores the vector and leaves the next one, the chain, in its place.
  rt.ExitProc()();
  EXPECT_EQ(rt.GetVector(pc::kIntCtrlBreak), &Earlier);
  EXPECT_EQ(rt.ExitProc(), &RunExitChain);
}

TEST_F(ExitChainTest, TheErrorUnitsCounterBeepsOnEveryPress) {
  ErrorStart();
  // Empties the speaker's record, so its size equals the number of presses.
  M().speaker.ClearLog();
  for (int i = 0; i < 3; ++i) M().runtime.Raise(pc::kIntCtrlBreak);
  EXPECT_EQ(ErrorUnit().breakCount, 3);
  ASSERT_EQ(M().speaker.Log().size(), 3u);
  for (const auto& tone : M().speaker.Log()) {
    EXPECT_EQ(tone.hz, 360);
    EXPECT_EQ(tone.ms, 90);
  }
}

TEST_F(ExitChainTest, TheErrorUnitsCounterEndsTheProgramAtTheNinthPress) {
  auto r = RunChild([] {
    ErrorStart();
    // CtrlBreakStart is not called, so it is the error unit's own counter that reaches its limit,
    // with the same ninth press and the same normal end.
    for (int i = 0; i < 9; ++i) pc::PC().runtime.Raise(pc::kIntCtrlBreak);
    std::fputs("after the ninth\n", stdout);
  });
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_NE(r.out.find("Программа завершена нормально. Код завершения : 0."), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find("after the ninth"), std::string::npos);
}

// ---------------------------------------------------------------------------------------
// Vector snapshot and panic key

void Other() {}

TEST_F(ExitChainTest, SnapshotPutsTheWholeTableBackAndFreesItsCopy) {
  auto& rt = M().runtime;
  rt.SetVector(0x21, Earlier);
  const std::size_t before = M().heap.MemAvail();
  VectorSnapshotStart();
  const std::size_t taken = M().heap.MemAvail();
  // Compared as a bound, not exactly: the heap may give more than the bare table size, and the
  // registration of the restore may take memory as well.
  EXPECT_LE(taken + pc::RunTime::kVectorTableBytes, before);
  rt.SetVector(0x21, Other);
  // This vector is empty when the snapshot is taken, so it must become empty again: the whole
  // table is put back, not just entries that had a handler.
  rt.SetVector(0x60, Other);
  RunExitChain();
  EXPECT_EQ(rt.GetVector(0x21), &Earlier);
  EXPECT_EQ(rt.GetVector(0x60), nullptr);
  EXPECT_EQ(ExitChain().snapshot, nullptr);
  EXPECT_GE(M().heap.MemAvail(), taken + pc::RunTime::kVectorTableBytes);
}

TEST_F(ExitChainTest, SnapshotWithoutHeapSavesAndRestoresNothing) {
  auto& rt = M().runtime;
  std::vector<void*> taken;
  while (void* p = M().heap.GetMem(512)) taken.push_back(p);
  while (void* p = M().heap.GetMem(8)) taken.push_back(p);
  VectorSnapshotStart();
  EXPECT_EQ(ExitChain().snapshot, nullptr);
  // Without a copy no restore is registered, since it would have nothing to write back; the
  // changed vector then stays as it is.
  EXPECT_EQ(ExitChainCount(), 0);
  rt.SetVector(0x21, Other);
  RunExitChain();
  EXPECT_EQ(rt.GetVector(0x21), &Other);
}

int g_keyboardCalls = 0;
// A handler takes no arguments, so the calls are counted in a global that the test resets.
void CountingKeyboard() { ++g_keyboardCalls; }

TEST_F(ExitChainTest, OtherKeysReachThePreviousKeyboardHandler) {
  auto& rt = M().runtime;
  g_keyboardCalls = 0;
  rt.SetVector(pc::kIntKeyboard, CountingKeyboard);
  PanicKeyStart();
  EXPECT_EQ(rt.GetVector(pc::kIntKeyboard), &PanicKeyHandler);
  // Each call lacks one part of the combination: first the Pause code without Alt, then Alt with
  // another key, then Ctrl and Alt with another key. All three must be passed on. The cast is
  // needed because ~ widens the flag to int.
  M().keyboard.ShiftFlags() &= static_cast<uint8_t>(~pc::kAlt);
  rt.KeyboardIrq(0xE1);  // Pause without Alt
  M().keyboard.ShiftFlags() |= pc::kAlt;
  rt.KeyboardIrq(0x2D);  // Alt-X
  M().keyboard.ShiftFlags() |= pc::kCtrl;
  rt.KeyboardIrq(0x1D);
  EXPECT_EQ(g_keyboardCalls, 3);
  // Its restore, at the end of the chain, puts the previous handler back.
  RunExitChain();
  EXPECT_EQ(rt.GetVector(pc::kIntKeyboard), &CountingKeyboard);
}

void PrintsAndMarks() {
  // Leaves two marks, one in the output and one on the disk, so that a run is noticed even if the
  // output is lost when the process stops abruptly.
  std::fputs("exit procedure ran\n", stdout);
  CreateEmptyFile("P:\\RAN.TXT");
}

TEST_F(ExitChainTest, PanicKeyEndsAtOnceRunningAndPrintingNothing) {
  auto r = RunChild([] {
    auto& m = pc::PC();
    ErrorStart();
    AddExitProc(PrintsAndMarks);
    // Registered at both ends of the chain, so that running even its first or last procedure would
    // show.
    AddExitProcAt(PrintsAndMarks, 1);
    VectorSnapshotStart();
    PanicKeyStart();
    CtrlBreakStart();
    // A code set beforehand, so that the 0 seen by the parent must come from the panic key.
    m.runtime.ExitCode() = 7;
    // Num Lock is on as well, to show that the handler tests for the Alt bit and does not compare
    // the whole flag byte.
    m.keyboard.ShiftFlags() |= pc::kAlt | pc::kNumLock;
    m.keyboard.HostPause();  // Alt+Pause
    std::fputs("after the panic key\n", stdout);
  });
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(fs::is_empty(dir_ / "prog"));  // no marker, no log
}

}  // namespace
