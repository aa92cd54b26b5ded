// The three control modes (1 classic, 2 arrow, 3 joystick): the stored settings, which controls a
// game shows, the heading the steering asks for, boost and the double-tap boost.
#include <cmath>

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
  if (joystick_ii) {
    joystick_ii->visible = joystick;
    joystick_ii->setPosition(float(jsx), float(jsy));
  }
  if (boost_ii) boost_ii->visible = button;
  if (flippa_ii) flippa_ii->visible = button;
}

void Main::resetControls() {
  boosting = false;
  boost_a = 0;
  control_touch_down = false;
  double_tap_accel = false;
  snake_wmd = false;
  finger_count = 0;
  cur_finger = nullptr;
}

double Main::steeringHeading() {
  double a;
  bool eyes = true;
  if (control_mode == 3) {
    a = std::atan2(ym - jsy, xm - jsx);
    if (joystick_ii) joystick_ii->setPosition(float(jsx + 24 * std::cos(a)), float(jsy + 24 * std::sin(a)));
  } else if (control_mode == 2) {
    a = twang;
  } else if (xm * xm + ym * ym > 256) {
    a = std::atan2(ym, xm);
  } else {
    // too close to the head to tell a direction: keep what is wanted
    a = snake ? snake->wang : twang;
    eyes = false;
  }
  if (a < 0 || a >= pi2) {
    a = std::fmod(a, pi2);
    if (a < 0) a += pi2;
    if (a >= pi2) a = 0;  // a tiny negative rest rounds up to 2pi
  }
  if (eyes && snake) snake->eang = a;
  return a;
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
