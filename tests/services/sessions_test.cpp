#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "memory/vmm.h"
#include "platform/sessioncore.h"
#include "services/exitchain.h"
#include "services/files.h"
#include "support/sandbox.h"
#include "support/sessiontest.h"
#include "support/testsession.h"

namespace {

namespace fs = std::filesystem;

int OpenHostFiles() {
  int n = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator("/proc/self/fd")) ++n;
  return n;
}

bool Started(const char* upTo, const char* module) {
  if (*upTo == '\0') return true;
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
  const Case cases[] = {{64, "Files"},  {160, "Vmm"},  {240, "KbdEvents"},
                        {320, "WinsMan"}, {400, ""},   {640, ""}};
  std::map<std::string, int32_t> chainAtStart;
  for (int round = 0; round < 3; ++round) {
    for (const Case& c : cases) {
      const std::string what = std::string(*c.upTo ? c.upTo : "all") + " on " +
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

}  // namespace
