#pragma once
// The real host: an SDL2 window with a GL context (or, headless, SDL's "offscreen" video driver,
// which gives an EGL pbuffer on Mesa's llvmpipe and needs no X server), its events and its clock.
//
// The run loop that drives it (src/app/) goes like this:
//
//   host::SdlHost sdl;
//   if (!sdl.open(cfg)) { base::logf("%s", sdl.error().c_str()); return 1; }
//   scene.createRoot();                               // the GL context exists now
//   while (sdl.pumpEvents()) {                        // touches, mouse, keys, text, activation
//     sdl.beginFrame();                               // moves the virtual clock under fixedFrameMs
//     sdl.runPollers();                               // sockets, downloads
//     sdl.timers().run(sdl.nowMs());                  // due one-shot timers
//     scene.enterFrame();                             // the game's frame
//     if (scene.running()) sdl.render(*scene.root()); // draw the tree at stage size
//     if (shotWanted) sdl.screenshot("shot.png");     // after render, before present
//     sdl.present();                                  // swap (paced to ~60 Hz when headless)
//   }
#include <cstdint>
#include <string>

#include "gpu/gl_renderer.h"
#include "host/host.h"

struct SDL_Window;

namespace host {

class SdlHost : public Host {
 public:
  // The id the game gives the mouse when it acts as a touch; finger ids stay below it.
  static constexpr int kMouseTouchId = host::kMouseTouchId;
  // Smallest window, in window units: room for the menu and a readable game.
  static constexpr int kMinWindowW = 400, kMinWindowH = 400;

  SdlHost();
  ~SdlHost() override;
  SdlHost(const SdlHost&) = delete;
  SdlHost& operator=(const SdlHost&) = delete;

  // Opens the window (or the offscreen surface) and a GLES 2 context on it. False, with error(),
  // when either cannot be made. The game has one; tests may open a second beside it (headless).
  bool open(const HostConfig& cfg);
  bool isOpen() const { return window_ != nullptr; }
  const std::string& error() const { return error_; }
  // GL_VERSION / GL_RENDERER of the context, for the log.
  std::string glDescription() const;

  // Delivers pending SDL events to onTouch, onPointer, onMouseButton, onKey, onText, onPadAxis,
  // onPadButton, onStageResize, onActivate and onDeactivate.
  // False once the user asked to quit.
  bool pumpEvents();
  // Starts a frame: under HostConfig::fixedFrameMs the clock moves on by exactly that much here.
  void beginFrame();
  // Draws a tree into the whole drawable.
  void render(gpu::DisplayObject& root);
  // Shows the frame drawn since the last present(); without one, keeps what is on screen.
  void present();
  // Writes the framebuffer as a PNG (top row first). Call after render(), before present().
  bool screenshot(const std::string& pngPath);
  // Drops the GL context and makes a new one, as a lost context would; every texture and batch is
  // uploaded again on the next frame. False when no new context could be made.
  bool recreateContext();

  gpu::Renderer& renderer() { return renderer_; }
  gpu::GlRenderer& glRenderer() { return renderer_; }

  // Text input for the native text-entry fields (on by default on desktop).
  void startTextInput();
  void stopTextInput();

  // A game pad made of nothing, for scripts: SDL sees it plugged in (and the game opens it on the
  // next pump); axes and buttons by GameController names. False when SDL cannot make one.
  bool attachVirtualPad();
  bool hasVirtualPad() const { return virtualPad_ >= 0; }
  void virtualPadAxis(const std::string& axis, double v);
  void virtualPadButton(const std::string& button, bool down);

  // Host
  bool fullscreen() const override;
  void setFullscreen(bool on) override;
  // Device pixels, like --size. Headless, the offscreen surface is made anew at the new size.
  void setWindowSize(int w, int h) override;
  int stageWidth() const override;
  int stageHeight() const override;
  int fullScreenWidth() const override;
  int fullScreenHeight() const override;
  double dpi() const override;
  std::string languageCode() const override { return lang_; }
  std::string versionString() const override { return version_; }
  void keepAwake(bool on) override;
  void openUrl(const std::string& url) override;
  std::string dataDir() const override { return dataDir_; }
  double nowMs() override;

 private:
  void close();
  bool makeContext();
  bool makeCurrent();
  void activate(bool on);
  void stageSize(int& w, int& h) const;
  void stageResized();           // onStageResize once per real change of the stage size
  void toWindowUnits(int& w, int& h) const;  // device pixels to window units (HiDPI)
  void loadWindowState();        // the remembered size and fullscreen state into cfg_
  void saveWindowState() const;
  void padAdded(int deviceIndex);
  void padRemoved(int instanceId);

  HostConfig cfg_;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;  // SDL_GLContext
  bool sdlStarted_ = false;
  std::string error_;
  gpu::GlRenderer renderer_;
  std::string lang_, version_, dataDir_;
  bool active_ = true;
  int lastStageW_ = 0, lastStageH_ = 0;   // the size onStageResize last told
  int windowedW_ = 0, windowedH_ = 0;     // the last size out of fullscreen, device pixels
  bool headlessFullscreen_ = false;       // no screen to fill headless: the flag alone
  void* pad_ = nullptr;                   // SDL_GameController: the one pad we listen to
  int padId_ = -1;                        // its joystick instance id
  int virtualPad_ = -1;                   // device index of the scripts' pad, -1: none
  bool padsStarted_ = false;
  bool drawn_ = false;  // render() ran since the last present()
  bool pace_ = false;  // no vsync: present() sleeps to keep about 60 frames a second
  uint64_t lastPresent_ = 0;
  uint64_t clockStart_ = 0;
  double virtualNow_ = 1000;  // under fixedFrameMs
};

}  // namespace host
