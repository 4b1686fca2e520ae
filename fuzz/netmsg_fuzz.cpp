// Network messages of any bytes: the mailbox files and another station's connection record
// as the shared directory holds them, the shell's INT 21h calls with any registers and
// buffers, and the poll that shows and answers messages. A message or a name never adds
// lines or buttons to the box. The shared directory is also prepared as a hostile station
// would: links to a folder elsewhere, to a file, to nothing and to /dev/zero, FIFOs,
// directories and huge sparse files under any names, journal files forged for another login
// and hard links to files outside; whatever lies there, nothing outside the shared
// directory changes, nothing blocks, a journal record goes only into a plain file of one
// link, and the teacher's view takes no record from a forged or hard-linked file.
#include <fuzzer/FuzzedDataProvider.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "dialogs/setbox.h"
#include "harness.h"
#include "shell/comface.h"
#include "shell/ini.h"
#include "shell/netmsg.h"
#include "platform/sharedfile.h"
#include "trainer/journal.h"
#include "trainer/journalview.h"
#include "trainer/methods.h"

namespace {

FuzzedDataProvider* g_in = nullptr;
int g_waits = 0;
fuzz::fs::path g_outside;  // this input's folder outside the shared directory

uint8_t Choose(std::string_view, std::string_view text, uint8_t) {
  if (std::count(text.begin(), text.end(), kItemMark) != 2) fuzz::Fail("a box with other buttons");
  return g_in->ConsumeBool() ? 2 : 1;
}
void Show(std::string_view, std::string_view) {}
ShortString Ask(std::string_view, std::string_view, std::string_view, bool& escaped) {
  escaped = g_in->ConsumeIntegral<uint8_t>() < 40;
  return ShortString(g_in->ConsumeRandomLengthString(80));
}
void Wait() {
  if (++g_waits > 3) NetMsg().hold = false;
}

// Outside the shared directory: a folder and a file the links point to.
const fuzz::fs::path& Outside() { return g_outside; }

std::map<std::string, std::string> OutsideNow() {
  std::map<std::string, std::string> files;
  std::error_code ec;
  for (fuzz::fs::recursive_directory_iterator it(Outside(), ec), end; !ec && it != end;
       it.increment(ec)) {
    std::string bytes = "<dir>";
    if (it->is_regular_file(ec)) {
      std::ifstream f(it->path(), std::ios::binary);
      bytes.assign(std::istreambuf_iterator<char>(f), {});
    }
    files[it->path().string()] = bytes;
  }
  return files;
}

// True when every part of p below base is a real directory (never a link), so that the
// harness itself never writes through what it planted.
bool PlainDirs(const fuzz::fs::path& base, const fuzz::fs::path& rel) {
  fuzz::fs::path at = base;
  for (const auto& part : rel) {
    at /= part;
    std::error_code ec;
    auto st = fuzz::fs::symlink_status(at, ec);
    if (ec || st.type() == fuzz::fs::file_type::not_found) {
      if (!fuzz::fs::create_directory(at, ec)) return false;
    } else if (st.type() != fuzz::fs::file_type::directory) {
      return false;
    }
  }
  return true;
}

// One journal record of the login, as a station writes it.
std::string RecordFor(std::string_view login) {
  std::vector<ShortString> f(kJournalColumns);
  f[kJcDate] = "2026-12-22";
  f[kJcTime] = "09:00:00";
  f[kJcName] = login;
  f[kJcStation] = "pc/1";
  f[kJcVariant] = "17";
  f[kJcMethod] = BuiltInPlanMethods().front().info.journalName;
  f[kJcErrors] = "0";
  f[kJcWrongCells] = "0";
  f[kJcWrongQuantities] = "0";
  f[kJcState] = ShortString(kStateFinished);
  f[kJcSeconds] = "1";
  f[kJcPlanCost] = "1";
  f[kJcMethodPlanCost] = "1";
  f[kJcSamePlan] = ShortString(kYes);
  f[kJcHints] = "0";
  f[kJcLogin] = login;
  return JournalRecordText(f);
}

// Logins of the journal files the tree may hold: FORGED.csv carries ANNA's records and
// LINKED.csv is a hard link to a journal outside, so neither may show in the view.
constexpr const char* kJournalNames[] = {"ANNA.csv", "FORGED.csv", "LINKED.csv", "FUZZ.csv"};

std::string SafeName(FuzzedDataProvider& in) {
  std::string n;
  for (char c : in.ConsumeRandomLengthString(12))
    if (std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-' || c == '_') n += c;
  if (n.empty() || n == "." || n == "..") n = "x";
  return n;
}

// Up to 12 hostile entries below net. True when one of them may keep the shell from
// opening at all (the folders themselves or the lock replaced by a directory or link).
bool PlantHostileTree(FuzzedDataProvider& in, const fuzz::fs::path& net) {
  namespace fs = fuzz::fs;
  std::error_code ec;
  fs::create_directories(Outside() / "folder", ec);
  support::WriteHostFile(Outside() / "folder" / "homework.txt", "keep me");
  support::WriteHostFile(Outside() / "target.txt", "keep me too");
  bool mayFail = false;
  const int entries = in.ConsumeIntegralInRange(0, 12);
  for (int i = 0; i < entries; ++i) {
    char num[8];
    std::snprintf(num, sizeof num, "%03d", in.ConsumeIntegralInRange(1, 6));
    fs::path rel;
    switch (in.ConsumeIntegralInRange(0, 8)) {
      case 8: rel = fs::path("journal") / kJournalNames[in.ConsumeIntegralInRange(0, 3)]; break;
      case 0: rel = in.ConsumeBool() ? "conn" : "mail"; break;
      case 1: rel = "conn/.lock"; break;
      case 2: rel = fs::path("conn") / num; break;
      case 3: rel = fs::path("mail") / num; break;
      case 4: rel = fs::path("mail") / num / ("0000000000000000000" + SafeName(in) + ".msg"); break;
      case 5: rel = fs::path("conn") / SafeName(in); break;
      case 6: rel = fs::path("mail") / num / SafeName(in); break;
      default: rel = SafeName(in); break;
    }
    if (!PlainDirs(net, rel.parent_path())) continue;
    const fs::path at = net / rel;
    if (fs::exists(fs::symlink_status(at, ec))) continue;
    int kind = in.ConsumeIntegralInRange(0, 7);
    // The forged and the linked journal are what their names say.
    if (rel.filename() == "FORGED.csv") kind = 8;
    if (rel.filename() == "LINKED.csv") kind = 9;
    if (rel == "conn" || rel == "mail" || (rel == "conn/.lock" && (kind == 1 || kind == 3)))
      mayFail = true;
    switch (kind) {
      case 0: support::WriteHostFile(at, in.ConsumeRandomLengthString(200)); break;
      case 1: fs::create_directory(at, ec); break;
      case 2: ::mkfifo(at.c_str(), 0666); break;
      case 3: fs::create_directory_symlink(Outside() / "folder", at, ec); break;
      case 4: fs::create_symlink(Outside() / "target.txt", at, ec); break;
      case 5: fs::create_symlink(Outside() / "created", at, ec); break;
      case 6: fs::create_symlink("/dev/zero", at, ec); break;
      case 8: support::WriteHostFile(at, JournalHeaderText() + RecordFor("ANNA")); break;
      case 9:
        support::WriteHostFile(Outside() / "linked.csv", JournalHeaderText() + RecordFor("LINKED"));
        fs::create_hard_link(Outside() / "linked.csv", at, ec);
        break;
      default:
        support::WriteHostFile(at, "");
        fs::resize_file(at, 3ull << 30, ec);
        break;
    }
  }
  return mayFail;
}

void CheckBoxText(const NetSender& sender) {
  ShortString t = NetMessageBoxText(sender);
  const auto v = t.view();
  if (std::count(v.begin(), v.end(), kItemMark) != 2) fuzz::Fail("a message added a button");
  if (std::count(v.begin(), v.end(), '\r') != 2) fuzz::Fail("a message added a line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  FuzzedDataProvider in(data, size);
  g_in = &in;
  g_waits = 0;
  const support::Sandbox sandbox("fuzz-netmsg");
  const fuzz::fs::path net = sandbox.Root() / "net";
  fuzz::fs::create_directory(net);
  g_outside = sandbox.Root() / "outside";
  const bool mayFail = PlantHostileTree(in, net);
  const auto outsideBefore = OutsideNow();
  support::SessionSetup setup = fuzz::Setup("Network");
  setup.configure = [&net](pc::MachineConfig& cfg) {
    cfg.netDir = net.string();
    cfg.login = "FUZZ";
  };
  support::TestSession s(sandbox, setup);
  auto& shell = s.M().net;
  if (!shell.Present() && !mayFail) fuzz::Fail("the shell did not open");
  const int own = shell.Connection();
  const int other = own == 2 ? 3 : 2;

  // Another station's record and the messages waiting in the own mailbox, where the tree
  // left room for them.
  char rec[8], box[8];
  std::snprintf(rec, sizeof rec, "%03d", other);
  std::snprintf(box, sizeof box, "%03d", own);
  std::error_code ec;
  if (shell.Present() && PlainDirs(net, "conn") &&
      !fuzz::fs::exists(fuzz::fs::symlink_status(net / "conn" / rec, ec)))
    support::WriteHostFile(net / "conn" / rec, in.ConsumeRandomLengthString(200));
  const int messages = in.ConsumeIntegralInRange(0, 4);
  for (int i = 0; i < messages && shell.Present(); ++i) {
    std::string body = in.ConsumeRandomLengthString(160);
    if (in.ConsumeBool()) body = "from " + std::to_string(in.ConsumeBool() ? other : own) + "\n" + body;
    const fuzz::fs::path at = net / "mail" / box / ("0000000000000000000" + std::to_string(i) + "-fuzz.msg");
    if (PlainDirs(net, fuzz::fs::path("mail") / box) && !fuzz::fs::exists(fuzz::fs::symlink_status(at, ec)))
      support::WriteHostFile(at, body);
  }

  NetMsg().choiceBox = Choose;
  NetMsg().messageBox = Show;
  NetMsg().askText = Ask;
  NetMsg().holdWait = Wait;
  for (int i = 0; i <= messages; ++i) PollNetworkMessages();

  // The parser and the box text directly.
  {
    std::string message = in.ConsumeRandomLengthString(120);
    const int real = in.ConsumeIntegralInRange(-1, 256);
    CheckBoxText(ParseNetSender(message, real));
    (void)FindConnection(message);
  }

  // INT 21h with any registers and buffers; a buffer holds whatever its length says.
  std::vector<uint8_t> request(2 + 65536 + 16), reply(2 + 65536 + 16);
  for (int call = 0; call < 3 && in.remaining_bytes() > 0; ++call) {
    pc::NetRegs r;
    static constexpr uint16_t kCalls[] = {0xEA01, 0xDE00, 0xDC00, 0xE100, 0xE300};
    r.ax = in.ConsumeBool() ? kCalls[in.ConsumeIntegralInRange(0, 4)] : in.ConsumeIntegral<uint16_t>();
    r.bx = in.ConsumeIntegral<uint16_t>();
    r.dx = in.ConsumeIntegral<uint16_t>();
    std::fill(request.begin(), request.end(), 0);
    std::fill(reply.begin(), reply.end(), 0);
    std::string q = in.ConsumeRandomLengthString(300);
    std::copy(q.begin(), q.end(), request.begin());
    const uint16_t room = in.ConsumeIntegral<uint16_t>();
    reply[0] = static_cast<uint8_t>(room & 0xFF);
    reply[1] = static_cast<uint8_t>(room >> 8);
    shell.Int21(r, request.data(), reply.data());
  }

  // A station's record for any of the journal names goes in whole or not at all, never
  // through a link; the view reads the folder as the teacher's does.
  if (shell.Present()) {
    const std::string name = kJournalNames[in.ConsumeIntegralInRange(0, 3)];
    const std::string login = name.substr(0, name.size() - 4);
    pc::AppendWholeRecord(net.string(), "journal", name, JournalHeaderText(), RecordFor(login));
    LoadClassJournal();
    // A login's own plain file of one link, as the append above makes one where the tree
    // left no file of that name.
    const auto ownFile = [&](const char* file) {
      return fuzz::fs::is_regular_file(fuzz::fs::symlink_status(net / "journal" / file, ec)) &&
             fuzz::fs::hard_link_count(net / "journal" / file, ec) == 1;
    };
    const bool annaReal = ownFile("ANNA.csv"), linkedReal = ownFile("LINKED.csv");
    for (const ClassLine& l : JournalView().Lines) {
      if (l.Login == "LINKED" && !linkedReal) fuzz::Fail("the view read a hard-linked journal");
      if (l.Login == "ANNA" && !annaReal) fuzz::Fail("the view took a forged record");
    }
  }

  shell.Close();
  if (OutsideNow() != outsideBefore) fuzz::Fail("a file outside the shared directory changed");
  if (fuzz::fs::exists(fuzz::fs::symlink_status(Outside() / "created", ec)))
    fuzz::Fail("a file was created outside the shared directory");
  g_in = nullptr;
  return 0;
}
