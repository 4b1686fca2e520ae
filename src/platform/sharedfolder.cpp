#include "platform/sharedfolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/fd.h"

namespace pc {

namespace {

// The rights a shared folder below a folder of mode parent gets: sticky, everything for
// its owner, for the group and the others what the parent grants them (read and list only
// for a listed folder), and the parent's set-group-id so the class's group stays.
mode_t SharedFolderMode(mode_t parent, SharedFolderKind kind) {
  mode_t mode = S_ISVTX | S_IRWXU | (parent & (S_IRWXG | S_IRWXO)) | (parent & S_ISGID);
  if (kind == SharedFolderKind::Unlisted) mode &= ~mode_t{S_IRGRP | S_IROTH};
  return mode;
}

}  // namespace

int OpenSharedFolder(int dir, const char* name, SharedFolderKind kind, bool create, int& error) {
  struct stat parent;
  if (::fstat(dir, &parent) != 0) {
    error = errno;
    return -1;
  }
  const mode_t wanted = SharedFolderMode(parent.st_mode, kind);
  bool made = false;
  if (create) {
    if (::mkdirat(dir, name, S_IRWXU) == 0)
      made = true;
    else if (errno != EEXIST) {
      error = errno;
      return -1;
    }
  }
  Fd fd(::openat(dir, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  // Another user's mailbox folder cannot be read, only reached.
  if (!fd.ok() && errno == EACCES)
    fd = Fd(::openat(dir, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
  if (!fd.ok()) {
    error = errno == ENOTDIR ? ELOOP : errno;
    return -1;
  }
  struct stat sb;
  if (::fstat(fd.get(), &sb) != 0) {
    error = errno;
    return -1;
  }
  if (sb.st_uid == ::geteuid()) {
    // Made under the umask, or by an older program: what the class needs is added, a
    // mailbox folder loses the others' read; nothing else changes.
    mode_t mode = made ? wanted : (sb.st_mode & 07777) | (wanted & (S_ISVTX | S_IWGRP | S_IXGRP | S_IWOTH | S_IXOTH));
    if (kind == SharedFolderKind::Unlisted) mode &= ~mode_t{S_IRGRP | S_IROTH};
    if (mode != (sb.st_mode & 07777)) ::fchmod(fd.get(), mode);
  }
  return fd.release();
}

namespace {

std::string Octal(mode_t mode) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%04o", static_cast<unsigned>(mode & 07777));
  return buf;
}

// One folder of the class's directory as the admin should have made it.
void CheckFolder(const std::string& dir, const struct stat& top, const char* name, SharedFolderKind kind,
                 std::vector<std::string>& problems) {
  const std::string path = dir + "/" + name;
  struct stat sb;
  if (::lstat(path.c_str(), &sb) != 0) {
    // The first station makes it, and owns it then: it could remove the others' entries.
    problems.push_back(path + ": missing; make it as the directory's owner (see README, A class)");
    return;
  }
  if (!S_ISDIR(sb.st_mode)) {
    problems.push_back(path + ": not a directory" + (S_ISLNK(sb.st_mode) ? " (a symbolic link)" : ""));
    return;
  }
  if (sb.st_uid != top.st_uid && sb.st_uid != 0)
    problems.push_back(path + ": owned by user " + std::to_string(sb.st_uid) +
                       ", not by the directory's owner: that user can remove the others' entries");
  const mode_t m = sb.st_mode;
  const bool classWrites = (m & (S_IWGRP | S_IXGRP)) == (S_IWGRP | S_IXGRP) ||
                           (m & (S_IWOTH | S_IXOTH)) == (S_IWOTH | S_IXOTH);
  if (!classWrites)
    problems.push_back(path + ": mode " + Octal(m) + ", the students cannot add to it (group or others need w and x)");
  if (!(m & S_ISVTX))
    problems.push_back(path + ": mode " + Octal(m) + " without the sticky bit: a student can remove another's entries (chmod +t)");
  if (kind == SharedFolderKind::Unlisted && (m & (S_IRGRP | S_IROTH)))
    problems.push_back(path + ": mode " + Octal(m) + ", the students can list it (chmod go-r)");
}

}  // namespace

std::vector<std::string> CheckClassDir(const std::string& dir) {
  std::vector<std::string> problems;
  struct stat top;
  if (::stat(dir.c_str(), &top) != 0) {
    problems.push_back(dir + ": " + std::strerror(errno));
    return problems;
  }
  if (!S_ISDIR(top.st_mode)) {
    problems.push_back(dir + ": not a directory");
    return problems;
  }
  if (!(top.st_mode & (S_IXGRP | S_IXOTH)))
    problems.push_back(dir + ": mode " + Octal(top.st_mode) + ", the students cannot reach it (group or others need x)");
  if ((top.st_mode & (S_IWGRP | S_IWOTH)) && !(top.st_mode & S_ISVTX))
    problems.push_back(dir + ": mode " + Octal(top.st_mode) +
                       ", writable by the students without the sticky bit: a student can rename or remove the class's folders and OPORPLAN.INI (chmod +t)");
  CheckFolder(dir, top, "conn", SharedFolderKind::Listed, problems);
  CheckFolder(dir, top, "journal", SharedFolderKind::Listed, problems);
  CheckFolder(dir, top, "mail", SharedFolderKind::Unlisted, problems);
  const std::string ini = dir + "/OPORPLAN.INI";
  struct stat sb;
  if (::lstat(ini.c_str(), &sb) == 0) {
    if (!S_ISREG(sb.st_mode))
      problems.push_back(ini + ": not a plain file, no station reads it");
    else if (sb.st_mode & (S_IWGRP | S_IWOTH))
      problems.push_back(ini + ": mode " + Octal(sb.st_mode) + ", the students can change the teacher's settings (chmod go-w)");
    else if (sb.st_uid != top.st_uid && sb.st_uid != 0)
      problems.push_back(ini + ": owned by user " + std::to_string(sb.st_uid) + ", not by the directory's owner");
  }
  return problems;
}

}  // namespace pc
