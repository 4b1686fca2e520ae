// Files of a shared directory: whole appends, a header only in front of an empty file, and
// nothing below the directory followed as a link, opened when not a plain file, or read
// past its limit.
#include "platform/sharedfile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Gives each test a directory of its own and removes it afterwards.
class SharedFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    // Two random numbers keep test runs going on at the same time out of each other's directory.
    root_ = fs::temp_directory_path() / ("oporplan-sharedfile-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(root_);
  }
  void TearDown() override {
    // With an error code remove_all reports a failed removal there instead of throwing out of the
    // teardown.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  std::string Read(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  fs::path root_;
};

TEST_F(SharedFileTest, TheFolderIsMadeAndTheHeaderGoesOnlyInFrontOfAnEmptyFile) {
  ASSERT_EQ(pc::AppendWholeRecord(root_.string(), "journal", "A.csv", "h\r\n", "1\r\n"), 0);
  ASSERT_EQ(pc::AppendWholeRecord(root_.string(), "journal", "A.csv", "h\r\n", "2\r\n"), 0);
  EXPECT_EQ(Read(root_ / "journal" / "A.csv"), "h\r\n1\r\n2\r\n");
  std::ofstream(root_ / "journal" / "B.csv");  // there, but empty
  ASSERT_EQ(pc::AppendWholeRecord(root_.string(), "journal", "B.csv", "h\r\n", "3\r\n"), 0);
  EXPECT_EQ(Read(root_ / "journal" / "B.csv"), "h\r\n3\r\n");
  // An empty folder name means the root itself, and an empty header adds nothing in front of the
  // record.
  ASSERT_EQ(pc::AppendWholeRecord(root_.string(), "", "C.csv", "", "4\r\n"), 0);
  EXPECT_EQ(Read(root_ / "C.csv"), "4\r\n");
}

// Tries both appending and reading on links, a FIFO, a folder and names that would leave the
// directory. An ordinary open of a FIFO waits for the other end, so a missing check there would
// hang the test instead of failing it.
TEST_F(SharedFileTest, LinksFifosFoldersAndPathsAreRefusedWithoutWaiting) {
  const fs::path away = root_ / "away";
  fs::create_directories(away);
  std::ofstream(away / "target.csv") << "keep";
  fs::create_directories(root_ / "journal");
  fs::create_symlink(away / "target.csv", root_ / "journal" / "LINK.csv");
  ASSERT_EQ(::mkfifo((root_ / "journal" / "FIFO.csv").c_str(), 0600), 0);
  fs::create_directories(root_ / "journal" / "DIR.csv");
  fs::create_directory_symlink(away, root_ / "linked");
  struct Case {
    const char* folder;
    const char* name;
  };
  for (const Case& c : {Case{"journal", "LINK.csv"}, Case{"journal", "FIFO.csv"}, Case{"journal", "DIR.csv"},
                        Case{"linked", "X.csv"}, Case{"journal", "../away/target.csv"}, Case{"journal", ".."},
                        Case{"..", "X.csv"}, Case{"journal", ""}}) {
    EXPECT_NE(pc::AppendWholeRecord(root_.string(), c.folder, c.name, "h\r\n", "r\r\n"), 0) << c.folder << "/" << c.name;
    std::string out;
    bool cut = false;
    EXPECT_NE(pc::ReadPlainFile(root_.string(), c.folder, c.name, 100, out, cut), 0) << c.folder << "/" << c.name;
    EXPECT_EQ(out, "");
  }
  // The refusals must also have no effect: nothing was written through the link, the linked folder
  // or the .. path.
  EXPECT_EQ(Read(away / "target.csv"), "keep");
  EXPECT_FALSE(fs::exists(away / "X.csv"));

  // B is made before A, yet the list is expected in name order.
  std::ofstream(root_ / "journal" / "B.csv") << "b";
  std::ofstream(root_ / "journal" / "A.csv") << "a";
  std::vector<std::string> names;
  int skipped = 0;
  ASSERT_EQ(pc::ListPlainFiles(root_.string(), "journal", 100, names, skipped), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"A.csv", "B.csv"}));
  // LINK.csv, FIFO.csv and DIR.csv.
  EXPECT_EQ(skipped, 3);
  ASSERT_EQ(pc::ListPlainFiles(root_.string(), "journal", 1, names, skipped), 0);
  EXPECT_EQ(names.size(), 1u);
  // The plain file beyond the limit of 1 counts as skipped too, 3 + 1. The list has shrunk from
  // two names to one, so it is filled anew by each call.
  EXPECT_EQ(skipped, 4);
  // The folder behind the link exists, so the error shows that the link itself was refused and not
  // that nothing was found.
  EXPECT_EQ(pc::ListPlainFiles(root_.string(), "linked", 100, names, skipped), ELOOP);
  EXPECT_EQ(pc::ListPlainFiles(root_.string(), "missing", 100, names, skipped), ENOENT);
}

TEST_F(SharedFileTest, AReadStopsAtItsLimitAndSaysSo) {
  std::ofstream(root_ / "big.csv") << std::string(1000, 'x');
  struct Case {
    std::size_t limit;
    std::size_t size;
    bool cut;
  };
  // A file exactly as long as the limit is not cut; one byte less cuts it, and a limit of 0
  // returns nothing but still reports the cut. Reaching the limit is no error, the result stays 0.
  for (const Case& c : {Case{2000, 1000, false}, Case{1000, 1000, false}, Case{999, 999, true}, Case{0, 0, true}}) {
    std::string out;
    bool cut = false;
    ASSERT_EQ(pc::ReadPlainFile(root_.string(), "", "big.csv", c.limit, out, cut), 0);
    EXPECT_EQ(out.size(), c.size) << c.limit;
    EXPECT_EQ(cut, c.cut) << c.limit;
  }
}

}  // namespace
