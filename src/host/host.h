#pragma once
// The host runtime as the game sees it: stage, device facts, clock, timers, input events and
// per-frame pollers. SdlHost is the real one (window or offscreen); HeadlessHost drives tests.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/random.h"
#include "host/timers.h"

namespace host {

enum class TouchPhase { Begin, Move, End };

struct TouchEvent {
  int id = 0;            // finger id; the mouse is one more finger
  double x = 0, y = 0;   // stage pixels
  TouchPhase phase = TouchPhase::Begin;
};

// The mouse is one more finger while it works the menus; these ids are no finger's.
constexpr int kMouseTouchId = 0x40000000;

enum class MouseButton { Left, Right };

struct KeyEvent {
  KeyEvent(std::string n = {}, bool d = true) : name(std::move(n)), down(d) {}
  KeyEvent(const char* n, bool d = true) : name(n), down(d) {}
  std::string name;     // SDL key name ("Space", "A", "Left", "Escape", "F11", "Return")
  bool down = true;     // pressed (or repeated); false: let go
  bool repeat = false;  // the key is held and the system repeats it
  bool alt = false;     // an Alt key is held
};

// What the command line and the machine tell the host; every field has the documented default.
struct HostConfig {
  int width = 1280, height = 720;     // window size in device pixels
  bool fullscreen = false;
  bool headless = false;              // offscreen rendering, no visible window
  std::string lang;                   // empty: the system locale
  std::string device = "desktop";     // desktop | android | ios
  double dpi = 0;                     // 0: ask the display
  double fixedFrameMs = 0;            // >0: a virtual clock that advances exactly this much per frame
  uint64_t seed = 0;
  bool seedGiven = false;
  std::string dataDir;                // empty: the per-user preference folder
  bool rememberWindow = false;        // start at the remembered window size and fullscreen state
};

class Host {
 public:
  virtual ~Host() = default;

  // Stage and screen, device pixels.
  virtual int stageWidth() const = 0;
  virtual int stageHeight() const = 0;
  virtual int fullScreenWidth() const = 0;
  virtual int fullScreenHeight() const = 0;
  virtual double dpi() const = 0;
  // System language code such as "de-DE" (or what --lang says).
  virtual std::string languageCode() const = 0;
  // The runtime's version string; its first three letters tell the platform ("AND", "IOS", "MAC", "LNX").
  virtual std::string versionString() const = 0;
  virtual void keepAwake(bool on) = 0;
  virtual void openUrl(const std::string& url) = 0;
  // Folder where the settings store lives (created on demand).
  virtual std::string dataDir() const = 0;

  // Folder of the texture cache; empty: no cache (the headless host's default, so tests choose).
  const std::string& cacheDir() const { return cacheDir_; }
  void setCacheDir(std::string d) { cacheDir_ = std::move(d); }
  // The window: fullscreen or not, and its size in device pixels. A host without a window keeps
  // the flag only.
  virtual bool fullscreen() const { return fullscreen_; }
  virtual void setFullscreen(bool on) { fullscreen_ = on; }
  virtual void setWindowSize(int /*w*/, int /*h*/) {}

  // Milliseconds of the wall clock (or of the virtual clock under --fixed-frame-ms).
  virtual double nowMs() = 0;

  Timers& timers() { return timers_; }
  Random& random() { return random_; }
  int setTimeout(double delayMs, Timers::Callback fn) { return timers_.after(nowMs(), delayMs, std::move(fn)); }

  // Work that must run once per frame before the game's frame (socket and download polling).
  void addPoller(std::function<void()> fn) { pollers_.push_back(std::move(fn)); }
  void runPollers() {
    for (size_t i = 0; i < pollers_.size(); ++i) pollers_[i]();
  }

  // Event sinks, filled by the game.
  std::function<void(const TouchEvent&)> onTouch;
  std::function<void()> onActivate, onDeactivate;
  std::function<void(const KeyEvent&)> onKey;
  std::function<void(const std::string& text)> onText;
  // The mouse, in stage pixels: every move (buttons held or not), and its two buttons.
  std::function<void(double x, double y)> onPointer;
  std::function<void(MouseButton, bool down, double x, double y)> onMouseButton;
  // A game pad, by SDL GameController names: axes "leftx", "lefty", "righttrigger"… in -1..1,
  // buttons "a", "b", "start", "dpup"…. A pad that goes away first lets go of everything.
  std::function<void(const std::string& axis, double v)> onPadAxis;
  std::function<void(const std::string& button, bool down)> onPadButton;
  // The stage changed size (the window was resized, maximised or made fullscreen).
  std::function<void()> onStageResize;

 protected:
  Timers timers_;
  Random random_;
  std::string cacheDir_;
  std::vector<std::function<void()>> pollers_;
  bool fullscreen_ = false;
};

// A host without a window: sizes and clock are set by the test.
class HeadlessHost : public Host {
 public:
  explicit HeadlessHost(int w = 1280, int h = 720) : w_(w), h_(h) {}
  int stageWidth() const override { return w_; }
  int stageHeight() const override { return h_; }
  int fullScreenWidth() const override { return w_; }
  int fullScreenHeight() const override { return h_; }
  double dpi() const override { return dpi_; }
  std::string languageCode() const override { return lang_; }
  std::string versionString() const override { return version_; }
  void keepAwake(bool on) override { awake_ = on; }
  void openUrl(const std::string& url) override { openedUrls.push_back(url); }
  std::string dataDir() const override { return dataDir_; }
  double nowMs() override { return now_; }

  void setSize(int w, int h) { w_ = w; h_ = h; }
  // As a window would: the new size, then the resize event.
  void setWindowSize(int w, int h) override {
    if (w == w_ && h == h_) return;
    setSize(w, h);
    if (onStageResize) onStageResize();
  }
  void setDpi(double d) { dpi_ = d; }
  void setLang(std::string l) { lang_ = std::move(l); }
  void setVersion(std::string v) { version_ = std::move(v); }
  void setDataDir(std::string d) { dataDir_ = std::move(d); }
  void setNow(double t) { now_ = t; }
  void advance(double ms) { now_ += ms; }
  bool awake() const { return awake_; }

  std::vector<std::string> openedUrls;

 private:
  int w_, h_;
  double dpi_ = 96;
  std::string lang_ = "en-US";
  std::string version_ = "LNX 0,1,0";
  std::string dataDir_;
  double now_ = 1000;
  bool awake_ = false;
};

}  // namespace host
