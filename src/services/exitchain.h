#pragma once
// The exit chain: one list of parameterless procedures that runs once, however the program
// ends, from the last position back. Beside it the three guards of the program's end: the
// Ctrl-Break counter, the panic key (Alt+Pause) and the interrupt-vector snapshot.
#include <cstddef>
#include <cstdint>

#include "services/lists.h"
#include "platform/runtime.h"

using ExitProcedure = void (*)();

struct ExitChainState {
  // The chain; items are procedure addresses of size 0, the chain owns nothing.
  List* chain = nullptr;
  pc::ExitProcFunc prevExitProc = nullptr;  // the run time's exit procedure before ours

  // Ctrl-Break counter (interrupt 1Bh).
  uint16_t breakCount = 0;
  uint16_t breakLimit = 9;
  bool breakInstalled = false;
  pc::InterruptFunc prevBreak = nullptr;
  pc::ExitProcFunc breakPrevExitProc = nullptr;

  // Panic key (interrupt 9): all bits of the mask in the shift flags and the first byte
  // the keyboard sends for Pause.
  uint8_t panicMask = 0x08;
  uint8_t panicScan = 0xE1;
  bool panicInstalled = false;
  pc::InterruptFunc prevKeyboard = nullptr;

  // Vector snapshot: a heap copy of the whole table, put back at exit while the flag is set.
  void* snapshot = nullptr;
  std::size_t snapshotSize = 0;
  bool restoreVectors = true;
};

ExitChainState& ExitChain();

// Creates the chain and attaches it to the run time's exit sequence.
void ExitChainStart();
// The end of a session that did not end the program: the chain's list goes, nothing runs.
void ExitChainStop();
// Appends at the end: such procedures run in the reverse order of their registration,
// before every procedure placed at the front.
void AddExitProc(ExitProcedure proc);
// Inserts at the position (1 = front, runs last); positions past the end append.
void AddExitProcAt(ExitProcedure proc, int32_t position);
// Empties the chain without running anything.
void DropExitChain();
int32_t ExitChainCount();

// The run time's exit procedure that runs the chain; exposed for tests and the self-check.
void RunExitChain();

// Pulses bit 7 of port 61h so the keyboard sends again, then ends the interrupt (20h to
// port 20h): what a handler that ends the program does first.
void AcknowledgeKeyboard();

// Installs the Ctrl-Break counter; a run-time exit procedure puts the old handler back.
void CtrlBreakStart();
void CtrlBreakHandler();

// Takes the vector snapshot and registers its restore at the front of the chain.
void VectorSnapshotStart();
void RestoreVectorSnapshot();
// The end of a session that did not end the program: the copy goes, nothing is put back.
void VectorSnapshotStop();

// Installs the panic-key handler on interrupt 9; its restore goes at the end of the chain.
void PanicKeyStart();
void PanicKeyHandler();
