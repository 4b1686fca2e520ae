/*
 * Checks which directories the program picks when run from a build folder and when installed,
 * where the tests model an installed copy as bin with share/oporplan beside it. Each test builds
 * its tree under a fresh temporary root and passes the executable's directory, XDG_DATA_HOME and
 * HOME as arguments, so the user's real directories stay out of it.
 */
#include "platform/programdirs.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

namespace {

class ProgramDirsTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the X's in place, so this has to be a writable array.
    char tmpl[] = "/tmp/programdirs_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // An installed layout under root_/prefix.
  std::string Installed() {
    fs::create_directories(root_ + "/prefix/bin");
    fs::create_directories(root_ + "/prefix/share/oporplan");
    return root_ + "/prefix/bin";
  }
  // Gives only the permission bits, and 0 for a path that cannot be read, which never equals the
  // 0700 expected.
  static unsigned Mode(const std::string& p) {
    struct stat st;
    return ::stat(p.c_str(), &st) == 0 ? st.st_mode & 0777 : 0;
  }
  std::string root_;
};

TEST_F(ProgramDirsTest, TheBuildFolderStaysTheProgramsDrive) {
  fs::create_directories(root_ + "/build");
  const std::string home = root_ + "/home";
  pc::ProgramDirs d = pc::FindProgramDirs(root_ + "/build", nullptr, home.c_str());
  EXPECT_EQ(d.programDir, root_ + "/build");
  EXPECT_EQ(d.exeDir, root_ + "/build");
  EXPECT_EQ(d.shareDir, "");
  EXPECT_EQ(d.sysConfDir, "");
  EXPECT_EQ(d.error, "");
  EXPECT_FALSE(fs::exists(home));  // nothing made for the user
}

TEST_F(ProgramDirsTest, AnInstalledCopyUsesTheUsersDataDirectoryMadeAtFirstStart) {
  const std::string bin = Installed();
  struct Case {
    const char* what;
    std::string xdg;  // "" unset
    std::string want;
  };
  const std::string home = root_ + "/home";
  const Case cases[] = {
      {"HOME", "", home + "/.local/share/oporplan"},
      {"XDG_DATA_HOME", root_ + "/xdg/data/", root_ + "/xdg/data/oporplan"},
      {"a relative XDG_DATA_HOME is ignored", "rel/data", home + "/.local/share/oporplan"},
  };
  for (const Case& c : cases) {
    // The slash added to bin must not appear in exeDir, and an empty xdg is passed as null, as for
    // an unset variable.
    pc::ProgramDirs d = pc::FindProgramDirs(bin + "/", c.xdg.empty() ? nullptr : c.xdg.c_str(), home.c_str());
    EXPECT_EQ(d.error, "") << c.what;
    EXPECT_EQ(d.programDir, c.want) << c.what;
    EXPECT_TRUE(fs::is_directory(c.want)) << c.what;
    EXPECT_EQ(Mode(c.want), 0700u) << c.what;
    EXPECT_EQ(d.exeDir, bin) << c.what;
    EXPECT_EQ(d.shareDir, root_ + "/prefix/share/oporplan") << c.what;
    EXPECT_EQ(d.sysConfDir, root_ + "/prefix/etc/oporplan") << c.what;
  }
  EXPECT_EQ(Mode(home + "/.local"), 0700u);  // parents made for it are private too
  // A second start finds it there.
  EXPECT_EQ(pc::FindProgramDirs(bin, nullptr, home.c_str()).programDir, home + "/.local/share/oporplan");
}

TEST_F(ProgramDirsTest, NoUsableDataDirectoryIsAnErrorThatSaysWhy) {
  const std::string bin = Installed();
  EXPECT_NE(pc::FindProgramDirs(bin, nullptr, nullptr).error, "");
  // An empty XDG_DATA_HOME counts as unset, and a relative HOME is no substitute.
  EXPECT_NE(pc::FindProgramDirs(bin, "", "relative/home").error, "");
  // With a regular file as HOME nothing can be created below it, and the error has to name that
  // path.
  std::ofstream(root_ + "/file") << "x";
  const std::string home = root_ + "/file";
  pc::ProgramDirs d = pc::FindProgramDirs(bin, nullptr, home.c_str());
  EXPECT_NE(d.error.find(home), std::string::npos) << d.error;
}

}  // namespace
