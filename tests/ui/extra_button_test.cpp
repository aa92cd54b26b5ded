// The extra button: made from the first suitable picture, faded in with the menu, opening its link.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>

#include "../net/web_host_fixture.h"
#include "host/http.h"
#include "host/png_writer.h"
#include "net/net_client.h"
#include "ui_fixture.h"

namespace wrendal {
namespace {

using testing::Menu;

// Builds a one-colour picture whose pixel count matches its size, so a test that wants a damaged
// one has to shrink the vector itself. A size of 0 by 0 gives an empty vector.
host::DecodedPicture picture(int w, int h, uint32_t argb = 0xFF336699) {
  host::DecodedPicture p;
  p.width = w;
  p.height = h;
  p.pixels.assign(size_t(w) * size_t(h), argb);
  return p;
}

// The cast is unchecked: pass only a button whose view really is an Image.
gpu::Image* imageOf(const Button& b) { return static_cast<gpu::Image*>(b.ii); }

TEST(ExtraButton, FirstPictureLargerThanSixteenBothWays) {
  Menu g;  // 640 × 480
  Main& m = *g.m;
  // 16 is the largest side still refused, so 16 by 200 and 200 by 16 fail on one side alone,
  // however long the other is.
  for (auto [w, h] : {std::pair{16, 200}, {200, 16}, {16, 16}, {0, 0}}) {
    m.loadedExtraButton(picture(w, h));
    EXPECT_FALSE(m.menus.extrabtn1) << w << " x " << h;
  }
  // 40 by 40 needs 1600 pixels and only 10 are left, so the size check alone would let this
  // picture through.
  host::DecodedPicture broken = picture(40, 40);
  broken.pixels.resize(10);  // fewer pixels than its size says
  m.loadedExtraButton(broken);
  EXPECT_FALSE(m.menus.extrabtn1);

  // 17 by 17 is the smallest picture accepted, one past the limit both ways.
  m.loadedExtraButton(picture(17, 17));
  ASSERT_TRUE(m.menus.extrabtn1);
  m.loadedExtraButton(picture(100, 60));  // a second picture changes nothing
  gpu::Image* img = imageOf(*m.menus.extrabtn1);
  // Still 17 and not 100: the first button stays in place when the later, larger picture arrives.
  EXPECT_EQ(img->texture.w, 17);
  EXPECT_FLOAT_EQ(img->scaleX, 0.5f);
  EXPECT_EQ(img->parent, m.login_layer);
  // bottom left: 128 in from the left edge, its bottom 8 above the bottom edge
  EXPECT_FLOAT_EQ(img->x, 128 - 320);
  // Positions count from the stage's centre, so the bottom edge is at 240. The picture is drawn at
  // half size, 17 × 0.5 = 8.5 high, and 8 more is left below it, which puts its top at 223.5.
  EXPECT_FLOAT_EQ(img->y, 240 - 8.5f - 8);
  EXPECT_FALSE(m.menus.extrabtn1->disabled);

  // fades in by the smaller of 0.04 and vfr × 0.01 per frame (vfr 2 here)
  EXPECT_FLOAT_EQ(img->alpha, 0);
  g.frame(16);
  EXPECT_NEAR(m.menus.extrabtn1_a, 0.02, 1e-9);
  g.frame(100);  // a long frame: vfr 6, capped at 0.04
  // The long frame would add 6 × 0.01 = 0.06 without the cap. With it, 0.02 + 0.04 = 0.06 is the
  // total so far.
  EXPECT_NEAR(m.menus.extrabtn1_a, 0.06, 1e-9);
  // The remaining 0.94 takes 47 frames at 0.02, so 60 run past the end and show that the value
  // stops at exactly 1.
  g.frames(60);
  EXPECT_EQ(m.menus.extrabtn1_a, 1);
  EXPECT_FLOAT_EQ(img->alpha, 1);
}

TEST(ExtraButton, ClickOpensTheLinkUnlessAGameOrTheSettingsAreOn) {
  Menu g;
  Main& m = *g.m;
  m.net.extrabtn_click_url = "http://example.invalid/other-game";
  m.loadedExtraButton(picture(64, 32));
  ASSERT_TRUE(m.menus.extrabtn1);
  struct Case {
    const char* state;
    std::function<void(Main&)> enter;
    bool opens;
  } cases[] = {
      {"menu", [](Main&) {}, true},
      {"server select open", [](Main& m) { m.menus.select_server_shown = true; }, true},
      {"play offline open", [](Main& m) { m.menus.play_offline_shown = true; }, true},
      {"settings open", [](Main& m) { m.menus.settings_shown = true; }, false},
      {"victory fading", [](Main& m) { m.menus.want_hide_victory = 1; }, false},
      {"game on", [](Main& m) { m.playing = true; }, false},
      {"ending", [](Main& m) { m.dead_mtm = m.stg.nowMs(); }, false},
  };
  // The rows share one game, so the flags an earlier row may have set are cleared first; otherwise
  // "settings open" would also block the rows after it.
  for (const Case& c : cases) {
    m.menus.select_server_shown = m.menus.play_offline_shown = m.menus.settings_shown = m.playing = false;
    m.menus.want_hide_victory = 0;
    m.dead_mtm = -1;
    c.enter(m);
    // The host's list keeps growing over the rows, so a click is judged by how much it adds.
    // Calling clicked() directly tests the refusal inside the handler, without a tap having to hit
    // the button.
    size_t before = g.host.openedUrls.size();
    m.menus.extrabtn1->clicked();
    ASSERT_EQ(g.host.openedUrls.size(), before + (c.opens ? 1 : 0)) << c.state;
    if (c.opens) {
      EXPECT_EQ(g.host.openedUrls.back(), "http://example.invalid/other-game");
    }
  }
}

// A button made while a game is on starts disabled, and the ending has to enable it along with the
// menu's own buttons.
TEST(ExtraButton, ArrivingDuringAGameItWaitsForTheMenu) {
  Menu g;
  Main& m = *g.m;
  g.tapButton(m.menus.offlinebtn);  // no video ready: a small offline game at once
  ASSERT_TRUE(m.playing);
  m.loadedExtraButton(picture(40, 40));
  ASSERT_TRUE(m.menus.extrabtn1);
  EXPECT_TRUE(m.menus.extrabtn1->disabled) << "like the menu buttons under the game";
  // the game ends: the menu comes back with it
  m.endingSetUp(false);
  EXPECT_FALSE(m.menus.extrabtn1->disabled);
  EXPECT_TRUE(m.menus.btnView(*m.menus.extrabtn1)->visible);
}

// No scene exists until createRoot, so the picture has to be kept from the earlier call and turned
// into a button when the menu is built.
TEST(ExtraButton, PictureBeforeTheSceneBecomesTheButtonWithTheMenu) {
  testing::HeadlessGame g(640, 480);
  g.main->loadedExtraButton(picture(30, 20));
  EXPECT_FALSE(g.main->menus.extrabtn1);
  g.createRoot();
  ASSERT_TRUE(g.main->menus.extrabtn1);
  EXPECT_EQ(imageOf(*g.main->menus.extrabtn1)->texture.w, 30);
}

// Encodes a uniform picture, 4 bytes per pixel, by way of a temporary file, because the writer
// takes a path. The process id in the name keeps test processes running side by side apart, and
// the file is removed before returning.
std::string png(int w, int h) {
  std::vector<uint8_t> px(size_t(w) * h * 4, 180);
  auto path = std::filesystem::temp_directory_path() / ("wrendal-extra-" + std::to_string(::getpid()) + ".png");
  EXPECT_TRUE(host::writePng(path.string(), w, h, px.data()));
  std::ifstream f(path, std::ios::binary);
  std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
  std::filesystem::remove(path);
  return bytes;
}

TEST(ExtraButton, FromTheWebHostTheSuitablePictureAndTheLastLink) {
  nettest::WebHost web;
  // the first picture is missing, the third too small: the second makes the button, the third's link is kept
  web.set("/getbuttons.php?v=2&o=i", "/gone.png$http://one.example/$/b2.png$http://two.example/$/b3.png$http://three.example/");
  web.set("/b2.png", png(48, 24), 200, "image/png");
  web.set("/b3.png", png(12, 12), 200, "image/png");
  Menu g;
  Main& m = *g.m;
  m.net.web_host_url = web.url();
  m.net.loadExtraButtons();
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(8);
  // Waits for the button and also for four requests, the list and its three pictures. The button
  // comes from the second picture, so stopping there could miss the third one, whose link is
  // expected below. The deadline keeps a lost reply from hanging the test.
  while (!(m.menus.extrabtn1 && web.requests().size() >= 4) && std::chrono::steady_clock::now() < end) {
    g.frame(16);
    g.host.runPollers();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(m.menus.extrabtn1);
  EXPECT_EQ(imageOf(*m.menus.extrabtn1)->texture.w, 48);
  EXPECT_EQ(m.net.extrabtn_click_url, "http://three.example/");
  m.menus.extrabtn1->clicked();
  ASSERT_EQ(g.host.openedUrls.size(), 1u);
  EXPECT_EQ(g.host.openedUrls[0], "http://three.example/");
}

}  // namespace
}  // namespace wrendal
