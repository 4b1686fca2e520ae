/*
 * Exercises arrays whose elements sit in memory-manager pages of at most 51200 bytes and are
 * reached by one-based row and column. The fixture boots a session in stages and sets the
 * placement policy between the start of the manager and that of the array unit. The tests then
 * write and read through small helpers and compare the outcome with the page descriptors and with
 * the array's cached page, which is the one it keeps pinned. The tests for a crowded heap fill it
 * first and release the filler at the end.
 */
#include "input/pagedarr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "input/mouse.h"
#include "memory/vmm.h"
#include "memory/xms.h"
#include "platform/machine.h"
#include "services/error.h"
#include "services/exitchain.h"
#include "services/files.h"
#include "support/sessiontest.h"

namespace fs = std::filesystem;

namespace {

class PagedArrayTest : public support::SessionTest {
 protected:
  void Start(std::size_t heapKb = 400, uint8_t policy = kPolicyMemXmsDisk) {
    support::SessionSetup setup;
    setup.heapKb = heapKb;
    setup.upTo = "Xms";
    Boot(setup);
    // Both switches have to be off before the later stages start, because an error or shortage
    // message would wait for a key that nobody presses.
    ErrorUnit().ShowReport = false;  // a range error ends the run without waiting for Enter
    Vmm().MsgOnMemError = false;
    StartUpTo("Vmm");
    Vmm().MemoryPolicy = policy;
    StartUpTo("PagedArrays");
  }
  static uint32_t Read32(PagedArray* a, uint32_t row, uint32_t column) {
    // The filler shows whether the read stored anything: an element that reads as zero was really
    // set to zero.
    uint32_t v = 0xDEADBEEF;
    ReadPagedElement(a, row, column, &v);
    return v;
  }
  static void Write32(PagedArray* a, uint32_t row, uint32_t column, uint32_t v) {
    WritePagedElement(a, row, column, &v);
  }
  static std::vector<uint32_t> PageSizes(const PagedArray* a) {
    std::vector<uint32_t> sizes;
    for (uint32_t p = 1; p <= PagedArrayPageCount(a); ++p) {
      // A page without a descriptor counts as size 0, so a lost page shows up in the comparison
      // instead of crashing it.
      const VmmDescriptor* d = DescriptorOf(PagedArrayPage(a, p));
      sizes.push_back(d ? d->size : 0);
    }
    return sizes;
  }
  static std::vector<std::string> PageTags(const PagedArray* a) {
    std::vector<std::string> tags;
    for (uint32_t p = 1; p <= PagedArrayPageCount(a); ++p)
      tags.emplace_back(DescriptorOf(PagedArrayPage(a, p))->Owner());
    return tags;
  }
};

TEST_F(PagedArrayTest, TheKeyRecordersArrayFitsOnePage) {
  Start();
  PagedArray* a = nullptr;
  CreatePagedArray(a, 1, 9000, 4);
  ASSERT_NE(a, nullptr);
  EXPECT_TRUE(M().heap.IsValid(a, sizeof(PagedArray)));
  // 51200 / 4 = 12800 elements a page; 9000 elements need 36000 bytes, so one shortened page is
  // enough.
  EXPECT_EQ(a->perPage, 12800);
  EXPECT_EQ(PageSizes(a), std::vector<uint32_t>{36000});
  // The last page is tagged LArL and the ones before it LArr; a single page is also the last.
  EXPECT_EQ(PageTags(a), std::vector<std::string>{"LArL"});
  // The product wraps at 32 bits, but the odd factor keeps the values distinct, so an element
  // stored in the wrong place is noticed.
  for (uint32_t c = 1; c <= 9000; ++c) Write32(a, 1, c, c * 2654435761u);
  for (uint32_t c = 1; c <= 9000; ++c) ASSERT_EQ(Read32(a, 1, c), c * 2654435761u) << c;
  // The range errors end a child process with code 201; the session here goes on.
  EXPECT_EXIT(Read32(a, 1, 9001), ::testing::ExitedWithCode(201), "");
  EXPECT_EXIT(Write32(a, 2, 1, 5), ::testing::ExitedWithCode(201), "");
}

TEST_F(PagedArrayTest, AnExactPageIsAWholePage) {
  Start();
  PagedArray* a = nullptr;
  CreatePagedArray(a, 1, 12800, 4);
  ASSERT_NE(a, nullptr);
  // 12800 * 4 = 51200 fills the page to its last byte, and no empty second page may follow.
  EXPECT_EQ(PageSizes(a), std::vector<uint32_t>{51200});
  EXPECT_EQ(PageTags(a), std::vector<std::string>{"LArL"});
  Write32(a, 1, 12800, 77);
  EXPECT_EQ(Read32(a, 1, 12800), 77u);
}

TEST_F(PagedArrayTest, ALongRowSpansPagesAndPageTwoStartsAfterTheFirst51200Bytes) {
  Start();
  PagedArray* a = nullptr;
  CreatePagedArray(a, 1, 30000, 4);
  ASSERT_NE(a, nullptr);
  // 30000 * 4 = 120000 bytes, which is 51200 + 51200 + 17600.
  EXPECT_EQ(PageSizes(a), (std::vector<uint32_t>{51200, 51200, 17600}));
  EXPECT_EQ(PageTags(a), (std::vector<std::string>{"LArr", "LArr", "LArL"}));
  for (uint32_t c = 1; c <= 30000; ++c) Write32(a, 1, c, c + 1000000);
  for (uint32_t c = 1; c <= 30000; ++c) ASSERT_EQ(Read32(a, 1, c), c + 1000000) << c;
  // The first element of page 2 lies at its start.
  UnpinVMM(a->cachedHandle);
  a->cachedPage = 0;
  a->cachedAddress = nullptr;
  void* p = nullptr;
  GetPtrVMM(PagedArrayPage(a, 2), p);
  ASSERT_NE(p, nullptr);
  uint32_t first;
  std::memcpy(&first, p, 4);
  EXPECT_EQ(first, 12801u + 1000000);
}

TEST_F(PagedArrayTest, RowsAndColumnsNumberRowByRow) {
  Start();
  PagedArray* a = nullptr;
  CreatePagedArray(a, 300, 100, 3);  // 17066 elements a page, 2 pages
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->perPage, 51200 / 3);
  // Elements are not split between pages: 17066 * 3 = 51198, so two bytes of the page size stay
  // unused and 38802 bytes remain for page 2.
  EXPECT_EQ(PageSizes(a), (std::vector<uint32_t>{51198, 90000 - 51198}));
  for (uint32_t r = 1; r <= 300; ++r)
    for (uint32_t c = 1; c <= 100; ++c) {
      // Row 300 is stored as 44, the same first byte as row 44.
      const uint8_t v[3] = {uint8_t(r), uint8_t(c), uint8_t(r ^ c)};
      WritePagedElement(a, r, c, v);
    }
  for (uint32_t r = 1; r <= 300; r += 7)
    for (uint32_t c = 1; c <= 100; c += 3) {
      uint8_t v[3];
      ReadPagedElement(a, r, c, v);
      ASSERT_EQ(v[0], uint8_t(r));
      ASSERT_EQ(v[1], uint8_t(c));
      ASSERT_EQ(v[2], uint8_t(r ^ c));
    }
}

TEST_F(PagedArrayTest, OnlyTheCachedPageIsPinned) {
  Start();
  PagedArray* a = nullptr;
  CreatePagedArray(a, 1, 30000, 4);
  Write32(a, 1, 1, 11);
  EXPECT_EQ(a->cachedPage, 1);
  EXPECT_FALSE(IsSwappable(PagedArrayPage(a, 1)));
  EXPECT_TRUE(IsSwappable(PagedArrayPage(a, 2)));
  // Column 12801 is the first element of page 2, so this write moves the pin there and releases
  // page 1.
  Write32(a, 1, 12801, 22);
  EXPECT_EQ(a->cachedPage, 2);
  EXPECT_TRUE(IsSwappable(PagedArrayPage(a, 1)));
  EXPECT_FALSE(IsSwappable(PagedArrayPage(a, 2)));
  // The others may leave memory at any time and come back intact.
  SwapOutAll();
  // The policy allows XMS as well as disk, so the test only asks that the page has left memory.
  EXPECT_NE(DescriptorOf(PagedArrayPage(a, 1))->state, kVmmMemory);
  EXPECT_EQ(DescriptorOf(PagedArrayPage(a, 2))->state, kVmmMemory);
  EXPECT_EQ(Read32(a, 1, 1), 11u);
  EXPECT_EQ(Read32(a, 1, 12801), 22u);
}

TEST_F(PagedArrayTest, PagesOnDiskWork) {
  Start(400, kPolicyDisk);
  PagedArray* a = nullptr;
  CreatePagedArray(a, 2, 15000, 4);
  ASSERT_EQ(PagedArrayPageCount(a), 3u);
  for (uint32_t p = 1; p <= 3; ++p) EXPECT_EQ(DescriptorOf(PagedArrayPage(a, p))->state, kVmmDisk);
  Write32(a, 2, 15000, 5);
  // Touching the first page last leaves it pinned, so the swap-out moves the page holding element
  // (2, 15000) and its value has to come back from disk.
  Write32(a, 1, 1, 6);
  SwapOutAll();
  EXPECT_EQ(Read32(a, 2, 15000), 5u);
  EXPECT_EQ(Read32(a, 1, 1), 6u);
}

TEST_F(PagedArrayTest, APageThatCannotBeReachedReadsZerosAndTakesNoWrites) {
  Start();
  PagedArray* a = nullptr;
  CreatePagedArray(a, 1, 30000, 4);
  // Working on page 2 first makes sure that page 1 is neither cached nor pinned when it is freed.
  Write32(a, 1, 12801, 99);
  // FreeVMM clears the handle it is given. Passing a copy leaves the array with the old handle,
  // which no longer has a block.
  VmmHandle lost = PagedArrayPage(a, 1);
  FreeVMM(lost);  // gone behind the array's back
  EXPECT_EQ(Read32(a, 1, 5), 0u);
  Write32(a, 1, 5, 123);
  EXPECT_EQ(Read32(a, 1, 5), 0u);
  EXPECT_EQ(a->cachedPage, 0);
  EXPECT_EQ(Read32(a, 1, 12801), 99u);
}

TEST_F(PagedArrayTest, APageInTheReserveIsUsedWithoutBeingCached) {
  Start(90, kPolicyDisk);
  PagedArray* a = nullptr;
  CreatePagedArray(a, 1, 7500, 4);  // one page of 30000 bytes, on disk
  ASSERT_NE(a, nullptr);
  Write32(a, 1, 7500, 42);
  // 90 KB less the reserve of 65520 leaves at most 26640 bytes, too few for the page, so loading
  // it borrows the reserve.
  ASSERT_EQ(DescriptorOf(PagedArrayPage(a, 1))->Address(), Vmm().reserve);
  // The manager refuses to pin a block in the reserve, so the array may not remember its address
  // and must ask again at the next access.
  EXPECT_EQ(a->cachedPage, 0);
  EXPECT_TRUE(IsSwappable(PagedArrayPage(a, 1)));
  EXPECT_EQ(Read32(a, 1, 7500), 42u);
}

// Takes heap past the memory manager until at most `left` bytes remain in one piece.
std::vector<std::pair<void*, std::size_t>> TakeHeap(pc::Heap& heap, std::size_t left) {
  std::vector<std::pair<void*, std::size_t>> taken;
  const pc::HeapErrorFunc hook = heap.HeapError();
  // With the hook in place a refused request would swap blocks out and change the state the test
  // is preparing.
  heap.HeapError() = nullptr;
  while (heap.MaxAvail() > left) {
    const std::size_t n = std::min<std::size_t>(heap.MaxAvail() - left, 65536);
    void* p = heap.GetMem(n);
    if (!p) break;
    // The fill pattern lets a test find out later whether something wrote outside its own block.
    std::memset(p, 0xA5, n);
    taken.push_back({p, n});
  }
  heap.HeapError() = hook;
  return taken;
}

TEST_F(PagedArrayTest, APageTheHeapCannotHoldInOnePieceGoesElsewhereWhole) {
  Start(64);  // too small for the reserve block
  ASSERT_EQ(Vmm().reserve, nullptr);
  // Room to use the page, but not beside the minimum reserve.
  auto taken = TakeHeap(M().heap, 38000);
  PagedArray* a = nullptr;
  CreatePagedArray(a, 1, 9000, 4);  // one page of 36000 bytes
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(PagedArrayPageCount(a), 1u);
  const VmmDescriptor* d = DescriptorOf(PagedArrayPage(a, 1));
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->size, 36000);
  // No successor and a single descriptor prove that the page was not split into a chain.
  EXPECT_EQ(d->next, 0);
  EXPECT_EQ(DescriptorCount(), 1);
  for (uint32_t c = 1; c <= 9000; ++c) Write32(a, 1, c, c * 40503u);
  for (uint32_t c = 1; c <= 9000; ++c) ASSERT_EQ(Read32(a, 1, c), c * 40503u) << c;
  // Nothing written past the page.
  for (auto& [p, n] : taken)
    for (std::size_t i = 0; i < n; ++i) ASSERT_EQ(static_cast<uint8_t*>(p)[i], 0xA5);
  FreePagedArray(a);
  for (auto& [p, n] : taken) M().heap.FreeMem(p, n);
}

TEST_F(PagedArrayTest, AnArrayThatCannotHaveEveryPageIsNotMade) {
  Start(400, kPolicyMemory);
  // Under the memory-only policy a page has nowhere else to go once the heap is full.
  auto taken = TakeHeap(M().heap, 2000);
  // Measured after the filling, so that an array given up halfway must return its record and list
  // as well.
  const std::size_t free = M().heap.MemAvail();
  PagedArray* a = nullptr;
  CreatePagedArray(a, 1, 30000, 4);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(DescriptorCount(), 0);
  EXPECT_EQ(M().heap.MemAvail(), free);
  for (auto& [p, n] : taken) M().heap.FreeMem(p, n);
}

TEST_F(PagedArrayTest, BytesAndFree) {
  Start();
  PagedArray* a = nullptr;
  CreatePagedArray(a, 1, 30000, 4);
  const uint32_t list = 28 + 3 * (4 + 14);
  // The list comes to 28 + 3 * 18 = 82, and the total to 26 + 82 + 2 * 51234 + 17634 = 120210.
  EXPECT_EQ(PagedArrayBytes(a), 26 + list + (51200 + 34) * 2 + (17600 + 34));
  const int32_t before = DescriptorCount();
  EXPECT_EQ(before, 3);
  // The read leaves page 1 cached and pinned, so the release has to cope with a pinned page.
  Read32(a, 1, 1);
  FreePagedArray(a);
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(DescriptorCount(), 0);
  PagedArray outside;
  PagedArray* bogus = &outside;
  FreePagedArray(bogus);  // not in the heap: left alone
  EXPECT_EQ(bogus, &outside);
}

}  // namespace
