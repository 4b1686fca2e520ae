/*
 * Stores a two-dimensional array as a list of VMM blocks and copies single elements in and out.
 * CreatePagedArray allocates all the pages up front; reads and writes then go through
 * ElementAddress, which turns row and column into a page and a slot and loads that page. The page
 * last used is normally left pinned with its address remembered in the header, so neighbouring
 * elements skip the load.
 */
#include "input/pagedarr.h"

#include <cstring>
#include <new>

#include "input/inputpart.h"
#include "platform/machine.h"

PagedArraysState& PagedArrays() { return Current<InputPart>().pagedArrays; }

void PagedArraysStart() {}

namespace {

constexpr int kRangeError = 201;
// Multiplied in 64 bits because rows times columns alone can pass 32 bits, as 70000 by 70000 does.
uint64_t Total(const PagedArray* a) { return uint64_t(a->rows) * a->columns * a->elementSize; }
uint32_t FullPageBytes(const PagedArray* a) { return uint32_t(a->perPage) * a->elementSize; }

bool ValidHeader(const PagedArray* a) {
  return a && pc::PC().heap.IsValid(a, sizeof(PagedArray));
}

// The address of element n's bytes, or nullptr when its page cannot be reached.
uint8_t* ElementAddress(PagedArray* a, uint32_t row, uint32_t column) {
  // With 10 columns, row 3, column 4 is element 4 + 2 * 10 = 24.
  const int64_t n = int64_t(column) + (int64_t(row) - 1) * a->columns;
  if (n < 1 || n > int64_t(a->rows) * a->columns) pc::PC().runtime.RunError(kRangeError);
  // perPage stays 0 when the element size is 0, and the divisions below need a nonzero value.
  if (a->perPage == 0) return nullptr;
  const auto page = static_cast<uint32_t>((n + a->perPage - 1) / a->perPage);
  uint32_t slot = static_cast<uint32_t>(n % a->perPage);
  // Slots count from 1. With 100 elements per page, element 200 is on page 2 with remainder 0,
  // which means slot 100.
  if (slot == 0) slot = a->perPage;
  if (page > PagedArrayPageCount(a)) return nullptr;

  void* base = nullptr;
  // Pinning keeps the block from being swapped out, so the remembered address stays good. The
  // address is tested too, because a page whose load failed can be recorded with a null one and
  // must be tried again.
  if (page == a->cachedPage && a->cachedAddress) {
    base = a->cachedAddress;
  } else {
    // Unpinned before the next page is loaded, so that the load may swap this one out to make
    // room.
    if (a->cachedPage != 0) UnpinVMM(a->cachedHandle);
    a->cachedPage = 0;
    a->cachedAddress = nullptr;
    a->cachedHandle = 0;
    VmmHandle h = PagedArrayPage(a, page);
    // Loaded first, so that a page that comes back into the reserve block is seen there
    // and not held.
    GetPtrVMM(h, base);
    int16_t pinned = PinVMM(h);
    if (pinned == 0) {
      a->cachedPage = static_cast<uint16_t>(page);
      a->cachedAddress = base;
      a->cachedHandle = h;
    }
  }
  if (!base) return nullptr;
  return static_cast<uint8_t*>(base) + size_t(slot - 1) * a->elementSize;
}

}  // namespace

uint32_t PagedArrayPageCount(const PagedArray* a) {
  return a && a->pages ? static_cast<uint32_t>(a->pages->count) : 0;
}

VmmHandle PagedArrayPage(const PagedArray* a, uint32_t page) {
  if (page < 1 || page > PagedArrayPageCount(a)) return 0;
  const auto* h = static_cast<const VmmHandle*>(ListItem(a->pages, static_cast<int32_t>(page)));
  return h ? *h : 0;
}

uint32_t PagedArrayPageBytes(const PagedArray* a, uint32_t page) {
  const uint32_t count = PagedArrayPageCount(a);
  if (page < 1 || page > count) return 0;
  if (page < count) return FullPageBytes(a);
  return static_cast<uint32_t>(Total(a) - uint64_t(count - 1) * FullPageBytes(a));
}

void CreatePagedArray(PagedArray*& a, uint32_t rows, uint32_t columns, uint16_t elementSize) {
  a = nullptr;
  void* p = pc::PC().heap.GetMem(sizeof(PagedArray));
  if (!p) return;
  a = new (p) PagedArray();
  ListCreate(a->pages);
  if (!a->pages) {
    FreePagedArray(a);
    return;
  }
  a->rows = rows;
  a->columns = columns;
  a->elementSize = elementSize;
  if (elementSize == 0) return;  // nothing to store
  uint32_t perPage = PagedArrays().PagedArrayPageSize / elementSize;
  // An element larger than the page size gets a page to itself; its 16-bit size still fits one
  // block.
  if (perPage < 1) perPage = 1;
  a->perPage = static_cast<uint16_t>(perPage);

  const uint64_t total = Total(a);
  const uint32_t pageBytes = FullPageBytes(a);
  // Rounded up: 1200 elements of 100 bytes at 51200 bytes per page make 3 pages, the last holding
  // 17600 bytes.
  const uint64_t pages = (total + pageBytes - 1) / pageBytes;
  for (uint64_t i = 1; i <= pages; ++i) {
    // The last page holds the rest; a whole page when the total fills it exactly.
    const auto bytes = static_cast<uint16_t>(i < pages ? pageBytes : total - (pages - 1) * pageBytes);
    // A page is used as one piece of memory, so it is one block wherever the policy puts
    // it; an array that cannot have all its pages is not made at all.
    VmmHandle h = 0;
    AllocBlock(h, bytes, i < pages ? "LArr" : "LArL");
    // A block that did not get into the list would be missed by FreePagedArray, so it is freed
    // here; that also zeroes h and leads into the failure branch below.
    if (h != 0 && !ListAddCopy(a->pages, &h, sizeof h)) FreeBlock(h);
    if (h == 0) {
      FreePagedArray(a);
      return;
    }
  }
}

void FreePagedArray(PagedArray*& a) {
  if (!ValidHeader(a)) return;
  const uint32_t count = PagedArrayPageCount(a);
  for (uint32_t page = 1; page <= count; ++page) {
    // The pinned page needs no unpinning, since freeing does not look at the swappable flag.
    VmmHandle h = PagedArrayPage(a, page);
    FreeVMM(h);
  }
  ListDisposeAll(a->pages);
  a->~PagedArray();
  pc::PC().heap.FreeMem(a, sizeof(PagedArray));
  a = nullptr;
}

void ReadPagedElement(PagedArray* a, uint32_t row, uint32_t column, void* element) {
  if (!a) return;
  const uint8_t* src = ElementAddress(a, row, column);
  if (src)
    std::memcpy(element, src, a->elementSize);
  else
    std::memset(element, 0, a->elementSize);
}

void WritePagedElement(PagedArray* a, uint32_t row, uint32_t column, const void* element) {
  if (!a) return;
  uint8_t* dst = ElementAddress(a, row, column);
  // ElementAddress loads pages through the GetPtrVMM overload that marks them changed, so a later
  // swap-out to disk writes the new data.
  if (dst) std::memcpy(dst, element, a->elementSize);
}

uint32_t PagedArrayBytes(const PagedArray* a) {
  if (!a) return 0;
  const uint32_t count = PagedArrayPageCount(a);
  uint32_t bytes = kPagedArrayHeaderBytes + static_cast<uint32_t>(ListMemSize(a->pages));
  for (uint32_t p = 1; p <= count; ++p)
    bytes += PagedArrayPageBytes(a, p) + kPagedArrayDescriptorBytes;
  return bytes;
}
