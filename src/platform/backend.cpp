/*
 * Provides the backend that shows nothing and only sleeps for the pump's wait, plus the arithmetic
 * that fits a 4:3 picture into an area.
 */
#include "platform/backend.h"

#include <chrono>
#include <thread>

namespace pc {

namespace {

// No window: pictures go nowhere (screenshots compose their own), no host input.
class HeadlessBackend final : public Backend {
 public:
  bool IsWindow() const override { return false; }
  void Show(const Picture&, const std::vector<RowRun>&) override {}
  void Pump(int waitMs) override {
    if (waitMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
  }
  void SetTone(int) override {}
};

}  // namespace

Rect FitFourByThree(int areaW, int areaH) {
  if (areaW <= 0 || areaH <= 0) return {};
  Rect r;
  // Cross-multiplied in 64 bits so that rounding cannot pick the wrong side: 1920x1080 gives 5760
  // >= 4320, so the height limits and the result is 1440x1080 at x 240.
  if (static_cast<int64_t>(areaW) * 3 >= static_cast<int64_t>(areaH) * 4) {
    r.h = areaH;
    r.w = areaH * 4 / 3;
  } else {
    r.w = areaW;
    r.h = areaW * 3 / 4;
  }
  r.x = (areaW - r.w) / 2;
  r.y = (areaH - r.h) / 2;
  return r;
}

std::unique_ptr<Backend> MakeHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }

}  // namespace pc
