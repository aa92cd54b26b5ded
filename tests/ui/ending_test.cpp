#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "world/entities.h"

#include "ui_fixture.h"

namespace wrendal {
namespace {

using testing::Menu;

// The own snake of an offline game dies with `sct` body parts; returns its final length.
double dieOffline(Main& m, int sct) {
  m.setMscps(411);
  SnakeRef o = m.newSnake(1, m.gameRadius, m.gameRadius, 0, 0);
  o->sct = sct;
  o->fam = 0;
  m.snake = o;
  m.playing = m.single_player = true;
  m.jcfr = 1;
  m.login_layer->visible = false;
  m.menus.menuToGame();
  m.menus.removeFromOverlay(m.menus.nick_input_mc);
  o->dead = true;  // as the collision leaves it
  m.endSinglePlayer();
  return m.final_score;
}

struct DeathCase {
  const char* lang;
  int stored;         // "best_score" before the death, relative to the final length; kNone: nothing
  const char* line1;  // the final length follows, then "!"
  const char* line2;  // the best-ever text is followed by two spaces and the stored best
  bool best_so_far;
};
constexpr int kNone = 1 << 30;

TEST(DeathTexts, FinalLengthAndBestScoreInTheLanguages) {
  const DeathCase cases[] = {
      {"en", kNone, "Your final length was", "That is your best score so far!", true},
      {"en", +50, "Your final length was", "Your best length ever was", false},
      {"en", 0, "Your final length was", "Your best length ever was", false},
      {"en", -1, "Your final length was", "That is your best score so far!", true},
      {"de", kNone, "Ihr Endergebnis war", "Das ist Ihre beste Ergebnis!", true},
      {"de", +50, "Ihr Endergebnis war", "Ihr bestes Ergebnis war", false},
      {"es", +50, "Su longitud final era", "Tu mejor resultado fue", false},
      {"fr", kNone, "Votre longueur finale etait", "C'est votre meilleur score!", true},
      {"pt", +50, "O seu comprimento final foi", "Sua melhor comprimento era de", false},
      {"ja", kNone, "Your final length was", "That is your best score so far!", true},
  };
  testing::Menu g;
  Main& m = *g.m;
  m.setMscps(411);
  const long long expected = m.lengthScore(20, 0);
  for (const DeathCase& c : cases) {
    m.lang = c.lang;
    const long long stored = expected + (c.stored == kNone ? 0 : c.stored);
    m.setSo("best_score", c.stored == kNone ? "" : std::to_string(stored));  // empty reads as missing
    double score = dieOffline(m, 20);
    ASSERT_EQ(score, double(expected));
    std::string what = std::string(c.lang) + " stored " + (c.stored == kNone ? "none" : std::to_string(c.stored));
    EXPECT_EQ(m.menus.final_text_1, std::string(c.line1) + " " + std::to_string(expected) + "!") << what;
    if (c.best_so_far) {
      EXPECT_EQ(m.menus.final_text_2, c.line2) << what;
      EXPECT_EQ(m.getSo("best_score"), std::to_string(expected)) << what;
    } else {
      EXPECT_EQ(m.menus.final_text_2, std::string(c.line2) + "  " + std::to_string(stored)) << what;
      EXPECT_EQ(m.getSo("best_score"), std::to_string(stored)) << what;
    }
    EXPECT_FLOAT_EQ(m.logo_ii->scaleX, 0.5f);
    EXPECT_FLOAT_EQ(m.logo_ii->y, -120);
  }
  // a stored best written with a leading zero is no number: it is replaced
  m.lang = "en";
  m.setSo("best_score", "0" + std::to_string(expected + 50));
  dieOffline(m, 20);
  EXPECT_EQ(m.menus.final_text_2, "That is your best score so far!");
  EXPECT_EQ(m.getSo("best_score"), std::to_string(expected));
}

TEST(DeathTexts, AreDrawnCentredAndReplacedAtTheNextEnding) {
  testing::Menu g;
  Main& m = *g.m;
  m.showDeathScreen("Your final length was 10!", "That is your best score so far!");
  EXPECT_EQ(m.menus.final_text_1, "Your final length was 10!");
  if (m.drawText("x", nullptr, 0, 0).w == 0) GTEST_SKIP() << "the bitmap font is not built on this branch";
  // two strikes per glyph
  EXPECT_EQ(m.final_text_batch->numQuads(), 2 * (25u + 31u));
  float minX = 1e9f, maxX = -1e9f;
  for (const gpu::Vertex& v : m.final_text_batch->vertices()) {
    minX = std::min(minX, v.x);
    maxX = std::max(maxX, v.x);
  }
  EXPECT_NEAR(minX + maxX, 0, 30) << "centred on x = 0";
  m.showDeathScreen("Your final length was 9!", "x");
  EXPECT_EQ(m.final_text_batch->numQuads(), 2 * (24u + 1u));
}

TEST(Ending, OfflineEndingBringsTheMenuBackAndShowsTheAdvertOnce) {
  Menu g;
  Main& m = *g.m;
  const double score = dieOffline(m, 12);
  EXPECT_EQ(m.dead_mtm, g.host.nowMs());
  EXPECT_TRUE(m.want_ad);
  EXPECT_TRUE(m.login_layer->visible);
  EXPECT_EQ(m.login_layer->alpha, 0);
  EXPECT_FALSE(m.connect_spinner_ii->visible);
  EXPECT_TRUE(m.menus.inOverlay(m.menus.nick_input_mc));
  EXPECT_FALSE(m.menus.inOverlay(m.menus.victory_input_mc));
  EXPECT_FALSE(m.want_close_socket) << "no connection to close offline";
  for (Button* b : {&m.menus.playbtn, &m.menus.offlinebtn, &m.menus.selectserverbtn, &m.menus.gamecenterbtn, &m.menus.skinbtn, &m.menus.settingsbtn}) {
    EXPECT_FALSE(b->disabled) << b->name;
    EXPECT_TRUE(m.menus.btnView(*b)->visible) << b->name;
  }
  EXPECT_FALSE(m.menus.sharebtn.disabled);
  EXPECT_FALSE(m.menus.sharebtn.holder->visible) << "no share service on this host";
  EXPECT_FALSE(m.menus.savemsgbtn.holder->visible);

  // the death pause: no advert yet, and play online refuses while the ending runs
  g.frames(99);  // 1584 ms
  EXPECT_EQ(g.ads, 0);
  g.tapButton(m.menus.playbtn);
  EXPECT_FLOAT_EQ(m.connect_spinner_ii->scaleX, 0.6f) << "left as the game start set it";
  m.connect_spinner_ii->setScale(0.75f);
  g.tapButton(m.menus.playbtn);
  EXPECT_FLOAT_EQ(m.connect_spinner_ii->scaleX, 0.75f);
  g.frames(2);
  EXPECT_EQ(g.ads, 1);
  ASSERT_EQ(g.reports.size(), 1u);
  EXPECT_TRUE(g.reports[0].offline);
  EXPECT_EQ(g.reports[0].score, score);
  // then the menu fades back in over 280 ticks, and the advert is not shown again
  g.frames(200);
  EXPECT_EQ(g.ads, 1);
  EXPECT_EQ(m.dead_mtm, -1);
  EXPECT_FALSE(m.playing);
  EXPECT_EQ(m.jcfr, 0);
  EXPECT_FLOAT_EQ(m.login_layer->alpha, 1);
  EXPECT_FLOAT_EQ(m.menus.nick_input_mc->alpha, 1);
}

TEST(Ending, OnlineMenuVariantClosesTheConnectionAfterwards) {
  Menu g;
  Main& m = *g.m;
  m.playing = true;
  m.jcfr = 1;
  m.endingSetUp(false);
  EXPECT_TRUE(m.want_close_socket);
  EXPECT_FALSE(m.menus.want_victory_message);
}

TEST(Ending, VictoryVariantAsksForTheMessageInstead) {
  Menu g;
  Main& m = *g.m;
  m.playing = true;
  m.jcfr = 1;
  m.menus.menuToGame();
  m.menus.removeFromOverlay(m.menus.nick_input_mc);  // the game had taken the screen
  m.endingSetUp(true);
  EXPECT_TRUE(m.menus.want_victory_message);
  EXPECT_FALSE(m.want_close_socket);
  EXPECT_TRUE(m.menus.inOverlay(m.menus.victory_input_mc));
  EXPECT_FALSE(m.menus.inOverlay(m.menus.nick_input_mc));
  EXPECT_TRUE(m.menus.victory_input_mc->visible);
  EXPECT_FALSE(m.menus.playbtn.ii->visible);
  EXPECT_FALSE(m.menus.sharebtn.holder->visible);
  EXPECT_TRUE(m.menus.savemsgbtn.holder->visible);
  EXPECT_FALSE(m.menus.savemsgbtn.disabled);
  EXPECT_EQ(m.menus.victory_tf->text(), m.menus.vic_ph);

  // a long paste is cut to 140 on the next frame; the field itself takes no more than 140
  m.menus.victory_tf->setText(std::string(150, 'w'));
  g.frame(16);
  EXPECT_EQ(m.menus.victory_tf->text().size(), 140u);

  // pressing Save twice: the second press finds the button disabled
  double x, y;
  g.centreOf(m.menus.savemsgbtn, x, y);
  g.tap(x, y);
  EXPECT_TRUE(m.menus.savemsgbtn.disabled);

  // the server's confirmation fades the field out and the menu in, about 50 / vfr frames a step
  m.menus.want_victory_message = false;
  m.menus.want_hide_victory = 1;
  m.menus.hvfr = 0;
  g.frames(20);
  EXPECT_NEAR(m.menus.victory_input_mc->alpha, 0.2, 1e-6);
  g.frames(6);
  EXPECT_EQ(m.menus.want_hide_victory, 2);
  EXPECT_FALSE(m.menus.inOverlay(m.menus.victory_input_mc));
  EXPECT_TRUE(m.menus.inOverlay(m.menus.nick_input_mc));
  EXPECT_FALSE(m.menus.playbtn.disabled);
  EXPECT_TRUE(m.menus.playbtn.ii->visible);
  EXPECT_FALSE(m.menus.savemsgbtn.holder->visible);
  g.frames(26);
  EXPECT_EQ(m.menus.want_hide_victory, 0);
  EXPECT_FLOAT_EQ(m.menus.playbtn.ii->alpha, 1);
}

TEST(Share, OnlyWithAShareServiceAndNoGameOn) {
  Menu g;
  Main& m = *g.m;
  dieOffline(m, 30);
  g.frames(260);  // back in the menu
  double x, y;
  g.centreOf(m.menus.sharebtn, x, y);
  g.tap(x, y);
  EXPECT_TRUE(g.shared.empty()) << "the button is there but the host cannot share";

  Menu h;
  Main& n = *h.m;
  n.menus.has_generic_share = true;
  const double score2 = dieOffline(n, 30);
  EXPECT_TRUE(n.menus.sharebtn.holder->visible);
  n.menus.clickShare();
  EXPECT_TRUE(h.shared.empty()) << "not while the game is still on";
  h.frames(260);
  h.centreOf(n.menus.sharebtn, x, y);
  h.tap(x, y);
  ASSERT_EQ(h.shared.size(), 1u);
  EXPECT_EQ(h.shared[0].rfind("I just played Wrendal|I just played Wrendal and got a length of " +
                                  std::to_string((long long)score2) + "! Can you beat that? ",
                              0),
            0u);
}

}  // namespace
}  // namespace wrendal
