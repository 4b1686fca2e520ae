#include "platform/netshell.h"

#include <fcntl.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/cp866.h"

namespace fs = std::filesystem;

namespace pc {

namespace {

std::string HostName() {
  char buf[256] = {};
  if (gethostname(buf, sizeof buf - 1) != 0) return "localhost";
  return buf;
}

// The kernel's start time of a process, so that a reused pid is not taken for the old one.
std::string ProcessStart(long pid) {
  std::ifstream f("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!f || !std::getline(f, line)) return {};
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
  if (kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) return true;
  std::string now = ProcessStart(pid);
  return !now.empty() && !start.empty() && now != start;
}

struct ConnRecord {
  long pid = 0;
  std::string host, start, id, login;  // login in UTF-8
  bool ok = false;
};

ConnRecord ReadConn(const std::string& path) {
  ConnRecord r;
  std::ifstream f(path);
  if (!f) return r;
  std::string line;
  while (std::getline(f, line)) {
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

bool WriteWhole(const std::string& path, std::string_view data) {
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  const char* p = data.data();
  std::size_t left = data.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      ::close(fd);
      ::unlink(path.c_str());
      return false;
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  if (::close(fd) != 0) {
    ::unlink(path.c_str());
    return false;
  }
  return true;
}

bool ReadWhole(const std::string& path, std::string& out) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::ostringstream ss;
  ss << f.rdbuf();
  out = ss.str();
  return true;
}

// Message files: visible names end in ".msg"; temporary ones start with a dot.
std::vector<std::string> MessageNames(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    std::string n = it->path().filename().string();
    if (n.empty() || n[0] == '.' || n.size() < 5 || n.compare(n.size() - 4, 4, ".msg") != 0)
      continue;
    names.push_back(n);
  }
  std::sort(names.begin(), names.end());
  return names;
}

void EmptyDir(const std::string& dir) {
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    fs::remove(it->path(), ec);
}

// Holds the directory-wide lock while numbers are taken, reclaimed or given back.
class DirLock {
 public:
  explicit DirLock(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd_ >= 0)
      while (flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
      }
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
  char buf[8];
  std::snprintf(buf, sizeof buf, "%03d", n);
  return buf;
}

}  // namespace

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
  std::string name = Utf8ToCp866(utf8);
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
  if (name.empty()) name = "GUEST";
  return name;
}

NetShell::~NetShell() { Close(); }

std::string NetShell::ConnPath(int conn) const { return st_.dir + "/conn/" + ThreeDigits(conn); }
std::string NetShell::MailDir(int conn) const { return st_.dir + "/mail/" + ThreeDigits(conn); }

bool NetShell::Open(const std::string& hostDir, std::string_view loginUtf8) {
  Close();
  st_ = NetShellState{};
  std::error_code ec;
  fs::create_directories(hostDir + "/conn", ec);
  if (!ec) fs::create_directories(hostDir + "/mail", ec);
  if (ec) {
    st_.openError = hostDir + ": " + ec.message();
    return false;
  }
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
  const std::string temp = st_.dir + "/conn/.tmp-" + id;

  DirLock lock(st_.dir + "/conn/.lock");
  if (!lock.ok() || !WriteWhole(temp, record)) {
    st_.openError = st_.dir + ": " + std::strerror(errno);
    ::unlink(temp.c_str());
    st_.dir.clear();
    return false;
  }
  for (int n = 1; n <= kNetMaxConnections; ++n) {
    std::string path = ConnPath(n);
    if (::access(path.c_str(), F_OK) == 0) {
      ConnRecord r = ReadConn(path);
      // Only a process of this host can be seen to be gone.
      if (!r.ok || r.host != host || !ProcessGone(r.pid, r.start)) continue;
      ::unlink(path.c_str());
    }
    // Whatever a former holder of the number left behind is not for us.
    EmptyDir(MailDir(n));
    fs::create_directories(MailDir(n), ec);
    // link() fails when the name exists, so the record appears whole or not at all.
    if (::link(temp.c_str(), path.c_str()) == 0) {
      st_.connection = static_cast<uint8_t>(n);
      break;
    }
  }
  ::unlink(temp.c_str());
  if (st_.connection == 0) {
    st_.openError = st_.dir + ": no free connection";
    st_.dir.clear();
    return false;
  }
  st_.openError = id;  // kept until Close to know the record is still ours
  return true;
}

void NetShell::Close() {
  if (st_.connection == 0) return;
  {
    DirLock lock(st_.dir + "/conn/.lock");
    std::string path = ConnPath(st_.connection);
    ConnRecord r = ReadConn(path);
    if (r.ok && r.id == st_.openError) {
      EmptyDir(MailDir(st_.connection));
      ::unlink(path.c_str());
    }
  }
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
  ConnRecord r = ReadConn(ConnPath(conn));
  if (!r.ok) return kNetBadConnection;
  std::string dir = MailDir(conn);
  if (static_cast<int>(MessageNames(dir).size()) >= kNetMailboxMax) return kNetMailboxFull;

  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
                      std::chrono::system_clock::now().time_since_epoch()).count();
  char name[96];
  std::snprintf(name, sizeof name, "%020lld-%03d-%ld-%010u", static_cast<long long>(ns),
                st_.connection, static_cast<long>(getpid()), ++st_.sendCount);
  std::string body = "from " + std::to_string(st_.connection) + "\n";
  body.append(text.substr(0, std::min(text.size(), kNetMessageMax)));
  std::string temp = dir + "/." + name + "-" + std::to_string(reinterpret_cast<uintptr_t>(this));
  if (!WriteWhole(temp, body)) return kNetFailure;
  if (::rename(temp.c_str(), (dir + "/" + name + ".msg").c_str()) != 0) {
    ::unlink(temp.c_str());
    return kNetFailure;
  }
  return kNetOk;
}

uint8_t NetShell::Receive(std::string& text, uint8_t& sender) {
  text.clear();
  sender = 0;
  st_.lastSender = 0;
  if (!Present()) return kNetFailure;
  std::string dir = MailDir(st_.connection);
  for (const std::string& n : MessageNames(dir)) {
    std::string path = dir + "/" + n, body;
    bool read = ReadWhole(path, body);
    if (::unlink(path.c_str()) != 0 || !read) continue;
    // "from N\n" then the text; a file without it did not come from a shell.
    if (body.compare(0, 5, "from ") != 0) continue;
    std::size_t nl = body.find('\n');
    if (nl == std::string::npos) continue;
    long from = std::strtol(body.c_str() + 5, nullptr, 10);
    if (from < 1 || from > kNetMaxConnections) continue;
    text = body.substr(nl + 1, kNetMessageMax);
    sender = static_cast<uint8_t>(from);
    st_.lastSender = sender;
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
  ConnRecord r = ReadConn(ConnPath(conn));
  if (!r.ok) return kNetBadConnection;
  name = Utf8ToCp866(r.login);
  if (name.size() > kNetNameMax) name.resize(kNetNameMax);
  objectId = ObjectIdOf(name);
  type = kNetObjectUser;
  return kNetOk;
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
