/*
 * Drives the login menu through a headless 640 × 480 stage, with taps, typed text and timed frames
 * going in and button states, overlay membership and opened links coming out. The menu's flags on
 * Main decide whether a press acts, and several tests set them directly to reach a state without
 * playing through it. Dialog fades and text trimming happen in the frame step, so a change to a
 * flag or a field shows there only after a frame has run. Most positions count from the stage's
 * centre, while the nickname field and taps count from its top left corner.
 */
#include <gtest/gtest.h>

#include <string>

#include "ui_fixture.h"

namespace wrendal {
namespace {

using testing::Menu;

// The nickname field's middle: the stage's horizontal centre, 20 units above its vertical centre.
constexpr double kNickX = 320, kNickY = 220;

// The starting state that the other tests build on: the main buttons are usable, while share and
// save message are disabled until an ending calls for them.
TEST(LoginScreen, StartsWithEveryMenuButtonUsableAndTheSpinnerHidden) {
  Menu g;
  Main& m = *g.m;
  for (Button* b : {&m.menus.playbtn, &m.menus.offlinebtn, &m.menus.selectserverbtn, &m.menus.gamecenterbtn, &m.menus.skinbtn, &m.menus.settingsbtn}) {
    EXPECT_FALSE(b->disabled) << b->name;
    EXPECT_TRUE(m.menus.btnView(*b)->visible) << b->name;
  }
  EXPECT_TRUE(m.menus.sharebtn.disabled);
  EXPECT_FALSE(m.menus.sharebtn.holder->visible);
  EXPECT_TRUE(m.menus.savemsgbtn.disabled);
  ASSERT_NE(m.connect_spinner_ii, nullptr);
  EXPECT_FALSE(m.connect_spinner_ii->visible);
  EXPECT_FLOAT_EQ(m.connect_spinner_ii->y, 66);
  EXPECT_EQ(m.connect_spinner_ii->color, 0xBB80FFu);
  EXPECT_TRUE(m.menus.inOverlay(m.menus.nick_input_mc));
  EXPECT_FALSE(m.menus.inOverlay(m.menus.victory_input_mc));
  // The placeholder is real text in the field, told apart by its half transparency, so code
  // reading the field has to treat it as no name.
  EXPECT_EQ(m.menus.nick_tf->text(), "Nickname");
  EXPECT_DOUBLE_EQ(m.menus.nick_tf->alpha(), 0.5);
}

TEST(LoginScreen, LayoutPlacesTheMenuAroundTheCentre) {
  Menu g;  // 640 × 480: mww2 320, mhh2 240
  Main& m = *g.m;
  auto* play = static_cast<gpu::Image*>(m.menus.playbtn.ii);
  auto* offline = static_cast<gpu::Image*>(m.menus.offlinebtn.ii);
  EXPECT_FLOAT_EQ(play->y, 55);
  // The two buttons leave equal gaps on either side of the centre. With a width of 90, play runs
  // from -100 to -10 and offline starts at 10. The expected values use the measured widths, so
  // they hold for any picture size.
  EXPECT_NEAR(play->x, -play->width() * 10 / 9, 1e-3);
  EXPECT_NEAR(offline->x, offline->width() / 9, 1e-3);
  // The left edge is at -320 and the top at -240, so this button sits 8 in from both. The two
  // below it follow at steps of 70: -232, -162, -92.
  EXPECT_FLOAT_EQ(m.menus.gamecenterbtn.ii->x, -312);
  EXPECT_FLOAT_EQ(m.menus.gamecenterbtn.ii->y, -232);
  EXPECT_FLOAT_EQ(m.menus.selectserverbtn.ii->y, -162);
  EXPECT_FLOAT_EQ(m.menus.skinbtn.ii->y, -92);
  auto* settings = static_cast<gpu::Image*>(m.menus.settingsbtn.ii);
  // The right edge is compared, 8 in from 320, because x depends on the width of the picture.
  EXPECT_NEAR(settings->x + settings->width(), 312, 1e-3);
  EXPECT_FLOAT_EQ(m.menus.sharebtn.holder->x, 320 - 78);
  EXPECT_FLOAT_EQ(m.menus.sharebtn.holder->y, 205);
  // The field lives in the overlay, measured from the top left corner: 320, 220 here is the point
  // 0, -20 as the menu's layer counts.
  EXPECT_FLOAT_EQ(m.menus.nick_input_mc->x, 320);
  EXPECT_FLOAT_EQ(m.menus.nick_input_mc->y, 220);
}

// Which states make which menu button refuse to act.
TEST(LoginScreen, MenuButtonsRefuseWhileADialogOrAGameIsOn) {
  // The order matters: names and the acts columns below are indexed by these values, so a new
  // state needs an entry in the same place in each of them.
  enum State { kNone, kSettings, kSelectServer, kPlayOffline, kPlaying, kEnding, kSkinChooser };
  const char* names[] = {"menu", "settings", "server select", "play offline", "game on", "ending", "skin chooser"};
  auto enter = [](Main& m, State s) {
    switch (s) {
      case kNone: break;
      case kSettings: m.menus.settings_shown = true; break;
      case kSelectServer: m.menus.select_server_shown = true; break;
      case kPlayOffline: m.menus.play_offline_shown = true; break;
      case kPlaying: m.playing = true; break;
      case kEnding: m.dead_mtm = m.stg.nowMs(); break;
      // The chooser previews a snake in a running game, so playing is set together with
      // choosing_skin.
      case kSkinChooser: m.choosing_skin = true; m.playing = true; break;
    }
  };
  struct Row {
    const char* button;
    std::function<bool(Main&, Menu&)> act;  // click, and tell whether it acted
    // One column per state, in enum order. Server select, for example, acts in the plain menu and
    // during an ending, but refuses in the other five.
    bool acts[7];                            // by State
  };
  const Row rows[] = {
      {"playbtn",
       [](Main& m, Menu& g) {
         g.tapButton(m.menus.playbtn);
         // The loop sets the scale to 0.75 before the press, so finding 0.6 means that this press
         // started the connection.
         return m.connect_spinner_ii->scaleX == 0.6f;  // the spinner shows for the connection
       },
       {true, false, false, false, false, false, false}},
      {"selectserverbtn",
       [](Main& m, Menu& g) {
         // The state may have the list open already, so an open list counts as acting only if it
         // was shut before the press.
         bool was = m.menus.select_server_shown;
         g.tapButton(m.menus.selectserverbtn);
         return !was && m.menus.select_server_shown;
       },
       {true, false, false, false, false, true, false}},
      {"gamecenterbtn",
       [](Main&, Menu& g) {
         size_t before = g.host.openedUrls.size();
         g.tapButton(g.m->menus.gamecenterbtn);
         return g.host.openedUrls.size() > before;
       },
       {true, false, true, false, false, true, false}},
  };
  Menu g;
  Main& m = *g.m;
  m.is_android = true;  // a store to rate in
  for (const Row& row : rows) {
    for (int s = kNone; s <= kSkinChooser; ++s) {
      // back to the plain menu
      m.menus.settings_shown = m.menus.select_server_shown = m.menus.play_offline_shown = false;
      m.playing = m.choosing_skin = false;
      m.dead_mtm = -1;
      // An accepted press on play disables the menu buttons, and later rows would then be refused
      // for that reason instead of for their state.
      m.menus.setMenuButtons(true, true);
      m.connect_spinner_ii->setScale(0.75f);
      enter(m, State(s));
      EXPECT_EQ(row.act(m, g), row.acts[s]) << row.button << " in state " << names[s];
    }
  }
}

TEST(LoginScreen, PlayOnlineTakesTheMenuAwayThenConnects) {
  Menu g;
  Main& m = *g.m;
  m.menus.nick_tf->focus();
  // Called directly to look at what it disables. The buttons have to be enabled again below before
  // a real tap can reach play.
  m.menus.menuToGame();
  for (Button* b : {&m.menus.playbtn, &m.menus.offlinebtn, &m.menus.selectserverbtn, &m.menus.gamecenterbtn, &m.menus.skinbtn, &m.menus.settingsbtn,
                    &m.menus.sharebtn})
    EXPECT_TRUE(b->disabled) << b->name;
  EXPECT_TRUE(m.connect_spinner_ii->visible);
  EXPECT_FLOAT_EQ(m.connect_spinner_ii->scaleX, 0.6f);
  m.menus.setMenuButtons(true, true);
  g.tapButton(m.menus.playbtn);
  EXPECT_FALSE(m.menus.nick_tf->focused()) << "the keyboard goes away first";
}

TEST(LoginScreen, RateOpensTheStorePageOnPhonesAndNothingOnADesktop) {
  Menu g;
  // The default host is no phone, so the press is accepted but opens nothing.
  g.tapButton(g.m->menus.gamecenterbtn);
  EXPECT_TRUE(g.host.openedUrls.empty());
  g.m->is_android = true;
  g.tapButton(g.m->menus.gamecenterbtn);
  ASSERT_EQ(g.host.openedUrls.size(), 1u);
  // rfind with position 0 tests for a prefix, which leaves the id after it open.
  EXPECT_EQ(g.host.openedUrls[0].rfind("market://details?id=", 0), 0u);
  EXPECT_NE(g.host.openedUrls[0].find("&reviewId=0"), std::string::npos);
}

TEST(LoginScreen, PlayOfflineOpensTheDialogOnlyWhenARewardedVideoIsReady) {
  Menu g;
  Main& m = *g.m;
  int asked = 0;
  // The check answers within the call, so the press that asks can already see the video as ready
  // and open the dialog. A real answer may come later than the press.
  m.checkRewardedVideoAd = [&] {
    ++asked;
    m.isGotRewardedVideoAd = true;
  };
  int enabled = 0;
  m.menus.play_offline_dialog.enable = [&] { ++enabled; };
  // With the server list open the press has to stop before asking for a video, so the counter
  // stays at 0.
  m.menus.select_server_shown = true;
  g.tapButton(m.menus.offlinebtn);
  EXPECT_EQ(asked, 0) << "nothing happens while the server list is open";
  EXPECT_FALSE(m.menus.play_offline_shown);
  m.menus.select_server_shown = false;

  g.tapButton(m.menus.offlinebtn);
  EXPECT_EQ(asked, 1);
  EXPECT_TRUE(m.menus.play_offline_shown);
  EXPECT_EQ(enabled, 1);
  EXPECT_FALSE(m.playing);
  // The dialog is still shown, so its enable hook must not run a second time.
  g.tapButton(m.menus.offlinebtn);
  EXPECT_EQ(enabled, 1) << "already shown";
}

TEST(LoginScreen, PlayOfflineStartsTheSmallGameAtOnceWithoutAVideo) {
  Menu g;
  Main& m = *g.m;
  g.tapButton(m.menus.offlinebtn);
  EXPECT_TRUE(m.playing);
  EXPECT_TRUE(m.single_player);
  EXPECT_EQ(m.my_nick, "") << "the placeholder counts as no name";
  ASSERT_TRUE(m.snake);
  for (Button* b : {&m.menus.playbtn, &m.menus.offlinebtn, &m.menus.selectserverbtn, &m.menus.gamecenterbtn, &m.menus.skinbtn, &m.menus.settingsbtn})
    EXPECT_TRUE(b->disabled) << b->name;
  EXPECT_TRUE(m.connect_spinner_ii->visible);
  EXPECT_FLOAT_EQ(m.connect_spinner_ii->scaleX, 0.6f);

  // back in the menu, a typed name is the one played under
  m.resetGame();
  // -1 stands for no ending under way; any other time here could make the menu refuse the next
  // press.
  m.dead_mtm = -1;
  m.menus.setMenuButtons(true, true);
  // The tap takes the placeholder out of the field, so the typed text becomes the whole name.
  g.tap(kNickX, kNickY);
  g.host.onText("Sidewinder");
  g.tapButton(m.menus.offlinebtn);
  EXPECT_TRUE(m.playing);
  EXPECT_EQ(m.my_nick, "Sidewinder");
  EXPECT_FALSE(m.menus.nick_tf->focused());
}

TEST(NicknameField, TapTypeAndLeave) {
  Menu g;
  Main& m = *g.m;
  EXPECT_EQ(m.menus.nicknameText(), "Nickname");
  g.tap(kNickX, kNickY);
  ASSERT_TRUE(m.menus.nick_tf->focused());
  EXPECT_EQ(m.menus.nick_tf->text(), "");
  EXPECT_DOUBLE_EQ(m.menus.nick_tf->alpha(), 1);
  // The two bytes of the non-ASCII letter are dropped, leaving "Snke". "y!" makes it "Snkey!" and
  // Backspace takes the "!" off again.
  g.host.onText("Sn\xc3\xa4ke");
  g.host.onText("y!");
  g.host.onKey("Backspace");
  EXPECT_EQ(m.menus.nicknameText(), "Snkey");
  g.host.onKey("Return");
  EXPECT_FALSE(m.menus.nick_tf->focused());
  EXPECT_EQ(m.menus.nicknameText(), "Snkey");

  // tapping it and leaving it empty brings the half-transparent placeholder back
  g.tap(kNickX + 60, kNickY);
  // Five presses, one for each letter of "Snkey", leave the field empty.
  for (int i = 0; i < 5; ++i) g.host.onKey("Backspace");
  g.tap(kNickX, 400);  // elsewhere
  EXPECT_FALSE(m.menus.nick_tf->focused());
  EXPECT_EQ(m.menus.nick_tf->text(), "Nickname");
  EXPECT_DOUBLE_EQ(m.menus.nick_tf->alpha(), 0.5);
}

TEST(NicknameField, KeepsTwentyFourCharacters) {
  Menu g;
  Main& m = *g.m;
  g.tap(kNickX, kNickY);
  // Adding i moves the start of the literal, so the pieces are 30 characters long, then 29, down
  // to 1. The first already exceeds the limit by 6, and the later ones find the field full.
  for (int i = 0; i < 30; ++i) g.host.onText("abcdefghijklmnopqrstuvwxyz0123" + i);
  EXPECT_EQ(m.menus.nick_tf->text().size(), 24u);
  // text put in some other way is cut on the next frame while the menu shows
  m.menus.nick_tf->setText(std::string(30, 'q'));
  g.frame(16);
  EXPECT_EQ(m.menus.nick_tf->text(), std::string(24, 'q'));
  // jcfr at 1 means that the game fully covers the menu, and the trimming in the frame step is
  // skipped then.
  m.jcfr = 1;
  m.menus.nick_tf->setText(std::string(30, 'q'));
  g.frame(16);
  EXPECT_EQ(m.menus.nick_tf->text().size(), 30u) << "not while the game covers the menu";
}

TEST(NicknameField, OutOfReachWhileADialogIsFullyOpen) {
  Menu g;
  Main& m = *g.m;
  int opened = 0, disabled = 0;
  // The hooks count calls, to show that opened runs once at the end of the fade in and disable
  // once at the end of the fade out.
  m.menus.select_server_dialog.opened = [&] { ++opened; };
  m.menus.select_server_dialog.disable = [&] { ++disabled; };
  int banners_hidden = 0;
  m.hideBannerAd = [&] { ++banners_hidden; };
  g.tapButton(m.menus.selectserverbtn);
  g.frame(16);
  EXPECT_TRUE(m.select_server_layer->visible);
  EXPECT_EQ(banners_hidden, 1);
  EXPECT_NEAR(m.menus.ssra, 0.1, 1e-9);  // vfr 2 / 20
  // The field fades against the dialog: 1 - 0.1 = 0.9 after the first frame.
  EXPECT_NEAR(m.menus.nick_input_mc->alpha, 0.9, 1e-6);
  // Nine more steps of 0.1 would do; the tenth shows that the fade stops at 1 and that opened is
  // not called again.
  g.frames(10);
  EXPECT_EQ(m.menus.ssra, 1);
  EXPECT_EQ(opened, 1);
  EXPECT_FALSE(m.menus.inOverlay(m.menus.nick_input_mc));
  // The field is out of the overlay, so a tap on its old place must not give it the focus.
  g.tap(kNickX, kNickY);
  EXPECT_FALSE(m.menus.nick_tf->focused());

  // Setting the flag is enough to start the closing; the frames do the rest and clear both flags
  // at the end.
  m.menus.hiding_select_server = true;
  g.frame(16);
  EXPECT_TRUE(m.menus.inOverlay(m.menus.nick_input_mc)) << "it comes back as the dialog starts to close";
  g.frames(10);
  EXPECT_FALSE(m.select_server_layer->visible);
  EXPECT_FALSE(m.menus.select_server_shown);
  EXPECT_FALSE(m.menus.hiding_select_server);
  EXPECT_EQ(disabled, 1);
  EXPECT_NEAR(m.menus.nick_input_mc->alpha, 1, 1e-6);
  g.tap(kNickX, kNickY);
  EXPECT_TRUE(m.menus.nick_tf->focused());
}

TEST(NicknameField, LeavesTheOverlayOnceTheGameIsShownAndMayBeErased) {
  Menu g;
  Main& m = *g.m;
  m.menus.nick_tf->setText("rude");
  m.want_erase_nick_tf = true;
  // Only the flag is set, without a snake or a connection: the frame step alone runs the passage,
  // and the name is erased once the menu is out of sight.
  m.playing = true;  // a game starts: the passage runs
  g.frames(60);
  EXPECT_EQ(m.jcfr, 1);
  EXPECT_FALSE(m.login_layer->visible);
  EXPECT_FALSE(m.menus.inOverlay(m.menus.nick_input_mc));
  EXPECT_FALSE(m.want_erase_nick_tf);
  EXPECT_EQ(m.menus.nick_tf->text(), "");
}

}  // namespace
}  // namespace wrendal
