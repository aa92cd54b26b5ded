// The skin chooser. It borrows the game itself as its preview: a short snake lies still in an
// empty world with a wave running along its body, the menu-to-game passage brings it into view,
// and two arrows step through the skins. OK stores the skin under "snakercv" and plays the passage
// back to the menu; there is no cancel.
#include <algorithm>
#include <cmath>
#include <string>

#include "render/interface_art_state.h"
#include "render/render_state.h"
#include "ui/menus.h"
#include "world/entities.h"
#include "world/world.h"

namespace wrendal {

namespace {

constexpr int kPreviewPoints = 22;  // body points, 10 units apart

}  // namespace

void Menus::buildSkinChooser() {
  gpu::Container* skin_layer = layers_.skin;
  if (!skin_layer) return;
  const gpu::SubTexture arrow = artOf(art.next_t, 128, 128);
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

void Menus::clickChangeSkin() {
  if (want_hide_victory != 0 || settings_shown || select_server_shown || play_offline_shown) return;
  const GameGates g = host.gates();
  if (g.playing || g.dead_mtm != -1 || g.choosing_skin) return;
  // an empty world, no HUD
  host.clearWorld();
  World& w = world;
  // a growth curve for the preview when no game has set one
  if (w.mscps == 0) w.setGrowthSteps(300);
  // a straight body along +x, tail tip first, ending 10 units behind the head
  const double R = w.gameRadius;
  PointList pts;
  for (int k = kPreviewPoints; k >= 1; --k) {
    auto p = w.takePoint(R / 2 - 10 * k, R / 2);
    p->pid = kPreviewPoints - k;
    p->ebx = 10;
    p->eby = 0;
    pts.push_back(std::move(p));
  }
  // the stored skin, else 38
  const int skin = host.storedSkin().value_or(38);
  // the preview snake, with the view just behind its head
  auto o = w.newSnake(1, R / 2, R / 2, skin, 0, std::move(pts));
  o->cpid = int(o->pts.size());
  w.view_xx = w.lvx = R / 2 - 105;
  w.view_yy = w.lvy = R / 2;
  // the own snake, lying still, eyes forward
  w.snake = o;
  o->nick = "";
  o->eang = o->wang = o->ang;
  o->sp = 4.8;
  o->spang = std::min(1.0, o->sp / w.spangdv);
  o->sc = o->sc13 = o->scang = 1;
  o->normal_speed = o->ssp = w.normalSpeed1 + w.normalSpeed2 * o->sc;
  o->fsp = o->ssp + 0.1;
  o->lsz = 29;
  o->wsep = std::max(w.bsep * o->sc, 4.5 / w.gsc);
  o->sep = o->wsep;
  w.updateShownLength(*o);
  o->alive_amt = 1;
  o->rex = 1.66;
  // a "game" with no socket and none of the in-game controls, so the frame loop plays the passage
  host.showSkinPreview();
}

void Menus::stepSkin(int by) {
  const GameGates g = host.gates();
  if (!g.choosing_skin || !g.playing || !world.snake) return;
  int skin = world.snake->rcv + by;
  if (skin < 0) skin = world.max_skin_cv;
  if (skin > world.max_skin_cv) skin = 0;
  world.setSkin(*world.snake, skin);
}

void Menus::clickSkinOk() {
  // only while choosing, and only once
  const GameGates g = host.gates();
  if (!g.choosing_skin || ending_skin) return;
  ending_skin = true;
  // the passage back starts at once (it waits 1600 ms after dead_mtm)
  if (g.playing) {
    if (world.snake) host.skinChosen(world.snake->rcv);
    host.leaveSkinPreview();
  }
  // the menu had fully gone: set it up again under the passage
  if (g.jcfr == 1) {
    if (connect_spinner_) connect_spinner_->visible = false;
    if (gpu::Container* login_layer = layers_.login) {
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

void Menus::stepSkinChooserFade(const Frame& f) {
  gpu::Container* skin_layer = layers_.skin;
  if (!skin_layer) return;
  const double vfr = f.units;
  if (ending_skin) {
    cska -= vfr / 100;
    if (cska <= 0) {
      cska = 0;
      skin_layer->visible = false;
      for (Button* b : {&prevskinbtn, &nextskinbtn, &skinokbtn}) disableBtn(*b);
      ending_skin = false;
      host.skinChooserClosed();
    }
    skin_layer->alpha = float(cska);
  } else if (host.gates().choosing_skin && cska < 1) {
    if (cska == 0) {
      skin_layer->visible = true;
      skin_layer->alpha = 0;
      for (Button* b : {&prevskinbtn, &nextskinbtn, &skinokbtn}) enableBtn(*b);
    }
    cska = std::min(1.0, cska + vfr / 100);
    skin_layer->alpha = float(cska);
  }
}

void Menus::stepSkinChooserPreview(double fr) {
  // The wave is 15 units high at the tail tip, fades towards the head and runs from head to tail.
  const double base = world.gameRadius / 2;
  for (const SnakeRef& o : world.snakes) {
    const size_t n = o->pts.size();
    for (size_t j = 0; j < n; ++j)
      o->pts[j]->yy = base + std::cos(double(j) / 4 + fr / 19) * 15 * (1 - double(j) / double(n));
  }
}

}  // namespace wrendal
