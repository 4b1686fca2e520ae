#pragma once
// The shell's part of a session: text buffers, INI files, settings, system dialogs, network.
#include "dialogs/dialogspart.h"
#include "shell/textbuf.h"
#include "shell/settings.h"
#include "shell/comface.h"
#include "shell/netmsg.h"
#include "shell/ini.h"

struct ShellPart : DialogsPart {
  TextBufState textBuf;
  SettingsState settings;
  ComFaceState comFace;
  NetMsgState netMsg;
  IniState ini;

 protected:
  explicit ShellPart(std::unique_ptr<pc::Machine> machine) : DialogsPart(std::move(machine)) {}
};
