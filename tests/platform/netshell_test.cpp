// The network shell over a shared directory: connection numbers, login names, mailboxes,
// and the INT 21h functions with their buffers.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "platform/cp866.h"
#include "platform/machine.h"
#include "platform/netshell.h"

namespace {

namespace fs = std::filesystem;

// Every test gets its own randomly named directory under the system's temporary folder and opens
// several shells on it from one process, so the stations meet only through the files below conn
// and mail. Tests check both sides: what a shell answers, and which records and mailboxes are on
// disk afterwards. Stations that have ended or run on another host are imitated by records written
// by hand and by forked children. The shells must be gone before the directory is, which TearDown
// sees to.
class NetShellTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    dir_ = fs::temp_directory_path() /
           ("oporplan-net-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    fs::create_directories(dir_);  // the shared directory is made by whoever sets up the class
  }
  void TearDown() override {
    // Destroying a shell gives its number back and removes its record, so this has to happen while
    // the directory still exists.
    shells_.clear();
    // With an error code remove_all does not throw, so a failed cleanup cannot end the test run.
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  // The reference stays valid when later calls make the vector grow, because the vector holds
  // pointers and the shells themselves do not move. A failed opening is reported with the shell's
  // own error text, but the test goes on with the closed shell.
  pc::NetShell& Open(std::string_view login) {
    shells_.push_back(std::make_unique<pc::NetShell>());
    EXPECT_TRUE(shells_.back()->Open(dir_.string(), login))
        << shells_.back()->State().openError;
    return *shells_.back();
  }
  std::string Host() {
    // Zeroed and filled to one byte less than its size, so the name is terminated even if
    // gethostname cuts it.
    char buf[256] = {};
    gethostname(buf, sizeof buf - 1);
    return buf;
  }
  // start: the process's start time as recorded; empty when unknown.
  void WriteRecord(int conn, long pid, const std::string& host, const std::string& login,
                   const std::string& start = "1") {
    // A test may write records before any shell has been opened, when conn does not exist yet.
    fs::create_directories(dir_ / "conn");
    char name[8];
    // Three digits with leading zeros: connection 2 becomes "002", the name under which the shells
    // look for it.
    std::snprintf(name, sizeof name, "%03d", conn);
    std::ofstream(dir_ / "conn" / name) << "pid " << pid << "\nhost " << host
                                        << "\nstart " << start << "\nid old-" << conn << "\nlogin " << login
                                        << "\n";
  }
  // A pid that belonged to a process of this host that has ended.
  static long DeadPid() {
    pid_t child = fork();
    // _exit skips the exit handlers and the buffered output the child inherited from the test
    // process.
    if (child == 0) _exit(0);
    int status = 0;
    // Without the wait the child would stay a zombie and its pid would still count as existing.
    waitpid(child, &status, 0);
    return child;
  }
  // Counts the direct entries of any kind. A directory that cannot be opened gives 0 as well,
  // since the error ends the loop before its first round.
  int Files(const fs::path& d) {
    int n = 0;
    std::error_code ec;
    for (fs::directory_iterator it(d, ec), end; !ec && it != end; it.increment(ec)) ++n;
    return n;
  }

  fs::path dir_;
  std::vector<std::unique_ptr<pc::NetShell>> shells_;
};

TEST_F(NetShellTest, ConnectionsAreTheLowestFreeNumbersAndComeBackAtClose) {
  pc::NetShell& a = Open("a");
  pc::NetShell& b = Open("b");
  pc::NetShell& c = Open("c");
  EXPECT_EQ(a.Connection(), 1);
  EXPECT_EQ(b.Connection(), 2);
  EXPECT_EQ(c.Connection(), 3);
  b.Close();
  EXPECT_FALSE(b.Present());
  EXPECT_FALSE(fs::exists(dir_ / "conn" / "002"));
  // Numbers 1 and 3 are still held, so the lowest free one is 2, not 4.
  EXPECT_EQ(Open("d").Connection(), 2);
  b.Close();  // twice is harmless and frees nothing of the new holder
  EXPECT_TRUE(fs::exists(dir_ / "conn" / "002"));
  // No Close here: the destructors alone must remove the records of 1 and 3.
  shells_.clear();
  EXPECT_FALSE(fs::exists(dir_ / "conn" / "001"));
  EXPECT_FALSE(fs::exists(dir_ / "conn" / "003"));
}

TEST_F(NetShellTest, ANumberOfAGoneProcessIsReclaimedWithoutItsMessages) {
  WriteRecord(1, DeadPid(), Host(), "GHOST");
  fs::create_directories(dir_ / "mail" / "001");
  std::ofstream(dir_ / "mail" / "001" / "00000000000000000001-002-1-0000000001.msg")
      << "from 2\nold news";
  // Another host's record cannot be judged from here and stays.
  WriteRecord(2, DeadPid(), Host() + "-elsewhere", "FAR");
  pc::NetShell& s = Open("new");
  EXPECT_EQ(s.Connection(), 1);
  std::string text;
  // Starts at a value other than 0, so that the check below proves Receive has set it.
  uint8_t from = 9;
  EXPECT_EQ(s.Receive(text, from), pc::kNetOk);
  EXPECT_EQ(text, "");
  EXPECT_EQ(from, 0);
  // 1 now belongs to the new shell and 2 to the record of the other host, which leaves 3.
  EXPECT_EQ(Open("next").Connection(), 3);
}

TEST_F(NetShellTest, ALiveProcessKeepsItsNumber) {
  WriteRecord(1, static_cast<long>(getppid()), Host(), "PARENT", "");
  EXPECT_EQ(Open("x").Connection(), 2);
}

TEST_F(NetShellTest, AllNumbersTakenMeansNoShell) {
  // The records carry the pid of the test process itself, which is alive throughout, so no number
  // can be reclaimed.
  for (int i = 1; i <= pc::kNetMaxConnections; ++i) WriteRecord(i, getpid(), Host(), "X", "");
  pc::NetShell s;
  EXPECT_FALSE(s.Open(dir_.string(), "late"));
  EXPECT_FALSE(s.Present());
  EXPECT_EQ(s.Version(), 0);
  EXPECT_NE(s.State().openError.find("no free connection"), std::string::npos);
}

// A mistyped directory would give a class of one: it is an error, and nothing is made.
TEST_F(NetShellTest, AMissingDirectoryMeansNoShellAndIsNotMade) {
  std::ofstream(dir_ / "file") << "x";
  // The first path leads through a regular file and can never be a directory; the second simply
  // does not exist.
  for (const fs::path& p : {dir_ / "file" / "net", dir_ / "misspelt"}) {
    pc::NetShell s;
    EXPECT_FALSE(s.Open(p.string(), "a"));
    EXPECT_FALSE(s.Present());
    // Position 0 means that the error text begins with the path as it was given.
    EXPECT_EQ(s.State().openError.find(p.string() + ": "), 0u) << s.State().openError;
  }
  EXPECT_FALSE(fs::exists(dir_ / "misspelt"));
}

// The next holder of a number may be another user: the mailbox goes with the number, and
// one that another user left behind (and this one cannot remove) is never used.
TEST_F(NetShellTest, AMailboxGoesWithItsNumberAndAnotherUsersIsPassedOver) {
  {
    pc::NetShell& s = Open("first");
    ASSERT_EQ(s.Connection(), 1);
    EXPECT_TRUE(fs::is_directory(dir_ / "mail" / "001"));
    s.Close();
    EXPECT_FALSE(fs::exists(dir_ / "mail" / "001"));
  }
  // Only root may give a directory to another user, so the second half needs root.
  if (::geteuid() != 0) {
    std::printf("not root: no mailbox of another user to try\n");
    return;
  }
  fs::create_directories(dir_ / "mail" / "001");
  std::ofstream(dir_ / "mail" / "001" / "theirs.msg") << "from 1\nkept";
  ASSERT_EQ(::chown((dir_ / "mail" / "001").c_str(), 4242, 4242), 0);
  pc::NetShell& s = Open("second");
  // Number 1 has no record any more, but its mailbox has another owner: the number is passed over,
  // counted in skipped, and 2 is taken.
  EXPECT_EQ(s.Connection(), 2);
  EXPECT_EQ(s.State().skipped, 1);
  EXPECT_TRUE(fs::exists(dir_ / "mail" / "001" / "theirs.msg"));
}

struct LoginCase {
  const char* given;
  std::string registered;  // CP866
};

TEST_F(NetShellTest, LoginNamesAreUpperCaseAndSafeInFileNames) {
  const LoginCase cases[] = {
      {"operator", "OPERATOR"},
      {"Иванов", pc::Utf8ToCp866("ИВАНОВ")},
      {"ёлка", pc::Utf8ToCp866("ЁЛКА")},
      {"..\\up/x y:z", "___UP_X_Y_Z"},
      {"~hi~[3]", "_HI__3_"},
      {"a\tb", "A_B"},
      {"0123456789012345678901234567890123456789012345678901",
       "01234567890123456789012345678901234567890123456"},
  };
  // Each unsuitable character becomes one underscore, so "..\" gives three. The last case cuts 52
  // characters to 47, which leaves room for a closing zero in the 48 byte name field of the INT
  // 21h reply.
  for (const LoginCase& c : cases) EXPECT_EQ(pc::NetLoginName(c.given), c.registered) << c.given;
  std::string own = pc::NetLoginName("");
  EXPECT_FALSE(own.empty());
  // A registered name passes through unchanged. It is CP866 while the function takes UTF-8, hence
  // the conversion first.
  EXPECT_EQ(own, pc::NetLoginName(pc::Cp866ToUtf8(own)));
}

TEST_F(NetShellTest, InfoGivesTheLoginNameOfAConnectionInUse) {
  pc::NetShell& a = Open("operator");
  pc::NetShell& b = Open("Петров");
  std::string name;
  uint32_t id = 0;
  uint16_t type = 0;
  EXPECT_EQ(a.Info(2, name, id, type), pc::kNetOk);
  EXPECT_EQ(name, pc::Utf8ToCp866("ПЕТРОВ"));
  EXPECT_EQ(type, pc::kNetObjectUser);
  EXPECT_NE(id, 0u);
  EXPECT_EQ(b.Info(1, name, id, type), pc::kNetOk);
  EXPECT_EQ(name, "OPERATOR");
  EXPECT_EQ(b.Info(3, name, id, type), pc::kNetBadConnection);
  // A failed query clears the name and type left by the call before.
  EXPECT_EQ(name, "");
  EXPECT_EQ(type, 0);
  EXPECT_EQ(b.Info(0, name, id, type), pc::kNetBadConnection);
}

TEST_F(NetShellTest, MessagesArriveOldestFirstWithTheirRealSender) {
  pc::NetShell& a = Open("a");
  pc::NetShell& b = Open("b");
  pc::NetShell& c = Open("c");
  EXPECT_EQ(b.Send(1, "first"), pc::kNetOk);
  // The text pretends to come from 2; the sender reported below must still be 3.
  EXPECT_EQ(c.Send(1, "[2]second"), pc::kNetOk);
  EXPECT_EQ(b.Send(1, "third"), pc::kNetOk);
  std::string text;
  uint8_t from = 0;
  const std::pair<const char*, int> expected[] = {{"first", 2}, {"[2]second", 3}, {"third", 2}};
  for (auto [t, f] : expected) {
    EXPECT_EQ(a.Receive(text, from), pc::kNetOk);
    EXPECT_EQ(text, t);
    EXPECT_EQ(from, f);
    EXPECT_EQ(a.LastSender(), f);
  }
  // An empty mailbox is not an error: the code is kNetOk, and only the empty text and sender 0
  // tell that nothing came.
  EXPECT_EQ(a.Receive(text, from), pc::kNetOk);
  EXPECT_EQ(text, "");
  EXPECT_EQ(from, 0);
  EXPECT_EQ(a.LastSender(), 0);
  EXPECT_EQ(Files(dir_ / "mail" / "001"), 0);  // nothing left, no temporary files either
}

TEST_F(NetShellTest, SendingFailsForAFreeConnectionAndAFullMailbox) {
  pc::NetShell& a = Open("a");
  pc::NetShell& b = Open("b");
  EXPECT_EQ(a.Send(7, "hello"), pc::kNetBadConnection);
  EXPECT_EQ(a.Send(0, "hello"), pc::kNetBadConnection);
  for (int i = 0; i < pc::kNetMailboxMax; ++i) ASSERT_EQ(a.Send(2, "x"), pc::kNetOk);
  EXPECT_EQ(a.Send(2, "one too many"), pc::kNetMailboxFull);
  std::string text;
  uint8_t from = 0;
  // Taking one message out makes room for exactly one more.
  b.Receive(text, from);
  EXPECT_EQ(a.Send(2, "room again"), pc::kNetOk);
  pc::NetShell closed;
  // A shell that is not open answers kNetFailure, even though connection 1 is in use.
  EXPECT_EQ(closed.Send(1, "x"), pc::kNetFailure);
}

TEST_F(NetShellTest, LongTextsAreCutAndStrayFilesAreDropped) {
  pc::NetShell& a = Open("a");
  pc::NetShell& b = Open("b");
  std::string longText(200, 'x');
  EXPECT_EQ(b.Send(1, longText), pc::kNetOk);
  // A file some other program put there, older than the message, without a sender.
  std::ofstream(dir_ / "mail" / "001" / "00000000000000000001-002-1-0000000001.msg")
      << "no header at all";
  std::string text;
  uint8_t from = 0;
  // The stray file sorts first by its name. One call drops it and goes on to the real message,
  // instead of returning empty.
  EXPECT_EQ(a.Receive(text, from), pc::kNetOk);
  EXPECT_EQ(text, std::string(pc::kNetMessageMax, 'x'));
  EXPECT_EQ(from, 2);
  EXPECT_EQ(Files(dir_ / "mail" / "001"), 0);
}

// INT 21h with the request and reply buffers as the program builds them.
TEST_F(NetShellTest, Int21FunctionsWorkOnTheirBuffers) {
  pc::NetShell& a = Open("operator");
  pc::NetShell& b = Open("b");

  pc::NetRegs r;
  r.ax = 0xEA01;
  uint8_t info[40];
  std::memset(info, 0xAA, sizeof info);
  a.Int21(r, nullptr, info);
  EXPECT_EQ(r.bx, 0x030C);

  r = {};
  r.ax = 0xDC00;
  b.Int21(r, nullptr, nullptr);
  EXPECT_EQ(r.al(), 2);

  struct ModeCase { uint8_t set; uint8_t expect; };
  // The order matters: 5 is not accepted, so the mode read back is still the 3 set by the case
  // before. DL = 4 reads the mode without changing it.
  for (ModeCase m : {ModeCase{3, 3}, ModeCase{5, 3}, ModeCase{0, 0}, ModeCase{2, 2}}) {
    r = {};
    r.ax = 0xDE00;
    r.dx = m.set;
    a.Int21(r, nullptr, nullptr);
    r = {};
    r.ax = 0xDE00;
    r.dx = 4;
    a.Int21(r, nullptr, nullptr);
    EXPECT_EQ(r.al(), m.expect) << int(m.set);
  }

  // Send "hi" from 2 to 1: length 6 = text + 4; the reply holds count and status.
  uint8_t send[] = {6, 0, 0x00, 1, 1, 2, 'h', 'i'};
  // The first two bytes are the length of the reply, low byte first. The 0xEE bytes show whether
  // count and status were really written.
  uint8_t sendReply[4] = {2, 0, 0xEE, 0xEE};
  r = {};
  r.ax = 0xE100;
  b.Int21(r, send, sendReply);
  EXPECT_EQ(r.al(), 0);
  EXPECT_EQ(sendReply[2], 1);
  EXPECT_EQ(sendReply[3], 0);
  uint8_t sendBad[] = {6, 0, 0x00, 1, 9, 2, 'h', 'i'};
  r = {};
  r.ax = 0xE100;
  b.Int21(r, sendBad, sendReply);
  EXPECT_EQ(r.al(), pc::kNetBadConnection);
  EXPECT_EQ(sendReply[3], pc::kNetBadConnection);
  // The length 3 covers only the bytes 0, 1, 1; the text length 9 already lies behind them.
  uint8_t sendShort[] = {3, 0, 0x00, 1, 1, 9};  // claims a text longer than the request
  r = {};
  r.ax = 0xE100;
  b.Int21(r, sendShort, sendReply);
  EXPECT_EQ(r.al(), pc::kNetFailure);

  // The reply holds the text length at offset 2 and the text from offset 3, after the length word.
  uint8_t get[] = {3, 0, 0x01, 0, 0};
  uint8_t getReply[2 + 83];
  std::memset(getReply, 0, sizeof getReply);
  getReply[0] = 83;
  r = {};
  r.ax = 0xE100;
  a.Int21(r, get, getReply);
  EXPECT_EQ(r.al(), 0);
  EXPECT_EQ(getReply[2], 2);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(getReply + 3), 2), "hi");
  EXPECT_EQ(a.LastSender(), 2);

  uint8_t ask[] = {2, 0, 0x16, 1};
  uint8_t infoReply[2 + 62];
  // The fill would show through wherever the function wrote nothing: offset 8 + 47, the last byte
  // of the name field, must come back as 0.
  std::memset(infoReply, 0xAA, sizeof infoReply);
  infoReply[0] = 62;
  infoReply[1] = 0;
  r = {};
  r.ax = 0xE300;
  b.Int21(r, ask, infoReply);
  EXPECT_EQ(r.al(), 0);
  EXPECT_EQ(infoReply[6], 0x00);  // object type 1, high byte first
  EXPECT_EQ(infoReply[7], 0x01);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(infoReply + 8)), "OPERATOR");
  EXPECT_EQ(infoReply[8 + 47], 0);
  // The same reply buffer is used again, so the first name byte must be zeroed or the old OPERATOR
  // could still be read.
  uint8_t askFree[] = {2, 0, 0x16, 200};
  r = {};
  r.ax = 0xE300;
  b.Int21(r, askFree, infoReply);
  EXPECT_EQ(r.al(), pc::kNetBadConnection);
  EXPECT_EQ(infoReply[8], 0);
}

TEST_F(NetShellTest, WithoutAShellInt21ChangesNothing) {
  pc::NetShell none;
  EXPECT_EQ(none.Version(), 0);
  for (uint16_t ax : {0xEA01, 0xDC00, 0xDE00, 0xE100, 0xE300}) {
    pc::NetRegs r;
    r.ax = ax;
    r.bx = 0;
    r.dx = 4;
    uint8_t buf[2 + 83] = {83, 0};
    none.Int21(r, buf, buf);
    // For 0xDC00 this leaves AL at 0, which is no valid connection number.
    EXPECT_EQ(r.ax, ax);
    EXPECT_EQ(r.bx, 0);
  }
}

// A machine opens its shell while it is constructed: the tests read the connection number straight
// afterwards.
pc::MachineConfig NetConfig(const fs::path& dir, const char* login) {
  pc::MachineConfig cfg;
  cfg.mouse = false;
  cfg.xmsKb = 0;
  cfg.netDir = dir.string();
  cfg.login = login;
  return cfg;
}

TEST_F(NetShellTest, MachinesOnOneDirectoryTalk) {
  auto m1 = std::make_unique<pc::Machine>(NetConfig(dir_, "one"));
  auto m2 = std::make_unique<pc::Machine>(NetConfig(dir_, "two"));
  // A default configuration gives a machine without a shell, even beside two that have one.
  pc::Machine plain(pc::MachineConfig{});
  EXPECT_EQ(m1->net.Connection(), 1);
  EXPECT_EQ(m2->net.Connection(), 2);
  EXPECT_EQ(m2->net.Login(), "TWO");
  EXPECT_FALSE(plain.net.Present());
  EXPECT_EQ(m1->net.Send(2, "ping"), pc::kNetOk);
  std::string text;
  uint8_t from = 0;
  m2->net.Receive(text, from);
  EXPECT_EQ(text, "ping");
  EXPECT_EQ(from, 1);
  m1.reset();
  EXPECT_FALSE(fs::exists(dir_ / "conn" / "001"));
}

TEST_F(NetShellTest, TheEndOfTheProgramGivesTheNumberBack) {
  pid_t child = fork();
  if (child == 0) {
    pc::Machine m(NetConfig(dir_, "child"));
    if (m.net.Connection() != 1) _exit(3);
    // Nothing follows in the child's branch: Halt itself must end the process with code 0 and have
    // the record removed by then. Code 3 is kept for a wrong number.
    m.runtime.Halt(0);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_FALSE(fs::exists(dir_ / "conn" / "001"));
}

TEST_F(NetShellTest, AProgramEndedAbruptlyLeavesANumberTheNextOneReclaims) {
  pid_t child = fork();
  if (child == 0) {
    pc::NetShell s;
    if (!s.Open(dir_.string(), "crash")) _exit(3);
    // _exit runs no destructors, so the record stays behind as after a crash.
    _exit(s.Connection() == 1 ? 0 : 4);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  EXPECT_TRUE(fs::exists(dir_ / "conn" / "001"));
  // The child has been waited for, so its pid is gone and number 1 can be reclaimed.
  EXPECT_EQ(Open("after").Connection(), 1);
}

}  // namespace
