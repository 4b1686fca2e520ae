#pragma once
// The services fixture with everything the shell reaches started: lists, exit chain, mouse,
// XMS, memory manager, paged arrays, keyboard events, graphics library and layer, text
// buffers and INI files; settings and ComFace at their values at load. Graphics is off until
// a test starts it.
#include <string>
#include <vector>

#include "dialogs/gredstr.h"
#include "dialogs/setbox.h"
#include "graphics/bgi.h"
#include "graphics/buttons.h"
#include "graphics/grlayer.h"
#include "graphics/windowsl.h"
#include "graphics/winsman.h"
#include "input/kbdevents.h"
#include "input/mouse.h"
#include "input/pagedarr.h"
#include "memory/lists.h"
#include "memory/vmm.h"
#include "memory/xms.h"
#include "platform/cp866.h"
#include "services/svc_fixture.h"
#include "shell/comface.h"
#include "shell/ini.h"
#include "shell/settings.h"
#include "shell/textbuf.h"

namespace shelltest {

namespace fs = std::filesystem;

class ShellTest : public svctest::ServicesTest {
 protected:
  void SetUp() override {
    ServicesTest::SetUp();
    if (withMouse_) {
      // The services fixture's machine has no mouse: a new one, before anything uses its heap.
      FilesReset();
      pc::MachineConfig cfg = M().Config();
      cfg.mouse = true;
      machine_.reset();
      machine_ = std::make_unique<pc::Machine>(cfg);
      M().dos.SetHostTemp((dir_ / "ctemp").string());
      if (consoleOut_ != nullptr) M().console.State().out = consoleOut_;
      M().console.State().ansi = false;
      FilesStart();
    }
    ListsStart();
    ExitChainStart();
    MouseReset();
    XmsReset();
    VmmReset();
    PagedArraysReset();
    KbdEventsReset();
    IniReset();
    TextBufReset();
    GrLayerReset();
    WindowsLReset();
    WinsManReset();
    ButtonsReset();
    SetBoxReset();
    GrEdStrReset();
    SettingsReset();
    ComFaceReset();
    StrNumStart();
    MouseStart();
    XmsStart();
    Vmm().MsgOnMemError = false;  // no report box while the unit starts
    VmmStart();
    Vmm().MsgOnMemError = true;
    PagedArraysStart();
    KbdEventsStart();
    BgiStart();
    GrLayerStart();
    TextBufStart();
    WindowsLStart();
    InitWinsMan();
    ButtonsStart();
    GrEdStrStart();
  }

  void TearDown() override {
    StopKeyMacro();
    GrEdStrReset();
    SetBoxReset();
    ButtonsReset();
    WinsManReset();
    WindowsLReset();
    if (Bgi().graphics) CloseGraph();
    if (TextBuf().registry != nullptr) ListDisposeAll(TextBuf().registry);
    TextBufReset();
    IniReset();
    ComFaceReset();
    SettingsReset();
    KbdEventsReset();
    PagedArraysReset();
    VmmExitHook();
    VmmReset();
    XmsReset();
    MouseReset();
    GrLayerReset();
    ServicesTest::TearDown();
  }

  bool withMouse_ = false;

  // The command line, words in UTF-8.
  static void CommandLine(const std::vector<std::string>& words) {
    std::vector<ShortString> params;
    for (const auto& w : words) params.emplace_back(pc::Utf8ToCp866(w));
    SetCommandLineParams(params);
  }

  // The shell's start-up as the application calls it.
  static void StartUp() {
    ApplySwitches();
    SetGraph();
    ReadFontSettings();
    ApplySwitches();
  }

  // Pixels of the active page.
  uint8_t Px(int x, int y) { return M().display.Active()[y * M().display.Width() + x]; }
  void FillScreen(int color) {
    uint8_t* p = M().display.Active();
    std::fill(p, p + M().display.Width() * M().display.Height(), static_cast<uint8_t>(color));
  }

  fs::path Host(const std::string& name) { return dir_ / "prog" / name; }
  fs::path ConfigHost() { return Host("SAVE") / "standard.ini"; }
  // The configuration file's lines, CRLF-split, in UTF-8.
  std::vector<std::string> ConfigLines() {
    std::vector<std::string> lines;
    const std::string text = svctest::ReadHostFile(ConfigHost());
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = text.find("\r\n", at);
      if (end == std::string::npos) end = text.size();
      lines.push_back(pc::Cp866ToUtf8(text.substr(at, end - at)));
      at = end + 2;
    }
    return lines;
  }
  void WriteConfig(const std::string& utf8) {
    fs::create_directories(Host("SAVE"));
    svctest::WriteHostFile(ConfigHost(), pc::Utf8ToCp866(utf8));
  }
  // A value of the written file, UTF-8 in and out.
  std::string Value(const std::string& section, const std::string& key) {
    return pc::Cp866ToUtf8(ReadIniString(pc::Utf8ToCp866(section), pc::Utf8ToCp866(key), "<none>",
                                         "P:\\SAVE\\standard.ini")
                               .view());
  }
};

}  // namespace shelltest
