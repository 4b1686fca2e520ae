// The figures the program is held to at 640x480: the frame copy that is the floor of any
// picture, a cursor move in an exercise, the transport table drawn whole, and a message
// box opened and closed over the trainer's screen. Presenting a frame is bench_bgi's
// BM_PresentHeadless, a whole screen saved and restored is bench_regions'.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "dialogs/setbox.h"
#include "graphics/bgi.h"
#include "graphics/winsman.h"
#include "input/kbdevents.h"
#include "platform/machine.h"
#include "platform/picture.h"
#include "rigs.h"
#include "support/testsession.h"
#include "trainer/tableview.h"

namespace {

void BM_FrameCopy640x480(benchmark::State& state) {
  std::vector<uint8_t> from(640 * 480, 7), to(640 * 480);
  for (auto _ : state) {
    std::memcpy(to.data(), from.data(), from.size());
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * 640 * 480);
}
BENCHMARK(BM_FrameCopy640x480);

// A full 640x480 frame presented in a real window: palette conversion and upload. Needs an
// X display (xvfb-run build/bench/bench_acceptance --benchmark_filter=Window).
void BM_PresentWindow640x480(benchmark::State& state) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') {
    state.SkipWithError("no X display; run under xvfb-run");
    return;
  }
  setenv("SDL_AUDIODRIVER", "dummy", 0);
  support::SessionSetup setup;
  setup.mouse = false;
  setup.xmsKb = 0;
  setup.upTo = "Bgi";
  setup.configure = [](pc::MachineConfig& cfg) { cfg.headless = false; };
  support::SandboxSession s("bench-window", setup);
  pc::Machine& machine = s.session.M();
  int d = VGA, m = VGAHi;
  InitGraph(d, m, "");
  SetFillStyle(SolidFill, 3);
  Bar(0, 0, 639, 479);
  for (auto _ : state) {
    machine.display.Touch();
    machine.Present(true);
  }
  CloseGraph();
}
BENCHMARK(BM_PresentWindow640x480)->Unit(benchmark::kMicrosecond);

using benchrig::Trainer;

const char* ModeName(bool hi) { return hi ? "640x480" : "640x350"; }

// Two cell inversions (the old place and the new) and the frame presented; with the
// second argument 1 the frame is also composed as a window would show it.
void BM_CursorMove(benchmark::State& state) {
  const bool hi = state.range(0) != 0;
  const bool compose = state.range(1) != 0;
  Trainer t(hi);
  state.SetLabel(std::string(ModeName(hi)) + (compose ? ", composed" : ""));
  int column = 1;
  ToggleCellHighlight(1, column);
  for (auto _ : state) {
    const int next = column % 5 + 1;
    ToggleCellHighlight(1, column);
    ToggleCellHighlight(1, next);
    column = next;
    t.M().Present(true);
    if (compose) benchmark::DoNotOptimize(pc::ComposePicture(t.M()));
  }
}
BENCHMARK(BM_CursorMove)->Args({0, 0})->Args({1, 0})->Args({1, 1})->Unit(benchmark::kMicrosecond);

void BM_DrawTransportTable(benchmark::State& state) {
  const bool hi = state.range(0) != 0;
  Trainer t(hi);
  state.SetLabel(ModeName(hi));
  // The table keeps what it drew and redraws only what changed: forgetting it draws it whole.
  for (auto _ : state) {
    TableView().Drawn.valid = false;
    DrawTransportTable();
  }
}
BENCHMARK(BM_DrawTransportTable)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The box waits for its key: the idle procedures give it one as soon as it asks.
void PressEnter() { pc::PC().keyboard.Push(pc::KeyPair{13, 0x1C}); }

// Arg 0: background saved and restored; 1: redraw all with pages.
void BM_MessageBox(benchmark::State& state) {
  Trainer t(true);
  const bool redraw = state.range(0) != 0;
  state.SetLabel(redraw ? "redraw all, pages" : "background saved");
  WinsMan().SaveBack = !redraw;
  WinsMan().RedrawAll = redraw;
  WinsMan().UsePages = redraw;
  KbdEvents().KeyClick = false;
  AddIdleProc(PressEnter);
  for (auto _ : state) MessageBox("Сообщение"_cp, "Задача решена верно!"_cp);
}
BENCHMARK(BM_MessageBox)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
