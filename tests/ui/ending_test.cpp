#include <gtest/gtest.h>

#include <string>

#include "ui_fixture.h"

namespace wrendal {
namespace {

using testing::Menu;

struct DeathCase {
  const char* lang;
  bool offline;
  const char* stored;  // "best_score" before the death; "" for none
  double score;
  const char* line1;
  const char* line2;
  const char* stored_after;
};

TEST(DeathTexts, FinalLengthAndBestScore) {
  const DeathCase cases[] = {
      {"en", true, "", 120, "Your final length was 120!", "That is your best score so far!", "120"},
      {"en", true, "300", 250, "Your final length was 250!", "Your best length ever was  300", "300"},
      {"en", true, "300", 300, "Your final length was 300!", "Your best length ever was  300", "300"},
      {"en", true, "300", 301, "Your final length was 301!", "That is your best score so far!", "301"},
      {"en", true, "0300", 250, "Your final length was 250!", "That is your best score so far!", "250"},
      {"en", true, "abc", 10, "Your final length was 10!", "That is your best score so far!", "10"},
      {"de", true, "", 42, "Ihr Endergebnis war 42!", "Das ist Ihre beste Ergebnis!", "42"},
      {"de", true, "300", 250, "Ihr Endergebnis war 250!", "Ihr bestes Ergebnis war  300", "300"},
      {"es", true, "300", 250, "Su longitud final era 250!", "Tu mejor resultado fue  300", "300"},
      {"fr", true, "", 7, "Votre longueur finale etait 7!", "C'est votre meilleur score!", "7"},
      {"pt", true, "300", 250, "O seu comprimento final foi 250!", "Sua melhor comprimento era de  300", "300"},
      {"ja", true, "", 5, "Your final length was 5!", "That is your best score so far!", "5"},
      // online endings are in English, the stored best one space apart
      {"de", false, "300", 250, "Your final length was 250!", "Your best length ever was 300", "300"},
      {"fr", false, "", 99, "Your final length was 99!", "That is your best score so far!", "99"},
  };
  for (const DeathCase& c : cases) {
    Menu g;
    Main& m = *g.m;
    m.lang = c.lang;
    if (*c.stored) m.setSo("best_score", c.stored);
    m.final_score = c.score;
    m.drawFinalTexts(c.offline);
    std::string what = std::string(c.lang) + (c.offline ? " offline " : " online ") + c.stored;
    EXPECT_EQ(m.final_text_1, c.line1) << what;
    EXPECT_EQ(m.final_text_2, c.line2) << what;
    EXPECT_EQ(m.getSo("best_score"), c.stored_after) << what;
    EXPECT_FLOAT_EQ(m.logo_ii->scaleX, 0.5f);
    EXPECT_FLOAT_EQ(m.logo_ii->y, -120);
  }
}

TEST(DeathTexts, AreDrawnCentredAndReplacedAtTheNextEnding) {
  Menu g;
  Main& m = *g.m;
  m.final_score = 10;
  m.drawFinalTexts(true);
  size_t quads = m.final_text_batch->numQuads();
  // two strikes per glyph: "Your final length was 10!" and the best-so-far line
  std::string l1 = "Your final length was 10!", l2 = "That is your best score so far!";
  EXPECT_EQ(quads, 2 * (l1.size() + l2.size()));
  m.drawFinalTexts(true);
  EXPECT_EQ(m.final_text_batch->numQuads(), 2 * (l1.size() + std::string("Your best length ever was  10").size()));
}

// An offline game that has just ended the way the world ends it.
void endOfflineGame(Main& m, double score) {
  m.playing = true;
  m.single_player = true;
  m.jcfr = 1;
  m.login_layer->visible = false;
  m.menuToGame();
  m.removeFromOverlay(m.nick_input_mc);
  m.final_score = score;
  m.drawFinalTexts(true);
  m.endingSetUp(false);
}

TEST(Ending, OfflineEndingBringsTheMenuBackAndShowsTheAdvertOnce) {
  Menu g;
  Main& m = *g.m;
  endOfflineGame(m, 77);
  EXPECT_EQ(m.dead_mtm, g.host.nowMs());
  EXPECT_TRUE(m.want_ad);
  EXPECT_TRUE(m.login_layer->visible);
  EXPECT_EQ(m.login_layer->alpha, 0);
  EXPECT_FALSE(m.connect_spinner_ii->visible);
  EXPECT_TRUE(m.inOverlay(m.nick_input_mc));
  EXPECT_FALSE(m.inOverlay(m.victory_input_mc));
  EXPECT_FALSE(m.want_close_socket) << "no connection to close offline";
  for (Button* b : {&m.playbtn, &m.offlinebtn, &m.selectserverbtn, &m.gamecenterbtn, &m.skinbtn, &m.settingsbtn}) {
    EXPECT_FALSE(b->disabled) << b->name;
    EXPECT_TRUE(m.btnView(*b)->visible) << b->name;
  }
  EXPECT_FALSE(m.sharebtn.disabled);
  EXPECT_FALSE(m.sharebtn.holder->visible) << "no share service on this host";
  EXPECT_FALSE(m.savemsgbtn.holder->visible);

  // the death pause: no advert yet, and play online refuses while the ending runs
  g.frames(99);  // 1584 ms
  EXPECT_EQ(g.ads, 0);
  g.tapButton(m.playbtn);
  EXPECT_FLOAT_EQ(m.connect_spinner_ii->scaleX, 0.6f) << "left as the game start set it";
  m.connect_spinner_ii->setScale(0.75f);
  g.tapButton(m.playbtn);
  EXPECT_FLOAT_EQ(m.connect_spinner_ii->scaleX, 0.75f);
  g.frames(2);
  EXPECT_EQ(g.ads, 1);
  ASSERT_EQ(g.reports.size(), 1u);
  EXPECT_TRUE(g.reports[0].offline);
  EXPECT_EQ(g.reports[0].score, 77);
  // then the menu fades back in over 280 ticks, and the advert is not shown again
  g.frames(200);
  EXPECT_EQ(g.ads, 1);
  EXPECT_EQ(m.dead_mtm, -1);
  EXPECT_FALSE(m.playing);
  EXPECT_EQ(m.jcfr, 0);
  EXPECT_FLOAT_EQ(m.login_layer->alpha, 1);
  EXPECT_FLOAT_EQ(m.nick_input_mc->alpha, 1);
}

TEST(Ending, OnlineMenuVariantClosesTheConnectionAfterwards) {
  Menu g;
  Main& m = *g.m;
  m.playing = true;
  m.jcfr = 1;
  m.final_score = 5;
  m.drawFinalTexts(false);
  m.endingSetUp(false);
  EXPECT_TRUE(m.want_close_socket);
  EXPECT_FALSE(m.want_victory_message);
}

TEST(Ending, VictoryVariantAsksForTheMessageInstead) {
  Menu g;
  Main& m = *g.m;
  m.playing = true;
  m.jcfr = 1;
  m.menuToGame();
  m.endingSetUp(true);
  EXPECT_TRUE(m.want_victory_message);
  EXPECT_FALSE(m.want_close_socket);
  EXPECT_TRUE(m.inOverlay(m.victory_input_mc));
  EXPECT_FALSE(m.inOverlay(m.nick_input_mc));
  EXPECT_TRUE(m.victory_input_mc->visible);
  EXPECT_FALSE(m.playbtn.ii->visible);
  EXPECT_FALSE(m.sharebtn.holder->visible);
  EXPECT_TRUE(m.savemsgbtn.holder->visible);
  EXPECT_FALSE(m.savemsgbtn.disabled);
  EXPECT_EQ(m.victory_tf->text(), m.vic_ph);

  // a long paste is cut to 140 on the next frame; the field itself takes no more than 140
  m.victory_tf->setText(std::string(150, 'w'));
  g.frame(16);
  EXPECT_EQ(m.victory_tf->text().size(), 140u);

  // pressing Save twice: the second press finds the button disabled
  double x, y;
  g.centreOf(m.savemsgbtn, x, y);
  g.tap(x, y);
  EXPECT_TRUE(m.savemsgbtn.disabled);

  // the server's confirmation fades the field out and the menu in, about 50 / vfr frames a step
  m.want_victory_message = false;
  m.want_hide_victory = 1;
  m.hvfr = 0;
  g.frames(20);
  EXPECT_NEAR(m.victory_input_mc->alpha, 0.2, 1e-6);
  g.frames(6);
  EXPECT_EQ(m.want_hide_victory, 2);
  EXPECT_FALSE(m.inOverlay(m.victory_input_mc));
  EXPECT_TRUE(m.inOverlay(m.nick_input_mc));
  EXPECT_FALSE(m.playbtn.disabled);
  EXPECT_TRUE(m.playbtn.ii->visible);
  EXPECT_FALSE(m.savemsgbtn.holder->visible);
  g.frames(26);
  EXPECT_EQ(m.want_hide_victory, 0);
  EXPECT_FLOAT_EQ(m.playbtn.ii->alpha, 1);
}

TEST(Share, OnlyWithAShareServiceAndNoGameOn) {
  Menu g;
  Main& m = *g.m;
  endOfflineGame(m, 321);
  g.frames(200);  // back in the menu
  double x, y;
  g.centreOf(m.sharebtn, x, y);
  g.tap(x, y);
  EXPECT_TRUE(g.shared.empty()) << "the button is there but the host cannot share";

  Menu h;
  Main& n = *h.m;
  n.has_generic_share = true;
  endOfflineGame(n, 321);
  EXPECT_TRUE(n.sharebtn.holder->visible);
  n.clickShare();
  EXPECT_TRUE(h.shared.empty()) << "not while the game is still on";
  h.frames(200);
  h.centreOf(n.sharebtn, x, y);
  h.tap(x, y);
  ASSERT_EQ(h.shared.size(), 1u);
  EXPECT_EQ(h.shared[0].rfind("I just played Wrendal|I just played Wrendal and got a length of 321! Can you beat that? ", 0),
            0u);
}

}  // namespace
}  // namespace wrendal
