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

// Rows y1..y2 of a picture.
struct RowRun {
  int y1 = 0, y2 = 0;
  bool operator==(const RowRun&) const = default;
};

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool operator==(const Rect&) const = default;
};
// The largest 4:3 rectangle centred in an area: where a monitor would show the picture
// (640x350 and 640x200 are stretched to 4:3 as on a monitor).
Rect FitFourByThree(int areaW, int areaH);

class Backend {
 public:
  virtual ~Backend() = default;
  virtual bool IsWindow() const = 0;
  // Shows the picture (the window keeps 4:3 whatever the picture's size). rows: the rows
  // that changed since the last picture shown; all of them when its size changed.
  virtual void Show(const Picture& picture, const std::vector<RowRun>& rows) = 0;
  // Handles waiting host events; waits up to waitMs for the first one.
  virtual void Pump(int waitMs) = 0;
  // The speaker's square wave; 0 is silence.
  virtual void SetTone(int hz) = 0;

  // For window tests: what the window shows now, at its own size; false when unknown.
  virtual bool Capture(Picture&) { return false; }
  // For window tests: a host key press (key-down, its text if any, key-up) sent through
  // the window system's own event queue.
  virtual void PushHostKey(int /*hid*/, unsigned /*mods*/, const char* /*text*/) {}
  virtual void PushClose() {}
  virtual void SetWindowSize(int /*w*/, int /*h*/) {}
  virtual bool FullScreen() const { return false; }
};

class Machine;

std::unique_ptr<Backend> MakeHeadlessBackend();
// The window of that machine; nullptr with the reason in error when none can be opened.
std::unique_ptr<Backend> MakeWindowBackend(Machine& m, const std::string& title,
                                           std::string& error);

}  // namespace pc
