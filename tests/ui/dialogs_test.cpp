// The play-offline dialog and the settings dialog, driven through their buttons on the headless menu.
#include <gtest/gtest.h>

#include <string>

#include "ui/play_offline_dialog.h"
#include "ui_fixture.h"

namespace wrendal {
namespace {

using testing::Menu;

// Unchecked cast, meant for buttons whose ii is an Image; a text button's bar is reached through
// up1 instead.
gpu::Image* imageOf(const Button& b) { return static_cast<gpu::Image*>(b.ii); }

// A menu whose host has a rewarded video ready (or not) and counts what the dialog asks of it.
struct AdMenu : Menu {
  // Both hooks capture this, so the object has to stay where it was built. Showing a video only
  // counts the request; a test reports completion itself by calling rewardedVideoAdShown.
  AdMenu() {
    m->checkRewardedVideoAd = [this] {
      ++checks;
      m->isGotRewardedVideoAd = video_ready;
    };
    m->showRewardedVideoAd = [this] { ++videos; };
  }
  bool video_ready = true;
  int checks = 0, videos = 0;
};

TEST(PlayOfflineDialog, OpensOverTheMenuWithItsThreeChoices) {
  AdMenu g;  // 640 × 480: mww 640, mhh 480
  Main& m = *g.m;
  ASSERT_EQ(m.play_offline_layer, m.menus.play_offline);
  for (Button* b : {&m.menus.smallSnakebtn, &m.menus.bigSnakebtn, &m.menus.dontAskSnakebtn}) EXPECT_TRUE(b->disabled) << b->name;
  EXPECT_FALSE(m.play_offline_layer->visible);

  g.tapButton(m.menus.offlinebtn);
  EXPECT_EQ(g.checks, 1);
  EXPECT_TRUE(m.menus.play_offline_shown);
  EXPECT_FALSE(m.playing) << "the dialog asks first";
  // One frame more than the ten the fade needs, so the exact comparison with 1 does not hang on
  // how ten steps of 0.1 round.
  g.frames(11);  // vfr 2: a tenth of the fade per frame
  EXPECT_EQ(m.menus.pora, 1);
  EXPECT_TRUE(m.play_offline_layer->visible);
  EXPECT_FLOAT_EQ(m.play_offline_layer->alpha, 1);
  for (Button* b : {&m.menus.smallSnakebtn, &m.menus.bigSnakebtn, &m.menus.dontAskSnakebtn}) EXPECT_FALSE(b->disabled) << b->name;
  // The nickname field leaves the overlay while a dialog is up; the settings test checks that it
  // returns after closing.
  EXPECT_FALSE(m.menus.inOverlay(m.menus.nick_input_mc));

  // side by side, 1/9 of a button either side of the centre line; the third one centred below
  gpu::Image* small = imageOf(m.menus.smallSnakebtn);
  gpu::Image* big = imageOf(m.menus.bigSnakebtn);
  gpu::Image* dont = imageOf(m.menus.dontAskSnakebtn);
  EXPECT_FLOAT_EQ(small->scaleX, 0.5f);
  // x is the left edge. For a button 90 wide the left one spans -100 to -10 and the right one 10
  // to 100, which leaves a gap of 20 around the centre line.
  EXPECT_NEAR(small->x, -small->width() * 10 / 9, 1e-3);
  EXPECT_FLOAT_EQ(small->y, -55);
  EXPECT_NEAR(big->x, big->width() / 9, 1e-3);
  EXPECT_FLOAT_EQ(big->y, -55);
  EXPECT_NEAR(dont->x, -dont->width() / 2, 1e-3);
  EXPECT_FLOAT_EQ(dont->y, 80);
  ASSERT_NE(m.menus.startWithSprite, nullptr);
  EXPECT_FLOAT_EQ(m.menus.startWithSprite->scaleX, 0.65f);
  EXPECT_FLOAT_EQ(m.menus.startWithSprite->y, -100);
  // With the pivot on the picture's bottom edge, y = -100 is where the heading ends, whatever its
  // height.
  EXPECT_FLOAT_EQ(m.menus.startWithSprite->pivotY, m.menus.startWithSprite->texture.h);
  // the plain background reaches 320 units past every edge
  ASSERT_NE(m.menus.pobg_ii, nullptr);
  // Half the stage plus the margin: -(320 + 320) = -640 across and -(240 + 320) = -560 down, so
  // the sizes are 640 + 640 and 480 + 640.
  EXPECT_FLOAT_EQ(m.menus.pobg_ii->x, -640);
  EXPECT_FLOAT_EQ(m.menus.pobg_ii->y, -560);
  EXPECT_NEAR(m.menus.pobg_ii->width(), 1280, 1e-3);
  EXPECT_NEAR(m.menus.pobg_ii->height(), 1120, 1e-3);
}

TEST(PlayOfflineDialog, OnlyAVideoWatchedToItsEndStartsTheBigSnake) {
  AdMenu g;
  Main& m = *g.m;
  m.rewardedVideoAdShown();  // a video that ends while no dialog is up earns nothing
  EXPECT_FALSE(m.playing);

  g.tapButton(m.menus.offlinebtn);
  g.frames(12);
  g.tapButton(m.menus.bigSnakebtn);
  EXPECT_EQ(g.videos, 1);
  // the player closes the video before its end: no completion, the dialog stays
  g.frames(30);
  EXPECT_TRUE(m.menus.play_offline_shown);
  EXPECT_FALSE(m.menus.hiding_play_offline);
  EXPECT_FALSE(m.playing);
  g.tapButton(m.menus.bigSnakebtn);
  EXPECT_EQ(g.videos, 2) << "the player may try again";

  // Completion starts the game at once, while the dialog is still fading out, so playing and
  // hiding_play_offline are both true here.
  m.rewardedVideoAdShown();
  ASSERT_TRUE(m.playing);
  EXPECT_TRUE(m.single_player);
  EXPECT_TRUE(m.menus.hiding_play_offline);
  ASSERT_TRUE(m.snake);
  // The reward is the length: 100 points, against the 2 that a small start gets in the next test.
  EXPECT_EQ(m.snake->pts.size(), 100u);
  // Kept to show that the later completion leaves this same snake in play instead of starting
  // another game.
  SnakeRef game = m.snake;
  g.frames(12);
  EXPECT_FALSE(m.menus.play_offline_shown);
  EXPECT_FALSE(m.menus.hiding_play_offline);
  EXPECT_EQ(m.menus.pora, 0);
  EXPECT_FALSE(m.play_offline_layer->visible);
  for (Button* b : {&m.menus.smallSnakebtn, &m.menus.bigSnakebtn, &m.menus.dontAskSnakebtn}) EXPECT_TRUE(b->disabled) << b->name;
  m.rewardedVideoAdShown();  // a second completion, dialog closed
  EXPECT_EQ(m.snake, game);
  EXPECT_EQ(g.videos, 2);
}

TEST(PlayOfflineDialog, SmallStartsAtOnceAndDontAskStopsTheQuestionForTheRun) {
  AdMenu g;
  Main& m = *g.m;
  // Puts the state back by hand instead of playing a game to its end. dead_mtm at -1 means no game
  // is ending, and the menu buttons are switched on again so that offlinebtn takes the next tap.
  auto backToMenu = [&] {
    m.resetGame();
    m.playing = m.single_player = false;
    m.jcfr = 0;
    m.dead_mtm = -1;
    m.menus.setMenuButtons(true, true);
    g.frames(12);  // the dialog's fade-out ends
  };

  g.tapButton(m.menus.offlinebtn);
  g.frames(12);
  g.tapButton(m.menus.smallSnakebtn);
  ASSERT_TRUE(m.playing);
  ASSERT_TRUE(m.snake);
  EXPECT_EQ(m.snake->pts.size(), 2u);
  EXPECT_TRUE(m.menus.hiding_play_offline);
  SnakeRef game = m.snake;
  // The first tap already started the game and the fade-out; a second one must not replace the
  // snake.
  g.tapButton(m.menus.smallSnakebtn);  // again, while it fades out
  EXPECT_EQ(m.snake, game);
  EXPECT_FALSE(m.menus.alwaysPlayOfflineSmall);

  backToMenu();
  g.tapButton(m.menus.offlinebtn);
  // Each opening of the dialog asks once whether a video is ready, hence 2 after the second
  // opening.
  EXPECT_EQ(g.checks, 2);
  g.frames(12);
  g.tapButton(m.menus.dontAskSnakebtn);
  ASSERT_TRUE(m.playing);
  EXPECT_EQ(m.snake->pts.size(), 2u);
  EXPECT_TRUE(m.menus.alwaysPlayOfflineSmall);
  EXPECT_EQ(g.videos, 0);

  backToMenu();
  g.tapButton(m.menus.offlinebtn);
  EXPECT_TRUE(m.playing) << "started small at once";
  EXPECT_FALSE(m.menus.play_offline_shown);
  EXPECT_EQ(g.checks, 2) << "not even asked whether a video is ready";
}

TEST(SettingsDialog, PickStoresTheModeAndSteersFromTheNextGame) {
  // Declared outside the block so that the folder's path outlives the first game, which is gone
  // before the second one starts on the same folder.
  std::string dir;
  {
    Menu g;
    Main& m = *g.m;
    dir = g.host.dataDir();
    // first run: arrow mode lit
    EXPECT_EQ(m.control_mode, 2);
    EXPECT_FLOAT_EQ(m.menus.sfa_ii->alpha, 1);
    EXPECT_FLOAT_EQ(m.menus.sff_ii->alpha, 0.3f);
    EXPECT_FLOAT_EQ(m.menus.sfj_ii->alpha, 0.3f);
    for (Button* b : {&m.menus.sfabtn, &m.menus.sffbtn, &m.menus.sfjbtn, &m.menus.settingsokbtn}) EXPECT_TRUE(b->disabled) << b->name;
    // the pictures stand on y = 50, the arrow one on the left
    EXPECT_FLOAT_EQ(m.menus.sfa_ii->x, -180);
    EXPECT_FLOAT_EQ(m.menus.sfj_ii->x, 180);
    EXPECT_FLOAT_EQ(m.menus.sff_ii->y, 50);
    EXPECT_FLOAT_EQ(m.menus.sfj_ii->scaleX, 0.34f);
    EXPECT_FLOAT_EQ(m.menus.settingsokbtn.holder->y, 150);

    g.tapButton(m.menus.settingsbtn);
    EXPECT_TRUE(m.menus.settings_shown);
    g.frames(12);
    EXPECT_TRUE(m.settings_layer->visible);
    EXPECT_FALSE(m.menus.settingsokbtn.disabled);
    g.tapButton(m.menus.sfjbtn);
    EXPECT_EQ(m.control_mode, 3);
    EXPECT_EQ(m.getSo("control_mode"), "3");
    EXPECT_FLOAT_EQ(m.menus.sfj_ii->alpha, 1);
    EXPECT_FLOAT_EQ(m.menus.sfa_ii->alpha, 0.3f);

    g.tapButton(m.menus.settingsokbtn);
    EXPECT_TRUE(m.menus.hiding_settings);
    // Called directly, not through a button, so it is pickControlMode itself that has to refuse
    // while hiding_settings is set.
    m.menus.pickControlMode(1);  // a pick that lands while it fades out
    EXPECT_EQ(m.control_mode, 3);
    g.frames(12);
    EXPECT_FALSE(m.menus.settings_shown);
    EXPECT_FALSE(m.settings_layer->visible);
    for (Button* b : {&m.menus.sfabtn, &m.menus.sffbtn, &m.menus.sfjbtn, &m.menus.settingsokbtn}) EXPECT_TRUE(b->disabled) << b->name;
    EXPECT_TRUE(m.menus.inOverlay(m.menus.nick_input_mc));

    // The pick reaches the data folder only after a delay, so these frames let it be written
    // before the second start reads it.
    g.frames(70);  // the deferred save
    g.tapButton(m.menus.offlinebtn);
    ASSERT_TRUE(m.playing);
    EXPECT_TRUE(m.joystick_ii->visible) << "joystick mode steers the new game";
  }
  // A non-empty folder is used as given, where the default would be a new empty one; that makes
  // this a restart with the stored settings.
  testing::HeadlessGame again(640, 480, dir);
  again.createRoot();
  EXPECT_EQ(again.main->control_mode, 3);
  EXPECT_FLOAT_EQ(again.main->menus.sfj_ii->alpha, 1);
  EXPECT_FLOAT_EQ(again.main->menus.sfa_ii->alpha, 0.3f);
}

TEST(SettingsDialog, ButtonRefusesWhileAGameOrAnotherDialogIsOn) {
  Menu g;
  Main& m = *g.m;
  // Each row sets one blocking state directly in the fields, without playing up to it. The lambdas
  // capture nothing, which lets them convert to plain function pointers.
  struct Case {
    const char* state;
    void (*enter)(Main&);
  } cases[] = {
      {"game on", [](Main& m) { m.playing = true; }},
      {"ending", [](Main& m) { m.dead_mtm = m.stg.nowMs(); }},
      {"server select", [](Main& m) { m.menus.select_server_shown = true; }},
      {"play offline", [](Main& m) { m.menus.play_offline_shown = true; }},
      {"victory fading", [](Main& m) { m.menus.want_hide_victory = 1; }},
  };
  for (const Case& c : cases) {
    // All five states are cleared before the row sets its own, so a refusal can only come from the
    // state named in the message.
    m.playing = m.menus.select_server_shown = m.menus.play_offline_shown = false;
    m.dead_mtm = -1;
    m.menus.want_hide_victory = 0;
    c.enter(m);
    g.tapButton(m.menus.settingsbtn);
    EXPECT_FALSE(m.menus.settings_shown) << c.state;
    EXPECT_TRUE(m.menus.sfabtn.disabled) << c.state;
  }
}

}  // namespace
}  // namespace wrendal
