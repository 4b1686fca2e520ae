#pragma once
// A fresh headless machine whose program directory and TEMP are a directory of the test's
// own, with every unit reset and started in the program's own order.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/gredstr.h"
#include "dialogs/grhelp.h"
#include "dialogs/setbox.h"
#include "dialogs/viewer.h"
#include "graphics/bgi.h"
#include "graphics/buttons.h"
#include "graphics/grlayer.h"
#include "input/kbdevents.h"
#include "input/mouse.h"
#include "input/pagedarr.h"
#include "memory/selfcheck.h"
#include "memory/vmm.h"
#include "memory/xms.h"
#include "platform/machine.h"
#include "platform/script.h"
#include "services/error.h"
#include "services/exitchain.h"
#include "services/files.h"
#include "services/strnum.h"
#include "graphics/winsman.h"
#include "shell/comface.h"
#include "shell/ini.h"
#include "shell/netmsg.h"
#include "shell/settings.h"
#include "shell/textbuf.h"
#include "trainer/journal.h"
#include "trainer/journalview.h"
#include "trainer/mainseq.h"
#include "trainer/session.h"
#include "trainer/optimize.h"
#include "trainer/problem.h"
#include "trainer/prompts.h"
#include "trainer/tableview.h"
#include "trainer/trainer.h"
#include "trainer/variant.h"

class TrainerMachineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    static const std::filesystem::path base = std::filesystem::temp_directory_path();
    root_ = base / ("trainer_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
                    std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "temp");
    const char* old = std::getenv("TEMP");
    hadTemp_ = old != nullptr;
    if (old) oldTemp_ = old;
    setenv("TEMP", (root_ / "temp").c_str(), 1);
  }

  void TearDown() override {
    if (session_) VmmExitHook();
    session_.reset();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
    if (hadTemp_) {
      setenv("TEMP", oldTemp_.c_str(), 1);
    } else {
      unsetenv("TEMP");
    }
  }

  // The machine and every unit at its values at load, then the program's module starts.
  void Boot(pc::DosDateTime clock = {2026, 12, 22, 2, 9, 5, 7, 43}) {
    pc::MachineConfig cfg;
    cfg.headless = true;
    cfg.virtualClock = true;
    cfg.clockStart = clock;
    cfg.programDir = root_.string();
    if (configure_) configure_(cfg);
    session_.reset();
    session_ = Session::Make(cfg);
    session_->StartUpTo();
  }

  // The trainer's set-up with these command-line switches ("/VGA", "/HI" for 640x480).
  void SetUpWith(std::vector<ShortString> switches) {
    SetCommandLineParams(std::move(switches));
    SetUpTrainer();
  }

  // Graphics on in a mode, as the shell's start-up would leave it.
  void Graphics(int mode) {
    int d = VGA, m = mode;
    grInit(d, m, "P:\\");
  }

  // Plays a script of user input (the script's own syntax); a script used up while the
  // program still asks for input ends the test program, so each gives all it needs.
  void Play(std::string_view text) {
    std::vector<pc::ScriptCommand> cmds;
    std::string error;
    ASSERT_TRUE(pc::ParseScript(text, cmds, error)) << error;
    session_->machine().SetScript(std::make_unique<pc::InputScript>(std::move(cmds)));
  }

  pc::Machine& M() { return session_->machine(); }
  int W() { return session_->machine().display.Width(); }
  uint8_t Px(int x, int y) { return session_->machine().display.Active()[y * W() + x]; }

  std::filesystem::path root_;
  std::function<void(pc::MachineConfig&)> configure_;  // changes Boot's machine
  bool hadTemp_ = false;
  std::string oldTemp_;
  std::unique_ptr<Session> session_;
};
