#include "platform/netshell.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "platform/cp866.h"
#include "platform/fd.h"
#include "platform/process.h"
#include "platform/sharedfolder.h"

namespace pc {

namespace {

// A new descriptor of the same directory, with a read position of its own.
int ReopenDir(int dir) { return ::openat(dir, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC); }

enum class Kind { Missing, File, Dir, Other };

// Made by this user (where the file system tells users apart).
bool OwnEntry(int dir, const std::string& name) {
  struct stat sb;
  return ::fstatat(dir, name.c_str(), &sb, AT_SYMLINK_NOFOLLOW) == 0 && sb.st_uid == ::geteuid();
}

Kind KindAt(int dir, const std::string& name) {
  struct stat sb;
  if (::fstatat(dir, name.c_str(), &sb, AT_SYMLINK_NOFOLLOW) != 0) return Kind::Missing;
  if (S_ISREG(sb.st_mode)) return Kind::File;
  if (S_ISDIR(sb.st_mode)) return Kind::Dir;
  return Kind::Other;
}

// Up to max + 1 bytes of a plain file below dir, so the caller sees whether there is more.
// A link, a FIFO or a device is not opened for reading (and a FIFO is never waited on).
bool ReadBounded(int dir, const std::string& name, std::size_t max, std::string& out,
                 uid_t* owner = nullptr) {
  out.clear();
  Fd fd(::openat(dir, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  struct stat sb;
  if (!fd.ok() || ::fstat(fd.get(), &sb) != 0 || !S_ISREG(sb.st_mode)) return false;
  if (owner) *owner = sb.st_uid;
  out.resize(max + 1);
  std::size_t got = 0;
  while (got < out.size()) {
    ssize_t n = ::read(fd.get(), out.data() + got, out.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  out.resize(got);
  return true;
}

struct ConnRecord {
  long pid = 0;
  std::string host, start, id, login;  // login in UTF-8
  uid_t owner = 0;                     // who made the file
  bool ok = false;
};

ConnRecord ReadConn(int connDir, const std::string& name) {
  ConnRecord r;
  std::string text;
  // Longer than any record the shell writes: not a record.
  if (!ReadBounded(connDir, name, kNetRecordMax, text, &r.owner) || text.size() > kNetRecordMax) return r;
  for (std::size_t at = 0; at < text.size();) {
    std::size_t end = text.find('\n', at);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(at, end - at);
    at = end + 1;
    std::size_t sp = line.find(' ');
    if (sp == std::string::npos) continue;
    std::string key = line.substr(0, sp), value = line.substr(sp + 1);
    if (key == "pid") r.pid = std::strtol(value.c_str(), nullptr, 10);
    else if (key == "host") r.host = value;
    else if (key == "start") r.start = value;
    else if (key == "id") r.id = value;
    else if (key == "login") r.login = value;
  }
  r.ok = r.pid > 0 && !r.host.empty() && !r.id.empty();
  return r;
}

// A new file below dir, created exclusively (so never through a planted link), whole or
// not at all.
bool WriteWhole(int dir, const std::string& name, std::string_view data) {
  int fd = ::openat(dir, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  // Readable by the others (a record, a message to its receiver) whatever the umask.
  ::fchmod(fd, 0644);
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      ::unlinkat(dir, name.c_str(), 0);
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) {
    ::unlinkat(dir, name.c_str(), 0);
    return false;
  }
  return true;
}

// The names in a directory, at most limit of them (directories among them counted but
// left out when asked), so that whatever others put there a look costs the same.
std::vector<std::string> Names(int dir, std::size_t limit, bool files = false) {
  std::vector<std::string> names;
  int fd = ReopenDir(dir);
  if (fd < 0) return names;
  DIR* d = ::fdopendir(fd);
  if (d == nullptr) {
    ::close(fd);
    return names;
  }
  for (std::size_t seen = 0; seen < limit;) {
    const dirent* e = ::readdir(d);
    if (e == nullptr) break;
    std::string n = e->d_name;
    if (n == "." || n == "..") continue;
    ++seen;
    if (!(files && e->d_type == DT_DIR)) names.push_back(std::move(n));
  }
  ::closedir(d);
  return names;
}

// Message files: visible names end in ".msg"; temporary ones start with a dot.
std::vector<std::string> MessageNames(int box) {
  std::vector<std::string> names;
  for (std::string& n : Names(box, kNetScanMax, true)) {
    if (n[0] == '.' || n.size() < 5 || n.compare(n.size() - 4, 4, ".msg") != 0) continue;
    names.push_back(std::move(n));
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Removes the entries of a mailbox, never what a link among them points to; directories
// stay.
constexpr std::size_t kEmptyMax = 4096;
void EmptyDir(int dir) {
  for (const std::string& n : Names(dir, kEmptyMax)) ::unlinkat(dir, n.c_str(), 0);
}

// Holds the directory-wide lock while numbers are taken, reclaimed or given back.
class DirLock {
 public:
  explicit DirLock(int connDir) {
    static const char kName[] = ".lock";
    for (int tries = 0; tries < 2 && fd_ < 0; ++tries) {
      // Read access is enough for the lock and lets stations of other users share it.
      int fd = ::openat(connDir, kName, O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC,
                        0644);
      struct stat sb;
      if (fd >= 0 && ::fstat(fd, &sb) == 0 && S_ISREG(sb.st_mode)) {
        fd_ = fd;
        break;
      }
      if (fd >= 0) ::close(fd);
      // A link, a FIFO or a device put there is no lock: that entry alone goes.
      Kind k = KindAt(connDir, kName);
      if (k != Kind::Other) break;
      ::unlinkat(connDir, kName, 0);
    }
    if (fd_ < 0) return;
    // A station that keeps the lock for good does not stop all the others for good.
    for (int waited = 0;; waited += 10) {
      if (flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
      if ((errno != EWOULDBLOCK && errno != EINTR) || waited >= kNetLockWaitMs) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ::close(fd_);
    fd_ = -1;
  }
  ~DirLock() {
    if (fd_ >= 0) ::close(fd_);  // closing lets the lock go
  }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

char UpperCp866(char c) {
  auto b = static_cast<uint8_t>(c);
  if (b >= 'a' && b <= 'z') return static_cast<char>(b - 32);
  if (b >= 0xA0 && b <= 0xAF) return static_cast<char>(b - 0x20);  // а..п
  if (b >= 0xE0 && b <= 0xEF) return static_cast<char>(b - 0x50);  // р..я
  if (b == 0xF1) return static_cast<char>(0xF0);                    // ё
  return c;
}

uint32_t ObjectIdOf(std::string_view name) {
  uint32_t h = 2166136261u;
  for (char c : name) h = (h ^ static_cast<uint8_t>(c)) * 16777619u;
  return h == 0 ? 1 : h;
}

std::string ThreeDigits(int n) {
  char buf[12];  // room for any int, though n is a connection number
  std::snprintf(buf, sizeof buf, "%03d", n);
  return buf;
}

}  // namespace

std::string CleanNetLogin(std::string_view cp866) {
  std::string name(cp866);
  // The name ends up in file names (the per-user configuration) and in box texts: no path
  // separators, wildcards, blanks, control or markup characters.
  static constexpr std::string_view kBad = "\\/:;,*?\"<>|[]=+~. ";
  for (char& c : name) {
    auto b = static_cast<uint8_t>(c);
    if (b < 0x21 || b == 0x7F || b == 0xFF || kBad.find(c) != std::string_view::npos)
      c = '_';
    else
      c = UpperCp866(c);
  }
  if (name.size() > kNetNameMax) name.resize(kNetNameMax);
  return name;
}

std::string NetLoginName(std::string_view loginUtf8) {
  std::string utf8(loginUtf8);
  if (utf8.empty()) {
    struct passwd pw {};
    struct passwd* res = nullptr;
    char buf[4096];
    if (getpwuid_r(geteuid(), &pw, buf, sizeof buf, &res) == 0 && res && res->pw_name)
      utf8 = res->pw_name;
  }
  if (utf8.empty())
    if (const char* v = std::getenv("USER")) utf8 = v;
  std::string name = CleanNetLogin(Utf8ToCp866(utf8));
  if (name.empty()) name = "GUEST";
  return name;
}

NetShell::~NetShell() { Close(); }

void NetShell::Skip(const std::string& what, const char* why) {
  ++st_.skipped;
  std::fprintf(stderr, "oporplan: %s/%s %s: passed over\n", st_.dir.c_str(), what.c_str(), why);
  std::fflush(stderr);
}

namespace {

void CloseFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// A folder of the shared directory, made when missing; -1 with errno when it is not a
// plain one.
int SharedFolder(int root, const char* name, SharedFolderKind kind) {
  int error = 0;
  const int fd = OpenSharedFolder(root, name, kind, true, error);
  errno = error;
  return fd;
}

}  // namespace

bool NetShell::Open(const std::string& hostDir, std::string_view loginUtf8) {
  Close();
  st_ = NetShellState{};
  auto fail = [&](const std::string& why) {
    st_.openError = hostDir + ": " + why;
    CloseFd(st_.connFd);
    CloseFd(st_.mailFd);
    CloseFd(st_.boxFd);
    st_.dir.clear();
    return false;
  };
  // The shared directory itself is the user's choice, and is never made: a mistyped name
  // would give a class of one. What lies below it is made as the class needs it.
  Fd root(::open(hostDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!root.ok()) return fail(std::strerror(errno));
  st_.connFd = SharedFolder(root.get(), "conn", SharedFolderKind::Listed);
  if (st_.connFd < 0) return fail(std::string("conn: ") + std::strerror(errno));
  st_.mailFd = SharedFolder(root.get(), "mail", SharedFolderKind::Unlisted);
  if (st_.mailFd < 0) return fail(std::string("mail: ") + std::strerror(errno));
  st_.dir = hostDir;
  st_.login = NetLoginName(loginUtf8);

  const std::string host = HostName();
  const long pid = static_cast<long>(getpid());
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::system_clock::now().time_since_epoch()).count();
  const std::string id = host + "-" + std::to_string(pid) + "-" + std::to_string(ns) + "-" +
                         std::to_string(reinterpret_cast<uintptr_t>(this));
  std::string record = "pid " + std::to_string(pid) + "\nhost " + host + "\nstart " +
                       ProcessStart(pid) + "\nid " + id + "\nlogin " +
                       Cp866ToUtf8(st_.login) + "\n";
  const std::string temp = ".tmp-" + id;

  DirLock lock(st_.connFd);
  if (!lock.ok()) return fail(std::string("conn/.lock: ") + std::strerror(errno));
  if (!WriteWhole(st_.connFd, temp, record)) return fail(std::strerror(errno));
  for (int n = 1; n <= kNetMaxConnections; ++n) {
    const std::string name = ThreeDigits(n);
    const Kind held = KindAt(st_.connFd, name);
    if (held == Kind::Dir || held == Kind::Other) {
      Skip("conn/" + name);
      continue;
    }
    if (held == Kind::File) {
      ConnRecord r = ReadConn(st_.connFd, name);
      // Only a process of this host can be seen to be gone.
      if (!r.ok || r.host != host || !ProcessGone(r.pid, r.start)) continue;
      ::unlinkat(st_.connFd, name.c_str(), 0);
    }
    // A mailbox that is not a plain directory is never written or emptied through; one of
    // another user (its last holder) goes if it can, else the number is passed over.
    Kind box = KindAt(st_.mailFd, name);
    if (box == Kind::Dir && !OwnEntry(st_.mailFd, name)) {
      ::unlinkat(st_.mailFd, name.c_str(), AT_REMOVEDIR);
      box = KindAt(st_.mailFd, name);
      if (box == Kind::Dir) {
        Skip("mail/" + name, "belongs to another user");
        continue;
      }
    }
    int boxError = 0;
    Fd boxFd(box == Kind::File || box == Kind::Other
                 ? -1
                 : OpenSharedFolder(st_.mailFd, name.c_str(), SharedFolderKind::Unlisted, true, boxError));
    if (!boxFd.ok()) {
      Skip("mail/" + name);
      continue;
    }
    // linkat() fails when the name exists, so the record appears whole or not at all.
    if (::linkat(st_.connFd, temp.c_str(), st_.connFd, name.c_str(), 0) == 0) {
      st_.connection = static_cast<uint8_t>(n);
      // Whatever a former holder of the number left behind is not for us.
      EmptyDir(boxFd.get());
      st_.boxFd = boxFd.release();
      break;
    }
  }
  ::unlinkat(st_.connFd, temp.c_str(), 0);
  if (st_.connection == 0) return fail("no free connection");
  st_.openError = id;  // kept until Close to know the record is still ours
  return true;
}

void NetShell::Close() {
  if (st_.connection != 0) {
    DirLock lock(st_.connFd);
    const std::string name = ThreeDigits(st_.connection);
    ConnRecord r = ReadConn(st_.connFd, name);
    if (r.ok && r.id == st_.openError) {
      EmptyDir(st_.boxFd);
      // The next holder of the number may be another user: the mailbox is theirs to make.
      ::unlinkat(st_.mailFd, name.c_str(), AT_REMOVEDIR);
      ::unlinkat(st_.connFd, name.c_str(), 0);
    }
  }
  CloseFd(st_.connFd);
  CloseFd(st_.mailFd);
  CloseFd(st_.boxFd);
  st_.connection = 0;
  st_.dir.clear();
  st_.openError.clear();
  st_.lastSender = 0;
}

uint16_t NetShell::Version() const {
  return Present() ? static_cast<uint16_t>(kNetVersionMajor << 8 | kNetVersionMinor) : 0;
}

void NetShell::SetBroadcastMode(uint8_t mode) {
  if (Present() && mode <= 3) st_.broadcastMode = mode;
}

uint8_t NetShell::Send(uint8_t conn, std::string_view text) {
  if (!Present()) return kNetFailure;
  if (conn == 0) return kNetBadConnection;
  const std::string box = ThreeDigits(conn);
  ConnRecord r = ReadConn(st_.connFd, box);
  if (!r.ok) return kNetBadConnection;
  // Another station's mailbox can be written into, not read (nor counted: its holder keeps
  // the limit when it fetches).
  int error = 0;
  Fd dir(conn == st_.connection ? ReopenDir(st_.boxFd)
                                : OpenSharedFolder(st_.mailFd, box.c_str(), SharedFolderKind::Unlisted, false, error));
  if (!dir.ok()) {
    Skip("mail/" + box);
    return kNetFailure;
  }
  if (static_cast<int>(MessageNames(dir.get()).size()) >= kNetMailboxMax) return kNetMailboxFull;

  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::system_clock::now().time_since_epoch()).count();
  char name[96];
  std::snprintf(name, sizeof name, "%020lld-%03d-%ld-%010u", static_cast<long long>(ns),
                st_.connection, static_cast<long>(getpid()), ++st_.sendCount);
  std::string body = "from " + std::to_string(st_.connection) + "\n";
  body.append(text.substr(0, std::min(text.size(), kNetMessageMax)));
  std::string temp = std::string(".") + name + "-" + std::to_string(reinterpret_cast<uintptr_t>(this));
  if (!WriteWhole(dir.get(), temp, body)) return kNetFailure;
  if (::renameat(dir.get(), temp.c_str(), dir.get(), (std::string(name) + ".msg").c_str()) != 0) {
    ::unlinkat(dir.get(), temp.c_str(), 0);
    return kNetFailure;
  }
  return kNetOk;
}

uint8_t NetShell::Receive(std::string& text, uint8_t& sender) {
  text.clear();
  sender = 0;
  st_.lastSender = 0;
  if (!Present()) return kNetFailure;
  std::vector<std::string> names = MessageNames(st_.boxFd);
  // Files put there by hand keep the limit a sender keeps: past the oldest ones that fit
  // the mailbox they are dropped.
  for (std::size_t i = kNetMailboxMax; i < names.size(); ++i)
    ::unlinkat(st_.boxFd, names[i].c_str(), 0);
  if (names.size() > static_cast<std::size_t>(kNetMailboxMax)) names.resize(kNetMailboxMax);
  // "from NNN\n" and the text: what is read beyond that would be cut anyway.
  constexpr std::size_t kHeaderMax = 16;
  for (const std::string& n : names) {
    std::string body;
    uid_t owner = 0;
    bool read = ReadBounded(st_.boxFd, n, kHeaderMax + kNetMessageMax, body, &owner);
    // Links, FIFOs and the like go as entries (never what they point to); a directory stays.
    if (::unlinkat(st_.boxFd, n.c_str(), 0) != 0 || !read) continue;
    // "from N\n" then the text; a file without it did not come from a shell.
    if (body.compare(0, 5, "from ") != 0) continue;
    std::size_t nl = body.find('\n');
    if (nl == std::string::npos || nl > kHeaderMax) continue;
    long from = std::strtol(body.c_str() + 5, nullptr, 10);
    if (from < 1 || from > kNetMaxConnections) continue;
    text = body.substr(nl + 1, kNetMessageMax);
    sender = static_cast<uint8_t>(from);
    st_.lastSender = sender;
    st_.lastSenderOwner = owner;
    return kNetOk;
  }
  return kNetOk;
}

uint8_t NetShell::Info(uint8_t conn, std::string& name, uint32_t& objectId,
                       uint16_t& type) const {
  name.clear();
  objectId = 0;
  type = 0;
  if (!Present()) return kNetFailure;
  if (conn == 0) return kNetBadConnection;
  // The own name is the one registered, whatever another station did to the record; the
  // others get the treatment every registered name got.
  if (conn == st_.connection) {
    name = st_.login;
  } else {
    ConnRecord r = ReadConn(st_.connFd, ThreeDigits(conn));
    if (!r.ok) return kNetBadConnection;
    name = CleanNetLogin(Utf8ToCp866(r.login));
  }
  objectId = ObjectIdOf(name);
  type = kNetObjectUser;
  return kNetOk;
}

namespace {

// The user of a login of this system, tried as written and in lower case.
bool SystemUser(const std::string& loginUtf8, uid_t& uid) {
  std::string lower = loginUtf8;
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const std::string& name : {loginUtf8, lower}) {
    struct passwd pw {};
    struct passwd* res = nullptr;
    char buf[4096];
    if (getpwnam_r(name.c_str(), &pw, buf, sizeof buf, &res) == 0 && res) {
      uid = res->pw_uid;
      return true;
    }
  }
  return false;
}

}  // namespace

bool NetShell::LastSenderIs(std::string_view loginCp866) const {
  if (!Present() || st_.lastSender == 0) return false;
  const std::string want = CleanNetLogin(loginCp866);
  if (want.empty()) return false;
  const ConnRecord r = ReadConn(st_.connFd, ThreeDigits(st_.lastSender));
  if (!r.ok || CleanNetLogin(Utf8ToCp866(r.login)) != want) return false;
  // The message was made by whoever registered the connection...
  if (st_.lastSenderOwner != r.owner) return false;
  // ...and that is the login's user. Where the sender's files show as this user's own (a
  // file system without owners, a class under one account) the owners tell nothing more.
  if (r.owner == ::geteuid()) return true;
  uid_t uid = 0;
  return !SystemUser(Cp866ToUtf8(want), uid) || uid == r.owner;
}

void NetShell::Int21(NetRegs& r, const uint8_t* request, uint8_t* reply) {
  if (!Present()) return;
  auto len16 = [](const uint8_t* b) { return static_cast<std::size_t>(b[0] | b[1] << 8); };
  auto setLen16 = [](uint8_t* b, std::size_t n) {
    b[0] = static_cast<uint8_t>(n & 0xFF);
    b[1] = static_cast<uint8_t>(n >> 8);
  };
  if (r.ax == 0xEA01) {
    if (reply) std::memset(reply, 0, 40);
    r.bx = Version();
    return;
  }
  switch (r.ah()) {
    case 0xDE: {
      uint8_t dl = r.dx & 0xFF;
      if (dl == 4)
        r.set_al(st_.broadcastMode);
      else
        SetBroadcastMode(dl);
      return;
    }
    case 0xDC:
      r.set_al(st_.connection);
      return;
    case 0xE1: {
      if (!request || !reply) return r.set_al(kNetFailure);
      std::size_t n = len16(request), room = len16(reply);
      const uint8_t* q = request + 2;
      if (n >= 1 && q[0] == 0x01) {
        std::string text;
        uint8_t from = 0;
        uint8_t code = Receive(text, from);
        if (room < 1) return r.set_al(kNetFailure);
        text.resize(std::min(text.size(), room - 1));
        reply[2] = static_cast<uint8_t>(text.size());
        std::memcpy(reply + 3, text.data(), text.size());
        return r.set_al(code);
      }
      if (n >= 2 && q[0] == 0x00) {
        std::size_t count = q[1];
        if (n < 2 + count + 1 || room < 1 + count) return r.set_al(kNetFailure);
        std::size_t textLen = q[2 + count];
        if (n < 3 + count + textLen) return r.set_al(kNetFailure);
        std::string_view text(reinterpret_cast<const char*>(q + 3 + count), textLen);
        uint8_t code = kNetOk;
        reply[2] = static_cast<uint8_t>(count);
        for (std::size_t i = 0; i < count; ++i) {
          uint8_t s = Send(q[2 + i], text);
          reply[3 + i] = s;
          if (s != kNetOk && code == kNetOk) code = s;
        }
        setLen16(reply, 1 + count);
        // One target: the call fails when the message did not reach it.
        return r.set_al(code);
      }
      return r.set_al(kNetFailure);
    }
    case 0xE3: {
      if (!request || !reply) return r.set_al(kNetFailure);
      std::size_t n = len16(request), room = len16(reply);
      const uint8_t* q = request + 2;
      if (n < 2 || q[0] != 0x16 || room < 54) return r.set_al(kNetFailure);
      std::string name;
      uint32_t id = 0;
      uint16_t type = 0;
      uint8_t code = Info(q[1], name, id, type);
      std::memset(reply + 2, 0, room);
      // Object id and type in the network's own order, high byte first.
      reply[2] = static_cast<uint8_t>(id >> 24);
      reply[3] = static_cast<uint8_t>(id >> 16);
      reply[4] = static_cast<uint8_t>(id >> 8);
      reply[5] = static_cast<uint8_t>(id);
      reply[6] = static_cast<uint8_t>(type >> 8);
      reply[7] = static_cast<uint8_t>(type);
      std::memcpy(reply + 8, name.data(), std::min<std::size_t>(name.size(), 48));
      return r.set_al(code);
    }
    default:
      return;
  }
}

}  // namespace pc
