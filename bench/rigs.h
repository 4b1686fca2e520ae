#pragma once
// The set-ups the benchmarks share, each a session in a sandbox of its own: the trainer
// with a problem on the screen, and a noisy screen with the memory manager started for
// saving whole screens.
#include <cstdint>
#include <random>

#include "graphics/bgi.h"
#include "memory/vmm.h"
#include "services/strnum.h"
#include "support/testsession.h"
#include "trainer/problem.h"
#include "trainer/tableview.h"
#include "trainer/trainer.h"

namespace benchrig {

// The trainer as the program sets it up, with a problem on the screen.
class Trainer {
 public:
  explicit Trainer(bool hi) : s_("bench-trainer") {
    if (hi)
      SetCommandLineParams({ShortString("/VGA"), ShortString("/HI")});
    else
      SetCommandLineParams({});
    SetUpTrainer();
    GenerateProblem();
    DrawTransportTable();
    SelectMainWindow();
  }
  pc::Machine& M() { return s_.session.M(); }

 private:
  support::SandboxSession s_;
};

// A screen of noise in this VGA mode, the memory manager started with this heap and XMS
// and told to report no memory errors; the modules up to the graphics layer run, or up to
// thenUpTo, which starts after graphics is on.
class ScreenRig {
 public:
  ScreenRig(std::size_t heapKb, uint32_t xmsKb, int mode = VGAHi, const char* thenUpTo = nullptr)
      : s_("bench-screen", Setup(heapKb, xmsKb, mode)) {
    if (thenUpTo != nullptr) s_.session.S().StartUpTo(thenUpTo);
    // A covered screen: nothing of it can be cleared instead of saved.
    std::mt19937 rng(5);
    pc::Display& d = s_.session.M().display;
    uint8_t* p = d.Active();
    for (int i = 0; i < d.Width() * d.Height(); ++i) p[i] = static_cast<uint8_t>(rng() & 15);
  }
  pc::Machine& M() { return s_.session.M(); }
  // Where the first band rests after a save.
  uint8_t Where(VmmHandle h) const {
    const VmmDescriptor* d = DescriptorOf(h);
    return d ? d->state : 0;
  }

 private:
  static support::SessionSetup Setup(std::size_t heapKb, uint32_t xmsKb, int mode) {
    support::SessionSetup s;
    s.heapKb = heapKb;
    s.xmsKb = xmsKb;
    s.upTo = "GrLayer";
    s.graphicsMode = mode;
    s.prepare = [] {
      Vmm().MsgOnMemError = false;
      Vmm().HaltOnMemError = false;
    };
    return s;
  }
  support::SandboxSession s_;
};

}  // namespace benchrig
