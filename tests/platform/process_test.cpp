#include "platform/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace {

// The start time read the long way: the 22nd field of the stat line, counted after the
// last ")" so that a name holding spaces or brackets does not shift it.
std::string StartTimeOf(long pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  const std::string line((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::istringstream rest(line.substr(line.rfind(')') + 1));
  std::string field;
  for (int i = 3; i <= 22; ++i) rest >> field;
  return field;
}

// A child that waits to be ended, its name set to name.
pid_t SleepingChild(const char* name) {
  int ready[2];
  EXPECT_EQ(pipe(ready), 0);
  const pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_NAME, name);
    (void)!write(ready[1], "x", 1);
    pause();
    _exit(0);
  }
  char c;
  EXPECT_EQ(read(ready[0], &c, 1), 1);
  close(ready[0]);
  close(ready[1]);
  return pid;
}

long EndedChild() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  waitpid(pid, nullptr, 0);
  return pid;
}

TEST(Process, StartTimeIsTheKernelsEvenWithSpacesAndBracketsInTheName) {
  EXPECT_EQ(pc::ProcessStart(pc::ProcessId()), StartTimeOf(pc::ProcessId()));
  EXPECT_FALSE(pc::ProcessStart(pc::ProcessId()).empty());
  const pid_t child = SleepingChild("a) b (c) d");
  EXPECT_EQ(pc::ProcessStart(child), StartTimeOf(child));
  EXPECT_FALSE(pc::ProcessStart(child).empty());
  kill(child, SIGKILL);
  waitpid(child, nullptr, 0);
  EXPECT_EQ(pc::ProcessStart(child), "");
}

TEST(Process, OnlyATagOfThisHostsEndedProcessIsGone) {
  const std::string host = pc::HostName();
  const std::string own = std::to_string(pc::ProcessId());
  const std::string ended = std::to_string(EndedChild());
  struct Case {
    std::string tag;
    bool gone;
  };
  const Case cases[] = {
      {pc::OwnerTag(), false},
      {host + " " + own + " " + pc::ProcessStart(pc::ProcessId()), false},
      {host + "  \t" + own + "\n", false},           // no start: the pid runs
      {host + " " + own + " 1", true},                // the pid belongs to another process now
      {host + " " + ended + " 12345", true},
      {host + "\t" + ended, true},
      {"another-host " + ended + " 12345", false},    // never judged from here
      {host + " " + ended + "x 12345", false},        // not a number
      {host + " 0 1", false},
      {host, false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(pc::OwnerGone(c.tag), c.gone) << "'" << c.tag << "'";
}

}  // namespace
