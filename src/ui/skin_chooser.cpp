// The skin chooser. It borrows the game itself as its preview: a short snake lies still in an
// empty world with a wave running along its body, the menu-to-game passage brings it into view,
// and two arrows step through the skins. OK stores the skin under "snakercv" and plays the passage
// back to the menu; there is no cancel.
#include <algorithm>
#include <cmath>
#include <string>

#include "render/render_state.h"
#include "shell/main.h"
#include "world/entities.h"

namespace wrendal {

namespace {

constexpr int kPreviewPoints = 22;  // body points, 10 units apart

}  // namespace

void Main::buildSkinChooser() {
  if (!skin_layer) return;
  const gpu::SubTexture arrow = artOf(next_t, 128, 128);
  makeImageBtn(prevskinbtn, "prevskinbtn", skin_layer, arrow, 1);
  prevskinbtn.ii->scaleX = -1;  // the same arrow, pointing left
  makeImageBtn(nextskinbtn, "nextskinbtn", skin_layer, arrow, 1);
  prevskinbtn.clicked = [this] { stepSkin(-1); };
  nextskinbtn.clicked = [this] { stepSkin(1); };

  skinokbtn.name = "skinokbtn";
  makeTextBtn(skinokbtn, skin_layer, " OK ");
  skinokbtn.holder->y = 150;
  skinokbtn.clicked = [this] { clickSkinOk(); };
  for (Button* b : {&prevskinbtn, &nextskinbtn, &skinokbtn}) disableBtn(*b);

  skinbtn.clicked = [this] { clickChangeSkin(); };
}

void Main::clickChangeSkin() {
  if (want_hide_victory != 0 || settings_shown || select_server_shown || play_offline_shown) return;
  if (playing || dead_mtm != -1 || choosing_skin) return;
  // an empty world, no HUD
  resetGame();
  choosing_skin = true;
  if (stats_layer) stats_layer->visible = false;
  // a growth curve for the preview when no game has set one
  if (mscps == 0) setMscps(300);
  // a straight body along +x, tail tip first, ending 10 units behind the head
  const double R = gameRadius;
  PointList pts;
  for (int k = kPreviewPoints; k >= 1; --k) {
    auto p = takePoint(R / 2 - 10 * k, R / 2);
    p->pid = kPreviewPoints - k;
    p->ebx = 10;
    p->eby = 0;
    pts.push_back(std::move(p));
  }
  // the stored skin, else 38
  long long stored = 0;
  const int skin = storedNumber("snakercv", stored) && stored >= -2147483647 && stored <= 2147483647 ? int(stored)
                                                                                                      : 38;
  // the preview snake, with the view just behind its head
  auto o = newSnake(1, R / 2, R / 2, skin, 0, std::move(pts));
  o->cpid = int(o->pts.size());
  view_xx = lvx = R / 2 - 105;
  view_yy = lvy = R / 2;
  // the own snake, lying still, eyes forward
  snake = o;
  o->nick = "";
  o->eang = o->wang = o->ang;
  o->sp = 4.8;
  o->spang = std::min(1.0, o->sp / spangdv);
  o->sc = o->sc13 = o->scang = 1;
  o->normal_speed = o->ssp = normalSpeed1 + normalSpeed2 * o->sc;
  o->fsp = o->ssp + 0.1;
  o->lsz = 29;
  o->wsep = std::max(bsep * o->sc, 4.5 / gsc);
  o->sep = o->wsep;
  snl(*o);
  o->alive_amt = 1;
  o->rex = 1.66;
  // a "game" with no socket, so the frame loop plays the passage to it
  connected = true;
  playing = true;
  // none of the in-game controls
  for (gpu::Image* ii : {joystick_ii, joystick_bg_ii, boost_ii, flippa_ii})
    if (ii) ii->visible = false;
  showGame();
  if (minimap_ii) minimap_ii->visible = false;
  if (myloc_ii) myloc_ii->visible = false;
}

void Main::stepSkin(int by) {
  if (!choosing_skin || !playing || !snake) return;
  int skin = snake->rcv + by;
  if (skin < 0) skin = max_skin_cv;
  if (skin > max_skin_cv) skin = 0;
  setSkin(*snake, skin);
}

void Main::clickSkinOk() {
  // only while choosing, and only once
  if (!choosing_skin || ending_skin) return;
  ending_skin = true;
  // the passage back starts at once (it waits 1600 ms after dead_mtm)
  if (playing) {
    if (snake) setSo("snakercv", std::to_string(snake->rcv));
    connected = false;
    playing = false;
    dead_mtm = stg.nowMs() - 5000;
  }
  // the menu had fully gone: set it up again under the passage
  if (jcfr == 1) {
    if (connect_spinner_ii) connect_spinner_ii->visible = false;
    if (login_layer) {
      login_layer->visible = true;
      login_layer->alpha = 0;
    }
    if (nick_input_mc) {
      nick_input_mc->visible = true;
      nick_input_mc->alpha = 0;
    }
    addToOverlay(nick_input_mc);
    if (victory_input_mc) {
      victory_input_mc->visible = false;
      victory_input_mc->alpha = 0;
    }
    setMenuButtons(true, true);
    setBtnVisible(savemsgbtn, false);
    enableBtn(sharebtn);
  }
}

void Main::stepSkinChooserFade() {
  if (!skin_layer) return;
  if (ending_skin) {
    cska -= vfr / 100;
    if (cska <= 0) {
      cska = 0;
      skin_layer->visible = false;
      for (Button* b : {&prevskinbtn, &nextskinbtn, &skinokbtn}) disableBtn(*b);
      ending_skin = false;
      choosing_skin = false;
      if (stats_layer) stats_layer->visible = true;
      resetGame();
    }
    skin_layer->alpha = float(cska);
  } else if (choosing_skin && cska < 1) {
    if (cska == 0) {
      skin_layer->visible = true;
      skin_layer->alpha = 0;
      for (Button* b : {&prevskinbtn, &nextskinbtn, &skinokbtn}) enableBtn(*b);
    }
    cska = std::min(1.0, cska + vfr / 100);
    skin_layer->alpha = float(cska);
  }
}

void Main::stepSkinChooserPreview() {
  // The wave is 15 units high at the tail tip, fades towards the head and runs from head to tail.
  const double base = gameRadius / 2;
  for (const SnakeRef& o : snakes) {
    const size_t n = o->pts.size();
    for (size_t j = 0; j < n; ++j)
      o->pts[j]->yy = base + std::cos(double(j) / 4 + fr / 19) * 15 * (1 - double(j) / double(n));
  }
}

}  // namespace wrendal
