#pragma once
// The system information dialogs: free memory, the program's self-check and the state of
// the memory manager with the open files. They only read the program's state; closing them
// leaves everything as it was.
#include <string_view>

#include "graphics/winsman.h"
#include "services/lists.h"
#include "services/shortstr.h"

// Unit start: the self-check's names, and the options menu's memory item shows the
// memory box.
void SysDlgStart();
// The options menu's memory item shows nothing again.
void SysDlgStop();

// The memory box's text.
ShortString MemoryInfoText();
// The healthy program check's box text (ends with the maker's note).
ShortString ProgramCheckText();

// The report window of the check and of the memory-manager state, created (not opened).
WindowHandle CreateReportWindow(std::string_view title);

void ShowMemoryInfo();
void ShowProgramCheck();
void ShowVmmState();
