// The play-offline dialog. It is offered only while a rewarded video is ready, and it is left only
// by starting a game: small at once, small for the rest of the run, or big once the video has been
// watched to its end. The common dialog fade (login_screen.cpp) shows and hides it.
#include "ui/play_offline_dialog.h"

#include "base/log.h"
#include "render/interface_art_state.h"
#include "render/render_state.h"
#include "ui/menus.h"

namespace wrendal {

namespace {

float widthOf(const Button& b) {
  return b.ii && b.ii->kind == gpu::DisplayObject::Kind::Image ? static_cast<gpu::Image*>(b.ii)->width() : 0;
}

}  // namespace

PlayOffline::PlayOffline(Menus& m) : menus(m) {
  name = "play_offline_layer";
  touchable = true;
  visible = false;
}

void PlayOffline::videoWatched() {
  Menus& m = menus;
  // A video that completes after the dialog has closed (or while it closes) earns nothing.
  if (!m.play_offline_shown || m.hiding_play_offline) return;
  m.hiding_play_offline = true;
  m.host.playOffline(100, &m.bigSnakebtn);
}

void PlayOffline::addItems() {
  Menus& m = menus;
  const InterfaceArtState& a = m.art;
  // picture sizes at the dialog's raster scale, for the stand-ins
  const float s = float(0.7 * a.tempScale2);
  m.makeImageBtn(m.smallSnakebtn, "smallSnakebtn", this, artOf(a.smallSnake_t, 560 * s, 340 * s), 0.5);
  m.makeImageBtn(m.bigSnakebtn, "bigSnakebtn", this, artOf(a.bigSnake_t, 560 * s, 340 * s), 0.5);
  m.makeImageBtn(m.dontAskSnakebtn, "dontAskSnakebtn", this, artOf(a.dontAskAgain_t, 560 * s, 140 * s), 0.5);

  m.smallSnakebtn.clicked = [&m] {
    if (!m.play_offline_shown || m.hiding_play_offline) return;
    m.hiding_play_offline = true;
    m.host.playOffline(2, &m.smallSnakebtn);
  };
  m.bigSnakebtn.clicked = [&m] {
    // While the dialog fades out a video could no longer earn the big start.
    if (!m.play_offline_shown || m.hiding_play_offline) return;
    m.host.showRewardedVideo();  // the game starts from videoWatched
  };
  m.dontAskSnakebtn.clicked = [&m] {
    if (!m.play_offline_shown || m.hiding_play_offline) return;
    m.alwaysPlayOfflineSmall = true;
    m.hiding_play_offline = true;
    m.host.playOffline(2, &m.dontAskSnakebtn);
  };
  for (Button* b : {&m.smallSnakebtn, &m.bigSnakebtn, &m.dontAskSnakebtn}) m.disableBtn(*b);

  auto caption = std::make_unique<gpu::Image>(artOf(a.startWith_t, 700 * s, 140 * s));
  caption->name = "startWithSprite";
  caption->setScale(0.65f);
  caption->pivotX = caption->texture.w / 2;  // bottom centre
  caption->pivotY = caption->texture.h;
  caption->y = -100;
  m.startWithSprite = addChild(std::move(caption));

  m.play_offline_dialog.enable = [&m] {
    for (Button* b : {&m.smallSnakebtn, &m.bigSnakebtn, &m.dontAskSnakebtn}) m.enableBtn(*b);
  };
  m.play_offline_dialog.disable = [&m] {
    for (Button* b : {&m.smallSnakebtn, &m.bigSnakebtn, &m.dontAskSnakebtn}) m.disableBtn(*b);
  };
}

void PlayOffline::layout() {
  Menus& m = menus;
  if (m.smallSnakebtn.ii) m.smallSnakebtn.ii->setPosition(-widthOf(m.smallSnakebtn) * 10 / 9, -55);
  if (m.bigSnakebtn.ii) m.bigSnakebtn.ii->setPosition(widthOf(m.bigSnakebtn) / 9, -55);
  if (m.dontAskSnakebtn.ii) m.dontAskSnakebtn.ii->setPosition(-widthOf(m.dontAskSnakebtn) / 2, 80);
}

void Menus::buildPlayOfflineDialog() {
  if (!play_offline) return;
  auto bg = std::make_unique<gpu::Image>(artOf(art.pobg_t, 24, 24));
  bg->name = "pobg_ii";
  pobg_ii = play_offline->addChild(std::move(bg));
  play_offline->addItems();
}

void Menus::rewardedVideoShown() {
  if (play_offline) play_offline->videoWatched();
}

}  // namespace wrendal
