// The skin chooser on the headless menu: the preview snake, the arrows, OK and the way back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "ui_fixture.h"
#include "world/entities.h"

namespace wrendal {
namespace {

using testing::Menu;

TEST(SkinChooser, PreviewSnakeArrowsAndOkBackToTheMenu) {
  Menu g;  // 640 × 480
  Main& m = *g.m;
  for (Button* b : {&m.menus.prevskinbtn, &m.menus.nextskinbtn, &m.menus.skinokbtn}) EXPECT_TRUE(b->disabled) << b->name;
  // arrows 146 units in from the edges, vertically centred; the left one mirrored
  auto* prev = static_cast<gpu::Image*>(m.menus.prevskinbtn.ii);
  auto* next = static_cast<gpu::Image*>(m.menus.nextskinbtn.ii);
  EXPECT_FLOAT_EQ(prev->x, -320 + 146);
  EXPECT_FLOAT_EQ(next->x, 320 - 146);
  EXPECT_FLOAT_EQ(next->y, -next->height() / 2);
  EXPECT_FLOAT_EQ(prev->scaleX, -1);

  g.tapButton(m.menus.skinbtn);
  ASSERT_TRUE(m.choosing_skin);
  EXPECT_TRUE(m.playing);
  EXPECT_TRUE(m.connected);
  EXPECT_FALSE(m.stats_layer->visible);
  EXPECT_FALSE(m.minimap_ii->visible);
  EXPECT_FALSE(m.boost_ii->visible);
  EXPECT_FALSE(m.joystick_ii->visible);
  ASSERT_TRUE(m.snake);
  const double R2 = m.gameRadius / 2;
  Snake& o = *m.snake;
  EXPECT_EQ(o.rcv, 38) << "no stored skin";
  ASSERT_EQ(o.pts.size(), 22u);
  EXPECT_DOUBLE_EQ(o.pts.front()->xx, R2 - 220);
  EXPECT_DOUBLE_EQ(o.pts.back()->xx, R2 - 10);
  EXPECT_DOUBLE_EQ(o.pts.back()->ebx, 10);
  EXPECT_DOUBLE_EQ(o.xx, R2);
  EXPECT_DOUBLE_EQ(o.ang, 0);
  EXPECT_DOUBLE_EQ(o.rex, 1.66);
  EXPECT_EQ(o.nick, "");

  g.frame(16);
  EXPECT_TRUE(m.skin_layer->visible);
  EXPECT_NEAR(m.menus.cska, 0.02, 1e-9);  // vfr 2 / 100
  for (Button* b : {&m.menus.prevskinbtn, &m.menus.nextskinbtn, &m.menus.skinokbtn}) EXPECT_FALSE(b->disabled) << b->name;
  g.frames(30);  // the passage runs faster in the chooser
  EXPECT_EQ(m.jcfr, 1);
  EXPECT_FALSE(m.login_layer->visible);
  // the wave along the body: 15 high at the tail tip, nothing at the head, running head to tail
  const size_t n = o.pts.size();
  for (size_t j : {size_t(0), size_t(7), n - 1})
    EXPECT_NEAR(o.pts[j]->yy, R2 + std::cos(double(j) / 4 + m.fr / 19) * 15 * (1 - double(j) / double(n)), 1e-9) << j;
  EXPECT_DOUBLE_EQ(o.pts[0]->xx, R2 - 220) << "the snake lies still";

  g.tapButton(m.menus.nextskinbtn);
  EXPECT_EQ(o.rcv, 39);
  m.setSkin(o, 43);
  g.tapButton(m.menus.nextskinbtn);
  EXPECT_EQ(o.rcv, 0);
  g.tapButton(m.menus.prevskinbtn);
  EXPECT_EQ(o.rcv, 43);

  g.tapButton(m.menus.skinokbtn);
  EXPECT_TRUE(m.menus.ending_skin);
  EXPECT_EQ(m.getSo("snakercv"), "43");
  EXPECT_FALSE(m.playing);
  EXPECT_FALSE(m.connected);
  EXPECT_DOUBLE_EQ(m.dead_mtm, g.host.nowMs() - 5000);
  // the menu comes back under the passage
  EXPECT_TRUE(m.login_layer->visible);
  EXPECT_TRUE(m.menus.inOverlay(m.menus.nick_input_mc));
  EXPECT_FALSE(m.menus.skinbtn.disabled);
  g.tapButton(m.menus.skinokbtn);  // twice
  EXPECT_TRUE(m.menus.ending_skin);

  g.frames(120);  // the buttons fade out, and the passage finishes at its own pace
  EXPECT_FALSE(m.choosing_skin);
  EXPECT_FALSE(m.menus.ending_skin);
  EXPECT_FALSE(m.skin_layer->visible);
  for (Button* b : {&m.menus.prevskinbtn, &m.menus.nextskinbtn, &m.menus.skinokbtn}) EXPECT_TRUE(b->disabled) << b->name;
  EXPECT_TRUE(m.stats_layer->visible);
  EXPECT_EQ(m.jcfr, 0);
  EXPECT_EQ(m.dead_mtm, -1);
  EXPECT_FALSE(m.snake);
  EXPECT_TRUE(m.snakes.empty());
  EXPECT_EQ(g.ads, 0) << "closing the chooser shows no advert";
  EXPECT_TRUE(g.reports.empty());
}

TEST(SkinChooser, StartsFromTheStoredSkinAndOkMidPassageStillStores) {
  Menu g;
  Main& m = *g.m;
  struct Case {
    const char* stored;
    int shown;
  } cases[] = {{"42", 42}, {"7", 7}, {"042", 38}, {" 5", 38}, {"abc", 38}};
  for (const Case& c : cases) {
    m.setSo("snakercv", c.stored);
    g.tapButton(m.menus.skinbtn);
    ASSERT_TRUE(m.snake) << c.stored;
    EXPECT_EQ(m.snake->rcv, c.shown) << c.stored;
    g.frames(3);
    ASSERT_LT(m.jcfr, 1);
    g.tapButton(m.menus.prevskinbtn);
    g.tapButton(m.menus.skinokbtn);  // before the menu has fully gone
    EXPECT_EQ(m.getSo("snakercv"), std::to_string(c.shown - 1)) << c.stored;
    g.frames(60);
    EXPECT_FALSE(m.choosing_skin) << c.stored;
    EXPECT_EQ(m.jcfr, 0) << c.stored;
  }
}

TEST(SkinChooser, MenuUnderTheChooserAndDialogsKeepItShut) {
  Menu g;
  Main& m = *g.m;
  // the change-skin button refuses while a dialog is open or the victory field fades
  for (bool* flag : {&m.menus.settings_shown, &m.menus.select_server_shown, &m.menus.play_offline_shown}) {
    *flag = true;
    g.tapButton(m.menus.skinbtn);
    EXPECT_FALSE(m.choosing_skin);
    *flag = false;
  }
  m.menus.want_hide_victory = 1;
  g.tapButton(m.menus.skinbtn);
  EXPECT_FALSE(m.choosing_skin);
  m.menus.want_hide_victory = 0;

  g.tapButton(m.menus.skinbtn);
  g.frames(30);
  ASSERT_TRUE(m.choosing_skin);
  SnakeRef preview = m.snake;
  // the hidden menu buttons stay enabled, but none of them acts
  for (Button* b : {&m.menus.playbtn, &m.menus.offlinebtn, &m.menus.selectserverbtn, &m.menus.gamecenterbtn, &m.menus.skinbtn, &m.menus.settingsbtn})
    g.tapButton(*b);
  EXPECT_FALSE(m.menus.settings_shown);
  EXPECT_FALSE(m.menus.select_server_shown);
  EXPECT_FALSE(m.menus.play_offline_shown);
  EXPECT_FALSE(m.single_player);
  EXPECT_TRUE(g.host.openedUrls.empty());
  EXPECT_EQ(m.snake, preview);
  EXPECT_TRUE(m.choosing_skin);
}

}  // namespace
}  // namespace wrendal
