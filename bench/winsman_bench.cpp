// Opening and closing a 300x150 window over a covered screen with save background on, and
// RedrawAllWindows of a stack of five windows, with and without pages.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "graphics/bgi.h"
#include "graphics/grlayer.h"
#include "graphics/windowsl.h"
#include "graphics/winsman.h"
#include "rigs.h"

namespace {

// A covered screen in this mode with the window manager started.
struct Rig : benchrig::ScreenRig {
  explicit Rig(int mode) : ScreenRig(400, 16384, mode, "WinsMan") {}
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
