// The three control modes (1 classic, 2 arrow, 3 joystick): the stored settings, which controls a
// game shows, the heading the steering asks for, boost and the double-tap boost.
#include <cmath>

#include "input/steering.h"
#include "shell/main.h"
#include "world/entities.h"

namespace wrendal {

void Main::buildControls() {
  control_mode = 2;
  if (long long v = 0; storedNumber("control_mode", v) && v >= 1 && v <= 3) control_mode = int(v);
  flipped_controls = getSo("flipped_controls") == "yes";

  // Boost button, joystick base and knob are placed by their centres; the flip hint hangs from its
  // top centre. The pictures (and the arrow's) come from the texture pass, which runs first.
  for (gpu::Image* img : {boost_ii, joystick_bg_ii, joystick_ii}) {
    if (img) img->alignPivotCenter();
  }
  if (flippa_ii) {
    flippa_ii->pivotX = flippa_ii->texture.w / 2;
    flippa_ii->pivotY = 0;
  }
  // The arrow's tail sits on the point it is stamped at.
  arrow_stamp.pivotX = 1;
  arrow_stamp.pivotY = arrow_stamp.texture.h / 2;
  // Shown by the control mode once a game starts.
  for (gpu::Image* img : {boost_ii, joystick_bg_ii, joystick_ii, flippa_ii}) {
    if (img) img->visible = false;
  }
}

void Main::showGameControls() {
  bool joystick = control_mode == 3;
  bool button = control_mode == 2 || control_mode == 3;
  if (joystick_bg_ii) joystick_bg_ii->visible = joystick;
  if (joystick_ii) joystick_ii->visible = joystick;
  placeJoystickKnob(std::nullopt);
  if (boost_ii) boost_ii->visible = button;
  if (flippa_ii) flippa_ii->visible = button;
}

void Main::resetControls() {
  boosting = false;
  boost_a = 0;
  control_touch_down = false;
  double_tap_accel = false;
  snake_wmd = false;
  device_boost_on = false;  // a key still held boosts the next game from its first frame
  finger_count = 0;
  cur_finger = nullptr;
}

SteeringInput Main::steeringInput() const {
  SteeringInput in;
  in.source = steer_source;
  in.control_mode = control_mode;
  in.xm = xm;
  in.ym = ym;
  in.twang = twang;
  in.jsx = jsx;
  in.jsy = jsy;
  in.turn = (turn_right ? 1 : 0) - (turn_left ? 1 : 0);
  in.pad_x = pad_lx;
  in.pad_y = pad_ly;
  if (snake) {
    in.ang = snake->ang;
    in.wang = snake->wang;
    // the pointer is seen from the own head as drawn, which the camera keeps near the centre
    double px = pointer_sx * force_game_scale - mww2, py = pointer_sy * force_game_scale - mhh2;
    in.pointer_x = px - (snake->xx + snake->fx - view_xx) * gsc;
    in.pointer_y = py - (snake->yy + snake->fy - view_yy) * gsc;
  } else {
    in.wang = twang;
  }
  return in;
}

bool Main::steeringMoved() const {
  // touches steer by moving the steering point; the other devices steer relative to a moving head
  return steer_source != SteerSource::Touch || xm != lsxm || ym != lsym;
}

double Main::steeringHeading() {
  Steering s = steeringFromInput(steeringInput());
  if (s.eyes && snake) snake->eang = s.heading;
  if (s.knob) placeJoystickKnob(*s.knob);
  return s.heading;
}

void Main::placeJoystickKnob(std::optional<double> lean) {
  if (!joystick_ii) return;
  if (lean)
    joystick_ii->setPosition(float(jsx + 24 * std::cos(*lean)), float(jsy + 24 * std::sin(*lean)));
  else
    joystick_ii->setPosition(float(jsx), float(jsy));
}

void Main::setAcceleration(bool on) {
  if (choosing_skin) return;
  if (single_player && snake) snake->accelerating = on;
  snake_wmd = on;
}

void Main::unhandledInputDown(double x, double y) {
  double now = stg.nowMs();
  bool in_game = connected || single_player;
  if (in_game && now - last_touch_mtm < 400 && std::abs(x - ltxx) < 92 && std::abs(y - ltyy) < 92) {
    double_tap_accel = true;
    setAcceleration(true);
  }
  last_touch_mtm = now;
  ltxx = x;
  ltyy = y;
}

void Main::unhandledInputUp(double, double) {
  if (snake_wmd && double_tap_accel) {
    double_tap_accel = false;
    setAcceleration(false);
  }
}

}  // namespace wrendal
