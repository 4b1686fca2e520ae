/*
 * Runs the XMS calls against a machine whose driver state the tests can read directly. Each test
 * builds its own session of a chosen size, calls the interface, then compares the results with the
 * driver's blocks, handle limit and last error byte. Sizes are requested in KB, while free space
 * and moves are counted in bytes.
 */
#include "memory/xms.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "platform/machine.h"
#include "services/error.h"
#include "support/sessiontest.h"

namespace {

// A session with an XMS driver of that size (none for 0) and the XMS interface started.
struct XmsSession : support::SandboxSession {
  // The base class gets its setup before XmsStart runs, so the driver is already there, or absent,
  // when the interface starts. Setup is static because it is called before the object is built.
  explicit XmsSession(uint32_t xmsKb) : SandboxSession(support::TestName(), Setup(xmsKb)) {
    XmsStart();
  }
  static support::SessionSetup Setup(uint32_t xmsKb) {
    support::SessionSetup s;
    s.xmsKb = xmsKb;
    s.upTo = nullptr;
    return s;
  }
  pc::Machine* operator->() { return &session.M(); }
};

XmsSession NewMachine(uint32_t xmsKb) { return XmsSession(xmsKb); }

TEST(XmsUnit, DetectsTheDriverAndItsVersion) {
  auto m = NewMachine(4096);
  EXPECT_TRUE(XmsPresent());
  EXPECT_EQ(XmsUnit().version, m->xms.Version());
  EXPECT_EQ(XmsLargestFree(), 4096u * 1024);
  EXPECT_EQ(XmsTotalFree(), 4096u * 1024);
}

TEST(XmsUnit, WithoutADriverEverythingFailsAndCallsNothing) {
  auto m = NewMachine(0);
  EXPECT_FALSE(XmsPresent());
  EXPECT_EQ(XmsLargestFree(), 0u);
  EXPECT_EQ(XmsTotalFree(), 0u);
  // Starts nonzero so that the check below proves a failed XmsAlloc clears the handle.
  uint16_t h = 7;
  EXPECT_FALSE(XmsAlloc(1, h));
  EXPECT_EQ(h, 0);
  EXPECT_FALSE(XmsFree(1));
  std::array<uint8_t, 8> buf{};
  EXPECT_FALSE(MoveToXms(8, buf.data(), 1, 0));
  EXPECT_FALSE(MoveFromXms(8, buf.data(), 1, 0));
  uint8_t locks = 9, freeHandles = 9;
  uint16_t kb = 9;
  EXPECT_FALSE(XmsHandleInfo(1, locks, freeHandles, kb));
  EXPECT_EQ(freeHandles, 0);
  EXPECT_EQ(XmsFreeHandles(), 0);
  EXPECT_EQ(ErrorUnit().XmsLastError, 0);  // no driver call was made
}

TEST(XmsUnit, AnOddMoveMovesOneByteMore) {
  auto m = NewMachine(1024);
  uint16_t h = 0;
  ASSERT_TRUE(XmsAlloc(1, h));
  std::array<uint8_t, 8> src = {1, 2, 3, 4, 5, 6, 7, 8};
  // Seven bytes are rounded up to eight, so both buffers must have room for one byte more than the
  // count passed.
  ASSERT_TRUE(MoveToXms(7, src.data(), h, 0));
  std::array<uint8_t, 8> back{};
  ASSERT_TRUE(MoveFromXms(7, back.data(), h, 0));
  EXPECT_EQ(back, src);  // the eighth byte came along
  EXPECT_EQ(m->xms.State().blocks[h][7], 8);
}

TEST(XmsUnit, MovesBetweenBlocksAtOffsets) {
  auto m = NewMachine(1024);
  uint16_t a = 0, b = 0;
  ASSERT_TRUE(XmsAlloc(2, a));
  ASSERT_TRUE(XmsAlloc(1, b));
  std::array<uint8_t, 4> src = {9, 8, 7, 6};
  ASSERT_TRUE(MoveToXms(4, src.data(), a, 1500));
  ASSERT_TRUE(XmsMove(4, a, 1500, b, 10));
  std::array<uint8_t, 4> back{};
  ASSERT_TRUE(MoveFromXms(4, back.data(), b, 10));
  EXPECT_EQ(back, src);
  // The blocks take 2 + 1 KB, which leaves 1021 KB, or 1045504 bytes.
  EXPECT_EQ(XmsLargestFree(), (1024u - 3) * 1024);
}

TEST(XmsUnit, FailuresLeaveTheDriversErrorByte) {
  auto m = NewMachine(64);
  uint16_t h = 0;
  EXPECT_FALSE(XmsAlloc(65, h));
  EXPECT_EQ(h, 0);
  EXPECT_EQ(ErrorUnit().XmsLastError, pc::kXmsNoMemory);
  EXPECT_FALSE(XmsFree(1234));
  EXPECT_EQ(ErrorUnit().XmsLastError, pc::kXmsBadHandle);
  ASSERT_TRUE(XmsAlloc(1, h));
  // A successful call resets the error byte, which still held the bad handle code from the XmsFree
  // above.
  EXPECT_EQ(ErrorUnit().XmsLastError, 0);
  EXPECT_TRUE(XmsFree(h));
}

TEST(XmsUnit, HandleInfoAndFreeHandles) {
  auto m = NewMachine(1024);
  const int handles = m->xms.State().maxHandles;
  uint16_t h = 0;
  ASSERT_TRUE(XmsAlloc(3, h));
  uint8_t locks, freeHandles;
  uint16_t kb;
  ASSERT_TRUE(XmsHandleInfo(h, locks, freeHandles, kb));
  EXPECT_EQ(kb, 3);
  // One handle is held by h. XmsFreeHandles below reports one fewer, because its own temporary
  // handle counts as taken: with 32 handles, 31 here and 30 there.
  EXPECT_EQ(freeHandles, handles - 1);
  // Counting takes a handle for the moment, and gives it back.
  EXPECT_EQ(XmsFreeHandles(), handles - 2);
  EXPECT_EQ(m->xms.State().blocks.size(), 1u);
}

TEST(XmsUnit, NoFreeHandleCountsZero) {
  auto m = NewMachine(1024);
  const int handles = m->xms.State().maxHandles;
  for (int i = 0; i < handles; ++i) {
    uint16_t h = 0;
    ASSERT_TRUE(XmsAlloc(1, h));
  }
  // Counting needs a handle of its own, so with none left its allocation fails, the result is 0
  // and the driver's error remains readable.
  EXPECT_EQ(XmsFreeHandles(), 0);
  EXPECT_EQ(ErrorUnit().XmsLastError, pc::kXmsNoHandles);
}

}  // namespace
