/*
 * Carries out DOS file, directory, search and disk calls on the host's file system and answers
 * with DOS error codes. Calls that take a path first pass it through Resolve, which applies the
 * current drive and directory, checks lengths and characters, and finds the host file without
 * regard to case. Drive P: is the program's directory, optionally backed by a read-only layer of
 * installed files; drive C: is the host's root, with C:\TEMP sent to the temporary directory. Open
 * files live in a table from DOS handle to host descriptor, and injected faults are asked before
 * the host is touched.
 */
#include "platform/dos.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/cp866.h"
#include "platform/machine.h"

namespace fs = std::filesystem;

namespace pc {

namespace {

constexpr int kFirstFileHandle = 5;  // 0-4 are the standard devices
// Exclusive bound: handles run from 5 to 254, so at most 250 files are open at once.
constexpr int kHandleLimit = 255;

// CP866 keeps its small Russian letters in two runs at different distances from the capitals: 0xA0
// becomes 0x80, but 0xE0 becomes 0x90. The bytes between the runs are not letters and stay as they
// are.
uint8_t Up(uint8_t c) {
  if (c >= 'a' && c <= 'z') return static_cast<uint8_t>(c - 32);
  if (c >= 0xA0 && c <= 0xAF) return static_cast<uint8_t>(c - 0x20);  // а..п
  if (c >= 0xE0 && c <= 0xEF) return static_cast<uint8_t>(c - 0x50);  // р..я
  if (c >= 0xF0 && c <= 0xF7 && (c & 1)) return static_cast<uint8_t>(c - 1);  // ё є ї ў
  return c;
}

std::string Upper(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = static_cast<char>(Up(static_cast<uint8_t>(c)));
  return out;
}

bool SameName(std::string_view a, std::string_view b) { return Upper(a) == Upper(b); }

// Host path without a trailing slash (but "/"), absolute and without dots.
std::string CleanHost(std::string_view p) {
  std::error_code ec;
  fs::path path(p);
  if (path.is_relative()) path = fs::absolute(path, ec);
  // Dots are resolved in the text alone, without following links: "/a/b/../c/" becomes "/a/c/",
  // and the loop then drops the slash.
  std::string s = path.lexically_normal().string();
  while (s.size() > 1 && s.back() == '/') s.pop_back();
  return s.empty() ? "/" : s;
}

std::string Join(const std::string& dir, const std::string& name) {
  return dir == "/" ? "/" + name : dir + "/" + name;
}

bool BadNameChar(uint8_t c) {
  return c < 0x20 || c == '*' || c == '?' || c == '<' || c == '>' || c == '|' || c == '"';
}

// Permission errors fall under the default. Callers that need a finer answer, such as ELOOP from a
// refused link, test errno before coming here.
int MapErrno(int e) {
  switch (e) {
    case ENOENT: return kDosFileNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP: return kDosPathNotFound;
    case EMFILE:
    case ENFILE: return kDosTooManyOpen;
    case EBADF: return kDosBadHandle;
    case EROFS: return kDosWriteProtected;
    case EIO: return kDosHardwareFailure;
    case EXDEV: return kDosNotSameDevice;
    case EINVAL: return kDosBadFunction;
    default: return kDosAccessDenied;
  }
}

// stat follows links, so the target is judged. Calls that must see the link itself use lstat
// instead.
bool StatOf(const std::string& host, struct stat& st) { return ::stat(host.c_str(), &st) == 0; }

// The names in a host directory, "." and ".." left out; none when it cannot be read. Plain
// readdir: a lookup of a missing name lists its directory, and often.
std::vector<std::string> NamesIn(const std::string& dir) {
  std::vector<std::string> names;
  DIR* d = ::opendir(dir.c_str());
  if (d == nullptr) return names;
  while (const dirent* e = ::readdir(d)) {
    const std::string_view n = e->d_name;
    if (n != "." && n != "..") names.emplace_back(n);
  }
  ::closedir(d);
  return names;
}

bool IsDir(const std::string& host) {
  struct stat st;
  return StatOf(host, st) && S_ISDIR(st.st_mode);
}

// Read-only comes from the owner's write bit, not from what this process may do. A file ".cfg" of
// mode 0444 gets archive, read-only and hidden.
uint8_t AttrOf(const std::string& hostName, const struct stat& st) {
  uint8_t a = S_ISDIR(st.st_mode) ? kAttrDirectory : kAttrArchive;
  if (!(st.st_mode & S_IWUSR)) a |= kAttrReadOnly;
  if (!hostName.empty() && hostName[0] == '.') a |= kAttrHidden;
  return a;
}

// DOS wildcards, case-blind: * any run, ? one character; "X.*" also matches "X".
bool Match(std::string_view pat, std::string_view name) {
  // star is the last * seen and mark the name position up to which it has swallowed text. On a
  // mismatch that * takes one more character and matching resumes after it. With "A*B" and "AXB",
  // B fails on X, mark moves from 1 to 2, and B then matches.
  std::size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
  while (n < name.size()) {
    if (p < pat.size() && (pat[p] == '?' || Up(pat[p]) == Up(name[n]))) {
      ++p, ++n;
    } else if (p < pat.size() && pat[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pat.size() && pat[p] == '*') ++p;
  if (p == pat.size()) return true;
  if (pat.substr(p) == ".*" && name.find('.') == std::string_view::npos) return true;
  return false;
}

// A DOS name taken apart: drive, parts, the canonical text and the host file.
struct Resolved {
  char drive = 'C';
  std::vector<std::string> parts;  // CP866
  std::string dos;                 // "C:\\A\\B"
  std::string host;
  std::string hostParent;          // host directory that holds the last part
};

}  // namespace

// The program directory must be set before Reset, which uses it to decide the starting drive. Both
// come from the host's current directory here, so the start is normally the root of P:.
Dos::Dos() {
  std::error_code ec;
  st_.programDir = CleanHost(fs::current_path(ec).string());
  fs::path t = fs::temp_directory_path(ec);
  st_.hostTemp = CleanHost(ec ? "/tmp" : t.string());
  Reset();
}

Dos::~Dos() {
  for (auto& [h, f] : st_.files) ::close(f.fd);
}

// Drops everything a running program built up, open files included, but keeps the configured
// directories and the program name. The current directories are then worked out again from the
// host's.
void Dos::Reset() {
  for (auto& [h, f] : st_.files) ::close(f.fd);
  st_.files.clear();
  st_.faults.clear();
  st_.diskFree.clear();
  st_.findRest.clear();
  st_.currentDirs = {{'C', "\\"}, {'P', "\\"}};
  st_.currentDrive = 'P';
  std::error_code ec;
  const std::string cwd = CleanHost(fs::current_path(ec).string());
  std::string onC = Utf8ToCp866(cwd);
  std::replace(onC.begin(), onC.end(), '/', '\\');
  // Stored without the drive, so 2 is added for "C:" before the length test. A directory too long
  // for DOS leaves C: at its root.
  if (onC.size() + 2 <= kDosMaxDir) st_.currentDirs['C'] = onC;
  const std::string shown = FromHost(cwd);
  if (shown.size() <= kDosMaxDir) {
    st_.currentDrive = shown[0];
    // FromHost gives "P:\SUB" for a directory below the program's; the letter picks the drive and
    // "\SUB" is what is stored.
    st_.currentDirs[shown[0]] = shown.substr(2);
  }
}

// The current directories depend on this path, hence the Reset, which also closes every open file
// and clears faults and disk sizes.
void Dos::SetProgramDir(std::string hostDir) {
  st_.programDir = CleanHost(hostDir);
  Reset();
}

void Dos::SetShareDir(std::string hostDir) {
  st_.shareDir = hostDir.empty() ? std::string() : CleanHost(hostDir);
}

void Dos::SetProgramName(std::string name) { st_.programName = std::move(name); }

void Dos::SetHostTemp(std::string hostDir) { st_.hostTemp = CleanHost(hostDir); }

namespace {

// Finds r.parts under root (case-blind where a name is missing as written) into r.host and
// r.hostParent; false when the last name does not exist.
bool WalkHost(const std::string& root, std::size_t first, Resolved& r) {
  std::string cur = root;
  r.hostParent = cur;
  bool found = true;  // names after a missing one are taken as written
  for (std::size_t k = first; k < r.parts.size(); ++k) {
    r.hostParent = cur;
    std::string name = Cp866ToUtf8(r.parts[k]);
    struct stat sb;
    // The exact spelling is tried first, and lstat lets a link with a missing target count as
    // present. Only when this fails is the directory listed for a case-blind match.
    if (found && ::lstat(Join(cur, name).c_str(), &sb) != 0) {
      found = false;
      std::vector<std::string> hits;
      const std::string wanted = Upper(r.parts[k]);
      for (std::string& host : NamesIn(cur))
        if (Upper(Utf8ToCp866(host)) == wanted) hits.push_back(std::move(host));
      if (!hits.empty()) {
        // Directory order is arbitrary, so the hits are sorted to give a stable choice: for
        // "data", "DATA" wins over "Data".
        std::sort(hits.begin(), hits.end());
        name = hits.front();
        found = true;
      }
    }
    cur = Join(cur, name);
  }
  r.host = cur;
  return found;
}

// Writable: only the program's own directory for P:; Any: the installed files under it too.
enum class Layer { Writable, Any };

// Turns a DOS path into its canonical text and host path. A file that does not exist is no error
// here: the host path then says where it would be, and callers test for it. Failure means an empty
// or malformed path, an unknown drive or one that is too long.
std::optional<Resolved> Resolve(const DosState& st, std::string_view dosPath, int& error,
                                Layer layer = Layer::Writable) {
  // Set in advance so that each early return below carries it; it becomes kDosOk only at the end.
  error = kDosPathNotFound;
  if (dosPath.empty()) return std::nullopt;
  std::string path(dosPath);
  std::replace(path.begin(), path.end(), '/', '\\');
  Resolved r;
  r.drive = st.currentDrive;
  if (path.size() >= 2 && path[1] == ':') {
    r.drive = static_cast<char>(Up(static_cast<uint8_t>(path[0])));
    path.erase(0, 2);
  }
  if (r.drive != 'C' && r.drive != 'P') return std::nullopt;
  if (path.empty() || path[0] != '\\') {
    auto it = st.currentDirs.find(r.drive);
    // "C:FOO" is taken from the current directory of C:, even when P: is current. Doubled
    // backslashes from a root directory do no harm, as empty parts are dropped below.
    path = (it == st.currentDirs.end() ? std::string("\\") : it->second) + "\\" + path;
  }
  std::size_t i = 0;
  while (i <= path.size()) {
    std::size_t j = path.find('\\', i);
    if (j == std::string::npos) j = path.size();
    std::string part = path.substr(i, j - i);
    i = j + 1;
    if (part.empty() || part == ".") continue;
    if (part == "..") {
      // At the root there is nothing to pop, so "\..\A" is the same as "\A".
      if (!r.parts.empty()) r.parts.pop_back();
      continue;
    }
    for (char c : part)
      if (BadNameChar(static_cast<uint8_t>(c))) return std::nullopt;
    r.parts.push_back(std::move(part));
  }
  r.dos = std::string(1, r.drive) + ":\\";
  for (std::size_t k = 0; k < r.parts.size(); ++k) {
    if (k) r.dos += '\\';
    r.dos += r.parts[k];
    // Each directory leading to the last part must fit kDosMaxDir. The last part is not tested,
    // since it may be a file; ChDir and MkDir test it themselves.
    if (k + 1 < r.parts.size() && r.dos.size() > kDosMaxDir) return std::nullopt;
  }
  if (r.dos.size() > kDosMaxName) return std::nullopt;

  std::size_t first = 0;
  std::string root = r.drive == 'P' ? st.programDir : "/";
  if (r.drive == 'C' && !r.parts.empty() && SameName(r.parts[0], "TEMP")) {
    root = st.hostTemp;
    // The TEMP part is already covered by the root, so the walk starts after it. For "C:\TEMP"
    // alone nothing is walked, and the host path is the temporary directory itself.
    first = 1;
  }
  bool found = WalkHost(root, first, r);
  // A name the program's directory lacks is read from the installed files under it.
  if (!found && r.drive == 'P' && layer == Layer::Any && !st.shareDir.empty()) {
    // Walks a copy, so that when the installed files lack the name too, r still points into the
    // program's own directory.
    Resolved lower = r;
    if (WalkHost(st.shareDir, 0, lower)) r = std::move(lower);
  }
  error = kDosOk;
  return r;
}

// Not there: 2 when its directory exists, else 3.
int MissingError(const Resolved& r) {
  return IsDir(r.hostParent) ? kDosFileNotFound : kDosPathNotFound;
}

}  // namespace

// Looks only in the writable layer: for a name that exists just among the installed files it gives
// the place in the program's directory. The file need not exist.
std::optional<std::string> Dos::ToHost(std::string_view dosPath, int* error) const {
  int err = 0;
  auto r = Resolve(st_, dosPath, err);
  if (error) *error = err;
  if (!r) return std::nullopt;
  return r->host;
}

std::string Dos::FromHost(std::string_view hostPath) const {
  std::string p = CleanHost(hostPath);
  std::string out;
  const std::string& pd = st_.programDir;
  // The character after the prefix must be a slash: with "/opt/app" as program directory,
  // "/opt/apple" belongs to C:, not P:.
  if (p == pd || (p.size() > pd.size() && p.compare(0, pd.size(), pd) == 0 &&
                  (pd == "/" || p[pd.size()] == '/'))) {
    std::string rest = p.substr(pd.size());
    if (!rest.empty() && rest[0] == '/') rest.erase(0, 1);
    out = "P:\\" + rest;
  } else {
    out = "C:" + p;
  }
  // Characters CP866 lacks become '?', which Resolve refuses, so such a path cannot be turned back
  // into a host path.
  out = Utf8ToCp866(out);
  std::replace(out.begin(), out.end(), '/', '\\');
  return out;
}

// Each fault counts the calls that match its operation and path, even when another fault already
// supplied the error. The first one due, in order of injection, decides the result.
int Dos::Fault(DosOp op, const std::string& hostPath) {
  int error = 0;
  for (auto& a : st_.faults) {
    if (a.f.op != op || hostPath.find(a.f.hostPathContains) == std::string::npos) continue;
    ++a.seen;
    // With nth 2 and times 1 the second matching call fails and the third passes; times 0 keeps
    // failing from nth on.
    if (a.seen >= a.f.nth && (a.f.times == 0 || a.seen < a.f.nth + a.f.times) && !error)
      error = a.f.error;
  }
  return error;
}

void Dos::InjectFault(DosFault f) { st_.faults.push_back({std::move(f), 0}); }
void Dos::ClearFaults() { st_.faults.clear(); }

void Dos::SetDiskFree(char drive, int64_t bytes) {
  drive = static_cast<char>(Up(static_cast<uint8_t>(drive)));
  // A negative size removes the override, so DiskFree asks the host again.
  if (bytes < 0) st_.diskFree.erase(drive);
  else st_.diskFree[drive] = bytes;
}

std::string Dos::HostPathOf(int handle) const {
  auto it = st_.files.find(handle);
  return it == st_.files.end() ? std::string() : it->second.hostPath;
}

namespace {

// Opens without waiting (a FIFO that took a file's place since the check would block)
// and keeps the descriptor only when it is a plain file; then it blocks as files do.
int OpenRegular(const std::string& host, int flags) {
  int fd = ::open(host.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  struct stat sb;
  if (::fstat(fd, &sb) != 0 || !S_ISREG(sb.st_mode)) {
    ::close(fd);
    // Set after close, which may change errno; callers turn it into access denied.
    errno = EACCES;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// Takes over the descriptor: it is stored under the lowest free handle, or closed when the table
// is full. With 5, 6 and 7 open, closing 6 makes 6 the next one given out.
int AddHandle(DosState& st, int fd, const std::string& host, OpenAccess access, int& handle) {
  for (int h = kFirstFileHandle; h < kHandleLimit; ++h) {
    if (st.files.count(h)) continue;
    st.files[h] = {fd, host, access};
    handle = h;
    return kDosOk;
  }
  ::close(fd);
  return kDosTooManyOpen;
}

}  // namespace

int Dos::Open(std::string_view dosPath, OpenAccess access, int& handle) {
  int err = 0;
  // Only reading may reach the installed files. Opening one of them for writing reports it as
  // missing unless the program's directory has its own copy.
  auto r = Resolve(st_, dosPath, err, access == OpenAccess::Read ? Layer::Any : Layer::Writable);
  if (!r) return err;
  if (int f = Fault(DosOp::Open, r->host)) return f;
  struct stat sb;
  if (!StatOf(r->host, sb)) return MissingError(*r);
  // Only plain files: a FIFO or a device under a file's name would block or never end.
  if (!S_ISREG(sb.st_mode)) return kDosAccessDenied;
  // Read-only is the file's attribute, whoever runs the program.
  if (access != OpenAccess::Read && !(sb.st_mode & S_IWUSR)) return kDosAccessDenied;
  int flags = access == OpenAccess::Read ? O_RDONLY
              : access == OpenAccess::Write ? O_WRONLY : O_RDWR;
  int fd = OpenRegular(r->host, flags);
  if (fd < 0) return MapErrno(errno);
  return AddHandle(st_, fd, r->host, access, handle);
}

// Reads a whole file without using a DOS handle, so a full handle table does not matter. The
// installed layer is not searched. When a read fails midway, out keeps what had arrived.
int Dos::ReadBounded(std::string_view dosPath, std::size_t maxBytes, bool noLink, std::string& out, bool& cut) {
  out.clear();
  cut = false;
  int err = 0;
  auto r = Resolve(st_, dosPath, err);
  if (!r) return err;
  if (int f = Fault(DosOp::Open, r->host)) return f;
  const int fd = OpenRegular(r->host, O_RDONLY | (noLink ? O_NOFOLLOW : 0));
  if (fd < 0) {
    if (errno == ENOENT) return MissingError(*r);
    // With O_NOFOLLOW a link as last name gives ELOOP; it is reported as refused, not as a bad
    // path.
    return errno == ELOOP ? kDosAccessDenied : MapErrno(errno);
  }
  char buf[16384];
  while (out.size() <= maxBytes) {
    // Asks for one byte beyond the limit to tell a file of exactly maxBytes from a longer one.
    // With a limit of 10, an 11th byte sets cut and is then removed.
    const ssize_t got = ::read(fd, buf, std::min(sizeof buf, maxBytes + 1 - out.size()));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const int e = errno;
      ::close(fd);
      return e == EIO ? kDosDeviceReadFault : MapErrno(e);
    }
    if (got == 0) break;
    out.append(buf, static_cast<std::size_t>(got));
  }
  ::close(fd);
  if (out.size() > maxBytes) {
    out.resize(maxBytes);
    cut = true;
  }
  return kDosOk;
}

int Dos::Create(std::string_view dosPath, int& handle) {
  int err = 0;
  auto r = Resolve(st_, dosPath, err);
  if (!r) return err;
  if (int f = Fault(DosOp::Open, r->host)) return f;
  struct stat sb;
  if (::lstat(r->host.c_str(), &sb) == 0) {
    // A link is never written through, nor a FIFO or a device.
    if (!S_ISREG(sb.st_mode) || !(sb.st_mode & S_IWUSR)) return kDosAccessDenied;
  } else if (!IsDir(r->hostParent)) {
    return kDosPathNotFound;
  }
  // O_NOFOLLOW repeats the link test at the moment of opening, in case a link appeared after the
  // lstat. An existing file is emptied.
  int fd = OpenRegular(r->host, O_RDWR | O_CREAT | O_TRUNC | O_NOFOLLOW);
  if (fd < 0) return errno == ELOOP ? kDosAccessDenied : MapErrno(errno);
  return AddHandle(st_, fd, r->host, OpenAccess::ReadWrite, handle);
}

int Dos::CreateNew(std::string_view dosPath, int& handle) {
  int err = 0;
  auto r = Resolve(st_, dosPath, err);
  if (!r) return err;
  if (int f = Fault(DosOp::Open, r->host)) return f;
  if (!IsDir(r->hostParent)) return kDosPathNotFound;
  // O_EXCL makes the existence test and the creation one step, so of two callers only one can
  // succeed.
  int fd = OpenRegular(r->host, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW);
  if (fd < 0) return errno == EEXIST ? kDosAccessDenied : MapErrno(errno);
  return AddHandle(st_, fd, r->host, OpenAccess::ReadWrite, handle);
}

int Dos::Read(int handle, void* buf, uint32_t n, uint32_t& got) {
  got = 0;
  auto it = st_.files.find(handle);
  if (it == st_.files.end()) return kDosBadHandle;
  if (it->second.access == OpenAccess::Write) return kDosAccessDenied;
  if (int f = Fault(DosOp::Read, it->second.hostPath)) return f;
  auto* p = static_cast<uint8_t*>(buf);
  // The host may deliver less than asked, so this repeats until n bytes or the end of file. A got
  // below n together with kDosOk therefore means the end was reached.
  while (got < n) {
    ssize_t k = ::read(it->second.fd, p + got, n - got);
    if (k < 0 && errno == EINTR) continue;
    if (k < 0) return errno == EIO ? kDosDeviceReadFault : MapErrno(errno);
    if (k == 0) break;
    got += static_cast<uint32_t>(k);
  }
  return kDosOk;
}

int Dos::Write(int handle, const void* buf, uint32_t n, uint32_t& written) {
  written = 0;
  auto it = st_.files.find(handle);
  if (it == st_.files.end()) return kDosBadHandle;
  if (it->second.access == OpenAccess::Read) return kDosAccessDenied;
  const int fd = it->second.fd;
  // By DOS convention a write of no bytes sets the file's length to the current position, cutting
  // or extending it.
  if (n == 0) {
    if (int f = Fault(DosOp::Truncate, it->second.hostPath)) return f == kIoDiskWrite ? 0 : f;
    off_t at = ::lseek(fd, 0, SEEK_CUR);
    if (at < 0 || ::ftruncate(fd, at) != 0) return MapErrno(errno);
    return kDosOk;
  }
  // An injected kIoDiskWrite is played as a full disk: success with nothing written, which the
  // caller recognises by the short count.
  if (int f = Fault(DosOp::Write, it->second.hostPath)) return f == kIoDiskWrite ? 0 : f;
  const auto* p = static_cast<const uint8_t*>(buf);
  while (written < n) {
    ssize_t k = ::write(fd, p + written, n - written);
    if (k < 0 && errno == EINTR) continue;
    // A full disk is a short write, as DOS reports it; the run time makes it 101.
    if (k < 0 && (errno == ENOSPC || errno == EDQUOT || errno == EFBIG)) break;
    if (k < 0) return errno == EIO ? kDosDeviceWriteFault : MapErrno(errno);
    if (k == 0) break;
    written += static_cast<uint32_t>(k);
  }
  return kDosOk;
}

int Dos::Seek(int handle, int64_t pos, int whence, int64_t& newPos) {
  auto it = st_.files.find(handle);
  if (it == st_.files.end()) return kDosBadHandle;
  if (whence < 0 || whence > 2) return kDosBadFunction;
  if (int f = Fault(DosOp::Seek, it->second.hostPath)) return f;
  // newPos is set only on success. A position beyond the end is accepted by the host and does not
  // change the file's length by itself.
  off_t at = ::lseek(it->second.fd, static_cast<off_t>(pos),
                     whence == 0 ? SEEK_SET : whence == 1 ? SEEK_CUR : SEEK_END);
  if (at < 0) return MapErrno(errno);
  newPos = at;
  return kDosOk;
}

int Dos::Close(int handle) {
  auto it = st_.files.find(handle);
  if (it == st_.files.end()) return kDosBadHandle;
  if (int f = Fault(DosOp::Close, it->second.hostPath)) return f;  // stays open
  ::close(it->second.fd);
  st_.files.erase(it);
  return kDosOk;
}

int Dos::Commit(int handle) {
  auto it = st_.files.find(handle);
  if (it == st_.files.end()) return kDosBadHandle;
  while (::fsync(it->second.fd) != 0) {
    if (errno == EINTR) continue;
    // A file that cannot be synced (a pipe, some network file systems) is left as it is.
    if (errno == EINVAL || errno == EROFS) break;
    return errno == EIO ? kDosDeviceWriteFault : MapErrno(errno);
  }
  return kDosOk;
}

int Dos::Delete(std::string_view dosPath) {
  int err = 0;
  auto r = Resolve(st_, dosPath, err);
  if (!r) return err;
  struct stat sb;
  if (::lstat(r->host.c_str(), &sb) != 0) return MissingError(*r);
  // unlink asks for write permission on the directory, not on the file, so read-only files have to
  // be refused here. A link is judged and removed itself, not its target.
  if (S_ISDIR(sb.st_mode) || !(sb.st_mode & S_IWUSR)) return kDosAccessDenied;
  if (::unlink(r->host.c_str()) != 0) return MapErrno(errno);
  return kDosOk;
}

// DOS refuses to rename onto an existing name; Replace takes its place when it is a
// writable file.
int Dos::Move(std::string_view from, std::string_view to, bool replace) {
  int err = 0;
  auto a = Resolve(st_, from, err);
  if (!a) return err;
  auto b = Resolve(st_, to, err);
  if (!b) return err;
  // Compares drive letters, not host disks. Within C: the host can still refuse with EXDEV, which
  // MapErrno turns into the same error.
  if (a->drive != b->drive) return kDosNotSameDevice;
  struct stat sb;
  if (::lstat(a->host.c_str(), &sb) != 0) return MissingError(*a);
  // The host's rename would silently replace an existing file, so this test is what keeps Rename
  // from overwriting.
  if (::lstat(b->host.c_str(), &sb) == 0 &&
      (!replace || S_ISDIR(sb.st_mode) || (sb.st_mode & S_IWUSR) == 0))
    return kDosAccessDenied;
  if (!IsDir(b->hostParent)) return kDosPathNotFound;
  if (::rename(a->host.c_str(), b->host.c_str()) != 0) return MapErrno(errno);
  return kDosOk;
}

int Dos::Rename(std::string_view from, std::string_view to) { return Move(from, to, false); }

int Dos::Replace(std::string_view from, std::string_view to) { return Move(from, to, true); }

int Dos::GetAttr(std::string_view dosPath, uint8_t& attr) {
  attr = 0;
  int err = 0;
  auto r = Resolve(st_, dosPath, err, Layer::Any);
  if (!r) return err;
  struct stat sb;
  if (!StatOf(r->host, sb)) return MissingError(*r);
  attr = AttrOf(fs::path(r->host).filename().string(), sb);
  return kDosOk;
}

int Dos::SetAttr(std::string_view dosPath, uint8_t attr) {
  int err = 0;
  auto r = Resolve(st_, dosPath, err);
  if (!r) return err;
  struct stat sb;
  if (!StatOf(r->host, sb)) return MissingError(*r);
  if (attr & (kAttrVolume | kAttrDirectory)) return kDosAccessDenied;
  // Only read-only has a place on the host; hidden, system and archive are not kept.
  mode_t mode = sb.st_mode & 07777;
  // Setting read-only takes write permission from owner, group and others, while clearing it gives
  // it back to the owner alone: 0664 becomes 0444, then 0644.
  mode = (attr & kAttrReadOnly) ? (mode & ~mode_t{0222}) : (mode | S_IWUSR);
  if (::chmod(r->host.c_str(), mode) != 0) return MapErrno(errno);
  return kDosOk;
}

// Gathers the whole result list at once and returns its first entry through FindNext. There is one
// list, so a new search discards what was left of the previous one, and later changes in the
// directory are not seen.
int Dos::FindFirst(std::string_view dosPattern, uint8_t attrMask, FindResult& out) {
  st_.findRest.clear();
  out = {};
  std::string pat(dosPattern);
  std::replace(pat.begin(), pat.end(), '/', '\\');
  std::size_t cut = pat.find_last_of("\\:");
  std::string dir = cut == std::string::npos ? std::string(".") : pat.substr(0, cut + 1);
  std::string name = cut == std::string::npos ? pat : pat.substr(cut + 1);
  // For "C:*.TXT" the directory part is just "C:"; the added dot makes it the current directory of
  // that drive.
  if (dir.size() == 2 && dir[1] == ':') dir += '.';
  if (name.empty()) return kDosNoMoreFiles;
  for (char c : name)
    if (c == '\\' || (static_cast<uint8_t>(c) < 0x20)) return kDosPathNotFound;
  int err = 0;
  auto r = Resolve(st_, dir, err, Layer::Any);
  if (!r) return err;
  if (!IsDir(r->host)) return kDosPathNotFound;
  // Under P: the program's own names come first, then the installed ones it lacks.
  std::vector<std::string> dirs{r->host};
  if (r->drive == 'P' && !st_.shareDir.empty()) {
    for (const std::string& root : {st_.programDir, st_.shareDir}) {
      Resolved layer = *r;
      if (WalkHost(root, 0, layer) && IsDir(layer.host) && layer.host != r->host)
        dirs.push_back(layer.host);
    }
  }
  std::vector<std::pair<std::string, std::string>> names;  // host name, its directory
  for (const std::string& d : dirs) {
    std::vector<std::string> here = NamesIn(d);
    std::sort(here.begin(), here.end());
    // Only names from earlier directories hide a later one. Two names in the same host directory
    // that differ just in case are both listed.
    const std::size_t upper = names.size();
    for (auto& host : here) {
      const bool seen = std::any_of(names.begin(), names.begin() + upper, [&](const auto& n) {
        return SameName(Utf8ToCp866(n.first), Utf8ToCp866(host));
      });
      if (!seen) names.emplace_back(std::move(host), d);
    }
  }
  const uint8_t hiddenKinds = kAttrHidden | kAttrSystem | kAttrDirectory;
  for (const auto& [host, d] : names) {
    FindResult f;
    f.name = Utf8ToCp866(host);
    if (!Match(name, f.name)) continue;  // before the stat: a plain name matches one entry
    struct stat sb;
    // Skips an entry that vanished since the listing or a link whose target is missing.
    if (!StatOf(Join(d, host), sb)) continue;
    f.attr = AttrOf(host, sb);
    // Each of these kinds must be asked for: a hidden directory needs both bits in the mask.
    // Read-only and archive do not filter.
    if ((f.attr & hiddenKinds) & ~attrMask) continue;
    f.size = S_ISDIR(sb.st_mode)
                 ? 0
                 : static_cast<uint32_t>(std::min<off_t>(sb.st_size, 0xFFFFFFFF));
    st_.findRest.push_back(std::move(f));
  }
  return FindNext(out);
}

int Dos::FindNext(FindResult& out) {
  if (st_.findRest.empty()) return kDosNoMoreFiles;
  out = std::move(st_.findRest.front());
  st_.findRest.erase(st_.findRest.begin());
  return kDosOk;
}

int Dos::ChDir(std::string_view dosPath) {
  int err = 0;
  auto r = Resolve(st_, dosPath, err, Layer::Any);
  if (!r) return err;
  if (r->dos.size() > kDosMaxDir || !IsDir(r->host)) return kDosPathNotFound;
  // Stored without the drive, so "C:\A" is kept as "\A". The drive becomes current as well, and
  // the host process's own directory does not move.
  st_.currentDirs[r->drive] = r->dos.substr(2);
  st_.currentDrive = r->drive;
  return kDosOk;
}

int Dos::MkDir(std::string_view dosPath) {
  int err = 0;
  auto r = Resolve(st_, dosPath, err);
  if (!r) return err;
  if (r->dos.size() > kDosMaxDir || r->parts.empty()) return kDosPathNotFound;
  struct stat sb;
  // Anything under that name counts as existing, even a link with a missing target.
  if (::lstat(r->host.c_str(), &sb) == 0) return kDosAccessDenied;
  if (!IsDir(r->hostParent)) return kDosPathNotFound;
  if (::mkdir(r->host.c_str(), 0777) != 0) return MapErrno(errno);
  return kDosOk;
}

// Unlike IsDir, lstat makes a link to a directory count as no directory.
bool Dos::IsPlainDir(std::string_view dosPath) const {
  int err = 0;
  auto r = Resolve(st_, dosPath, err);
  struct stat sb;
  return r && ::lstat(r->host.c_str(), &sb) == 0 && S_ISDIR(sb.st_mode);
}

// Gives -1 for a link, a directory or a missing name, so that 0 can mean an empty file.
int64_t Dos::PlainFileSize(std::string_view dosPath) const {
  int err = 0;
  auto r = Resolve(st_, dosPath, err);
  struct stat sb;
  if (!r || ::lstat(r->host.c_str(), &sb) != 0 || !S_ISREG(sb.st_mode)) return -1;
  return static_cast<int64_t>(sb.st_size);
}

int Dos::RmDir(std::string_view dosPath) {
  int err = 0;
  auto r = Resolve(st_, dosPath, err);
  if (!r) return err;
  if (!IsDir(r->host)) return kDosPathNotFound;
  if (r->parts.empty()) return kDosCurrentDir;
  auto cur = st_.currentDirs.find(r->drive);
  // Compares DOS texts without regard to case, and only for the directory itself. One above the
  // current directory is not caught here; the host refuses it because it is not empty.
  if (cur != st_.currentDirs.end() && SameName(cur->second, r->dos.substr(2)))
    return kDosCurrentDir;
  if (::rmdir(r->host.c_str()) != 0)
    return errno == ENOTEMPTY || errno == EEXIST ? kDosAccessDenied : MapErrno(errno);
  return kDosOk;
}

std::string Dos::CurrentDir(char drive) const {
  char d = drive ? static_cast<char>(Up(static_cast<uint8_t>(drive))) : st_.currentDrive;
  if (d != 'C' && d != 'P') return {};
  auto it = st_.currentDirs.find(d);
  return std::string(1, d) + ":" + (it == st_.currentDirs.end() ? "\\" : it->second);
}

int64_t Dos::DiskFree(char drive) const {
  char d = drive ? static_cast<char>(Up(static_cast<uint8_t>(drive))) : st_.currentDrive;
  if (d != 'C' && d != 'P') return -1;
  if (auto it = st_.diskFree.find(d); it != st_.diskFree.end()) return it->second;
  struct statvfs v;
  if (::statvfs(d == 'P' ? st_.programDir.c_str() : "/", &v) != 0) return -1;
  // f_bavail counts the blocks open to ordinary users, in units of f_frsize: 1000 blocks of 4096
  // give 4096000 bytes.
  return static_cast<int64_t>(v.f_bavail) * static_cast<int64_t>(v.f_frsize);
}

// Measures the file system that really holds the path, which for C:\TEMP can differ from that of
// the root. An override for the drive still comes first.
int64_t Dos::DiskFreeAt(std::string_view dosPath) const {
  int err = 0;
  auto r = Resolve(st_, dosPath, err);
  if (!r) return -1;
  const char d = r->drive;
  if (auto it = st_.diskFree.find(d); it != st_.diskFree.end()) return it->second;
  std::string dir = r->host;
  struct statvfs v;
  // The path may not exist yet, so this climbs until a directory answers: "/a/b/new", then "/a/b",
  // and at the latest "/".
  while (::statvfs(dir.c_str(), &v) != 0) {
    const std::size_t slash = dir.find_last_of('/');
    if (dir == "/" || slash == std::string::npos) return -1;
    dir = slash == 0 ? "/" : dir.substr(0, slash);
  }
  return static_cast<int64_t>(v.f_bavail) * static_cast<int64_t>(v.f_frsize);
}

std::string Dos::GetEnv(std::string_view name) const {
  std::string key(name);
  const char* v = std::getenv(key.c_str());
  // DOS names are case-blind and host names are not, so the capital form is a second try. An unset
  // variable and an empty one both give an empty string.
  if (!v) v = std::getenv(Upper(key).c_str());
  if (!v) return {};
  std::string value(v);
  // A host directory reaches the program as DOS sees it.
  if (!value.empty() && value[0] == '/' && value.find(':') == std::string::npos)
    return FromHost(value);
  return Utf8ToCp866(value);
}

std::string Dos::ProgramPath() const { return "P:\\" + st_.programName + ".EXE"; }

void Dos::Exit(int code) {
  if (m_ != nullptr) m_->runtime.Terminate(code);
  // _exit skips exit handlers and stream buffers, so pending output must be flushed first. This
  // part runs when there is no machine or when Terminate returns. Only the low 8 bits of the code
  // survive: 256 becomes 0.
  std::fflush(nullptr);
  _exit(code & 0xFF);
}

// The date fills the upper 16 bits and the time the lower. 2024-03-15 12:30:45 gives date 44, 3,
// 15 as 0x586F and time 12, 30, 22 as 0x63D6. Seconds are halved, so 45 comes back as 44, and
// years outside 1980 to 2107 are clamped.
uint32_t Dos::PackTime(const DosDateTime& t) {
  uint32_t date = (static_cast<uint32_t>(std::clamp(t.year - 1980, 0, 127)) << 9) |
                  (static_cast<uint32_t>(t.month) << 5) | static_cast<uint32_t>(t.day);
  uint32_t time = (static_cast<uint32_t>(t.hour) << 11) |
                  (static_cast<uint32_t>(t.minute) << 5) |
                  static_cast<uint32_t>(t.second / 2);
  return (date << 16) | time;
}

DosDateTime Dos::UnpackTime(uint32_t packed) {
  DosDateTime t{};
  t.year = 1980 + static_cast<int>(packed >> 25);
  t.month = static_cast<int>((packed >> 21) & 0x0F);
  t.day = static_cast<int>((packed >> 16) & 0x1F);
  t.hour = static_cast<int>((packed >> 11) & 0x1F);
  t.minute = static_cast<int>((packed >> 5) & 0x3F);
  t.second = static_cast<int>(packed & 0x1F) * 2;
  static constexpr int kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
  // January and February count with the previous year, so that a leap day falls at its end. For
  // 2024-03-15 the sum is 2024 + 506 - 20 + 5 + 2 + 15 = 2532, and 2532 % 7 is 5, a Friday.
  int y = t.year - (t.month < 3);
  // Four bits can hold month 0 or 13 to 15, which would index outside the table; dayOfWeek then
  // stays 0.
  if (t.month >= 1 && t.month <= 12)
    t.dayOfWeek = (y + y / 4 - y / 100 + y / 400 + kOffsets[t.month - 1] + t.day) % 7;
  return t;
}

}  // namespace pc
