/*
 * Exercises a first-fit heap over an arena of fixed size: Init sets the size, GetMem and FreeMem
 * carve and return blocks, and MemAvail, MaxAvail and the free list show what is left. The caller
 * passes the size again when freeing, so each FreeMem here repeats the size given to GetMem. When
 * no block fits, the hook in HeapError decides between a retry, a nil result and a run-time error.
 * The fatal outcomes need a run time attached and are checked in a child process by their exit
 * code.
 */
#include "platform/heap.h"

#include <gtest/gtest.h>

#include "platform/runtime.h"

namespace {

using pc::Heap;

TEST(Heap, StartsAsOneFreeBlock) {
  Heap h;
  h.Init(400 * 1024);
  EXPECT_EQ(h.Size(), 400u * 1024);
  EXPECT_EQ(h.MemAvail(), 400u * 1024);
  EXPECT_EQ(h.MaxAvail(), 400u * 1024);
}

TEST(Heap, AllocationsRoundToGranulesAndTakeFirstFit) {
  Heap h;
  h.Init(1024);
  // Sizes round up to a multiple of 8: 10 becomes 16 and 100 becomes 104.
  void* a = h.GetMem(10);  // 16 bytes
  void* b = h.GetMem(100);  // 104
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(static_cast<uint8_t*>(b) - static_cast<uint8_t*>(a), 16);
  EXPECT_EQ(h.MemAvail(), 1024u - 16 - 104);
  EXPECT_EQ(h.MaxAvail(), 1024u - 16 - 104);
  // The hole a leaves is the first that fits a small request.
  h.FreeMem(a, 10);
  EXPECT_EQ(h.GetMem(8), a);
}

TEST(Heap, FragmentationShowsInMaxAvailAndCoalescingUndoesIt) {
  Heap h;
  h.Init(800);
  void* p[8];
  // Seven blocks take 7 * 104 = 728 bytes and leave a tail of 72, too small for the eighth.
  for (auto& q : p) q = h.GetMem(100);  // 104 each, 832 > 800: the last one fails
  EXPECT_EQ(p[7], nullptr);
  EXPECT_EQ(h.MemAvail(), 800u - 7 * 104);
  // Free every other block: lots free, no large block.
  for (int i = 0; i < 7; i += 2) h.FreeMem(p[i], 100);
  EXPECT_EQ(h.MemAvail(), 800u - 3 * 104);
  // Blocks 0, 2, 4 and 6 are free. Block 6 touches the 72-byte tail, giving 176, while the others
  // stay at 104 between used neighbours, so 200 bytes fail although 488 are free.
  EXPECT_EQ(h.MaxAvail(), 104u + 72);  // the last block joined the tail
  EXPECT_EQ(h.GetMem(200), nullptr);
  // Freeing the ones between joins the neighbours on both sides.
  h.FreeMem(p[1], 100);
  EXPECT_EQ(h.MaxAvail(), 3u * 104);
  h.FreeMem(p[3], 100);
  h.FreeMem(p[5], 100);
  EXPECT_EQ(h.MemAvail(), 800u);
  EXPECT_EQ(h.MaxAvail(), 800u);
  EXPECT_EQ(h.State().freeList.size(), 1u);
}

// The range is measured against the end of the arena, not of the allocated block: a starts the 256
// bytes, so 256 fit and 257 do not. The address one past the end is refused even for zero bytes.
TEST(Heap, IsValidNeedsRoomForTheBytes) {
  Heap h;
  h.Init(256);
  auto* a = static_cast<uint8_t*>(h.GetMem(16));
  int outside = 0;
  EXPECT_TRUE(h.IsValid(a, 16));
  EXPECT_TRUE(h.IsValid(a, 256));
  EXPECT_FALSE(h.IsValid(a, 257));
  EXPECT_TRUE(h.IsValid(a + 255, 1));
  EXPECT_FALSE(h.IsValid(a + 256, 0));
  EXPECT_FALSE(h.IsValid(&outside, 1));
  EXPECT_FALSE(h.IsValid(nullptr, 0));
}

// A hook receives just the requested size, so it finds its heap and leaves its results in these
// statics. They outlive a test, hence each test resets what it counts.
struct HookLog {
  static inline Heap* heap = nullptr;
  static inline void* victim = nullptr;
  static inline int calls = 0;
  static inline std::size_t asked = 0;
};

int FreeVictimAndRetry(std::size_t size) {
  ++HookLog::calls;
  HookLog::asked = size;
  if (HookLog::victim) {
    HookLog::heap->FreeMem(HookLog::victim, 512);
    // Clearing the victim makes the next call answer nil instead of freeing the same block twice.
    HookLog::victim = nullptr;
    return pc::kHeapRetry;
  }
  return pc::kHeapNil;
}

TEST(Heap, ErrorHookCanFreeMemoryAndAskForARetry) {
  Heap h;
  h.Init(1024);
  HookLog::heap = &h;
  HookLog::calls = 0;
  HookLog::victim = h.GetMem(512);
  // Two blocks of 512 fill the heap, so the next request must go through the hook.
  ASSERT_NE(h.GetMem(512), nullptr);
  h.HeapError() = FreeVictimAndRetry;
  void* p = h.GetMem(300);
  EXPECT_NE(p, nullptr);
  EXPECT_EQ(HookLog::calls, 1);
  EXPECT_EQ(HookLog::asked, 300u);
  // Nothing left to free: the hook says nil and so does GetMem.
  EXPECT_EQ(h.GetMem(300), nullptr);
  EXPECT_EQ(HookLog::calls, 2);
}

int RetryWithoutFreeing(std::size_t) {
  ++HookLog::calls;
  return pc::kHeapRetry;
}

TEST(Heap, RetryThatFreesNothingGivesNilInsteadOfLoopingForEver) {
  Heap h;
  h.Init(64);
  HookLog::calls = 0;
  h.HeapError() = RetryWithoutFreeing;
  EXPECT_EQ(h.GetMem(128), nullptr);
  // One call proves that the heap noticed the retry had gained nothing and did not ask again.
  EXPECT_EQ(HookLog::calls, 1);
}

int Fail(std::size_t) { return pc::kHeapFail; }

TEST(HeapDeath, HookFailIsRunTimeError203) {
  EXPECT_EXIT(
      {
        pc::RunTime rt;
        Heap h;
        h.Init(64);
        h.AttachRunTime(&rt);
        h.HeapError() = Fail;
        h.GetMem(128);
      },
      testing::ExitedWithCode(203), "Runtime error 203 at ");
}

TEST(HeapDeath, FreeingWhatIsNotAllocatedIsRunTimeError204) {
  EXPECT_EXIT(
      {
        pc::RunTime rt;
        Heap h;
        h.Init(256);
        h.AttachRunTime(&rt);
        void* a = h.GetMem(64);
        h.FreeMem(a, 64);
        h.FreeMem(a, 64);
      },
      testing::ExitedWithCode(204), "Runtime error 204 at ");
  // A pointer that never came from the arena ends the same way as a second free.
  EXPECT_EXIT(
      {
        pc::RunTime rt;
        Heap h;
        h.Init(256);
        h.AttachRunTime(&rt);
        int local = 0;
        h.FreeMem(&local, 4);
      },
      testing::ExitedWithCode(204), "Runtime error 204 at ");
}

}  // namespace
