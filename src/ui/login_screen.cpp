// The login screen and main menu: background, logo, the two play buttons and the ring of side
// buttons, the connecting spinner, what each menu button does and when it refuses, and the common
// fade of the dialogs that open over the menu.
#include "base/log.h"
#include "net/net_client.h"
#include "render/interface_art_state.h"
#include "render/render_state.h"
#include "ui/menus.h"
#include "ui/select_server.h"

namespace wrendal {

namespace {

// Store pages for the rate button: build settings of a released game. An empty identifier means
// the game is not in that store, and the button then opens nothing there.
const std::string kAppStoreId = "";
const std::string kAndroidAppId = "io.wrendal.game";

}  // namespace

Menus::Menus(host::Host& stg_, World& world_, Input& input, NetClient& net_, const InterfaceArtState& art_,
             BitmapFont& font_, MenuHost& host_)
    : stg(stg_), world(world_), net(net_), art(art_), font(font_), host(host_), input_(input) {}

Menus::~Menus() {
  // the host outlives the menus in tests: no typing into a field that is gone
  stg.onText = nullptr;
  // the scene keeps the server-select layer; its probes end with the menus
  if (select_server) select_server->dropProbes();
}

void Menus::build(const MenuLayers& layers, double force_game_scale, bool squarish_screen) {
  layers_ = layers;
  squarish_screen_ = squarish_screen;
  buildTextFields(force_game_scale);
  buildLoginScreen(squarish_screen);
  // The skin chooser, the settings dialog and the dialogs of the server list and the offline start
  // build their layers' contents after the menu.
  buildDialogs();
  addToOverlay(nick_input_mc);
}

void Menus::buildLoginScreen(bool squarish_screen) {
  // picture sizes at the menu's raster scale, for the stand-ins
  const float side = float(0.7 * (squarish_screen ? 0.7 : 1)), play = float(0.7 * (squarish_screen ? 0.8 : 1));
  gpu::Container* login_layer = layers_.login;
  gpu::Image* logo_ii = layers_.logo;
  const InterfaceArtState& a = art;

  logo_ii->setTexture(artOf(a.logo_t, 600, 200));
  logo_ii->pivotX = logo_ii->texture.w / 2;
  logo_ii->pivotY = logo_ii->texture.h;

  makeImageBtn(playbtn, "playbtn", login_layer, artOf(a.playonline_t, 600 * play, 200 * play));
  makeImageBtn(offlinebtn, "offlinebtn", login_layer, artOf(a.playoffline_t, 600 * play, 200 * play));
  makeImageBtn(selectserverbtn, "selectserverbtn", login_layer, artOf(a.selectserver_t, 480 * side, 150 * side));
  makeImageBtn(gamecenterbtn, "gamecenterbtn", login_layer, artOf(a.gamecenter_t, 480 * side, 150 * side));
  makeImageBtn(skinbtn, "skinbtn", login_layer, artOf(a.changeskin_t, 480 * side, 150 * side));
  settingsbtn.touch_padding = 16;
  makeImageBtn(settingsbtn, "settingsbtn", login_layer, artOf(a.settings_t, 480 * side, 150 * side));
  playbtn.clicked = [this] { clickPlayOnline(); };
  offlinebtn.clicked = [this] { clickPlayOffline(); };
  selectserverbtn.clicked = [this] { clickSelectServer(); };
  gamecenterbtn.clicked = [this] { clickRate(); };

  sharebtn.name = "sharebtn";
  makeTextBtn(sharebtn, login_layer, "Share Score!", 0xFFFFFF, 18, 0x8156AC, 0x553871, 44, 27, -0.5);
  sharebtn.holder->y = 205;
  sharebtn.clicked = [this] { clickShare(); };
  setBtnVisible(sharebtn, false);
  disableBtn(sharebtn);

  savemsgbtn.name = "savemsgbtn";
  makeTextBtn(savemsgbtn, login_layer, "Save Message", 0xFFFFFF, 21, 0x76A1E0, 0x486591);
  savemsgbtn.holder->y = 150;
  savemsgbtn.clicked = [this] { clickSaveMessage(); };
  setBtnVisible(savemsgbtn, false);
  disableBtn(savemsgbtn);

  // While connecting there is always a way back; it sits where the death texts' buttons do.
  cancelbtn.name = "cancelbtn";
  makeTextBtn(cancelbtn, login_layer, "Cancel", 0xFFFFFF, 18, 0x9A8FB0, 0x5E5670, 44, 35);
  cancelbtn.holder->y = 140;
  cancelbtn.clicked = [this] { net.cancelConnect(); };
  setBtnVisible(cancelbtn, false);
  disableBtn(cancelbtn);

  auto notice = std::make_unique<gpu::QuadBatch>();
  notice->name = "notice_batch";
  notice_batch = login_layer->addChild(std::move(notice));

  auto spinner = std::make_unique<gpu::Image>(artOf(a.connect_spinner_t, 170, 170));
  spinner->name = "connect_spinner_ii";
  spinner->alignPivotCenter();
  spinner->y = 66;
  spinner->color = 0xBB80FF;
  spinner->setScale(0.75f);
  spinner->visible = false;
  connect_spinner_ = login_layer->addChild(std::move(spinner));
}

void Menus::clickPlayOnline() {
  releaseTextFocus();
  if (settings_shown || select_server_shown || play_offline_shown) return;
  const GameGates g = host.gates();
  if (g.playing || g.dead_mtm != -1 || playbtn.disabled) return;
  showNotice("");
  menuToGame();
  net.connect();
}

void Menus::clickPlayOffline() {
  const GameGates g = host.gates();
  if (settings_shown || g.choosing_skin || g.playing || select_server_shown) return;
  showNotice("");
  if (alwaysPlayOfflineSmall) {
    host.playOffline(2, &offlinebtn);
    return;
  }
  if (!host.rewardedVideoReady()) {
    host.playOffline(2, &offlinebtn);
  } else if (!play_offline_shown) {
    play_offline_shown = true;
    play_offline_dialog.enable();
  }
}

void Menus::clickSelectServer() {
  const GameGates g = host.gates();
  if (settings_shown || g.choosing_skin || g.playing || play_offline_shown) return;
  if (select_server_shown) return;
  select_server_shown = true;
  select_server_dialog.enable();
}

void Menus::clickRate() {
  const GameGates g = host.gates();
  if (settings_shown || g.choosing_skin || g.playing || play_offline_shown) return;
  std::string url = reviewUrl();
  // a desktop has no store to rate in
  if (!url.empty()) stg.openUrl(url);
}

std::string Menus::reviewUrl() const {
  // The game counts a desktop as iOS; only a real iOS runtime has the App Store.
  if (host.gates().has_app_store && !kAndroidAppId.empty())
    return "market://details?id=" + kAndroidAppId + "&reviewId=0";
  if (stg.versionString().rfind("IOS", 0) == 0 && !kAppStoreId.empty())
    return "itms-apps://itunes.apple.com/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=Purple+Software&id=" +
           kAppStoreId;
  return {};
}

void Menus::menuToGame() {
  for (Button* b : {&playbtn, &offlinebtn, &skinbtn, &selectserverbtn, &gamecenterbtn, &settingsbtn, &sharebtn})
    disableBtn(*b);
  if (extrabtn1) disableBtn(*extrabtn1);
  if (connect_spinner_) {
    connect_spinner_->visible = true;
    connect_spinner_->setScale(0.6f);
  }
}

void Menus::showNotice(const std::string& text) {
  notice = text;
  if (!notice_batch) return;
  notice_batch->clear();
  if (!text.empty())
    font.drawText(text, notice_batch, 0, 112, {.size = 15, .colour = 0xFFE9A8, .align = TextAlign::centre});
}

void Menus::showCancelConnect(bool shown) {
  setBtnVisible(cancelbtn, shown);
  if (shown) {
    setBtnAlpha(cancelbtn, 1);
    enableBtn(cancelbtn);
  } else {
    disableBtn(cancelbtn);
  }
}

bool Menus::offlineStartBlocked() const { return settings_shown || select_server_shown; }

void Menus::setMenuButtons(bool visible, bool enabled) {
  for (Button* b : {&playbtn, &offlinebtn, &skinbtn, &selectserverbtn, &gamecenterbtn, &settingsbtn}) {
    setBtnVisible(*b, visible);
    if (enabled) enableBtn(*b);
    else disableBtn(*b);
  }
  if (extrabtn1) {
    setBtnVisible(*extrabtn1, visible);
    if (enabled) enableBtn(*extrabtn1);
    else disableBtn(*extrabtn1);
  }
}

void Menus::setMenuButtonsAlpha(double a) {
  for (Button* b : {&playbtn, &offlinebtn, &skinbtn, &selectserverbtn, &gamecenterbtn, &settingsbtn})
    setBtnAlpha(*b, a);
  if (extrabtn1) setBtnAlpha(*extrabtn1, a);
}

void Menus::stepDialogFades(const Frame& f) {
  fadeDialog(settings_shown, hiding_settings, stgsa, layers_.settings, settings_dialog, f.units);
  // the banner advert would sit over the server list
  if (select_server_shown && !hiding_select_server && ssra == 0) host.hideBannerAd();
  fadeDialog(select_server_shown, hiding_select_server, ssra, layers_.select_server, select_server_dialog, f.units);
  fadeDialog(play_offline_shown, hiding_play_offline, pora, layers_.play_offline, play_offline_dialog, f.units);
}

bool Menus::backOut() {
  if (settings_shown && !hiding_settings) {
    clickSettingsOk();
    return true;
  }
  if (select_server_shown && !hiding_select_server) {
    if (select_server) select_server->clickClose();
    return true;
  }
  if (play_offline_shown && !hiding_play_offline) {
    hiding_play_offline = true;  // the dialog's fade puts its buttons away
    return true;
  }
  if (host.gates().choosing_skin && !ending_skin) {
    clickSkinOk();  // the chooser's only way out keeps the skin shown
    return true;
  }
  return false;
}

void Menus::fadeDialog(bool& shown, bool& hiding, double& fade, gpu::Container* layer, DialogHooks& hooks, double vfr) {
  if (shown && !hiding && fade < 1) {
    if (fade == 0) {
      if (layer) {
        layer->alpha = 0;
        layer->visible = true;
      }
      hooks.enable();
    }
    fade += vfr / 20;
    if (fade >= 1) {
      fade = 1;
      removeFromOverlay(nick_input_mc);
      hooks.opened();
    }
  } else if (hiding) {
    if (fade == 1) addToOverlay(nick_input_mc);
    fade -= vfr / 20;
    if (fade <= 0) {
      fade = 0;
      if (layer) layer->visible = false;
      shown = hiding = false;
      hooks.disable();
    }
  } else {
    return;
  }
  if (layer) layer->alpha = float(fade);
  if (nick_input_mc) nick_input_mc->alpha = float(1 - fade);
}

}  // namespace wrendal
