/*
 * Builds a tag from host name, process id and kernel start time, and later judges from such a tag
 * whether its process has ended. OwnerTag writes the three words and OwnerGone splits them again,
 * handing the id and start time to ProcessGone. Doubt counts as still running: a foreign host, a
 * malformed id or an unknown start time alone never yields "gone".
 */
#include "platform/process.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace pc {

namespace {

// The words of text between white space (the stream library is left out of the browser
// build for these few reads).
std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> words;
  constexpr std::string_view kSpace = " \t\n\v\f\r";
  for (std::size_t at = text.find_first_not_of(kSpace); at != std::string_view::npos;) {
    // The last word has no space after it, so npos is cut to the text's length; the next search
    // then ends the loop.
    const std::size_t end = std::min(text.find_first_of(kSpace, at), text.size());
    words.push_back(text.substr(at, end - at));
    at = text.find_first_not_of(kSpace, end);
  }
  return words;
}

}  // namespace

std::string HostName() {
  char buf[256] = {};
  if (gethostname(buf, sizeof buf - 1) != 0) return "localhost";
  return buf;
}

long ProcessId() { return static_cast<long>(getpid()); }

std::string ProcessStart(long pid) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "r"), std::fclose);
  if (!f) return {};
  char buf[1024];
  const std::size_t got = std::fread(buf, 1, sizeof buf, f.get());
  std::string_view line(buf, got);
  line = line.substr(0, line.find('\n'));
  // The process name may itself hold spaces and parentheses, so the last ')' ends it.
  std::size_t close = line.rfind(')');
  if (close == std::string_view::npos) return {};
  // Fields after the name start with the state (field 3); the start time is field 22.
  const std::vector<std::string_view> fields = Words(line.substr(close + 1));
  if (fields.size() < 20) return {};
  // Index 0 is field 3, so index 19 is field 22.
  return std::string(fields[19]);
}

bool ProcessGone(long pid, const std::string& start) {
  if (pid <= 0) return true;
  // Signal 0 only probes; EPERM means the process exists under another user.
  if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return true;
  std::string now = ProcessStart(pid);
  return !now.empty() && !start.empty() && now != start;
}

std::string OwnerTag() {
  const long pid = ProcessId();
  return HostName() + " " + std::to_string(pid) + " " + ProcessStart(pid);
}

bool OwnerGone(std::string_view tag) {
  const std::vector<std::string_view> words = Words(tag);
  if (words.size() < 2 || words[0] != HostName()) return false;
  // Without a start time the tag has two words, and only the pid decides.
  const std::string pidText(words[1]), start(words.size() > 2 ? words[2] : std::string_view());
  char* end = nullptr;
  long pid = std::strtol(pidText.c_str(), &end, 10);
  if (end == pidText.c_str() || *end != '\0' || pid <= 0) return false;
  return ProcessGone(pid, start);
}

}  // namespace pc
