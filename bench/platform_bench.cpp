// Costs of the emulated PC's memory and file services that the memory manager leans on.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <vector>

#include "platform/dos.h"
#include "platform/heap.h"
#include "platform/netshell.h"
#include "platform/xms.h"
#include "support/sandbox.h"

namespace {

// Allocations and frees of mixed sizes on a 400 KB arena that stays fragmented.
void BM_HeapChurn(benchmark::State& state) {
  pc::Heap heap;
  heap.Init(400 * 1024);
  std::mt19937 rng(7);
  std::uniform_int_distribution<std::size_t> size(16, 4000);
  std::vector<std::pair<void*, std::size_t>> live;
  for (int i = 0; i < 60; ++i) {
    std::size_t n = size(rng);
    if (void* p = heap.GetMem(n)) live.emplace_back(p, n);
  }
  for (auto _ : state) {
    std::size_t k = rng() % live.size();
    heap.FreeMem(live[k].first, live[k].second);
    std::size_t n = size(rng);
    void* p = heap.GetMem(n);
    live[k] = {p, p ? n : 0};
    if (!p) {
      live[k] = {heap.GetMem(16), 16};
    }
    benchmark::DoNotOptimize(heap.MaxAvail());
  }
  state.counters["free blocks"] = static_cast<double>(heap.State().freeList.size());
}
BENCHMARK(BM_HeapChurn);

// A window background band going to XMS and back.
void BM_XmsMoveBand(benchmark::State& state) {
  pc::Xms xms;
  xms.Init(16384);
  uint16_t h = 0;
  xms.Allocate(62, h);
  std::vector<uint8_t> band(63000, 0x5A);
  const auto addr = reinterpret_cast<uintptr_t>(band.data());
  for (auto _ : state) {
    xms.Move({63000, 0, addr, h, 0});
    xms.Move({63000, h, 0, 0, addr});
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(state.iterations() * 2 * 63000);
}
BENCHMARK(BM_XmsMoveBand);

// Resolving a swap file name in a directory of a few hundred files: as written, and
// in another letter case (the directory is scanned).
void BM_DosToHost(benchmark::State& state) {
  const bool otherCase = state.range(0) != 0;
  const support::Sandbox box("bench-dos");
  const std::string dir = box.CTemp().string();
  for (int i = 0; i < 300; ++i) std::ofstream(dir + "/" + std::to_string(i) + ".mem");
  pc::Dos dos;
  dos.SetHostTemp(dir);
  const char* name = otherCase ? "C:\\TEMP\\150.MEM" : "C:\\TEMP\\150.mem";
  for (auto _ : state) benchmark::DoNotOptimize(dos.ToHost(name));
}
BENCHMARK(BM_DosToHost)->Arg(0)->Arg(1);

}  // namespace

// An empty look into the own mailbox when another station has filled it with entries that
// cannot be removed (directories with something in them). A look reads a bounded number of
// names, so past a directory buffer's worth of entries the cost stops growing.
void BM_NetReceiveAmongJunk(benchmark::State& state) {
  const support::Sandbox box("bench-net");
  const std::filesystem::path dir = box.Root() / "net";
  // The shared directory is the class's, made by the teacher: the shell never makes it.
  std::filesystem::create_directory(dir);
  pc::NetShell shell;
  if (!shell.Open(dir.string(), "bench")) {
    state.SkipWithError(("no shell: " + shell.State().openError).c_str());
    return;
  }
  char own[8];
  std::snprintf(own, sizeof own, "%03d", shell.Connection());
  for (int i = 0; i < state.range(0); ++i)
    std::filesystem::create_directories(dir / "mail" / own / ("junk" + std::to_string(i) + ".msg") / "x");
  std::string text;
  uint8_t from = 0;
  for (auto _ : state) {
    shell.Receive(text, from);
    benchmark::DoNotOptimize(text);
  }
  shell.Close();
}
BENCHMARK(BM_NetReceiveAmongJunk)->Arg(0)->Arg(200)->Arg(5000)->Arg(20000);

BENCHMARK_MAIN();
