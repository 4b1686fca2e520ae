/*
 * Checks the DOS file layer against real files in a temporary host directory. DOS names in code
 * page 866 go in, are mapped to host paths, and the tests compare the results, the DOS error codes
 * and what is really on the host disk. P: stands for the program's directory, C: for the host
 * root, with C:\TEMP redirected to a folder of its own. One Dos object per test holds the current
 * directories, open handles, injected faults and overridden free space, so the order of calls
 * inside a test matters.
 */
#include "platform/dos.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>
#include <iterator>

#include "platform/cp866.h"
#include "platform/runtime.h"

namespace fs = std::filesystem;

namespace {

using pc::Dos;

// Literals here are UTF-8, but the Dos calls take and return code page 866, so Cyrillic names pass
// through this first.
std::string Cp(std::string_view utf8) { return pc::Utf8ToCp866(utf8); }

// A directory of its own for each test: the program sits deep in a long host path,
// C:\TEMP is a folder beside it.
class DosTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp overwrites the six X characters in place, so the template must be a writable array
    // and not a string literal.
    char tmpl[] = "/tmp/dos_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    root_ = tmpl;
    // Under C: this path would exceed the DOS length limits; through P: the program never sees it.
    prog_ = root_ + "/a_rather_long_directory_name/another_long_directory_name/"
                    "and_one_more_to_pass_the_dos_limits/oporplan";
    temp_ = root_ + "/hosttemp";
    fs::create_directories(prog_);
    fs::create_directories(temp_);
    dos_.SetHostTemp(temp_);
    dos_.SetProgramDir(prog_);
    // Needs the program directory set above. Names without a drive in the tests then resolve from
    // P:\.
    ASSERT_EQ(dos_.ChDir("P:\\"), 0);
  }
  void TearDown() override {
    dos_.Reset();
    std::error_code ec;
    // Some tests take rights away. The error_code forms keep a failed cleanup from throwing.
    fs::permissions(root_, fs::perms::all, ec);
    fs::remove_all(root_, ec);
  }
  // An existing file is cut to the new text, so tests also use this to put a file back to a known
  // state.
  static void Touch(const std::string& host, std::string_view text = "") {
    std::ofstream(host) << text;
  }
  // A host path as DOS shows it on C:.
  static std::string OnC(const std::string& host) {
    // Turns /tmp/x into C:\tmp\x. The text is not converted to code page 866, so this suits ASCII
    // paths only.
    std::string s = "C:" + host;
    for (char& c : s)
      if (c == '/') c = '\\';
    return s;
  }
  std::string RootOnC() const { return OnC(root_); }
  std::string root_, prog_, temp_;
  Dos dos_;
};

TEST_F(DosTest, DosNamesMapToHostNames) {
  fs::create_directories(prog_ + "/SAVE");
  Touch(prog_ + "/SAVE/standard.ini");
  fs::create_directories(prog_ + "/help");
  Touch(prog_ + "/help/Trainer.HLP");
  Touch(prog_ + "/" + "отчёт.txt");
  // Existing parts are matched without regard to case and come back in their host spelling; parts
  // that do not exist keep the spelling given. Going up from SAVE three times stops at the root of
  // P:, so the result is x directly in the program directory.
  struct Case {
    std::string dos, host;
  } cases[] = {
      {"P:\\SAVE\\standard.ini", prog_ + "/SAVE/standard.ini"},
      {"p:\\save\\STANDARD.INI", prog_ + "/SAVE/standard.ini"},      // another letter case
      {"P:\\HELP\\TRAINER.HLP", prog_ + "/help/Trainer.HLP"},
      {"P:\\HELP\\NEW.HLP", prog_ + "/help/NEW.HLP"},                 // new: as written
      {"P:\\NEW\\SUB\\X.DAT", prog_ + "/NEW/SUB/X.DAT"},
      {Cp("P:\\ОТЧЁТ.TXT"), prog_ + "/отчёт.txt"},                    // Cyrillic, case-blind
      {Cp("P:\\Новый.txt"), prog_ + "/Новый.txt"},
      {"SAVE\\standard.ini", prog_ + "/SAVE/standard.ini"},          // relative to P:\ .
      {"P:SAVE/standard.ini", prog_ + "/SAVE/standard.ini"},
      {"P:\\SAVE\\..\\..\\..\\x", prog_ + "/x"},                    // never above the root
      {"P:\\", prog_},
      {"C:\\TEMP", temp_},
      {"c:\\temp\\12.mem", temp_ + "/12.mem"},
      {"C:\\", "/"},
      {RootOnC() + "\\hosttemp\\x", temp_ + "/x"},
  };
  for (const auto& c : cases) {
    // Starts as an error value, to show that success really writes 0.
    int err = -1;
    auto host = dos_.ToHost(c.dos, &err);
    // Stops the test here, since the next line dereferences the result.
    ASSERT_TRUE(host.has_value()) << c.dos;
    EXPECT_EQ(*host, c.host) << c.dos;
    EXPECT_EQ(err, 0);
  }
}

TEST_F(DosTest, HostNamesShowAsDos) {
  // A path inside the program directory is shown on P:, other paths on C:. The "_other" case
  // shares the prefix as text only: the match has to end at a path separator, so it belongs to C:.
  struct Case {
    std::string host, dos;
  } cases[] = {
      {prog_ + "/SAVE/standard.ini", "P:\\SAVE\\standard.ini"},
      {prog_, "P:\\"},
      {prog_ + "/", "P:\\"},
      {root_ + "/x/y", RootOnC() + "\\x\\y"},
      {prog_ + "_other/z", OnC(prog_) + "_other\\z"},
      {"/", "C:\\"},
      {prog_ + "/Отчёт.txt", Cp("P:\\Отчёт.txt")},
  };
  for (const auto& c : cases) EXPECT_EQ(dos_.FromHost(c.host), c.dos) << c.host;
}

TEST_F(DosTest, NamesBreakingDosRulesArePathNotFound) {
  const std::string dir60 = "P:\\" + std::string(57, 'D');          // 60 characters
  // 3 + 30 + 1 + 34 = 68 characters, built from two parts so that the length of the whole
  // directory is what counts.
  const std::string dir68 = "P:\\" + std::string(30, 'D') + "\\" + std::string(34, 'E');
  ASSERT_EQ(dir68.size(), 68u);
  const char* bad[] = {"Q:\\X.TXT", "P:\\A*B", "P:\\A?.TXT", ""};
  for (const char* name : bad) {
    // Starts as 0, so the failing call has to set the code itself.
    int err = 0;
    EXPECT_FALSE(dos_.ToHost(name, &err).has_value()) << name;
    EXPECT_EQ(err, pc::kDosPathNotFound) << name;
  }
  int err = 0;
  EXPECT_TRUE(dos_.ToHost(dir60 + "\\" + std::string(15, 'F'), &err).has_value());  // 76
  EXPECT_FALSE(dos_.ToHost(dir60 + "\\" + std::string(19, 'F'), &err).has_value());  // 80
  // Only 70 characters in all, less than the 76 accepted above, so it is the directory part that
  // is too long.
  EXPECT_FALSE(dos_.ToHost(dir68 + "\\F", &err).has_value());
  EXPECT_EQ(dos_.MkDir(dir68), pc::kDosPathNotFound);
  EXPECT_EQ(dos_.ChDir(dir68), pc::kDosPathNotFound);
}

TEST_F(DosTest, EnvironmentShowsHostDirectoriesAsDos) {
  const char* was = std::getenv("TEMP");
  // Copied at once, because setenv may invalidate the pointer that getenv returned.
  const std::string oldTemp = was ? was : "";
  setenv("TEMP", (root_ + "/t").c_str(), 1);
  setenv("OPORPLAN_TEST_NAME", "Иванов", 1);
  // A value that is a host path is rewritten as a DOS path on C:.
  EXPECT_EQ(dos_.GetEnv("TEMP"), RootOnC() + "\\t");
  // The variable is found although its name is given in lower case, and its plain text is
  // converted to code page 866.
  EXPECT_EQ(dos_.GetEnv("oporplan_test_name"), Cp("Иванов"));
  EXPECT_EQ(dos_.GetEnv("OPORPLAN_NOT_SET"), "");
  unsetenv("OPORPLAN_TEST_NAME");
  EXPECT_EQ(dos_.ProgramPath(), "P:\\OPORPLAN.EXE");
  // Later tests of this program find the host's temporary directory again.
  if (was) setenv("TEMP", oldTemp.c_str(), 1);
  else unsetenv("TEMP");
}

TEST_F(DosTest, FilesReadWriteSeekAndTruncate) {
  int h = -1;
  ASSERT_EQ(dos_.Create("P:\\DATA.BIN", h), 0);
  // DOS keeps handles 0 to 4 for the standard devices, so files begin at 5.
  EXPECT_GE(h, 5);
  uint32_t n = 0;
  ASSERT_EQ(dos_.Write(h, "hello world", 11, n), 0);
  EXPECT_EQ(n, 11u);
  int64_t pos = 0;
  // The third argument is the origin: 0 counts from the start, 1 from the current position, 2 from
  // the end. The position reached comes back in pos.
  ASSERT_EQ(dos_.Seek(h, 5, 0, pos), 0);
  ASSERT_EQ(dos_.Write(h, nullptr, 0, n), 0);  // cuts the file here
  ASSERT_EQ(dos_.Seek(h, 0, 2, pos), 0);
  EXPECT_EQ(pos, 5);
  // From position 5 back to 2, so the read below gets the last three letters of "hello".
  ASSERT_EQ(dos_.Seek(h, -3, 1, pos), 0);
  char buf[16] = {};
  // Asking for 16 bytes with 3 left is no error; n tells how many arrived.
  ASSERT_EQ(dos_.Read(h, buf, sizeof buf, n), 0);
  EXPECT_EQ(std::string(buf, n), "llo");
  // 7 is no valid origin, which is a bad function and not a bad handle.
  EXPECT_EQ(dos_.Seek(h, 0, 7, pos), pc::kDosBadFunction);
  EXPECT_EQ(dos_.HostPathOf(h), prog_ + "/DATA.BIN");
  ASSERT_EQ(dos_.Close(h), 0);
  EXPECT_EQ(dos_.Close(h), pc::kDosBadHandle);
  EXPECT_EQ(dos_.Read(h, buf, 1, n), pc::kDosBadHandle);
  EXPECT_EQ(fs::file_size(prog_ + "/DATA.BIN"), 5u);
}

TEST_F(DosTest, ErrorCodes) {
  int h = -1;
  Touch(prog_ + "/ro.txt", "x");
  // Replaces the whole set of rights, so no one keeps a write bit.
  fs::permissions(prog_ + "/ro.txt", fs::perms::owner_read | fs::perms::group_read);
  fs::create_directories(prog_ + "/DIR/SUB");
  Touch(prog_ + "/DIR/f.txt");
  EXPECT_EQ(dos_.Open("P:\\MISSING.TXT", pc::OpenAccess::Read, h), pc::kDosFileNotFound);
  // A missing directory gives a different code from a missing file in an existing one.
  EXPECT_EQ(dos_.Open("P:\\NODIR\\X.TXT", pc::OpenAccess::Read, h), pc::kDosPathNotFound);
  EXPECT_EQ(dos_.Create("P:\\NODIR\\X.TXT", h), pc::kDosPathNotFound);
  EXPECT_EQ(dos_.Open("P:\\DIR", pc::OpenAccess::Read, h), pc::kDosAccessDenied);
  // Read-only holds whoever runs the program.
  EXPECT_EQ(dos_.Open("P:\\RO.TXT", pc::OpenAccess::ReadWrite, h), pc::kDosAccessDenied);
  EXPECT_EQ(dos_.Create("P:\\RO.TXT", h), pc::kDosAccessDenied);
  EXPECT_EQ(dos_.Delete("P:\\RO.TXT"), pc::kDosAccessDenied);
  ASSERT_EQ(dos_.Open("P:\\RO.TXT", pc::OpenAccess::Read, h), 0);
  uint32_t n = 0;
  // The access chosen at Open holds for the handle: a read handle refuses writes, and further down
  // a write handle refuses reads.
  EXPECT_EQ(dos_.Write(h, "y", 1, n), pc::kDosAccessDenied);
  dos_.Close(h);
  ASSERT_EQ(dos_.Open("P:\\DIR\\F.TXT", pc::OpenAccess::Write, h), 0);
  char c;
  EXPECT_EQ(dos_.Read(h, &c, 1, n), pc::kDosAccessDenied);
  dos_.Close(h);
  EXPECT_EQ(dos_.Delete("P:\\MISSING.TXT"), pc::kDosFileNotFound);
  EXPECT_EQ(dos_.Delete("P:\\DIR"), pc::kDosAccessDenied);
  // P: and C: count as different devices here, even though both folders lie under the same host
  // directory.
  EXPECT_EQ(dos_.Rename("P:\\DIR\\F.TXT", "C:\\TEMP\\F.TXT"), pc::kDosNotSameDevice);
  // Rename does not replace an existing target.
  EXPECT_EQ(dos_.Rename("P:\\DIR\\F.TXT", "P:\\RO.TXT"), pc::kDosAccessDenied);
  EXPECT_EQ(dos_.Rename("P:\\NONE.TXT", "P:\\N2.TXT"), pc::kDosFileNotFound);
  EXPECT_EQ(dos_.MkDir("P:\\DIR"), pc::kDosAccessDenied);
  EXPECT_EQ(dos_.MkDir("P:\\NODIR\\SUB"), pc::kDosPathNotFound);
  EXPECT_EQ(dos_.RmDir("P:\\DIR"), pc::kDosAccessDenied);  // not empty
  EXPECT_EQ(dos_.RmDir("P:\\NODIR"), pc::kDosPathNotFound);
  EXPECT_EQ(dos_.ChDir("P:\\NODIR"), pc::kDosPathNotFound);
  ASSERT_EQ(dos_.ChDir("P:\\DIR\\SUB"), 0);
  // SUB is empty, so only its being the current directory prevents the removal.
  EXPECT_EQ(dos_.RmDir("P:\\DIR\\SUB"), pc::kDosCurrentDir);
  EXPECT_EQ(dos_.DiskFree('Q'), -1);
}

// Only plain files are opened, at once: a FIFO or a device under a file's name is
// refused with the usual error instead of blocking the program or reading without end,
// and creating never writes through a link.
TEST_F(DosTest, OnlyPlainFilesAreOpenedAndCreatingFollowsNoLink) {
  enum Kind { Plain, Fifo, LinkToFifo, Device, LinkToFile, Dangling, Directory };
  enum Op { Read, Write, Create, CreateNew };
  struct Case {
    Kind kind;
    // CreateNew is refused in every row, because the name is already taken, even by a link that
    // leads nowhere. Create empties a plain file but refuses any link, while Read and Write do
    // follow a link to a plain file.
    int read, write, create, createNew;  // DOS error of each operation
  };
  const int ok = 0, denied = pc::kDosAccessDenied;
  const Case cases[] = {
      {Plain, ok, ok, ok, denied},
      {Fifo, denied, denied, denied, denied},
      {LinkToFifo, denied, denied, denied, denied},
      {Device, denied, denied, denied, denied},
      {LinkToFile, ok, ok, denied, denied},
      {Dangling, pc::kDosFileNotFound, pc::kDosFileNotFound, denied, denied},
      {Directory, denied, denied, denied, denied},
  };
  const std::string outside = root_ + "/outside.txt";
  for (const Case& c : cases) {
    for (Op op : {Read, Write, Create, CreateNew}) {
      SCOPED_TRACE(testing::Message() << "kind " << c.kind << ", operation " << op);
      std::error_code ec;
      // Each operation gets a fresh entry, because the one before may have emptied or changed it.
      fs::remove_all(temp_ + "/entry", ec);
      fs::remove(root_ + "/fifo", ec);
      // Written again each time, since writing through the link changes this file.
      Touch(outside, "outside");
      const std::string at = temp_ + "/entry";
      switch (c.kind) {
        case Plain: Touch(at, "plain"); break;
        case Fifo: ASSERT_EQ(mkfifo(at.c_str(), 0666), 0); break;
        case LinkToFifo:
          ASSERT_EQ(mkfifo((root_ + "/fifo").c_str(), 0666), 0);
          fs::create_symlink(root_ + "/fifo", at);
          break;
        case Device: fs::create_symlink("/dev/zero", at); break;
        case LinkToFile: fs::create_symlink(outside, at); break;
        case Dangling: fs::create_symlink(root_ + "/created.txt", at); break;
        case Directory: fs::create_directories(at); break;
      }
      const int want = op == Read ? c.read : op == Write ? c.write : op == Create ? c.create
                                                                                  : c.createNew;
      // In a child of its own, so that a blocking open fails the case instead of the run.
      pid_t child = fork();
      if (child == 0) {
        // If the operation blocks, the alarm signal kills the child after five seconds and
        // WIFEXITED below turns false.
        alarm(5);
        int h = -1;
        int rc = op == Read    ? dos_.Open("C:\\TEMP\\ENTRY", pc::OpenAccess::Read, h)
                 : op == Write ? dos_.Open("C:\\TEMP\\ENTRY", pc::OpenAccess::Write, h)
                 : op == Create ? dos_.Create("C:\\TEMP\\ENTRY", h)
                                : dos_.CreateNew("C:\\TEMP\\ENTRY", h);
        if (rc == 0) {
          uint32_t n = 0;
          if (op != Read) dos_.Write(h, "new", 3, n);
          dos_.Close(h);
        }
        // Hands the DOS error to the parent as the exit status and skips the exit handlers the
        // child inherited from the test program. A status keeps only eight bits, which these codes
        // fit in.
        _exit(rc);
      }
      int status = 0;
      waitpid(child, &status, 0);
      ASSERT_TRUE(WIFEXITED(status)) << "the operation did not end";
      EXPECT_EQ(WEXITSTATUS(status), want);
      std::ifstream in(outside);
      std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      // Opening for writing does not cut the file: "new" replaces the first three letters of
      // "outside" and leaves "side".
      EXPECT_EQ(text, c.kind == LinkToFile && op == Write ? "newside" : "outside");
      // The target of the dangling link must not come into being through any of the operations.
      EXPECT_FALSE(fs::exists(root_ + "/created.txt"));
    }
  }
  int h = -1;
  ASSERT_EQ(dos_.CreateNew("C:\\TEMP\\FRESH", h), 0);
  dos_.Close(h);
  EXPECT_TRUE(fs::exists(temp_ + "/FRESH"));
}

TEST_F(DosTest, AttributesAndDeletingAReadOnlyFile) {
  Touch(prog_ + "/A.TXT");
  Touch(prog_ + "/.hidden");
  uint8_t attr = 0;
  ASSERT_EQ(dos_.GetAttr("P:\\A.TXT", attr), 0);
  // An ordinary writable file shows the archive bit alone.
  EXPECT_EQ(attr, pc::kAttrArchive);
  ASSERT_EQ(dos_.SetAttr("P:\\A.TXT", pc::kAttrReadOnly | pc::kAttrArchive), 0);
  ASSERT_EQ(dos_.GetAttr("P:\\A.TXT", attr), 0);
  EXPECT_EQ(attr, pc::kAttrReadOnly | pc::kAttrArchive);
  EXPECT_EQ(dos_.Delete("P:\\A.TXT"), pc::kDosAccessDenied);
  // Clearing the read-only bit is what makes the deletion below possible.
  ASSERT_EQ(dos_.SetAttr("P:\\A.TXT", 0), 0);
  EXPECT_EQ(dos_.Delete("P:\\A.TXT"), 0);
  EXPECT_FALSE(fs::exists(prog_ + "/A.TXT"));
  ASSERT_EQ(dos_.GetAttr("P:\\.HIDDEN", attr), 0);
  // A leading dot in the host name shows as the hidden attribute.
  EXPECT_TRUE(attr & pc::kAttrHidden);
  ASSERT_EQ(dos_.GetAttr("P:\\", attr), 0);
  EXPECT_EQ(attr, pc::kAttrDirectory);
  EXPECT_EQ(dos_.SetAttr("P:\\MISSING", 0), pc::kDosFileNotFound);
  // The directory bit cannot be given to a file.
  EXPECT_EQ(dos_.SetAttr("P:\\.HIDDEN", pc::kAttrDirectory), pc::kDosAccessDenied);
}

TEST_F(DosTest, FindFirstMatchesWildcardsAndAttributes) {
  Touch(prog_ + "/0.TMP");
  Touch(prog_ + "/1.tmp", "abc");
  Touch(prog_ + "/README");
  Touch(prog_ + "/.secret.tmp");
  fs::create_directories(prog_ + "/SUB.TMP");
  // Every attribute bit used here except the directory one, so subdirectories stay out of searches
  // with this mask.
  const uint8_t files = pc::kAttrReadOnly | pc::kAttrHidden | pc::kAttrSystem | pc::kAttrArchive;
  struct Case {
    const char* pattern;
    uint8_t mask;
    // In the order expected from the search, since whole vectors are compared. Plain files match
    // under any mask; hidden files and directories appear only when their bit is set. The pattern
    // *.* also finds README, which has no extension.
    std::vector<std::string> names;
  } cases[] = {
      {"P:\\*.TMP", 0, {"0.TMP", "1.tmp"}},
      {"P:\\*.TMP", files, {".secret.tmp", "0.TMP", "1.tmp"}},
      {"P:\\*.TMP", pc::kAttrDirectory, {"0.TMP", "1.tmp", "SUB.TMP"}},
      {"P:\\?.TMP", 0, {"0.TMP", "1.tmp"}},
      {"P:\\*.*", 0, {"0.TMP", "1.tmp", "README"}},
      {"readme", 0, {"README"}},
      {"P:\\2.TMP", files, {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> got;
    pc::FindResult r;
    // The result record carries the search from FindFirst to FindNext, and any nonzero code ends
    // the loop.
    for (int e = dos_.FindFirst(c.pattern, c.mask, r); e == 0; e = dos_.FindNext(r))
      got.push_back(r.name);
    EXPECT_EQ(got, c.names) << c.pattern << " mask " << int(c.mask);
  }
  pc::FindResult r;
  ASSERT_EQ(dos_.FindFirst("P:\\1.TMP", 0, r), 0);
  EXPECT_EQ(r.size, 3u);
  EXPECT_EQ(r.attr, pc::kAttrArchive);
  // A search without a match reports that no files are left, while a missing directory is an error
  // of its own.
  EXPECT_EQ(dos_.FindFirst("P:\\*.XYZ", files, r), pc::kDosNoMoreFiles);
  EXPECT_EQ(dos_.FindFirst("P:\\NODIR\\*.*", files, r), pc::kDosPathNotFound);
}

TEST_F(DosTest, DirectoriesAndTheCurrentDirectory) {
  EXPECT_EQ(dos_.CurrentDir(), "P:\\");
  ASSERT_EQ(dos_.MkDir("P:\\WORK"), 0);
  ASSERT_EQ(dos_.MkDir("WORK\\INNER"), 0);
  EXPECT_TRUE(fs::is_directory(prog_ + "/WORK/INNER"));
  ASSERT_EQ(dos_.ChDir("P:\\WORK"), 0);
  EXPECT_EQ(dos_.CurrentDir(), "P:\\WORK");
  EXPECT_EQ(*dos_.ToHost("INNER\\X"), prog_ + "/WORK/INNER/X");
  EXPECT_EQ(*dos_.ToHost("..\\Y"), prog_ + "/Y");
  // The run time's ChDir takes the drive along.
  ASSERT_EQ(dos_.ChDir("C:\\TEMP"), 0);
  EXPECT_EQ(dos_.CurrentDrive(), 'C');
  EXPECT_EQ(dos_.CurrentDir(), "C:\\TEMP");
  // Each drive remembers its own current directory, so P: still stands in WORK while C: is the
  // current drive. That is why P:INNER resolves below WORK.
  EXPECT_EQ(dos_.CurrentDir('P'), "P:\\WORK");
  EXPECT_EQ(*dos_.ToHost("P:INNER"), prog_ + "/WORK/INNER");
  EXPECT_EQ(dos_.RmDir("P:\\WORK\\INNER"), 0);
  // Refused although C: is the current drive, because WORK is still where P: stands. P: has to
  // move to its root first.
  EXPECT_EQ(dos_.RmDir("P:\\WORK"), pc::kDosCurrentDir);
  ASSERT_EQ(dos_.ChDir("P:\\"), 0);
  EXPECT_EQ(dos_.RmDir("P:\\WORK"), 0);
  EXPECT_GT(dos_.DiskFree('P'), 0);
  EXPECT_GT(dos_.DiskFree('C'), 0);
  dos_.SetDiskFree('c', 1000);
  EXPECT_EQ(dos_.DiskFree('C'), 1000);
  // A negative figure drops the override, and the real free space counts again.
  dos_.SetDiskFree('C', -1);
  EXPECT_NE(dos_.DiskFree('C'), 1000);
}

// C:\TEMP may lie on another file system than the host root (a tmpfs, a mounted disk):
// a file there needs the room of that one.
TEST_F(DosTest, FreeSpaceAtANameIsThatOfTheFileSystemHoldingIt) {
  const fs::path shm = "/dev/shm";
  std::error_code ec;
  // Different capacities serve as the sign of two file systems. Without that the comparison below
  // would prove nothing, so the test is skipped.
  if (!fs::is_directory(shm, ec) || fs::space(shm, ec).capacity == fs::space("/", ec).capacity)
    GTEST_SKIP() << "no second file system at " << shm;
  // Takes the unique name that mkdtemp made, so parallel runs do not share the folder.
  const fs::path dir = shm / fs::path(root_).filename();
  fs::create_directory(dir);
  dos_.SetHostTemp(dir.string());
  // The directory of the name need not exist yet.
  const int64_t at = dos_.DiskFreeAt("C:\\TEMP\\VMM1\\12.mem");
  // VMM1 does not exist, so the figure has to come from the nearest directory above it that does.
  EXPECT_EQ(at, static_cast<int64_t>(fs::space(dir).available));
  EXPECT_NE(at, dos_.DiskFree('C'));
  EXPECT_EQ(dos_.DiskFreeAt("Q:\\X"), -1);
  dos_.SetDiskFree('C', 1000);  // what a test tells the drive wins
  EXPECT_EQ(dos_.DiskFreeAt("C:\\TEMP\\12.mem"), 1000);
  dos_.SetDiskFree('C', -1);
  // This folder lies outside root_, so TearDown would not remove it.
  fs::remove_all(dir, ec);
}

TEST_F(DosTest, InjectedFaultsHitTheNthOperationOfThatFile) {
  int h = -1, other = -1;
  ASSERT_EQ(dos_.Create("C:\\TEMP\\7.MEM", h), 0);
  ASSERT_EQ(dos_.Create("C:\\TEMP\\8.MEM", other), 0);
  // The fields are the file name without its path, the operation, which call of that kind fails
  // first, and the error. With nothing more given, one call fails. Here "ab" is written, "cd" is
  // lost and "ef" is written, which leaves "abef".
  dos_.InjectFault({"7.MEM", pc::DosOp::Write, 2, pc::kIoDiskWrite});  // the disk fills up
  dos_.InjectFault({"7.MEM", pc::DosOp::Close, 1, pc::kDosAccessDenied});
  uint32_t n = 0;
  ASSERT_EQ(dos_.Write(other, "zz", 2, n), 0);  // another file: not counted
  ASSERT_EQ(dos_.Write(h, "ab", 2, n), 0);
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(dos_.Write(h, "cd", 2, n), 0);
  EXPECT_EQ(n, 0u);  // full: nothing written, no error code
  ASSERT_EQ(dos_.Write(h, "ef", 2, n), 0);
  EXPECT_EQ(n, 2u);
  EXPECT_EQ(dos_.Close(h), pc::kDosAccessDenied);
  EXPECT_EQ(dos_.Close(h), 0);  // the failed close left it open
  dos_.Close(other);
  std::ifstream in(temp_ + "/7.MEM");
  std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "abef");

  // The last field makes two calls in a row fail; the third open succeeds.
  dos_.InjectFault({"7.MEM", pc::DosOp::Open, 1, pc::kDosTooManyOpen, 2});
  dos_.InjectFault({"7.MEM", pc::DosOp::Read, 1, pc::kDosDeviceReadFault});
  EXPECT_EQ(dos_.Open("C:\\TEMP\\7.MEM", pc::OpenAccess::Read, h), pc::kDosTooManyOpen);
  EXPECT_EQ(dos_.Open("C:\\TEMP\\7.MEM", pc::OpenAccess::Read, h), pc::kDosTooManyOpen);
  ASSERT_EQ(dos_.Open("C:\\TEMP\\7.MEM", pc::OpenAccess::Read, h), 0);
  char buf[8];
  EXPECT_EQ(dos_.Read(h, buf, 4, n), pc::kDosDeviceReadFault);
  ASSERT_EQ(dos_.Read(h, buf, 4, n), 0);
  // The failed read did not move the position, so this one still gets all four bytes of the file.
  EXPECT_EQ(n, 4u);
  dos_.Close(h);
  dos_.ClearFaults();
}

TEST_F(DosTest, FaultThatLastsFailsEveryTimeUntilCleared) {
  int h = -1;
  ASSERT_EQ(dos_.Create("P:\\SWAP.MEM", h), 0);
  // A count of 0 means the fault never wears off by itself; it lasts until ClearFaults.
  dos_.InjectFault({"SWAP.MEM", pc::DosOp::Seek, 1, pc::kDosHardwareFailure, 0});
  int64_t pos = 0;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(dos_.Seek(h, 0, 2, pos), pc::kDosHardwareFailure);
  dos_.ClearFaults();
  EXPECT_EQ(dos_.Seek(h, 0, 2, pos), 0);
  dos_.Close(h);
}

// An installed copy: P: is the user's directory over the installed files, which are read
// where the user's directory lacks a name and never written.
TEST_F(DosTest, InstalledFilesAreReadThroughPButNeverWritten) {
  const std::string share = root_ + "/share";
  fs::create_directories(share + "/SUB");
  Touch(share + "/SANS.VRL", "installed font");
  // Differs from the user's BOTH.VRL in case only, so to DOS the two are one name.
  Touch(share + "/Both.VRL", "installed");
  Touch(share + "/SUB/IN.TXT", "x");
  Touch(prog_ + "/BOTH.VRL", "user's");
  Touch(prog_ + "/OWN.TXT", "own");
  dos_.SetShareDir(share);
  // Reads up to 64 bytes. A file that does not open gives "(none)", so a failure cannot pass for
  // content.
  auto readAll = [&](std::string_view name) {
    int h = -1;
    if (dos_.Open(name, pc::OpenAccess::Read, h) != 0) return std::string("(none)");
    char buf[64];
    uint32_t n = 0;
    dos_.Read(h, buf, sizeof buf, n);
    dos_.Close(h);
    return std::string(buf, n);
  };
  EXPECT_EQ(readAll("P:\\sans.vrl"), "installed font");
  EXPECT_EQ(readAll("P:\\BOTH.VRL"), "user's");  // the user's own name comes first
  EXPECT_EQ(readAll("P:\\SUB\\IN.TXT"), "x");
  EXPECT_EQ(readAll("C:\\TEMP\\SANS.VRL"), "(none)");  // only P: has the installed files
  uint8_t attr = 0;
  EXPECT_EQ(dos_.GetAttr("P:\\SANS.VRL", attr), 0);

  int h = -1;
  // Anything that could change a file looks only in the user's directory, so for it an installed
  // file does not exist.
  EXPECT_EQ(dos_.Open("P:\\SANS.VRL", pc::OpenAccess::ReadWrite, h), pc::kDosFileNotFound);
  EXPECT_EQ(dos_.Delete("P:\\SANS.VRL"), pc::kDosFileNotFound);
  EXPECT_EQ(dos_.Rename("P:\\SANS.VRL", "P:\\X.VRL"), pc::kDosFileNotFound);
  // Lands in the program directory and from then on hides the installed file of that name, which
  // keeps its text.
  ASSERT_EQ(dos_.Create("P:\\SANS.VRL", h), 0);  // a new file of the user's own
  uint32_t n = 0;
  dos_.Write(h, "mine", 4, n);
  dos_.Close(h);
  EXPECT_EQ(readAll("P:\\SANS.VRL"), "mine");
  std::ifstream installed(share + "/SANS.VRL");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(installed), {}), "installed font");

  // A listing shows each name once, the user's first.
  std::vector<std::string> names;
  pc::FindResult r;
  for (int e = dos_.FindFirst("P:\\*.*", pc::kAttrDirectory, r); e == 0; e = dos_.FindNext(r))
    names.push_back(r.name + (r.attr & pc::kAttrDirectory ? "/" : ""));
  // SUB exists only among the installed files, and SANS.VRL now exists in both places but is
  // listed once.
  EXPECT_EQ(names, (std::vector<std::string>{"BOTH.VRL", "OWN.TXT", "SANS.VRL", "SUB/"}));
  names.clear();
  for (int e = dos_.FindFirst("P:\\SUB\\*.*", 0, r); e == 0; e = dos_.FindNext(r)) names.push_back(r.name);
  EXPECT_EQ(names, (std::vector<std::string>{"IN.TXT"}));
  EXPECT_EQ(dos_.ChDir("P:\\SUB"), 0);
  EXPECT_EQ(dos_.CurrentDir(), "P:\\SUB");
}

TEST(DosTime, PackedDateAndTimeKeepEvenSeconds) {
  // The day of the week is given as 0 and is not stored in the packed form; unpacking works it out
  // from the date.
  pc::DosDateTime t{1995, 12, 21, 0, 14, 3, 9, 50};
  uint32_t packed = Dos::PackTime(t);
  // The year counts from 1980 above bit 9 and the month starts at bit 5: 15 * 512 + 12 * 32 + 21 =
  // 8085.
  EXPECT_EQ(packed >> 16, ((1995u - 1980) << 9) | (12u << 5) | 21u);
  pc::DosDateTime back = Dos::UnpackTime(packed);
  EXPECT_EQ(back.year, 1995);
  EXPECT_EQ(back.month, 12);
  EXPECT_EQ(back.day, 21);
  EXPECT_EQ(back.dayOfWeek, 4);  // a Thursday
  EXPECT_EQ(back.hour, 14);
  EXPECT_EQ(back.minute, 3);
  // Seconds are stored in steps of two: 9 becomes 4 and returns as 8. The hundredths are lost.
  EXPECT_EQ(back.second, 8);
}

// Runs in a child process, as Exit does not return. The exit status is the low byte of 0x103,
// which is 3, and the pattern demands that nothing was printed, so the installed exit procedure
// did not run.
TEST(DosDeath, ExitEndsWithoutTheExitProcedures) {
  EXPECT_EXIT(
      {
        static pc::RunTime rt;
        rt.ExitProc() = [] { std::fprintf(stderr, "exit procedure ran"); };
        Dos dos;
        dos.Exit(0x103);
      },
      testing::ExitedWithCode(3), "^$");
}

}  // namespace
