#pragma once
// DOS services through one DOS-to-host path mapping: P: is the program's directory,
// C: the host root, C:\TEMP the host's temporary directory. Names are CP866.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace pc {

// DOS error codes.
enum : int { kDosOk = 0, kDosBadFunction = 1, kDosFileNotFound = 2, kDosPathNotFound = 3,
             kDosTooManyOpen = 4, kDosAccessDenied = 5, kDosBadHandle = 6,
             kDosBadDrive = 15, kDosNoMoreFiles = 18 };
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
struct DosFault {
  std::string hostPathContains;  // matches files whose host path contains this text
  DosOp op;
  int nth;                       // 1 = the next such operation
  int error;                     // DOS error code, or kIoDiskWrite for a full disk
};

class Dos {
 public:
  void SetProgramDir(std::string hostDir);   // what P:\ maps to
  // DOS name (absolute or relative to the current directory) -> host path; nullopt with
  // error 3 when the drive or a length limit is wrong. Existing names are found case-blind.
  std::optional<std::string> ToHost(std::string_view dosPath, int* error = nullptr) const;
  // A host path shown as DOS: C: + the path with backslashes (P: under the program's dir).
  std::string FromHost(std::string_view hostPath) const;

  // Handles are small integers; every call returns a DOS error code (0 = ok).
  int Open(std::string_view dosPath, OpenAccess access, int& handle);
  int Create(std::string_view dosPath, int& handle);        // truncates an existing file
  int Read(int handle, void* buf, uint32_t n, uint32_t& got);
  int Write(int handle, const void* buf, uint32_t n, uint32_t& written);  // n = 0 truncates
  int Seek(int handle, int64_t pos, int whence, int64_t& newPos);          // 0 set, 1 cur, 2 end
  int Close(int handle);
  int Delete(std::string_view dosPath);
  int Rename(std::string_view from, std::string_view to);
  int GetAttr(std::string_view dosPath, uint8_t& attr);
  int SetAttr(std::string_view dosPath, uint8_t attr);
  int FindFirst(std::string_view dosPattern, uint8_t attrMask, FindResult& out);
  int ChDir(std::string_view dosPath);
  int MkDir(std::string_view dosPath);
  int RmDir(std::string_view dosPath);
  std::string CurrentDir(char drive = 0) const;   // "C:\WORK" style, no trailing slash but root
  int64_t DiskFree(char drive) const;             // bytes, -1 for a bad drive
  std::string GetEnv(std::string_view name) const;  // CP866; host paths shown as DOS
  std::string ProgramPath() const;                 // "P:\OPORPLAN.EXE"-like full name

  // Tests make chosen operations fail.
  void InjectFault(DosFault f);
  void ClearFaults();
};

}  // namespace pc
