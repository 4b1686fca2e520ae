// The window backend: SDL2 video, input and audio. Only this file talks to SDL.
#include <SDL.h>
#include <dlfcn.h>

#include <atomic>
#include <cstring>

#include "platform/backend.h"
#include "platform/keymap.h"
#include "platform/machine.h"

namespace pc {

namespace {

unsigned ModsOf(Uint16 m) {
  unsigned r = 0;
  if (m & KMOD_LSHIFT) r |= kModLShift;
  if (m & KMOD_RSHIFT) r |= kModRShift;
  if (m & KMOD_LCTRL) r |= kModLCtrl;
  if (m & KMOD_RCTRL) r |= kModRCtrl;
  if (m & KMOD_LALT) r |= kModLAlt;
  if (m & KMOD_RALT) r |= kModRAlt;
  return r;
}

Uint16 SdlModsOf(unsigned m) {
  Uint16 r = 0;
  if (m & kModLShift) r |= KMOD_LSHIFT;
  if (m & kModRShift) r |= KMOD_RSHIFT;
  if (m & kModLCtrl) r |= KMOD_LCTRL;
  if (m & kModRCtrl) r |= KMOD_RCTRL;
  if (m & kModLAlt) r |= KMOD_LALT;
  if (m & kModRAlt) r |= KMOD_RALT;
  return r;
}

// SDL is loaded when the first window opens, so that a run without a window (headless,
// the tests, scripted sessions) never maps it and the many libraries it pulls in.
#define OPORPLAN_SDL_FUNCTIONS \
  X(CloseAudioDevice) \
  X(CreateRenderer) \
  X(CreateTexture) \
  X(CreateWindow) \
  X(DestroyRenderer) \
  X(DestroyTexture) \
  X(DestroyWindow) \
  X(GetError) \
  X(GetKeyFromScancode) \
  X(GetModState) \
  X(GetRendererOutputSize) \
  X(GetTicks64) \
  X(GetWindowID) \
  X(GetWindowSize) \
  X(Init) \
  X(InitSubSystem) \
  X(OpenAudioDevice) \
  X(PauseAudioDevice) \
  X(PeepEvents) \
  X(PumpEvents) \
  X(PushEvent) \
  X(Quit) \
  X(RenderClear) \
  X(RenderCopy) \
  X(RenderPresent) \
  X(RenderReadPixels) \
  X(SetHint) \
  X(SetRenderDrawColor) \
  X(SetWindowFullscreen) \
  X(SetWindowSize) \
  X(ShowCursor) \
  X(StartTextInput) \
  X(UpdateTexture) \
  X(WaitEventTimeout)

struct SdlApi {
#define X(name) decltype(&::SDL_##name) name = nullptr;
  OPORPLAN_SDL_FUNCTIONS
#undef X
  void* library = nullptr;  // stays loaded: SDL's threads and exit handlers may outlive us

  // false with the reason in error when the library or one of its functions is missing.
  bool Load(std::string& error) {
    library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library) {
      const char* why = dlerror();
      error = why ? why : "libSDL2-2.0.so.0 cannot be loaded";
      return false;
    }
#define X(name)                                                                   \
  name = reinterpret_cast<decltype(name)>(dlsym(library, "SDL_" #name));          \
  if (!name) {                                                                    \
    error = "libSDL2-2.0.so.0 lacks SDL_" #name;                                  \
    return false;                                                                 \
  }
    OPORPLAN_SDL_FUNCTIONS
#undef X
    return true;
  }
};

class WindowBackend final : public Backend {
 public:
  // The window of that machine: its keys, mouse and close go there.
  explicit WindowBackend(Machine& m) : m_(m), keys_(m.keyboard) {}
  ~WindowBackend() override {
    if (audio_) sdl_.CloseAudioDevice(audio_);
    if (texture_) sdl_.DestroyTexture(texture_);
    if (renderer_) sdl_.DestroyRenderer(renderer_);
    if (window_) sdl_.DestroyWindow(window_);
    if (sdl_.Quit) sdl_.Quit();
  }

  bool Open(const std::string& title, std::string& error) {
    if (!sdl_.Load(error)) return false;
    sdl_.SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // SIGINT is the run time's Ctrl-Break
    if (sdl_.Init(SDL_INIT_VIDEO) != 0) {
      error = sdl_.GetError();
      return false;
    }
    window_ = sdl_.CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                960, 720, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
      error = sdl_.GetError();
      return false;
    }
    renderer_ = sdl_.CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED);
    if (!renderer_) renderer_ = sdl_.CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer_) {
      error = sdl_.GetError();
      return false;
    }
    sdl_.StartTextInput();
    // The driver draws its own cursor into the picture; the host's would be a second one.
    if (m_.mouse.Present()) sdl_.ShowCursor(SDL_DISABLE);
    Redraw();
    return true;
  }

  bool IsWindow() const override { return true; }

  void Show(const Picture& p, const std::vector<RowRun>& rows) override {
    const int pitch = p.width * static_cast<int>(sizeof(uint32_t));
    if (!texture_ || texW_ != p.width || texH_ != p.height) {
      if (texture_) sdl_.DestroyTexture(texture_);
      texture_ = sdl_.CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                    SDL_TEXTUREACCESS_STREAMING, p.width, p.height);
      texW_ = p.width;
      texH_ = p.height;
      if (texture_) sdl_.UpdateTexture(texture_, nullptr, p.pixels.data(), pitch);
    } else if (texture_) {
      // Only the rows that changed go up to the texture.
      for (const RowRun& r : rows) {
        const SDL_Rect area{0, r.y1, p.width, r.y2 - r.y1 + 1};
        const uint32_t* from = p.pixels.data() + static_cast<std::size_t>(r.y1) * p.width;
        sdl_.UpdateTexture(texture_, &area, from, pitch);
      }
    }
    Redraw();
  }

  void Pump(int waitMs) override {
    SDL_Event e;
    // Polling loops ask many times a millisecond (every mouse read pumps); asking the
    // window system that often only burns CPU, so between its visits within a millisecond
    // only the events already queued here (pushed ones among them) are handled.
    const Uint64 now = sdl_.GetTicks64();
    if (waitMs > 0) {
      if (sdl_.WaitEventTimeout(&e, waitMs)) Handle(e);
      lastPumpMs_ = sdl_.GetTicks64();
    } else if (now != lastPumpMs_) {
      sdl_.PumpEvents();
      lastPumpMs_ = now;
    }
    while (sdl_.PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) > 0) Handle(e);
  }

  void SetTone(int hz) override {
    hz_.store(hz);
    // The audio device opens with the first tone, and a silent speaker keeps it paused:
    // a program that waits for a key leaves the CPU alone.
    if (hz != 0 && !audioTried_) {
      audioTried_ = true;
      OpenAudio();
    }
    if (audio_) sdl_.PauseAudioDevice(audio_, hz == 0 ? 1 : 0);
  }

  bool Capture(Picture& p) override {
    int w = 0, h = 0;
    if (sdl_.GetRendererOutputSize(renderer_, &w, &h) != 0) return false;
    p.width = w;
    p.height = h;
    p.pixels.assign(static_cast<std::size_t>(w) * h, 0);
    if (sdl_.RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, p.pixels.data(),
                             w * static_cast<int>(sizeof(uint32_t))) != 0)
      return false;
    for (uint32_t& c : p.pixels) c &= 0xFFFFFF;
    return true;
  }

  void PushHostKey(int hid, unsigned mods, const char* text) override {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = sdl_.GetWindowID(window_);
    e.key.state = SDL_PRESSED;
    e.key.keysym.scancode = static_cast<SDL_Scancode>(hid);
    e.key.keysym.sym = sdl_.GetKeyFromScancode(e.key.keysym.scancode);
    e.key.keysym.mod = SdlModsOf(mods);
    sdl_.PushEvent(&e);
    if (text) {
      SDL_Event t{};
      t.type = SDL_TEXTINPUT;
      t.text.windowID = e.key.windowID;
      std::strncpy(t.text.text, text, sizeof t.text.text - 1);
      sdl_.PushEvent(&t);
    }
    e.type = SDL_KEYUP;
    e.key.state = SDL_RELEASED;
    sdl_.PushEvent(&e);
  }

  void PushClose() override {
    SDL_Event e{};
    e.type = SDL_QUIT;
    sdl_.PushEvent(&e);
  }

  void SetWindowSize(int w, int h) override {
    sdl_.SetWindowSize(window_, w, h);
    Pump(0);
    Redraw();
  }

  bool FullScreen() const override { return fullScreen_; }

 private:
  void OpenAudio() {
    if (sdl_.InitSubSystem(SDL_INIT_AUDIO) != 0) return;  // no sound device: silence
    SDL_AudioSpec want{}, have{};
    want.freq = 44100;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 512;
    want.callback = &WindowBackend::Fill;
    want.userdata = this;
    audio_ = sdl_.OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (!audio_) return;
    rate_ = have.freq;
  }

  // The speaker's square wave, written from the audio thread.
  static void Fill(void* self, Uint8* stream, int len) {
    auto* w = static_cast<WindowBackend*>(self);
    Speaker::SquareWave(w->hz_.load(), w->rate_, w->phase_, reinterpret_cast<int16_t*>(stream),
                        len / 2);
  }

  Rect Target() {
    int w = 0, h = 0;
    sdl_.GetRendererOutputSize(renderer_, &w, &h);
    return FitFourByThree(w, h);
  }

  void Redraw() {
    sdl_.SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    sdl_.RenderClear(renderer_);
    if (texture_) {
      const Rect r = Target();
      SDL_Rect dst{r.x, r.y, r.w, r.h};
      sdl_.RenderCopy(renderer_, texture_, nullptr, &dst);
    }
    sdl_.RenderPresent(renderer_);
  }

  // A window position to a screen pixel of the picture.
  void ToPicture(int wx, int wy, int& px, int& py) {
    int ww = 1, wh = 1, ow = 1, oh = 1;
    sdl_.GetWindowSize(window_, &ww, &wh);
    sdl_.GetRendererOutputSize(renderer_, &ow, &oh);
    const Rect r = Target();
    const double ox = static_cast<double>(wx) * ow / ww, oy = static_cast<double>(wy) * oh / wh;
    px = r.w > 0 ? static_cast<int>((ox - r.x) * texW_ / r.w) : 0;
    py = r.h > 0 ? static_cast<int>((oy - r.y) * texH_ / r.h) : 0;
  }

  void Handle(const SDL_Event& e) {
    Machine& m = m_;
    switch (e.type) {
      case SDL_QUIT:
        m.WindowClosed();
        break;
      case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE) {
          m.WindowClosed();
        } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
          keys_.SyncModifiers(ModsOf(static_cast<Uint16>(sdl_.GetModState())));
        } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                   e.window.event == SDL_WINDOWEVENT_EXPOSED) {
          Redraw();
        }
        break;
      case SDL_KEYDOWN: {
        const int hid = e.key.keysym.scancode;
        const bool lockKey = hid == kHidCapsLock || hid == kHidNumLock ||
                             hid == kHidScrollLock || hid == kHidInsert;
        if (e.key.repeat && lockKey) break;  // holding a lock key toggles it once
        if (!keys_.KeyDown(hid, ModsOf(e.key.keysym.mod)) && !e.key.repeat) {
          fullScreen_ = !fullScreen_;  // Alt-Enter
          sdl_.SetWindowFullscreen(window_, fullScreen_ ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
          Redraw();
        }
        break;
      }
      case SDL_KEYUP:
        keys_.KeyUp(e.key.keysym.scancode, ModsOf(e.key.keysym.mod));
        break;
      case SDL_TEXTINPUT:
        keys_.Text(e.text.text);
        break;
      case SDL_MOUSEMOTION: {
        int x, y;
        ToPicture(e.motion.x, e.motion.y, x, y);
        m.mouse.HostMove(x, y);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        const int bit = e.button.button == SDL_BUTTON_LEFT    ? 1
                        : e.button.button == SDL_BUTTON_RIGHT ? 2
                        : e.button.button == SDL_BUTTON_MIDDLE ? 4
                                                               : 0;
        int b = m.mouse.State().buttons;
        b = e.type == SDL_MOUSEBUTTONDOWN ? (b | bit) : (b & ~bit);
        m.mouse.HostButtons(b);
        break;
      }
      default:
        break;
    }
  }

  SdlApi sdl_;
  SDL_Window* window_ = nullptr;
  SDL_Renderer* renderer_ = nullptr;
  SDL_Texture* texture_ = nullptr;
  int texW_ = 0, texH_ = 0;
  Uint64 lastPumpMs_ = ~Uint64{0};
  bool fullScreen_ = false;
  Machine& m_;
  KeyTranslator keys_;
  SDL_AudioDeviceID audio_ = 0;
  bool audioTried_ = false;
  std::atomic<int> hz_{0};
  double phase_ = 0;
  int rate_ = 44100;
};

}  // namespace

std::unique_ptr<Backend> MakeWindowBackend(Machine& m, const std::string& title,
                                           std::string& error) {
  auto w = std::make_unique<WindowBackend>(m);
  if (!w->Open(title, error)) return nullptr;
  return w;
}

}  // namespace pc
