// The layer tree and the screen layout. The screen is always 480 layout units high; positions are
// relative to the screen centre.
#include <algorithm>
#include <cmath>

#include "shell/main.h"
#include "ui/play_offline_dialog.h"
#include "ui/select_server.h"

namespace wrendal {

namespace {

template <class T>
T* add(gpu::Container* parent, const char* name) {
  auto obj = std::make_unique<T>();
  obj->name = name;
  obj->touchable = false;  // all hit testing is ours
  return parent->addChild(std::move(obj));
}

gpu::Container* addSprite(Main& m, gpu::Container* parent, const char* name) {
  auto s = m.newSprite();
  s->name = name;
  return parent->addChild(std::move(s));
}

}  // namespace

std::unique_ptr<gpu::Container> Main::newSprite() {
  auto c = std::make_unique<gpu::Container>();
  c->touchable = false;
  return c;
}

void Main::buildLayers() {
  force_game_scale = 480.0 / stg.stageHeight();
  starfield->setScale(float(1.0 / force_game_scale));
  starfield->alpha = 0.999f;

  all_layer = addSprite(*this, starfield, "all_layer");
  gameholder_layer = addSprite(*this, all_layer, "gameholder_layer");
  bg_layer = addSprite(*this, gameholder_layer, "bg_layer");
  game_layer = addSprite(*this, gameholder_layer, "game_layer");
  food_layer = addSprite(*this, game_layer, "food_layer");
  moving_food_batch = add<gpu::QuadBatch>(game_layer, "moving_food_batch");
  snake_batch = add<gpu::QuadBatch>(game_layer, "snake_batch");
  snake_skin_batch_1 = add<gpu::QuadBatch>(game_layer, "snake_skin_batch_1");
  snake_skin_batch_2 = add<gpu::QuadBatch>(game_layer, "snake_skin_batch_2");
  snake_skin_batch_3 = add<gpu::QuadBatch>(game_layer, "snake_skin_batch_3");
  snake_add_batch = add<gpu::QuadBatch>(game_layer, "snake_add_batch");
  snake_add_batch->additive = true;

  stats_layer = addSprite(*this, all_layer, "stats_layer");
  minimap_ii = add<gpu::Image>(stats_layer, "minimap_ii");
  minimap_ii->alpha = 0.7f;
  minimap_ii->visible = false;
  myloc_ii = add<gpu::Image>(stats_layer, "myloc_ii");
  myloc_ii->alpha = 0.5f;
  myloc_ii->visible = false;
  myloc_ii->setPosition(-10000, -10000);
  highscore_batch = add<gpu::QuadBatch>(stats_layer, "highscore_batch");
  victor_batch = add<gpu::QuadBatch>(stats_layer, "victor_batch");
  length_batch = add<gpu::QuadBatch>(stats_layer, "length_batch");
  boost_ii = add<gpu::Image>(stats_layer, "boost_ii");
  boost_ii->setScale(0.4f);
  boost_ii->alpha = 0.3f;
  joystick_bg_ii = add<gpu::Image>(stats_layer, "joystick_bg_ii");
  joystick_bg_ii->setScale(0.7f);
  joystick_bg_ii->alpha = 0.35f;
  joystick_ii = add<gpu::Image>(stats_layer, "joystick_ii");
  joystick_ii->setScale(0.375f);
  joystick_ii->alpha = 0.35f;
  flippa_ii = add<gpu::Image>(stats_layer, "flippa_ii");
  flippa_ii->setScale(0.4f);
  flippa_ii->alpha = 0.21f;

  login_layer = addSprite(*this, all_layer, "login_layer");
  lbg2_ii = add<gpu::Image>(login_layer, "lbg2_ii");
  logo_ii = add<gpu::Image>(login_layer, "logo_ii");
  logo_ii->setScale(0.65f);
  logo_ii->y = -70;
  final_text_batch = add<gpu::QuadBatch>(login_layer, "final_text_batch");

  skin_layer = addSprite(*this, all_layer, "skin_layer");
  skin_layer->visible = false;
  settings_layer = addSprite(*this, all_layer, "settings_layer");
  settings_layer->visible = false;
  // the two dialog layers are classes of their own (ui/select_server.h, ui/play_offline_dialog.h)
  select_server_layer = menus.select_server = all_layer->addChild(std::make_unique<SelectServer>(menus));
  play_offline_layer = menus.play_offline = all_layer->addChild(std::make_unique<PlayOffline>(menus));
  arrow_batch = add<gpu::QuadBatch>(all_layer, "arrow_batch");
  arrow_add_batch = add<gpu::QuadBatch>(all_layer, "arrow_add_batch");
  arrow_add_batch->additive = true;

  squarish_screen = double(stg.fullScreenWidth()) / stg.fullScreenHeight() < 1.5;
}

void Main::grsz() { zoomWorldLayer(world_.gsc); }

void Main::zoomWorldLayer(double zoom) {
  if (gameholder_layer) gameholder_layer->setScale(float(zoom));
  if (built_game) layoutBackground(zoom);
}

void Main::resize() {
  aww = ww = stg.stageWidth();
  ahh = hh = stg.stageHeight();
  ww *= force_game_scale;
  hh *= force_game_scale;
  mww = std::ceil(ww);
  mhh = std::ceil(hh);
  mww2 = std::ceil(mww / 2);
  mhh2 = std::ceil(mhh / 2);
  fitMenus();

  layoutMenus();

  if (!built_game) return;

  grsz();  // with the background
  all_layer->setPosition(float(mww2), float(mhh2));
  victor_batch->setPosition(float(-mww2), float(-mhh2));
  highscore_batch->setPosition(float(mww2 - 183), float(-mhh2));
  length_batch->setPosition(float(-mww2), float(mhh2));
  repositionControls();
  flippa_ii->setPosition(0, float(-mhh2 + 6));
  // The menu picture covers the menu's area with a little to spare, scaled evenly, never stretched:
  // a window of another shape sees less of its sides or of its top and bottom.
  if (lbg2_ii->texture.valid() && lbg2_ii->texture.w > 0 && lbg2_ii->texture.h > 0) {
    const double w = lbg2_ii->texture.w, h = lbg2_ii->texture.h;
    const double s = std::max((menu_ww + 2) / w, (menu_hh + 2) / h);
    lbg2_ii->setScale(float(s));
    lbg2_ii->setPosition(float(-w * s / 2), float(-h * s / 2));
  } else {
    lbg2_ii->setPosition(float(-menu_ww2 - 10), float(-menu_hh2 - 10));
  }
  layoutGameMenus();
}

void Main::fitMenus() {
  // 640 x 480 (4:3) is the narrowest screen the menu was drawn for
  constexpr double kMenuWidth = 640;
  menu_scale = mww < kMenuWidth ? mww / kMenuWidth : 1;
  menu_ww = menu_scale < 1 ? kMenuWidth : mww;
  menu_hh = menu_scale < 1 ? mhh / menu_scale : mhh;
  menu_ww2 = std::ceil(menu_ww / 2);
  menu_hh2 = std::ceil(menu_hh / 2);
  for (gpu::Container* layer : {skin_layer, settings_layer, select_server_layer, play_offline_layer})
    if (layer) layer->setScale(float(menu_scale));
  // the menu layer also carries the passage's swell
  if (login_layer) login_layer->setScale(float(menu_passage_scale * menu_scale));
}

void Main::onStageResize() {
  // before the scene exists rootCreated reads the stage itself
  if (!starfield || stg.stageWidth() <= 0 || stg.stageHeight() <= 0) return;
  // the same steps as a start at this size: the layout scale, then everything laid out anew
  force_game_scale = 480.0 / stg.stageHeight();
  starfield->setScale(float(1.0 / force_game_scale));
  menus.setOverlayScale(force_game_scale);
  fitMenuArt();
  resize();
  locu_mtm = 0;  // the minimap dot follows the minimap at the next frame
}

void Main::layoutBackground(double world_zoom) {
  if (!bg_layer || !bg_tile_texture) return;
  if (!bg_ii) {
    auto bg = std::make_unique<gpu::Image>();
    bg->name = "bg_tile";
    bg->opaque = true;  // the tile is an opaque picture
    bg_ii = bg_layer->addChild(std::move(bg));
  }
  // Half the view in the layer's units at this zoom, plus the scroll's range (half a tile either
  // way) and a unit to spare, so the quad covers the view wherever the scroll has got to.
  const double zoom = world_zoom > 0 ? world_zoom : 1;
  const double hx = mww2 / zoom + world_.bgw2 + 1, hy = mhh2 / zoom + world_.bgh2 + 1;
  // Texture coordinates run on past the tile and repeat it; a tile's corner sits on the layer's
  // origin. The stand-in tile is small and drawn enlarged, evenly in both directions.
  const double s = bg_tile_scale > 0 ? bg_tile_scale : 1;
  const double period = bg_tile_texture->width();
  const double u0 = std::fmod(-hx / s, period) + period, v0 = std::fmod(-hy / s, period) + period;
  bg_ii->setTexture(gpu::SubTexture(bg_tile_texture, float(u0), float(v0), float(2 * hx / s), float(2 * hy / s)));
  bg_ii->setScale(float(s));
  bg_ii->setPosition(float(-hx), float(-hy));
}

void Main::repositionControls() {
  bsx = mww2 - 120;
  bsy = mhh2 - 120;
  jsx = -mww2 + 90;
  jsy = mhh2 - 90;
  mmx = mww2 - 96;
  mmy = mhh2 - 96;
  if (flipped_controls) {
    bsx = -bsx;
    jsx = -jsx;
    mmx = -mmx - 94;
    mmy = mmy - 28;
  }
  if (boost_ii) boost_ii->setPosition(float(bsx), float(bsy));
  if (joystick_bg_ii) joystick_bg_ii->setPosition(float(jsx), float(jsy));
  input.placeJoystickKnob(std::nullopt, inputContext());
  if (minimap_ii) minimap_ii->setPosition(float(mmx), float(mmy));
}

}  // namespace wrendal
