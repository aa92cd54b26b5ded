// The login screen and main menu: background, logo, the two play buttons and the ring of side
// buttons, the connecting spinner, what each menu button does and when it refuses, and the common
// fade of the dialogs that open over the menu.
#include "base/log.h"
#include "shell/main.h"

namespace wrendal {

namespace {

// Store pages for the rate button: build settings of a released game. An empty identifier means
// the game is not in that store, and the button then opens nothing there.
const std::string kAppStoreId = "";
const std::string kAndroidAppId = "io.wrendal.game";

}  // namespace

void Main::buildMenus() {
  buildTextFields();
  buildLoginScreen();
  // The skin chooser, the settings dialog and the dialogs of the server list and the offline start
  // build their layers' contents after the menu.
  buildDialogs();
  addToOverlay(nick_input_mc);
}

void Main::buildLoginScreen() {
  // picture sizes at the menu's raster scale, for the stand-ins
  const float side = float(0.7 * (squarish_screen ? 0.7 : 1)), play = float(0.7 * (squarish_screen ? 0.8 : 1));

  giveMenuPicture();
  logo_ii->setTexture(artOf(logo_t, 600, 200));
  logo_ii->pivotX = logo_ii->texture.w / 2;
  logo_ii->pivotY = logo_ii->texture.h;

  makeImageBtn(playbtn, "playbtn", login_layer, artOf(playonline_t, 600 * play, 200 * play));
  makeImageBtn(offlinebtn, "offlinebtn", login_layer, artOf(playoffline_t, 600 * play, 200 * play));
  makeImageBtn(selectserverbtn, "selectserverbtn", login_layer, artOf(selectserver_t, 480 * side, 150 * side));
  makeImageBtn(gamecenterbtn, "gamecenterbtn", login_layer, artOf(gamecenter_t, 480 * side, 150 * side));
  makeImageBtn(skinbtn, "skinbtn", login_layer, artOf(changeskin_t, 480 * side, 150 * side));
  settingsbtn.touch_padding = 16;
  makeImageBtn(settingsbtn, "settingsbtn", login_layer, artOf(settings_t, 480 * side, 150 * side));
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
  cancelbtn.clicked = [this] { cancelConnect(); };
  setBtnVisible(cancelbtn, false);
  disableBtn(cancelbtn);

  auto notice = std::make_unique<gpu::QuadBatch>();
  notice->name = "notice_batch";
  notice_batch = login_layer->addChild(std::move(notice));

  auto spinner = std::make_unique<gpu::Image>(artOf(connect_spinner_t, 170, 170));
  spinner->name = "connect_spinner_ii";
  spinner->alignPivotCenter();
  spinner->y = 66;
  spinner->color = 0xBB80FF;
  spinner->setScale(0.75f);
  spinner->visible = false;
  connect_spinner_ii = login_layer->addChild(std::move(spinner));
}

void Main::clickPlayOnline() {
  releaseTextFocus();
  if (settings_shown || select_server_shown || play_offline_shown) return;
  if (playing || dead_mtm != -1 || playbtn.disabled) return;
  showNotice("");
  menuToGame();
  connect();
}

void Main::clickPlayOffline() {
  if (settings_shown || choosing_skin || playing || select_server_shown) return;
  showNotice("");
  if (alwaysPlayOfflineSmall) {
    playOffline(2, &offlinebtn);
    return;
  }
  checkRewardedVideoAd();
  if (!isGotRewardedVideoAd) {
    playOffline(2, &offlinebtn);
  } else if (!play_offline_shown) {
    play_offline_shown = true;
    play_offline_dialog.enable();
  }
}

void Main::clickSelectServer() {
  if (settings_shown || choosing_skin || playing || play_offline_shown) return;
  if (select_server_shown) return;
  select_server_shown = true;
  select_server_dialog.enable();
}

void Main::clickRate() {
  if (settings_shown || choosing_skin || playing || play_offline_shown) return;
  std::string url = reviewUrl();
  // a desktop has no store to rate in
  if (!url.empty()) stg.openUrl(url);
}

std::string Main::reviewUrl() const {
  // Main counts a desktop as iOS; only a real iOS runtime has the App Store.
  if ((is_android || is_kindle) && !kAndroidAppId.empty())
    return "market://details?id=" + kAndroidAppId + "&reviewId=0";
  if (stg.versionString().rfind("IOS", 0) == 0 && !kAppStoreId.empty())
    return "itms-apps://itunes.apple.com/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=Purple+Software&id=" +
           kAppStoreId;
  return {};
}

void Main::menuToGame() {
  for (Button* b : {&playbtn, &offlinebtn, &skinbtn, &selectserverbtn, &gamecenterbtn, &settingsbtn, &sharebtn})
    disableBtn(*b);
  if (extrabtn1) disableBtn(*extrabtn1);
  if (connect_spinner_ii) {
    connect_spinner_ii->visible = true;
    connect_spinner_ii->setScale(0.6f);
  }
}

void Main::showNotice(const std::string& text) {
  notice = text;
  if (!notice_batch) return;
  notice_batch->clear();
  if (!text.empty()) drawText(text, notice_batch, 0, 112, {.size = 15, .colour = 0xFFE9A8, .align = TextAlign::centre});
}

void Main::showCancelConnect(bool shown) {
  setBtnVisible(cancelbtn, shown);
  if (shown) {
    setBtnAlpha(cancelbtn, 1);
    enableBtn(cancelbtn);
  } else {
    disableBtn(cancelbtn);
  }
}

bool Main::offlineStartBlocked() { return settings_shown || select_server_shown; }

void Main::setMenuButtons(bool visible, bool enabled) {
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

void Main::setMenuButtonsAlpha(double a) {
  for (Button* b : {&playbtn, &offlinebtn, &skinbtn, &selectserverbtn, &gamecenterbtn, &settingsbtn})
    setBtnAlpha(*b, a);
  if (extrabtn1) setBtnAlpha(*extrabtn1, a);
}

void Main::stepInterfaceFades() {
  stepExtraButtonFade();
  animateControls();
  stepSkinChooserFade();
  stepDialogFades();
}

void Main::stepDialogFades() {
  fadeDialog(settings_shown, hiding_settings, stgsa, settings_layer, settings_dialog);
  // the banner advert would sit over the server list
  if (select_server_shown && !hiding_select_server && ssra == 0) hideBannerAd();
  fadeDialog(select_server_shown, hiding_select_server, ssra, select_server_layer, select_server_dialog);
  fadeDialog(play_offline_shown, hiding_play_offline, pora, play_offline_layer, play_offline_dialog);
}

void Main::fadeDialog(bool& shown, bool& hiding, double& fade, gpu::Container* layer, DialogHooks& hooks) {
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
