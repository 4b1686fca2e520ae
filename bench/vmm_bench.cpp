// Swap-out and load of 63000-byte blocks, the largest screen band kept in one block:
// through XMS, through a swap file, and through a swap file whose copy is still current.
#include <benchmark/benchmark.h>

#include "memory/vmm.h"
#include "support/testsession.h"

namespace {

class Rig {
 public:
  explicit Rig(uint8_t policy) : s_("bench-vmm", Setup()) {
    Vmm().MemoryPolicy = policy;
    AllocBlock(h_, kVmmMaxImage, "Imge");
  }
  VmmHandle handle() const { return h_; }
  uint8_t* Load() {
    void* p = nullptr;
    GetPtrVMM(h_, p);
    return static_cast<uint8_t*>(p);
  }

 private:
  static support::SessionSetup Setup() {
    support::SessionSetup s;
    s.upTo = "Vmm";
    return s;
  }
  support::SandboxSession s_;
  VmmHandle h_ = 0;
};

// One load and one swap-out a round.
void SwapAndLoad(benchmark::State& state, uint8_t policy, bool change) {
  Rig rig(policy);
  uint32_t n = 0;
  for (auto _ : state) {
    uint8_t* p = rig.Load();
    ++n;
    // A changed byte makes the disk copy stale, so the block is written again.
    if (change) p[n % kVmmMaxImage] = static_cast<uint8_t>(p[n % kVmmMaxImage] + 1);
    SwapOutVMM(rig.handle());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * 2 * kVmmMaxImage);
}

void BM_SwapXms(benchmark::State& state) { SwapAndLoad(state, kPolicyMemXmsDisk, true); }
void BM_SwapDisk(benchmark::State& state) { SwapAndLoad(state, kPolicyMemDisk, true); }
void BM_SwapDiskCopyCurrent(benchmark::State& state) {
  SwapAndLoad(state, kPolicyMemDisk, false);
}
BENCHMARK(BM_SwapXms);
BENCHMARK(BM_SwapDisk);
BENCHMARK(BM_SwapDiskCopyCurrent);

}  // namespace

BENCHMARK_MAIN();
