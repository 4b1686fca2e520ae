#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "input/kbdevents.h"
#include "memory/vmm.h"
#include "platform/sessioncore.h"
#include "services/exitchain.h"
#include "services/files.h"
#include "support/sandbox.h"
#include "support/sessiontest.h"
#include "support/testsession.h"
#include "trainer/session.h"
#include "trainer/trainer.h"

namespace {

namespace fs = std::filesystem;

int OpenHostFiles() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

bool Started(const char* upTo, const char* module) {
  if (*upTo == '\0') upTo = "GraphicsDrivers";  // the toolkit's last
  for (const Module& m : Modules()) {
    if (m.name == module) return true;
    if (m.name == upTo) return false;
  }
  return false;
}

// Whole sessions one after another, on heaps of different sizes and started up to different
// modules, each used a little (a file left open, a block swapped to disk) and then gone:
// every one starts as clean as the first, and none leaves a file open or a swap file behind.
TEST(Sessions, ComeAndGoInALoopAndLeaveNothingBehind) {
  support::Sandbox box(support::TestName());
  const int hostFiles = OpenHostFiles();
  struct Case {
    std::size_t heapKb;
    const char* upTo;
  };
  const Case cases[] = {{64, "Files"},  {160, "Vmm"},  {240, "KbdEvents"}, {320, "WinsMan"},
                        {400, ""},   {640, ""},  {480, "Trainer"}};
  std::map<std::string, int32_t> chainAtStart;
  for (int round = 0; round < 3; ++round) {
    for (const Case& c : cases) {
      const std::string what = std::string(*c.upTo ? c.upTo : "the toolkit") + " on " +
                               std::to_string(c.heapKb) + " KB, round " + std::to_string(round);
      {
        support::SessionSetup setup;
        setup.heapKb = c.heapKb;
        setup.upTo = c.upTo;
        support::TestSession s(box, setup);
        ASSERT_TRUE(HasSession()) << what;
        const std::string key = std::string(c.upTo) + std::to_string(c.heapKb);
        if (round == 0) chainAtStart[key] = ExitChainCount();
        EXPECT_EQ(ExitChainCount(), chainAtStart[key]) << what;

        FileVar f;
        ASSERT_EQ(OpenFile(f, 64, "P:\\LEFT.TXT", kOpenCreate | kOpenText), 0) << what;
        f.WriteLn("left open");
        if (Started(c.upTo, "Vmm")) {
          Vmm().MemoryPolicy = kPolicyDisk;
          VmmHandle h = 0;
          AllocBlock(h, 1000, "LOOP");
          ASSERT_NE(h, 0) << what;
          EXPECT_TRUE(fs::exists(*s.M().dos.ToHost(SwapFileName(1, h)))) << what;
        }
      }
      EXPECT_FALSE(HasSession()) << what;
      EXPECT_EQ(OpenHostFiles(), hostFiles) << what;
      EXPECT_TRUE(fs::is_empty(box.Temp())) << what;
    }
  }
}

// The toolkit is every module but the trainer's own start, which comes last of all; the
// trainer's stop takes its hot keys out of the key-filter chain again.
TEST(Sessions, TheTrainersStartIsTheLastModuleAndItsStopTakesItsHotKeysOut) {
  ASSERT_FALSE(Modules().empty());
  EXPECT_EQ(Modules().back().name, kTrainerModule);
  EXPECT_NE(Modules().back().stop, nullptr);
  support::Sandbox box(support::TestName());
  support::TestSession s(box);
  const KeyFilterFunc below = KbdEvents().KeyFilter;
  EXPECT_NE(below, &TrainerHotKeyFilter);
  s.S().StartUpTo(kTrainerModule);
  EXPECT_EQ(KbdEvents().KeyFilter, &TrainerHotKeyFilter);
  EXPECT_EQ(Trainer().NextFilter, below);
  EXPECT_NE(Trainer().MainWindow, 0u);
  StopTrainer();
  EXPECT_EQ(KbdEvents().KeyFilter, below);
  EXPECT_EQ(Trainer().NextFilter, nullptr);
}

// A module name that is not in the table is the caller's fault: the process ends at once
// with the name in its message, in a release build as well, instead of starting whatever
// lies past the table.
TEST(SessionsDeathTest, AnUnknownModuleNameEndsTheProcessNamingIt) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  support::Sandbox box(support::TestName());
  EXPECT_DEATH(
      {
        support::TestSession s(box, {.upTo = nullptr});
        s.S().StartUpTo("NoSuchModule");
      },
      "no module named \"NoSuchModule\"");
  EXPECT_DEATH(
      {
        support::TestSession s(box, {.upTo = "Lists"});
        s.S().StartUpTo("GrLayerr");
      },
      "no module named \"GrLayerr\"");
}

}  // namespace
