#pragma once
// A fresh headless machine with the units under the graphics layer started (files, exit
// chain, mouse, XMS, memory manager, graphics library) and graphics on through grInit.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "graphics/bgi.h"
#include "graphics/grlayer.h"
#include "input/mouse.h"
#include "memory/vmm.h"
#include "memory/xms.h"
#include "platform/machine.h"
#include "services/error.h"
#include "services/exitchain.h"
#include "services/files.h"

struct LayerOptions {
  std::size_t heapKb = 400;
  uint32_t xmsKb = 16384;
  int driver = VGA, mode = VGAHi;
  uint8_t policy = kPolicyMemXmsDisk;
  int32_t reserved = 65520;
  uint16_t minReserve = 4096;
  bool graphics = true;
};

class LayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Taken once: TEMP points into a test's own directory afterwards.
    static const std::filesystem::path base = std::filesystem::temp_directory_path();
    root_ = base /
            ("grlayer_" + std::string(info->test_suite_name()) + "_" + info->name() + "_" +
             std::to_string(reinterpret_cast<uintptr_t>(this)));
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ / "temp");
    const char* old = std::getenv("TEMP");
    hadTemp_ = old != nullptr;
    if (old) oldTemp_ = old;
    setenv("TEMP", (root_ / "temp").c_str(), 1);
  }
  void TearDown() override {
    if (machine_) VmmExitHook();
    machine_.reset();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
    // Other fixtures of this program look for the host's temporary directory.
    if (hadTemp_) {
      setenv("TEMP", oldTemp_.c_str(), 1);
    } else {
      unsetenv("TEMP");
    }
  }

  void Start(const LayerOptions& o = LayerOptions{}) {
    pc::MachineConfig cfg;
    cfg.headless = true;
    cfg.virtualClock = true;
    cfg.heapKb = o.heapKb;
    cfg.xmsKb = o.xmsKb;
    cfg.programDir = root_.string();
    machine_.reset();
    machine_ = std::make_unique<pc::Machine>(cfg);
    ExitChainReset();
    ErrorReset();
    FilesReset();
    MouseReset();
    XmsReset();
    VmmReset();
    GrLayerReset();
    FilesStart();
    ExitChainStart();
    XmsStart();
    VmmState& st = Vmm();
    st.ReservedMemory = o.reserved;
    st.MinReserve = o.minReserve;
    st.MsgOnMemError = false;
    st.HaltOnMemError = false;
    VmmStart();
    st.MemoryPolicy = o.policy;
    ASSERT_TRUE(st.started);
    ResetMouse();
    ShowMouse();
    BgiStart();
    GrLayerStart();
    if (o.graphics) {
      int d = o.driver, m = o.mode;
      grInit(d, m, "P:\\");
    }
  }

  pc::Machine& M() { return *machine_; }
  int W() { return machine_->display.Width(); }
  int H() { return machine_->display.Height(); }
  uint8_t Px(int x, int y) { return machine_->display.Active()[y * W() + x]; }
  std::vector<uint8_t> Screen() {
    const uint8_t* p = machine_->display.Active();
    return {p, p + static_cast<std::size_t>(W()) * H()};
  }
  // Pixels of a screen rectangle, row by row.
  std::vector<uint8_t> Area(int x1, int y1, int x2, int y2) {
    std::vector<uint8_t> v;
    for (int y = y1; y <= y2; ++y)
      for (int x = x1; x <= x2; ++x) v.push_back(Px(x, y));
    return v;
  }
  void Noise(unsigned seed) {
    std::mt19937 rng(seed);
    uint8_t* p = machine_->display.Active();
    for (int i = 0; i < W() * H(); ++i) p[i] = static_cast<uint8_t>(rng() % (GetMaxColor() + 1));
  }
  void FillScreen(int color) {
    uint8_t* p = machine_->display.Active();
    std::fill(p, p + W() * H(), static_cast<uint8_t>(color));
  }
  // Beeps of the refusing kind in the speaker log.
  int RefusalBeeps() {
    int n = 0;
    for (const auto& t : machine_->speaker.Log()) n += t.hz == 500 && t.ms == 50;
    return n;
  }
  uint64_t MouseGeneration() { return machine_->mouse.State().generation; }

  std::filesystem::path root_;
  bool hadTemp_ = false;
  std::string oldTemp_;
  std::unique_ptr<pc::Machine> machine_;
};
