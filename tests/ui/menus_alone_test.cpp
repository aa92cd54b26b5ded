// Menus on their own, with no game around them: a host that records what the menus ask of it and
// answers the gates the test sets, a World, Input, font and NetClient of their own (its events
// only recorded), and bare layers.
#include "ui/menus.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "input/input.h"
#include "net/net_client.h"
#include "render/interface_art_state.h"
#include "ui/play_offline_dialog.h"
#include "ui/select_server.h"
#include "world/world.h"
#include "../net/net_client_fixture.h"

namespace wrendal::testing {
namespace {

// Records each request by name; the skin preview and the control mode change the gates as the
// game would.
struct RecordingHost final : MenuHost {
  // The tests write this directly. gates() hands out a copy, so a change counts from the next time
  // the menus ask.
  GameGates g;
  bool video_ready = false;
  // Empty means that no skin has been stored yet.
  std::optional<int> stored_skin;
  std::vector<std::string> asked;

  GameGates gates() const override { return g; }
  // The starting button is recorded by name, or as "-" when there is none, so a test can tell
  // which press led to the game.
  void playOffline(int parts, Button* from) override {
    asked.push_back("playOffline " + std::to_string(parts) + " " + (from ? from->name : "-"));
  }
  bool rewardedVideoReady() override { return video_ready; }
  void showRewardedVideo() override { asked.push_back("showRewardedVideo"); }
  // Left out of the record, so the exact lists the tests compare say nothing about banners.
  void hideBannerAd() override {}
  void share(const std::string& subject, const std::string& text) override {
    asked.push_back("share " + subject + "|" + text);
  }
  // The mode goes into the gates as well, because the menus read the current mode from there when
  // they show which one is picked.
  void controlModeChosen(int mode) override {
    g.control_mode = mode;
    asked.push_back("controlModeChosen " + std::to_string(mode));
  }
  void skinChosen(int skin) override { asked.push_back("skinChosen " + std::to_string(skin)); }
  std::optional<int> storedSkin() override { return stored_skin; }
  void clearWorld() override { asked.push_back("clearWorld"); }
  void showSkinPreview() override {
    // Both flags go up together, but they come down apart: leaving the preview clears playing, and
    // choosing_skin stays set until the chooser has closed.
    g.choosing_skin = g.playing = true;
    asked.push_back("showSkinPreview");
  }
  void leaveSkinPreview() override {
    g.playing = false;
    asked.push_back("leaveSkinPreview");
  }
  void skinChooserClosed() override {
    g.choosing_skin = false;
    asked.push_back("skinChooserClosed");
  }
  void menusChanged() override { asked.push_back("menusChanged"); }
};

// The parent takes ownership and the returned pointer is borrowed, valid for as long as the child
// stays in the tree.
template <class T>
T* add(gpu::Container* parent, std::unique_ptr<T> child) {
  return parent->addChild(std::move(child));
}

// Builds fresh menus for each test, over bare layers and without a game. Presses go in through the
// buttons' clicked(), and requests come out in the recorder. No frames run by themselves, so a
// fade moves only when a test calls fades().
class MenusAlone : public ::testing::Test {
 protected:
  MenusAlone() {
    MenuLayers l;
    l.root = root.get();
    l.login = add(root.get(), std::make_unique<gpu::Container>());
    l.logo = add(l.login, std::make_unique<gpu::Image>());
    l.final_text = add(l.login, std::make_unique<gpu::QuadBatch>());
    l.skin = add(root.get(), std::make_unique<gpu::Container>());
    l.skin->visible = false;
    l.settings = add(root.get(), std::make_unique<gpu::Container>());
    l.settings->visible = false;
    // The two dialogs are given to the menus as well as to the layers, and both are in place
    // before build() runs.
    l.select_server = menus.select_server = add(root.get(), std::make_unique<SelectServer>(menus));
    l.play_offline = menus.play_offline = add(root.get(), std::make_unique<PlayOffline>(menus));
    layers = l;
    menus.build(l, 1, false);
    net.web_host_url = "http://127.0.0.1:1";  // nothing may reach a web host someone else runs
  }
  // Frames of `units` each until the fades settle.
  void fades(int frames = 30, double units = 4) {
    // The second value is the number of units the frame lasts. The default of 30 frames of 4 gives
    // 120 units; a dialog that fades by units / 20 needs 5 of those frames.
    const Frame f{0, units, 0, 0};
    for (int i = 0; i < frames; ++i) {
      menus.stepSkinChooserFade(f);
      menus.stepDialogFades(f);
      menus.stepVictoryHide(f);
    }
  }
  // Empties the record as it returns it, so a comparison covers just the requests made since the
  // last call, and an empty list proves that nothing was asked in between.
  std::vector<std::string> taken() { return std::exchange(recorder.asked, {}); }

  using Asked = std::vector<std::string>;
  // The order of these members matters: C++ constructs them from top to bottom and destroys them
  // in reverse, and the net client and the menus hold on to objects declared above them.
  host::HeadlessHost device{640, 480};
  World world{device.random()};
  Input input;
  FilterState filter;
  nettest::RecordingEvents net_events;
  NetClient net{device, world, net_events, filter};
  InterfaceArtState art;  // no pictures: every button is a stand-in of its size
  BitmapFont font;        // no glyph pictures either: the texts are measured and placed, and draw nothing
  RecordingHost recorder;
  std::unique_ptr<gpu::Container> root = std::make_unique<gpu::Container>();  // outlives the menus, as a scene does
  Menus menus{device, world, input, net, art, font, recorder};
  // Borrowed pointers into the tree under root, kept so that tests can look at a layer's
  // visibility.
  MenuLayers layers;
};

TEST_F(MenusAlone, PlayOnlinePutsTheMenuAwayAndConnectsOnce) {
  recorder.g.playing = true;
  menus.playbtn.clicked();
  // Resets the gates, so that the second refusal comes from the ending alone and not from the game
  // set above.
  recorder.g = {};
  recorder.g.dead_mtm = 500;  // the ending still runs
  menus.playbtn.clicked();
  EXPECT_FALSE(net.connectUnderWay()) << "no connect from a game or its ending";

  recorder.g = {};
  menus.playbtn.clicked();
  // The connect counts as under way while it waits for the list, and the menu is already put away
  // at this point.
  EXPECT_TRUE(net.waiting_for_sos) << "no server list yet: the connect waits for one";
  EXPECT_TRUE(menus.playbtn.disabled);
  EXPECT_TRUE(menus.offlinebtn.disabled);
  ASSERT_TRUE(menus.connectSpinner());
  EXPECT_TRUE(menus.connectSpinner()->visible);

  menus.onTextKey("Escape");
  EXPECT_FALSE(net.connectUnderWay()) << "Esc ends the attempt";
  EXPECT_EQ(net_events.calls.back(), "abandoned: ");
  // Connecting and giving up go through the net client, so the menu's host has been asked for
  // nothing.
  EXPECT_EQ(taken(), Asked{});
}

TEST_F(MenusAlone, PlayOfflineStartsAtOnceOrOffersTheVideoDialog) {
  menus.offlinebtn.clicked();
  // The small start has 2 body parts, against 100 for the one earned by the video.
  EXPECT_EQ(taken(), Asked{"playOffline 2 offlinebtn"}) << "no video ready: the small start";

  recorder.video_ready = true;
  menus.offlinebtn.clicked();
  fades();
  // Opening the dialog asks the host for nothing; the game has to wait for the choice made in it.
  EXPECT_EQ(taken(), Asked{});
  EXPECT_TRUE(layers.play_offline->visible);
  EXPECT_FALSE(menus.bigSnakebtn.disabled);
  menus.bigSnakebtn.clicked();
  EXPECT_EQ(taken(), Asked{"showRewardedVideo"});
  // Stands in for the host reporting that the video was watched to the end. The press before it
  // only asks for the video and must not start a game.
  menus.rewardedVideoShown();
  EXPECT_EQ(taken(), Asked{"playOffline 100 bigSnakebtn"}) << "the watched video earns the big start";
  fades();
  EXPECT_FALSE(layers.play_offline->visible);
  EXPECT_TRUE(menus.bigSnakebtn.disabled);
  // The dialog being open is what entitles a finished video to its reward, so a late or repeated
  // report has no effect.
  menus.rewardedVideoShown();
  EXPECT_EQ(taken(), Asked{}) << "a video ending after the dialog closed earns nothing";
}

TEST_F(MenusAlone, SettingsKeepThePickedModeAndBackOutCloses) {
  EXPECT_FALSE(menus.backOut()) << "nothing open";
  // A pick is accepted only with the dialog open, so this must neither reach the host nor change
  // the mode.
  menus.pickControlMode(3);
  EXPECT_EQ(taken(), Asked{}) << "no pick while the dialog is shut";

  menus.settingsbtn.clicked();
  fades();
  EXPECT_TRUE(layers.settings->visible);
  menus.sfjbtn.clicked();
  EXPECT_EQ(taken(), Asked{"controlModeChosen 3"});
  // The picked mode's picture is opaque and the other one is dimmed to 0.3.
  EXPECT_FLOAT_EQ(menus.sfj_ii->alpha, 1);
  EXPECT_FLOAT_EQ(menus.sfa_ii->alpha, 0.3f);

  // The result tells whether there was something to close, so the caller knows if the key or
  // gesture has been used up.
  EXPECT_TRUE(menus.backOut());
  fades();
  EXPECT_FALSE(layers.settings->visible);
  EXPECT_TRUE(menus.sfjbtn.disabled);
  // A second call after the fade has ended finds nothing open and returns false again.
  EXPECT_FALSE(menus.backOut());
}

TEST_F(MenusAlone, SkinChooserPreviewsTheStoredSkinAndKeepsThePick) {
  recorder.stored_skin = 5;
  menus.skinbtn.clicked();
  // The old world has to be cleared before the preview begins, or its snakes would still be there
  // beside the one on show.
  EXPECT_EQ(taken(), (Asked{"clearWorld", "showSkinPreview"}));
  ASSERT_TRUE(world.snake);
  EXPECT_EQ(world.snake->rcv, 5);
  EXPECT_EQ(world.snake->pts.size(), 22u);
  EXPECT_DOUBLE_EQ(world.view_xx, world.gameRadius / 2 - 105) << "the view just behind the head";
  fades();
  EXPECT_TRUE(layers.skin->visible);

  // the arrows wrap at both ends
  world.setSkin(*world.snake, world.max_skin_cv);
  menus.nextskinbtn.clicked();
  // One past the last skin is 0, and the step back from 0 lands on the last one again.
  EXPECT_EQ(world.snake->rcv, 0);
  menus.prevskinbtn.clicked();
  EXPECT_EQ(world.snake->rcv, world.max_skin_cv);

  menus.skinokbtn.clicked();
  menus.skinokbtn.clicked();  // once only
  // Two presses, but one choice stored: the first starts the closing and the second finds it under
  // way.
  EXPECT_EQ(taken(), (Asked{"skinChosen " + std::to_string(world.max_skin_cv), "leaveSkinPreview"}));
  fades();
  // The host hears that the chooser has closed only after the fade, so choosing_skin keeps the
  // menu's other buttons refusing until then.
  EXPECT_EQ(taken(), Asked{"skinChooserClosed"});
  EXPECT_FALSE(layers.skin->visible);
  EXPECT_TRUE(menus.skinokbtn.disabled);
}

TEST_F(MenusAlone, EndingScreensAndTheVictoryFieldsWayBack) {
  // The result tells the caller which screen it got: true for the menu, false for the victory
  // field.
  EXPECT_TRUE(menus.endingScreens(false)) << "the menu is back";
  EXPECT_FALSE(menus.playbtn.disabled);
  EXPECT_FALSE(Menus::btnView(menus.savemsgbtn)->visible);

  EXPECT_FALSE(menus.endingScreens(true)) << "the champion's field, not the menu";
  EXPECT_TRUE(menus.playbtn.disabled);
  EXPECT_FALSE(menus.savemsgbtn.disabled);
  EXPECT_TRUE(menus.inOverlay(menus.victory_input_mc));

  menus.victoryMessageDone();
  EXPECT_TRUE(menus.savemsgbtn.disabled);
  // Twice the usual frames, since two fades follow each other: the field goes out first, and the
  // menu comes in after it.
  fades(60);
  EXPECT_EQ(menus.want_hide_victory, 0);
  EXPECT_FALSE(menus.playbtn.disabled);
  EXPECT_TRUE(menus.inOverlay(menus.nick_input_mc));
  EXPECT_FALSE(menus.inOverlay(menus.victory_input_mc));

  menus.has_generic_share = true;
  menus.enableBtn(menus.sharebtn);
  // The shared text takes the length from the gates, so this number has to turn up in it.
  recorder.g.final_score = 123;
  menus.clickShare();
  // The record was not emptied earlier in this test, so a single entry also shows that the ending
  // screens and the fades asked the host for nothing.
  ASSERT_EQ(recorder.asked.size(), 1u);
  EXPECT_NE(recorder.asked[0].find("a length of 123!"), std::string::npos) << recorder.asked[0];
}

}  // namespace
}  // namespace wrendal::testing
