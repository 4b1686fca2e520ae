/*
 * Hands out blocks of one arena, tracked by a list of free (offset, length) pairs. The list stays
 * sorted by offset with touching blocks merged, which the checks in FreeMem rely on. No size is
 * kept with a block, so the caller must give FreeMem the size it asked for. Init forgets all
 * earlier blocks.
 */
#include "platform/heap.h"

#include <algorithm>
#include <cstdlib>

#include "platform/runtime.h"

namespace pc {

namespace {

// Aborts when no run time is attached or RunError comes back.
[[noreturn]] void Fatal(HeapState& st, int code, const void* where) {
  if (st.runtime) st.runtime->RunError(code, where);
  std::abort();
}

}  // namespace

void Heap::Init(std::size_t bytes) {
  // Rounds down to a multiple of 8: 100 becomes 96.
  bytes &= ~std::size_t{7};
  st_.arena.assign(bytes, 0);
  st_.freeList.clear();
  if (bytes) st_.freeList.emplace_back(0, bytes);
}

// First fit: the lowest block that is large enough gives up its front, which keeps the list in
// order. When none fits, the heapError hook chooses between retry, nil and run-time error 203.
void* Heap::GetMem(std::size_t size) {
  if (size == 0) return nullptr;
  const std::size_t need = Rounded(size);
  for (;;) {
    for (auto it = st_.freeList.begin(); it != st_.freeList.end(); ++it) {
      if (it->second < need) continue;
      std::size_t off = it->first;
      if (it->second == need) {
        st_.freeList.erase(it);
      } else {
        it->first += need;
        it->second -= need;
      }
      return st_.arena.data() + off;
    }
    if (!st_.heapError) return nullptr;
    // A hook that asks for a retry without freeing anything would loop for ever.
    const std::size_t before = MemAvail();
    const std::size_t blocks = st_.freeList.size();
    switch (st_.heapError(size)) {
      case kHeapRetry:
        if (MemAvail() == before && st_.freeList.size() == blocks) return nullptr;
        continue;
      case kHeapNil:
        return nullptr;
      default:
        Fatal(st_, 203, __builtin_return_address(0));
    }
  }
}

void Heap::FreeMem(void* p, std::size_t size) {
  if (!p) return;
  const std::size_t len = Rounded(size);
  auto* b = static_cast<uint8_t*>(p);
  uint8_t* base = st_.arena.data();
  if (size == 0 || b < base || b + len > base + st_.arena.size() ||
      (b - base) % 8 != 0)
    Fatal(st_, 204, __builtin_return_address(0));
  const std::size_t off = static_cast<std::size_t>(b - base);
  // First free block at or after off; only it and its predecessor need checking, as the list is
  // sorted.
  auto next = std::lower_bound(st_.freeList.begin(), st_.freeList.end(),
                               std::pair<std::size_t, std::size_t>{off, 0});
  // Freeing memory that is already free is a bad pointer, as on the PC.
  if (next != st_.freeList.end() && next->first < off + len)
    Fatal(st_, 204, __builtin_return_address(0));
  if (next != st_.freeList.begin()) {
    auto prev = next - 1;
    if (prev->first + prev->second > off) Fatal(st_, 204, __builtin_return_address(0));
    // With (0,16) and (32,8) free, freeing 16 bytes at 16 gives (0,32), then (0,40).
    if (prev->first + prev->second == off) {
      prev->second += len;
      if (next != st_.freeList.end() && prev->first + prev->second == next->first) {
        prev->second += next->second;
        st_.freeList.erase(next);
      }
      return;
    }
  }
  if (next != st_.freeList.end() && off + len == next->first) {
    next->first = off;
    next->second += len;
    return;
  }
  st_.freeList.insert(next, {off, len});
}

std::size_t Heap::MemAvail() const {
  std::size_t total = 0;
  for (const auto& [off, len] : st_.freeList) total += len;
  return total;
}

std::size_t Heap::MaxAvail() const {
  std::size_t best = 0;
  for (const auto& [off, len] : st_.freeList) best = std::max(best, len);
  return best;
}

bool Heap::IsValid(const void* p, std::size_t n) const {
  if (!p || st_.arena.empty()) return false;
  auto* b = static_cast<const uint8_t*>(p);
  const uint8_t* base = st_.arena.data();
  const uint8_t* end = base + st_.arena.size();
  // Comparing n with the bytes left avoids overflow for a huge n; the arena's end fails even for n
  // = 0.
  return b >= base && b < end && n <= static_cast<std::size_t>(end - b);
}

}  // namespace pc
