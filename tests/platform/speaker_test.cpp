#include <gtest/gtest.h>

#include "machine_fixture.h"
#include "platform/speaker.h"

#include <vector>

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

TEST(SquareWave, HasTheToneFrequencyAndJoinsBuffers) {
  std::vector<int16_t> a(44100);
  double phase = 0;
  // One second in buffers of 441 samples, as the audio device asks for it.
  for (int i = 0; i < 100; ++i) Speaker::SquareWave(440, 44100, phase, a.data() + i * 441, 441);
  int rises = 0;
  for (std::size_t i = 1; i < a.size(); ++i) rises += a[i - 1] < 0 && a[i] > 0;
  EXPECT_NEAR(rises, 440, 1);
  int high = 0;
  for (int16_t v : a) high += v > 0;
  EXPECT_NEAR(high, 22050, 100);  // half the time up
}

TEST(SquareWave, NoToneIsSilence) {
  std::vector<int16_t> a(100, 7);
  double phase = 0.3;
  Speaker::SquareWave(0, 44100, phase, a.data(), 100);
  for (int16_t v : a) ASSERT_EQ(v, 0);
}

}  // namespace
}  // namespace pc::test
