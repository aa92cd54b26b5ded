// The game's side of Menus: the layers and layout it is given, the gates it reads, the frame's
// steps it takes part in, and what its requests do to the game (an offline game, the skin
// chooser's preview, the settings kept, adverts and sharing).
#include <string>

#include "shell/main.h"

namespace wrendal {

// ----- what the menus ask of the game

GameGates Main::MenusBridge::gates() const {
  GameGates g;
  g.playing = m.playing;
  g.single_player = m.single_player;
  g.choosing_skin = m.choosing_skin;
  g.dead_mtm = m.dead_mtm;
  g.jcfr = m.jcfr;
  g.final_score = m.final_score;
  g.control_mode = m.control_mode;
  g.has_app_store = m.is_android || m.is_kindle;
  return g;
}

void Main::MenusBridge::playOffline(int parts, Button* from) { m.playOffline(parts, from); }

bool Main::MenusBridge::rewardedVideoReady() {
  m.checkRewardedVideoAd();
  return m.isGotRewardedVideoAd;
}

void Main::MenusBridge::showRewardedVideo() { m.showRewardedVideoAd(); }
void Main::MenusBridge::hideBannerAd() { m.hideBannerAd(); }
void Main::MenusBridge::share(const std::string& subject, const std::string& text) { m.share(subject, text); }

void Main::MenusBridge::controlModeChosen(int mode) {
  m.control_mode = mode;
  m.setSo("control_mode", std::to_string(mode));
}

void Main::MenusBridge::skinChosen(int skin) { m.setSo("snakercv", std::to_string(skin)); }

std::optional<int> Main::MenusBridge::storedSkin() {
  long long stored = 0;
  if (m.storedNumber("snakercv", stored) && stored >= -2147483647 && stored <= 2147483647) return int(stored);
  return std::nullopt;
}

void Main::MenusBridge::clearWorld() { m.resetGame(); }

void Main::MenusBridge::showSkinPreview() {
  m.choosing_skin = true;
  if (m.stats_layer) m.stats_layer->visible = false;
  // a "game" with no socket, so the frame loop plays the passage to it
  m.connected = true;
  m.playing = true;
  // none of the in-game controls
  for (gpu::Image* ii : {m.joystick_ii, m.joystick_bg_ii, m.boost_ii, m.flippa_ii})
    if (ii) ii->visible = false;
  m.showGame();
  if (m.minimap_ii) m.minimap_ii->visible = false;
  if (m.myloc_ii) m.myloc_ii->visible = false;
}

void Main::MenusBridge::leaveSkinPreview() {
  m.connected = false;
  m.playing = false;
  m.dead_mtm = m.stg.nowMs() - 5000;  // the passage back waits 1600 ms after dead_mtm: none
}

void Main::MenusBridge::skinChooserClosed() {
  m.choosing_skin = false;
  if (m.stats_layer) m.stats_layer->visible = true;
  m.resetGame();
}

void Main::MenusBridge::menusChanged() { m.resize(); }

// ----- the menus in the game

void Main::buildMenus() {
  giveMenuPicture();
  MenuLayers layers;
  layers.root = starfield;
  layers.login = login_layer;
  layers.logo = logo_ii;
  layers.final_text = final_text_batch;
  layers.skin = skin_layer;
  layers.settings = settings_layer;
  layers.select_server = select_server_layer;
  layers.play_offline = play_offline_layer;
  menus.build(layers, force_game_scale, squarish_screen);
  connect_spinner_ii = menus.connectSpinner();
  // a watched video starts the big offline game
  rewardedVideoAdShown = [this] { menus.rewardedVideoShown(); };
}

MenuLayout Main::menuLayout() const {
  MenuLayout l;
  l.force_game_scale = force_game_scale;
  l.ww = ww;
  l.hh = hh;
  l.menu_scale = menu_scale;
  l.menu_ww = menu_ww;
  l.menu_hh = menu_hh;
  l.menu_ww2 = menu_ww2;
  l.menu_passage_scale = menu_passage_scale;
  return l;
}

void Main::layoutMenus() { menus.layout(menuLayout()); }
void Main::layoutGameMenus() { menus.layoutAfterBuild(menuLayout()); }

void Main::fitMenuArt() { menus.fitArt(); }

void Main::stepInterfaceFades() {
  const Frame f = frame();
  menus.stepExtraButtonFade(f);
  animateControls();
  menus.stepSkinChooserFade(f);
  menus.stepDialogFades(f);
}

void Main::gameFullyShown() {
  menus.gameFullyShown(want_erase_nick_tf);
  want_erase_nick_tf = false;
}

void Main::showDeathScreen(const std::string& first_line, const std::string& second_line, bool victory) {
  menus.showDeathScreen(first_line, second_line);
  // the caller has set dead_mtm and want_ad
  endingScreens(victory);
}

void Main::endingSetUp(bool victory) {
  // the death pause starts now
  dead_mtm = stg.nowMs();
  if (dead_mtm == -1) dead_mtm = -2;  // -1 means "no ending"
  want_ad = true;
  endingScreens(victory);
}

void Main::endingScreens(bool victory) {
  // the menu is back: an online game's socket closes once the death pause is over
  if (menus.endingScreens(victory) && !single_player) want_close_socket = true;
}

void Main::loadedExtraButton(const host::DecodedPicture& picture) { menus.loadedExtraButton(picture); }

}  // namespace wrendal
