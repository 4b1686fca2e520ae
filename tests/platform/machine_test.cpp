/*
 * Checks how a machine gets its configuration and how long it counts as the current one. The
 * environment tests change process-wide variables, call Machine::FromEnvironment and compare the
 * resulting settings or error, while their fixture restores the variables afterwards. The lifetime
 * tests use a booted session and contrast its machine, which PC() returns, with a second one built
 * directly.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>

#include "machine_fixture.h"
#include "platform/machine.h"

namespace pc::test {
namespace {

// Sets environment variables for one test and puts the old values back.
class EnvTest : public ::testing::Test {
 protected:
  // Saves the present value before overwriting it. A name may be set several times in one test,
  // and each call adds its own entry.
  void Set(const char* name, const char* value) {
    const char* old = std::getenv(name);
    saved_.push_back({name, old ? std::string(old) : std::string(), old != nullptr});
    setenv(name, value, 1);
  }
  // Goes through Set so that the old value is saved before the variable is removed.
  void Unset(const char* name) {
    Set(name, "");
    unsetenv(name);
  }
  void TearDown() override {
    // Backwards, so that the oldest entry for a name is applied last. If a variable held A and was
    // set to B and then C, the entries are A and B; restoring B and then A ends at the true
    // original.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
      if (it->had) setenv(it->name.c_str(), it->value.c_str(), 1);
      else unsetenv(it->name.c_str());
    }
  }
  struct Saved {
    std::string name, value;
    // Tells a variable that was absent from one that was empty, as the two are restored
    // differently.
    bool had;
  };
  std::vector<Saved> saved_;
};

TEST_F(EnvTest, TheEnvironmentConfiguresTheMachine) {
  Set("OPORPLAN_VIDEO", "headless");
  Set("OPORPLAN_CLOCK", "2027-01-02T03:04:05.06");
  Set("OPORPLAN_MOUSE", "none");
  Set("OPORPLAN_HEAP_KB", "123");
  Set("OPORPLAN_XMS_KB", "0");
  Set("OPORPLAN_INPUT", "in.txt");
  Set("OPORPLAN_SHOTS", "shots");
  const EnvironmentConfig env = Machine::FromEnvironment("oporplan");
  ASSERT_FALSE(env.error) << env.error.message;
  const MachineConfig& c = env.cfg;
  EXPECT_TRUE(c.headless);
  EXPECT_TRUE(c.virtualClock);
  EXPECT_EQ(c.clockStart.year, 2027);
  // The fraction is read as hundredths of a second, so ".06" gives 6.
  EXPECT_EQ(c.clockStart.hundredths, 6);
  EXPECT_FALSE(c.mouse);
  EXPECT_EQ(c.heapKb, 123u);
  EXPECT_EQ(c.xmsKb, 0u);
  EXPECT_EQ(c.inputScript, "in.txt");
  EXPECT_EQ(c.shotsDir, "shots");
  EXPECT_FALSE(c.programDir.empty());
}

TEST_F(EnvTest, DefaultsAreAWindowAndTheRealClock) {
  for (const char* n : {"OPORPLAN_VIDEO", "OPORPLAN_CLOCK", "OPORPLAN_MOUSE", "OPORPLAN_HEAP_KB",
                        "OPORPLAN_XMS_KB", "OPORPLAN_INPUT", "OPORPLAN_SHOTS"})
    Set(n, "");
  const EnvironmentConfig env = Machine::FromEnvironment("oporplan");
  ASSERT_FALSE(env.error) << env.error.message;
  const MachineConfig& c = env.cfg;
  EXPECT_FALSE(c.headless);
  EXPECT_FALSE(c.virtualClock);
  EXPECT_TRUE(c.mouse);
  EXPECT_EQ(c.heapKb, 400u);
  EXPECT_EQ(c.xmsKb, 16384u);
}

// A number must be valid as a whole: "12k" is refused for its trailing letter and "-1" for its
// sign. The message quotes the name and value as given, so the user can see which setting to
// change.
TEST_F(EnvTest, AValueThatCannotBeReadIsAMessageAndCode2) {
  struct Bad {
    const char* name;
    const char* value;
  };
  for (Bad b : {Bad{"OPORPLAN_VIDEO", "vga"}, Bad{"OPORPLAN_CLOCK", "tomorrow"},
                Bad{"OPORPLAN_MOUSE", "yes"}, Bad{"OPORPLAN_HEAP_KB", "12k"},
                Bad{"OPORPLAN_XMS_KB", "-1"}}) {
    Set(b.name, b.value);
    const EnvironmentConfig env = Machine::FromEnvironment("oporplan");
    EXPECT_EQ(env.error.exitCode, 2) << b.name;
    EXPECT_EQ(env.error.message,
              std::string("oporplan: ") + b.name + "=" + b.value + " is not a valid setting");
    Set(b.name, "");
  }
}

TEST_F(EnvTest, NoDisplayMeansAMessageAndCode1) {
  MachineConfig cfg;
  cfg.headless = false;
  // With both display variables gone and SDL held to its X11 driver, opening a window fails even
  // on a desktop.
  Unset("DISPLAY");
  Unset("WAYLAND_DISPLAY");
  Set("SDL_VIDEODRIVER", "x11");
  // The constructor does not end the process when the window fails: it leaves the reason in
  // Error() and no backend, so callers have to check before using the machine.
  Machine m(cfg);
  EXPECT_EQ(m.Error().exitCode, 1);
  EXPECT_THAT(m.Error().message,
              ::testing::MatchesRegex("oporplan: cannot open a window: .*\n"
                                      "Set OPORPLAN_VIDEO=headless to run without one\\."));
  EXPECT_EQ(m.backend(), nullptr);
}

using MachineLifeTest = MachineTest;

TEST_F(MachineLifeTest, TheCurrentMachineIsTheSessionsAndOnlyWhileItLasts) {
  EXPECT_TRUE(HasPC());
  EXPECT_EQ(&PC(), &M());
  // A machine of its own is not the current one: its devices work with it all the same.
  MachineConfig cfg;
  cfg.mouse = false;
  // Building a second machine must not replace the current one, and its keyboard must use its own
  // queue rather than the one behind PC().
  Machine other(cfg);
  EXPECT_EQ(&PC(), &M());
  other.keyboard.HostPress({'a', 0x1E}, 0x1E);
  EXPECT_TRUE(other.keyboard.Poll());
  EXPECT_EQ(other.keyboard.Read(), (KeyPair{'a', 0x1E}));
  // Ends the session and its machine with it, so nothing after this may use M().
  session_.reset();
  EXPECT_FALSE(HasPC());
}

TEST_F(MachineLifeTest, StartsInTextModeWithTheHeapAndXmsItWasGiven) {
  EXPECT_FALSE(M().display.InGraphics());
  EXPECT_EQ(M().heap.Size(), 400u * 1024);
  EXPECT_TRUE(M().xms.Present());
  EXPECT_TRUE(M().mouse.Present());
}

TEST_F(MachineLifeTest, HeadlessRunsDoNotHoldTheTextScreen) {
  // A waiting Enter would satisfy a hold that reads a key, and a hold that waits would move the
  // clock; the two checks below rule out both.
  M().keyboard.Push({13, 0x1C});
  const int64_t t0 = M().clock.MonotonicMs();
  M().HoldTextScreen();  // returns at once and takes no key
  EXPECT_EQ(M().keyboard.State().queue.size(), 1u);
  EXPECT_EQ(M().clock.MonotonicMs(), t0);
}

}  // namespace
}  // namespace pc::test
