#pragma once
// VMM: blocks of data under numbered handles that move between the conventional heap,
// XMS and swap files. It also guards the whole heap: a minimum of free heap, a reserve
// block for emergencies, guard bytes after its blocks, and the heap's out-of-memory hook.
#include <cstdint>
#include <string_view>

#include "services/lists.h"
#include "platform/heap.h"
#include "services/shortstr.h"

using VmmHandle = int32_t;

// Where a block is.
enum : uint8_t { kVmmNowhere = 0, kVmmMemory = 1, kVmmDisk = 3, kVmmXms = 4,
                 kVmmMemoryCol = 11, kVmmDiskCol = 13 };

// Placement policies.
enum : uint8_t { kPolicyMemory = 1, kPolicyMemDisk = 2, kPolicyDisk = 3, kPolicyXms = 4,
                 kPolicyMemXmsDisk = 9 };

// Status codes.
enum : int16_t { kVmmOk = 0, kVmmError = 1000, kVmmReadError = 1001, kVmmWriteError = 1002,
                 kVmmOpenError = 1003, kVmmFileSize = 1010, kVmmOutOfMemory = 1020,
                 kVmmNotStarted = 1021, kVmmNoBuffer = 1022, kVmmNoRecord = 1023,
                 kVmmNil = 1024, kVmmNoDirList = 1025, kVmmBadHandle = 1030,
                 kVmmBadState = 1031, kVmmBadPointer = 1032, kVmmSpoiltPointer = 1033,
                 kVmmGuardBytes = 1043, kVmmXmsError = 1050 };

inline constexpr uint32_t kVmmMaxBlock = 65520;   // larger data is a chain of pieces
inline constexpr uint32_t kVmmGuardLimit = 65518; // requests up to this size get guards
inline constexpr uint32_t kVmmMaxImage = 63000;   // largest image band kept in one block
inline constexpr uint8_t kVmmSwappable = 0x01;
inline constexpr uint8_t kVmmChanged = 0x02;  // handed out for writing since its disk copy
inline constexpr uint8_t kVmmMoving = 0x04;   // on its way to or from disk

// One record per block; created zero-filled with flags = swappable.
struct VmmDescriptor {
  uint8_t state = 0;
  uintptr_t location = 0;  // memory: address; XMS: handle; disk: directory index (from 1)
  uint16_t size = 0;       // without guard bytes
  VmmHandle handle = 0;    // also the name of its swap file
  VmmHandle next = 0;      // next piece of a chain, 0 = last
  uint32_t copy = 0;       // directory index of a valid disk copy, 0 = none
  uint32_t loads = 0;      // reads back from XMS or disk
  uint8_t flags = kVmmSwappable;
  char owner[4] = {};

  void* Address() const { return reinterpret_cast<void*>(location); }
  std::string_view Owner() const { return std::string_view(owner, 4); }
};

// Called after every swap-file operation: -1 nothing pending, 1 go on, 2 repeat the step,
// 0 abort (the program ends with VmmStatus as its run-time error).
using MemIOErrorFuncType = int (*)();

// The busy cursor while blocks go to or come from disk. The mouse unit lies above this one,
// so its start puts its hourglass here: begin shows it and returns the shape to put back.
struct VmmBusyCursor {
  uint8_t (*begin)() = nullptr;
  void (*end)(uint8_t previous) = nullptr;
};

struct VmmState {
  uint8_t MemoryPolicy = kPolicyMemXmsDisk;
  uint16_t MinReserve = 4096;
  int32_t ReservedMemory = 65520;
  bool HaltOnMemError = true;
  bool MsgOnMemError = true;
  int16_t VmmStatus = 0;
  MemIOErrorFuncType MemIOErrorFunc = nullptr;  // the VMM's own once started

  // Reserve block, taken at start with the ReservedMemory of that moment.
  void* reserve = nullptr;
  uint32_t reserveSize = 0;
  bool reserveInUse = false;

  bool started = false;
  List* descriptors = nullptr;  // items point at descriptors in the heap, which we own
  List* directories = nullptr;  // swap directories, index from 1
  uint32_t currentDir = 1;
  VmmHandle handleCounter = 0;                // last handle issued

  // Our own swap directory inside the temporary directory, removed at exit, so that two
  // programs running at once never touch each other's swap files.
  ShortString ownDir;
  bool ownDirMade = false;

  pc::HeapErrorFunc prevHeapError = nullptr;  // given back at exit
  bool inHeapHook = false;
  VmmBusyCursor busyCursor;  // none: swapping shows nothing
};

VmmState& Vmm();

// Unit start: hooks, reserve block, lists with the swap directory, exit hook.
void VmmStart();
// The exit hook: frees every block and its swap file unless the run ended by a VMM failure.
void VmmExitHook();
// The end of a session that did not end the program: what the exit hook does (nothing when
// it has run).
void VmmStop();
// The VMM's own I/O error hook.
int VmmMemIOErrorFunc();
// The heap's out-of-memory hook.
int VmmHeapError(std::size_t size);

// Largest free heap block, or ReservedMemory while the reserve is free and larger.
int32_t VmmAvail();

void GetMemVMM(void*& p, uint32_t size);
void FreeMemVMM(void*& p, uint32_t size);

void AllocBlock(VmmHandle& h, uint16_t size, std::string_view owner);
void AllocVMM(VmmHandle& h, uint32_t size, std::string_view owner);
void LoadVMM(VmmHandle h);
// The address for writing: the block counts as changed, so its disk copy is written anew.
void GetPtrVMM(VmmHandle h, void*& p);
// The address for reading only: a disk copy stays current.
void GetPtrVMM(VmmHandle h, const void*& p);
void SwapOutVMM(VmmHandle h);
void SwapOutAll();
void FreeBlock(VmmHandle& h);
void FreeVMM(VmmHandle& h);
int16_t PinVMM(VmmHandle h);
void UnpinVMM(VmmHandle h);
bool IsSwappable(VmmHandle h);
void LinkVMM(VmmHandle chain, VmmHandle other);
int16_t CheckVMM(VmmHandle h);
VmmDescriptor* DescriptorOf(VmmHandle h);
VmmHandle HandleAt(int32_t n);
int32_t DescriptorCount();
void OutOfMemory(int32_t missing);

// "12.mem" in the swap directory of that index.
ShortString SwapFileName(uint32_t dirIndex, VmmHandle h);
// Length of a swap file, -1 when it cannot be opened.
int64_t SwapFileLength(uint32_t dirIndex, VmmHandle h);

// Names of the memory types by code, for reports; empty past 13.
std::string_view VmmMemoryTypeName(int code);
