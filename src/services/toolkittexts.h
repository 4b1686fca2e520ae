#pragma once
// The toolkit's own texts (the error unit's and the run's end, boxes of the shell, the
// network messages, the system dialogs, key names, the help window, graphics and memory
// manager messages, the self-check) in the toolkit's language, which the program above it
// sets: Russian (CP866), the default, or English.
#include <array>
#include <cstddef>
#include <string_view>

enum class Language { Russian, English };
inline constexpr int kLanguageCount = 2;

// A text in every language, in the order of Language.
using LanguageTexts = std::array<std::string_view, kLanguageCount>;

enum class KitText : int {
  // error unit: the run's end on the console
  UnknownError,
  RunErrorHead,
  AtAddress,
  BreakEnd,
  ErrorEndHead,
  ErrorEndCode,
  NormalEnd,
  PleaseReport,
  PressEnterToExit,
  // text buffers
  SavingFile,
  // network messages
  NetHoldTimeout,
  NetCodeInAnswer,
  NetMessageTitle,
  NetAnswerTitle,
  NetAnswerWho,
  NetAnswerText,
  ErrorTitle,
  NetNoSuchUser,
  NetNotSent,
  NetSentTitle,
  NetSent,
  NetFrom,
  NetContinue,
  NetAnswer,
  // system dialogs
  KbWord,
  FreeLow,
  MaxLowBlock,
  FreeXms,
  MaxXmsBlock,
  FreeXmsHandles,
  ProgramCheckClean,
  MakerDate,
  MemoryTitle,
  ProgramCheckTitle,
  ProgramCheckViewTitle,
  VmmStateTitle,
  // the shell's boxes and status lines
  SoundItem,
  ColourItem,
  MemoryItem,
  NoDemoFile,
  KeyPressed,
  IoErrorHead,
  IgnoreItem,
  RetryItem,
  StopOperationItem,
  StopProgramItem,
  DiskErrorTitle,
  SavingSettings,
  // key names
  RightArrow,
  LeftArrow,
  UpArrow,
  DownArrow,
  SpaceKey,
  LetterKey,
  DigitKey,
  CodeKey,
  // help
  HelpTitle,
  NoHelpText,
  NoHelpButton,
  NoHelpTitle,
  HelpStatus,
  // graphics
  GraphOk,
  GraphNoInitGraph,
  GraphNotDetected,
  GraphFileNotFound,
  GraphInvalidDriver,
  GraphNoLoadMem,
  GraphNoScanMem,
  GraphNoFloodMem,
  GraphFontNotFound,
  GraphNoFontMem,
  GraphInvalidMode,
  GraphError,
  GraphIoError,
  GraphInvalidFont,
  GraphInvalidFontNum,
  GraphErrorNumber,
  GraphErrorLine,
  // the memory manager
  VmmNoMemory,
  VmmStillNeeded,
  VmmBytes,
  PressEnter,
  // the self-check
  CheckNoError,
  CheckVmmError,
  CheckReadError,
  CheckWriteError,
  CheckNoMemFile,
  CheckSizeMismatch,
  CheckNoMemory,
  CheckVmmNotStarted,
  CheckNilBuffer,
  CheckNilDescriptor,
  CheckNilPointer,
  CheckNoTempDirs,
  CheckBadHandle,
  CheckBadType,
  CheckCodePointer,
  CheckMemoryViolation,
  CheckBlockViolation,
  CheckXmsError,
  CheckWinsManNotStarted,
  CheckBadWindow,
  CheckNilWindow,
  CheckWindowNotRemoved,
  CheckVmmHealthy,
  CheckShouldBe,
  CheckButIs,
  CheckVmmHead,
  CheckDescriptor,
  CheckWindowsHead,
  CheckWindow,
  CheckWindowsHealthy,
  CheckVirtualHead,
  CheckFilesHead,
  CheckFilesColumns,
  CheckFilesBroken,
  CheckFileError,
  CheckFilesHealthy,
  Count
};

struct ToolkitTextsState {
  Language language = Language::Russian;
};

ToolkitTextsState& ToolkitTexts();

// The toolkit's language; Russian where no session runs.
Language ToolkitLanguage();
std::string_view Kit(KitText id);
std::string_view Kit(Language language, KitText id);
// A text of a table of the toolkit's own (codes and their texts) in the toolkit's language.
inline std::string_view InToolkitLanguage(const LanguageTexts& texts) {
  return texts[static_cast<std::size_t>(ToolkitLanguage())];
}
