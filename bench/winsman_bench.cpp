// Opening and closing a 300x150 window over a covered screen with save background on, and
// RedrawAllWindows of a stack of five windows, with and without pages.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "graphics/bgi.h"
#include "graphics/grlayer.h"
#include "graphics/regions.h"
#include "graphics/windowsl.h"
#include "graphics/winsman.h"
#include "input/mouse.h"
#include "memory/vmm.h"
#include "memory/xms.h"
#include "platform/machine.h"
#include "services/error.h"
#include "services/exitchain.h"
#include "services/files.h"

namespace fs = std::filesystem;

namespace {

class Rig {
 public:
  explicit Rig(int mode) {
    // Taken once: TEMP points into the previous rig's directory afterwards.
    static const fs::path base = fs::temp_directory_path();
    root_ = base / ("oporplan-bench-winsman-" + std::to_string(mode));
    fs::remove_all(root_);
    fs::create_directories(root_);
    setenv("TEMP", root_.c_str(), 1);
    pc::MachineConfig cfg;
    cfg.programDir = root_.string();
    machine_ = std::make_unique<pc::Machine>(cfg);
    ExitChainReset();
    ErrorReset();
    FilesReset();
    MouseReset();
    XmsReset();
    VmmReset();
    GrLayerReset();
    WinsManReset();
    WindowsLReset();
    FilesStart();
    ExitChainStart();
    XmsStart();
    Vmm().MsgOnMemError = false;
    Vmm().HaltOnMemError = false;
    VmmStart();
    BgiStart();
    GrLayerStart();
    int d = VGA, m = mode;
    grInit(d, m, "P:\\");
    WindowsLStart();
    InitWinsMan();
    // A covered screen: nothing of it can be cleared instead of saved.
    std::mt19937 rng(5);
    uint8_t* p = machine_->display.Active();
    const int n = machine_->display.Width() * machine_->display.Height();
    for (int i = 0; i < n; ++i) p[i] = static_cast<uint8_t>(rng() & 15);
  }
  ~Rig() {
    WinsManExitProc();
    VmmExitHook();
    WinsManReset();
    machine_.reset();
    std::error_code ec;
    fs::remove_all(root_, ec);
  }

 private:
  fs::path root_;
  std::unique_ptr<pc::Machine> machine_;
};

void FillClient(RegionBlock& r, int16_t, int16_t, int16_t, int16_t) {
  RedrawFrame(r);
  SetFillStyle(SolidFill, static_cast<int>(r.handle % 15) + 1);
  Bar(0, 0, grViewMaxX(), grViewMaxY());
}

void BM_OpenCloseSaveBack(benchmark::State& state) {
  Rig rig(VGAHi);
  WinsMan().SaveBack = true;
  WinsMan().RedrawAll = false;
  for (auto _ : state) {
    WindowHandle h = 0;
    CreateWindow(170, 165, 469, 314, "Окно"_cp, "", kStyleClose, h);
    OpenWindow(h);
    CloseWindow(h);
    benchmark::DoNotOptimize(h);
  }
}
BENCHMARK(BM_OpenCloseSaveBack)->Unit(benchmark::kMicrosecond);

// Five overlapping framed windows with painters on a 640x350 screen, which has two pages.
void BM_RedrawAllWindows(benchmark::State& state) {
  Rig rig(VGAMed);
  WinsMan().SaveBack = false;
  WinsMan().RedrawAll = true;
  WinsMan().UsePages = state.range(0) != 0;
  for (int i = 0; i < 5; ++i) {
    WindowHandle h = 0;
    CreateWindow(40 + 60 * i, 30 + 40 * i, 339 + 60 * i, 189 + 40 * i, "Окно"_cp, "",
                 kStyleScrollAll, h);
    AddPainter(h, FillClient, nullptr);
    OpenWindow(h);
  }
  for (auto _ : state) RedrawAllWindows();
  state.SetLabel(WinsMan().UsePages ? "pages" : "no pages");
}
BENCHMARK(BM_RedrawAllWindows)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
