// A class of separate logins: a teacher and two students, each a user of the host, on one
// shared directory prepared as the README says. Every student's journal reaches the
// teacher's view; a message goes from one student to the other and back; a hold from a
// student is ignored and one from the teacher obeyed; a journal file one student forged for
// another login is skipped and counted in the view's title. Needs root (the users are made
// and removed by the test); skipped elsewhere.
#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/cp866.h"
#include "platform/netshell.h"
#include "platform/picture.h"
#include "support/sandbox.h"

namespace {

namespace fs = std::filesystem;

using support::ReadHostFile;

bool WaitFor(const std::function<bool()>& done, int ms = 20000) {
  for (int waited = 0; waited < ms; waited += 10) {
    if (done()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return done();
}

// Rows y0..y1 of two pictures differ somewhere.
bool BandDiffers(const fs::path& a, const fs::path& b, int y0, int y1) {
  pc::Picture pa, pb;
  if (!pc::ReadPng(a.string(), pa) || !pc::ReadPng(b.string(), pb) || pa.width != pb.width) return true;
  for (int y = y0; y <= y1 && y < pa.height; ++y)
    for (int x = 0; x < pa.width; ++x)
      if (pa.pixels[y * pa.width + x] != pb.pixels[y * pb.width + x]) return true;
  return false;
}

struct User {
  std::string name;
  uid_t uid = 0;
  gid_t gid = 0;
};

// Names of this run's own, so that runs of several builds at once never share users.
std::string RunSuffix() { return std::to_string(::getpid() % 100000); }
const std::string kGroup = "opc" + RunSuffix();
const std::string kUsers[] = {"opt" + RunSuffix(), "opa" + RunSuffix(), "opb" + RunSuffix()};

// A user's login as the network shell registers it and the journal's file is named.
std::string LoginOf(const std::string& user) { return pc::Cp866ToUtf8(pc::CleanNetLogin(user)); }

class ClassUsersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to make the class's users (CI runs as root)";
    if (std::system("command -v useradd groupadd userdel groupdel install >/dev/null 2>&1") != 0)
      GTEST_SKIP() << "useradd, groupadd or install is missing";
    RemoveUsers();
    ASSERT_EQ(std::system(("groupadd " + kGroup).c_str()), 0);
    for (const std::string& u : kUsers) {
      ASSERT_EQ(std::system(("useradd -M -N -g " + kGroup + " -s /bin/false " + u).c_str()), 0) << u;
      const passwd* pw = ::getpwnam(u.c_str());
      ASSERT_NE(pw, nullptr) << u;
      users_.push_back({u, pw->pw_uid, pw->pw_gid});
    }
    root_ = fs::temp_directory_path() / ("oporplan-classusers-" + std::to_string(::getpid()));
    fs::remove_all(root_);
    fs::create_directories(root_);
    ::chmod(root_.c_str(), 0755);
    net_ = root_ / "class";
    // The admin's one command from the README.
    const std::string n = net_.string();
    const std::string owner = " -o " + kUsers[0] + " -g " + kGroup;
    const std::string prepare = "install -d" + owner + " -m 3770 " + n + " " + n + "/conn " + n +
                                "/journal && install -d" + owner + " -m 3730 " + n + "/mail";
    ASSERT_EQ(std::system(prepare.c_str()), 0);
    const fs::path ini = net_ / "OPORPLAN.INI";
    std::ofstream(ini) << "[Trainer]\r\nTeacherLogin=" << kUsers[0] << "\r\n";
    ASSERT_EQ(::chown(ini.c_str(), Teacher().uid, Teacher().gid), 0);
    ::chmod(ini.c_str(), 0644);
    const fs::path exe(OPORPLAN_EXE);
    for (const User& u : users_) {
      const fs::path home = root_ / u.name;
      for (const char* d : {"prog", "temp", "shots"}) fs::create_directories(home / d);
      fs::copy_file(exe, home / "prog" / "oporplan");
      for (const auto& e : fs::directory_iterator(exe.parent_path()))
        if (e.path().extension() == ".VRL") fs::copy_file(e.path(), home / "prog" / e.path().filename());
      ASSERT_EQ(std::system(("chown -R " + u.name + ":" + kGroup + " " + home.string()).c_str()), 0);
    }
  }
  void TearDown() override {
    if (::geteuid() != 0) return;
    std::error_code ec;
    if (!HasFailure()) fs::remove_all(root_, ec);
    else std::printf("work files kept in %s\n", root_.c_str());
    RemoveUsers();
  }
  static void RemoveUsers() {
    for (const std::string& u : kUsers)
      if (::getpwnam(u.c_str()) && std::system(("userdel " + u + " 2>/dev/null").c_str()) != 0)
        std::printf("could not remove the user %s\n", u.c_str());
    if (::getgrnam(kGroup.c_str()) && std::system(("groupdel " + kGroup + " 2>/dev/null").c_str()) != 0)
      std::printf("could not remove the group %s\n", kGroup.c_str());
  }

  const User& Teacher() const { return users_[0]; }
  const User& Anna() const { return users_[1]; }
  const User& Boris() const { return users_[2]; }

  // Runs fn in a child process as the user; its exit code.
  static int AsUser(const User& u, const std::function<int()>& fn) {
    const pid_t child = ::fork();
    if (child == 0) {
      if (::setgroups(0, nullptr) != 0 || ::setgid(u.gid) != 0 || ::setuid(u.uid) != 0) ::_exit(99);
      ::umask(022);
      std::fflush(stdout);
      ::_exit(fn());
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

  // The program as the user with the script, from the user's own copy; its exit code.
  int Run(const User& u, const std::string& script, const std::string& clock, const std::vector<std::string>& args = {}) {
    const fs::path home = root_ / u.name;
    std::ofstream(home / "input.txt") << script;
    return AsUser(u, [&] {
      const std::string env = "OPORPLAN_VIDEO=headless OPORPLAN_MOUSE=none OPORPLAN_CLOCK=" + clock +
                              " OPORPLAN_INPUT=input.txt OPORPLAN_SHOTS=shots OPORPLAN_NET_DIR='" + net_.string() +
                              "' TEMP='" + (home / "temp").string() + "' HOME='" + home.string() + "'";
      std::string cmd = "cd '" + home.string() + "' && env -u OPORPLAN_LOGIN " + env + " ./prog/oporplan";
      for (const std::string& a : args) cmd += " " + a;
      cmd += " > out.txt 2> err.txt";
      const int rc = std::system(cmd.c_str());
      return WIFEXITED(rc) ? WEXITSTATUS(rc) : 1;
    });
  }
  std::string Err(const User& u) { return ReadHostFile(root_ / u.name / "err.txt"); }
  fs::path Shot(const User& u, const char* name) { return root_ / u.name / "shots" / name; }
  std::string ClassCsv() { return ReadHostFile(root_ / Teacher().name / "prog" / "SAVE" / "class-2026-12-22.csv"); }  // the day of the records

  // A message from a station of the user, as its network shell sends it; the station stays
  // until done says so, as a station does while its message is read.
  int SendAs(const User& u, int to, const std::string& text, const std::function<bool()>& done) {
    return AsUser(u, [&] {
      pc::NetShell s;
      if (!s.Open(net_.string(), "")) return 2;
      if (s.Send(static_cast<uint8_t>(to), text) != pc::kNetOk) return 3;
      return WaitFor(done) ? 0 : 4;
    });
  }

  fs::path root_, net_;
  std::vector<User> users_;
};

std::string Source(const char* name) { return ReadHostFile(fs::path(OPORPLAN_E2E_DIR) / "classroom" / name); }

TEST_F(ClassUsersTest, EveryStudentReachesTheTeacherAndNobodyForgesOrFreezesAnother) {
  // The admin's check passes on the directory the README's command made.
  EXPECT_EQ(std::system(("'" + std::string(OPORPLAN_EXE) + "' --check-class-dir '" + net_.string() + "' >/dev/null").c_str()), 0);

  // Two students at once, each under a login of their own.
  int rcAnna = -1, rcBoris = -1;
  std::thread anna([&] { rcAnna = Run(Anna(), Source("anna.script"), "2026-12-22T09:05:07.43", {"/VAR=17"}); });
  std::thread boris([&] { rcBoris = Run(Boris(), Source("boris.script"), "2026-12-22T10:11:12.13", {"/VAR=17"}); });
  anna.join();
  boris.join();
  ASSERT_EQ(rcAnna, 0) << Err(Anna());
  ASSERT_EQ(rcBoris, 0) << Err(Boris());
  for (const User* u : {&Anna(), &Boris()}) {
    struct stat sb;
    const fs::path file = net_ / "journal" / (pc::Cp866ToUtf8(pc::CleanNetLogin(u->name)) + ".csv");
    ASSERT_EQ(::lstat(file.c_str(), &sb), 0) << file;
    EXPECT_EQ(sb.st_uid, u->uid) << file;
    EXPECT_EQ(sb.st_mode & 07777, 0644u) << file;
    EXPECT_EQ(Err(*u).find("no network"), std::string::npos) << Err(*u);
  }
  // Nothing of a program is left in the shared folders once it has ended.
  EXPECT_TRUE(fs::is_empty(net_ / "mail"));

  // The teacher's view has both students.
  const std::string view = Source("teacher.script");
  ASSERT_EQ(Run(Teacher(), view, "2026-12-22T12:00:00", {"/JOURNAL"}), 0) << Err(Teacher());
  const std::string table = ClassCsv();
  EXPECT_NE(table.find("\n" + LoginOf(Anna().name) + ","), std::string::npos) << table;
  EXPECT_NE(table.find("\n" + LoginOf(Boris().name) + ","), std::string::npos) << table;
  fs::rename(Shot(Teacher(), "journal.png"), Shot(Teacher(), "journal-before.png"));

  // Boris forges a journal in the teacher's login from his own records: the file is his,
  // not the teacher's, so the view skips it, counts it in its title, and the table stays.
  const std::string borisLogin = LoginOf(Boris().name), teacherLogin = LoginOf(Teacher().name);
  const std::string own = ReadHostFile(net_ / "journal" / (borisLogin + ".csv"));
  ASSERT_EQ(AsUser(Boris(), [&] {
              std::string forged = own;
              for (std::size_t at; (at = forged.find(borisLogin)) != std::string::npos;)
                forged.replace(at, borisLogin.size(), teacherLogin);
              std::ofstream(net_ / "journal" / (teacherLogin + ".csv"), std::ios::binary) << forged;
              return fs::exists(net_ / "journal" / (teacherLogin + ".csv")) ? 0 : 1;
            }),
            0);
  ASSERT_EQ(Run(Teacher(), view, "2026-12-22T12:00:00", {"/JOURNAL"}), 0) << Err(Teacher());
  EXPECT_EQ(ClassCsv(), table);
  EXPECT_TRUE(BandDiffers(Shot(Teacher(), "journal.png"), Shot(Teacher(), "journal-before.png"), 10, 24))
      << "the title does not count the forged file";

  // Anna's program waits for keys while the others write to her. A message from Boris is
  // shown and answered, and the answer reaches Boris's mailbox; a hold from Boris is ignored,
  // one from the teacher holds her (until the ten minutes are over, which the status line
  // says).
  const std::string script =
      "key Space\n"
      "idle 500\nshot base.png\n"                       // the table, nobody has written yet
      "idle 3000\nshot box.png\nkey Down\nkey Enter\ntype Ответ\nkey Enter\nkey Enter\n"
      "idle 500\nshot answered.png\n"
      "idle 3000\nshot boris-hold.png\n"
      "idle 3000\nshot teacher-hold.png\n"
      "key Alt-X\n";
  int rc = -1;
  std::thread program([&] { rc = Run(Anna(), script, "2026-12-22T13:00:00"); });
  const auto shot = [&](const char* name) { return WaitFor([&] { return fs::exists(Shot(Anna(), name)); }); };
  // Boris's station takes the next number and writes to Anna's (number 1).
  bool ok = shot("base.png");
  EXPECT_TRUE(ok);
  std::string answer;
  int answerFrom = 0;
  const int sent = AsUser(Boris(), [&] {
    pc::NetShell boris;
    if (!boris.Open(net_.string(), "")) return 2;
    if (boris.Send(1, "[" + std::to_string(boris.Connection()) + "]" + pc::Utf8ToCp866("Привет, Анна")) != pc::kNetOk) return 3;
    // The answer, written by Anna's program into Boris's mailbox.
    std::string text;
    uint8_t from = 0;
    WaitFor([&] {
      boris.Receive(text, from);
      return !text.empty();
    });
    std::ofstream(root_ / Boris().name / "answer.txt") << int(from) << "\n" << text << "\n";
    // Waits for Anna's next picture before the hold.
    WaitFor([&] { return fs::exists(Shot(Anna(), "answered.png")); });
    if (boris.Send(1, ".36!") != pc::kNetOk) return 4;
    WaitFor([&] { return fs::exists(Shot(Anna(), "boris-hold.png")); });
    return 0;
  });
  EXPECT_EQ(sent, 0);
  {
    std::istringstream in(ReadHostFile(root_ / Boris().name / "answer.txt"));
    in >> answerFrom;
    in.ignore();
    std::getline(in, answer);
  }
  EXPECT_EQ(answerFrom, 1);
  EXPECT_EQ(answer, "[1]" + pc::Utf8ToCp866("Ответ"));
  EXPECT_EQ(SendAs(Teacher(), 1, ".36!", [&] { return fs::exists(Shot(Anna(), "teacher-hold.png")); }), 0);
  program.join();
  ASSERT_EQ(rc, 0) << Err(Anna());
  // The message was on the screen, the students' hold left the picture as it was, the
  // teacher's held her until the ten minutes were over, which the status line says.
  EXPECT_TRUE(BandDiffers(Shot(Anna(), "box.png"), Shot(Anna(), "base.png"), 100, 140));
  EXPECT_FALSE(BandDiffers(Shot(Anna(), "boris-hold.png"), Shot(Anna(), "answered.png"), 0, 349));
  EXPECT_TRUE(BandDiffers(Shot(Anna(), "teacher-hold.png"), Shot(Anna(), "boris-hold.png"), 0, 349));
}

}  // namespace
