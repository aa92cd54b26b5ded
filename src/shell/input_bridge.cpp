// The game's side of Input: what the controls are shown of the game (the own snake as drawn, the
// gates, where the controls sit), the host's desk devices routed to it after the menus had their
// say, and what it asks back: a flip of the controls, Back and Start from the pad.
#include "input/input.h"
#include "net/net_client.h"
#include "shell/main.h"
#include "world/entities.h"

namespace wrendal {

InputContext Main::inputContext() {
  InputContext c;
  if (world_.snake) {
    const Snake& o = *world_.snake;
    OwnSnakeView v;
    v.dead = o.dead;
    v.ang = o.ang;
    v.wang = o.wang;
    v.sc = o.sc;
    v.head_x = (o.xx + o.fx - world_.view_xx) * world_.gsc;
    v.head_y = (o.yy + o.fy - world_.view_yy) * world_.gsc;
    v.boost_shown = o.tsp > o.fsp;
    v.arrow_color = o.arrow_color;
    c.own = v;
  }
  c.choosing_skin = choosing_skin;
  c.single_player = single_player;
  c.connected = connected;
  c.control_mode = control_mode;
  c.gsc = world_.gsc;
  c.bsx = bsx;
  c.bsy = bsy;
  c.jsx = jsx;
  c.jsy = jsy;
  c.first_pad_choice = &menus.playbtn;
  c.starting_up = ccfr < 8;
  return c;
}

Stage Main::stage() const { return Stage{force_game_scale, is_mac, mww, mhh, mww2, mhh2}; }

void Main::buildControls() {
  control_mode = 2;
  if (long long v = 0; storedNumber("control_mode", v) && v >= 1 && v <= 3) control_mode = int(v);
  flipped_controls = getSo("flipped_controls") == "yes";
  input.bindPictures(ControlPictures{boost_ii, joystick_bg_ii, joystick_ii, flippa_ii, arrow_batch, arrow_add_batch,
                                     all_layer});
}

void Main::flipControls() {
  flipped_controls = !flipped_controls;
  setSo("flipped_controls", flipped_controls ? "yes" : "no");
  locu_mtm = 0;  // the minimap dot follows the minimap at the next frame
  repositionControls();
}

void Main::onPointer(double x, double y) {
  if (auto touch = input.pointerMoved(x, y, inputContext())) onHostTouch(*touch);
}

void Main::onMouseButton(host::MouseButton b, bool down, double x, double y) {
  if (auto touch = input.mouseButton(b, down, x, y, inputContext())) onHostTouch(*touch);
}

void Main::onHostKey(const host::KeyEvent& e) {
  const std::string& k = e.name;
  const bool enter = sameKeyName(k, "Return") || sameKeyName(k, "Keypad Enter");
  if (e.down && !e.repeat && (sameKeyName(k, "F11") || (enter && e.alt))) {
    toggleFullscreen();
    return;
  }
  host::TextField* typing = menus.focusedField();
  if (e.down && typing) {
    // typing never steers; Esc backs out of a connect (or else leaves the field), Enter in the
    // nickname is Play
    if (sameKeyName(k, "Escape") && !connectUnderWay()) {
      menus.releaseTextFocus();
    } else {
      menus.onTextKey(k);
      if (enter && typing == menus.nick_tf.get()) menus.clickPlayOnline();
    }
    return;
  }
  if (e.down && sameKeyName(k, "Escape")) {
    if (!e.repeat) escape();
    return;
  }
  input.steeringKey(e, inputContext());
}

void Main::onPadAxis(const std::string& axis, double v) { input.padAxis(axis, v, inputContext()); }

void Main::onPadButton(const std::string& button, bool down) {
  switch (input.padButton(button, down, inputContext())) {
    case PadRequest::None:
      break;
    case PadRequest::Back:
      escape();
      break;
    case PadRequest::Start:
      if (!playing && dead_mtm == -1 && !choosing_skin) menus.clickPlayOnline();
      break;
  }
}

bool Main::escape() {
  if (menus.backOut()) return true;  // a dialog, or the skin chooser
  if (dead_mtm != -1 && !choosing_skin && currentTime - dead_mtm <= 1600) {
    dead_mtm = currentTime - 1601;  // the passage back to the menu starts with the next frame
    return true;
  }
  // a connect, or Play still waiting for the server list
  if (!connectUnderWay()) return false;
  cancelConnect();
  return true;
}

void Main::sendSteeringAndBoost() {
  if (choosing_skin || single_player || !world_.snake) return;
  if (net.headingSendDue(input.steeringMoved(), currentTime)) {
    const Steering s = input.takeSteering(inputContext(), stage());
    eyesFollow(s);
    net.sendHeading(s.heading, world_.protocol_version);
  }
  net.sendBoostWish(input.snake_wmd, currentTime, world_.protocol_version);
}

void Main::toggleFullscreen() { stg.setFullscreen(!stg.fullscreen()); }

}  // namespace wrendal
