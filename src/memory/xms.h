#pragma once
// XMS interface: a thin layer over the extended-memory driver. Every operation is
// harmless without a driver: it calls nothing and reports failure or zero. After every
// driver call the driver's error byte is in the error unit's XmsLastError.
#include <cstdint>

struct XmsUnitState {
  bool present = false;
  bool entry = false;          // the driver's entry point was obtained
  uint16_t version = 0;
  uint16_t revision = 0;
  uint8_t hmaExists = 0;
};

XmsUnitState& XmsUnit();

// Detects the driver and asks its version; runs once at unit start.
void XmsStart();
bool XmsPresent();

// Largest free block and total free memory, in kilobytes.
void XmsQueryFree(uint16_t& largestKb, uint16_t& totalKb);
uint32_t XmsTotalFree();       // bytes
uint32_t XmsLargestFree();     // bytes; 0 without a driver

// Handle 0 on failure.
bool XmsAlloc(uint16_t kb, uint16_t& handle);
bool XmsFree(uint16_t handle);
// Handle 0 names conventional memory; its offset is then a memory address. Odd lengths
// are rounded up to even, so the caller's buffer must allow one byte more.
bool XmsMove(uint32_t length, uint16_t srcHandle, uint64_t srcOffset, uint16_t dstHandle,
             uint64_t dstOffset);
bool MoveToXms(uint32_t length, const void* memory, uint16_t handle, uint32_t offset);
bool MoveFromXms(uint32_t length, void* memory, uint16_t handle, uint32_t offset);
bool XmsHandleInfo(uint16_t handle, uint8_t& locks, uint8_t& freeHandles, uint16_t& kb);
// Free handles at this moment, counted by taking one; 0 when any step fails.
uint8_t XmsFreeHandles();
