#pragma once
// The services' tests: a session on a sandbox with no mouse and no XMS, a clock at odd
// seconds, the modules started up to the files; names of the sandbox's host paths as DOS
// sees them, and TEMP and TMP to set.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/machine.h"
#include "services/error.h"
#include "services/exitchain.h"
#include "services/files.h"
#include "services/strnum.h"
#include "support/sessiontest.h"

namespace svctest {

namespace fs = std::filesystem;
using support::ReadHostFile;
using support::WriteHostFile;

class ServicesTest : public support::SessionTest {
 protected:
  // 21 December 1995, 14:03:09.50: odd seconds, so the log's two-second steps show.
  static constexpr pc::DosDateTime kClock{1995, 12, 21, 4, 14, 3, 9, 50};

  static support::SessionSetup ServicesSetup() {
    support::SessionSetup s;
    s.clock = kClock;
    s.mouse = false;
    s.xmsKb = 0;
    s.upTo = "Files";
    return s;
  }
  void SetUp() override { Boot(ServicesSetup()); }

  // The DOS name of a host path (C:\... or P:\...).
  ShortString Dos(const fs::path& host) { return ShortString(M().dos.FromHost(host.string())); }
  // TEMP and TMP (host paths) as the program sees them; empty removes the variable. The
  // sandbox puts both back.
  static void SetTemp(const std::string& temp, const std::string& tmp = "") {
    SetVar("TEMP", temp);
    SetVar("TMP", tmp);
  }
  static void SetVar(const char* name, const std::string& value) {
    if (value.empty()) ::unsetenv(name);
    else ::setenv(name, value.c_str(), 1);
  }

  const fs::path dir_ = box_.Root();  // prog/ is P:, temp/ TEMP, ctemp/ C:\TEMP
};

}  // namespace svctest
