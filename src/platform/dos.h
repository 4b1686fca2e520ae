#pragma once
// DOS services through one DOS-to-host path mapping: P: is the program's directory (the
// user's data directory for an installed copy, over its installed files), C: the host root,
// C:\TEMP the host's temporary directory. Names are CP866.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/clock.h"

namespace pc {

// DOS error codes.
enum : int { kDosOk = 0, kDosBadFunction = 1, kDosFileNotFound = 2, kDosPathNotFound = 3,
             kDosTooManyOpen = 4, kDosAccessDenied = 5, kDosBadHandle = 6,
             kDosBadAccess = 12, kDosBadDrive = 15, kDosCurrentDir = 16, kDosNotSameDevice = 17,
             kDosNoMoreFiles = 18 };
// Critical errors as the run time reports them.
enum : int { kDosWriteProtected = 150, kDosDeviceWriteFault = 160,
             kDosDeviceReadFault = 161, kDosHardwareFailure = 162 };
// Length limits of DOS names: a directory "C:\..." and a full file name.
inline constexpr std::size_t kDosMaxDir = 67, kDosMaxName = 79;
// Run-time I/O errors.
enum : int { kIoDiskRead = 100, kIoDiskWrite = 101, kIoNotAssigned = 102, kIoNotOpen = 103,
             kIoNotInput = 104, kIoNotOutput = 105, kIoBadNumber = 106 };

// File attributes.
enum : uint8_t { kAttrReadOnly = 0x01, kAttrHidden = 0x02, kAttrSystem = 0x04,
                 kAttrVolume = 0x08, kAttrDirectory = 0x10, kAttrArchive = 0x20 };

enum class OpenAccess { Read, Write, ReadWrite };

struct FindResult {
  std::string name;   // CP866, as the host has it
  uint8_t attr = 0;
  uint32_t size = 0;
};

// Which operation a fault applies to.
enum class DosOp { Open, Read, Write, Close, Truncate, Seek };
// A faulty operation does nothing and returns the error; a full disk (kIoDiskWrite on a
// Write) writes nothing and returns 0 with 0 bytes written, as DOS reports it.
struct DosFault {
  std::string hostPathContains;  // matches files whose host path contains this text
  DosOp op;
  int nth;                       // 1 = the next such operation
  int error;                     // DOS error code, or kIoDiskWrite for a full disk
  int times = 1;                 // matching operations that fail from the n-th on; 0 = all
};

struct DosOpenFile {
  int fd = -1;
  std::string hostPath;
  OpenAccess access = OpenAccess::Read;
};

struct DosState {
  std::string programDir;              // host directory of P:, no trailing slash but "/"
  std::string shareDir;                // read-only files of P: that programDir lacks; "" none
  std::string programName = "OPORPLAN";
  std::string hostTemp;                // host directory of C:\TEMP
  char currentDrive = 'C';
  std::map<char, std::string> currentDirs;  // drive -> "\WORK" (root "\"), CP866
  std::map<int, DosOpenFile> files;         // DOS handle -> host file
  struct ActiveFault { DosFault f; int seen = 0; };
  std::vector<ActiveFault> faults;
  std::map<char, int64_t> diskFree;         // tests: a drive's free space as told
  std::vector<FindResult> findRest;         // what FindNext has still to give
};

class Machine;

class Dos {
 public:
  // A DOS alone: Exit ends the process at once.
  Dos();
  // The DOS of that machine: Exit ends through the machine's run time.
  explicit Dos(Machine& machine) : Dos() { m_ = &machine; }
  ~Dos();
  Dos(const Dos&) = delete;
  Dos& operator=(const Dos&) = delete;
  // Closes every file and starts again: P:\ and C:\TEMP as set, the current directory
  // the host's (as C: or P:), no faults.
  void Reset();

  // What P:\ maps to. The current directory becomes the host's current directory shown as
  // DOS (P:\ when that is too long for DOS).
  void SetProgramDir(std::string hostDir);
  // An installed copy's font and driver files: names that P:\ lacks are read from there
  // (never written); "" for none.
  void SetShareDir(std::string hostDir);
  void SetProgramName(std::string name);     // ProgramPath's base name, "OPORPLAN"
  void SetHostTemp(std::string hostDir);     // what C:\TEMP maps to; default the host's
  // DOS name (absolute or relative to the current directory) -> host path; nullopt with
  // error 3 when the drive or a length limit is wrong. Existing names are found case-blind.
  std::optional<std::string> ToHost(std::string_view dosPath, int* error = nullptr) const;
  // A host path shown as DOS: C: + the path with backslashes (P: under the program's dir).
  std::string FromHost(std::string_view hostPath) const;

  // Handles are small integers; every call returns a DOS error code (0 = ok).
  int Open(std::string_view dosPath, OpenAccess access, int& handle);
  // Only plain files are opened: a directory, a FIFO or a device is access denied, and
  // Create never writes through a link.
  int Create(std::string_view dosPath, int& handle);        // truncates an existing file
  // At most maxBytes of a plain file, opened once and checked on what was opened (so a file
  // swapped in after a look is never read); cut tells whether there was more. With noLink a
  // name that is a symbolic link is not followed: access denied.
  int ReadBounded(std::string_view dosPath, std::size_t maxBytes, bool noLink, std::string& out, bool& cut);
  // A new file or nothing: 5 when the name exists in any form (a planted link included).
  int CreateNew(std::string_view dosPath, int& handle);
  int Read(int handle, void* buf, uint32_t n, uint32_t& got);
  int Write(int handle, const void* buf, uint32_t n, uint32_t& written);  // n = 0 truncates
  int Seek(int handle, int64_t pos, int whence, int64_t& newPos);          // 0 set, 1 cur, 2 end
  int Close(int handle);
  // Function 68h: what was written to the file is on the disk when it returns.
  int Commit(int handle);
  int Delete(std::string_view dosPath);
  int Rename(std::string_view from, std::string_view to);
  // Renames over an existing file in one step (a read-only target is refused), so a
  // rewritten file is either the old one or the new one, never a part.
  int Replace(std::string_view from, std::string_view to);
  int GetAttr(std::string_view dosPath, uint8_t& attr);
  int SetAttr(std::string_view dosPath, uint8_t attr);
  // Wildcards * and ? in the last part ("*.*" matches names without a dot too); normal
  // files always match, hidden, system and directory entries only when asked for.
  // 18 when nothing matches, 3 when the directory does not exist.
  int FindFirst(std::string_view dosPattern, uint8_t attrMask, FindResult& out);
  int FindNext(FindResult& out);
  // Changes the drive's current directory and, as the run time's ChDir does, the drive.
  int ChDir(std::string_view dosPath);
  int MkDir(std::string_view dosPath);
  // A directory itself, not a link to one.
  bool IsPlainDir(std::string_view dosPath) const;
  // The size of a plain file itself (not through a link); -1 for anything else.
  int64_t PlainFileSize(std::string_view dosPath) const;
  int RmDir(std::string_view dosPath);
  std::string CurrentDir(char drive = 0) const;   // "C:\WORK" style, no trailing slash but root
  int64_t DiskFree(char drive) const;             // bytes, -1 for a bad drive; 0 = current
  // Free bytes of the host file system that holds the name (its nearest existing
  // directory), so a drive mapped onto several file systems tells the right one; a test's
  // SetDiskFree for the name's drive wins. -1 for a bad name.
  int64_t DiskFreeAt(std::string_view dosPath) const;
  std::string GetEnv(std::string_view name) const;  // CP866; host paths shown as DOS
  std::string ProgramPath() const;                 // "P:\OPORPLAN.EXE"-like full name
  char CurrentDrive() const { return st_.currentDrive; }
  // Function 4Ch: ends the process at once with the code; the run time's exit
  // procedures do not run.
  [[noreturn]] void Exit(int code);

  // The packed date and time of DOS: year-1980, month, day in the high word; hours,
  // minutes and seconds / 2 in the low word.
  static uint32_t PackTime(const DosDateTime& t);
  static DosDateTime UnpackTime(uint32_t packed);

  // Tests make chosen operations fail.
  void InjectFault(DosFault f);
  void ClearFaults();
  // Tests make a drive report this much free space (< 0: the real value again).
  void SetDiskFree(char drive, int64_t bytes);
  // The host file behind an open handle ("" for a bad one).
  std::string HostPathOf(int handle) const;
  DosState& State() { return st_; }

 private:
  Machine* m_ = nullptr;
  int Fault(DosOp op, const std::string& hostPath);
  int Move(std::string_view from, std::string_view to, bool replace);
  DosState st_;
};

}  // namespace pc
