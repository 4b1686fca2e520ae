#pragma once
// Where the emulated screen is shown and host input comes from: the SDL window or nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace pc {

// A picture of the screen at the mode's own resolution, 0xRRGGBB a pixel.
struct Picture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;
};

class Backend {
 public:
  virtual ~Backend() = default;
  virtual bool IsWindow() const = 0;
  // Shows the picture (the window keeps 4:3 whatever the picture's size).
  virtual void Show(const Picture& picture) = 0;
  // Handles waiting host events; waits up to waitMs for the first one.
  virtual void Pump(int waitMs) = 0;
  // The speaker's square wave; 0 is silence.
  virtual void SetTone(int hz) = 0;
};

std::unique_ptr<Backend> MakeHeadlessBackend();
// nullptr with the reason in error when no window can be opened.
std::unique_ptr<Backend> MakeWindowBackend(const std::string& title, std::string& error);

}  // namespace pc
