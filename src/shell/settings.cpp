#include "shell/settings.h"

#include <cmath>
#include <limits>

#include "dialogs/gredstr.h"
#include "dialogs/grhelp.h"
#include "dialogs/setbox.h"
#include "dialogs/viewer.h"
#include "graphics/bgi.h"
#include "graphics/buttons.h"
#include "graphics/grlayer.h"
#include "graphics/windowsl.h"
#include "graphics/winsman.h"
#include "input/kbdevents.h"
#include "memory/vmm.h"
#include "platform/keyboard.h"
#include "platform/machine.h"
#include "services/files.h"
#include "services/strnum.h"
#include "shell/ini.h"
#include "shell/shellpart.h"
#include "shell/textbuf.h"

namespace {

constexpr std::string_view kDefaultConfig = "SAVE\\standard.ini";

// Every font role that follows the screen's user scale.
FontRoleSet ScaledRoles() {
  FontRoleSet set{};
  for (int r = 1; r <= 20; ++r) IncludeFontRole(set, r);
  return set;
}

// Rounds to the nearest integer instead of cutting: 2.7 times 47 is 126.9 and gives 127.
int16_t Scaled(double factor, int value) { return static_cast<int16_t>(std::lround(factor * value)); }

// The units keep a font number in one byte, so a value outside 0..255 wraps: 259 becomes 3 and -1
// becomes 255.
uint8_t LowByte(int32_t v) { return static_cast<uint8_t>(v & 0xFF); }

}  // namespace

SettingsState& Settings() { return Current<ShellPart>().settings; }

ShortString ConfigFileName() { return ResolveIniFile(ProgramDir() + kDefaultConfig); }

void ApplySwitches() {
  WinsManState& wm = WinsMan();
  if (HasSwitch("/DD") && !HasSwitch("/DEMO")) {
    ShortString name = TempDir();
    // The empty test must come first, because an empty name has no last character to look at.
    if (name.empty() || name[name.size() - 1] != '\\') name += '\\';
    name += "grstat.dem";
    StartKeyMacro(name, kMacroRecord);
  }
  if (HasSwitch("/NoHalt")) Vmm().HaltOnMemError = false;
  // When both switches of a pair are given, the one tested later wins: /XMS+ over /XMS- and
  // /SaveBack+ over /SaveBack-, but /ReDraw- over /ReDraw+.
  if (HasSwitch("/XMS-")) Vmm().MemoryPolicy = kPolicyMemDisk;
  if (HasSwitch("/XMS+")) Vmm().MemoryPolicy = kPolicyMemXmsDisk;
  if (HasSwitch("/SaveBack-")) wm.SaveBack = false;
  if (HasSwitch("/SaveBack+")) wm.SaveBack = true;
  if (HasSwitch("/ReDraw+")) wm.RedrawAll = true;
  if (HasSwitch("/ReDraw-")) wm.RedrawAll = false;
  // Paging follows the redraw mode even when no switch was given. The two page switches must be
  // tested after this line, or it would overwrite them.
  wm.UsePages = wm.RedrawAll;
  if (HasSwitch("/Pages+")) wm.UsePages = true;
  if (HasSwitch("/Pages-")) wm.UsePages = false;
  const ShortString value = SwitchValue("/CC").substr(0, 20);
  int32_t color = 0;
  // Text that is no number, or a number that does not fit 16 bits, leaves the colour as it was;
  // without the range test 65537 would be cast to 1.
  if (!value.empty() && ParseIniInt(value, color) &&
      color >= std::numeric_limits<int16_t>::min() && color <= std::numeric_limits<int16_t>::max())
    GrLayer().ClearColor = static_cast<int16_t>(color);
  // Scroll Lock can only silence the key click here; when it is off, the click keeps its setting.
  if ((pc::PC().keyboard.ShiftFlags() & pc::kScrollLock) != 0) KbdEvents().KeyClick = false;
}

void ReadFontSettings() {
  SettingsState& s = Settings();
  const int maxY = GetMaxY();
  if (maxY > 200) {
    const ShortString file = ConfigFileName();
    OpenTextBuffer(file, OptRewrite);
    const std::string_view section = "Шрифты"_cp;
    Viewer().ViewerFont = LowByte(ReadIniInt(section, "Шрифт просмотра"_cp, 0, file));
    GrHelp().HelpFont = LowByte(ReadIniInt(section, "Шрифт помощи"_cp, 5, file));
    GrEdStrUnit().EditorFont = LowByte(ReadIniInt(section, "Шрифт редактора"_cp, 0, file));
    Buttons().MenuFont = LowByte(ReadIniInt(section, "Шрифт меню"_cp, 1, file));
    s.FileSelectorFont = LowByte(ReadIniInt(section, "Шрифт выбора файла"_cp, 2, file));
    SetBoxUnit().DialogFont = LowByte(ReadIniInt(section, "Шрифт диалогов(сообщений)"_cp, 1, file));
    // The title font falls back on the number its unit already holds, the others on fixed numbers.
    WindowsL().TitleFont = LowByte(ReadIniInt(section, "Шрифт заголовков окон"_cp, WindowsL().TitleFont, file));
    s.fontsRead = true;
    CloseTextBuffer(file);
  } else {
    // On such a low screen the file is not opened, and the viewer, editor and file selector fonts
    // keep their values.
    SetBoxUnit().DialogFont = GrHelp().HelpFont = Buttons().MenuFont = 0;
    WindowsL().TitleFont = 0;
    s.fontsRead = false;
  }
  // Tested after both branches, so the switch wins over the file and over the low screen's 0.
  if (HasSwitch("/FONT")) Buttons().MenuFont = 1;
  Buttons().MenuFontSize = 1;
  // Multiplier and divisor form a ratio per direction. A highest line of 479 falls into the last
  // case and gives 49/100 across and 81/100 down; above 600 the fonts keep their full size.
  int multx = 100, divx = 100, multy = 100, divy = 100;
  if (maxY <= 200) {
    multx = 47, multy = 40;
  } else if (maxY <= 400) {
    multx = 49, multy = 55;
  } else if (maxY <= 600) {
    multx = 49, multy = 81;
  }
  grSetFontScales(ScaledRoles(), multx, divx, multy, divy, 0);
  // Set after the general call, so that this larger scale stands for SmallFont: with 49 and 81 it
  // becomes 132/100 and 219/100.
  grSetFontScale(SmallFont, Scaled(2.7, multx), divx, Scaled(2.7, multy), divy, 0);
}

int SaveSettings() {
  const SettingsState& s = Settings();
  const ShortString file = ConfigFileName();
  // A new file is UTF-8, as editors on the host write it; an old one keeps its encoding.
  OpenTextBuffer(file, OptRewrite | OptNewUtf8);
  WriteIniString("Пользователь"_cp, "Файл конфигурации"_cp, file, file);
  WriteIniString("Каталоги"_cp, "Картинки"_cp, "", file);
  const VmmState& vmm = Vmm();
  WriteIniBool("VMM", "HaltOnMemError", vmm.HaltOnMemError, file);
  WriteIniBool("VMM", "MsgOnMemError", vmm.MsgOnMemError, file);
  WriteIniInt("VMM", "MinReserve", vmm.MinReserve, file);
  WriteIniInt("VMM", "ReservedMemory", vmm.ReservedMemory, file);
  WriteIniBool("VMM", "UseXMS", vmm.MemoryPolicy == kPolicyMemXmsDisk, file);
  const WinsManState& wm = WinsMan();
  WriteIniBool("GDI", "SaveBack", wm.SaveBack, file);
  WriteIniBool("GDI", "ReDrawAll", wm.RedrawAll, file);
  WriteIniBool("GDI", "UsePages", wm.UsePages, file);
  const std::string_view sound = "Звук"_cp;
  const KbdEventsState& kbd = KbdEvents();
  WriteIniBool(sound, sound, kbd.KeyClick, file);
  WriteIniInt(sound, "Длительность"_cp, kbd.KeyClickDuration, file);
  WriteIniInt(sound, "Частота"_cp, kbd.KeyClickFrequency, file);
  WriteIniInt("Screen", "ClearColor", GrLayer().ClearColor, file);
  WriteIniBool("Screen", "DoPattern", s.DoPattern, file);
  if (s.fontsRead) {
    const std::string_view fonts = "Шрифты"_cp;
    WriteIniBool(fonts, "Пропорциональные шрифты"_cp, s.ProportionalFonts, file);
    WriteIniInt(fonts, "Шрифт просмотра"_cp, Viewer().ViewerFont, file);
    WriteIniInt(fonts, "Шрифт помощи"_cp, GrHelp().HelpFont, file);
    WriteIniInt(fonts, "Шрифт редактора"_cp, GrEdStrUnit().EditorFont, file);
    WriteIniInt(fonts, "Шрифт меню"_cp, Buttons().MenuFont, file);
    WriteIniInt(fonts, "Шрифт выбора файла"_cp, s.FileSelectorFont, file);
    WriteIniInt(fonts, "Шрифт диалогов(сообщений)"_cp, SetBoxUnit().DialogFont, file);
    WriteIniInt(fonts, "Шрифт заголовков окон"_cp, WindowsL().TitleFont, file);
    WriteIniString(fonts, "FontExt", Bgi().fileExt, file);
  }
  const std::string_view help = "Помощь"_cp;
  const GrHelpState& h = GrHelp();
  WriteIniInt(help, "Ширина окна"_cp, h.HelpWidth, file);
  WriteIniInt(help, "Высота окна"_cp, h.HelpHeight, file);
  WriteIniInt(help, "Пол"_cp, h.UserGender, file);
  WriteIniString(help, "Заголовок окна"_cp, h.HelpTitle, file);
  WriteIniReal("Математика"_cp, "Точность вывода чисел"_cp, StrNum().precision, file);
  const std::string_view printer = "Принтер"_cp;
  WriteIniInt(printer, "Тип"_cp, s.PrinterType, file);
  WriteIniComment(printer, "Пока поддерживается только Epson"_cp, file);
  WriteIniComment(printer, "Epson=1", file);
  WriteIniComment(printer, "DeskJet=2", file);
  WriteIniComment(printer, "LaserJet=3", file);
  if (s.networkFound && s.networkFound()) WriteIniBool("Netware", "Use", true, file);
  // Settings the file holds as they are already need no writing: that is no failure.
  const int status = CloseTextBuffer(file);
  return status == kTextNothingWritten ? 0 : status;
}
