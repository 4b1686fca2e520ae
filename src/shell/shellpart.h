#pragma once
// The shell's part of a session: text buffers, INI files, settings, system dialogs, network.
#include "dialogs/dialogspart.h"
#include "shell/textbuf.h"
#include "shell/settings.h"
#include "shell/comface.h"
#include "shell/netmsg.h"
#include "shell/sysdlg.h"
#include "shell/ini.h"

struct ShellPart : DialogsPart {
 protected:
  explicit ShellPart(std::unique_ptr<pc::Machine> machine) : DialogsPart(std::move(machine)) {
    // Until the units' states live here: each unit back at its values at load.
    TextBufReset();
    SettingsReset();
    ComFaceReset();
    NetMsgReset();
    SysDlgReset();
    IniReset();
  }
};
