/*
 * Builds the texts and reports of the system information dialogs and shows them. Short results go
 * into a message box; long ones are gathered in a string list, shown in a scrolling window by
 * ViewReport and then freed. SysDlgStart plugs the memory box into ComFace and SysDlgStop takes it
 * out again.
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
#include "shell/comface.h"

namespace {

constexpr int kReportWidth = 405;

// Whole kilobytes, rounded down: 2047 bytes count as 1.
ShortString Kb(int64_t bytes) {
  return NumToStr(static_cast<double>(static_cast<int32_t>(bytes) / 1024), 3) + " Кб"_cp;
}

// Takes over the list and frees it even when no window could be created, so the caller must not
// use it afterwards.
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
  // Clears the hook only while it is still this unit's own, so a handler set by someone else
  // stays.
  if (ComFace().showMemoryInfo == ShowMemoryInfo) ComFace().showMemoryInfo = nullptr;
}

ShortString MemoryInfoText() {
  const pc::Heap& heap = pc::PC().heap;
  ShortString t = "Свободно нижней : "_cp + Kb(static_cast<int64_t>(heap.MemAvail()));
  t += "\rMax блок нижней : "_cp + Kb(static_cast<int64_t>(heap.MaxAvail()));
  t += "\r";
  t += "\rСвободно XMS : "_cp + Kb(XmsTotalFree());
  t += "\rMax блок XMS : "_cp + Kb(XmsLargestFree());
  t += "\rFree XMS handles : " + NumToStr(XmsFreeHandles(), 1);
  return t;
}

ShortString ProgramCheckText() {
  ShortString t("\rОшибок\r- в виртуальной памяти\r- в менеджере окон    \rне обнаружено\r"
                "Открытых файлов :"_cp);
  t += NumToStr(HandleProbe(), 1);
  t += "\r\r";
  t += "Декабрь 2026 г.\r"_cp;
  t += "~Oporplan, 2026~"_cp;
  return t;
}

WindowHandle CreateReportWindow(std::string_view title) {
  const int height = GetMaxY() / 2;
  // Centres the window: with a highest column of 639 the left edge is (639 - 405) / 2 = 117. The
  // absolute value keeps the edge from going negative on a narrower screen.
  const int x = std::abs(GetMaxX() - kReportWidth) / 2;
  const int y = std::abs(GetMaxY() - height) / 2;
  WindowHandle window = 0;
  CreateWindow(x, y, x + kReportWidth, y + height, title, "", kStyleScrollAll, window);
  return window;
}

void ShowMemoryInfo() { MessageBox("Память"_cp, MemoryInfoText()); }

void ShowProgramCheck() {
  List* list = nullptr;
  ListCreate(list);
  const bool memoryHealthy = CheckVmmReport(list);
  ListAddString(list, "");
  // Both checks run before either result is tested, so a report holds the findings of both.
  const bool windowsHealthy = CheckWindowsReport(list);
  if (memoryHealthy && windowsHealthy) {
    MessageBox("Проверка программы"_cp, ProgramCheckText());
    ListDisposeAll(list);
    return;
  }
  ViewReport("~Проверка программы~"_cp, list);
}

void ShowVmmState() {
  List* list = nullptr;
  ListCreate(list);
  VmmTableReport(list);
  ListAddString(list, "");
  FileTableReport(list);
  ViewReport("~Состояние VMM~"_cp, list);
}
