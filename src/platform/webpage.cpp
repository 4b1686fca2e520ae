// The browser backend: the page's canvas, keyboard, mouse and Web Audio stand in for the
// window. The page script (web/page.js) queues the page's events; the program takes them
// in its polls, and its waits return to the browser until an event or the time is due.
#include <emscripten.h>

#include <chrono>

#include "platform/backend.h"
#include "platform/keymap.h"
#include "platform/machine.h"
#include "platform/picture.h"

// clang-format off
// Takes the oldest page event: its kind (0: none) and fields into out[0..3], its text
// (UTF-8) into text.
EM_JS(int, web_next_event, (int* out, char* text, int textSize), {
  const e = Module.pageEvents.shift();
  if (!e) return 0;
  for (let i = 0; i < 4; ++i) HEAP32[(out >> 2) + i] = e.v[i] | 0;
  stringToUTF8(e.text || "", text, textSize);
  return e.kind;
});

// Sleeps until a page event arrives or ms pass.
EM_ASYNC_JS(void, web_wait_event, (int ms), {
  if (Module.pageEvents.length) return;
  await new Promise(resolve => {
    const timer = setTimeout(() => { Module.wakeProgram = null; resolve(); }, ms);
    Module.wakeProgram = () => { clearTimeout(timer); Module.wakeProgram = null; resolve(); };
  });
});

// The area the canvas is fitted into, in CSS pixels.
EM_JS(void, web_area, (int* out), {
  const a = document.getElementById("screen");
  HEAP32[out >> 2] = a.clientWidth;
  HEAP32[(out >> 2) + 1] = a.clientHeight;
});

EM_JS(void, web_place, (int x, int y, int w, int h), {
  const s = Module.canvas.style;
  s.left = x + "px";
  s.top = y + "px";
  s.width = w + "px";
  s.height = h + "px";
});

// Rows y1..y2 of the RGBA picture onto the canvas at the picture's own size; CSS scales it.
EM_JS(void, web_show, (const uint8_t* rgba, int w, int h, int y1, int y2), {
  const c = Module.canvas;
  if (!Module.firstPictureMs) Module.firstPictureMs = performance.now();
  if (c.width != w || c.height != h) {
    c.width = w;
    c.height = h;
  }
  const data = new Uint8ClampedArray(HEAPU8.buffer, rgba, w * h * 4);
  c.getContext("2d").putImageData(new ImageData(data, w, h), 0, 0, 0, y1, w, y2 - y1 + 1);
});

EM_JS(void, web_tone, (int hz), { Module.setTone(hz); });
EM_JS(int, web_full_screen, (), { return document.fullscreenElement ? 1 : 0; });
EM_JS(void, web_hide_pointer, (), { Module.canvas.style.cursor = "none"; });

// A screenshot is the page's own: the picture (the screen as it is now) goes onto the
// canvas, and the browser encodes the canvas into the file.
EM_ASYNC_JS(int, web_write_png, (const uint8_t* rgba, int w, int h, const char* path), {
  const name = UTF8ToString(path);
  const c = Module.canvas;
  if (c.width != w || c.height != h) {
    c.width = w;
    c.height = h;
  }
  c.getContext("2d").putImageData(new ImageData(new Uint8ClampedArray(HEAPU8.slice(rgba, rgba + w * h * 4)), w, h), 0, 0);
  const blob = await new Promise(resolve => c.toBlob(resolve, "image/png"));
  if (!blob) return 0;
  try {
    FS.writeFile(name, new Uint8Array(await blob.arrayBuffer()));
  } catch (e) {
    return 0;
  }
  return 1;
});
// clang-format on

namespace pc {

namespace {

enum PageEvent { kNone, kKeyDown, kKeyUp, kMouseMove, kMouseDown, kMouseUp, kResize, kBlur };

int64_t RealMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// Rows y1..y2 of the picture into out, which has the picture's size.
void ToRgba(const Picture& p, int y1, int y2, std::vector<uint8_t>& out) {
  out.resize(p.pixels.size() * 4);
  const std::size_t end = static_cast<std::size_t>(y2 + 1) * p.width;
  for (std::size_t i = static_cast<std::size_t>(y1) * p.width; i < end; ++i) {
    const uint32_t c = p.pixels[i];
    out[i * 4] = static_cast<uint8_t>(c >> 16);
    out[i * 4 + 1] = static_cast<uint8_t>(c >> 8);
    out[i * 4 + 2] = static_cast<uint8_t>(c);
    out[i * 4 + 3] = 255;
  }
}

class PageBackend final : public Backend {
 public:
  // The page of that machine: its keys, mouse and the end of the page go there.
  explicit PageBackend(Machine& m) : m_(m), keys_(m.keyboard) {
    if (m_.mouse.Present()) web_hide_pointer();
    int area[2];
    web_area(area);
    Place(area[0], area[1]);
    lastYieldMs_ = RealMs();
  }

  bool IsWindow() const override { return true; }

  void Show(const Picture& p, const std::vector<RowRun>& rows) override {
    if (p.width != texW_ || p.height != texH_) {
      texW_ = p.width;
      texH_ = p.height;
      ToRgba(p, 0, p.height - 1, rgba_);
      web_show(rgba_.data(), p.width, p.height, 0, p.height - 1);
      return;
    }
    // Only the rows that changed are converted and drawn.
    for (const RowRun& r : rows) {
      ToRgba(p, r.y1, r.y2, rgba_);
      web_show(rgba_.data(), p.width, p.height, r.y1, r.y2);
    }
  }

  void Pump(int waitMs) override {
    // A poll returns to the browser now and then, so that the page stays alive while the
    // program computes; a wait returns to it for the whole time.
    if (waitMs > 0) {
      web_wait_event(waitMs);
      lastYieldMs_ = RealMs();
    } else if (RealMs() - lastYieldMs_ >= 15) {
      emscripten_sleep(0);
      lastYieldMs_ = RealMs();
    }
    int v[4];
    char text[32];
    while (int kind = web_next_event(v, text, sizeof text)) Handle(kind, v, text);
  }

  void SetTone(int hz) override { web_tone(hz); }
  bool FullScreen() const override { return web_full_screen() != 0; }

 private:
  void Place(int areaW, int areaH) {
    rect_ = FitFourByThree(areaW, areaH);
    web_place(rect_.x, rect_.y, rect_.w, rect_.h);
  }

  void Handle(int kind, const int* v, const char* text) {
    Machine& m = m_;
    switch (kind) {
      case kKeyDown: {
        const int hid = v[0];
        const bool repeat = v[2] != 0;
        const bool lockKey = hid == kHidCapsLock || hid == kHidNumLock ||
                             hid == kHidScrollLock || hid == kHidInsert;
        if (repeat && lockKey) break;  // holding a lock key toggles it once
        // Alt-Enter (full screen) is the page's own: it needs the key event itself.
        keys_.KeyDown(hid, static_cast<unsigned>(v[1]));
        if (*text) keys_.Text(text);
        break;
      }
      case kKeyUp:
        keys_.KeyUp(v[0], static_cast<unsigned>(v[1]));
        break;
      case kBlur:
        keys_.SyncModifiers(0);
        break;
      case kMouseMove:
        if (rect_.w > 0 && rect_.h > 0 && texW_ > 0)
          m.mouse.HostMove(v[0] * texW_ / rect_.w, v[1] * texH_ / rect_.h);
        break;
      case kMouseDown:
      case kMouseUp: {
        const int bit = v[0] == 0 ? 1 : v[0] == 2 ? 2 : v[0] == 1 ? 4 : 0;
        int b = m.mouse.State().buttons;
        b = kind == kMouseDown ? (b | bit) : (b & ~bit);
        m.mouse.HostButtons(b);
        break;
      }
      case kResize:
        Place(v[0], v[1]);
        break;
      default:
        break;
    }
  }

  Rect rect_;
  int texW_ = 0, texH_ = 0;
  int64_t lastYieldMs_ = 0;
  std::vector<uint8_t> rgba_;
  Machine& m_;
  KeyTranslator keys_;
};

}  // namespace

std::unique_ptr<Backend> MakeWindowBackend(Machine& m, const std::string&, std::string&) {
  return std::make_unique<PageBackend>(m);
}

bool WritePng(const Picture& p, const std::string& hostPath) {
  std::vector<uint8_t> rgba;
  ToRgba(p, 0, p.height - 1, rgba);
  return web_write_png(rgba.data(), p.width, p.height, hostPath.c_str()) != 0;
}

bool ReadPng(const std::string&, Picture&) { return false; }  // nothing in the program reads one

}  // namespace pc
