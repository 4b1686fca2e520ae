#pragma once
// Self-check reports: the program checks its own bookkeeping (memory-manager descriptors,
// windows, open files) and describes it in lines of text for the viewer. Every report
// appends to a line list and creates the list when there is none yet.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "services/lists.h"

// One window as the window manager's own check finds it (code 0: healthy).
struct WindowFinding {
  uint32_t handle = 0;
  int16_t code = 0;
};
// The window manager lies above this unit, so its start puts its check here: every window
// in order, or nothing while it has no window list.
using WindowsCheckFunc = std::optional<std::vector<WindowFinding>> (*)();

struct SelfCheckState {
  // The memory-type names are in place (the unit has been started).
  bool started = false;
  WindowsCheckFunc checkWindows = nullptr;  // none: the window manager has not started
};

SelfCheckState& SelfCheck();
// Unit start: the memory-type names of the block table.
void SelfCheckStart();

// Short texts of the check codes; empty for codes the reports do not know.
std::string_view VmmCheckText(int code);
// The window manager's codes, anything else as VmmCheckText.
std::string_view WinsManCheckText(int code);
// Name of a memory type by the block's state, empty past 13.
std::string_view MemoryTypeName(int state);

// True when no descriptor has a fault.
bool CheckVmmReport(List*& list);
// True when no window has a fault.
bool CheckWindowsReport(List*& list);
void VmmTableReport(List*& list);
void FileTableReport(List*& list);
