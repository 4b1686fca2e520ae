#pragma once
// The network shell: a directory shared by the workstations (a local folder for one
// machine, a network file system for a classroom). Each open shell holds one connection
// number 1..255 there under its login name; messages are files in the receiver's mailbox.
//
//   DIR/conn/NNN        one file per connection in use: process, host and login name
//   DIR/conn/.lock      serialises taking and reclaiming numbers
//   DIR/mail/NNN/*.msg  messages to NNN, named so that the oldest sorts first; each
//                       records the connection that sent it
//
// Every station writes there, so nothing below DIR is followed as a symbolic link, only
// plain files and directories are opened (without waiting, so a FIFO never blocks), and
// every read is bounded. DIR itself must exist; the folders below it are made as shared
// folders (platform/sharedfile.h): sticky, the mailboxes' folders not listable by the
// others, each mailbox its holder's own and removed when the number is given back.
//
// Without a directory there is no shell: version 0, and INT 21h leaves the shell's
// functions alone.
#include <cstdint>
#include <string>
#include <string_view>

namespace pc {

// Completion codes of the shell's calls.
enum : uint8_t { kNetOk = 0, kNetMailboxFull = 0xFC, kNetBadConnection = 0xFD,
                 kNetFailure = 0xFF };

inline constexpr int kNetMaxConnections = 255;
inline constexpr std::size_t kNetNameMax = 47;        // object name, zero-padded to 48
inline constexpr std::size_t kNetMessageMax = 82;     // what the 83-byte reply holds
inline constexpr int kNetMailboxMax = 100;            // messages kept per mailbox
// Entries of a mailbox looked at by one Send or Receive, whatever else lies there.
inline constexpr int kNetScanMax = 2 * kNetMailboxMax;
// The largest connection record the shell writes; anything longer is no record.
inline constexpr std::size_t kNetRecordMax = 1024;
// How long taking the directory lock may wait for the station that holds it.
inline constexpr int kNetLockWaitMs = 5000;
inline constexpr uint8_t kNetVersionMajor = 3, kNetVersionMinor = 12;
inline constexpr uint16_t kNetObjectUser = 1;

// The registers the shell's INT 21h functions read and write.
struct NetRegs {
  uint16_t ax = 0, bx = 0, dx = 0;
  uint8_t al() const { return ax & 0xFF; }
  uint8_t ah() const { return ax >> 8; }
  void set_al(uint8_t v) { ax = static_cast<uint16_t>((ax & 0xFF00) | v); }
};

struct NetShellState {
  std::string dir;          // host directory; empty while closed
  uint8_t connection = 0;   // 0 while closed
  std::string login;        // CP866, upper case
  uint8_t broadcastMode = 0;
  uint8_t lastSender = 0;   // who sent the message fetched last; 0 for none
  unsigned lastSenderOwner = 0;  // the user who made that message's file
  uint32_t sendCount = 0;   // makes this shell's message names unique
  std::string openError;    // why the last Open failed
  // The shared folders, opened without following a link; -1 while closed.
  int connFd = -1, mailFd = -1, boxFd = -1;  // boxFd: the own mailbox
  int skipped = 0;          // entries passed over as not a plain file or directory
};

class NetShell {
 public:
  NetShell() = default;
  ~NetShell();
  NetShell(const NetShell&) = delete;
  NetShell& operator=(const NetShell&) = delete;

  // Takes the lowest free connection in hostDir (which must exist), reclaiming those
  // of processes of this host that are gone, and registers the login name (UTF-8; empty:
  // the user's login name). Characters a login name may not hold become '_'. False with
  // openError when the directory cannot be used or all 255 numbers are taken.
  bool Open(const std::string& hostDir, std::string_view loginUtf8);
  // Gives the number back and empties its mailbox. Safe to call twice.
  void Close();
  bool Present() const { return st_.connection != 0; }

  // INT 21h: AX = EA01h version (ES:DI a 40-byte buffer, BH.BL back), AH = DEh broadcast
  // mode (DL = 0..3 set, 4 get into AL), DCh connection number (AL), E1h messages
  // (subfunction 00h send, 01h get), E3h subfunction 16h connection information. Request
  // and reply buffers begin with the 16-bit length of what follows; the reply's length is
  // set by the caller to the room it has. Without a shell nothing changes.
  void Int21(NetRegs& r, const uint8_t* request, uint8_t* reply);

  // The same operations, typed.
  uint16_t Version() const;  // major * 256 + minor; 0 without a shell
  uint8_t Connection() const { return st_.connection; }
  uint8_t GetBroadcastMode() const { return st_.broadcastMode; }
  void SetBroadcastMode(uint8_t mode);   // 0..3; others ignored
  // Puts text (CP866, cut to 82 bytes) in the mailbox of conn, atomically; the file
  // names this connection as its sender. kNetBadConnection when conn is not in use,
  // kNetMailboxFull when it already holds kNetMailboxMax messages.
  uint8_t Send(uint8_t conn, std::string_view text);
  // Takes the oldest message of the own mailbox; empty text and sender 0 when none.
  uint8_t Receive(std::string& text, uint8_t& sender);
  // The login name of conn (CP866) and its object id and type; kNetBadConnection when
  // conn is not in use.
  uint8_t Info(uint8_t conn, std::string& name, uint32_t& objectId, uint16_t& type) const;
  // The connection that sent the message fetched last (Receive or INT 21h), 0 for none.
  uint8_t LastSender() const { return st_.lastSender; }
  // Whether the message fetched last came from a connection registered under login (CP866)
  // and, where the file system tells users apart, was made by the user who registered it,
  // the system's user of that login when there is one.
  bool LastSenderIs(std::string_view loginCp866) const;
  const std::string& Login() const { return st_.login; }
  NetShellState& State() { return st_; }

 private:
  void Skip(const std::string& what, const char* why = "is of the wrong kind");
  NetShellState st_;
};

// The login name the shell registers for loginUtf8 (empty: the user's own), as CP866.
std::string NetLoginName(std::string_view loginUtf8);
// A CP866 login name made safe for file names and boxes: upper case, no separators,
// wildcards, blanks, dots or control characters (they become '_'), at most 47 bytes.
std::string CleanNetLogin(std::string_view cp866);

}  // namespace pc
