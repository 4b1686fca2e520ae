#pragma once
// A fresh headless machine in graphics mode for each test of the graphics library.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "graphics/bgi.h"
#include "platform/machine.h"

class BgiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("bgi_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name() + "_" +
            std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::create_directories(dir_);
    pc::MachineConfig cfg;
    cfg.headless = true;
    cfg.virtualClock = true;
    cfg.programDir = dir_.string();
    machine_ = std::make_unique<pc::Machine>(cfg);
    BgiStart();
    Init(VGA, VGAHi);
  }
  void TearDown() override {
    machine_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  void Init(int driver, int mode, std::string path = "P:\\") {
    InitGraph(driver, mode, path);
    ASSERT_EQ(GraphResult(), grOk);
  }

  int W() const { return machine_->display.Width(); }
  int H() const { return machine_->display.Height(); }
  uint8_t Px(int x, int y, int page = -1) {
    pc::Display& d = machine_->display;
    return d.Page(page < 0 ? d.ActivePage() : page)[y * d.Width() + x];
  }
  std::vector<uint8_t> Screen(int page = -1) {
    pc::Display& d = machine_->display;
    const uint8_t* p = d.Page(page < 0 ? d.ActivePage() : page);
    return {p, p + static_cast<std::size_t>(d.Width()) * d.Height()};
  }
  // Fills the active page with a reproducible colour noise.
  void Noise(unsigned seed) {
    std::mt19937 rng(seed);
    pc::Display& d = machine_->display;
    uint8_t* p = d.Active();
    for (int i = 0; i < d.Width() * d.Height(); ++i) p[i] = rng() % (GetMaxColor() + 1);
  }
  // Bounding box of pixels that are not 0; false when there are none.
  bool Extent(int& x1, int& y1, int& x2, int& y2) {
    x1 = y1 = 1 << 30;
    x2 = y2 = -1;
    for (int y = 0; y < H(); ++y)
      for (int x = 0; x < W(); ++x)
        if (Px(x, y)) {
          x1 = std::min(x1, x), y1 = std::min(y1, y);
          x2 = std::max(x2, x), y2 = std::max(y2, y);
        }
    return x2 >= 0;
  }
  std::filesystem::path dir_;
  std::unique_ptr<pc::Machine> machine_;
};
