#pragma once
// The set-ups the benchmarks share: the trainer with a problem on the screen, and a noisy
// 640x480 screen with the memory manager started for saving whole screens.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "dialogs/setbox.h"
#include "graphics/bgi.h"
#include "graphics/grlayer.h"
#include "graphics/regions.h"
#include "graphics/winsman.h"
#include "graphics/windowsl.h"
#include "input/kbdevents.h"
#include "input/mouse.h"
#include "input/pagedarr.h"
#include "memory/vmm.h"
#include "memory/xms.h"
#include "platform/machine.h"
#include "platform/picture.h"
#include "services/error.h"
#include "services/exitchain.h"
#include "services/files.h"
#include "services/strnum.h"
#include "shell/comface.h"
#include "shell/ini.h"
#include "shell/settings.h"
#include "shell/textbuf.h"
#include "trainer/mainseq.h"
#include "trainer/session.h"
#include "trainer/problem.h"
#include "trainer/prompts.h"
#include "trainer/tableview.h"
#include "trainer/trainer.h"

namespace benchrig {

namespace fs = std::filesystem;

// The host's temporary directory, taken once: the rigs point TEMP into their own
// directories, which are gone once they end.
inline const fs::path& HostTemp() {
  static const fs::path base = fs::temp_directory_path();
  return base;
}

// The trainer as the program sets it up, with a problem on the screen.
class Trainer {
 public:
  explicit Trainer(bool hi) {
    const fs::path& base = HostTemp();
    root_ = base / ("oporplan-bench-accept-" + std::to_string(hi));
    fs::remove_all(root_);
    fs::create_directories(root_ / "temp");
    setenv("TEMP", (root_ / "temp").c_str(), 1);
    pc::MachineConfig cfg;
    cfg.headless = true;
    cfg.virtualClock = true;
    cfg.clockStart = {2026, 12, 22, 2, 9, 5, 7, 43};
    cfg.programDir = root_.string();
    session_.reset();
    session_ = Session::Make(cfg);
    session_->StartUpTo();
    if (hi)
      SetCommandLineParams({ShortString("/VGA"), ShortString("/HI")});
    else
      SetCommandLineParams({});
    SetUpTrainer();
    GenerateProblem();
    DrawTransportTable();
    SelectMainWindow();
  }
  ~Trainer() {
    VmmExitHook();
    session_.reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  pc::Machine& M() { return session_->machine(); }

 private:
  fs::path root_;
  std::unique_ptr<Session> session_;
};

// A 640x480 16-colour screen of noise, the memory manager started with this heap and XMS.
class ScreenRig {
 public:
  ScreenRig(std::size_t heapKb, uint32_t xmsKb) {
    const fs::path& base = HostTemp();
    root_ = base /
            ("oporplan-bench-regions-" + std::to_string(heapKb) + "-" + std::to_string(xmsKb));
    fs::remove_all(root_);
    fs::create_directories(root_);
    setenv("TEMP", root_.c_str(), 1);
    pc::MachineConfig cfg;
    cfg.heapKb = heapKb;
    cfg.xmsKb = xmsKb;
    cfg.programDir = root_.string();
    session_ = Session::Make(cfg);
    FilesStart();
    ExitChainStart();
    XmsStart();
    Vmm().MsgOnMemError = false;
    Vmm().HaltOnMemError = false;
    VmmStart();
    BgiStart();
    GrLayerStart();
    int d = VGA, m = VGAHi;
    grInit(d, m, "P:\\");
    std::mt19937 rng(5);
    uint8_t* p = session_->machine().display.Active();
    for (int i = 0; i < 640 * 480; ++i) p[i] = static_cast<uint8_t>(rng() & 15);
  }
  ~ScreenRig() {
    VmmExitHook();
    session_.reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // Where the first band rests after a save.
  uint8_t Where(VmmHandle h) const {
    const VmmDescriptor* d = DescriptorOf(h);
    return d ? d->state : 0;
  }

 private:
  fs::path root_;
  std::unique_ptr<Session> session_;
};

}  // namespace benchrig
