#include <gtest/gtest.h>

#include "machine_fixture.h"
#include "platform/speaker.h"

namespace pc::test {
namespace {

using SpeakerTest = MachineTest;

TEST_F(SpeakerTest, LogsEveryToneWithItsTimeAndLength) {
  Speaker& s = M().speaker;
  M().Delay(10);
  s.Sound(200);
  M().Delay(200);
  s.Sound(300);  // a new tone ends the previous one
  M().Delay(100);
  s.NoSound();
  M().Delay(50);
  s.NoSound();  // silence twice changes nothing
  ASSERT_EQ(s.Log().size(), 2u);
  EXPECT_EQ(s.Log()[0].atMs, 10);
  EXPECT_EQ(s.Log()[0].hz, 200);
  EXPECT_EQ(s.Log()[0].ms, 200);
  EXPECT_EQ(s.Log()[1].atMs, 210);
  EXPECT_EQ(s.Log()[1].hz, 300);
  EXPECT_EQ(s.Log()[1].ms, 100);
  EXPECT_EQ(s.State().hz, 0);
  s.ClearLog();
  EXPECT_TRUE(s.Log().empty());
}

TEST_F(SpeakerTest, DelayAdvancesTheVirtualClockOnly) {
  const int64_t t0 = M().clock.MonotonicMs();
  M().Delay(1500);
  EXPECT_EQ(M().clock.MonotonicMs(), t0 + 1500);
  EXPECT_EQ(M().clock.Now().second, 1);
}

}  // namespace
}  // namespace pc::test
