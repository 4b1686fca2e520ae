/*
 * Gives text and record files on top of DOS handles, with failures kept as one pending I/O error
 * in the run time. A FileVar goes through Assign, then Reset, Rewrite or Append, then transfers,
 * then Close; text passes through its buffer. OpenFile and CloseFile wrap that cycle and keep a
 * record of the handle and the heap text buffer in a registry, from which FilesStop closes what is
 * left. The directory helpers share the pending error, so code that must go on after a failure
 * reads IOResult first, which clears it.
 */
#include "services/files.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/machine.h"
#include "services/servicespart.h"
#include "services/strnum.h"

namespace {

pc::RunTime& Rt() { return pc::PC().runtime; }
pc::Dos& Dos() { return pc::PC().dos; }

constexpr int kFirstFileHandle = 5;

bool Pending() { return Rt().PeekIOResult() != 0; }
// A zero code leaves the pending error alone, so a later success cannot wipe an earlier failure.
void Fail(int code) {
  if (code != 0) Rt().SetIOResult(code);
}

ShortString Cut(std::string_view s, std::size_t n) { return ShortString(s.substr(0, std::min(s.size(), n))); }

// Index just past the drive and directory part of a name.
std::size_t DirEnd(std::string_view name) {
  // In "C:\A\B.TXT" the last separator is at index 4, so the name starts at 5; "C:X" gives 2 and a
  // bare name 0.
  std::size_t p = name.find_last_of("\\:");
  return p == std::string_view::npos ? 0 : p + 1;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// File variable

void FileVar::Assign(std::string_view name, bool text) {
  name_ = Cut(name, kMaxFileName);
  text_ = text;
  use_ = FileUse::Closed;
  handle_ = -1;
  bufPos_ = bufEnd_ = 0;
}

// Swapping the buffer discards what it holds, so this belongs between Assign and the open, or
// after Close has flushed.
void FileVar::SetTextBuf(void* buf, uint16_t size) {
  if (buf == nullptr || size == 0) {
    buf_ = own_.data();
    bufSize_ = kDefaultTextBuf;
  } else {
    buf_ = static_cast<uint8_t*>(buf);
    bufSize_ = size;
  }
  bufPos_ = bufEnd_ = 0;
}

bool FileVar::Check(FileUse needed) {
  if (Pending()) return false;
  if (use_ == FileUse::Closed) {
    Fail(pc::kIoNotOpen);
    return false;
  }
  if (needed == FileUse::Input && use_ != FileUse::Input && use_ != FileUse::InOut) {
    Fail(pc::kIoNotInput);
    return false;
  }
  if (needed == FileUse::Output && use_ != FileUse::Output && use_ != FileUse::InOut) {
    Fail(pc::kIoNotOutput);
    return false;
  }
  return true;
}

bool FileVar::OpenHandle(int access, bool create) {
  if (name_.empty()) {
    Fail(pc::kIoNotAssigned);
    return false;
  }
  if (use_ != FileUse::Closed) Close();  // reopening closes first
  if (Pending()) return false;
  int h = -1;
  int err = create ? Dos().Create(name_.view(), h)
                   : Dos().Open(name_.view(),
                                access == kAccessRead    ? pc::OpenAccess::Read
                                : access == kAccessWrite ? pc::OpenAccess::Write
                                                         : pc::OpenAccess::ReadWrite,
                                h);
  if (err != 0) {
    Fail(err);
    return false;
  }
  handle_ = h;
  bufPos_ = bufEnd_ = 0;
  return true;
}

void FileVar::Reset(uint16_t recSize) {
  if (Pending()) return;
  if (!OpenHandle(text_ ? int{kAccessRead} : int{Files().fileMode}, false)) return;
  recSize_ = recSize == 0 ? 128 : recSize;
  use_ = text_ ? FileUse::Input : FileUse::InOut;
}

void FileVar::Rewrite(uint16_t recSize) {
  if (Pending()) return;
  if (!OpenHandle(kAccessReadWrite, true)) return;
  recSize_ = recSize == 0 ? 128 : recSize;
  use_ = text_ ? FileUse::Output : FileUse::InOut;
}

void FileVar::Append() {
  if (Pending()) return;
  if (!OpenHandle(kAccessReadWrite, false)) return;
  use_ = FileUse::Output;
  // Text written by editors may end in Ctrl-Z; appended lines go before it.
  int64_t end = 0;
  int err = Dos().Seek(handle_, 0, 2, end);
  if (err == 0 && end > 0) {
    // At most the last 128 bytes are searched. For a file of 200 bytes reading starts at 72; a
    // Ctrl-Z at index 50 of the tail gives position 122, and appending starts there.
    int64_t from = std::max<int64_t>(0, end - 128), at = 0;
    uint8_t tail[128];
    uint32_t got = 0;
    err = Dos().Seek(handle_, from, 0, at);
    if (err == 0) err = Dos().Read(handle_, tail, static_cast<uint32_t>(end - from), got);
    if (err == 0) {
      const uint8_t* z = std::find(tail, tail + got, uint8_t{26});
      int64_t pos = from + (z - tail);
      err = Dos().Seek(handle_, pos, 0, at);
      uint32_t written = 0;
      // A zero-length DOS write cuts the file at the current position, removing the Ctrl-Z and
      // what follows. Without a Ctrl-Z pos equals end and nothing is cut.
      if (err == 0 && pos < end) err = Dos().Write(handle_, nullptr, 0, written);
    }
  }
  Fail(err);
}

void FileVar::Close() {
  if (Pending()) return;
  if (use_ == FileUse::Closed) {
    Fail(pc::kIoNotOpen);
    return;
  }
  // Must precede the DOS close, as the buffered text still needs the handle. A failed flush does
  // not stop the close, and its error stays pending when the close succeeds.
  if (text_ && use_ == FileUse::Output) FlushBuffer();
  int err = Dos().Close(handle_);
  use_ = FileUse::Closed;
  handle_ = -1;
  bufPos_ = bufEnd_ = 0;
  Fail(err);
}

bool FileVar::FillBuffer() {
  uint32_t got = 0;
  int err = Dos().Read(handle_, buf_, bufSize_, got);
  if (err != 0) {
    Fail(err);
    got = 0;
  }
  bufPos_ = 0;
  bufEnd_ = static_cast<uint16_t>(got);
  return got > 0;
}

// For output bufPos_ counts the waiting bytes. They are dropped even when the write fails, so the
// buffer has room again; a short write without a DOS error becomes kIoDiskWrite.
void FileVar::FlushBuffer() {
  if (bufPos_ == 0) return;
  uint32_t written = 0;
  int err = Dos().Write(handle_, buf_, bufPos_, written);
  if (err == 0 && written < bufPos_) err = pc::kIoDiskWrite;
  bufPos_ = 0;
  Fail(err);
}

bool FileVar::Eof() {
  if (!text_) {
    if (!Check(FileUse::Input)) return true;
    // Both sides are whole records: 300 bytes in records of 128 give a size of 2, so at byte 256
    // this is already the end although 44 bytes remain.
    return FilePos() >= FileSize();
  }
  if (!Check(FileUse::Input)) return true;
  if (bufPos_ >= bufEnd_ && !FillBuffer()) return true;
  return buf_[bufPos_] == 26;
}

ShortString FileVar::ReadLn() { return ShortString(ReadLnWhole()); }

std::string FileVar::ReadLnWhole() {
  std::string line;
  if (!text_ || !Check(FileUse::Input)) {
    if (!text_) Fail(pc::kIoNotInput);
    return line;
  }
  for (;;) {
    if (bufPos_ >= bufEnd_ && !FillBuffer()) return line;
    uint8_t c = buf_[bufPos_];
    if (c == 26) return line;  // end of text; stays there
    ++bufPos_;
    if (c == '\n') return line;
    if (c == '\r') {
      // The line feed may lie in the next block, so the buffer is refilled before looking for it;
      // otherwise it would come back as an empty line.
      if (bufPos_ >= bufEnd_ && !FillBuffer()) return line;
      if (buf_[bufPos_] == '\n') ++bufPos_;
      return line;
    }
    line += static_cast<char>(c);
  }
}

void FileVar::Write(std::string_view s) {
  if (!text_) {
    Fail(pc::kIoNotOutput);
    return;
  }
  if (!Check(FileUse::Output)) return;
  for (char c : s) {
    buf_[bufPos_++] = static_cast<uint8_t>(c);
    // Flushing as soon as the buffer is full keeps bufPos_ below bufSize_ for the next character.
    // With 128 bytes, 300 characters into an empty buffer cause two flushes and leave 44.
    if (bufPos_ >= bufSize_) {
      FlushBuffer();
      if (Pending()) return;
    }
  }
}

void FileVar::WriteLn(std::string_view s) {
  Write(s);
  Write("\r\n");
}

void FileVar::Flush() {
  if (!text_ || !Check(FileUse::Output)) return;
  FlushBuffer();
}

void FileVar::BlockRead(void* buf, uint32_t count, uint32_t* result) {
  if (result) *result = 0;
  if (text_) {
    Fail(pc::kIoNotInput);
    return;
  }
  if (!Check(FileUse::Input)) return;
  // The byte count is computed in 32 bits, so count times recSize_ must fit. Asking for 3 records
  // of 128 and getting 300 bytes yields a result of 2, or an error when result is null.
  uint32_t want = count * recSize_, got = 0;
  int err = Dos().Read(handle_, buf, want, got);
  if (err != 0) {
    Fail(err);
    return;
  }
  if (result) *result = got / recSize_;
  else if (got < want) Fail(pc::kIoDiskRead);
}

void FileVar::BlockWrite(const void* buf, uint32_t count, uint32_t* result) {
  if (result) *result = 0;
  if (text_) {
    Fail(pc::kIoNotOutput);
    return;
  }
  if (!Check(FileUse::Output)) return;
  uint32_t want = count * recSize_, done = 0;
  if (want == 0) return;  // a zero-length DOS write would truncate
  int err = Dos().Write(handle_, buf, want, done);
  if (err != 0) {
    Fail(err);
    return;
  }
  if (result) *result = done / recSize_;
  else if (done < want) Fail(pc::kIoDiskWrite);
}

void FileVar::Seek(int64_t record) {
  if (Pending()) return;
  if (use_ == FileUse::Closed || text_) {
    Fail(pc::kIoNotOpen);
    return;
  }
  int64_t at = 0;
  Fail(Dos().Seek(handle_, record * recSize_, 0, at));
}

int64_t FileVar::FileSize() {
  if (Pending() || use_ == FileUse::Closed) {
    if (!Pending()) Fail(pc::kIoNotOpen);
    return 0;
  }
  // Measures by moving to the end and back, so the position is unchanged for the next transfer. A
  // partial last record is not counted.
  int64_t cur = 0, end = 0, back = 0;
  int err = Dos().Seek(handle_, 0, 1, cur);
  if (err == 0) err = Dos().Seek(handle_, 0, 2, end);
  if (err == 0) err = Dos().Seek(handle_, cur, 0, back);
  Fail(err);
  return err == 0 ? end / recSize_ : 0;
}

int64_t FileVar::FilePos() {
  if (Pending() || use_ == FileUse::Closed) {
    if (!Pending()) Fail(pc::kIoNotOpen);
    return 0;
  }
  int64_t cur = 0;
  int err = Dos().Seek(handle_, 0, 1, cur);
  Fail(err);
  return err == 0 ? cur / recSize_ : 0;
}

void FileVar::Truncate() {
  if (text_ || Pending()) return;
  if (use_ == FileUse::Closed) {
    Fail(pc::kIoNotOpen);
    return;
  }
  uint32_t written = 0;
  Fail(Dos().Write(handle_, nullptr, 0, written));
}

// ---------------------------------------------------------------------------------------
// Unit state and the registry

FilesState& Files() { return Current<ServicesPart>().files; }

void FilesStart() {
  auto& st = Files();
  st.programDir = Cut(DirOf(Dos().ProgramPath()).view(), kMaxDirName);
  ListCreate(st.registry);
}

void FilesStop() {
  auto& st = Files();
  for (int32_t i = 1; i <= OpenFileCount(); ++i) {
    const OpenFileRecord* rec = OpenFileAt(i);
    // Closed by handle, without the FileVar: its owner must not use it after this, as its handle
    // and heap text buffer are gone.
    Dos().Close(rec->handle);
    if (rec->buffer != nullptr) pc::PC().heap.FreeMem(rec->buffer, rec->bufferSize);
  }
  Rt().IOResult();
  if (st.registry != nullptr) ListDisposeAll(st.registry);
}

bool FileRegistryExists() { return Files().registry != nullptr; }

int32_t OpenFileCount() { return Files().registry ? Files().registry->count : 0; }

const OpenFileRecord* OpenFileAt(int32_t position) {
  List* reg = Files().registry;
  // The range is tested here because the list lookup wraps a position past the end round to an
  // existing item.
  if (reg == nullptr || position < 1 || position > reg->count) return nullptr;
  return ListRecord<OpenFileRecord>(reg, position);
}

// Opens through the FileVar by mode, then records the handle so that CloseFile can find it.
// Clearing the old error first makes the returned code belong to this open alone; a failed open
// gives the heap buffer back and leaves no record.
int OpenFile(FileVar& f, uint16_t size, std::string_view name, uint32_t mode) {
  auto& st = Files();
  auto& m = pc::PC();
  Rt().IOResult();
  // Reset takes the access of untyped files from this shared setting, so it is changed for this
  // call and put back before returning.
  const uint8_t savedAccess = st.fileMode;
  if (mode == kOpenRead || mode == 0) st.fileMode = kAccessRead;
  const bool text = (mode & kOpenText) != 0;
  f.Assign(name, text);
  if (mode & kOpenMakePath) {
    MakePath(name);
    Rt().IOResult();  // a directory that could not be made shows up as the open's error
  }
  void* buffer = nullptr;
  if (text && size > 0) {
    buffer = m.heap.GetMem(size);
    if (buffer != nullptr) f.SetTextBuf(buffer, size);
  }
  const uint16_t recSize = size == 0 ? 128 : size;
  // kOpenRead wins over the append and create flags, and a mode without any of the three also
  // opens an existing file.
  if ((mode & kOpenRead) != 0 || (mode & (kOpenAppend | kOpenCreate)) == 0) {
    f.Reset(recSize);
  } else if (mode & kOpenAppend) {
    if (text) f.Append();
    else f.Reset(recSize);
    // Only a file that is not there is created: a create over one that could not be
    // opened would empty it (the error log's earlier entries).
    uint8_t attr = 0;
    if (Rt().PeekIOResult() != 0 && Dos().GetAttr(name, attr) != 0) {
      Rt().IOResult();
      f.Rewrite(recSize);
    }
  } else {
    f.Rewrite(recSize);
  }
  bool registered = false;
  if (Rt().PeekIOResult() == 0 && f.IsOpen()) {
    OpenFileRecord rec;
    rec.handle = static_cast<uint16_t>(f.Handle());
    rec.mode = mode;
    ShortString n = Cut(name, kMaxFileName);
    rec.nameLen = static_cast<uint8_t>(n.size());
    std::memcpy(rec.name, n.data(), n.size());
    rec.buffer = buffer;
    rec.bufferSize = buffer ? size : 0;
    // A file the registry does not know would never be closed by CloseFile: it is not
    // left open.
    registered = ListAddRecord(st.registry, rec) != nullptr;
    if (!registered) {
      f.Close();
      Rt().IOResult();
      Fail(kNoRegistryRecord);
    }
  }
  if (!registered && buffer != nullptr) {
    f.SetTextBuf(nullptr, 0);
    m.heap.FreeMem(buffer, size);
  }
  st.fileMode = savedAccess;
  return Rt().PeekIOResult();
}

int CloseFile(FileVar& f) {
  auto& st = Files();
  if (Rt().PeekIOResult() != 0) return Rt().PeekIOResult();
  if (!f.IsOpen()) return 0;
  int32_t pos = 0;
  const int32_t count = OpenFileCount();
  for (int32_t i = 1; i <= count && pos == 0; ++i)
    if (OpenFileAt(i)->handle == f.Handle()) pos = i;
  // Not opened through OpenFile: left alone, but not reported as closed.
  if (pos == 0) {
    Fail(pc::kIoNotOpen);
    return pc::kIoNotOpen;
  }
  // A copy, because ListFree releases the record itself. The buffer is freed after Close, which
  // may still flush from it.
  const OpenFileRecord rec = *OpenFileAt(pos);
  f.Close();
  if (rec.buffer != nullptr) {
    f.SetTextBuf(nullptr, 0);
    pc::PC().heap.FreeMem(rec.buffer, rec.bufferSize);
  }
  ListFree(st.registry, pos);
  return Rt().PeekIOResult();
}

int DeleteFile(std::string_view name) {
  if (Pending()) return Rt().PeekIOResult();
  // Clears the attributes first, since DOS refuses to delete a read-only file.
  int err = Dos().SetAttr(name, 0);
  if (err == 0) err = Dos().Delete(name);
  Fail(err);
  return Rt().PeekIOResult();
}

bool FileExists(std::string_view name) {
  if (name.empty()) return false;
  FileVar f;
  // Tests by really opening, so a file that cannot be opened counts as absent. An error pending
  // before the call is lost.
  const int code = OpenFile(f, 0, name, kOpenRead);
  if (code == 0) CloseFile(f);
  Rt().IOResult();
  // Without memory for the registry record the file was opened all the same.
  return code == 0 || code == kNoRegistryRecord;
}

bool FileFound(std::string_view pattern) {
  pc::FindResult r;
  return Dos().FindFirst(pattern, pc::kAttrReadOnly | pc::kAttrHidden | pc::kAttrSystem | pc::kAttrArchive, r) == 0;
}

void CreateEmptyFile(std::string_view name) {
  FileVar f;
  f.Assign(name, false);
  f.Rewrite(1);
  if (f.IsOpen()) f.Close();
}

// ---------------------------------------------------------------------------------------
// Names and directories

ShortString AddSlash(std::string_view dir) {
  ShortString r(dir);
  // An empty directory stays empty: a lone backslash would turn the current directory into the
  // root.
  if (!r.empty() && r[r.size() - 1] != '\\') r += '\\';
  return r;
}

ShortString CurrentDir() { return Cut(AddSlash(Dos().CurrentDir()).view(), kMaxDirName); }

ShortString DirOf(std::string_view name) { return ShortString(name.substr(0, DirEnd(name))); }

ShortString ChangeExt(std::string_view name, std::string_view ext) {
  ext = ext.substr(0, std::min<std::size_t>(ext.size(), 4));
  std::size_t dirEnd = DirEnd(name);
  // A dot inside the directory part does not count: "C:\A.B\FILE" with "TXT" becomes
  // "C:\A.B\FILE.TXT". An empty extension leaves a trailing dot.
  std::size_t dot = name.find_last_of('.');
  std::string_view base = (dot != std::string_view::npos && dot >= dirEnd) ? name.substr(0, dot) : name;
  ShortString r(base);
  if (ext.empty() || ext[0] != '.') r += '.';
  r += ext;
  return r;
}

ShortString ExpandMotherDir(std::string_view text) {
  static constexpr std::string_view kMarker = "%MOTHER_DIR";
  ShortString r(text);
  // Searched in upper case so the marker may be written in any case; the position then applies to
  // the text as given, and the first marker alone is replaced.
  std::size_t at = UpCaseStr(text).find(kMarker);
  if (at == std::string::npos) return r;
  r.erase(at, kMarker.size());
  // programDir ends with a backslash, so the one after the marker goes: with "C:\APP\",
  // "%MOTHER_DIR\DATA" gives "C:\APP\DATA".
  if (at < r.size() && r[at] == '\\') r.erase(at, 1);
  r.insert(at, Files().programDir.view());
  return r;
}

namespace {
std::string_view StripSlash(std::string_view dir) {
  // Up to three characters stay as they are, so the root "C:\" keeps its backslash while
  // "C:\TEMP\" loses it.
  if (dir.size() > 3 && dir.back() == '\\') dir.remove_suffix(1);
  return dir;
}
}  // namespace

void ChangeDir(std::string_view dir) {
  if (Pending()) return;
  Fail(Dos().ChDir(StripSlash(dir)));
}

void ChangeOrMakeDir(std::string_view dir) {
  if (Pending()) return;
  ChangeDir(dir);
  if (Rt().PeekIOResult() == 0) return;
  // The error has to be read off, or the second ChangeDir would do nothing. MkDir makes a single
  // level; MakePath makes a whole path.
  Rt().IOResult();
  int err = Dos().MkDir(StripSlash(dir));
  if (err != 0) {
    Fail(err);
    return;
  }
  ChangeDir(dir);
}

// For "C:\A\B\F.TXT" it tries "C:\A", then "C:\A\B"; what follows the last backslash is taken as a
// file name. It goes on after a failure and reports the first one.
void MakePath(std::string_view name) {
  if (Pending()) return;
  std::string_view dir = name.substr(0, DirEnd(name));
  int first = 0;
  // Every prefix that ends at a backslash, past a drive and a leading backslash.
  std::size_t start = 0;
  if (dir.size() >= 2 && dir[1] == ':') start = 2;
  if (start < dir.size() && dir[start] == '\\') ++start;
  for (std::size_t i = start; i < dir.size(); ++i) {
    if (dir[i] != '\\') continue;
    std::string_view prefix = dir.substr(0, i);
    uint8_t attr = 0;
    if (Dos().GetAttr(prefix, attr) == 0 && (attr & pc::kAttrDirectory)) continue;
    int err = Dos().MkDir(prefix);
    if (err != 0 && first == 0) first = err;
  }
  Fail(first);
}

// Starts from TEMP, else TMP, else C:\TEMP, and proves a candidate by creating a file in it.
// Trying a candidate changes the current directory, so that is remembered and restored. An error
// pending on entry is cleared.
ShortString TempDir() {
  static constexpr std::string_view kFallback = "C:\\TEMP";
  ShortString cand = Dos().GetEnv("TEMP");
  if (cand.empty()) cand = Dos().GetEnv("TMP");
  if (cand.empty()) cand = kFallback;
  const ShortString remembered(Dos().CurrentDir());
  Rt().IOResult();
  // Host places already found not writable: a fallback that is the same place (C:\TEMP
  // where TEMP points) would only fail again.
  std::vector<std::string> tried;
  auto hostOf = [](const ShortString& dir) { return Dos().ToHost(dir.view()).value_or(""); };
  for (;;) {
    bool failed = cand.empty();
    if (!failed) {
      ChangeOrMakeDir(cand);
      failed = Rt().IOResult() != 0;
      // Back home before the test, so a relative name means the same as for the caller.
      ChangeDir(remembered);
      Rt().IOResult();
    }
    if (failed) cand = remembered;
    if (!DirNotWritable(cand)) break;
    tried.push_back(hostOf(cand));
    // Next: C:\TEMP, then the current directory, then the program's own.
    ShortString next;
    for (const ShortString& other : {ShortString(kFallback), remembered, Files().programDir})
      if (!other.empty() && std::find(tried.begin(), tried.end(), hostOf(other)) == tried.end()) {
        next = other;
        break;
      }
    if (next.empty()) break;
    cand = next;
  }
  ChangeDir(remembered);
  Rt().IOResult();
  return Cut(cand.view(), kMaxDirName);
}

namespace {
ShortString FreeTempName(std::string_view dir) {
  const ShortString prefix = AddSlash(dir);
  // Counts 0.TMP, 1.TMP and so on; the stop at 99999999 keeps the base name within the eight
  // characters of DOS.
  for (int32_t n = 0;; ++n) {
    ShortString name = NumToStr(n, 0) + ".TMP";
    if (!FileExists((prefix + name.view()).view()) || n == 99999999) return name;
  }
}
}  // namespace

ShortString TempFileName(std::string_view dir) {
  ShortString d = dir.empty() ? TempDir() : ShortString(dir);
  ShortString name = FreeTempName(d);
  // Creating the file reserves the name, so the next call picks another. The name comes back
  // without its directory.
  CreateEmptyFile((AddSlash(d) + name.view()).view());
  return name;
}

bool DirNotWritable(std::string_view dir) {
  Rt().IOResult();
  const ShortString path = AddSlash(dir) + FreeTempName(dir).view();
  FileVar f;
  f.Assign(path, false);
  f.Rewrite(1);
  if (Rt().IOResult() != 0) return true;
  f.Close();
  Rt().IOResult();
  DeleteFile(path);
  Rt().IOResult();
  return false;
}

int16_t HandleProbe() {
  const ShortString dir = TempDir();
  const ShortString path = AddSlash(dir) + FreeTempName(dir).view();
  Rt().IOResult();
  FileVar f;
  f.Assign(path, false);
  f.Rewrite(1);
  if (Rt().IOResult() != 0) return -1;
  // DOS gives the lowest free handle, and 0-4 are the standard devices: the probe's handle
  // minus 5 is the number of files open beside it.
  const int16_t r = static_cast<int16_t>(f.Handle() - kFirstFileHandle);
  // Closed after the handle was read, since Close sets it to -1. A handle of 7 gave 2, for the
  // files on 5 and 6.
  f.Close();
  Rt().IOResult();
  DeleteFile(path);
  Rt().IOResult();
  return r;
}

ShortString ProgramDir() { return Files().programDir; }
