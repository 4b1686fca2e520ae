// SaveScreen and RestoreScreen of a whole 640x480 16-colour screen, its bands kept in
// conventional memory, in XMS, and in swap files.
#include <benchmark/benchmark.h>

#include "graphics/regions.h"
#include "memory/vmm.h"
#include "rigs.h"

namespace {

using Rig = benchrig::ScreenRig;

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
