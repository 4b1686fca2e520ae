/*
 * Names a process by host, pid and kernel start time, so that a tag can be checked later by
 * another program. OwnerTag writes the three words; OwnerGone parses them and leaves the verdict
 * to ProcessGone.
 */
#include "platform/process.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace pc {

std::string HostName() {
  char buf[256] = {};
  if (gethostname(buf, sizeof buf - 1) != 0) return "localhost";
  return buf;
}

long ProcessId() { return static_cast<long>(getpid()); }

std::string ProcessStart(long pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!f || !std::getline(f, line)) return {};
  // The program name before this may itself hold blanks and parentheses, so fields are counted
  // from the last ')'.
  std::size_t close = line.rfind(')');
  if (close == std::string::npos) return {};
  std::istringstream rest(line.substr(close + 1));
  std::string field;
  // Fields after the name start with the state (field 3); the start time is field 22.
  for (int i = 3; i <= 22; ++i)
    if (!(rest >> field)) return {};
  return field;
}

bool ProcessGone(long pid, const std::string& start) {
  if (pid <= 0) return true;
  // Signal 0 only tests for existence. A failure such as EPERM still means a process is there.
  if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return true;
  std::string now = ProcessStart(pid);
  // A start time unknown on either side counts as still running.
  return !now.empty() && !start.empty() && now != start;
}

std::string OwnerTag() {
  const long pid = ProcessId();
  return HostName() + " " + std::to_string(pid) + " " + ProcessStart(pid);
}

bool OwnerGone(std::string_view tag) {
  std::istringstream in{std::string(tag)};
  std::string host, pidText, start;
  if (!(in >> host >> pidText) || host != HostName()) return false;
  in >> start;
  char* end = nullptr;
  long pid = std::strtol(pidText.c_str(), &end, 10);
  if (end == pidText.c_str() || *end != '\0' || pid <= 0) return false;
  return ProcessGone(pid, start);
}

}  // namespace pc
