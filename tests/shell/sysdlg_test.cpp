/*
 * Opens the memory box, the program check and the memory manager's state window and compares what
 * they show with fixed texts or with values read from the running session. These screens wait for
 * input, so a test first puts a watcher into the idle probe and queues a key script, then calls
 * the screen. The watcher copies title and text while the window is still up; the checks run after
 * a key has closed it.
 */
#include "shell/sysdlg.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/boxtest.h"
#include "dialogs/viewer.h"
#include "memory/selfcheck.h"
#include "memory/xms.h"
#include "services/files.h"
#include "services/strnum.h"
#include "shell/comface.h"

namespace {

using Lines = std::vector<std::string>;
std::string S(std::string_view s) { return std::string(s); }

class SysDlgTest : public BoxTest {
 protected:
  void SetUp() override {
    BoxTest::SetUp();
    StartBoxes();
  }
  // Takes heap until the free heap lies in [kb, kb + 1) kilobytes.
  void LeaveFree(std::size_t kb) {
    pc::Heap& heap = M().heap;
    while (heap.MemAvail() >= (kb + 1) * 1024) {
      // Aims half a kilobyte above the target: with kb 5 and 20000 bytes free it asks for 14368,
      // leaving 5632. On a fragmented heap MaxAvail limits each request and the loop goes round
      // again.
      const std::size_t take =
          std::min<std::size_t>(heap.MaxAvail(), heap.MemAvail() - kb * 1024 - 512);
      ASSERT_NE(heap.GetMem(std::max<std::size_t>(take, 16)), nullptr);
    }
    ASSERT_GE(heap.MemAvail(), kb * 1024);
  }
  // What the report window shows, seen from inside the viewing.
  void WatchReport(ShortString& title, Lines& lines) {
    // The lambda holds references, so title and lines must outlive the viewing. Once lines are
    // filled it does nothing more, which keeps the first list seen.
    IdleProbe() = [&title, &lines] {
      WindowRecord* w = FindWindow(WindowHandleAt(WindowCount()));
      if (!w || !lines.empty()) return;
      // Slots count from 1, with 0 for a top window that is no viewer, while painterData counts
      // from 0.
      const uint8_t slot = FindPainterSlot(w->region, PaintViewerWindow);
      if (slot == 0) return;
      title = RegionTitle(w->region);
      List* s = static_cast<List*>(w->region.painterData[slot - 1]);
      for (int32_t i = 1; i <= ListCount(s); ++i) lines.push_back(ListString(s, i).str());
    };
  }
};

std::string FirstLine(const ShortString& text) {
  // Without a '\r' find gives npos, and the whole text is returned.
  return text.str().substr(0, text.str().find('\r'));
}

TEST_F(SysDlgTest, MemoryBoxWith600KbFree) {
  BoxOptions o;
  // The default heap of 400 Kb could not leave 600 free.
  o.heapKb = 700;
  StartBoxes(o);
  LeaveFree(600);
  EXPECT_EQ(FirstLine(MemoryInfoText()), S("Свободно нижней : 600 Кб"_cp));
}

TEST_F(SysDlgTest, MemoryBoxWith5KbFreeAndTheXmsLines) {
  LeaveFree(5);
  const ShortString t = MemoryInfoText();
  // Sizes are cut to whole kilobytes and padded to three places, hence the extra blanks before the
  // 5.
  const std::string expected =
      S("Свободно нижней :   5 Кб\rMax блок нижней : "_cp) +
      NumToStr(static_cast<int32_t>(M().heap.MaxAvail()) / 1024, 3).str() + S(" Кб\r"_cp) +
      S("\rСвободно XMS : "_cp) + NumToStr(int32_t(XmsTotalFree()) / 1024, 3).str() +
      S(" Кб\rMax блок XMS : "_cp) + NumToStr(int32_t(XmsLargestFree()) / 1024, 3).str() +
      S(" Кб\rFree XMS handles : "_cp) + NumToStr(XmsFreeHandles(), 1).str();
  EXPECT_EQ(t.str(), expected);
}

TEST_F(SysDlgTest, TheMemoryBoxIsAMessageBox) {
  ShortString title, text;
  WatchTopBox(title, text);
  const int32_t windows = WindowCount();
  // Queued before the call, since ShowMemoryInfo returns only after the box has had its key.
  Play("key Enter\n");
  ShowMemoryInfo();
  EXPECT_EQ(title, "Память"_cp);
  EXPECT_EQ(FirstLine(text), FirstLine(MemoryInfoText()));
  EXPECT_EQ(WindowCount(), windows);
}

TEST_F(SysDlgTest, TheOptionsMenuReachesTheMemoryBoxWhileStarted) {
  EXPECT_EQ(ComFace().showMemoryInfo, nullptr);
  StartUpTo("SelfCheckNames");
  EXPECT_EQ(ComFace().showMemoryInfo, &ShowMemoryInfo);
  SysDlgStop();
  EXPECT_EQ(ComFace().showMemoryInfo, nullptr);
}

TEST_F(SysDlgTest, AHealthyProgramShowsTheCheckBox) {
  ShortString title, text;
  WatchTopBox(title, text);
  Play("key Enter\n");
  ShowProgramCheck();
  EXPECT_EQ(title, "Проверка программы"_cp);
  // Ends just before the number of open files, so that number is not compared.
  const std::string head = S("\rОшибок\r- в виртуальной памяти\r- в менеджере окон    \r"
                             "не обнаружено\rОткрытых файлов :"_cp);
  EXPECT_EQ(text.str().substr(0, head.size()), head);
  EXPECT_NE(text.str().find("Oporplan"), std::string::npos);
  EXPECT_TRUE(ScriptDone());
}

TEST_F(SysDlgTest, FaultsShowTheReportWindow) {
  WindowHandle never = 0;
  CreateWindow(10, 10, 100, 100, "", "", kStyleFrame, never);  // created, never opened
  ShortString title;
  Lines lines;
  WatchReport(title, lines);
  // Counted after the stray window was created, so an equal count later means the report window is
  // gone.
  const int32_t windows = WindowCount();
  std::string waits;  // each poll takes one: the page is drawn whole, then the idle loop runs
  for (int i = 0; i < 20; ++i) waits += "wait 1\n";
  Play(waits + "key Esc\n");
  ShowProgramCheck();
  EXPECT_EQ(WindowCount(), windows);
  EXPECT_EQ(title, "~Проверка программы~"_cp);
  ASSERT_GE(lines.size(), 5u);
  EXPECT_EQ(lines[0], S("          Проверка виртуальной памяти :"_cp));
  EXPECT_EQ(lines[1], S("Bиртуальная память в порядке !"_cp));
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[3], S("         Проверка менеджера окон :"_cp));
  EXPECT_EQ(lines[4], S("Окно "_cp) + std::to_string(never) + " : " +
                          S("Окно закрыто, но не удалено !"_cp));
}

TEST_F(SysDlgTest, TheMemoryManagerStateListsBlocksThenFiles) {
  VmmHandle h = 0;
  AllocBlock(h, 4000, "WIND");
  ShortString title;
  Lines lines;
  WatchReport(title, lines);
  std::string waits;
  for (int i = 0; i < 40; ++i) waits += "wait 1\n";
  Play(waits + "key Enter\n");
  ShowVmmState();
  EXPECT_EQ(title, "~Состояние VMM~"_cp);
  List* expected = nullptr;
  VmmTableReport(expected);
  ListAddString(expected, "");
  FileTableReport(expected);
  Lines want;
  for (int32_t i = 1; i <= ListCount(expected); ++i) want.push_back(ListString(expected, i).str());
  ListDisposeAll(expected);
  ASSERT_FALSE(lines.empty());
  // Cut to the number of lines seen: extra lines at the end of the fresh list pass, extra lines in
  // the window fail.
  want.resize(std::min(want.size(), lines.size()));
  EXPECT_EQ(lines, want);
  EXPECT_NE(std::find(lines.begin(), lines.end(), S("                       Файлы"_cp)), lines.end());
}

TEST_F(SysDlgTest, TheReportWindowsPlace) {
  const WindowHandle w = CreateReportWindow("t");
  const WindowRecord* r = FindWindow(w);
  ASSERT_NE(r, nullptr);
  const int height = GetMaxY() / 2;
  // On the 640x480 screen the height is 479 / 2 = 239, so the corner lies at (639 - 405) / 2 = 117
  // and (479 - 239) / 2 = 120.
  EXPECT_EQ(r->x1, std::abs(GetMaxX() - 405) / 2);
  EXPECT_EQ(r->y1, std::abs(GetMaxY() - height) / 2);
  EXPECT_EQ(r->x2 - r->x1, 405);
  EXPECT_EQ(r->y2 - r->y1, height);
  EXPECT_EQ(r->style, kStyleScrollAll);
  EXPECT_EQ(WindowStatus(*r), "");
}

}  // namespace
