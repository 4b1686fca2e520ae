// Walking a list by increasing position costs one step per item thanks to the cursor;
// going backwards restarts from the first item every time.
#include <benchmark/benchmark.h>

#include "services/lists.h"
#include "support/testsession.h"

namespace {

List* Lines(int n) {
  List* l = nullptr;
  ListCreate(l);
  for (int i = 0; i < n; ++i) ListAddString(l, "a line of text");
  return l;
}

void BM_ListForward(benchmark::State& state) {
  List* l = Lines(static_cast<int>(state.range(0)));
  for (auto _ : state)
    for (int32_t i = 1; i <= l->count; ++i) benchmark::DoNotOptimize(ListItem(l, i));
  state.SetComplexityN(state.range(0));
  ListDisposeAll(l);
}
BENCHMARK(BM_ListForward)->RangeMultiplier(4)->Range(64, 4096)->Complexity();

void BM_ListBackward(benchmark::State& state) {
  List* l = Lines(static_cast<int>(state.range(0)));
  for (auto _ : state)
    for (int32_t i = l->count; i >= 1; --i) benchmark::DoNotOptimize(ListItem(l, i));
  state.SetComplexityN(state.range(0));
  ListDisposeAll(l);
}
BENCHMARK(BM_ListBackward)->RangeMultiplier(4)->Range(64, 4096)->Complexity();

void BM_ListAppend(benchmark::State& state) {
  for (auto _ : state) {
    List* l = Lines(static_cast<int>(state.range(0)));
    ListDisposeAll(l);
  }
  state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_ListAppend)->RangeMultiplier(4)->Range(64, 4096)->Complexity();

}  // namespace

// Lists take their memory from the emulated PC's heap: one session for the whole run, with
// room for the longest list.
int main(int argc, char** argv) {
  support::SessionSetup setup;
  setup.heapKb = 4096;
  setup.upTo = "Lists";
  support::SandboxSession s("bench-lists", setup);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
