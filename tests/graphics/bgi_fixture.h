#pragma once
// A session with the graphics library started and VGA high resolution on, for each test of
// the graphics library.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "graphics/bgi.h"
#include "support/pixels.h"
#include "support/sessiontest.h"

class BgiTest : public support::SessionTest {
 protected:
  void SetUp() override {
    support::SessionSetup setup;
    setup.upTo = "Bgi";
    Boot(setup);
    Init(VGA, VGAHi);
  }

  void Init(int driver, int mode, std::string path = "P:\\") {
    InitGraph(driver, mode, path);
    ASSERT_EQ(GraphResult(), grOk);
  }

  uint8_t Px(int x, int y, int page = -1) {
    pc::Display& d = M().display;
    return d.Page(page < 0 ? d.ActivePage() : page)[y * d.Width() + x];
  }
  std::vector<uint8_t> Screen(int page = -1) { return support::Screen(M(), page); }
  void Noise(unsigned seed) { support::Noise(M(), seed, GetMaxColor()); }
  // Bounding box of pixels that are not 0; false when there are none.
  bool Extent(int& x1, int& y1, int& x2, int& y2) {
    const auto e = support::Extent(M(), {0, 0, W() - 1, H() - 1}, [](uint8_t p) { return p != 0; });
    if (!e) return false;
    x1 = e->x1, y1 = e->y1, x2 = e->x2, y2 = e->y2;
    return true;
  }
};
