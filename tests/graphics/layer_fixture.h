#pragma once
// A session with the units up to the graphics layer started (the memory manager quiet about
// shortage and set up as the options say), the mouse reset and shown, graphics on through
// grInit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "graphics/bgi.h"
#include "graphics/grlayer.h"
#include "input/mouse.h"
#include "memory/vmm.h"
#include "services/error.h"
#include "support/pixels.h"
#include "support/sessiontest.h"

struct LayerOptions {
  std::size_t heapKb = 400;
  uint32_t xmsKb = 16384;
  int driver = VGA, mode = VGAHi;
  uint8_t policy = kPolicyMemXmsDisk;
  int32_t reserved = 65520;
  uint16_t minReserve = 4096;
  bool graphics = true;
  const char* upTo = "GrLayer";  // the last module started
};

class LayerTest : public support::SessionTest {
 protected:
  void Start(const LayerOptions& o = LayerOptions{}) {
    support::SessionSetup setup;
    setup.heapKb = o.heapKb;
    setup.xmsKb = o.xmsKb;
    setup.upTo = "Xms";
    Boot(setup);
    ErrorUnit().ShowReport = false;  // a run that ends does not wait for Enter
    VmmState& st = Vmm();
    st.ReservedMemory = o.reserved;
    st.MinReserve = o.minReserve;
    st.MsgOnMemError = false;
    st.HaltOnMemError = false;
    StartUpTo("Vmm");
    st.MemoryPolicy = o.policy;
    ASSERT_TRUE(st.started);
    StartUpTo(o.upTo);
    ResetMouse();
    ShowMouse();
    if (o.graphics) {
      // The one driver the program does not carry is a file beside it; without the file
      // grInit would end the test program quietly with code 0.
#ifdef OPORPLAN_FONT_DIR
      const std::filesystem::path file = box_.Prog() / "IBM8514.VRL";
      if (o.driver == IBM8514 && !std::filesystem::exists(file))
        std::filesystem::copy_file(std::filesystem::path(OPORPLAN_FONT_DIR) / "IBM8514.VRL", file);
#endif
      int d = o.driver, m = o.mode;
      grInit(d, m, "P:\\");
    }
  }

  void Noise(unsigned seed) { support::Noise(M(), seed, GetMaxColor()); }
  // Beeps of the refusing kind in the speaker log.
  int RefusalBeeps() {
    int n = 0;
    for (const auto& t : M().speaker.Log()) n += t.hz == 500 && t.ms == 50;
    return n;
  }
  uint64_t MouseGeneration() { return M().mouse.State().generation; }
};
