/*
 * Wraps the extended-memory driver behind calls that do nothing when no driver was found. XmsStart
 * must run first, because the other operations test the flag it sets before they touch the driver.
 * Results come back through reference parameters, and the driver's error byte is copied to the
 * error unit before control returns.
 */
#include "memory/xms.h"

#include "memory/memorypart.h"
#include "platform/machine.h"
#include "services/error.h"

XmsUnitState& XmsUnit() { return Current<MemoryPart>().xms; }

namespace {

pc::Xms& Driver() { return pc::PC().xms; }

// After every driver call the driver's error byte is kept for the error texts.
void KeepError() { ErrorUnit().XmsLastError = Driver().LastError(); }

}  // namespace

void XmsStart() {
  XmsUnitState& st = XmsUnit();
  // Resetting first means a repeated start without a driver keeps no values from the earlier one.
  st = XmsUnitState{};
  if (!Driver().Present()) return;
  st.present = true;
  st.entry = true;
  uint16_t v = Driver().Version();
  KeepError();
  st.version = v;
  st.revision = 0;  // the emulated driver answers only the version
  st.hmaExists = 0;
}

bool XmsPresent() { return XmsUnit().present; }

void XmsQueryFree(uint16_t& largestKb, uint16_t& totalKb) {
  largestKb = 0;
  totalKb = 0;
  if (!XmsPresent()) return;
  // A failed query may leave partial values, so both are cleared.
  if (!Driver().QueryFree(largestKb, totalKb)) largestKb = totalKb = 0;
  KeepError();
}

uint32_t XmsTotalFree() {
  uint16_t largest, total;
  XmsQueryFree(largest, total);
  // Cannot overflow: at most 65535 * 1024 = 67107840 bytes.
  return uint32_t(total) * 1024;
}

uint32_t XmsLargestFree() {
  uint16_t largest, total;
  XmsQueryFree(largest, total);
  return uint32_t(largest) * 1024;
}

bool XmsAlloc(uint16_t kb, uint16_t& handle) {
  handle = 0;
  if (!XmsPresent()) return false;
  bool ok = Driver().Allocate(kb, handle);
  KeepError();
  if (!ok) handle = 0;
  return ok;
}

bool XmsFree(uint16_t handle) {
  if (!XmsPresent()) return false;
  bool ok = Driver().Free(handle);
  KeepError();
  return ok;
}

bool XmsMove(uint32_t length, uint16_t srcHandle, uint64_t srcOffset, uint16_t dstHandle,
             uint64_t dstOffset) {
  if (!XmsPresent()) return false;
  pc::XmsMove m{};
  // Length 5 becomes 6, while 6 stays 6.
  m.length = length + (length & 1);  // the driver moves even lengths only
  m.srcHandle = srcHandle;
  m.srcOffset = srcOffset;
  m.dstHandle = dstHandle;
  m.dstOffset = dstOffset;
  bool ok = Driver().Move(m);
  KeepError();
  return ok;
}

bool MoveToXms(uint32_t length, const void* memory, uint16_t handle, uint32_t offset) {
  // The address travels as a 64-bit offset, so a full pointer fits.
  return XmsMove(length, 0, reinterpret_cast<uintptr_t>(memory), handle, offset);
}

bool MoveFromXms(uint32_t length, void* memory, uint16_t handle, uint32_t offset) {
  return XmsMove(length, handle, offset, 0, reinterpret_cast<uintptr_t>(memory));
}

bool XmsHandleInfo(uint16_t handle, uint8_t& locks, uint8_t& freeHandles, uint16_t& kb) {
  locks = freeHandles = 0;
  kb = 0;
  if (!XmsPresent()) return false;
  bool ok = Driver().HandleInfo(handle, locks, freeHandles, kb);
  KeepError();
  return ok;
}

uint8_t XmsFreeHandles() {
  uint16_t h;
  if (!XmsAlloc(1, h)) return 0;
  uint8_t locks, freeHandles;
  uint16_t kb;
  bool ok = XmsHandleInfo(h, locks, freeHandles, kb);
  // XmsFree stands first so that the probe block is released even when the query failed;
  // XmsLastError then reflects the release, not the query.
  if (!XmsFree(h) || !ok) return 0;
  return freeHandles;
}
