// The network shell over a shared directory that a hostile station has prepared: links,
// FIFOs, directories and huge files where records, mailboxes, messages and the lock belong.
// Every operation ends at once, reads a bounded amount, and leaves everything outside the
// shared directory as it was.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>
#include <string>

#include "platform/netshell.h"

namespace {

namespace fs = std::filesystem;

enum class Plant { LinkToDir, LinkToFile, DanglingLink, Fifo, Directory, Sparse, DevZero };
enum class Op { TakeNumber, ReadRecord, ReadMessage, Reply, Lock };

const char* Name(Plant p) {
  switch (p) {
    case Plant::LinkToDir: return "link to a folder";
    case Plant::LinkToFile: return "link to a file";
    case Plant::DanglingLink: return "dangling link";
    case Plant::Fifo: return "FIFO";
    case Plant::Directory: return "directory";
    case Plant::Sparse: return "3 GB sparse file";
    case Plant::DevZero: return "link to /dev/zero";
  }
  return "?";
}
const char* Name(Op o) {
  switch (o) {
    case Op::TakeNumber: return "take number 1";
    case Op::ReadRecord: return "read record 2";
    case Op::ReadMessage: return "read a message";
    case Op::Reply: return "reply into mailbox 2";
    case Op::Lock: return "take the lock";
  }
  return "?";
}

std::string Host() {
  char buf[256] = {};
  gethostname(buf, sizeof buf - 1);
  return buf;
}

// Every file below dir with its bytes (links as their target text).
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const fs::path rel = fs::relative(it->path(), dir);
    if (it->is_symlink(ec)) {
      files[rel.string()] = "-> " + fs::read_symlink(it->path(), ec).string();
    } else if (it->is_regular_file(ec)) {
      std::ifstream f(it->path(), std::ios::binary);
      std::ostringstream s;
      s << f.rdbuf();
      files[rel.string()] = s.str();
    } else {
      files[rel.string()] = "<dir>";
    }
  }
  return files;
}

class NetShellHostileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    root_ = fs::temp_directory_path() /
            ("oporplan-hostile-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    net_ = root_ / "net";
    outside_ = root_ / "outside";
    fs::create_directories(outside_ / "folder");
    fs::create_directories(net_ / "conn");
    fs::create_directories(net_ / "mail");
    std::ofstream(outside_ / "folder" / "homework.txt") << "keep me";
    std::ofstream(outside_ / "target.txt") << "keep me too";
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

  bool PlantAt(const fs::path& at, Plant p) {
    std::error_code ec;
    fs::create_directories(at.parent_path(), ec);
    switch (p) {
      case Plant::LinkToDir: fs::create_directory_symlink(outside_ / "folder", at); break;
      case Plant::LinkToFile: fs::create_symlink(outside_ / "target.txt", at); break;
      case Plant::DanglingLink: fs::create_symlink(outside_ / "created", at); break;
      case Plant::Fifo: return mkfifo(at.c_str(), 0666) == 0;
      case Plant::Directory:
        fs::create_directories(at);
        std::ofstream(at / "inside") << "x";
        break;
      case Plant::Sparse:
        std::ofstream(at).close();
        fs::resize_file(at, 3ull << 30);
        break;
      case Plant::DevZero: fs::create_symlink("/dev/zero", at); break;
    }
    return fs::exists(fs::symlink_status(at));
  }
  // A record of a live process of this host: number 2 is in use by someone else.
  void LiveRecord(int conn) {
    char name[8];
    std::snprintf(name, sizeof name, "%03d", conn);
    std::ofstream(net_ / "conn" / name) << "pid " << getppid() << "\nhost " << Host()
                                        << "\nstart \nid other\nlogin OTHER\n";
  }

  // Runs body in a child process that may take 10 seconds: a hang or a crash there is a
  // failure here instead of a frozen test run. The child's exit code is body's result.
  static int Bounded(const std::function<int()>& body) {
    pid_t child = fork();
    if (child == 0) {
      alarm(10);
      _exit(body());
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (WIFSIGNALED(status)) return 1000 + WTERMSIG(status);
    return WEXITSTATUS(status);
  }

  fs::path root_, net_, outside_;
};

// What a cell expects: 0 is "as it should be"; others name the check that failed.
int RunCell(const fs::path& net, Op op, Plant plant) {
  const std::string dir = net.string();
  pc::NetShell a, b;
  switch (op) {
    case Op::TakeNumber: {
      if (!a.Open(dir, "a")) return 2;
      // A plain directory is a mailbox; anything else is passed over.
      const int want = plant == Plant::Directory ? 1 : 2;
      if (a.Connection() != want) return 3;
      if (plant != Plant::Directory && a.State().skipped != 1) return 6;  // and said so
      if (!b.Open(dir, "b") || b.Send(a.Connection(), "hi") != pc::kNetOk) return 4;
      std::string text;
      uint8_t from = 0;
      a.Receive(text, from);
      if (text != "hi") return 5;
      return 0;
    }
    case Op::ReadRecord: {
      if (!a.Open(dir, "a") || a.Connection() != 1) return 2;
      std::string name;
      uint32_t id = 0;
      uint16_t type = 0;
      if (a.Info(2, name, id, type) != pc::kNetBadConnection) return 3;
      if (a.Send(2, "x") != pc::kNetBadConnection) return 4;
      // The number is not free either: whatever is there stays.
      if (!b.Open(dir, "b") || b.Connection() != 3) return 5;
      return 0;
    }
    case Op::ReadMessage: {
      // Planted by the caller into mail/001 once a holds number 1.
      return -1;
    }
    case Op::Reply: {
      if (!a.Open(dir, "a") || a.Connection() != 1) return 2;
      uint8_t code = a.Send(2, "reply");
      if (plant == Plant::Directory ? code != pc::kNetOk : code != pc::kNetFailure) return 3;
      return 0;
    }
    case Op::Lock: {
      bool opened = a.Open(dir, "a");
      if (plant == Plant::Directory) return opened ? 2 : 0;
      if (!opened || a.Connection() != 1) return 3;
      a.Close();
      if (!a.Open(dir, "a") || a.Connection() != 1) return 4;
      return 0;
    }
  }
  return 99;
}

TEST_F(NetShellHostileTest, EveryEntryKindInEveryPlaceIsHarmless) {
  const Plant plants[] = {Plant::LinkToDir, Plant::LinkToFile, Plant::DanglingLink, Plant::Fifo,
                          Plant::Directory, Plant::Sparse,     Plant::DevZero};
  const Op ops[] = {Op::TakeNumber, Op::ReadRecord, Op::ReadMessage, Op::Reply, Op::Lock};
  for (Op op : ops) {
    for (Plant plant : plants) {
      SCOPED_TRACE(std::string(Name(plant)) + " / " + Name(op));
      std::error_code ec;
      fs::remove_all(net_, ec);
      fs::create_directories(net_ / "conn");
      fs::create_directories(net_ / "mail");
      fs::remove(outside_ / "created", ec);
      switch (op) {
        case Op::TakeNumber: ASSERT_TRUE(PlantAt(net_ / "mail" / "001", plant)); break;
        case Op::ReadRecord: ASSERT_TRUE(PlantAt(net_ / "conn" / "002", plant)); break;
        case Op::ReadMessage: break;
        case Op::Reply:
          LiveRecord(2);
          ASSERT_TRUE(PlantAt(net_ / "mail" / "002", plant));
          break;
        case Op::Lock: ASSERT_TRUE(PlantAt(net_ / "conn" / ".lock", plant)); break;
      }
      const auto before = Snapshot(outside_);
      int result = 0;
      if (op == Op::ReadMessage) {
        result = Bounded([&] {
          pc::NetShell a, b;
          if (!a.Open(net_.string(), "a") || !b.Open(net_.string(), "b")) return 2;
          // Older than anything a station sends, so it is the first one looked at.
          if (!PlantAt(net_ / "mail" / "001" / "00000000000000000001-002-1-0000000001.msg", plant))
            return 3;
          std::string text;
          uint8_t from = 0;
          if (a.Receive(text, from) != pc::kNetOk || !text.empty()) return 4;
          if (b.Send(1, "after") != pc::kNetOk) return 5;
          a.Receive(text, from);
          return text == "after" && from == 2 ? 0 : 6;
        });
      } else {
        result = Bounded([&] { return RunCell(net_, op, plant); });
      }
      EXPECT_EQ(result, 0);
      EXPECT_EQ(Snapshot(outside_), before);
      EXPECT_FALSE(fs::exists(outside_ / "created"));
    }
  }
}

// At the end a station empties its own mailbox: a link put in its place since does not
// take the folder it points to along.
TEST_F(NetShellHostileTest, AMailboxSwappedForALinkWhileOpenIsNotEmptiedThroughIt) {
  const auto before = Snapshot(outside_);
  int result = Bounded([&] {
    pc::NetShell a;
    if (!a.Open(net_.string(), "a") || a.Connection() != 1) return 2;
    fs::rename(net_ / "mail" / "001", net_ / "mail" / "moved");
    fs::create_directory_symlink(outside_ / "folder", net_ / "mail" / "001");
    a.Close();
    return 0;
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(Snapshot(outside_), before);
}

// The own name is the one this station registered; a record rewritten by another one
// changes what the others see, never what this station takes for its own name.
TEST_F(NetShellHostileTest, TheOwnNameIsTheRegisteredOneAndOthersAreCleaned) {
  pc::NetShell a, b;
  ASSERT_TRUE(a.Open(net_.string(), "student"));
  ASSERT_TRUE(b.Open(net_.string(), "other"));
  auto rewrite = [&](const char* conn, const std::string& login) {
    std::ifstream in(net_ / "conn" / conn);
    std::string text, line;
    while (std::getline(in, line))
      text += (line.rfind("login ", 0) == 0 ? "login " + login : line) + "\n";
    in.close();
    std::ofstream(net_ / "conn" / conn, std::ios::trunc) << text;
  };
  rewrite("001", "..\\OPORPLAN");
  rewrite("002", "..\\..\\teacher x");
  std::string name;
  uint32_t id = 0;
  uint16_t type = 0;
  ASSERT_EQ(a.Info(1, name, id, type), pc::kNetOk);
  EXPECT_EQ(name, "STUDENT");
  ASSERT_EQ(a.Info(2, name, id, type), pc::kNetOk);
  EXPECT_EQ(name, "______TEACHER_X");
  ASSERT_EQ(b.Info(2, name, id, type), pc::kNetOk);
  EXPECT_EQ(name, "OTHER");
  // Even a record made unreadable leaves the own name as it was.
  std::ofstream(net_ / "conn" / "001", std::ios::trunc) << "garbage";
  ASSERT_EQ(a.Info(1, name, id, type), pc::kNetOk);
  EXPECT_EQ(name, "STUDENT");
}

// A station that keeps the directory lock for good makes the others give up opening after
// a while instead of waiting with it for ever.
TEST_F(NetShellHostileTest, ALockHeldForGoodMakesOpeningFailInsteadOfHanging) {
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  pid_t holder = fork();
  if (holder == 0) {
    int fd = ::open((net_ / "conn" / ".lock").c_str(), O_RDONLY | O_CREAT, 0644);
    flock(fd, LOCK_EX);
    (void)!write(ready[1], "x", 1);
    pause();
    _exit(0);
  }
  char c;
  ASSERT_EQ(read(ready[0], &c, 1), 1);
  int result = Bounded([&] {
    pc::NetShell a;
    if (a.Open(net_.string(), "a")) return 2;
    return a.State().openError.find(".lock") != std::string::npos ? 0 : 3;
  });
  kill(holder, SIGKILL);
  waitpid(holder, nullptr, 0);
  EXPECT_EQ(result, 0);
}

// Files put into a mailbox by hand keep the limit of a full mailbox: the oldest 100 are
// delivered, the rest are dropped.
TEST_F(NetShellHostileTest, HandWrittenMessagesBeyondAFullMailboxAreDropped) {
  pc::NetShell a;
  ASSERT_TRUE(a.Open(net_.string(), "a"));
  for (int i = 0; i < 150; ++i) {
    char name[64];
    std::snprintf(name, sizeof name, "%020d-002-1-0000000001.msg", i + 1);
    std::ofstream(net_ / "mail" / "001" / name) << "from 2\nnumber " << i;
  }
  int delivered = 0;
  std::string text;
  uint8_t from = 0;
  for (;;) {
    a.Receive(text, from);
    if (text.empty()) break;
    EXPECT_EQ(text, "number " + std::to_string(delivered));
    ++delivered;
  }
  EXPECT_EQ(delivered, pc::kNetMailboxMax);
}

// Entries that cannot be removed (directories with something in them), older than any
// message, are passed over: the message behind them arrives.
TEST_F(NetShellHostileTest, AMailboxFullOfUndeletableEntriesStillWorks) {
  pc::NetShell a, b;
  ASSERT_TRUE(a.Open(net_.string(), "a"));
  ASSERT_TRUE(b.Open(net_.string(), "b"));
  for (int i = 0; i < 50; ++i) {
    fs::create_directories(net_ / "mail" / "001" /
                          ("00000000000000000000-junk" + std::to_string(i) + ".msg") / "x");
  }
  ASSERT_EQ(b.Send(1, "through"), pc::kNetOk);
  std::string text;
  uint8_t from = 0;
  a.Receive(text, from);
  EXPECT_EQ(text, "through");
  EXPECT_EQ(from, 2);
  a.Receive(text, from);
  EXPECT_EQ(text, "");
}

}  // namespace
