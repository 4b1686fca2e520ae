/*
 * Picks the host directories from where the executable stands. FindProgramDirs looks for the
 * installed layout, returns early for a writable folder without it, and otherwise derives the
 * user's data directory, creates it with MakeDirs and checks that it can be written. When that
 * fails, error is set and programDir stays the executable's directory.
 */
#include "platform/programdirs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace pc {

namespace {

bool IsDir(const std::string& host) {
  struct stat st;
  return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// mkdir -p with mode 0700 for what is created, as the base directory rules ask.
bool MakeDirs(const fs::path& dir, std::string& error) {
  fs::path cur;
  for (const fs::path& part : dir) {
    cur /= part;
    if (IsDir(cur.string())) continue;
    // Another process may create the directory between the check and mkdir, so EEXIST passes if a
    // directory is there now.
    if (::mkdir(cur.c_str(), 0700) != 0 && !(errno == EEXIST && IsDir(cur.string()))) {
      error = cur.string() + ": " + std::strerror(errno);
      return false;
    }
  }
  return true;
}

}  // namespace

ProgramDirs FindProgramDirs(const std::string& exeDir, const char* xdgDataHome, const char* home) {
  ProgramDirs d;
  fs::path exe = fs::path(exeDir).lexically_normal();
  // A trailing slash leaves an empty file name: /usr/bin/ becomes /usr/bin, so that filename()
  // below gives bin.
  if (!exe.has_filename() && exe.has_parent_path() && exe != exe.root_path()) exe = exe.parent_path();
  d.exeDir = d.programDir = exe.string();
  const fs::path prefix = exe.parent_path();
  const fs::path share = prefix / "share" / "oporplan";
  const bool laidOut = exe.filename() == "bin" && IsDir(share.string());
  if (!laidOut && ::access(exe.c_str(), W_OK) == 0) return d;

  d.shareDir = laidOut ? share.string() : exe.string();
  // Prefix /usr gives /etc/oporplan, /usr/local gives /usr/local/etc/oporplan.
  d.sysConfDir = !laidOut || prefix == "/usr" ? "/etc/oporplan" : (prefix / "etc" / "oporplan").string();
  // A relative XDG_DATA_HOME is to be ignored.
  fs::path data;
  if (xdgDataHome && *xdgDataHome == '/') {
    data = xdgDataHome;
  } else if (home && *home == '/') {
    data = fs::path(home) / ".local" / "share";
  } else {
    d.error = "neither XDG_DATA_HOME nor HOME names a directory";
    return d;
  }
  data = (data / "oporplan").lexically_normal();
  if (!MakeDirs(data, d.error)) return d;
  if (::access(data.c_str(), W_OK) != 0) {
    d.error = data.string() + ": " + std::strerror(errno);
    return d;
  }
  d.programDir = data.string();
  return d;
}

}  // namespace pc
