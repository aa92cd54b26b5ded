/*
 * Runs the game's window on SDL2: a visible window or a hidden offscreen surface, the GL context
 * on it, input, the clock and frame pacing. open() builds these in stages and records each in a
 * handle or flag; close() reads those to take down just what exists, so it also cleans up after a
 * failed open(). Each frame, pumpEvents() turns SDL's queue into callbacks, render() draws and
 * marks the frame as drawn, and present() swaps if that mark is set, sleeping where nothing else
 * sets the pace. Sizes come in two units, window units and drawable pixels; the stage is in
 * drawable pixels, and toWindowUnits() converts back for SDL.
 */
#include "host/sdl_host.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "base/log.h"
#include "host/png_writer.h"
#include "host/svg_asset.h"
#include "host/window_state.h"

namespace host {

namespace {

// The window's icon, drawn from our own art at the size window managers like best.
void setWindowIcon(SDL_Window* window) {
  constexpr int kSize = 64;
  Picture art = Picture::load("icon", kSize, kSize);
  if (art.isStandIn() || art.width() <= 0 || art.height() <= 0) return;
  Bitmap bm(kSize, kSize);
  if (bm.empty()) return;
  // Each axis is scaled on its own to fill the square: art 128 wide and 32 high gets factors 0.5
  // and 2.
  art.draw(bm, Affine::scaling(kSize / art.width(), kSize / art.height()));
  std::vector<uint32_t> px(size_t(kSize) * kSize);
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x) px[size_t(y) * kSize + x] = bm.getPixel32(x, y);  // straight ARGB
  // The surface borrows px instead of copying it, so px must outlive it; the row length is 64 * 4
  // = 256 bytes.
  SDL_Surface* icon =
      SDL_CreateRGBSurfaceWithFormatFrom(px.data(), kSize, kSize, 32, kSize * 4, SDL_PIXELFORMAT_ARGB8888);
  if (!icon) return;
  SDL_SetWindowIcon(window, icon);  // SDL copies the pixels
  SDL_FreeSurface(icon);
}

// SDL counts starts and quits per subsystem, so init and quit must use the same mask. That lets
// two hosts live side by side, one closing without stopping SDL for the other.
constexpr Uint32 kSubsystems = SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER;

// Takes the user's first preferred locale: language "pt" with country "BR" gives "pt-BR", and
// without a country just "pt". No locale at all gives "en".
std::string systemLanguage() {
  std::string out;
  // The list ends with an entry whose language is null, so entry 0 can be read even when the list
  // is empty. It is one allocation, released by a single SDL_free.
  if (SDL_Locale* locales = SDL_GetPreferredLocales()) {
    if (locales[0].language) {
      out = locales[0].language;
      if (locales[0].country && *locales[0].country) out += std::string("-") + locales[0].country;
    }
    SDL_free(locales);
  }
  return out.empty() ? "en" : out;
}

// Version strings start with the platform's three letters, like the runtime's own ("AND 0,1,0").
std::string makeVersion(const std::string& device) {
  // The configured device decides first, so a desktop build can report itself as a phone; for
  // other device names the platform of the build counts.
  std::string prefix;
  if (device == "android")
    prefix = "AND";
  else if (device == "ios")
    prefix = "IOS";
  else {
#if defined(__APPLE__)
    prefix = "MAC";
#elif defined(_WIN32)
    prefix = "WIN";
#else
    prefix = "LNX";
#endif
  }
  // A version of 1.2.3 on Linux comes out as "LNX 1,2,3".
  std::string v = WRENDAL_VERSION;
  for (char& c : v)
    if (c == '.') c = ',';
  return prefix + " " + v;
}

const char* const kWindowStateFile = "window.json";

// Sint16 reaches one step further down than up: -32768 / 32767 is slightly below -1, and the clamp
// brings it back to -1.
double axisValue(Sint16 v) { return std::clamp(double(v) / 32767.0, -1.0, 1.0); }

}  // namespace

SdlHost::SdlHost() = default;

// This runs before the members are destroyed, so renderer_ can still delete its GL objects while
// the context exists.
SdlHost::~SdlHost() { close(); }

// Needs window_ to exist. On success the context is current and pace_ is settled; on failure
// context_ is null and error_ holds the last reason, which lets open() discard the window and try
// again.
bool SdlHost::makeContext() {
  // GLES 2 first (what phones have, and what llvmpipe gives over EGL); a desktop 2.1 context
  // runs the same shaders where no ES context is offered.
  struct Try {
    int profile, major, minor;
  };
  const Try tries[] = {{SDL_GL_CONTEXT_PROFILE_ES, 2, 0}, {SDL_GL_CONTEXT_PROFILE_COMPATIBILITY, 2, 1}};
  for (const Try& t : tries) {
    // SDL reads these attributes when it creates the context, so they have to be set anew before
    // each try.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, t.profile);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, t.major);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, t.minor);
    context_ = SDL_GL_CreateContext(window_);
    if (context_) break;
    error_ = std::string("SDL_GL_CreateContext: ") + SDL_GetError();
  }
  if (!context_) return false;
  if (SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)) != 0) {
    error_ = std::string("SDL_GL_MakeCurrent: ") + SDL_GetError();
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    context_ = nullptr;
    return false;
  }
  if (cfg_.headless) {
    SDL_GL_SetSwapInterval(0);
    // Headless there is no display to wait for. With the real clock present() sleeps instead; with
    // a fixed frame time it does not, and frames run as fast as they can be made.
    pace_ = cfg_.fixedFrameMs <= 0;
  } else {
    // SDL returns 0 when vsync was accepted; any other result means the swap will not wait, so
    // present() has to.
    pace_ = SDL_GL_SetSwapInterval(1) != 0;
  }
  // Drops the message of an earlier try that failed before this one worked.
  error_.clear();
  return true;
}

bool SdlHost::open(const HostConfig& cfg) {
  close();
  // A copy of its own, because loadWindowState() may overwrite the size and fullscreen fields.
  cfg_ = cfg;
  if (cfg_.headless)
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "offscreen");
  else
    SDL_ResetHint(SDL_HINT_VIDEODRIVER);
  // The mouse is turned into a touch here, once; SDL's own conversions in either direction would
  // deliver the same press twice.
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_InitSubSystem(kSubsystems) != 0) {
    error_ = std::string("SDL_Init: ") + SDL_GetError();
    return false;
  }
  // Set as soon as SDL runs, so that close() on a later failure gives the subsystems back.
  sdlStarted_ = true;
  // Without a display SDL quietly falls back to its offscreen driver; a window nobody can see is
  // not what was asked for.
  const char* driver = SDL_GetCurrentVideoDriver();
  if (!cfg_.headless && driver && std::string(driver) == "offscreen") {
    // close() leaves error_ alone, so the message set here still reaches the caller.
    error_ = "no display to open a window on (try --headless)";
    close();
    return false;
  }

  if (!cfg_.dataDir.empty()) {
    dataDir_ = cfg_.dataDir;
  } else if (char* p = SDL_GetPrefPath("wrendal", "wrendal")) {
    dataDir_ = p;
    SDL_free(p);
  } else {
    base::logf("SdlHost: no per-user data folder (%s); using the current folder", SDL_GetError());
    dataDir_ = ".";
  }
  while (dataDir_.size() > 1 && dataDir_.back() == '/') dataDir_.pop_back();
  // With an error_code the call reports failure instead of throwing; a folder that cannot be made
  // is logged and the game still opens.
  std::error_code ec;
  std::filesystem::create_directories(dataDir_, ec);
  if (ec) base::logf("SdlHost: cannot create %s: %s", dataDir_.c_str(), ec.message().c_str());
  // Has to come after dataDir_ is settled and before the size and flags below are worked out from
  // cfg_.
  if (cfg_.rememberWindow) loadWindowState();

  const int w = cfg_.width > 0 ? cfg_.width : 1280, h = cfg_.height > 0 ? cfg_.height : 720;
  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (cfg_.headless)
    flags |= SDL_WINDOW_HIDDEN;
  else
    flags |= SDL_WINDOW_RESIZABLE;
  if (cfg_.fullscreen && !cfg_.headless) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  headlessFullscreen_ = cfg_.fullscreen && cfg_.headless;
  // Smooth edges on a real display; none headless, so that screenshots are the same everywhere.
  const int samples[] = {16, 4, 0};
  // Multisampling belongs to the window's pixel format, so a sample count that fails costs the
  // window as well as the context. Each round starts over with a new window: 16 samples, then 4,
  // then none.
  for (int s : samples) {
    if (cfg_.headless && s != 0) continue;
    // Clears the profile and version that makeContext() left behind in the previous round, which
    // would otherwise shape the next window.
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLEBUFFERS, s > 0 ? 1 : 0);
    SDL_GL_SetAttribute(SDL_GL_MULTISAMPLESAMPLES, s);
    window_ = SDL_CreateWindow("Wrendal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!window_) {
      error_ = std::string("SDL_CreateWindow: ") + SDL_GetError();
      continue;
    }
    if (makeContext()) {
      setWindowIcon(window_);
      break;
    }
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  // Null here means that no sample count worked; error_ keeps the reason from the last one.
  if (!window_) {
    close();
    return false;
  }

  lang_ = cfg_.lang.empty() ? systemLanguage() : cfg_.lang;
  version_ = makeVersion(cfg_.device);
  if (!cfg_.headless) {
    SDL_SetWindowMinimumSize(window_, kMinWindowW, kMinWindowH);
    // --size is in device pixels; on a high-density screen a window unit holds several
    if (!cfg_.fullscreen) {
      // The pixel ratio is known only once a window exists, so it is opened at w by h units and
      // then corrected. At two pixels per unit, a request for 1280 pixels becomes 640 units.
      int uw = w, uh = h;
      toWindowUnits(uw, uh);
      if (uw != w || uh != h) SDL_SetWindowSize(window_, uw, uh);
    }
  }
  // Pads are welcome but not needed: a machine without the subsystem plays on. A hidden window
  // never has the focus, without which SDL would drop every pad event.
  SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, cfg_.headless ? "1" : "0");
  // Starting this subsystem makes SDL queue an "added" event for pads already plugged in, so
  // padAdded() finds them on the first pump.
  padsStarted_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
  if (!padsStarted_) base::logf("SdlHost: no game pads (%s)", SDL_GetError());

  // A given seed makes a run repeatable; otherwise the performance counter varies it.
  random_.reseed(cfg_.seedGiven ? cfg_.seed : SDL_GetPerformanceCounter());
  clockStart_ = SDL_GetPerformanceCounter();
  lastPresent_ = clockStart_;
  // The first beginFrame() adds a whole step, so with a fixed frame of 20 ms the first frame sees
  // 20, not 0.
  virtualNow_ = 0;
  // Starting out active means that the focus event of a newly opened window does not call
  // onActivate.
  active_ = true;
  int sw = 0, sh = 0;
  // This size is the baseline for stageResized(), which reports only departures from it.
  stageSize(sw, sh);
  lastStageW_ = sw;
  lastStageH_ = sh;
  // Started in fullscreen, the stage has the screen's size, which must not be remembered as the
  // window's. With 1280x720 asked for on a 1920x1080 screen, 1280x720 is kept.
  if (!cfg_.fullscreen || cfg_.headless) {
    windowedW_ = sw;
    windowedH_ = sh;
  } else {
    windowedW_ = w;
    windowedH_ = h;
  }
  base::logf("SdlHost: %s %dx%d via %s, %s", cfg_.headless ? "offscreen" : "window", sw, sh,
       SDL_GetCurrentVideoDriver(), glDescription().c_str());
  return true;
}

// Takes things down in the reverse of their dependencies. Each step is guarded and resets its
// handle or flag, so calling this twice, or after half an open(), does nothing extra.
void SdlHost::close() {
  // Comes first because fullscreen() has to ask the living window.
  if (window_) saveWindowState();
  if (pad_) {
    SDL_GameControllerClose(static_cast<SDL_GameController*>(pad_));
    pad_ = nullptr;
    padId_ = -1;
  }
  if (virtualPad_ >= 0) {
    SDL_JoystickDetachVirtual(virtualPad_);
    virtualPad_ = -1;
  }
  if (padsStarted_) {
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    padsStarted_ = false;
  }
  if (context_) {
    // destroyGl() makes GL calls, which act on whichever context is current; another host's may
    // have been made current since.
    SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_));
    renderer_.destroyGl();
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    context_ = nullptr;
  }
  if (window_) {
    SDL_DestroyWindow(window_);
    window_ = nullptr;
  }
  if (sdlStarted_) {
    SDL_QuitSubSystem(kSubsystems);
    sdlStarted_ = false;
  }
}

// Keeps the window and replaces only the context. If that fails context_ stays null, and render(),
// present() and screenshot() then do no drawing because makeCurrent() refuses.
bool SdlHost::recreateContext() {
  if (!window_) return false;
  // Whatever the old context held is gone with it; the renderer must not delete those names.
  renderer_.contextLost();
  if (context_) {
    SDL_GL_MakeCurrent(window_, nullptr);
    SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context_));
    context_ = nullptr;
  }
  if (!makeContext()) {
    base::logf("SdlHost: no new GL context: %s", error_.c_str());
    return false;
  }
  base::logf("SdlHost: GL context made anew");
  return true;
}

std::string SdlHost::glDescription() const {
  if (!context_) return "no GL context";
  const char* v = reinterpret_cast<const char*>(glGetString(GL_VERSION));
  const char* r = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  // glGetString gives null when no context is current, and building a string from null is not
  // allowed, hence the "?".
  return std::string(v ? v : "?") + " / " + (r ? r : "?");
}

// Gives 0 by 0 without a window, which the callers that divide by these sizes test for.
void SdlHost::stageSize(int& w, int& h) const {
  w = h = 0;
  if (window_) SDL_GL_GetDrawableSize(window_, &w, &h);
}

int SdlHost::stageWidth() const {
  int w, h;
  stageSize(w, h);
  return w;
}

int SdlHost::stageHeight() const {
  int w, h;
  stageSize(w, h);
  return h;
}

int SdlHost::fullScreenWidth() const {
  if (!window_ || cfg_.headless) return stageWidth();
  SDL_Rect r;
  if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &r) != 0) return stageWidth();
  // Example: a display 1440 units wide, with a window of 640 units holding 1280 pixels, gives 1440
  // * 1280 / 640 = 2880. Adding 0.5 rounds to the nearest pixel.
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  // Display bounds are in window units; device pixels may be more on a high-density screen.
  return ww > 0 ? int(double(r.w) * stageWidth() / ww + 0.5) : r.w;
}

int SdlHost::fullScreenHeight() const {
  if (!window_ || cfg_.headless) return stageHeight();
  SDL_Rect r;
  if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &r) != 0) return stageHeight();
  int ww = 0, wh = 0;
  SDL_GetWindowSize(window_, &ww, &wh);
  return wh > 0 ? int(double(r.h) * stageHeight() / wh + 0.5) : r.h;
}

// A configured value wins, then the horizontal dpi of the display the window is on. Headless, or
// when SDL has no figure, the answer is 96.
double SdlHost::dpi() const {
  if (cfg_.dpi > 0) return cfg_.dpi;
  float hdpi = 0;
  if (window_ && !cfg_.headless && SDL_GetDisplayDPI(SDL_GetWindowDisplayIndex(window_), nullptr, &hdpi, nullptr) == 0 &&
      hdpi > 0)
    return hdpi;
  return 96;
}

void SdlHost::keepAwake(bool on) {
  if (on)
    SDL_DisableScreenSaver();
  else
    SDL_EnableScreenSaver();
}

void SdlHost::openUrl(const std::string& url) {
  if (url.empty()) return;
  if (cfg_.headless) {
    // No one is looking at a headless run; a browser popping up would help nobody.
    base::logf("SdlHost: headless, not opening %s", url.c_str());
    return;
  }
  if (SDL_OpenURL(url.c_str()) != 0) base::logf("SdlHost: cannot open %s: %s", url.c_str(), SDL_GetError());
}

double SdlHost::nowMs() {
  if (cfg_.fixedFrameMs > 0) return virtualNow_;
  // The start is subtracted while both are still integers, so a large counter loses no precision.
  // At a billion ticks a second, 2,500,000 ticks are 2.5 ms.
  return double(SDL_GetPerformanceCounter() - clockStart_) * 1000.0 / double(SDL_GetPerformanceFrequency());
}

void SdlHost::beginFrame() {
  if (cfg_.fixedFrameMs > 0) virtualNow_ += cfg_.fixedFrameMs;
}

// One switch away can bring several events, such as minimized and focus lost; comparing with
// active_ makes that a single callback.
void SdlHost::activate(bool on) {
  if (on == active_) return;
  active_ = on;
  if (on) {
    if (onActivate) onActivate();
  } else {
    if (onDeactivate) onDeactivate();
  }
}

bool SdlHost::pumpEvents() {
  if (!window_) return false;
  bool keepGoing = true;
  int sw = 0, sh = 0, ww = 0, wh = 0;
  stageSize(sw, sh);
  // With a drawable 2560 wide on a window of 1280 units the factor below is 2, so a click at x =
  // 100 lands on stage x = 200.
  SDL_GetWindowSize(window_, &ww, &wh);
  // Mouse positions come in window units; the stage is in drawable pixels.
  const double mx = ww > 0 ? double(sw) / ww : 1.0, my = wh > 0 ? double(sh) / wh : 1.0;
  auto touch = [this](int id, double x, double y, TouchPhase phase) {
    if (onTouch) onTouch(TouchEvent{id, x, y, phase});
  };
  auto mouseButton = [&](const SDL_MouseButtonEvent& b, bool down) {
    if (b.which == SDL_TOUCH_MOUSEID) return;  // SDL's copy of a finger
    if (b.button != SDL_BUTTON_LEFT && b.button != SDL_BUTTON_RIGHT) return;
    if (onMouseButton)
      onMouseButton(b.button == SDL_BUTTON_LEFT ? MouseButton::Left : MouseButton::Right, down, b.x * mx, b.y * my);
  };
  SDL_Event e;
  while (SDL_PollEvent(&e)) {
    switch (e.type) {
      case SDL_QUIT:
      case SDL_APP_TERMINATING:
        // The loop goes on, so events queued behind the quit are still delivered. The flag lives
        // for this call only; the caller has to act on the false it gets.
        keepGoing = false;
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        if (e.tfinger.touchId == SDL_MOUSE_TOUCHID) break;  // made up from the mouse
        const TouchPhase ph = e.type == SDL_FINGERDOWN   ? TouchPhase::Begin
                              : e.type == SDL_FINGERUP ? TouchPhase::End
                                                       : TouchPhase::Move;
        // SDL gives finger positions as fractions of the window: 0.5 on a stage 1280 wide is 640.
        // The mask keeps the low 30 bits of the 64-bit id, so the int is never negative.
        touch(int(uint64_t(e.tfinger.fingerId) & 0x3FFFFFFFu), double(e.tfinger.x) * sw, double(e.tfinger.y) * sh, ph);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
        mouseButton(e.button, true);
        break;
      case SDL_MOUSEBUTTONUP:
        mouseButton(e.button, false);
        break;
      case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID) break;
        if (onPointer) onPointer(e.motion.x * mx, e.motion.y * my);
        break;
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        const char* name = SDL_GetKeyName(e.key.keysym.sym);
        if (!name || !*name || !onKey) break;
        KeyEvent k(name, e.type == SDL_KEYDOWN);
        k.repeat = e.key.repeat != 0;
        k.alt = (e.key.keysym.mod & KMOD_ALT) != 0;
        onKey(k);
        break;
      }
      case SDL_TEXTINPUT:
        if (onText) onText(e.text.text);
        break;
      case SDL_CONTROLLERDEVICEADDED:
        // Here "which" is a device index, while in the other pad events it is an instance id; the
        // two must not be mixed.
        padAdded(e.cdevice.which);
        break;
      case SDL_CONTROLLERDEVICEREMOVED:
        padRemoved(e.cdevice.which);
        break;
      case SDL_CONTROLLERAXISMOTION:
        if (e.caxis.which != padId_ || !onPadAxis) break;
        if (const char* n = SDL_GameControllerGetStringForAxis(SDL_GameControllerAxis(e.caxis.axis)))
          onPadAxis(n, axisValue(e.caxis.value));
        break;
      case SDL_CONTROLLERBUTTONDOWN:
      case SDL_CONTROLLERBUTTONUP:
        if (e.cbutton.which != padId_ || !onPadButton) break;
        if (const char* n = SDL_GameControllerGetStringForButton(SDL_GameControllerButton(e.cbutton.button)))
          onPadButton(n, e.type == SDL_CONTROLLERBUTTONDOWN);
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_FOCUS_GAINED:
          case SDL_WINDOWEVENT_RESTORED:
            activate(true);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
          case SDL_WINDOWEVENT_MINIMIZED:
            activate(false);
            break;
          // SDL sends this for resizes by the user and by the program alike. If setFullscreen() or
          // setWindowSize() already reported the new size, stageResized() finds no change and
          // stays quiet.
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            stageResized();
            break;
          default:
            break;
        }
        break;
      case SDL_APP_DIDENTERFOREGROUND:
        activate(true);
        break;
      case SDL_APP_WILLENTERBACKGROUND:
        activate(false);
        break;
      default:
        break;
    }
  }
  return keepGoing;
}

void SdlHost::stageResized() {
  int sw = 0, sh = 0;
  stageSize(sw, sh);
  if (sw <= 0 || sh <= 0 || (sw == lastStageW_ && sh == lastStageH_)) return;
  lastStageW_ = sw;
  lastStageH_ = sh;
  // Fullscreen sizes are left out, so that saveWindowState() stores the size to go back to.
  if (!fullscreen()) {
    windowedW_ = sw;
    windowedH_ = sh;
  }
  if (onStageResize) onStageResize();
}

void SdlHost::toWindowUnits(int& w, int& h) const {
  int sw = 0, sh = 0, ww = 0, wh = 0;
  stageSize(sw, sh);
  if (window_) SDL_GetWindowSize(window_, &ww, &wh);
  // Without a known ratio w and h stay as they came, as if one unit were one pixel.
  if (sw <= 0 || sh <= 0 || ww <= 0 || wh <= 0) return;
  // Rounds to the nearest unit and never down to 0: at two pixels per unit, 1001 pixels are 500.5
  // units and become 501.
  w = std::max(1, int(std::lround(double(w) * ww / sw)));
  h = std::max(1, int(std::lround(double(h) * wh / sh)));
}

bool SdlHost::fullscreen() const {
  if (!window_) return false;
  if (cfg_.headless) return headlessFullscreen_;
  // The desktop fullscreen flag contains this bit, so the one test covers both kinds of
  // fullscreen.
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void SdlHost::setFullscreen(bool on) {
  if (!window_ || on == fullscreen()) return;
  if (cfg_.headless) {
    headlessFullscreen_ = on;  // no screen to fill
    return;
  }
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    base::logf("SdlHost: cannot %s fullscreen: %s", on ? "enter" : "leave", SDL_GetError());
  // Reports a size that has already changed now, without waiting for the event; where the system
  // resizes later, the event brings it.
  stageResized();
}

void SdlHost::setWindowSize(int w, int h) {
  if (!window_ || w <= 0 || h <= 0) return;
  if (cfg_.headless) {
    // The offscreen surface has the size it was made with; a new one replaces it, and the context
    // (with every texture in it) moves over.
    Uint32 flags = SDL_GetWindowFlags(window_) & (SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_HIDDEN);
    SDL_Window* fresh = SDL_CreateWindow("Wrendal", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, flags);
    if (!fresh) {
      base::logf("SdlHost: no %dx%d surface: %s", w, h, SDL_GetError());
      return;
    }
    // The context moves to the new surface before the old one is destroyed, so a refusal leaves
    // the old one to return to.
    if (SDL_GL_MakeCurrent(fresh, static_cast<SDL_GLContext>(context_)) != 0) {
      base::logf("SdlHost: the context does not fit a %dx%d surface: %s", w, h, SDL_GetError());
      SDL_DestroyWindow(fresh);
      makeCurrent();
      return;
    }
    SDL_DestroyWindow(window_);
    window_ = fresh;
  } else {
    // The size is meant for the window, so fullscreen is left first; this also makes the unit
    // ratio below that of the window.
    if (fullscreen()) setFullscreen(false);
    int uw = w, uh = h;
    toWindowUnits(uw, uh);
    SDL_SetWindowSize(window_, uw, uh);
  }
  stageResized();
}

void SdlHost::loadWindowState() {
  const std::string path = dataDir_ + "/" + kWindowStateFile;
  std::ifstream in(path, std::ios::binary);
  if (!in) return;  // first run
  std::stringstream text;
  text << in.rdbuf();
  std::string why;
  const auto state = parseWindowState(text.str(), why);
  if (!state) {
    base::logf("SdlHost: %s: %s; starting at %dx%d", path.c_str(), why.c_str(), cfg_.width, cfg_.height);
    return;
  }
  // The remembered state replaces what the caller asked for: a request for 1280x720 opens at
  // 1600x900 if that was saved.
  cfg_.width = state->w;
  cfg_.height = state->h;
  cfg_.fullscreen = state->fullscreen;
}

void SdlHost::saveWindowState() const {
  // No folder or no size means that open() never got far enough to have a state worth keeping.
  if (dataDir_.empty() || windowedW_ <= 0 || windowedH_ <= 0) return;
  // The host:: prefix picks the free function; the bare name would find this method instead.
  host::saveWindowState(dataDir_ + "/" + kWindowStateFile, {windowedW_, windowedH_, fullscreen()});
}

void SdlHost::padAdded(int deviceIndex) {
  if (pad_ || !SDL_IsGameController(deviceIndex)) return;  // one pad at a time
  SDL_GameController* pad = SDL_GameControllerOpen(deviceIndex);
  if (!pad) {
    base::logf("SdlHost: cannot open pad %d: %s", deviceIndex, SDL_GetError());
    return;
  }
  pad_ = pad;
  // A device index can shift when pads come and go; the instance id stays with this pad and is
  // what its later events carry.
  padId_ = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
  const char* name = SDL_GameControllerName(pad);
  base::logf("SdlHost: game pad \"%s\" plugged in", name ? name : "?");
}

void SdlHost::padRemoved(int instanceId) {
  // SDL also reports the removal of pads that were passed over because one was already open.
  if (!pad_ || instanceId != padId_) return;
  // whatever it held is let go, so that nothing steers or boosts on by itself
  if (onPadAxis)
    for (const char* a : {"leftx", "lefty", "rightx", "righty", "lefttrigger", "righttrigger"}) onPadAxis(a, 0);
  if (onPadButton)
    for (int b = 0; b < SDL_CONTROLLER_BUTTON_MAX; ++b)
      if (SDL_GameControllerGetButton(static_cast<SDL_GameController*>(pad_), SDL_GameControllerButton(b)))
        if (const char* n = SDL_GameControllerGetStringForButton(SDL_GameControllerButton(b))) onPadButton(n, false);
  // Closed only now, because the loop above still asks the handle which buttons were down.
  SDL_GameControllerClose(static_cast<SDL_GameController*>(pad_));
  pad_ = nullptr;
  padId_ = -1;
  base::logf("SdlHost: game pad unplugged");
}

bool SdlHost::attachVirtualPad() {
  if (virtualPad_ >= 0) return true;
  if (!padsStarted_) return false;
  SDL_VirtualJoystickDesc desc;
  // Fields not set below, callbacks among them, must be zero for SDL to take them as unused.
  SDL_zero(desc);
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  // One bit per axis: with 6 axes, (1 << 6) - 1 = 63. With every bit set, axis n of the pad is
  // SDL's controller axis n, so virtualPadAxis() can pass the enum value as the index. The button
  // mask works the same way.
  desc.axis_mask = (1u << SDL_CONTROLLER_AXIS_MAX) - 1;
  desc.button_mask = (1u << SDL_CONTROLLER_BUTTON_MAX) - 1;
  desc.name = "Wrendal script pad";
  virtualPad_ = SDL_JoystickAttachVirtualEx(&desc);
  if (virtualPad_ < 0) {
    base::logf("SdlHost: no virtual pad: %s", SDL_GetError());
    return false;
  }
  return true;
}

namespace {
SDL_Joystick* virtualJoystick(int deviceIndex) {
  SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(deviceIndex);
  // This finds only joysticks that are already open. Each SDL_JoystickOpen adds a reference, so
  // opening on every call would pile them up.
  SDL_Joystick* j = SDL_JoystickFromInstanceID(id);
  return j ? j : SDL_JoystickOpen(deviceIndex);  // opened once, kept until the pad goes
}
}  // namespace

void SdlHost::virtualPadAxis(const std::string& axis, double v) {
  if (virtualPad_ < 0) return;
  SDL_GameControllerAxis a = SDL_GameControllerGetAxisFromString(axis.c_str());
  SDL_Joystick* j = virtualJoystick(virtualPad_);
  // Unknown axis names are ignored.
  if (a == SDL_CONTROLLER_AXIS_INVALID || !j) return;
  // SDL reads a trigger's whole travel (0..1) off the full range of the virtual axis
  const bool trigger = a == SDL_CONTROLLER_AXIS_TRIGGERLEFT || a == SDL_CONTROLLER_AXIS_TRIGGERRIGHT;
  // A trigger at 0 gives -32768 and at 1 gives 32767; a stick at -1 gives -32767, which
  // axisValue() turns back into exactly -1.
  const double raw = trigger ? std::clamp(v, 0.0, 1.0) * 65535 - 32768 : std::clamp(v, -1.0, 1.0) * 32767;
  SDL_JoystickSetVirtualAxis(j, a, Sint16(std::clamp(std::lround(raw), -32768L, 32767L)));
}

void SdlHost::virtualPadButton(const std::string& button, bool down) {
  if (virtualPad_ < 0) return;
  SDL_GameControllerButton b = SDL_GameControllerGetButtonFromString(button.c_str());
  SDL_Joystick* j = virtualJoystick(virtualPad_);
  if (b == SDL_CONTROLLER_BUTTON_INVALID || !j) return;
  // This only sets the pad's state. The press comes back through pumpEvents() like a real one,
  // provided this is the pad that padAdded() opened.
  SDL_JoystickSetVirtualButton(j, b, down ? SDL_PRESSED : SDL_RELEASED);
}

bool SdlHost::makeCurrent() {
  // Cheap when it already is; needed when another window's context was made current meanwhile.
  return context_ && SDL_GL_MakeCurrent(window_, static_cast<SDL_GLContext>(context_)) == 0;
}

void SdlHost::render(gpu::DisplayObject& root) {
  if (!makeCurrent()) return;
  int w, h;
  stageSize(w, h);
  renderer_.render(root, w, h);
  drawn_ = true;
}

void SdlHost::present() {
  if (!makeCurrent()) return;
  // With rendering stopped nothing new was drawn: keep the last frame on screen instead of
  // swapping in an undefined back buffer, and keep time by sleeping.
  const bool swap = drawn_;
  // Cleared on each present(), so one render() pays for one swap.
  drawn_ = false;
  if (swap) {
    SDL_GL_SwapWindow(window_);
    renderer_.frameSubmitted();
  }
  // A scripted run on the virtual clock gains nothing from waiting, so it does not sleep even when
  // no frame was drawn.
  const bool asFastAsPossible = cfg_.headless && cfg_.fixedFrameMs > 0;
  if (pace_ || (!swap && !asFastAsPossible)) {
    const uint64_t freq = SDL_GetPerformanceFrequency();
    const uint64_t frame = freq / 60;
    const uint64_t now = SDL_GetPerformanceCounter();
    // The test keeps the unsigned subtraction from wrapping. At a billion ticks a second a frame
    // is 16,666,666 ticks; if 10 ms have gone, 6.67 ms remain, cut to a delay of 6.
    if (now - lastPresent_ < frame) SDL_Delay(Uint32((frame - (now - lastPresent_)) * 1000 / freq));
  }
  // Taken after the sleep, so a slow frame is not followed by a burst of short ones to catch up.
  lastPresent_ = SDL_GetPerformanceCounter();
}

bool SdlHost::screenshot(const std::string& pngPath) {
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  if (!makeCurrent() || !renderer_.readPixels(rgba, w, h)) {
    base::logf("SdlHost: no frame to write to %s", pngPath.c_str());
    return false;
  }
  // Every fourth byte from index 3 is alpha. Blending can leave it below 255, and the PNG would
  // then show see-through patches that the window never had.
  for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;  // a window is opaque
  return writePng(pngPath, w, h, rgba.data());
}

void SdlHost::startTextInput() { SDL_StartTextInput(); }
void SdlHost::stopTextInput() { SDL_StopTextInput(); }

}  // namespace host
