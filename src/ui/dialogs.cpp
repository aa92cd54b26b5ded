// The dialogs over the main menu, built once after the login screen and placed by resize: the
// skin chooser's buttons, the settings dialog, the server-select dialog and the play-offline
// dialog. Each lives in its own layer of the scene (shell/layout.cpp) and starts hidden.
#include "host/http.h"
#include "ui/menus.h"
#include "ui/play_offline_dialog.h"
#include "ui/select_server.h"

namespace wrendal {

namespace {

float heightOf(const Button& b) {
  return b.ii && b.ii->kind == gpu::DisplayObject::Kind::Image ? static_cast<gpu::Image*>(b.ii)->height() : 0;
}

}  // namespace

void Menus::buildDialogs() {
  buildSkinChooser();
  buildSettingsDialog();
  buildSelectServerDialog();
  buildPlayOfflineDialog();
  if (auto waiting = std::move(extrabtn_waiting)) loadedExtraButton(*waiting);
}

void Menus::layoutDialogs(const MenuLayout& l) {
  // the menu's size (the screen's, or the 4:3 one a narrow screen scales down from)
  const double mww = l.menu_ww, mhh = l.menu_hh;
  // 7. the dialogs' backgrounds cover the screen with 320 units to spare on every side
  for (gpu::Image* bg : {sbg_ii, select_server ? select_server->ssbg_ii : nullptr, pobg_ii}) {
    if (!bg || bg->texture.w <= 0 || bg->texture.h <= 0) continue;
    bg->opaque = true;  // a plain opaque panel: an open dialog hides the menu under it
    bg->setPosition(float(-mww / 2 - 320), float(-mhh / 2 - 320));
    bg->scaleX = float((mww + 640) / bg->texture.w);
    bg->scaleY = float((mhh + 640) / bg->texture.h);
  }
  // 8. server select
  if (SelectServer* ss = select_server) {
    if (ss->prevserverbtn.ii)
      ss->prevserverbtn.ii->setPosition(float(-mww / 2 + 100), -heightOf(ss->prevserverbtn) / 2);
    if (ss->nextserverbtn.ii)
      ss->nextserverbtn.ii->setPosition(float(mww / 2 - 100), -heightOf(ss->nextserverbtn) / 2);
    if (ss->selectserversokbtn.holder) ss->selectserversokbtn.holder->setPosition(float(mww / 2 - 250), 200);
    if (ss->selectserversrefreshbtn.holder) ss->selectserversrefreshbtn.holder->setPosition(float(mww / 2 - 120), 200);
    if (ss->selectserversclosebtn.holder) ss->selectserversclosebtn.holder->setPosition(float(mww / 2 - 40), -205);
    ss->orderButtons(mww, mhh);
  }
  // 9. play offline
  if (play_offline) play_offline->layout();
  // 10. skin chooser and the settings' OK
  if (prevskinbtn.ii) prevskinbtn.ii->setPosition(float(-mww / 2 + 146), -heightOf(prevskinbtn) / 2);
  if (nextskinbtn.ii) nextskinbtn.ii->setPosition(float(mww / 2 - 146), -heightOf(nextskinbtn) / 2);
  if (skinokbtn.holder) skinokbtn.holder->y = 150;
  if (settingsokbtn.holder) settingsokbtn.holder->y = 150;
}

}  // namespace wrendal
