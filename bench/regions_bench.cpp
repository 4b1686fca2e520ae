// SaveScreen and RestoreScreen of a whole 640x480 16-colour screen, its bands kept in
// conventional memory, in XMS, and in swap files.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "graphics/bgi.h"
#include "graphics/grlayer.h"
#include "graphics/regions.h"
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
  Rig(std::size_t heapKb, uint32_t xmsKb) {
    // Taken once: TEMP points into the previous rig's directory afterwards.
    static const fs::path base = fs::temp_directory_path();
    root_ = base /
            ("oporplan-bench-regions-" + std::to_string(heapKb) + "-" + std::to_string(xmsKb));
    fs::remove_all(root_);
    fs::create_directories(root_);
    setenv("TEMP", root_.c_str(), 1);
    pc::MachineConfig cfg;
    cfg.heapKb = heapKb;
    cfg.xmsKb = xmsKb;
    cfg.programDir = root_.string();
    machine_ = std::make_unique<pc::Machine>(cfg);
    ExitChainReset();
    ErrorReset();
    FilesReset();
    MouseReset();
    XmsReset();
    VmmReset();
    GrLayerReset();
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
    uint8_t* p = machine_->display.Active();
    for (int i = 0; i < 640 * 480; ++i) p[i] = static_cast<uint8_t>(rng() & 15);
  }
  ~Rig() {
    VmmExitHook();
    machine_.reset();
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
  std::unique_ptr<pc::Machine> machine_;
};

void SaveAndRestore(benchmark::State& state, std::size_t heapKb, uint32_t xmsKb,
                    uint8_t expected) {
  Rig rig(heapKb, xmsKb);
  for (auto _ : state) {
    VmmHandle h = 0;
    GraphicsState* s = nullptr;
    SaveScreen(h, s);
    if (h == 0 || rig.Where(h) != expected) {
      state.SkipWithError("the bands are not where this case wants them");
      break;
    }
    RestoreScreen(h, s);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 2 * 640 * 480 / 2);
}

void BM_ScreenInMemory(benchmark::State& state) { SaveAndRestore(state, 2048, 16384, kVmmMemory); }
void BM_ScreenInXms(benchmark::State& state) { SaveAndRestore(state, 140, 16384, kVmmXms); }
void BM_ScreenOnDisk(benchmark::State& state) { SaveAndRestore(state, 140, 0, kVmmDisk); }

BENCHMARK(BM_ScreenInMemory);
BENCHMARK(BM_ScreenInXms);
BENCHMARK(BM_ScreenOnDisk);

}  // namespace

BENCHMARK_MAIN();
