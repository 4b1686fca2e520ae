// Speed of the graphics library's drawing, images and texts, and of presenting a frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "graphics/bgi.h"
#include "platform/machine.h"
#include "platform/picture.h"
#include "support/testsession.h"

namespace {

// A 640x480 16-colour screen straight from the graphics library.
struct Screen {
  // Declared before machine because members are initialised in declaration order and machine
  // refers into this session. The constructor body runs last, so InitGraph finds the session
  // already set up as far as "Bgi".
  support::SandboxSession s{"bench-bgi", [] {
                              support::SessionSetup setup;
                              setup.upTo = "Bgi";
                              return setup;
                            }()};
  pc::Machine& machine = s.session.M();
  Screen() {
    int d = VGA, m = VGAHi;
    InitGraph(d, m, "");
  }
};

void BM_Bar100x50(benchmark::State& state) {
  Screen s;
  SetFillStyle(SolidFill, 3);
  for (auto _ : state) Bar(100, 100, 199, 149);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Bar100x50);

void BM_PatternBar100x50(benchmark::State& state) {
  Screen s;
  // 0xAA is 10101010 and 0x55 is 01010101, so alternating rows shift by one pixel and form a
  // checkerboard.
  SetFillPattern({0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55}, 1);
  // Both corners are inclusive: 100..199 by 100..149 is 100x50 pixels.
  for (auto _ : state) Bar(100, 100, 199, 149);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PatternBar100x50);

void BM_LineDiagonal(benchmark::State& state) {
  Screen s;
  for (auto _ : state) Line(0, 0, 639, 479);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LineDiagonal);

void BM_OutTextXY20ScaledTriplex(benchmark::State& state) {
  Screen s;
  SetTextStyle(TriplexFont, HorizDir, UserCharSize);
  // UserCharSize makes these factors count: the font's width is scaled by 49/100 and its height by
  // 81/100.
  SetUserCharSize(49, 100, 81, 100);
  for (auto _ : state) OutTextXY(10, 100, "ПУНКТЫ НАЗНАЧЕНИЯ 12"_cp);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OutTextXY20ScaledTriplex);

void BM_OutTextXY20Bitmap(benchmark::State& state) {
  Screen s;
  for (auto _ : state) OutTextXY(10, 100, "ПУНКТЫ НАЗНАЧЕНИЯ 12"_cp);
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_OutTextXY20Bitmap);

void BM_GetPutImage320x175(benchmark::State& state) {
  Screen s;
  std::vector<uint8_t> buf(ImageSize(0, 0, 319, 174));
  for (auto _ : state) {
    GetImage(0, 0, 319, 174, buf.data());
    // The target starts at column 320, clear of the source columns 0..319, so every round reads
    // the same pixels.
    PutImage(320, 200, buf.data(), CopyPut);
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetPutImage320x175);

// A whole 640x480 screen is too large for one image; it goes in bands as the callers cut it.
void BM_GetPutImageFullScreenBands(benchmark::State& state) {
  Screen s;
  int rows = 480;
  // An ImageSize of 0 is taken as too large, like anything above 63000. Each failed try takes a
  // twentieth off the height, rounding down: 480, 456, 433 and so on.
  while (ImageSize(0, 0, 639, rows - 1) == 0 || ImageSize(0, 0, 639, rows - 1) > 63000)
    rows = rows * 19 / 20;
  std::vector<std::vector<uint8_t>> bands;
  // The min cuts the last band at row 479. With rows at 200, for instance, the bands would be
  // 0..199, 200..399 and 400..479.
  for (int y = 0; y < 480; y += rows) bands.emplace_back(ImageSize(0, y, 639, std::min(479, y + rows - 1)));
  for (auto _ : state) {
    int i = 0;
    for (int y = 0; y < 480; y += rows) GetImage(0, y, 639, std::min(479, y + rows - 1), bands[i++].data());
    // The index starts again so that each band returns to the rows it came from.
    i = 0;
    for (int y = 0; y < 480; y += rows) PutImage(0, y, bands[i++].data(), CopyPut);
  }
  state.counters["bands"] = static_cast<double>(bands.size());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetPutImageFullScreenBands);

// Headless, presenting a changed frame is composing the picture a window would show.
void BM_PresentHeadless(benchmark::State& state) {
  Screen s;
  Bar(0, 0, 639, 479);
  for (auto _ : state) {
    // Without the touch, later rounds would present a frame that has not changed.
    s.machine.display.Touch();
    s.machine.Present(true);
    benchmark::DoNotOptimize(pc::ComposePicture(s.machine));
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PresentHeadless);

}  // namespace

BENCHMARK_MAIN();
