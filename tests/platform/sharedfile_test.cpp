// Files of a shared directory: whole appends, a header only in front of an empty file, and
// nothing below the directory followed as a link, opened when not a plain file, or read
// past its limit.
#include "platform/sharedfile.h"
#include "platform/sharedfolder.h"

#include <gtest/gtest.h>
#include <fcntl.h>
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

namespace class_dir {

mode_t ModeOf(const fs::path& p) {
  struct stat sb;
  return ::lstat(p.c_str(), &sb) == 0 ? sb.st_mode & 07777 : 0;
}

// Folders and files for a class of separate logins, whatever the umask: a folder is sticky
// and grants the others what the directory above grants them (the mailboxes' folders no
// read), a journal file is 0644; a folder of this user made under the umask by an older
// program gets what the class needs.
TEST_F(SharedFileTest, SharedFoldersAreStickyAndFilesReadableWhateverTheUmask) {
  const mode_t oldMask = ::umask(077);
  struct Case {
    mode_t top;
    mode_t listed, unlisted;
  };
  const Case cases[] = {
      {01777, 01777, 01733},
      {03770, 03770, 03730},
      {0755, 01755, 01711},
  };
  for (const Case& c : cases) {
    const fs::path top = root_ / ("top" + std::to_string(c.top));
    fs::create_directory(top);
    ::chmod(top.c_str(), c.top);
    ASSERT_EQ(pc::AppendWholeRecord(top.string(), "journal", "A.csv", "h\r\n", "1\r\n"), 0);
    EXPECT_EQ(ModeOf(top / "journal"), c.listed) << std::oct << c.top;
    EXPECT_EQ(ModeOf(top / "journal" / "A.csv"), 0644u) << std::oct << c.top;
    int error = 0;
    const int fd = ::open(top.c_str(), O_RDONLY | O_DIRECTORY);
    const int mail = pc::OpenSharedFolder(fd, "mail", pc::SharedFolderKind::Unlisted, true, error);
    EXPECT_GE(mail, 0) << error;
    EXPECT_EQ(ModeOf(top / "mail"), c.unlisted) << std::oct << c.top;
    ::close(mail);
    ::close(fd);
  }
  // An older program's folder of this user, made under umask 022.
  fs::create_directory(root_ / "old");
  ::chmod((root_ / "old").c_str(), 01777);
  fs::create_directory(root_ / "old" / "journal");
  ::chmod((root_ / "old" / "journal").c_str(), 0755);
  ASSERT_EQ(pc::AppendWholeRecord((root_ / "old").string(), "journal", "B.csv", "", "1\r\n"), 0);
  EXPECT_EQ(ModeOf(root_ / "old" / "journal"), 01777u);
  ::umask(oldMask);
}

// A second hard link may lead out of the shared directory: such a file is neither read nor
// appended to, and the file it shares its data with stays as it was.
TEST_F(SharedFileTest, AFileWithASecondHardLinkIsRefused) {
  fs::create_directories(root_ / "journal");
  std::ofstream(root_ / "outside.txt") << "keep\n";
  fs::create_hard_link(root_ / "outside.txt", root_ / "journal" / "ZED.csv");
  EXPECT_EQ(pc::AppendWholeRecord(root_.string(), "journal", "ZED.csv", "h\r\n", "r\r\n"), EMLINK);
  std::string out;
  bool cut = false;
  EXPECT_EQ(pc::ReadPlainFile(root_.string(), "journal", "ZED.csv", 100, out, cut), EMLINK);
  EXPECT_EQ(out, "");
  EXPECT_EQ(Read(root_ / "outside.txt"), "keep\n");
}

// What the admin is told about a class's directory, one line a fault.
TEST_F(SharedFileTest, TheClassDirectoryCheckNamesEachFault) {
  struct Entry {
    std::string path;  // below the directory; "" the directory itself
    mode_t mode;       // 0: a file "x" instead of a folder; 1: missing
  };
  struct Case {
    const char* name;
    std::vector<Entry> entries;
    std::vector<std::string> said;  // parts of the lines, in order; empty: ready
  };
  const std::vector<Case> cases = {
      {"ready, the group's",
       {{"", 03770}, {"conn", 03770}, {"journal", 03770}, {"mail", 03730}, {"OPORPLAN.INI", 0644}},
       {}},
      {"ready, everyone's", {{"", 01777}, {"conn", 01777}, {"journal", 01777}, {"mail", 01733}}, {}},
      {"folders missing", {{"", 01777}, {"conn", 1}, {"journal", 1}, {"mail", 1}},
       {"conn: missing", "journal: missing", "mail: missing"}},
      {"made under a umask",
       {{"", 0777}, {"conn", 0755}, {"journal", 0777}, {"mail", 01777}, {"OPORPLAN.INI", 0666}},
       {"without the sticky bit: a student can rename", "conn: mode 0755, the students cannot add",
        "conn: mode 0755 without the sticky bit", "journal: mode 0777 without the sticky bit",
        "mail: mode 1777, the students can list it", "OPORPLAN.INI: mode 0666, the students can change"}},
      {"unreachable, and a file for a folder",
       {{"", 0700}, {"conn", 0}, {"journal", 01777}, {"mail", 01733}},
       {"the students cannot reach it", "conn: not a directory"}},
  };
  for (const Case& c : cases) {
    const fs::path dir = root_ / "class";
    fs::remove_all(dir);
    fs::create_directory(dir);
    for (const Entry& e : c.entries) {
      const fs::path p = e.path.empty() ? dir : dir / e.path;
      if (e.mode == 1) continue;
      if (e.mode == 0 || e.path == "OPORPLAN.INI") {
        std::ofstream(p) << "x";
        if (e.mode != 0) ::chmod(p.c_str(), e.mode);
        continue;
      }
      fs::create_directories(p);
      ::chmod(p.c_str(), e.mode);
    }
    const std::vector<std::string> said = pc::CheckClassDir(dir.string());
    ASSERT_EQ(said.size(), c.said.size()) << c.name << ": " << ::testing::PrintToString(said);
    for (std::size_t i = 0; i < said.size(); ++i)
      EXPECT_NE(said[i].find(c.said[i]), std::string::npos) << c.name << ": " << said[i];
    ::chmod(dir.c_str(), 0755);
  }
  EXPECT_EQ(pc::CheckClassDir((root_ / "nowhere").string()).size(), 1u);
}

}  // namespace class_dir

}  // namespace
