// The real program on a shared network directory beside a test station: a message from
// the station is shown while the program waits for a key, answered, and the answer comes
// back with the program's own connection number; a second program takes the next number.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <thread>

#include "platform/backend.h"
#include "platform/cp866.h"
#include "platform/netshell.h"
#include "platform/picture.h"
#include "support/sandbox.h"

namespace {

namespace fs = std::filesystem;

using support::ReadHostFile;

// Every entry below dir with its bytes (links as their target).
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string rel = fs::relative(it->path(), dir).string();
    if (it->is_symlink(ec)) files[rel] = "-> " + fs::read_symlink(it->path(), ec).string();
    else if (it->is_regular_file(ec)) files[rel] = ReadHostFile(it->path());
    else files[rel] = "<dir>";
  }
  return files;
}

// Pixels of the sender's highlighted (red) login name in the first line of a message box.
int RedInTheBoxTitleLine(const fs::path& png) {
  pc::Picture shot;
  if (!pc::ReadPng(png.string(), shot) || shot.width != 640) return -1;
  int red = 0;
  for (int y = 110; y < 140; ++y)
    for (int x = 200; x < 440; ++x) {
      const uint32_t c = shot.pixels[y * shot.width + x];
      if ((c >> 16 & 0xFF) >= 0xAA && (c >> 8 & 0xFF) < 0x80 && (c & 0xFF) < 0x80) ++red;
    }
  return red;
}

class NetE2eTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device rd;
    root_ = fs::temp_directory_path() /
            ("oporplan-nete2e-" + std::to_string(rd()) + "-" + std::to_string(rd()));
    // The program writes its configuration and log beside itself: a copy of its own.
    fs::create_directories(root_ / "prog");
    fs::create_directories(root_ / "temp");
    fs::create_directories(root_ / "shots");
    fs::create_directories(root_ / "net");
    const fs::path exe(OPORPLAN_EXE);
    fs::copy_file(exe, root_ / "prog" / "oporplan");
    for (const auto& e : fs::directory_iterator(exe.parent_path()))
      if (e.path().extension() == ".VRL") fs::copy_file(e.path(), root_ / "prog" / e.path().filename());
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // Runs the program with the script until it ends; returns its exit code.
  int Run(const std::string& name, const std::string& login, const std::string& script) {
    std::ofstream(root_ / (name + ".txt")) << script;
    const std::string cmd =
        "cd '" + root_.string() + "' && OPORPLAN_VIDEO=headless OPORPLAN_MOUSE=none "
        "OPORPLAN_CLOCK=2026-12-22T10:00:00 OPORPLAN_INPUT=" + name + ".txt OPORPLAN_SHOTS=shots "
        "OPORPLAN_NET_DIR='" + (root_ / "net").string() + "' OPORPLAN_LOGIN=" + login +
        " TEMP='" + (root_ / "temp").string() + "' ./prog/oporplan > " + name + ".out 2> " + name +
        ".err; echo $? > " + name + ".rc";
    if (std::system(cmd.c_str()) != 0) return -1;
    return std::atoi(ReadHostFile(root_ / (name + ".rc")).c_str());
  }
  // Waits up to 10 seconds for a connection to be taken.
  bool WaitForConnection(int conn) {
    char name[8];
    std::snprintf(name, sizeof name, "%03d", conn);
    for (int i = 0; i < 1000; ++i) {
      if (fs::exists(root_ / "net" / "conn" / name)) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }

  // The process that holds a connection, from its record.
  long PidOf(int conn) {
    char name[8];
    std::snprintf(name, sizeof name, "%03d", conn);
    std::istringstream in(ReadHostFile(root_ / "net" / "conn" / name));
    std::string key;
    long pid = 0;
    while (in >> key)
      if (key == "pid" && in >> pid) break;
    return pid;
  }

  fs::path root_;
};

TEST_F(NetE2eTest, AMessageIsShownAnsweredAndTheNextProgramTakesTheNextNumber) {
  pc::NetShell station;
  ASSERT_TRUE(station.Open((root_ / "net").string(), "teacher"));
  ASSERT_EQ(station.Connection(), 1);

  // The program waits for a key in its table (the greeting closed) while the message comes; it answers, then
  // waits again so that a second program can start beside it, and ends.
  const std::string script =
      "key Space\nidle 2000\nshot box.png\nkey Down\nkey Enter\ntype Ответ\nkey Enter\nkey Enter\n"
      "shot after.png\nidle 4000\nkey Enter\nkey Alt-X\ntype д\n";
  int rc = -1;
  std::thread program([&] { rc = Run("first", "student", script); });
  EXPECT_TRUE(WaitForConnection(2));  // no ASSERT: the threads are joined below
  EXPECT_EQ(station.Send(2, "[1]" + pc::Utf8ToCp866("Привет!")), pc::kNetOk);

  // The answer, then the second program while the first still holds its number.
  std::string text;
  uint8_t from = 0;
  for (int i = 0; i < 1000 && text.empty(); ++i) {
    station.Receive(text, from);
    if (text.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_EQ(text, "[2]" + pc::Utf8ToCp866("Ответ"));
  EXPECT_EQ(from, 2);
  int rc2 = -1;
  std::thread second([&] { rc2 = Run("second", "other", "idle 500\nkey Enter\nkey Alt-X\ntype д\n"); });
  EXPECT_TRUE(WaitForConnection(3));
  std::string name;
  uint32_t id = 0;
  uint16_t type = 0;
  EXPECT_EQ(station.Info(3, name, id, type), pc::kNetOk);
  EXPECT_EQ(name, "OTHER");
  EXPECT_EQ(station.Info(2, name, id, type), pc::kNetOk);
  EXPECT_EQ(name, "STUDENT");
  second.join();
  program.join();
  EXPECT_EQ(rc, 0) << ReadHostFile(root_ / "first.err");
  EXPECT_EQ(rc2, 0) << ReadHostFile(root_ / "second.err");
  // Both numbers are free again, and the configuration names the network.
  EXPECT_FALSE(fs::exists(root_ / "net" / "conn" / "002"));
  EXPECT_FALSE(fs::exists(root_ / "net" / "conn" / "003"));
  const std::string ini = ReadHostFile(root_ / "prog" / "SAVE" / "standard.ini");
  EXPECT_NE(ini.find("[Netware]\r\nUse=Yes\r\n"), std::string::npos);

  // The box was on the screen: its title bar covers the middle of the screen, where the
  // greeting shows again once it is gone.
  pc::Picture box, after;
  ASSERT_TRUE(pc::ReadPng((root_ / "shots" / "box.png").string(), box));
  ASSERT_TRUE(pc::ReadPng((root_ / "shots" / "after.png").string(), after));
  ASSERT_EQ(box.width, 640);
  ASSERT_EQ(after.width, 640);
  int differing = 0;
  for (int y = 100; y < 110; ++y)
    for (int x = 220; x < 420; ++x)
      if (box.pixels[y * box.width + x] != after.pixels[y * after.width + x]) ++differing;
  EXPECT_GT(differing, 0);
  // The sender's login name stands highlighted (red) in the box's first line, right of
  // "От :"; nothing else in that band of the box is red.
  int red = 0;
  for (int y = 110; y < 140; ++y)
    for (int x = 200; x < 440; ++x) {
      const uint32_t c = box.pixels[y * box.width + x];
      if ((c >> 16 & 0xFF) >= 0xAA && (c >> 8 & 0xFF) < 0x80 && (c & 0xFF) < 0x80) ++red;
    }
  EXPECT_GT(red, 50);
}

// A shared directory prepared by a hostile station: mailboxes that are links to a folder
// elsewhere, a FIFO where a record belongs, a link to /dev/zero and a FIFO among the
// messages, a link as the lock. Two programs start beside it, one's answer reaches the
// other, both end normally, and nothing outside the shared directory changes.
TEST_F(NetE2eTest, TwoProgramsTalkThroughAHostileTreeAndNothingOutsideChanges) {
  const fs::path net = root_ / "net", outside = root_ / "outside";
  fs::create_directories(outside / "folder");
  std::ofstream(outside / "folder" / "homework.txt") << "keep me";
  std::ofstream(outside / "target.txt") << "keep me too";
  fs::create_directories(net / "conn");
  fs::create_directories(net / "mail");
  fs::create_directory_symlink(outside / "folder", net / "mail" / "001");
  fs::create_directory_symlink(outside / "folder", net / "mail" / "005");
  ASSERT_EQ(mkfifo((net / "conn" / "003").c_str(), 0666), 0);
  fs::create_symlink(outside / "lock", net / "conn" / ".lock");
  const auto before = Snapshot(outside);

  // The first program passes over number 1 and takes 2; it answers the message that
  // names number 4 as its sender.
  const std::string first =
      "key Space\nidle 5000\nkey Down\nkey Enter\ntype Привет\nkey Enter\nkey Enter\n"
      "idle 4000\nkey Enter\nkey Alt-X\ntype д\n";
  // The second one passes over 1 and the FIFO at 3, takes 4, and shows the answer.
  const std::string second =
      "key Space\nidle 8000\nshot answer.png\nkey Enter\nkey Enter\nkey Alt-X\ntype д\n";
  int rc1 = -1, rc2 = -1;
  std::thread a([&] { rc1 = Run("first", "anna", first); });
  EXPECT_TRUE(WaitForConnection(2));
  std::thread b([&] { rc2 = Run("second", "boris", second); });
  EXPECT_TRUE(WaitForConnection(4));
  // Older than the message, so looked at first: an endless file and a FIFO.
  fs::create_symlink("/dev/zero", net / "mail" / "002" / "00000000000000000001-004-1-0000000001.msg");
  mkfifo((net / "mail" / "002" / "00000000000000000001-004-1-0000000002.msg").c_str(), 0666);
  std::ofstream(net / "mail" / "002" / "00000000000000000002-004-1-0000000001.msg")
      << "from 4\n[4]" << pc::Utf8ToCp866("Ответь мне");
  a.join();
  b.join();
  EXPECT_EQ(rc1, 0) << ReadHostFile(root_ / "first.err");
  EXPECT_EQ(rc2, 0) << ReadHostFile(root_ / "second.err");
  EXPECT_GT(RedInTheBoxTitleLine(root_ / "shots" / "answer.png"), 50) << "the answer did not arrive";
  EXPECT_EQ(Snapshot(outside), before);
  EXPECT_FALSE(fs::exists(outside / "lock"));
  EXPECT_FALSE(fs::exists(net / "conn" / "002"));
  EXPECT_FALSE(fs::exists(net / "conn" / "004"));
  EXPECT_TRUE(fs::is_fifo(net / "conn" / "003"));
}

// A logout or a shutdown ends the program as a normal end does: the configuration is
// written, the connection given back, the swap directory removed.
TEST_F(NetE2eTest, SigtermEndsTheProgramNormally) {
  for (int sig : {SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    std::error_code ec;
    fs::remove(root_ / "prog" / "SAVE" / "standard.ini", ec);
    int rc = -1;
    std::thread program([&] { rc = Run("ended", "student", "key Space\nidle 20000\nkey Enter\n"); });
    EXPECT_TRUE(WaitForConnection(1));
    // Inside the wait for a key, after the start has made its swap directory.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const long pid = PidOf(1);
    EXPECT_GT(pid, 0);
    if (pid > 0) kill(static_cast<pid_t>(pid), sig);
    program.join();
    EXPECT_EQ(rc, 0) << ReadHostFile(root_ / "ended.err");
    EXPECT_NE(ReadHostFile(root_ / "prog" / "SAVE" / "standard.ini").find("[Netware]"), std::string::npos);
    EXPECT_FALSE(fs::exists(root_ / "net" / "conn" / "001"));
    for (const auto& e : fs::directory_iterator(root_ / "temp"))
      ADD_FAILURE() << "left in TEMP: " << e.path();
  }
}

// FIFOs where the settings files, the error log and the demonstration key file belong are
// refused at once: the program starts with its defaults and ends normally.
TEST_F(NetE2eTest, FifosInPlaceOfItsFilesDoNotStopTheProgram) {
  fs::create_directories(root_ / "prog" / "SAVE");
  for (const fs::path& p : {root_ / "prog" / "OPORPLAN.INI", root_ / "prog" / "OPORPLAN.err",
                            root_ / "prog" / "SAVE" / "standard.ini", root_ / "temp" / "grstat.dem"})
    ASSERT_EQ(mkfifo(p.c_str(), 0666), 0) << p;
  std::ofstream(root_ / "f.txt") << "key Enter\nkey Alt-X\ntype д\n";
  const std::string cmd =
      "cd '" + root_.string() + "' && OPORPLAN_VIDEO=headless OPORPLAN_MOUSE=none "
      "OPORPLAN_CLOCK=2026-12-22T10:00:00 OPORPLAN_INPUT=f.txt TEMP='" + (root_ / "temp").string() +
      "' timeout 60 ./prog/oporplan /DD > f.out 2> f.err; echo $? > f.rc";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(std::atoi(ReadHostFile(root_ / "f.rc").c_str()), 0) << ReadHostFile(root_ / "f.err");
  EXPECT_TRUE(fs::is_fifo(root_ / "prog" / "SAVE" / "standard.ini"));
}

TEST_F(NetE2eTest, WithoutTheDirectoryThereIsNoNetworkInTheConfiguration) {
  const std::string cmd =
      "cd '" + root_.string() + "' && OPORPLAN_VIDEO=headless OPORPLAN_MOUSE=none "
      "OPORPLAN_CLOCK=2026-12-22T10:00:00 OPORPLAN_INPUT=s.txt TEMP='" + (root_ / "temp").string() +
      "' ./prog/oporplan > s.out 2> s.err; echo $? > s.rc";
  std::ofstream(root_ / "s.txt") << "key Enter\nkey Alt-X\ntype д\n";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  EXPECT_EQ(std::atoi(ReadHostFile(root_ / "s.rc").c_str()), 0) << ReadHostFile(root_ / "s.err");
  const std::string ini = ReadHostFile(root_ / "prog" / "SAVE" / "standard.ini");
  EXPECT_FALSE(ini.empty());
  EXPECT_EQ(ini.find("Netware"), std::string::npos);
}

}  // namespace
