#include "platform/sharedfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/cp866.h"
#include "platform/fd.h"
#include "platform/sharedfolder.h"
#include "platform/netshell.h"

namespace pc {

namespace {

// One component: no separator, not "." or "..", no NUL.
bool PlainName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

// The folder below hostDir as a descriptor; the folder itself is never a link.
int OpenFolder(const std::string& hostDir, std::string_view folder, bool create, int& error) {
  Fd root(::open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (root.get() < 0) {
    error = errno;
    return -1;
  }
  if (folder.empty()) return root.release();
  if (!PlainName(folder)) {
    error = EINVAL;
    return -1;
  }
  return OpenSharedFolder(root.get(), std::string(folder).c_str(), SharedFolderKind::Listed, create, error);
}

// The file's one name: a second link may lead anywhere, even out of the shared directory.
bool OneLink(const struct stat& sb) { return sb.st_nlink == 1; }

// Waits a bounded time for the file's lock: a station that holds it for good only costs
// the others the wait, since an append on its own is whole already.
void LockForAppend(int fd) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kAppendLockWaitMs);
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Any other error, such as a file system without locks, ends the wait at once and the append
    // goes on unlocked.
    if (errno != EWOULDBLOCK && errno != EINTR) return;
    if (std::chrono::steady_clock::now() >= until) return;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
}

// File systems that give every file the owner of the mount, not of who wrote it.
bool KeepsOwners(int fd) {
  struct statfs fs {};
  if (::fstatfs(fd, &fs) != 0) return false;
  constexpr long kMsdos = 0x4d44, kExfat = 0x2011BAB0, kNtfs = 0x5346544e, kNtfs3 = 0x7366746e;
  const long type = static_cast<long>(fs.f_type);
  return type != kMsdos && type != kExfat && type != kNtfs && type != kNtfs3;
}

ssize_t WriteOnce(int fd, const std::string& data) {
  ssize_t n;
  do n = ::write(fd, data.data(), data.size());
  while (n < 0 && errno == EINTR);
  return n;
}

}  // namespace

int AppendWholeRecord(const std::string& hostDir, std::string_view folder, std::string_view name,
                      std::string_view header, std::string_view record) {
  if (!PlainName(name)) return EINVAL;
  int error = 0;
  Fd dir(OpenFolder(hostDir, folder, true, error));
  if (dir.get() < 0) return error;
  const std::string n(name);
  // Not waiting on a FIFO; a link in the file's place is refused. Read too, for the last
  // line's end, where the file allows it. A new file is the student's own, readable by the
  // teacher, whatever the umask.
  constexpr int kFlags = O_APPEND | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int raw = ::openat(dir.get(), n.c_str(), O_RDWR | O_CREAT | O_EXCL | kFlags, 0644);
  if (raw >= 0) {
    ::fchmod(raw, 0644);
  } else if (errno == EEXIST) {
    raw = ::openat(dir.get(), n.c_str(), O_RDWR | kFlags);
    if (raw < 0 && errno == EACCES) raw = ::openat(dir.get(), n.c_str(), O_WRONLY | kFlags);
  }
  if (raw < 0) return errno == ENXIO ? EACCES : errno;
  Fd fd(raw);
  struct stat sb;
  if (::fstat(fd.get(), &sb) != 0) return errno;
  if (!S_ISREG(sb.st_mode)) return EACCES;
  if (!OneLink(sb)) return EMLINK;
  // The lock only keeps the header first when two stations start one file together.
  LockForAppend(fd.get());
  if (::fstat(fd.get(), &sb) != 0) return errno;
  std::string data;
  if (sb.st_size == 0) {
    data.append(header);
  } else {
    // A station that died mid-line (or a hand edit) left no line end: start a new line.
    char last = '\n';
    if (::pread(fd.get(), &last, 1, sb.st_size - 1) == 1 && last != '\n') data.append("\r\n");
  }
  data.append(record);
  const ssize_t n_written = WriteOnce(fd.get(), data);
  if (n_written >= 0 && static_cast<std::size_t>(n_written) == data.size()) {
    if (::close(fd.release()) != 0) return errno;
    return 0;
  }
  const int failed = n_written < 0 ? errno : ENOSPC;
  if (n_written > 0) {
    // Cut the torn piece off again, unless someone who did not wait for the lock wrote after it.
    const off_t end = ::lseek(fd.get(), 0, SEEK_CUR);
    struct stat now;
    if (end >= n_written && ::fstat(fd.get(), &now) == 0 && now.st_size == end)
      (void)!::ftruncate(fd.get(), end - n_written);
  }
  return failed;
}

int ListPlainFiles(const std::string& hostDir, std::string_view folder, std::size_t maxEntries,
                   std::vector<std::string>& names, int& skipped, int& leftOut) {
  names.clear();
  skipped = 0;
  leftOut = 0;
  int error = 0;
  Fd dir(OpenFolder(hostDir, folder, false, error));
  if (dir.get() < 0) return error;
  Fd reader(::openat(dir.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (reader.get() < 0) return errno;
  DIR* d = ::fdopendir(reader.get());
  if (!d) return errno;
  reader.release();
  // The first names by order are kept as a heap with the largest on top, so that a folder
  // flooded with files costs time, not memory, and the cut does not depend on the folder's order.
  while (dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    bool plain = e->d_type == DT_REG;
    if (e->d_type == DT_UNKNOWN) {
      struct stat sb;
      plain = ::fstatat(dir.get(), n.c_str(), &sb, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(sb.st_mode);
    }
    if (!plain) {
      ++skipped;
      continue;
    }
    if (names.size() < maxEntries) {
      names.push_back(n);
      std::push_heap(names.begin(), names.end());
    } else {
      ++leftOut;
      if (!names.empty() && n < names.front()) {
        std::pop_heap(names.begin(), names.end());
        names.back() = n;
        std::push_heap(names.begin(), names.end());
      }
    }
  }
  ::closedir(d);
  std::sort_heap(names.begin(), names.end());
  return 0;
}

int ReadPlainFile(const std::string& hostDir, std::string_view folder, std::string_view name,
                  std::size_t maxBytes, std::string& out, bool& cut, FileOwner* owner) {
  out.clear();
  cut = false;
  if (owner) *owner = FileOwner{};
  if (!PlainName(name)) return EINVAL;
  int error = 0;
  Fd dir(OpenFolder(hostDir, folder, false, error));
  if (dir.get() < 0) return error;
  const std::string n(name);
  Fd fd(::openat(dir.get(), n.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (fd.get() < 0) return errno;
  struct stat sb;
  if (::fstat(fd.get(), &sb) != 0) return errno;
  if (!S_ISREG(sb.st_mode)) return EACCES;
  if (!OneLink(sb)) return EMLINK;
  if (owner) *owner = FileOwner{KeepsOwners(fd.get()), static_cast<uint32_t>(sb.st_uid)};
  char buf[65536];
  while (out.size() <= maxBytes) {
    const std::size_t want = std::min(sizeof buf, maxBytes + 1 - out.size());
    const ssize_t got = ::read(fd.get(), buf, want);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return errno;
    if (got == 0) break;
    out.append(buf, static_cast<std::size_t>(got));
  }
  if (out.size() > maxBytes) {
    out.resize(maxBytes);
    cut = true;
  }
  return 0;
}

std::map<std::string, uint32_t> HostLoginUids() {
  std::map<std::string, uint32_t> uids;
  ::setpwent();
  while (const passwd* pw = ::getpwent())
    if (pw->pw_name && pw->pw_name[0]) uids.emplace(CleanNetLogin(Utf8ToCp866(pw->pw_name)), pw->pw_uid);
  ::endpwent();
  return uids;
}

std::string StationHostName() {
  char buf[256] = {};
  // The last byte stays zero, so a truncated name is still terminated.
  if (::gethostname(buf, sizeof buf - 1) != 0 || buf[0] == '\0') return "localhost";
  return buf;
}

std::string SharedFileError(int error) { return std::strerror(error); }

}  // namespace pc
