#pragma once
// Paged arrays: two-dimensional arrays of fixed-size elements kept in pages, each page a
// VMM block that may leave memory while it is not in use. One page at a time stays
// pinned for fast access.
#include <cstdint>
#include "services/lists.h"
#include "memory/vmm.h"

inline constexpr uint32_t kPagedArrayHeaderBytes = 26;
inline constexpr uint32_t kPagedArrayDescriptorBytes = 34;

struct PagedArray {
  List* pages = nullptr;         // one VmmHandle per page
  uint32_t columns = 0;
  uint32_t rows = 0;
  uint16_t perPage = 0;          // elements per page
  uint16_t elementSize = 0;
  uint16_t cachedPage = 0;       // the page pinned now, 0 = none
  void* cachedAddress = nullptr;
  VmmHandle cachedHandle = 0;
};

struct PagedArraysState {
  uint16_t PagedArrayPageSize = 51200;  // the largest page
};

PagedArraysState& PagedArrays();
// Nothing to start: the page size is the state's at load.
void PagedArraysStart();

// Pages are tagged "LArr", the last one "LArL"; each is one block. The header lives in the
// heap. a stays nullptr when the array cannot have all its pages.
void CreatePagedArray(PagedArray*& a, uint32_t rows, uint32_t columns, uint16_t elementSize);
void FreePagedArray(PagedArray*& a);
// Elements are numbered row by row from (1, 1); one past the array is run-time error 201.
// A page that cannot be reached reads as zeros and takes no writes.
void ReadPagedElement(PagedArray* a, uint32_t row, uint32_t column, void* element);
void WritePagedElement(PagedArray* a, uint32_t row, uint32_t column, const void* element);
uint32_t PagedArrayBytes(const PagedArray* a);
// Bytes of page p (from 1) of an array as created.
uint32_t PagedArrayPageBytes(const PagedArray* a, uint32_t page);
uint32_t PagedArrayPageCount(const PagedArray* a);
// The handle of page p (from 1); 0 when there is none.
VmmHandle PagedArrayPage(const PagedArray* a, uint32_t page);
