/*
 * Appends to, lists and reads files in a shared folder, working from directory descriptors so that
 * renaming the folder midway does not redirect a call. OpenFolder serves all three operations, and
 * names given by the caller must pass PlainName before they are opened. An append takes the lock,
 * looks at the size and sends header and record in a single write; listing and reading take no
 * lock.
 */
#include "platform/sharedfile.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/fd.h"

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
  const std::string f(folder);
  // An existing entry is no error here, since two stations may create the folder together; the
  // openat below decides whether it is a directory.
  if (create && ::mkdirat(root.get(), f.c_str(), 0777) != 0 && errno != EEXIST) {
    error = errno;
    return -1;
  }
  int fd = ::openat(root.get(), f.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  // With O_DIRECTORY a link can fail as ENOTDIR, so that is reported as ELOOP; a plain file in the
  // folder's place gets the same code.
  if (fd < 0) error = errno == ENOTDIR ? ELOOP : errno;
  return fd;
}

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

}  // namespace

int AppendWholeRecord(const std::string& hostDir, std::string_view folder, std::string_view name,
                      std::string_view header, std::string_view record) {
  if (!PlainName(name)) return EINVAL;
  int error = 0;
  Fd dir(OpenFolder(hostDir, folder, true, error));
  if (dir.get() < 0) return error;
  const std::string n(name);
  // Not waiting on a FIFO; a link in the file's place is refused.
  Fd fd(::openat(dir.get(), n.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                 0666));
  // A FIFO without a reader fails with ENXIO; it gets the code that other non-plain files get
  // below.
  if (fd.get() < 0) return errno == ENXIO ? EACCES : errno;
  struct stat sb;
  if (::fstat(fd.get(), &sb) != 0) return errno;
  if (!S_ISREG(sb.st_mode)) return EACCES;
  // The lock only keeps the header first when two stations start one file together.
  LockForAppend(fd.get());
  // The size is read again because another station may have written the header while this one
  // waited for the lock.
  if (::fstat(fd.get(), &sb) != 0) return errno;
  std::string data;
  if (sb.st_size == 0) data.append(header);
  data.append(record);
  ssize_t n_written;
  do {
    n_written = ::write(fd.get(), data.data(), data.size());
  } while (n_written < 0 && errno == EINTR);
  if (n_written < 0) return errno;
  // The rest is not sent in a second write, which could land behind another station's record.
  if (static_cast<std::size_t>(n_written) != data.size()) return ENOSPC;
  // Closed by hand so that an error reported only at close reaches the caller; closing also drops
  // the lock.
  if (::close(fd.release()) != 0) return errno;
  return 0;
}

int ListPlainFiles(const std::string& hostDir, std::string_view folder, std::size_t maxEntries,
                   std::vector<std::string>& names, int& skipped) {
  names.clear();
  skipped = 0;
  int error = 0;
  Fd dir(OpenFolder(hostDir, folder, false, error));
  if (dir.get() < 0) return error;
  // A second descriptor, because closedir closes the one the stream owns while dir is still needed
  // for fstatat.
  Fd reader(::openat(dir.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (reader.get() < 0) return errno;
  DIR* d = ::fdopendir(reader.get());
  if (!d) return errno;
  reader.release();
  while (dirent* e = ::readdir(d)) {
    const std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    struct stat sb;
    // Entries met after the list is full count as skipped too. Sorting comes later, so directory
    // order decides which names are kept.
    if (names.size() >= maxEntries || ::fstatat(dir.get(), n.c_str(), &sb, AT_SYMLINK_NOFOLLOW) != 0 ||
        !S_ISREG(sb.st_mode)) {
      ++skipped;
      continue;
    }
    names.push_back(n);
  }
  ::closedir(d);
  std::sort(names.begin(), names.end());
  return 0;
}

int ReadPlainFile(const std::string& hostDir, std::string_view folder, std::string_view name,
                  std::size_t maxBytes, std::string& out, bool& cut) {
  out.clear();
  cut = false;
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
  char buf[65536];
  while (out.size() <= maxBytes) {
    // Asks for one byte past the limit to learn whether there is more. With maxBytes 10, a file of
    // 25 yields 11 bytes and is cut to 10; a file of exactly 10 ends with a read of 0 and cut
    // stays false.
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

std::string StationHostName() {
  char buf[256] = {};
  // The last byte stays zero, so a truncated name is still terminated.
  if (::gethostname(buf, sizeof buf - 1) != 0 || buf[0] == '\0') return "localhost";
  return buf;
}

std::string SharedFileError(int error) { return std::strerror(error); }

}  // namespace pc
