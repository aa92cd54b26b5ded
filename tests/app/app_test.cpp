/*
 * Each App test builds a whole App on a headless host, sets what the device would report
 * (language, version string, size, dpi), calls startUp(), and then reads Main's fields, the advert
 * state or the load screen. Device settings go in before startUp(), and time moves only when a
 * test calls advance(). The advert card test needs no App: it inspects a drawn bitmap. The Script
 * test feeds text to the parser and takes the events out again by time.
 */
#include <gtest/gtest.h>

#include "app/app.h"
#include "app/script.h"
#include "host/bitmap.h"
#include "shell/main.h"
#include "../shell/main_fixture.h"

namespace wrendal {
namespace {

// The app member is declared last, so it is destroyed before the host, scene and options it was
// built from. The constructor stops short of startUp(), which leaves each test room to change the
// host first.
struct AppRig {
  explicit AppRig(const std::string& ads = "none", int w = 1280, int h = 720) : host(w, h) {
    host.setDataDir(testing::freshTempDir("app"));
    opt.ads = ads;
    app = std::make_unique<App>(host, scene, opt);
  }
  host::HeadlessHost host;
  gpu::Scene scene;
  Options opt;
  std::unique_ptr<App> app;
};

TEST(App, LanguageIsTheFirstTwoLettersLowerCased) {
  struct Case {
    const char* code;
    const char* lang;
  } cases[] = {{"de-DE", "de"}, {"PT", "pt"}, {"ja", "ja"}, {"fr_CA", "fr"}, {"", ""}};
  for (auto& c : cases) {
    AppRig r;
    r.host.setLang(c.code);
    r.app->startUp();
    EXPECT_EQ(r.app->main()->lang, c.lang) << c.code;
  }
}

TEST(App, DeviceKindFromTheVersionString) {
  struct Case {
    const char* version;
    const char* os;
    // is_ios is true for every case except Android, so it must not be read as deviceOS() being
    // "ios": the LNX case is a "desktop" with is_ios set, and a Mac sets both is_ios and is_mac.
    bool android, ios, mac;
  } cases[] = {{"LNX 0,1,0", "desktop", false, true, false},
               {"AND 0,1,0", "android", true, false, false},
               {"IOS 0,1,0", "ios", false, true, false},
               {"MAC 0,1,0", "desktop", false, true, true}};
  for (auto& c : cases) {
    AppRig r;
    r.host.setVersion(c.version);
    r.app->startUp();
    EXPECT_EQ(r.app->deviceOS(), c.os) << c.version;
    EXPECT_EQ(r.app->main()->is_android, c.android) << c.version;
    EXPECT_EQ(r.app->main()->is_ios, c.ios) << c.version;
    EXPECT_EQ(r.app->main()->is_mac, c.mac) << c.version;
    // a Mac gets no activation events and no keep-awake request
    EXPECT_EQ(r.host.awake(), !c.mac) << c.version;
  }
}

TEST(App, PhoneOrTabletDecidesTheBodySpacing) {
  struct Case {
    int w, h;
    // Measured along the diagonal these screens are about 9.7, 4.8 and 15.3 inches; only the
    // 4.8-inch one gets the wider 8.5.
    double dpi, bsep;
  } cases[] = {{2048, 1536, 264, 6.5}, {960, 640, 240, 8.5}, {1280, 720, 96, 6.5}};
  for (auto& c : cases) {
    AppRig r("none", c.w, c.h);
    r.host.setDpi(c.dpi);
    r.app->startUp();
    EXPECT_EQ(r.app->main()->world_.bsep, c.bsep) << c.w << " at " << c.dpi;
  }
}

TEST(App, LoadScreenStaysUntilTheRootExists) {
  AppRig r;
  r.app->startUp();
  EXPECT_TRUE(r.app->loadScreenShown());
  // 2.5 seconds pass with the timers run at each step, which shows that time alone does not take
  // the load screen away.
  for (int i = 0; i < 5; ++i) {
    r.host.advance(500);
    r.host.timers().run(r.host.nowMs());
  }
  EXPECT_TRUE(r.app->loadScreenShown());
  r.scene.createRoot();
  EXPECT_FALSE(r.app->loadScreenShown());
}

TEST(App, NoAdvertsWithoutTheDemoService) {
  AppRig r("none");
  r.app->startUp();
  Main& m = *r.app->main();
  m.checkRewardedVideoAd();
  EXPECT_FALSE(m.isGotRewardedVideoAd);
  m.showAd();
  EXPECT_FALSE(r.app->ads().bannerShown());
  EXPECT_FALSE(r.app->ads().fullScreenCardShown());
}

TEST(App, ShowAdWithoutHasAdsShowsNothing) {
  AppRig r("demo");
  r.app->startUp();
  // The demo service is present here, so this flag alone has to hold the adverts back.
  r.app->has_ads = false;
  r.app->main()->showAd();
  EXPECT_FALSE(r.app->ads().bannerShown());
  EXPECT_FALSE(r.app->ads().fullScreenCardShown());
}

TEST(App, DemoAdvertsShowAndARewardedVideoCompletes) {
  AppRig r("demo");
  r.app->startUp();
  r.scene.createRoot();
  Main& m = *r.app->main();
  m.showAd();
  EXPECT_TRUE(r.app->ads().bannerShown());
  EXPECT_TRUE(r.app->ads().fullScreenCardShown());
  // One millisecond past the limit, so the result does not hang on whether the limit itself still
  // counts.
  r.host.advance(AdService::kInterstitialMs + 1);
  r.app->frame(1280, 720);
  EXPECT_FALSE(r.app->ads().fullScreenCardShown());

  int completions = 0;
  // A counter instead of a flag, so that a second call for the same video would show up as 2.
  m.rewardedVideoAdShown = [&] { ++completions; };
  m.checkRewardedVideoAd();
  ASSERT_TRUE(m.isGotRewardedVideoAd);
  m.showRewardedVideoAd();
  r.app->frame(1280, 720);
  EXPECT_EQ(completions, 0);
  r.host.advance(AdService::kRewardedVideoMs + 1);
  r.app->frame(1280, 720);
  EXPECT_EQ(completions, 1);
  // the next video was fetched at once
  m.checkRewardedVideoAd();
  EXPECT_TRUE(m.isGotRewardedVideoAd);
}

// The demo banner is a card with something on it: bright text and the snake over a dark panel,
// never one flat colour.
TEST(App, DemoBannerCardHasVisibleContent) {
  host::Bitmap bm = makeAdCard(640, 100, "Eat, grow, outlast: today's longest snake wins!");
  ASSERT_FALSE(bm.empty());
  int bright = 0, warm = 0, opaque = 0;
  for (int y = 0; y < bm.height(); ++y) {
    for (int x = 0; x < bm.width(); ++x) {
      const uint32_t p = bm.getPixel32(x, y);
      const int a = p >> 24, r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
      if (a > 200) ++opaque;
      if (a > 200 && r > 200 && g > 200 && b > 200) ++bright;  // white and pale-blue text
      if (a > 200 && r > 200 && b < 100) ++warm;               // the orange snake
    }
  }
  // The card is 640 × 100 = 64000 pixels, so more than 57600 must be opaque, 1280 bright and 640
  // warm. No pixel counts as both bright and warm, since one needs blue above 200 and the other
  // below 100.
  const int area = bm.width() * bm.height();
  EXPECT_GT(opaque, area * 9 / 10);
  EXPECT_GT(bright, area / 50) << "no text on the banner";
  EXPECT_GT(warm, area / 100) << "no snake on the banner";
}

TEST(Script, ParsesEveryVerbAndSkipsBadLines) {
  Script s = Script::parse(
      "# a comment\n"
      "100 down 1 10 20\n"
      "  \n"
      "150 move 1 11.5 21\n"
      "200 up 1 12 22\n"
      "250 click 5 6\n"
      "300 key Return\n"
      "310 text hello world \n"
      "400 screenshot /tmp/a.png\n"
      "50 dump /tmp/d.json\n"
      "500 quit\n"
      "600 jump 1 2\n"
      "x down 1 2 3\n"
      "700 down 1 2\n");
  // Nine lines survive. The comment, the blank line, the unknown verb, the time that is no number
  // and the "down" without its y are dropped without stopping the parse.
  ASSERT_EQ(s.events().size(), 9u);
  using V = ScriptEvent::Verb;
  EXPECT_EQ(s.events()[0].verb, V::Dump);  // sorted by time
  EXPECT_EQ(s.events()[0].text, "/tmp/d.json");
  EXPECT_EQ(s.events()[2].verb, V::Move);
  EXPECT_DOUBLE_EQ(s.events()[2].x, 11.5);
  EXPECT_EQ(s.events()[6].text, "hello world ");  // the rest of the line, spaces kept
  // The limit is inclusive: this takes the events at 50 and 100, which leaves seven for the last
  // call.
  auto first = s.due(100);
  ASSERT_EQ(first.size(), 2u);
  EXPECT_EQ(first[1].verb, V::Down);
  EXPECT_EQ(first[1].id, 1);
  EXPECT_TRUE(s.due(100).empty()) << "each event is handed out once";
  EXPECT_EQ(s.due(1e9).size(), 7u);
  EXPECT_TRUE(s.finished());
}

}  // namespace
}  // namespace wrendal
