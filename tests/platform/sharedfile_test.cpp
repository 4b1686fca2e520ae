// Files of a shared directory: whole appends, a header only in front of an empty file, and
// nothing below the directory followed as a link, opened when not a plain file, or read
// past its limit.
#include "platform/sharedfile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

class SharedFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    root_ = fs::temp_directory_path() / ("oporplan-sharedfile-" + std::to_string(rd()) + std::to_string(rd()));
    fs::create_directories(root_);
  }
  void TearDown() override {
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
  ASSERT_EQ(pc::AppendWholeRecord(root_.string(), "", "C.csv", "", "4\r\n"), 0);
  EXPECT_EQ(Read(root_ / "C.csv"), "4\r\n");
}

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
  EXPECT_EQ(Read(away / "target.csv"), "keep");
  EXPECT_FALSE(fs::exists(away / "X.csv"));

  std::ofstream(root_ / "journal" / "B.csv") << "b";
  std::ofstream(root_ / "journal" / "A.csv") << "a";
  std::vector<std::string> names;
  int skipped = 0, leftOut = 0;
  ASSERT_EQ(pc::ListPlainFiles(root_.string(), "journal", 100, names, skipped, leftOut), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"A.csv", "B.csv"}));
  EXPECT_EQ(skipped, 3);
  EXPECT_EQ(leftOut, 0);
  ASSERT_EQ(pc::ListPlainFiles(root_.string(), "journal", 1, names, skipped, leftOut), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"A.csv"}));
  EXPECT_EQ(skipped, 3);
  EXPECT_EQ(leftOut, 1);
  EXPECT_EQ(pc::ListPlainFiles(root_.string(), "linked", 100, names, skipped, leftOut), ELOOP);
  EXPECT_EQ(pc::ListPlainFiles(root_.string(), "missing", 100, names, skipped, leftOut), ENOENT);
}

// A folder flooded with files made after the real ones: the cut takes the first names in
// order, not the first the folder happens to hold.
TEST_F(SharedFileTest, TheFirstNamesByOrderAreKeptHoweverTheFolderIsFlooded) {
  fs::create_directories(root_ / "journal");
  for (int i = 0; i < 3000; ++i) std::ofstream(root_ / "journal" / ("ZZ" + std::to_string(100000 + i) + ".csv"));
  std::ofstream(root_ / "journal" / "ANNA.csv");
  std::ofstream(root_ / "journal" / "BORIS.csv");
  std::vector<std::string> names;
  int skipped = 0, leftOut = 0;
  ASSERT_EQ(pc::ListPlainFiles(root_.string(), "journal", 5, names, skipped, leftOut), 0);
  EXPECT_EQ(names, (std::vector<std::string>{"ANNA.csv", "BORIS.csv", "ZZ100000.csv", "ZZ100001.csv",
                                             "ZZ100002.csv"}));
  EXPECT_EQ(leftOut, 2997);
  EXPECT_EQ(skipped, 0);
}

// A line left without its end (a station that died, a hand edit) does not swallow the next record.
TEST_F(SharedFileTest, ARecordAfterALineWithoutItsEndStartsALineOfItsOwn) {
  fs::create_directories(root_ / "journal");
  std::ofstream(root_ / "journal" / "A.csv", std::ios::binary) << "h\r\n1,torn";
  ASSERT_EQ(pc::AppendWholeRecord(root_.string(), "journal", "A.csv", "h\r\n", "2\r\n"), 0);
  ASSERT_EQ(pc::AppendWholeRecord(root_.string(), "journal", "A.csv", "h\r\n", "3\r\n"), 0);
  EXPECT_EQ(Read(root_ / "journal" / "A.csv"), "h\r\n1,torn\r\n2\r\n3\r\n");
}

// A file-size limit as a full disk in the middle of a record: the write fails, what it put
// there is cut off again, and once there is room the next records follow whole lines.
TEST_F(SharedFileTest, AShortWriteIsCutBackSoTheNextRecordIsNotGluedOntoIt) {
  const std::string header = "head\r\n", record = std::string(40, 'r') + "\r\n";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{100, 100};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
    // 6 + 42 + 42 bytes fit, the third record stops at 100.
    int codes[4];
    for (int& c : codes) c = pc::AppendWholeRecord(root_.string(), "journal", "A.csv", header, record);
    ::_exit(codes[0] == 0 && codes[1] == 0 && codes[2] != 0 && codes[3] != 0 ? 0 : 4);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << status;
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(Read(root_ / "journal" / "A.csv"), header + record + record);
  ASSERT_EQ(pc::AppendWholeRecord(root_.string(), "journal", "A.csv", header, "next\r\n"), 0);
  EXPECT_EQ(Read(root_ / "journal" / "A.csv"), header + record + record + "next\r\n");
}

TEST_F(SharedFileTest, AReadTellsWhoOwnsTheFile) {
  std::ofstream(root_ / "mine.csv") << "x";
  std::string out;
  bool cut = false;
  pc::FileOwner owner;
  ASSERT_EQ(pc::ReadPlainFile(root_.string(), "", "mine.csv", 10, out, cut, &owner), 0);
  EXPECT_TRUE(owner.known);  // a temporary folder keeps owners
  EXPECT_EQ(owner.uid, ::geteuid());
  const auto users = pc::HostLoginUids();
  EXPECT_EQ(users.count("ROOT"), 1u);
  if (users.count("ROOT")) {
    EXPECT_EQ(users.at("ROOT"), 0u);
  }
}

TEST_F(SharedFileTest, AReadStopsAtItsLimitAndSaysSo) {
  std::ofstream(root_ / "big.csv") << std::string(1000, 'x');
  struct Case {
    std::size_t limit;
    std::size_t size;
    bool cut;
  };
  for (const Case& c : {Case{2000, 1000, false}, Case{1000, 1000, false}, Case{999, 999, true}, Case{0, 0, true}}) {
    std::string out;
    bool cut = false;
    ASSERT_EQ(pc::ReadPlainFile(root_.string(), "", "big.csv", c.limit, out, cut), 0);
    EXPECT_EQ(out.size(), c.size) << c.limit;
    EXPECT_EQ(cut, c.cut) << c.limit;
  }
}

}  // namespace
