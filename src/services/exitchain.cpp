/*
 * Hooks a list of procedures into the run time's exit procedure and runs it from the back when the
 * program ends. The shared state from ExitChain() also keeps what the guards replaced, so that it
 * can be put back. ExitChainStart has to come before VectorSnapshotStart and PanicKeyStart, which
 * register their restore in the chain, while CtrlBreakStart links into the run time's slot
 * instead. The panic key bypasses the normal end: it empties the chain, restores the vectors and
 * exits through DOS.
 */
#include "services/exitchain.h"

#include "platform/machine.h"
#include "services/servicespart.h"

ExitChainState& ExitChain() { return Current<ServicesPart>().exitChain; }

namespace {

void* AsItem(ExitProcedure p) { return reinterpret_cast<void*>(p); }
ExitProcedure AsProc(void* item) { return reinterpret_cast<ExitProcedure>(item); }

}  // namespace

void ExitChainStart() {
  auto& st = ExitChain();
  auto& rt = pc::PC().runtime;
  ListCreate(st.chain);
  st.prevExitProc = rt.ExitProc();
  rt.ExitProc() = RunExitChain;
}

// The run time's exit procedures and vectors go with the machine; the chain's list is ours.
void ExitChainStop() {
  auto& st = ExitChain();
  if (st.chain != nullptr) ListDispose(st.chain);
}

void AddExitProc(ExitProcedure proc) {
  auto& st = ExitChain();
  if (proc == nullptr) return;
  // Size 0 marks the address as not owned, so the list does not try to free code.
  ListAdd(st.chain, AsItem(proc), 0);
}

void AddExitProcAt(ExitProcedure proc, int32_t position) {
  auto& st = ExitChain();
  if (proc == nullptr) return;
  const int32_t count = ListCount(st.chain);
  // With 3 procedures a position of 9 becomes 4, which appends; without this the list would refuse
  // it. Positions below 1 are still refused.
  if (position > count + 1) position = count + 1;
  ListInsert(st.chain, AsItem(proc), 0, position);
}

void DropExitChain() { ListClear(ExitChain().chain); }

int32_t ExitChainCount() { return ListCount(ExitChain().chain); }

void RunExitChain() {
  auto& st = ExitChain();
  auto& rt = pc::PC().runtime;
  // The run time goes on with the procedure that was there before us.
  rt.ExitProc() = st.prevExitProc;
  // Take the last item off before calling it: a procedure may register further ones.
  while (st.chain != nullptr && st.chain->count > 0) {
    const int32_t last = st.chain->count;
    ExitProcedure proc = AsProc(ListItem(st.chain, last));
    ListDelete(st.chain, last);
    if (proc != nullptr) proc();
  }
  if (st.chain != nullptr) ListDispose(st.chain);
  // Set again because a procedure called above may have hooked itself into the slot.
  rt.ExitProc() = st.prevExitProc;
}

void AcknowledgeKeyboard() {
  auto& rt = pc::PC().runtime;
  const uint8_t v = rt.InPort(pc::kPortKbdCtrl);
  rt.OutPort(pc::kPortKbdCtrl, static_cast<uint8_t>(v | 0x80));
  rt.OutPort(pc::kPortKbdCtrl, v);
  rt.OutPort(pc::kPortPic, 0x20);
}

namespace {

void CtrlBreakRestore() {
  auto& st = ExitChain();
  auto& rt = pc::PC().runtime;
  // Hands the slot back to the procedure found at the start, so the exit sequence can continue
  // with it: RunExitChain, if the chain was started first.
  rt.ExitProc() = st.breakPrevExitProc;
  if (st.breakInstalled) {
    rt.SetVector(pc::kIntCtrlBreak, st.prevBreak);
    st.breakInstalled = false;
  }
}

void PanicKeyRestore() {
  auto& st = ExitChain();
  if (!st.panicInstalled) return;
  pc::PC().runtime.SetVector(pc::kIntKeyboard, st.prevKeyboard);
  st.panicInstalled = false;
}

}  // namespace

void CtrlBreakHandler() {
  auto& st = ExitChain();
  ++st.breakCount;
  // With the limit at 9, eight presses are swallowed and the ninth ends the program.
  if (st.breakCount < st.breakLimit) return;
  AcknowledgeKeyboard();
  pc::PC().runtime.Halt(0);
}

void CtrlBreakStart() {
  auto& st = ExitChain();
  auto& rt = pc::PC().runtime;
  st.breakCount = 0;
  st.prevBreak = rt.GetVector(pc::kIntCtrlBreak);
  rt.SetVector(pc::kIntCtrlBreak, CtrlBreakHandler);
  st.breakInstalled = true;
  st.breakPrevExitProc = rt.ExitProc();
  rt.ExitProc() = CtrlBreakRestore;
}

void VectorSnapshotStart() {
  auto& st = ExitChain();
  auto& m = pc::PC();
  st.restoreVectors = true;
  const std::size_t size = pc::RunTime::kVectorTableBytes;
  void* block = m.heap.GetMem(size);
  if (block == nullptr) return;  // nothing saved, nothing restored
  m.runtime.SaveVectors(block);
  st.snapshot = block;
  st.snapshotSize = size;
  // Position 1 makes it run after the procedures behind it, such as PanicKeyRestore, so the whole
  // table is put back last.
  AddExitProcAt(RestoreVectorSnapshot, 1);
}

void RestoreVectorSnapshot() {
  auto& st = ExitChain();
  if (st.snapshot == nullptr) return;
  auto& m = pc::PC();
  if (st.restoreVectors) m.runtime.LoadVectors(st.snapshot);
  m.heap.FreeMem(st.snapshot, st.snapshotSize);
  // A null snapshot turns a later RestoreVectorSnapshot or VectorSnapshotStop into a no-op instead
  // of a second free.
  st.snapshot = nullptr;
  st.snapshotSize = 0;
}

void VectorSnapshotStop() {
  auto& st = ExitChain();
  if (st.snapshot == nullptr) return;
  pc::PC().heap.FreeMem(st.snapshot, st.snapshotSize);
  st.snapshot = nullptr;
  st.snapshotSize = 0;
}

void PanicKeyHandler() {
  auto& st = ExitChain();
  auto& m = pc::PC();
  const uint8_t scan = m.runtime.InPort(pc::kPortKbdData);
  const uint8_t flags = m.keyboard.ShiftFlags();
  // Extra shift bits do not matter: with the mask 0x08, flags of 0x0A still match.
  if ((flags & st.panicMask) == st.panicMask && scan == st.panicScan) {
    AcknowledgeKeyboard();
    st.restoreVectors = true;
    // Emptied before the exit so that no registered procedure runs; the vectors are then restored
    // by a direct call.
    DropExitChain();
    RestoreVectorSnapshot();
    m.dos.Exit(0);  // function 4Ch: nothing else runs
  }
  if (st.prevKeyboard != nullptr) st.prevKeyboard();
  else m.runtime.DefaultInterrupt(pc::kIntKeyboard);
}

void PanicKeyStart() {
  auto& st = ExitChain();
  auto& rt = pc::PC().runtime;
  st.prevKeyboard = rt.GetVector(pc::kIntKeyboard);
  rt.SetVector(pc::kIntKeyboard, PanicKeyHandler);
  st.panicInstalled = true;
  AddExitProc(PanicKeyRestore);
}
