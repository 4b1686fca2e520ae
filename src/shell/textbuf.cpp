#include "shell/textbuf.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/cp866.h"
#include "platform/machine.h"
#include "platform/process.h"
#include "services/exitchain.h"
#include "services/files.h"
#include "services/strnum.h"
#include "services/toolkittexts.h"
#include "shell/shellpart.h"

namespace {

bool Has(uint32_t options, uint32_t bit) { return (options & bit) != 0; }

// The case, trimming and (when saving) prefix filters; false when the line is dropped.
bool FilterLine(ShortString& line, uint32_t options, std::string_view prefix, bool saving) {
  if (Has(options, OptUpperCase)) line = UpCaseStr(line);
  if (Has(options, OptLowerCase)) line = LowCaseStr(line);
  if (Has(options, OptTrimRight)) line = TrimRight(line);
  if (Has(options, OptTrimLeft)) line = TrimLeft(line);
  if (saving) line = prefix + line;
  if (Has(options, OptToWindows)) line = ConvertCodePage(line, kToWindows);
  if (Has(options, OptToDos)) line = ConvertCodePage(line, kToDos);
  if (Has(options, OptStripComments)) {
    std::size_t semi = line.find(';');
    if (semi != std::string::npos) {
      line.erase(semi);
      if (line.empty()) return false;
    }
  }
  return !(Has(options, OptSkipEmpty) && line.empty());
}

TextBufferEntry* EntryAt(int32_t pos) { return ListRecord<TextBufferEntry>(TextBuf().registry, pos); }

// Position of the newest entry of that name (compared upper-cased), 0 when none.
int32_t FindEntry(std::string_view name) {
  // Searching from the end makes the latest opened of two buffers with the same name answer first.
  if (TextBuf().registry == nullptr) return 0;
  ShortString key = UpCaseStr(name);
  for (int32_t i = ListCount(TextBuf().registry); i >= 1; --i) {
    TextBufferEntry* e = EntryAt(i);
    if (e != nullptr && e->Name() == key) return i;
  }
  return 0;
}

void CopyLines(List* from, List* to) {
  for (int32_t i = 1; i <= ListCount(from); ++i) ListAddString(to, ListString(from, i));
}

// Whether a file of that name exists, even one that cannot be opened.
bool Exists(std::string_view name) { return FileExists(name) || FileFound(name); }

int IoStatus(int code) { return code == 0 ? 0 : -code; }

// One invalid line makes the whole file count as CP866, and a file of plain ASCII is false too, as
// it needs no conversion. The CP866 letter Д is the byte 84 hex, which cannot begin a UTF-8
// character, while in UTF-8 it is D0 94.
bool IsUtf8Text(const std::vector<std::string>& lines) {
  bool wide = false;
  for (const std::string& l : lines) {
    if (!pc::IsValidUtf8(l)) return false;
    wide = wide || std::any_of(l.begin(), l.end(), [](char c) { return static_cast<uint8_t>(c) >= 0x80; });
  }
  return wide;
}

// The lines as they go into the file: filtered, prefixed, CP866.
std::vector<std::string> OutputLines(List* lines, std::string_view prefix, uint32_t options) {
  std::vector<std::string> out;
  for (int32_t i = 1; i <= ListCount(lines); ++i) {
    ShortString line = ListString(lines, i);
    if (FilterLine(line, options, prefix, true)) out.emplace_back(line.view());
  }
  return out;
}

// Writes the lines into an open text file; the first I/O error, or 0.
int WriteLines(FileVar& f, const std::vector<std::string>& lines, bool utf8) {
  auto& rt = pc::PC().runtime;
  for (std::size_t i = 0; i < lines.size() && rt.PeekIOResult() == 0; ++i) {
    if (utf8)
      f.WriteLn(pc::Cp866ToUtf8(lines[i]));
    else
      f.WriteLn(lines[i]);
  }
  return rt.IOResult();
}

int AppendToFile(std::string_view name, List* lines, std::string_view prefix, uint32_t options) {
  auto& rt = pc::PC().runtime;
  FileVar f;
  int err = OpenFile(f, 0, name, kOpenText | kOpenMakePath | kOpenAppend);
  if (err != 0) return IoStatus(err);
  int writeErr = WriteLines(f, OutputLines(lines, prefix, options), Has(options, OptUtf8));
  int closeErr = CloseFile(f);
  if (closeErr == 0) closeErr = rt.IOResult();
  return IoStatus(writeErr != 0 ? writeErr : closeErr);
}

// A file beside the named one, of this process's own and made new, so programs that end
// together never write into each other's; err is the DOS code when none could be made.
struct TempFile {
  ShortString name;
  int err = 0;
};

TempFile MakeTempBeside(std::string_view name) {
  auto& rt = pc::PC().runtime;
  auto& dos = pc::PC().dos;
  TempFile t;
  for (int n = 0; n < 10; ++n) {
    t.name = ChangeExt(name, ".$$$") + "-" + NumToStr(pc::ProcessId(), 0) + "-" + NumToStr(n, 0);
    if (n == 0) MakePath(t.name);
    rt.IOResult();
    int h = -1;
    t.err = dos.CreateNew(t.name, h);
    if (t.err == 0) dos.Close(h);
    uint8_t attr = 0;
    // Access denied means a taken name only if a file of that name can be found; then the next
    // number is tried. Denied without such a file is a real failure, and so is any other error.
    // After ten taken names the last error stays in err.
    if (t.err != pc::kDosAccessDenied || dos.GetAttr(t.name, attr) != 0) break;  // not taken
  }
  return t;
}

// A rewrite goes to a file beside the old one, is put on the disk and only then takes the
// old one's place, so a full disk, a crash or a power cut leaves the old file or the new
// one, never a part.
int RewriteFile(std::string_view name, List* lines, std::string_view prefix, uint32_t options) {
  auto& rt = pc::PC().runtime;
  auto& dos = pc::PC().dos;
  const TempFile temp = MakeTempBeside(name);
  if (temp.err != 0) return IoStatus(temp.err);
  // Made new above, written through a file variable like every text file.
  FileVar f;
  int err = OpenFile(f, 0, temp.name, kOpenText | kOpenMakePath | kOpenCreate);
  if (err != 0) {
    DeleteFile(temp.name);
    rt.IOResult();
    return IoStatus(err);
  }
  const std::vector<std::string> out = OutputLines(lines, prefix, options);
  // A CP866 text whose bytes happen to be well-formed UTF-8 would read back as UTF-8, and
  // so otherwise: it goes out as UTF-8, which reads back as it was.
  const bool utf8 = Has(options, OptUtf8) || (!Has(options, OptToWindows) && IsUtf8Text(out));
  int writeErr = WriteLines(f, out, utf8);
  if (writeErr == 0) {
    f.Flush();
    writeErr = rt.IOResult();
  }
  if (writeErr == 0) writeErr = dos.Commit(f.Handle());
  int closeErr = CloseFile(f);
  if (closeErr == 0) closeErr = rt.IOResult();
  int status = writeErr != 0 ? writeErr : closeErr;
  if (status == 0) status = dos.Replace(temp.name, name);
  if (status != 0) {
    rt.IOResult();
    if (f.IsOpen()) CloseFile(f);
    DeleteFile(temp.name);
    rt.IOResult();
  }
  return IoStatus(status);
}

int SaveToFile(std::string_view name, List* lines, std::string_view prefix, uint32_t options) {
  if (Has(options, OptRewrite)) return RewriteFile(name, lines, prefix, options);
  return AppendToFile(name, lines, prefix, options);
}

}  // namespace

TextBufState& TextBuf() { return Current<ShellPart>().textBuf; }

ShortString TextSaveErrorText(int status, std::string_view name) {
  return Kit(KitText::UnknownError) + NumToStr(status, 0) + Kit(KitText::SavingFile) + name + "!";
}

void TextBufStart() {
  ListCreate(TextBuf().registry);
  // Buffers still open when the program ends are saved through the exit chain.
  AddExitProc(WriteAllTextBuffers);
}

// Drops all buffers without saving them. The line lists go first, because the registry entries
// hold the pointers to them.
void TextBufStop() {
  List*& registry = TextBuf().registry;
  if (registry == nullptr) return;
  for (int32_t i = ListCount(registry); i >= 1; --i)
    if (TextBufferEntry* e = EntryAt(i)) ListDisposeAll(e->lines);
  ListDisposeAll(registry);
}

// The pointer leads into the registry and is no longer valid once that buffer is closed.
TextBufferEntry* FindTextBuffer(std::string_view name) {
  int32_t pos = FindEntry(name);
  return pos == 0 ? nullptr : EntryAt(pos);
}

int LoadTextLines(std::string_view name, uint32_t options, List*& lines, LoadInfo* info) {
  LoadInfo local;
  LoadInfo& out = info != nullptr ? *info : local;
  out = LoadInfo{};
  lines = nullptr;
  ListCreate(lines);
  if (name.empty()) return kTextEmptyName;
  auto& pcm = pc::PC();
  if (pcm.heap.MemAvail() < kTextHeapThreshold) {
    out.exists = Exists(name);
    out.complete = !out.exists;
    return kTextLowMemory;
  }
  if (!Has(options, OptBypassBuffer)) {
    if (TextBufferEntry* e = FindTextBuffer(name)) {
      CopyLines(e->lines, lines);
      out.exists = true;
      out.complete = e->incompleteStatus == 0;
      return 0;
    }
  }
  FileVar f;
  int err = OpenFile(f, kTextFileBuffer, name, options | kOpenText | kOpenRead);
  if (err != 0) {
    // A name the open did not find is not there: only a file it found and could not open
    // needs the second look. The failed open's code is the status, not left pending.
    pcm.runtime.IOResult();
    out.exists = err != pc::kDosFileNotFound && err != pc::kDosPathNotFound && Exists(name);
    out.complete = !out.exists;
    return IoStatus(err);
  }
  out.exists = true;
  // The whole file first: whether it is UTF-8 is a property of all its lines.
  std::vector<std::string> raw;
  while (!f.Eof() && pcm.runtime.PeekIOResult() == 0) {
    std::string line = f.ReadLnWhole();
    if (pcm.runtime.PeekIOResult() != 0) break;
    raw.push_back(std::move(line));
  }
  bool readError = pcm.runtime.IOResult() != 0;
  int status = CloseFile(f);
  if (status == 0) status = pcm.runtime.IOResult();
  out.utf8 = IsUtf8Text(raw);
  bool lowMemory = false;
  for (std::string& r : raw) {
    if (pcm.heap.MaxAvail() <= kTextHeapThreshold) {
      lowMemory = true;
      break;
    }
    if (out.utf8) {
      int missing = 0;
      r = pc::Utf8ToCp866(r, kTextMissingChar, missing);
      if (missing > 0 && out.partStatus == 0) out.partStatus = kTextNotInCodePage;
    }
    if (r.size() > ShortString::kMax && out.partStatus == 0) out.partStatus = kTextLineTooLong;
    ShortString line(r);
    if (FilterLine(line, options, {}, false)) ListAddString(lines, line);
  }
  out.complete = !lowMemory && !readError && out.partStatus == 0;
  return IoStatus(status);
}

// The list stays the caller's. With a buffer open for the name only the buffer changes, and the
// prefix and options given here are not used; otherwise the lines go to the disk at once.
int SaveTextLines(std::string_view name, List* lines, std::string_view prefix, uint32_t options) {
  if (lines == nullptr) return kTextNothingWritten;
  if (!Has(options, OptBypassBuffer)) {
    if (TextBufferEntry* e = FindTextBuffer(name)) {
      List* copy = nullptr;
      ListCreate(copy);
      // Copied before the old list is freed, since the caller may pass the buffer's own lines.
      CopyLines(lines, copy);
      ListDisposeAll(e->lines);
      e->lines = copy;
      e->modified = true;
      return 0;
    }
  }
  if (pc::PC().heap.MemAvail() < kTextHeapThreshold) return kTextLowMemory;
  return SaveToFile(name, lines, prefix, options);
}

int OpenTextBuffer(std::string_view name, uint32_t options) {
  if (TextBuf().registry == nullptr) return kTextNothingWritten;
  TextBufferEntry entry{};
  ShortString upper = UpCaseStr(name);
  std::memcpy(entry.name, upper.data(), upper.size());
  entry.nameLen = static_cast<uint8_t>(upper.size());
  ShortString asGiven = name;
  std::memcpy(entry.fileName, asGiven.data(), asGiven.size());
  entry.fileNameLen = static_cast<uint8_t>(asGiven.size());
  entry.loadOptions = entry.saveOptions = options;
  LoadInfo info;
  int status = LoadTextLines(name, options, entry.lines, &info);
  if (!info.complete)
    entry.incompleteStatus = status != 0 ? status : info.partStatus != 0 ? info.partStatus : kTextLowMemory;
  // A UTF-8 file goes back as UTF-8, so its editor reads it as before; any other file
  // keeps its code page, and a new one may be asked to be UTF-8.
  if (info.utf8 || (!info.exists && Has(options, OptNewUtf8))) entry.saveOptions |= OptUtf8;
  if (ListAddRecord(TextBuf().registry, entry) == nullptr) {
    ListDisposeAll(entry.lines);
    return kTextNothingWritten;
  }
  return status;
}

namespace {

int SaveEntry(TextBufferEntry& e) {
  // A file that was not read whole is never written over.
  if (e.incompleteStatus != 0) return e.incompleteStatus;
  // Without the bypass bit SaveTextLines would find this very buffer and store the lines back into
  // it instead of writing the file.
  return SaveTextLines(e.FileName(), e.lines, std::string_view(e.prefix, e.prefixLen),
                       e.saveOptions | OptBypassBuffer);
}

}  // namespace

// The buffer is gone afterwards even if saving failed, so the returned status is the caller's only
// sign of lost changes. An unmodified buffer touches no file and gives kTextNothingWritten.
int CloseTextBuffer(std::string_view name) {
  if (TextBuf().registry == nullptr) return kTextNothingWritten;
  int32_t pos = FindEntry(name);
  if (pos == 0) return kTextNoBuffer;
  TextBufferEntry* e = EntryAt(pos);
  int status = e->modified ? SaveEntry(*e) : kTextNothingWritten;
  ListDisposeAll(e->lines);
  ListFree(TextBuf().registry, pos);
  return status;
}

void WriteAllTextBuffers() {
  if (TextBuf().registry == nullptr) return;
  bool reported = false;
  for (int32_t i = ListCount(TextBuf().registry); i >= 1; --i) {
    TextBufferEntry* e = EntryAt(i);
    if (e == nullptr) continue;
    // A modified buffer without lines is skipped here, so the file on the disk keeps its old text;
    // CloseTextBuffer makes no such exception.
    if (e->modified && ListCount(e->lines) > 0) {
      int status = SaveEntry(*e);
      if (status != 0) {
        // One line break before the first message only; a failure does not stop the remaining
        // buffers from being saved.
        if (!reported) WriteLnCon();
        reported = true;
        WriteLnCon(TextSaveErrorText(status, e->Name().view()));
      }
    }
    ListDisposeAll(e->lines);
  }
  ListDisposeAll(TextBuf().registry);
}
