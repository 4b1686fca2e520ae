#pragma once
// Files and directories: a file variable with the run time's text and untyped I/O, the
// open/close pair that keeps a registry of open files, name and directory helpers, the
// program's own directory and the choice of a writable temporary directory.
//
// Every operation reports through the run time's pending I/O error (pc::RunTime::IOResult).
// As with the run time's own file routines, an operation on a file variable does nothing
// while an I/O error is pending: read IOResult to go on.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "services/lists.h"
#include "services/shortstr.h"

inline constexpr std::size_t kMaxFileName = 79;
inline constexpr std::size_t kMaxDirName = 67;

// Open-mode flags of OpenFile (combinable; other bits are the callers' own and ignored).
enum : uint32_t {
  kOpenRead = 0x0400,      // open an existing file; exactly this flag: read-only access
  kOpenAppend = 0x0800,    // text: append, untyped: open existing; create when that fails
  kOpenCreate = 0x1000,    // create or overwrite
  kOpenMakePath = 0x2000,  // first create every missing directory of the path
  kOpenText = 0x4000,      // text file (otherwise untyped)
};

// Access for Reset of untyped files, as the run time's FileMode variable.
enum : uint8_t { kAccessRead = 0, kAccessWrite = 1, kAccessReadWrite = 2 };

enum class FileUse : uint8_t { Closed, Input, Output, InOut };

// A file variable: text (line I/O through a buffer) or untyped (records of recSize bytes).
class FileVar {
 public:
  static constexpr uint16_t kDefaultTextBuf = 128;

  FileVar() = default;
  FileVar(const FileVar&) = delete;
  FileVar& operator=(const FileVar&) = delete;

  void Assign(std::string_view name, bool text);
  // Text: the buffer must outlive the file's use; nullptr puts the own buffer back.
  void SetTextBuf(void* buf, uint16_t size);

  void Reset(uint16_t recSize = 128);    // text: read only; untyped: access of FileMode
  void Rewrite(uint16_t recSize = 128);  // creates or empties
  void Append();                         // text: open for writing at the end
  void Close();

  // Text.
  bool Eof();
  ShortString ReadLn();
  // The whole line, however long: a caller that must not lose a longer line tells it apart.
  std::string ReadLnWhole();
  void Write(std::string_view s);
  void WriteLn(std::string_view s = {});
  void Flush();

  // Untyped: counts are in records; result gets the records done (nullptr: a short
  // transfer is an error, 100 reading, 101 writing).
  void BlockRead(void* buf, uint32_t count, uint32_t* result = nullptr);
  void BlockWrite(const void* buf, uint32_t count, uint32_t* result = nullptr);
  void Seek(int64_t record);
  int64_t FileSize();
  int64_t FilePos();
  void Truncate();

  bool IsText() const { return text_; }
  bool IsOpen() const { return use_ != FileUse::Closed; }
  FileUse Use() const { return use_; }
  int Handle() const { return handle_; }
  uint16_t RecSize() const { return recSize_; }
  const ShortString& Name() const { return name_; }

 private:
  bool Check(FileUse needed);
  bool FillBuffer();
  void FlushBuffer();
  bool OpenHandle(int access, bool create);

  ShortString name_;
  bool text_ = false;
  FileUse use_ = FileUse::Closed;
  int handle_ = -1;
  uint16_t recSize_ = 128;
  std::array<uint8_t, kDefaultTextBuf> own_{};  // before buf_, which starts pointing at it
  uint8_t* buf_ = own_.data();
  uint16_t bufSize_ = kDefaultTextBuf;
  uint16_t bufPos_ = 0, bufEnd_ = 0;
};

// One record of the open-file registry; plain data, as the list keeps a copy of it.
struct OpenFileRecord {
  uint16_t handle = 0;
  uint32_t mode = 0;
  uint8_t nameLen = 0;
  char name[kMaxFileName] = {};
  void* buffer = nullptr;
  uint16_t bufferSize = 0;

  ShortString Name() const { return ShortString(std::string_view(name, nameLen)); }
};

struct FilesState {
  ShortString programDir;              // ends with "\"
  List* registry = nullptr;            // of OpenFileRecord
  uint8_t fileMode = kAccessReadWrite;
};

FilesState& Files();
// Sets the program directory and creates the empty registry.
void FilesStart();
// The end of a session: files still open through OpenFile are closed (their owners' buffers
// lost), their text buffers freed, and the registry goes.
void FilesStop();

// The registry as the self-check reads it: records 1 .. count, nullptr outside.
bool FileRegistryExists();
int32_t OpenFileCount();
const OpenFileRecord* OpenFileAt(int32_t position);

// No memory for the registry record: the file is closed again and the open fails.
inline constexpr int kNoRegistryRecord = 203;
int OpenFile(FileVar& f, uint16_t size, std::string_view name, uint32_t mode);
int CloseFile(FileVar& f);
int DeleteFile(std::string_view name);
bool FileExists(std::string_view name);
bool FileFound(std::string_view pattern);
void CreateEmptyFile(std::string_view name);

ShortString AddSlash(std::string_view dir);
ShortString CurrentDir();
ShortString DirOf(std::string_view name);
ShortString ChangeExt(std::string_view name, std::string_view ext);
ShortString ExpandMotherDir(std::string_view text);
void ChangeDir(std::string_view dir);
void ChangeOrMakeDir(std::string_view dir);
void MakePath(std::string_view name);
ShortString TempDir();
ShortString TempFileName(std::string_view dir);
bool DirNotWritable(std::string_view dir);
int16_t HandleProbe();
ShortString ProgramDir();
