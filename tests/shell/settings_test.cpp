/*
 * Runs the shell's start-up under different command lines, settings files and screen modes, then
 * checks the units' state and the text written to the settings file. A typical test sets the
 * command line first, calls StartUp or just ApplySwitches, then SaveSettings, and reads the result
 * back through Value or ConfigLines. StartUp applies the switches twice, before graphics start and
 * again after the fonts are read, and several expectations rest on that second pass. The units'
 * state outlives a table row, so loops preset the fields they check.
 */
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dialogs/gredstr.h"
#include "dialogs/grhelp.h"
#include "dialogs/setbox.h"
#include "dialogs/viewer.h"
#include "shell_fixture.h"

namespace fs = std::filesystem;

namespace {

using shelltest::ShellTest;

class SettingsTest : public ShellTest {};

// A file that can't be opened gives an empty vector, which the caller has to reject. getline cuts
// at LF and would leave a CR in the string, while ConfigLines cuts at CRLF, so the data file needs
// bare LF ends to match.
std::vector<std::string> ExpectedLines(const std::string& name) {
  std::ifstream in(std::string(OPORPLAN_SHELL_DATA) + "/" + name);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

TEST_F(SettingsTest, AFreshFileAfterAVgaRunWithoutNetworkHoldsEverySectionInOrder) {
  CommandLine({});
  StartUp();
  SaveSettings();
  const std::vector<std::string> got = ConfigLines();
  const std::vector<std::string> want = ExpectedLines("fresh_vga.ini");
  ASSERT_FALSE(want.empty());
  // Runs to the longer of the two lengths, so a line absent from either side is reported with its
  // number instead of being skipped or read out of range.
  for (std::size_t i = 0; i < std::max(got.size(), want.size()); ++i)
    EXPECT_EQ(i < got.size() ? got[i] : "<missing>", i < want.size() ? want[i] : "<extra>")
        << "line " << i + 1;
}

// Case does not matter, and with both switches given "/XMS+" wins in either order. The written
// value follows the policy, not the hardware: the fixture's machine has no XMS and still gets
// "Yes".
TEST_F(SettingsTest, TheXmsSwitchesDecideUseXms) {
  struct Case {
    std::vector<std::string> words;
    uint8_t policy;
    const char* written;
  };
  const Case cases[] = {
      {{}, kPolicyMemXmsDisk, "Yes"},
      {{"/XMS-"}, kPolicyMemDisk, "No"},
      {{"/xms-"}, kPolicyMemDisk, "No"},
      {{"/XMS+", "/XMS-"}, kPolicyMemXmsDisk, "Yes"},
      {{"/XMS-", "/XMS+"}, kPolicyMemXmsDisk, "Yes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.empty() ? std::string("none") : c.words[0]);
    // Without this preset the "/xms-" row would pass on the policy left by the "/XMS-" row before
    // it.
    Vmm().MemoryPolicy = kPolicyMemXmsDisk;
    CommandLine(c.words);
    ApplySwitches();
    EXPECT_EQ(Vmm().MemoryPolicy, c.policy);
    SaveSettings();
    EXPECT_EQ(Value("VMM", "UseXMS"), c.written);
  }
}

// The whole rest of the word has to be a number that fits: "/CC1x", a bare "/CC" and 99999, too
// large for int16_t, leave the colour alone, while -1 is accepted. The leading "/NoHalt" shows
// that the word need not come first.
TEST_F(SettingsTest, ClearColorTakesTheNumberGluedToCc) {
  struct Case {
    const char* word;
    int16_t color;
  };
  const Case cases[] = {
      {"/cc14", 14}, {"/CC14", 14}, {"/Cc3", 3}, {"/CCx", 7}, {"/CC", 7}, {"/CC1x", 7},
      {"/CC99999", 7}, {"/CC-1", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.word);
    // 7 stands for "unchanged"; no accepted number in the table equals it.
    GrLayer().ClearColor = 7;
    CommandLine({"/NoHalt", c.word});
    ApplySwitches();
    EXPECT_EQ(GrLayer().ClearColor, c.color);
    SaveSettings();
    EXPECT_EQ(Value("Screen", "ClearColor"), std::to_string(c.color));
  }
}

TEST_F(SettingsTest, ScrollLockAtStartUpSilencesTheKeyClick) {
  // The flag has to be set before StartUp, since its effect is checked as soon as that returns.
  M().keyboard.ShiftFlags() |= pc::kScrollLock;
  CommandLine({});
  StartUp();
  EXPECT_FALSE(KbdEvents().KeyClick);
  SaveSettings();
  EXPECT_EQ(Value("Звук", "Звук"), "No");
}

TEST_F(SettingsTest, WithoutScrollLockTheKeyClickStays) {
  M().keyboard.ShiftFlags() &= static_cast<uint8_t>(~pc::kScrollLock);
  CommandLine({});
  StartUp();
  EXPECT_TRUE(KbdEvents().KeyClick);
}

// All three options are preset to true, so the "No" for SaveBack in the row without words comes
// from the start-up itself. "/SaveBack+" still ends as "Yes" because the switches are applied
// again after SetGraph. Minus wins over plus for ReDraw and Pages, plus wins for SaveBack.
// "/ReDraw-" takes the pages down with it unless "/Pages+" is given too.
TEST_F(SettingsTest, WindowSwitchesOverrideWhatSetGraphChose) {
  struct Case {
    std::vector<std::string> words;
    const char* saveBack;
    const char* redraw;
    const char* pages;
  };
  const Case cases[] = {
      {{}, "No", "Yes", "Yes"},
      {{"/ReDraw-"}, "No", "No", "No"},
      {{"/ReDraw-", "/Pages+"}, "No", "No", "Yes"},
      {{"/ReDraw+", "/ReDraw-"}, "No", "No", "No"},
      {{"/Pages-"}, "No", "Yes", "No"},
      {{"/Pages+", "/Pages-"}, "No", "Yes", "No"},
      {{"/SaveBack+"}, "Yes", "Yes", "Yes"},
      {{"/SaveBack+", "/SaveBack-"}, "Yes", "Yes", "Yes"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.words.empty() ? std::string("none") : c.words[0] + " ...");
    WinsMan().SaveBack = WinsMan().RedrawAll = WinsMan().UsePages = true;
    CommandLine(c.words);
    StartUp();
    SaveSettings();
    EXPECT_EQ(Value("GDI", "SaveBack"), c.saveBack);
    EXPECT_EQ(Value("GDI", "ReDrawAll"), c.redraw);
    EXPECT_EQ(Value("GDI", "UsePages"), c.pages);
    // Graphics are closed here because the next row's StartUp calls SetGraph again.
    CloseGraph();
  }
}

TEST_F(SettingsTest, NoHaltKeepsTheProgramAfterAnOutOfMemoryReport) {
  CommandLine({"/nohalt"});
  ApplySwitches();
  EXPECT_FALSE(Vmm().HaltOnMemError);
  SaveSettings();
  EXPECT_EQ(Value("VMM", "HaltOnMemError"), "No");
}

TEST_F(SettingsTest, DdRecordsKeysIntoTheTemporaryDirectoryUnlessDemoIsGiven) {
  CommandLine({"/DD"});
  ApplySwitches();
  EXPECT_EQ(KbdEvents().MacroMode, kMacroRecord);
  EXPECT_EQ(KbdEvents().macroFile, TempDir() + "\\grstat.dem");
  // Ends the first recording; otherwise its mode could still be set when the "/demo" case expects
  // kMacroNone.
  StopKeyMacro();
  CommandLine({"/dd", "/demo"});
  ApplySwitches();
  EXPECT_EQ(KbdEvents().MacroMode, kMacroNone);
}

// With no TEMP that can be written (C:\TEMP the same place) the key file goes to the current
// directory: in a test the sandbox's, never the folder the test was started from.
TEST_F(SettingsTest, DdWithoutAWritableTempRecordsIntoTheCurrentDirectory) {
  const fs::path locked = box_.Root() / "locked";
  fs::create_directories(locked);
  ASSERT_EQ(::setenv("TEMP", locked.c_str(), 1), 0);  // the sandbox puts TEMP back
  M().dos.SetHostTemp(locked.string());
  // The directory exists on the host and could be written, so the refusal has to come from this
  // fault on opening files there.
  M().dos.InjectFault({"locked", pc::DosOp::Open, 1, pc::kDosAccessDenied, 0});
  CommandLine({"/DD"});
  ApplySwitches();
  StopKeyMacro();
  M().dos.ClearFaults();
  EXPECT_TRUE(fs::is_regular_file(box_.Prog() / "grstat.dem"));
  EXPECT_TRUE(fs::is_empty(locked));
  EXPECT_FALSE(fs::exists(fs::current_path() / "grstat.dem"));
}

// Only the low byte of a number is kept: 300 is 256 + 44 and gives 44; $107 is hexadecimal, 256 +
// 7, and gives 7. The fonts whose keys are not in the file show their defaults. Saving then
// replaces the 300 with the reduced 44.
TEST_F(SettingsTest, FontSettingsComeFromTheFileAsLowBytes) {
  WriteConfig("[Шрифты]\r\nШрифт меню=300\r\nШрифт помощи=$107\r\nШрифт заголовков окон=3\r\n");
  CommandLine({});
  StartUp();
  const SettingsState& s = Settings();
  EXPECT_EQ(Buttons().MenuFont, 44);
  EXPECT_EQ(GrHelp().HelpFont, 7);
  EXPECT_EQ(WindowsL().TitleFont, 3);
  EXPECT_EQ(Viewer().ViewerFont, 0);
  EXPECT_EQ(GrEdStrUnit().EditorFont, 0);
  EXPECT_EQ(s.FileSelectorFont, 2);
  EXPECT_EQ(SetBoxUnit().DialogFont, 1);
  EXPECT_EQ(Buttons().MenuFontSize, 1);
  EXPECT_TRUE(s.fontsRead);
  SaveSettings();
  EXPECT_EQ(Value("Шрифты", "Шрифт меню"), "44");
}

// The switch has the last word over the file's 6, as StartUp applies the switches once more after
// ReadFontSettings.
TEST_F(SettingsTest, FontSwitchGivesTheMenuFontOne) {
  WriteConfig("[Шрифты]\r\nШрифт меню=6\r\n");
  CommandLine({"/font"});
  StartUp();
  EXPECT_EQ(Buttons().MenuFont, 1);
}

// The 300 must stay as typed although the unit holds 44; it takes SaveSettings to rewrite it. The
// text is compared whole, after conversion back from the CP866 that WriteConfig stores.
TEST_F(SettingsTest, ReadingFontsChangesNothingInTheFile) {
  const std::string before = "[Шрифты]\r\nШрифт меню=300\r\n";
  WriteConfig(before);
  CommandLine({});
  StartUp();
  EXPECT_EQ(pc::Cp866ToUtf8(support::ReadHostFile(ConfigHost())), before);
}

TEST_F(SettingsTest, AScreenOf200LinesNeitherReadsNorWritesTheFontSection) {
  CommandLine({"/CGA", "/HI"});
  StartUp();
  // Everything below depends on the 200-line mode, so the test stops here if another one came up.
  ASSERT_EQ(GetMaxY(), 199);
  const SettingsState& s = Settings();
  EXPECT_FALSE(s.fontsRead);
  EXPECT_EQ(Buttons().MenuFont, 0);
  EXPECT_EQ(SetBoxUnit().DialogFont, 0);
  EXPECT_EQ(GrHelp().HelpFont, 0);
  EXPECT_EQ(WindowsL().TitleFont, 0);
  SaveSettings();
  for (const std::string& line : ConfigLines()) EXPECT_NE(line, "[Шрифты]");
}

TEST_F(SettingsTest, AScreenOf200LinesKeepsAnExistingFontSectionAsItWas) {
  const std::string fonts = "[Шрифты]\r\nШрифт меню=3\r\nШрифт диалогов(сообщений)=4\r\n";
  WriteConfig(fonts);
  CommandLine({"/CGA", "/HI"});
  StartUp();
  EXPECT_EQ(Buttons().MenuFont, 0);
  EXPECT_EQ(SetBoxUnit().DialogFont, 0);
  SaveSettings();
  const std::string text = pc::Cp866ToUtf8(support::ReadHostFile(ConfigHost()));
  // The section must still open the file unchanged, and the next check makes sure that no font key
  // it lacked was added to it.
  EXPECT_EQ(text.substr(0, fonts.size()), fonts);
  EXPECT_EQ(text.find("Шрифт просмотра"), std::string::npos);
  EXPECT_EQ(Value("Шрифты", "Шрифт меню"), "3");
}

// Scales are fractions over 100. The expected small-font values are the other roles' values times
// 2.7, rounded: 49 gives 132.3, so 132, and 81 gives 218.7, so 219.
TEST_F(SettingsTest, FontScalesFollowTheScreenHeightAndTheSmallFontIsLarger) {
  struct Case {
    std::vector<std::string> words;
    int maxY;
    int16_t mx, my, smallMx, smallMy;
  };
  const Case cases[] = {
      {{"/VGA", "/HI"}, 479, 49, 81, 132, 219},
      {{}, 349, 49, 55, 132, 149},
      {{"/CGA", "/HI"}, 199, 47, 40, 127, 108},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.maxY);
    CommandLine(c.words);
    StartUp();
    ASSERT_EQ(GetMaxY(), c.maxY);
    int16_t mx, dx, my, dy;
    for (int role : {1, 3, 10}) {
      grGetFontScale(role, mx, dx, my, dy);
      EXPECT_EQ(mx, c.mx) << role;
      EXPECT_EQ(dx, 100) << role;
      EXPECT_EQ(my, c.my) << role;
      EXPECT_EQ(dy, 100) << role;
    }
    grGetFontScale(SmallFont, mx, dx, my, dy);
    EXPECT_EQ(mx, c.smallMx);
    EXPECT_EQ(dx, 100);
    EXPECT_EQ(my, c.smallMy);
    EXPECT_EQ(dy, 100);
    CloseGraph();
  }
}

// The first save creates the file and the second finds it there; comparing all bytes catches
// anything appended twice.
TEST_F(SettingsTest, PrinterCommentsAreWrittenOnceOverSeveralRuns) {
  CommandLine({});
  StartUp();
  SaveSettings();
  const std::string first = support::ReadHostFile(ConfigHost());
  SaveSettings();
  EXPECT_EQ(support::ReadHostFile(ConfigHost()), first);
}

TEST_F(SettingsTest, WithANetworkTheNetwareSectionComesLast) {
  NetMsg().version = 312;
  CommandLine({});
  StartUp();
  SaveSettings();
  const std::vector<std::string> lines = ConfigLines();
  // Keeps size() - 3 from wrapping round, as the size is unsigned.
  ASSERT_GE(lines.size(), 3u);
  EXPECT_EQ(lines[lines.size() - 3], "");
  EXPECT_EQ(lines[lines.size() - 2], "[Netware]");
  EXPECT_EQ(lines.back(), "Use=Yes");
}

// The values are set before StartUp, so they have to survive both passes over the switches as well
// as the save.
TEST_F(SettingsTest, OtherSettingsKeepTheirValuesAndKeys) {
  CommandLine({});
  KbdEvents().KeyClickDuration = 1;
  KbdEvents().KeyClickFrequency = 180;
  GrLayer().ClearColor = 15;
  Settings().DoPattern = false;
  StartUp();
  SaveSettings();
  EXPECT_EQ(Value("Звук", "Длительность"), "1");
  EXPECT_EQ(Value("Звук", "Частота"), "180");
  EXPECT_EQ(Value("Screen", "ClearColor"), "15");
  EXPECT_EQ(Value("Screen", "DoPattern"), "No");
}

// A new file is written in UTF-8, as the host's editors write it; a file that exists keeps
// its encoding, so whoever edits it reads it as before.
TEST_F(SettingsTest, ANewFileIsUtf8AndAnOldOneKeepsItsEncoding) {
  CommandLine({});
  StartUp();
  SaveSettings();
  const std::string fresh = support::ReadHostFile(ConfigHost());
  EXPECT_TRUE(pc::IsValidUtf8(fresh));
  // Pure ASCII would also count as valid UTF-8, so the Cyrillic heading is looked for as well.
  EXPECT_NE(fresh.find("[Пользователь]\r\n"), std::string::npos);
  // Read back as UTF-8; nothing changed, so nothing is written (the file keeps even line
  // ends of its own) and that is no failure.
  std::string lf = fresh;
  std::erase(lf, '\r');
  support::WriteHostFile(ConfigHost(), lf);
  EXPECT_EQ(SaveSettings(), 0);
  EXPECT_EQ(support::ReadHostFile(ConfigHost()), lf);

  const std::string fonts = "[Шрифты]\r\nШрифт меню=3\r\n";
  for (const bool utf8 : {false, true}) {
    const std::string before = utf8 ? fonts : pc::Utf8ToCp866(fonts);
    StartShell();
    // Written directly because WriteConfig would convert the text to CP866 in both rounds.
    support::WriteHostFile(ConfigHost(), before);
    CommandLine({});
    StartUp();
    SaveSettings();
    const std::string after = support::ReadHostFile(ConfigHost());
    EXPECT_EQ(after.substr(0, before.size()), before) << utf8;
    const std::string user = "[Пользователь]\r\n";
    // The section added by the save has to be in the encoding the file already had, or the file
    // would end up mixed.
    EXPECT_NE(after.find(utf8 ? user : pc::Utf8ToCp866(user)), std::string::npos) << utf8;
    EXPECT_EQ(Value("Шрифты", "Шрифт меню"), "3") << utf8;
  }
}

// The key in OPORPLAN.INI redirects the save: standard.ini is not created, and my.ini starts with
// the same section and key, so it names itself.
TEST_F(SettingsTest, TheDefaultIniFileCanNameAnotherConfiguration) {
  support::WriteHostFile(Host("OPORPLAN.INI"),
                         pc::Utf8ToCp866("[Пользователь]\r\nФайл конфигурации=P:\\my.ini\r\n"));
  CommandLine({});
  StartUp();
  SaveSettings();
  EXPECT_FALSE(fs::exists(ConfigHost()));
  const std::string text = Utf8Text(Host("my.ini"));
  const std::string head = "[Пользователь]\r\nФайл конфигурации=P:\\my.ini\r\n";
  EXPECT_EQ(text.substr(0, head.size()), head);
}

}  // namespace
