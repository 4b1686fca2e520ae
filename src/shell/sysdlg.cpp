/*
 * Gathers readings of the heap, XMS, the memory manager and the windows and shows them as a
 * message box or a scrollable list. A report is first collected line by line in a list, then
 * ViewReport shows it and disposes of it. A program check that finds both parts healthy shows a
 * short box instead. SysDlgStart plugs the memory box into ComFace through a function pointer, and
 * SysDlgStop takes it out.
 */
#include "shell/sysdlg.h"

#include <cstdlib>

#include "dialogs/setbox.h"
#include "dialogs/viewer.h"
#include "graphics/bgi.h"
#include "graphics/windowsl.h"
#include "memory/selfcheck.h"
#include "memory/xms.h"
#include "platform/machine.h"
#include "services/files.h"
#include "services/strnum.h"
#include "services/toolkittexts.h"
#include "shell/comface.h"

namespace {

constexpr int kReportWidth = 405;

// The division is on integers, so a part of a kilobyte is dropped: 2047 bytes show as 1.
ShortString Kb(int64_t bytes) {
  return NumToStr(static_cast<double>(static_cast<int32_t>(bytes) / 1024), 3) + Kit(KitText::KbWord);
}

// Takes over the list: it is disposed of even when no window could be made and nothing was shown.
void ViewReport(std::string_view title, List*& list) {
  const WindowHandle window = CreateReportWindow(title);
  if (window != 0) {
    OpenWindow(window);
    ViewList(window, list);
    CloseWindow(window);
  }
  ListDisposeAll(list);
}

}  // namespace

void SysDlgStart() {
  SelfCheckStart();
  ComFace().showMemoryInfo = ShowMemoryInfo;
}

void SysDlgStop() {
  // Cleared only while it is still this unit's function, so a handler plugged in later stays.
  if (ComFace().showMemoryInfo == ShowMemoryInfo) ComFace().showMemoryInfo = nullptr;
}

ShortString MemoryInfoText() {
  const pc::Heap& heap = pc::PC().heap;
  ShortString t = Kit(KitText::FreeLow) + Kb(static_cast<int64_t>(heap.MemAvail()));
  t += Kit(KitText::MaxLowBlock) + Kb(static_cast<int64_t>(heap.MaxAvail()));
  t += "\r";
  t += Kit(KitText::FreeXms) + Kb(XmsTotalFree());
  t += Kit(KitText::MaxXmsBlock) + Kb(XmsLargestFree());
  t += Kit(KitText::FreeXmsHandles) + NumToStr(XmsFreeHandles(), 1);
  return t;
}

ShortString ProgramCheckText() {
  ShortString t(Kit(KitText::ProgramCheckClean));
  t += NumToStr(HandleProbe(), 1);
  t += "\r\r";
  t += Kit(KitText::MakerDate);
  t += "~Oporplan, 2026~";
  return t;
}

WindowHandle CreateReportWindow(std::string_view title) {
  const int height = GetMaxY() / 2;
  // Centres the window: with GetMaxX() at 639, x is (639 - 405) / 2 = 117.
  const int x = std::abs(GetMaxX() - kReportWidth) / 2;
  const int y = std::abs(GetMaxY() - height) / 2;
  WindowHandle window = 0;
  CreateWindow(x, y, x + kReportWidth, y + height, title, "", kStyleScrollAll, window);
  return window;
}

void ShowMemoryInfo() { MessageBox(Kit(KitText::MemoryTitle), MemoryInfoText()); }

void ShowProgramCheck() {
  List* list = nullptr;
  ListCreate(list);
  // Both checks run before either result is tested, so a report holds both parts even when the
  // first one fails.
  const bool memoryHealthy = CheckVmmReport(list);
  ListAddString(list, "");
  const bool windowsHealthy = CheckWindowsReport(list);
  if (memoryHealthy && windowsHealthy) {
    MessageBox(Kit(KitText::ProgramCheckTitle), ProgramCheckText());
    ListDisposeAll(list);
    return;
  }
  ViewReport(Kit(KitText::ProgramCheckViewTitle), list);
}

void ShowVmmState() {
  List* list = nullptr;
  ListCreate(list);
  VmmTableReport(list);
  ListAddString(list, "");
  FileTableReport(list);
  ViewReport(Kit(KitText::VmmStateTitle), list);
}
