// What presenting a screen and reading an input script cost.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "platform/machine.h"
#include "platform/picture.h"
#include "platform/script.h"

namespace {

// One picture of a graphics mode with the mouse cursor on top (args: driver, mode).
void BM_ComposeGraphics(benchmark::State& state) {
  pc::MachineConfig cfg;
  pc::Machine m(cfg);
  m.display.SetGraphicsMode(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  for (int i = 0; i < m.display.Width() * m.display.Height(); ++i)
    m.display.Page(0)[i] = static_cast<uint8_t>(i % 16);
  m.mouse.Reset();
  m.mouse.Show();
  for (auto _ : state) benchmark::DoNotOptimize(pc::ComposePicture(m));
  state.SetItemsProcessed(state.iterations() * m.display.Width() * m.display.Height());
}
BENCHMARK(BM_ComposeGraphics)->Args({pc::kEGA, 1})->Args({pc::kVGA, 2})->Args({pc::kIBM8514, 1});

// The 80x25 text screen drawn with the 8x16 font.
void BM_ComposeText(benchmark::State& state) {
  pc::MachineConfig cfg;
  pc::Machine m(cfg);
  m.console.State().out = nullptr;
  for (int i = 0; i < 24; ++i) m.console.WriteLn("The quick brown fox jumps over the lazy dog 0123456789");
  for (auto _ : state) benchmark::DoNotOptimize(pc::ComposePicture(m));
}
BENCHMARK(BM_ComposeText);

// A long script of mixed commands.
void BM_ParseScript(benchmark::State& state) {
  std::string text;
  for (int i = 0; i < 1000; ++i)
    text += "key Down x3\ntype 1234\nclick 100 120\nwait 50\n# note\nkey Alt-F9\n";
  std::vector<pc::ScriptCommand> cmds;
  std::string error;
  for (auto _ : state) benchmark::DoNotOptimize(pc::ParseScript(text, cmds, error));
  state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseScript);

}  // namespace

BENCHMARK_MAIN();
