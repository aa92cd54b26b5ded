/*
 * Sends synthetic touches through the headless host and checks how buttons react: when a click
 * counts, how the brightness animates, how far the touch area reaches and what the button dump
 * reports. A touch sets the target brightness wuv at once, while the shown brightness uv follows
 * as frames are stepped, so a test has to run frames before it looks at a faded tint. Most tests
 * share a fixture with one hand-placed button and a click counter, which gtest builds anew for
 * each test; the last two work on the game's own menu.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "ui_fixture.h"

namespace wrendal {
namespace {

// A 100 × 40 button whose top-left is at (0, -200) from the centre of a 640 × 480 stage: stage
// (320, 40) to (420, 80). Its picture is a stand-in without pixels; it draws nothing but takes
// touches. The button sits in a small tree of its own, so no scene needs to be built.
struct TestButton : ::testing::Test {
  TestButton() : host(640, 480) {
    host.setDataDir(testing::freshTempDir("buttons"));
    m = std::make_unique<Main>(host, true, false, false, true, scene);
    m->ccfr = 8;  // past the start-up frames that ignore touches
    // root owns the layer; the member is a plain pointer, valid while root lives. Placing the
    // layer at the stage's centre is what turns the button's (0, -200) into stage (320, 40).
    layer = root.addChild(std::make_unique<gpu::Container>());
    layer->setPosition(320, 240);
    gpu::SubTexture stand_in;
    stand_in.w = 100;
    stand_in.h = 40;
    m->menus.makeImageBtn(b, "testbtn", layer, stand_in, 1);
    b.ii->setPosition(0, -200);
    b.clicked = [this] { ++clicks; };
  }
  void touch(host::TouchPhase ph, double x, double y) { host.onTouch(host::TouchEvent{1, x, y, ph}); }
  void down(double x, double y) { touch(host::TouchPhase::Begin, x, y); }
  void move(double x, double y) { touch(host::TouchPhase::Move, x, y); }
  void up(double x, double y) { touch(host::TouchPhase::End, x, y); }
  void tap(double x, double y) {
    down(x, y);
    up(x, y);
  }
  // frames of 16 ms: vfr 2, so the brightness moves by 0.05 a frame
  void frames(int n) {
    for (int i = 0; i < n; ++i) {
      m->vfr = 2;
      m->stepPressedButtons();
    }
  }
  // Membership in down_btns outlasts the touch: a released button stays listed until its
  // brightness is back at 1, so this can be true while b.down is false.
  bool pressed() const { return std::find(m->menus.down_btns.begin(), m->menus.down_btns.end(), &b) != m->menus.down_btns.end(); }
  // The cast is unchecked and holds only because makeImageBtn gave this button an Image.
  uint32_t tint() const { return static_cast<gpu::Image*>(b.ii)->color; }

  // Members are destroyed in reverse order, so the Main goes before the scene and host it was
  // built on.
  host::HeadlessHost host;
  gpu::Scene scene;
  std::unique_ptr<Main> m;
  gpu::Container root;
  gpu::Container* layer = nullptr;
  Button b;
  int clicks = 0;
};

TEST_F(TestButton, ClicksOnlyWhenTheTouchEndsOnIt) {
  struct Case {
    const char* what;
    std::vector<std::pair<double, double>> path;  // down, moves..., up
    int clicks;
  };
  const Case cases[] = {
      {"tap", {{350, 60}, {350, 60}}, 1},
      {"slide off and release outside", {{350, 60}, {500, 60}, {500, 60}}, 0},
      {"slide off and back on", {{350, 60}, {500, 60}, {360, 70}, {360, 70}}, 1},
      {"down outside, up inside", {{300, 60}, {350, 60}, {350, 60}}, 0},
      {"edges belong to the area", {{320, 40}, {420, 80}}, 1},
  };
  for (const Case& c : cases) {
    clicks = 0;
    down(c.path.front().first, c.path.front().second);
    // Only the points between the first and the last are moves; a two-point path such as the plain
    // tap skips this loop.
    for (size_t i = 1; i + 1 < c.path.size(); ++i) move(c.path[i].first, c.path[i].second);
    up(c.path.back().first, c.path.back().second);
    EXPECT_EQ(clicks, c.clicks) << c.what;
    EXPECT_FALSE(b.down) << c.what;
    // All cases share one button, so the fade has to finish here or the next case would start with
    // it dark.
    frames(60);
    EXPECT_FALSE(pressed()) << c.what << ": back to full brightness, the animation ends";
    EXPECT_EQ(b.uv, 1) << c.what;
  }
}

TEST_F(TestButton, PressDarkensSlidingOffBrightensAgain) {
  down(350, 60);
  EXPECT_TRUE(pressed());
  EXPECT_EQ(b.wuv, 0.4);
  // From 1 to 0.4 takes 0.6 / 0.05 = 12 frames. The other 28 show that uv stops exactly on the
  // target instead of running past it.
  frames(40);
  EXPECT_EQ(b.uv, 0.4);
  EXPECT_EQ(tint(), 0x666666u);  // round(0.4 * 256) = 102
  move(500, 60);
  EXPECT_EQ(b.wuv, 1);
  frames(1);
  EXPECT_GT(b.uv, 0.4);
  EXPECT_LT(b.uv, 1);
  move(360, 60);
  EXPECT_EQ(b.wuv, 0.4);
  up(360, 60);
  EXPECT_EQ(clicks, 1);
  frames(60);
  EXPECT_EQ(tint(), 0xFFFFFFu);
  EXPECT_FALSE(pressed());
}

TEST_F(TestButton, AShortTapStillFlashes) {
  tap(350, 60);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(b.uv, 0.4) << "the click flashes the button at once";
  frames(1);  // vfr 2: uv climbs by 0.05 a frame
  EXPECT_NEAR(b.uv, 0.45, 1e-9);
  EXPECT_TRUE(pressed());
  // From 0.45 the button needs 11 more frames to reach 1; the twelfth is spare.
  frames(12);
  EXPECT_FALSE(pressed());
}

TEST_F(TestButton, DisabledButtonTakesNoTouch) {
  m->menus.disableBtn(b);
  tap(350, 60);
  EXPECT_EQ(clicks, 0);
  EXPECT_FALSE(pressed());
  EXPECT_FALSE(b.down);
  m->menus.enableBtn(b);
  tap(350, 60);
  EXPECT_EQ(clicks, 1);
}

TEST_F(TestButton, DisablingAHeldButtonLetsItGo) {
  down(350, 60);
  // Disabling drops the hold itself, so the later release finds nothing to click, yet the fade
  // back to full brightness must still run on the disabled button.
  m->menus.disableBtn(b);
  EXPECT_FALSE(b.down);
  up(350, 60);
  EXPECT_EQ(clicks, 0);
  frames(60);
  EXPECT_FALSE(pressed()) << "not left dark";
  m->menus.enableBtn(b);
  tap(350, 60);
  EXPECT_EQ(clicks, 1) << "and it works again once enabled";
}

TEST_F(TestButton, KilledButtonIsGone) {
  int killed = 0;
  b.killed = [&] { ++killed; };
  down(350, 60);
  m->menus.killBtn(b);
  EXPECT_EQ(killed, 1);
  // The input list and down_btns hold plain pointers to the button, so killing it has to take it
  // out of both, even in the middle of a touch.
  EXPECT_EQ(std::count(m->input.buttons.begin(), m->input.buttons.end(), &b), 0);
  EXPECT_FALSE(pressed());
  up(350, 60);
  tap(350, 60);
  EXPECT_EQ(clicks, 0);
}

TEST_F(TestButton, PaddingWidensTheArea) {
  b.touch_padding = 16;
  // Exactly 16 units out on both axes still counts; the next tap, 17 out on x alone, does not, so
  // the counter stays at 1.
  tap(320 - 16, 40 - 16);
  EXPECT_EQ(clicks, 1);
  tap(320 - 17, 60);
  EXPECT_EQ(clicks, 1);
}

TEST_F(TestButton, HiddenButStillEnabledTakesTouches) {
  m->menus.setBtnVisible(b, false);
  tap(350, 60);
  EXPECT_EQ(clicks, 1) << "screens disable what they hide";
}

TEST(TextButton, BarFitsTheCaptionAndOnlyTheBarIsTinted) {
  testing::Menu g;
  Main& m = *g.m;
  Button x;
  x.name = "xbtn";
  m.menus.makeTextBtn(x, m.login_layer, "X", 0xFFFFFF, 25);
  ASSERT_NE(x.holder, nullptr);
  ASSERT_NE(x.up1, nullptr);
  ASSERT_NE(x.text_qb, nullptr);
  auto ext = m.drawText("X", nullptr, 0, 0, {.size = 25});
  // The bar is the caption's width plus 35, rounded up: a caption 14.2 wide gives 50, a bitmap 2 *
  // 50 + 40 = 140 wide, shown at half scale as 70.
  const double tw = std::ceil(ext.w + 35);
  // the bar's bitmap is drawn at double size with 20 pixels of shadow room on every side
  ASSERT_TRUE(x.txr);
  EXPECT_EQ(x.txr->width(), int(2 * tw + 40));
  EXPECT_EQ(x.txr->height(), 2 * 52 + 40);
  EXPECT_FLOAT_EQ(x.up1->width(), float(tw + 20));
  EXPECT_FLOAT_EQ(x.up1->scaleX, 0.5f);
  EXPECT_FLOAT_EQ(x.text_qb->y, float(-ext.h / 2));
  ASSERT_EQ(x.colorable.size(), 1u);
  EXPECT_EQ(x.colorable[0], x.up1);

  // the bar is opaque in its middle and its top is lighter than its bottom
  const auto& px = x.txr->pixels();
  const int w = x.txr->width();
  auto at = [&](int xx, int yy) { return px[size_t(yy * w + xx)]; };
  // The bar covers rows 20 to 123 of the bitmap, below the shadow room, so rows 25 and 120 lie
  // just inside its top and bottom.
  EXPECT_EQ(at(w / 2, 25) >> 24, 0xFFu);
  EXPECT_GT((at(w / 2, 25) >> 8) & 0xFF, (at(w / 2, 20 + 100) >> 8) & 0xFF);

  x.holder->setPosition(0, -200);
  double cx, cy;
  g.centreOf(x, cx, cy);
  g.down(cx, cy);
  g.frames(40);
  EXPECT_EQ(x.up1->color, 0x666666u);
  // A caption without quads has no vertex to read, so the colour check is skipped then.
  if (x.text_qb->numQuads() > 0) {
    EXPECT_EQ(x.text_qb->vertices()[0].rgba, gpu::packColor(0xFFFFFF, 1));
  }
  g.up(cx, cy);
}

TEST(MenuButtons, DumpShowsNamesStateAndStageRects) {
  testing::HeadlessGame g(1280, 720);  // layout scale 2/3: the rects come back in stage pixels
  g.createRoot();
  Main& m = *g.main;
  std::vector<ButtonInfo> infos;
  m.dumpButtons(infos);
  // Returns a pointer into infos, which must not grow while it is used. The unchecked lookups
  // further down rely on the loop having asserted those names first.
  auto find = [&](const std::string& n) -> const ButtonInfo* {
    for (const auto& i : infos)
      if (i.name == n) return &i;
    return nullptr;
  };
  for (const char* n : {"playbtn", "offlinebtn", "selectserverbtn", "gamecenterbtn", "skinbtn", "settingsbtn"}) {
    const ButtonInfo* i = find(n);
    ASSERT_NE(i, nullptr) << n;
    EXPECT_TRUE(i->enabled) << n;
    EXPECT_TRUE(i->visible) << n;
    EXPECT_GT(i->w, 0) << n;
  }
  const ButtonInfo* share = find("sharebtn");
  ASSERT_NE(share, nullptr);
  EXPECT_FALSE(share->enabled);
  EXPECT_FALSE(share->visible);
  // the rate button sits 8 units in from the top-left corner; settings has 16 units of padding
  EXPECT_NEAR(find("gamecenterbtn")->x, 8 * 1.5, 0.01);
  EXPECT_NEAR(find("gamecenterbtn")->y, 8 * 1.5, 0.01);
  TouchRect r = m.touchAreaOf(m.menus.settingsbtn);
  EXPECT_NEAR(find("settingsbtn")->w, r.w * 1.5, 0.01);
  EXPECT_NEAR(r.x + r.w - 16, m.mww - 8, 0.01);

  std::string dump = m.dumpState();
  EXPECT_NE(dump.find("\"playbtn\""), std::string::npos);
  EXPECT_NE(dump.find("\"rect\""), std::string::npos);
}

}  // namespace
}  // namespace wrendal
