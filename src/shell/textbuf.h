#pragma once
// Text buffers: whole text files kept in memory as line lists, written back when closed
// or when the program ends; and the two transfers between files and line lists.
#include <cstdint>
#include <string_view>

#include "services/lists.h"
#include "services/shortstr.h"

// Option set of the transfers and of OpenTextBuffer.
enum : uint32_t {
  OptUpperCase = 0x0001,
  OptLowerCase = 0x0002,
  OptToDos = 0x0004,
  OptToWindows = 0x0008,
  OptTrimRight = 0x0010,
  OptTrimLeft = 0x0020,
  OptSkipEmpty = 0x0040,
  OptStripComments = 0x0080,
  OptRewrite = 0x1000,
  OptMakePath = 0x2000,
  OptBypassBuffer = 0x10000,
  OptUtf8 = 0x20000,  // written as UTF-8: the buffer of a file that was read as UTF-8
  OptNewUtf8 = 0x40000,  // OpenTextBuffer: a file that does not exist yet is written as UTF-8
};

// Status codes beside 0 and the negated DOS or I/O codes.
enum : int {
  kTextEmptyName = 3,
  kTextLowMemory = 203,
  kTextNothingWritten = 204,
  kTextLineTooLong = 205,    // a line beyond 255 characters: the file was read in part
  kTextNotInCodePage = 206,  // UTF-8 characters that CP866 lacks: read in part
  kTextNoBuffer = -1,
};

// A character of a UTF-8 file that CP866 lacks reads as this code, which no key gives.
inline constexpr char kTextMissingChar = 0;

inline constexpr std::size_t kTextFileBuffer = 10240;
inline constexpr std::size_t kTextHeapThreshold = 5120;

// One buffered file. Plain data: the registry list keeps a copy of it.
struct TextBufferEntry {
  char name[256];
  uint8_t nameLen;
  // The name as the caller wrote it: the file is written under it, so that a new file
  // on a host that tells letter cases apart gets the name as written.
  char fileName[256];
  uint8_t fileNameLen;
  List* lines;
  char prefix[256];
  uint8_t prefixLen;
  uint32_t loadOptions;
  uint32_t saveOptions;
  bool modified;
  // The file existed but was not read whole (open or read failure, memory ran low):
  // writing the buffer back would shorten it, so that write is refused with this status.
  int incompleteStatus;

  ShortString Name() const { return ShortString(std::string_view(name, nameLen)); }
  ShortString FileName() const { return ShortString(std::string_view(fileName, fileNameLen)); }
};

struct TextBufState {
  List* registry = nullptr;
};

TextBufState& TextBuf();
// Creates the empty registry and appends the unit's exit procedure to the exit chain.
void TextBufStart();
// Frees the buffers and the registry without writing anything: what the program did not
// write at its end is not written when the session goes.
void TextBufStop();

// Result of a load beside its status: whether the file was read to its end, and whether
// it exists at all (a missing file is an empty, complete text). A file that is valid UTF-8
// and not pure ASCII (as a Linux editor writes it) is read as UTF-8 and converted to CP866;
// any other file is CP866 as it stands. A line that does not fit 255 characters, or a
// character CP866 lacks, leaves the file read in part (partStatus says which), so that it
// is never written over.
struct LoadInfo {
  bool complete = true;
  bool exists = false;
  bool utf8 = false;
  int partStatus = 0;
};

int LoadTextLines(std::string_view name, uint32_t options, List*& lines, LoadInfo* info = nullptr);
int SaveTextLines(std::string_view name, List* lines, std::string_view prefix, uint32_t options);
int OpenTextBuffer(std::string_view name, uint32_t options);
TextBufferEntry* FindTextBuffer(std::string_view name);
int CloseTextBuffer(std::string_view name);
// The unit's exit procedure: writes every modified buffer, reports failures on the console.
void WriteAllTextBuffers();
// "Ошибка #status при сохранении файла NAME!": how a failed save is reported.
ShortString TextSaveErrorText(int status, std::string_view name);
