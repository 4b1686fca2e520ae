/*
 * Compares the self-check's reports on memory blocks, open files and windows with the exact lines
 * they should add to a list. Most tests bring the modules up by hand, damage a guard byte or swap
 * file where a fault is wanted, run a report into the fixture's list and read it back as strings.
 * A report creates the list when there is none and appends otherwise, so two reports in one test
 * follow each other. Tests of a missing module stop the boot early, and the window tests replace
 * the setup with a boot up to the window manager.
 */
#include "memory/selfcheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "graphics/bgi.h"
#include "graphics/winsman.h"
#include "memory/vmm.h"
#include "memory/xms.h"
#include "platform/machine.h"
#include "services/files.h"
#include "support/sessiontest.h"

namespace fs = std::filesystem;

namespace {

using Lines = std::vector<std::string>;

std::string S(std::string_view s) { return std::string(s); }
std::string Rule(char c) { return std::string(51, c); }

// The reports on a session with the files and the exit chain, then the XMS interface, the
// memory manager and the self-check started by hand.
class SelfCheckTest : public support::SessionTest {
 protected:
  void TearDown() override {
    // The list is released first, while the session it was built in is still up.
    if (list_) ListDisposeAll(list_);
    SessionTest::TearDown();
  }

  // A session whose modules end with the named one.
  void BootUpTo(const char* last) {
    support::SessionSetup s;
    s.clock = pc::MachineConfig{}.clockStart;
    s.upTo = last;
    Boot(s);
  }
  // The order matters: XMS comes up before the manager that uses it, and the policy is written
  // once the manager has started.
  void Start(uint8_t policy = kPolicyMemXmsDisk) {
    BootUpTo("ExitChain");
    XmsStart();
    Vmm().MsgOnMemError = false;
    VmmStart();
    Vmm().MemoryPolicy = policy;
    SelfCheckStart();
    // A fatal assertion leaves only this function, so the calling test would still run on.
    ASSERT_TRUE(Vmm().started);
  }

  VmmHandle Block(uint16_t size, std::string_view owner = "TEST") {
    VmmHandle h = 0;
    AllocBlock(h, size, owner);
    // ASSERT_NE cannot be used in a function that returns a value, so a refused block is recorded
    // and 0 is returned.
    EXPECT_NE(h, 0);
    return h;
  }
  uint8_t* Ptr(VmmHandle h) {
    void* p = nullptr;
    // Asking for the pointer also loads a block that is swapped out, so this call can change where
    // the block lives.
    GetPtrVMM(h, p);
    return static_cast<uint8_t*>(p);
  }
  fs::path SwapPath(VmmHandle h) {
    // The 1 is the number of the swap directory; a manager that has just started has one.
    return *M().dos.ToHost(SwapFileName(1, h));
  }
  Lines Text() const {
    Lines out;
    // List positions run from 1 to the count.
    for (int32_t i = 1; i <= ListCount(list_); ++i) out.push_back(ListString(list_, i).str());
    return out;
  }

  // Starts null so that the first report has to create it; the fixture disposes of it in TearDown.
  List* list_ = nullptr;
};

const std::string kVmmTitle = S("          Проверка виртуальной памяти :"_cp);
// The first letter is a Latin B, unlike the Cyrillic one in the title below. The lines are
// compared byte by byte, so retyping it would break the tests.
const std::string kVmmHealthy = S("Bиртуальная память в порядке !"_cp);
const std::string kVmmTableTitle = S("              Виртуальная память "_cp);
const std::string kVmmHeader = "Hndl| size |   Type  |Owner|";
const std::string kFilesTitle = S("                       Файлы"_cp);
const std::string kFilesHeader = S("Hndl|   size   |   Имя файла"_cp);

// --- texts -------------------------------------------------------------------------------

TEST(SelfCheckTexts, CodesOfBothUnits) {
  EXPECT_EQ(VmmCheckText(0), "Нет ошибки"_cp);
  EXPECT_EQ(VmmCheckText(1010), "Несоответствие размера файла"_cp);
  EXPECT_EQ(VmmCheckText(1043), "Нарушение использования блока"_cp);
  EXPECT_EQ(VmmCheckText(1050), "Ошибка при работе с XMS"_cp);
  EXPECT_EQ(VmmCheckText(1101), "");  // not a memory code
  // 1044 lies between known codes and still has no text, so the lookup goes by single codes and
  // not by range.
  EXPECT_EQ(VmmCheckText(1044), "");
  EXPECT_EQ(WinsManCheckText(1104), "Окно закрыто, но не удалено"_cp);
  EXPECT_EQ(WinsManCheckText(1101), "Не инициализирован модуль WinsMan"_cp);
  // The window manager's texts fall back on the memory manager's.
  EXPECT_EQ(WinsManCheckText(1021), "Не инициализирован модуль VMM"_cp);
  EXPECT_EQ(WinsManCheckText(7), "");
}

TEST(SelfCheckTexts, MemoryTypeNamesKeepTheirBlanks) {
  // Short names are filled up to nine characters, which keeps the table columns aligned; longer
  // ones such as Mem/XMS/Disk are not cut.
  EXPECT_EQ(MemoryTypeName(1), "Memory   ");
  EXPECT_EQ(MemoryTypeName(9), "Mem/XMS/Disk");
  EXPECT_EQ(MemoryTypeName(7), "");
  EXPECT_EQ(MemoryTypeName(14), "");
}

// --- the memory check --------------------------------------------------------------------

TEST_F(SelfCheckTest, NoBlocksIsHealthy) {
  Start();
  EXPECT_TRUE(CheckVmmReport(list_));
  EXPECT_EQ(Text(), (Lines{kVmmTitle, kVmmHealthy}));
}

TEST_F(SelfCheckTest, HealthyBlocksGiveNoLines) {
  Start();
  Block(100);
  Block(200);
  List* existing = nullptr;
  ListCreate(existing);
  ListAddString(existing, "before");
  list_ = existing;
  EXPECT_TRUE(CheckVmmReport(list_));
  EXPECT_EQ(list_, existing);  // appended, not replaced
  EXPECT_EQ(Text(), (Lines{"before", kVmmTitle, kVmmHealthy}));
}

TEST_F(SelfCheckTest, ShortenedSwapFileGivesTheSizePair) {
  Start(kPolicyDisk);
  Block(800);
  const VmmHandle b = Block(900);
  // The file keeps 333 of 900 bytes. This fault takes two lines, one naming the block and one with
  // both sizes, while the healthy first block adds nothing.
  fs::resize_file(SwapPath(b), 333);
  EXPECT_FALSE(CheckVmmReport(list_));
  EXPECT_EQ(Text(), (Lines{kVmmTitle,
                           S("Дескриптор "_cp) + std::to_string(b) + " : " +
                               S("Несоответствие размера файла"_cp) + " !",
                           S("Должно быть 900 , а есть 333 !"_cp)}));
}

TEST_F(SelfCheckTest, DamagedGuardBytesAndMissingFile) {
  Start();
  const VmmHandle a = Block(500);
  const VmmHandle b = Block(600);
  Ptr(a)[500] = 0;  // one past the end: the guard
  // The starting policy could send the block to XMS; under the disk policy it leaves a file that
  // can be removed.
  Vmm().MemoryPolicy = kPolicyDisk;
  SwapOutVMM(b);
  fs::remove(SwapPath(b));
  EXPECT_FALSE(CheckVmmReport(list_));
  EXPECT_EQ(Text(), (Lines{kVmmTitle,
                           S("Дескриптор "_cp) + std::to_string(a) + " : " +
                               S("Нарушение использования блока"_cp) + " !",
                           S("Дескриптор "_cp) + std::to_string(b) + " : " +
                               S("Файл памяти не найден"_cp) + " !"}));
}

TEST_F(SelfCheckTest, MemoryManagerNotStarted) {
  // The boot stops before the manager, which makes the check fail with a single line instead of
  // looking at blocks.
  BootUpTo("Xms");
  EXPECT_FALSE(CheckVmmReport(list_));
  EXPECT_EQ(Text(), (Lines{kVmmTitle, S("Не инициализирован модуль VMM !"_cp)}));
}

// --- the block table ---------------------------------------------------------------------

TEST_F(SelfCheckTest, BlockTableRows) {
  Start();
  // Six blocks use up handles 1 to 6, so the one examined gets 7.
  for (int i = 0; i < 6; ++i) Block(10);
  const VmmHandle h = Block(4000, "WIND");
  ASSERT_EQ(h, 7);
  VmmTableReport(list_);
  const Lines t = Text();
  // Four heading lines, a row and a rule for each of seven blocks, and the verdict: 19 lines.
  // Block 7 therefore starts at index 4 + 6 * 2 = 16.
  ASSERT_EQ(t.size(), 4u + 7 * 2 + 1);
  EXPECT_EQ(t[0], kVmmTableTitle);
  EXPECT_EQ(t[1], Rule('='));
  EXPECT_EQ(t[2], kVmmHeader);
  EXPECT_EQ(t[3], Rule('='));
  EXPECT_EQ(t[4], "  1 |     10 Memory   TEST");
  EXPECT_EQ(t[5], Rule('-'));
  EXPECT_EQ(t[16], "  7 |   4000 Memory   WIND");
  EXPECT_EQ(t[17], Rule('-'));
  EXPECT_EQ(t[18], kVmmHealthy);
}

TEST_F(SelfCheckTest, BlockTableFaults) {
  Start(kPolicyDisk);
  const VmmHandle a = Block(700, "DISK");
  // Changing the policy between the two allocations puts one block on disk and the other in
  // memory, so the table shows both kinds of fault.
  Vmm().MemoryPolicy = kPolicyMemory;
  const VmmHandle b = Block(300, "MEM");
  fs::resize_file(SwapPath(a), 100);
  // Offset 301 is the second of the two guard bytes behind the 300 data bytes; damaging one of
  // them is enough.
  Ptr(b)[301] = 'x';
  VmmTableReport(list_);
  const Lines t = Text();
  // The disk block takes a row, a size line and a rule, the memory block a row and a rule: 4 + 3 +
  // 2 = 9.
  ASSERT_EQ(t.size(), 4u + 3 + 2);
  EXPECT_EQ(t[4], "  1 |    700 Disk     DISK " + S("Несоответствие размера файла"_cp) + " !");
  EXPECT_EQ(t[5], S("Должно быть 700 , а есть 100 !"_cp));
  EXPECT_EQ(t[6], Rule('-'));
  EXPECT_EQ(t[7], "  2 |    300 Memory   MEM  " + S("Нарушение использования блока"_cp) + " !");
  EXPECT_EQ(t[8], Rule('-'));  // no verdict line after a fault
}

TEST_F(SelfCheckTest, BlockTableWithoutTheManager) {
  BootUpTo("Xms");
  VmmTableReport(list_);
  EXPECT_EQ(Text(), (Lines{kVmmTableTitle, Rule('='), kVmmHeader, Rule('='),
                           S("Не инициализирован модуль VMM !"_cp)}));
}

// --- the file table ----------------------------------------------------------------------

TEST_F(SelfCheckTest, FileTableListsOpenFiles) {
  Start();
  FileVar f;
  ASSERT_EQ(OpenFile(f, 0, "P:\\REPORT.TXT", kOpenCreate | kOpenText), 0);
  FileTableReport(list_);
  const Lines t = Text();
  ASSERT_GE(OpenFileCount(), 1);
  Lines expected{kFilesTitle, Rule('='), kFilesHeader, Rule('=')};
  // The session may have files of its own open, so the expected rows are built from the registry;
  // the search further down then makes sure that this test's file is among them.
  for (int32_t i = 1; i <= OpenFileCount(); ++i) {
    const OpenFileRecord* r = OpenFileAt(i);
    std::string h = std::to_string(r->handle);
    // The handle is right-aligned in three columns. The min keeps the unsigned subtraction from
    // wrapping when a handle has more than three digits.
    expected.push_back(std::string(3 - std::min<std::size_t>(3, h.size()), ' ') + h + " | " +
                       std::string(11, ' ') + r->Name().str());
    expected.push_back(Rule('-'));
  }
  expected.push_back(S("Файлы в порядке !"_cp));
  EXPECT_EQ(t, expected);
  EXPECT_NE(std::find(t.begin(), t.end(),
                      std::string(3 - std::to_string(f.Handle()).size(), ' ') +
                          std::to_string(f.Handle()) + " | " + std::string(11, ' ') +
                          "P:\\REPORT.TXT"),
            t.end());
  CloseFile(f);
}

TEST_F(SelfCheckTest, EmptyRegistryIsStillInOrder) {
  Start();
  ASSERT_EQ(OpenFileCount(), 0);
  FileTableReport(list_);
  EXPECT_EQ(Text(), (Lines{kFilesTitle, Rule('='), kFilesHeader, Rule('='),
                           S("Файлы в порядке !"_cp)}));
}

TEST_F(SelfCheckTest, FileTableWithoutRegistry) {
  // The boot stops before the file registry exists, which the report words as a damaged variable
  // below the usual heading.
  BootUpTo("Lists");
  FileTableReport(list_);
  EXPECT_EQ(Text(), (Lines{kFilesTitle, Rule('='), kFilesHeader, Rule('='),
                           S("Испорчена системная переменная списка файлов !"_cp)}));
}

// --- the window check --------------------------------------------------------------------

const std::string kWinTitle = S("         Проверка менеджера окон :"_cp);

TEST_F(SelfCheckTest, WindowManagerNotStarted) {
  Start();
  EXPECT_FALSE(CheckWindowsReport(list_));
  EXPECT_EQ(Text(), (Lines{kWinTitle, S("Не инициализирован модуль WinsMan !"_cp)}));
}

// The window manager's own check, as its start hands it to the reports.
class WindowCheckTest : public SelfCheckTest {
 protected:
  // Replaces the start by hand with a complete boot, since windows need a graphics mode and the
  // modules below the window manager.
  void SetUp() override {
    support::SessionSetup s;
    s.upTo = "WinsMan";
    s.graphicsMode = VGAHi;
    Boot(s);
  }
  WindowHandle Make(int x1, int y1, int x2, int y2) {
    WindowHandle h = 0;
    // The window is only created here; a test that wants it on the screen has to open it.
    CreateWindow(x1, y1, x2, y2, "", "", kStyleFrame, h);
    EXPECT_NE(h, 0u);
    return h;
  }
};

TEST_F(WindowCheckTest, NoWindowsAndOpenWindowsAreInOrder) {
  EXPECT_TRUE(CheckWindowsReport(list_));
  const WindowHandle a = Make(10, 10, 200, 100);
  const WindowHandle b = Make(50, 50, 300, 200);
  OpenWindow(a);
  OpenWindow(b);
  EXPECT_TRUE(CheckWindowsReport(list_));
  const std::string ok = S("Менеджер окон в порядке !"_cp);
  // Both reports went into the same list, so title and verdict appear twice.
  EXPECT_EQ(Text(), (Lines{kWinTitle, ok, kWinTitle, ok}));
}

TEST_F(WindowCheckTest, AClosedButNotRemovedWindowIsAFault) {
  const WindowHandle a = Make(10, 10, 200, 100);
  const WindowHandle never = Make(50, 50, 300, 200);  // created, never opened
  const WindowHandle c = Make(60, 60, 310, 210);
  OpenWindow(a);
  OpenWindow(c);
  // The faulty window stands between two open ones, and only its line may appear.
  EXPECT_FALSE(CheckWindowsReport(list_));
  EXPECT_EQ(Text(), (Lines{kWinTitle, S("Окно "_cp) + std::to_string(never) + " : " +
                                          S("Окно закрыто, но не удалено !"_cp)}));
}

}  // namespace
