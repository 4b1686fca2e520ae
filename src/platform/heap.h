#pragma once
// The conventional heap: a bounded arena (OPORPLAN_HEAP_KB, default 400) so that
// shortage and swapping happen as on the PC.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pc {

class RunTime;

// Answer of the heap-error hook, as the run time knows them.
enum : int { kHeapFail = 0 /* run-time error 203 */, kHeapNil = 1, kHeapRetry = 2 };
using HeapErrorFunc = int (*)(std::size_t size);

struct HeapState {
  std::vector<uint8_t> arena;
  // Free blocks as (offset, size), ordered by offset, coalesced.
  std::vector<std::pair<std::size_t, std::size_t>> freeList;
  HeapErrorFunc heapError = nullptr;  // nullptr: fail with nil
  // Ends the program on run-time errors 203 (hook said fail) and 204 (bad FreeMem);
  // without one the process aborts.
  RunTime* runtime = nullptr;
};

class Heap {
 public:
  void Init(std::size_t bytes);
  // First fit, 8-byte granules; on failure calls the hook (retry, nil, or run-time error 203).
  void* GetMem(std::size_t size);
  // A pointer that is not the start of an allocated block of that size is run-time error
  // 204; nullptr is ignored.
  void FreeMem(void* p, std::size_t size);
  std::size_t MemAvail() const;   // total free bytes
  std::size_t MaxAvail() const;   // largest free block
  // The address lies inside the arena with room for n bytes.
  bool IsValid(const void* p, std::size_t n) const;
  HeapErrorFunc& HeapError() { return st_.heapError; }
  std::size_t Size() const { return st_.arena.size(); }
  HeapState& State() { return st_; }
  void AttachRunTime(RunTime* rt) { st_.runtime = rt; }
  // Bytes a request of size takes from the arena (the granule rounding).
  static std::size_t Rounded(std::size_t size) { return (size + 7) & ~std::size_t{7}; }

 private:
  HeapState st_;
};

}  // namespace pc
