// The SDL host headless: what it reports and how SDL's events reach the game.
#include "host/sdl_host.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gl_host.h"

using namespace gltest;

namespace {

struct Seen {
  std::vector<host::TouchEvent> touches;
  std::vector<std::string> keys, texts, activation;
};

Seen& listen(host::SdlHost& h) {
  static Seen seen;
  seen = Seen{};
  h.onTouch = [](const host::TouchEvent& e) { seen.touches.push_back(e); };
  h.onKey = [](const std::string& k) { seen.keys.push_back(k); };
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

TEST(SdlHost, FingersAndLeftMouseBecomeTouchesInStagePixels) {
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
  const int m = host::SdlHost::kMouseTouchId;
  const Want want[] = {
      {3, 0.5 * kW, 0.25 * kH, host::TouchPhase::Begin}, {3, 0.75 * kW, 0.5 * kH, host::TouchPhase::Move},
      {3, 0.75 * kW, 0.5 * kH, host::TouchPhase::End},   {7, 0, kH, host::TouchPhase::Begin},
      {m, 10, 20, host::TouchPhase::Begin},              {m, 30, 40, host::TouchPhase::Move},
      {m, 32, 42, host::TouchPhase::End},
  };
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
  EXPECT_EQ(seen.keys, (std::vector<std::string>{"Backspace", "Return"}));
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

}  // namespace
