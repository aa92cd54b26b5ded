// The SDL host headless: what it reports and how SDL's events reach the game.
#include "host/sdl_host.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "gl_host.h"

using namespace gltest;

namespace {

struct Seen {
  std::vector<host::TouchEvent> touches;
  std::vector<std::string> keys, texts, activation, mouse, pad;
  int resizes = 0;
};

Seen& listen(host::SdlHost& h) {
  static Seen seen;
  seen = Seen{};
  h.onTouch = [](const host::TouchEvent& e) { seen.touches.push_back(e); };
  h.onKey = [](const host::KeyEvent& k) { seen.keys.push_back((k.down ? "+" : "-") + k.name + (k.alt ? "+alt" : "")); };
  h.onPointer = [](double x, double y) { seen.mouse.push_back("move " + std::to_string(int(x)) + " " + std::to_string(int(y))); };
  h.onMouseButton = [](host::MouseButton b, bool down, double x, double y) {
    seen.mouse.push_back(std::string(b == host::MouseButton::Left ? "left " : "right ") + (down ? "down " : "up ") +
                         std::to_string(int(x)) + " " + std::to_string(int(y)));
  };
  h.onPadAxis = [](const std::string& a, double v) { seen.pad.push_back(a + " " + std::to_string(std::lround(v * 100))); };
  h.onPadButton = [](const std::string& b, bool down) { seen.pad.push_back(b + (down ? " down" : " up")); };
  h.onStageResize = [] { ++seen.resizes; };
  h.onText = [](const std::string& t) { seen.texts.push_back(t); };
  h.onActivate = [] { seen.activation.push_back("on"); };
  h.onDeactivate = [] { seen.activation.push_back("off"); };
  return seen;
}

void push(SDL_Event e) {
  e.common.timestamp = SDL_GetTicks();
  ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
}

SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y) {
  SDL_Event e{};
  e.type = type;
  e.tfinger.touchId = 1;
  e.tfinger.fingerId = id;
  e.tfinger.x = x;
  e.tfinger.y = y;
  return e;
}

SDL_Event mouseButton(Uint32 type, Uint8 button, int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = type;
  e.button.button = button;
  e.button.which = which;
  e.button.x = x;
  e.button.y = y;
  return e;
}

SDL_Event mouseMove(int x, int y, Uint32 which = 0) {
  SDL_Event e{};
  e.type = SDL_MOUSEMOTION;
  e.motion.which = which;
  e.motion.x = x;
  e.motion.y = y;
  return e;
}

SDL_Event windowEvent(Uint8 what) {
  SDL_Event e{};
  e.type = SDL_WINDOWEVENT;
  e.window.event = what;
  return e;
}

TEST(SdlHost, FingersBecomeTouchesAndTheMouseStaysAMouseInStagePixels) {
  host::SdlHost& h = glHost();
  ASSERT_TRUE(h.pumpEvents());  // whatever the window said at birth
  Seen& seen = listen(h);
  push(finger(SDL_FINGERDOWN, 3, 0.5f, 0.25f));
  push(finger(SDL_FINGERMOTION, 3, 0.75f, 0.5f));
  push(finger(SDL_FINGERUP, 3, 0.75f, 0.5f));
  push(finger(SDL_FINGERDOWN, 7, 0.0f, 1.0f));
  push(mouseMove(1, 1));                                     // button up: no touch
  push(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_RIGHT, 5, 5));  // not the left button
  push(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_BUTTON_LEFT, 10, 20));
  push(mouseMove(30, 40));
  push(mouseMove(31, 41, SDL_TOUCH_MOUSEID));                // SDL's copy of a finger
  push(mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 30, 40, SDL_TOUCH_MOUSEID));
  push(mouseButton(SDL_MOUSEBUTTONUP, SDL_BUTTON_LEFT, 32, 42));
  push(mouseMove(50, 50));
  ASSERT_TRUE(h.pumpEvents());

  struct Want {
    int id;
    double x, y;
    host::TouchPhase phase;
  };
  const Want want[] = {
      {3, 0.5 * kW, 0.25 * kH, host::TouchPhase::Begin}, {3, 0.75 * kW, 0.5 * kH, host::TouchPhase::Move},
      {3, 0.75 * kW, 0.5 * kH, host::TouchPhase::End},   {7, 0, kH, host::TouchPhase::Begin},
  };
  // SDL's copies of fingers are left out; the game decides what a mouse press means
  EXPECT_EQ(seen.mouse, (std::vector<std::string>{"move 1 1", "right down 5 5", "left down 10 20", "move 30 40",
                                                  "left up 32 42", "move 50 50"}));
  ASSERT_EQ(seen.touches.size(), std::size(want));
  for (size_t i = 0; i < std::size(want); ++i) {
    EXPECT_EQ(seen.touches[i].id, want[i].id) << i;
    EXPECT_NEAR(seen.touches[i].x, want[i].x, 1e-3) << i;
    EXPECT_NEAR(seen.touches[i].y, want[i].y, 1e-3) << i;
    EXPECT_EQ(seen.touches[i].phase, want[i].phase) << i;
  }
}

TEST(SdlHost, KeysTextActivationAndQuit) {
  host::SdlHost& h = glHost();
  ASSERT_TRUE(h.pumpEvents());
  Seen& seen = listen(h);
  SDL_Event k{};
  k.type = SDL_KEYDOWN;
  k.key.keysym.sym = SDLK_BACKSPACE;
  push(k);
  k.key.keysym.sym = SDLK_RETURN;
  k.key.keysym.mod = KMOD_LALT;
  push(k);
  k.type = SDL_KEYUP;
  k.key.keysym.mod = 0;
  push(k);
  SDL_Event t{};
  t.type = SDL_TEXTINPUT;
  SDL_strlcpy(t.text.text, "Ä", sizeof t.text.text);
  push(t);
  push(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
  push(windowEvent(SDL_WINDOWEVENT_MINIMIZED));  // already inactive: told once
  push(windowEvent(SDL_WINDOWEVENT_RESTORED));
  SDL_Event app{};
  app.type = SDL_APP_WILLENTERBACKGROUND;
  push(app);
  app.type = SDL_APP_DIDENTERFOREGROUND;
  push(app);
  ASSERT_TRUE(h.pumpEvents());
  EXPECT_EQ(seen.keys, (std::vector<std::string>{"+Backspace", "+Return+alt", "-Return"}));
  EXPECT_EQ(seen.texts, (std::vector<std::string>{"Ä"}));
  EXPECT_EQ(seen.activation, (std::vector<std::string>{"off", "on", "off", "on"}));

  SDL_Event q{};
  q.type = SDL_QUIT;
  push(q);
  EXPECT_FALSE(h.pumpEvents());
}

TEST(SdlHost, HeadlessFactsAndTheVirtualClock) {
  host::SdlHost& h = glHost();
  EXPECT_EQ(h.stageWidth(), kW);
  EXPECT_EQ(h.stageHeight(), kH);
  EXPECT_EQ(h.fullScreenWidth(), kW);
  EXPECT_EQ(h.fullScreenHeight(), kH);
  EXPECT_EQ(h.dpi(), 96);  // the offscreen display has none
  EXPECT_EQ(h.versionString().substr(0, 4), "LNX ");
  EXPECT_FALSE(h.languageCode().empty());
  EXPECT_NE(h.dataDir().find("wrendal-gl-host"), std::string::npos);

  // fixedFrameMs 16: time moves only at beginFrame
  const double t0 = h.nowMs();
  EXPECT_EQ(h.nowMs(), t0);
  h.beginFrame();
  EXPECT_EQ(h.nowMs(), t0 + 16);
  h.beginFrame();
  h.beginFrame();
  EXPECT_EQ(h.nowMs(), t0 + 48);
}

// Hosts with other settings, opened beside the shared one.
TEST(SdlHost, ConfigOverridesAndDeviceKinds) {
  struct Case {
    const char* device;
    const char* prefix;
  };
  const Case cases[] = {{"android", "AND "}, {"ios", "IOS "}, {"desktop", "LNX "}};
  // With the shared host open, closing the others does not unload the video driver (Mesa leaks a
  // little each time it is unloaded, which the leak checker would report).
  host::SdlHost& shared = glHost();
  for (const Case& c : cases) {
    host::SdlHost h;
    host::HostConfig cfg;
    cfg.headless = true;
    cfg.width = 320;
    cfg.height = 200;
    cfg.device = c.device;
    cfg.lang = "de-DE";
    cfg.dpi = 326;
    cfg.dataDir = testing::TempDir() + "wrendal-host-" + c.device;
    ASSERT_TRUE(h.open(cfg)) << h.error();
    EXPECT_EQ(h.versionString().substr(0, 4), c.prefix);
    EXPECT_EQ(h.languageCode(), "de-DE");
    EXPECT_EQ(h.dpi(), 326);
    EXPECT_EQ(h.stageWidth(), 320);
    EXPECT_EQ(h.stageHeight(), 200);
    const double a = h.nowMs();
    SDL_Delay(2);
    EXPECT_GT(h.nowMs(), a) << "the real clock runs by itself";
    h.keepAwake(true);
    EXPECT_FALSE(SDL_IsScreenSaverEnabled());
    h.keepAwake(false);
    EXPECT_TRUE(SDL_IsScreenSaverEnabled());
    h.openUrl("");  // nothing to open
  }
  // The shared host still draws after the others took their contexts away.
  ASSERT_TRUE(shared.isOpen());
  gpu::Container root;
  root.addChild(imageOf(solid(4, 4, 0xFF00FF00), 0, 0));
  Frame f = renderAndRead(root);
  EXPECT_EQ(f.at(1, 1)[1], 255);
}

// Headless, a new size is a new offscreen surface: the stage, the drawing and the textures already
// uploaded all carry over, and the game hears of it once.
TEST(SdlHost, WindowSizeChangesTheStageAndKeepsTheTextures) {
  host::SdlHost& shared = glHost();
  {
    host::SdlHost h;
    host::HostConfig cfg;
    cfg.headless = true;
    cfg.width = 160;
    cfg.height = 120;
    cfg.dataDir = testing::TempDir() + "wrendal-host-resize";
    std::filesystem::remove_all(cfg.dataDir);
    ASSERT_TRUE(h.open(cfg)) << h.error();
    Seen& seen = listen(h);
    gpu::Container root;
    root.addChild(imageOf(solid(8, 8, 0xFF0000FF), 0, 0));
    h.render(root);  // the texture is uploaded into the context now
    h.setWindowSize(90, 200);
    EXPECT_EQ(h.stageWidth(), 90);
    EXPECT_EQ(h.stageHeight(), 200);
    EXPECT_EQ(seen.resizes, 1);
    h.setWindowSize(90, 200);  // no change, no news
    ASSERT_TRUE(h.pumpEvents());
    EXPECT_EQ(seen.resizes, 1);
    h.render(root);
    std::vector<uint8_t> rgba;
    int w = 0, hh = 0;
    ASSERT_TRUE(h.renderer().readPixels(rgba, w, hh));
    ASSERT_EQ(w, 90);
    ASSERT_EQ(hh, 200);
    EXPECT_EQ(rgba[(size_t(1) * 90 + 1) * 4 + 2], 255) << "the old texture draws into the new surface";
    h.setFullscreen(true);  // headless there is no screen to fill: the flag only
    EXPECT_TRUE(h.fullscreen());
    EXPECT_EQ(h.stageWidth(), 90);
  }
  // what the window last was is where the next start begins, unless the command line says otherwise
  {
    host::SdlHost h;
    host::HostConfig cfg;
    cfg.headless = true;
    cfg.dataDir = testing::TempDir() + "wrendal-host-resize";
    cfg.rememberWindow = true;
    ASSERT_TRUE(h.open(cfg)) << h.error();
    EXPECT_EQ(h.stageWidth(), 90);
    EXPECT_EQ(h.stageHeight(), 200);
    EXPECT_TRUE(h.fullscreen());
  }
  for (const char* junk : {"", "{\"w\": 1e9, \"h\": 5, \"fullscreen\": true}", "[1, 2]", "{\"w\": \"wide\"}"}) {
    {
      std::ofstream(testing::TempDir() + "wrendal-host-resize/window.json", std::ios::trunc) << junk;
    }
    host::SdlHost h;
    host::HostConfig cfg;
    cfg.headless = true;
    cfg.width = 200;
    cfg.height = 100;
    cfg.dataDir = testing::TempDir() + "wrendal-host-resize";
    cfg.rememberWindow = true;
    ASSERT_TRUE(h.open(cfg)) << h.error();
    EXPECT_EQ(h.stageWidth(), 200) << junk;
    EXPECT_FALSE(h.fullscreen()) << junk;
  }
  ASSERT_TRUE(shared.isOpen());
}

// A pad made of nothing is plugged in, opened on the next pump, and speaks GameController names.
TEST(SdlHost, VirtualPadIsPluggedInAndHeard) {
  host::SdlHost& h = glHost();
  ASSERT_TRUE(h.attachVirtualPad());
  Seen& seen = listen(h);
  ASSERT_TRUE(h.pumpEvents());  // plugged in: opened
  h.virtualPadAxis("leftx", -1);
  h.virtualPadAxis("righttrigger", 0.5);
  h.virtualPadButton("a", true);
  h.virtualPadButton("dpup", true);
  h.virtualPadButton("nosuchbutton", true);
  ASSERT_TRUE(h.pumpEvents());
  h.virtualPadButton("a", false);
  ASSERT_TRUE(h.pumpEvents());
  EXPECT_EQ(seen.pad, (std::vector<std::string>{"leftx -100", "righttrigger 50", "a down", "dpup down", "a up"}));
}

}  // namespace
