#pragma once
// The shell's units on a session started up to the buttons, with graphics off until a test
// starts it; settings and ComFace at their values at load. The machine has no XMS, and a
// mouse and a network shell only where the test asks for them.
#include <string>
#include <vector>

#include "graphics/bgi.h"
#include "graphics/buttons.h"
#include "graphics/grlayer.h"
#include "graphics/windowsl.h"
#include "graphics/winsman.h"
#include "input/kbdevents.h"
#include "input/mouse.h"
#include "memory/vmm.h"
#include "platform/cp866.h"
#include "services/files.h"
#include "services/strnum.h"
#include "shell/comface.h"
#include "shell/ini.h"
#include "shell/netmsg.h"
#include "shell/settings.h"
#include "shell/textbuf.h"
#include "support/sessiontest.h"

namespace shelltest {

namespace fs = std::filesystem;

struct ShellOptions {
  std::size_t heapKb = 400;
  bool mouse = false;
  std::string netDir;  // a network shell on this directory, "" none
  std::string login;
  const char* upTo = "Buttons";
};

class ShellTest : public support::SessionTest {
 protected:
  // 21 December 1995, 14:03:09.50.
  static constexpr pc::DosDateTime kClock{1995, 12, 21, 4, 14, 3, 9, 50};

  void SetUp() override { StartShell(shell_); }

  // A new session for the shell; a second call starts over.
  void StartShell(const ShellOptions& o = ShellOptions{}) {
    support::SessionSetup s;
    s.clock = kClock;
    s.heapKb = o.heapKb;
    s.mouse = o.mouse;
    s.xmsKb = 0;
    s.upTo = "Xms";
    if (!o.netDir.empty()) fs::create_directories(o.netDir);
    s.configure = [o](pc::MachineConfig& cfg) {
      cfg.netDir = o.netDir;
      cfg.login = o.login;
    };
    Boot(s);
    Vmm().MsgOnMemError = false;  // no report box while the unit starts
    StartUpTo("Vmm");
    Vmm().MsgOnMemError = true;
    StartUpTo(o.upTo);
  }

  void TearDown() override {
    if (session_) StopKeyMacro();
    SessionTest::TearDown();
  }

  // The shared directory of a network shell.
  fs::path NetDir() const { return box_.Root() / "net"; }

  ShellOptions shell_;  // what SetUp starts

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

  fs::path ConfigHost() { return Host("SAVE") / "standard.ini"; }
  // A file the program wrote, in UTF-8: it writes UTF-8 or CP866, as the file was before.
  static std::string Utf8Text(const fs::path& host) {
    const std::string raw = support::ReadHostFile(host);
    return pc::IsValidUtf8(raw) ? raw : pc::Cp866ToUtf8(raw);
  }
  // The configuration file's lines, CRLF-split, in UTF-8.
  std::vector<std::string> ConfigLines() {
    std::vector<std::string> lines;
    const std::string text = Utf8Text(ConfigHost());
    std::size_t at = 0;
    while (at < text.size()) {
      std::size_t end = text.find("\r\n", at);
      if (end == std::string::npos) end = text.size();
      lines.push_back(text.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }
  void WriteConfig(const std::string& utf8) {
    fs::create_directories(Host("SAVE"));
    support::WriteHostFile(ConfigHost(), pc::Utf8ToCp866(utf8));
  }
  // A value of the written file, UTF-8 in and out.
  std::string Value(const std::string& section, const std::string& key) {
    return pc::Cp866ToUtf8(ReadIniString(pc::Utf8ToCp866(section), pc::Utf8ToCp866(key), "<none>",
                                         "P:\\SAVE\\standard.ini")
                               .view());
  }
};

}  // namespace shelltest
