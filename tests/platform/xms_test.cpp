/*
 * Tests extended memory blocks: allocating and freeing by handle, counting what is left, and
 * moving data. The calls return false on failure and leave the reason in LastError, so the tests
 * check both. Init takes the size in KB and must come first; 0 means there is no driver. A move
 * record holds length, source handle and offset, then destination handle and offset.
 */
#include "platform/xms.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

namespace {

using pc::Xms;
using pc::XmsMove;

// For handle 0 the offset field of a move is a plain memory address, passed as a 64-bit number.
uint64_t Addr(const void* p) { return reinterpret_cast<uintptr_t>(p); }

TEST(Xms, NoDriverFailsEverythingWithNotImplemented) {
  Xms x;
  x.Init(0);
  EXPECT_FALSE(x.Present());
  EXPECT_EQ(x.Version(), 0);
  // Starting at 1 shows that the failing calls write zeros.
  uint16_t largest = 1, total = 1, h = 1;
  EXPECT_FALSE(x.QueryFree(largest, total));
  EXPECT_EQ(largest, 0);
  EXPECT_EQ(total, 0);
  EXPECT_FALSE(x.Allocate(1, h));
  EXPECT_EQ(h, 0);
  EXPECT_EQ(x.LastError(), pc::kXmsNotImplemented);
}

TEST(Xms, QueryFreeFollowsAllocations) {
  Xms x;
  x.Init(16384);
  EXPECT_TRUE(x.Present());
  EXPECT_EQ(x.Version(), 0x0300);
  uint16_t largest, total, h1, h2;
  ASSERT_TRUE(x.QueryFree(largest, total));
  EXPECT_EQ(largest, 16384);
  EXPECT_EQ(total, 16384);
  ASSERT_TRUE(x.Allocate(1000, h1));
  ASSERT_TRUE(x.Allocate(384, h2));
  EXPECT_NE(h1, 0);
  EXPECT_NE(h1, h2);
  ASSERT_TRUE(x.QueryFree(largest, total));
  // 16384 - 1000 - 384 = 15000; freeing the first block brings it to 16000.
  EXPECT_EQ(total, 15000);
  ASSERT_TRUE(x.Free(h1));
  ASSERT_TRUE(x.QueryFree(largest, total));
  EXPECT_EQ(total, 16000);
  EXPECT_EQ(x.LastError(), pc::kXmsOk);
}

TEST(Xms, ErrorBytes) {
  Xms x;
  x.Init(64);
  uint16_t h, big;
  // Takes all 64 KB, so even 1 KB more must fail, and QueryFree reports having nothing free as an
  // error.
  ASSERT_TRUE(x.Allocate(64, big));
  EXPECT_FALSE(x.Allocate(1, h));
  EXPECT_EQ(x.LastError(), pc::kXmsNoMemory);
  uint16_t largest, total;
  EXPECT_FALSE(x.QueryFree(largest, total));
  EXPECT_EQ(x.LastError(), pc::kXmsNoMemory);
  // Only one handle has been given out, so the next number is not valid.
  EXPECT_FALSE(x.Free(big + 1));
  EXPECT_EQ(x.LastError(), pc::kXmsBadHandle);
  ASSERT_TRUE(x.Free(big));
  // A freed handle is not valid any more.
  EXPECT_FALSE(x.Free(big));
  EXPECT_EQ(x.LastError(), pc::kXmsBadHandle);
  uint8_t locks, freeHandles;
  uint16_t kb;
  EXPECT_FALSE(x.HandleInfo(big, locks, freeHandles, kb));
  EXPECT_EQ(x.LastError(), pc::kXmsBadHandle);
}

TEST(Xms, SixtyFourHandlesAndHandleInfoCountsTheRest) {
  Xms x;
  x.Init(16384);
  std::vector<uint16_t> hs;
  uint16_t h;
  for (int i = 0; i < 64; ++i) {
    // Blocks of 0 KB use up a handle but no memory. Only 3 KB are taken, so the 65th request can
    // fail only for lack of handles.
    ASSERT_TRUE(x.Allocate(i == 0 ? 3 : 0, h)) << i;
    hs.push_back(h);
  }
  EXPECT_FALSE(x.Allocate(1, h));
  EXPECT_EQ(x.LastError(), pc::kXmsNoHandles);
  // Values other than 0, so that the zeros expected below must have been written by the call.
  uint8_t locks = 9, freeHandles = 9;
  uint16_t kb = 0;
  ASSERT_TRUE(x.HandleInfo(hs[0], locks, freeHandles, kb));
  EXPECT_EQ(locks, 0);
  EXPECT_EQ(freeHandles, 0);
  EXPECT_EQ(kb, 3);
  ASSERT_TRUE(x.Free(hs[5]));
  ASSERT_TRUE(x.Free(hs[6]));
  ASSERT_TRUE(x.HandleInfo(hs[0], locks, freeHandles, kb));
  EXPECT_EQ(freeHandles, 2);
}

TEST(Xms, MoveBetweenMemoryAndBlocks) {
  Xms x;
  x.Init(1024);
  uint16_t a, b;
  ASSERT_TRUE(x.Allocate(1, a));
  ASSERT_TRUE(x.Allocate(1, b));
  std::vector<uint8_t> src(64), dst(64, 0);
  // The 64 bytes are all different, as 7 is odd, so data landing at a wrong offset would show.
  for (int i = 0; i < 64; ++i) src[i] = static_cast<uint8_t>(i * 7 + 1);
  ASSERT_TRUE(x.Move({64, 0, Addr(src.data()), a, 100}));     // memory -> XMS
  // 960 + 64 = 1024, exactly the end of the 1 KB block, which is still allowed.
  ASSERT_TRUE(x.Move({64, a, 100, b, 1024 - 64}));            // XMS -> XMS, up to the end
  ASSERT_TRUE(x.Move({64, b, 1024 - 64, 0, Addr(dst.data())}));  // XMS -> memory
  EXPECT_EQ(src, dst);
  // Memory to memory through the driver works too.
  std::vector<uint8_t> again(64, 0);
  ASSERT_TRUE(x.Move({64, 0, Addr(dst.data()), 0, Addr(again.data())}));
  EXPECT_EQ(again, src);
}

// Each record has one fault and must give the error for that fault. An offset of 2000 lies outside
// the 1024 bytes and is an offset error, while 1020 lies inside but 1020 + 8 does not, which is a
// length error.
TEST(Xms, MoveChecksItsRecord) {
  Xms x;
  x.Init(1024);
  uint16_t a;
  ASSERT_TRUE(x.Allocate(1, a));
  uint8_t buf[16] = {};
  struct Case {
    XmsMove m;
    uint8_t error;
  } cases[] = {
      {{7, 0, Addr(buf), a, 0}, pc::kXmsBadLength},           // odd
      {{8, 99, 0, a, 0}, pc::kXmsBadSrcHandle},
      {{8, 0, Addr(buf), 99, 0}, pc::kXmsBadDstHandle},
      {{8, a, 2000, 0, Addr(buf)}, pc::kXmsBadSrcOffset},
      {{8, 0, Addr(buf), a, 2000}, pc::kXmsBadDstOffset},
      {{8, 0, Addr(buf), a, 1020}, pc::kXmsBadLength},        // runs past the block
      {{8, 0, 0, a, 0}, pc::kXmsBadSrcOffset},                // no memory address
      {{8, a, 0, 0, 0}, pc::kXmsBadDstOffset},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(x.Move(c.m)) << int(c.error);
    EXPECT_EQ(x.LastError(), c.error);
  }
}

}  // namespace
