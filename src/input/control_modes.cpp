// The three control modes (1 classic, 2 arrow, 3 joystick): which controls a game shows, the
// heading the steering asks for, boost and the double-tap boost.
#include <cmath>

#include "input/input.h"

namespace wrendal {

void Input::bindPictures(const ControlPictures& p) {
  pictures = p;
  // Boost button, joystick base and knob are placed by their centres; the flip hint hangs from its
  // top centre. The pictures (and the arrow's) come from the texture pass, which runs first.
  for (gpu::Image* img : {p.boost, p.joystick_base, p.joystick_knob}) {
    if (img) img->alignPivotCenter();
  }
  if (p.flip_hint) {
    p.flip_hint->pivotX = p.flip_hint->texture.w / 2;
    p.flip_hint->pivotY = 0;
  }
  // The arrow's tail sits on the point it is stamped at.
  arrow_stamp.pivotX = 1;
  arrow_stamp.pivotY = arrow_stamp.texture.h / 2;
  // Shown by the control mode once a game starts.
  for (gpu::Image* img : {p.boost, p.joystick_base, p.joystick_knob, p.flip_hint}) {
    if (img) img->visible = false;
  }
}

void Input::showGameControls(const InputContext& c) {
  bool joystick = c.control_mode == 3;
  bool button = c.control_mode == 2 || c.control_mode == 3;
  if (pictures.joystick_base) pictures.joystick_base->visible = joystick;
  if (pictures.joystick_knob) pictures.joystick_knob->visible = joystick;
  placeJoystickKnob(std::nullopt, c);
  if (pictures.boost) pictures.boost->visible = button;
  if (pictures.flip_hint) pictures.flip_hint->visible = button;
}

void Input::resetControls() {
  boosting = false;
  boost_a = 0;
  control_touch_down = false;
  double_tap_accel = false;
  snake_wmd = false;
  device_boost_on = false;  // a key still held boosts the next game from its first frame
  finger_count = 0;
  cur_finger = nullptr;
}

SteeringInput Input::steeringInput(const InputContext& c, const Stage& s) const {
  SteeringInput in;
  in.source = steer_source;
  in.control_mode = c.control_mode;
  in.xm = xm;
  in.ym = ym;
  in.twang = twang;
  in.jsx = c.jsx;
  in.jsy = c.jsy;
  in.turn = (turn_right ? 1 : 0) - (turn_left ? 1 : 0);
  in.pad_x = pad_lx;
  in.pad_y = pad_ly;
  if (c.own) {
    in.ang = c.own->ang;
    in.wang = c.own->wang;
    // the pointer is seen from the own head as drawn, which the camera keeps near the centre
    double px = pointer_sx * s.force_game_scale - s.mww2, py = pointer_sy * s.force_game_scale - s.mhh2;
    in.pointer_x = px - c.own->head_x;
    in.pointer_y = py - c.own->head_y;
  } else {
    in.wang = twang;
  }
  return in;
}

bool Input::steeringMoved() const {
  // touches steer by moving the steering point; the other devices steer relative to a moving head
  return steer_source != SteerSource::Touch || xm != lsxm || ym != lsym;
}

Steering Input::takeSteering(const InputContext& c, const Stage& s) {
  lsxm = xm;
  lsym = ym;
  Steering st = steeringFromInput(steeringInput(c, s));
  if (st.knob) placeJoystickKnob(*st.knob, c);
  return st;
}

void Input::placeJoystickKnob(std::optional<double> lean, const InputContext& c) {
  gpu::Image* knob = pictures.joystick_knob;
  if (!knob) return;
  if (lean)
    knob->setPosition(float(c.jsx + 24 * std::cos(*lean)), float(c.jsy + 24 * std::sin(*lean)));
  else
    knob->setPosition(float(c.jsx), float(c.jsy));
}

void Input::setAcceleration(bool on, const InputContext& c) {
  if (c.choosing_skin) return;
  snake_wmd = on;
  boost_changed(on);
}

void Input::unhandledInputDown(double x, double y, double now_ms, const InputContext& c) {
  if (c.inGame() && now_ms - last_touch_mtm < 400 && std::abs(x - ltxx) < 92 && std::abs(y - ltyy) < 92) {
    double_tap_accel = true;
    setAcceleration(true, c);
  }
  last_touch_mtm = now_ms;
  ltxx = x;
  ltyy = y;
}

void Input::unhandledInputUp(const InputContext& c) {
  if (snake_wmd && double_tap_accel) {
    double_tap_accel = false;
    setAcceleration(false, c);
  }
}

}  // namespace wrendal
