#include "platform/backend.h"

#include <chrono>
#include <thread>

namespace pc {

namespace {

// No window: pictures go nowhere (screenshots compose their own), no host input.
class HeadlessBackend final : public Backend {
 public:
  bool IsWindow() const override { return false; }
  void Show(const Picture&) override {}
  void Pump(int waitMs) override {
    if (waitMs > 0) std::this_thread::sleep_for(std::chrono::milliseconds(waitMs));
  }
  void SetTone(int) override {}
};

}  // namespace

std::unique_ptr<Backend> MakeHeadlessBackend() { return std::make_unique<HeadlessBackend>(); }

}  // namespace pc
