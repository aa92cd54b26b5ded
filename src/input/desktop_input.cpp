// Mouse, keyboard and game pad. On touch screens the three control modes steer; at a desk the
// device used last takes over: the pointer steers from the own head without a press and either
// button boosts, the arrow keys (or A/D) turn and Up, W or Space boost, the left stick steers and
// A or the right trigger boost. Outside a game the mouse works the menus as one more finger, and
// Esc (or the pad's B) backs out of whatever is open.
#include <cctype>
#include <cmath>

#include "shell/main.h"
#include "ui/select_server.h"
#include "world/entities.h"

namespace wrendal {

namespace {

// Each held thing that boosts, so that letting go of one leaves the others boosting.
enum : unsigned {
  kBoostMouseLeft = 1,
  kBoostMouseRight = 2,
  kBoostKeyUp = 4,
  kBoostKeyW = 8,
  kBoostKeySpace = 16,
  kBoostPadA = 32,
  kBoostPadTrigger = 64,
};

bool sameName(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return i == a.size() && !b[i];
}

}  // namespace

bool Main::ownSnakeSteers() const { return !choosing_skin && snake && !snake->dead; }

void Main::steerWith(SteerSource s) {
  if (s == steer_source) return;
  if (steer_source == SteerSource::Pointer) liftFingers(host::kMouseTouchId);
  steer_source = s;
}

void Main::holdBoost(unsigned bit, bool held) {
  if (held)
    device_boost |= bit;
  else
    device_boost &= ~bit;
  updateDeviceBoost();
}

void Main::updateDeviceBoost() {
  bool on = device_boost != 0 && ownSnakeSteers();
  if (on == device_boost_on) return;
  device_boost_on = on;
  setAcceleration(on);
}

void Main::onPointer(double x, double y) {
  pointer_sx = x;
  pointer_sy = y;
  if (mouse_touch_down)
    onHostTouch(host::TouchEvent{host::kMouseTouchId, x, y, host::TouchPhase::Move});
  else if (ownSnakeSteers())
    steerWith(SteerSource::Pointer);
}

void Main::onMouseButton(host::MouseButton b, bool down, double x, double y) {
  pointer_sx = x;
  pointer_sy = y;
  const unsigned bit = b == host::MouseButton::Left ? kBoostMouseLeft : kBoostMouseRight;
  if (down) {
    if (ownSnakeSteers()) {
      // in a game a press is only a boost: there are no buttons to press
      steerWith(SteerSource::Pointer);
      holdBoost(bit, true);
    } else if (b == host::MouseButton::Left && !mouse_touch_down) {
      mouse_touch_down = true;
      onHostTouch(host::TouchEvent{host::kMouseTouchId, x, y, host::TouchPhase::Begin});
    }
    return;
  }
  if (device_boost & bit) holdBoost(bit, false);
  if (b == host::MouseButton::Left && mouse_touch_down) {
    mouse_touch_down = false;
    onHostTouch(host::TouchEvent{host::kMouseTouchId, x, y, host::TouchPhase::End});
  }
}

void Main::onHostKey(const host::KeyEvent& e) {
  const std::string& k = e.name;
  const bool enter = sameName(k, "Return") || sameName(k, "Keypad Enter");
  if (e.down && !e.repeat && (sameName(k, "F11") || (enter && e.alt))) {
    toggleFullscreen();
    return;
  }
  host::TextField* typing = nick_tf && nick_tf->focused()           ? nick_tf.get()
                            : victory_tf && victory_tf->focused() ? victory_tf.get()
                                                                  : nullptr;
  if (e.down && typing) {
    // typing never steers; Esc backs out of a connect (or else leaves the field), Enter in the
    // nickname is Play
    if (sameName(k, "Escape") && !connectUnderWay()) {
      releaseTextFocus();
    } else {
      onTextKey(k);
      if (enter && typing == nick_tf.get()) clickPlayOnline();
    }
    return;
  }
  if (e.down && sameName(k, "Escape")) {
    if (!e.repeat) escape();
    return;
  }
  if (sameName(k, "Left") || sameName(k, "A")) {
    turn_left = e.down;
  } else if (sameName(k, "Right") || sameName(k, "D")) {
    turn_right = e.down;
  } else if (sameName(k, "Up") || sameName(k, "W") || sameName(k, "Space")) {
    holdBoost(sameName(k, "Up") ? kBoostKeyUp : sameName(k, "W") ? kBoostKeyW : kBoostKeySpace, e.down);
    return;
  } else {
    return;
  }
  if (e.down && ownSnakeSteers()) steerWith(SteerSource::Keys);
}

void Main::onPadAxis(const std::string& axis, double v) {
  if (!std::isfinite(v)) return;
  v = std::clamp(v, -1.0, 1.0);
  if (axis == "leftx" || axis == "lefty") {
    (axis == "leftx" ? pad_lx : pad_ly) = v;
    if (ownSnakeSteers() && pad_lx * pad_lx + pad_ly * pad_ly > kStickDeadZone * kStickDeadZone)
      steerWith(SteerSource::Pad);
  } else if (axis == "righttrigger") {
    // a little travel either way of the middle, so that a trigger resting on the line does not flicker
    bool held = device_boost & kBoostPadTrigger;
    if (held ? v < 0.4 : v > 0.6) holdBoost(kBoostPadTrigger, !held);
  }
}

void Main::onPadButton(const std::string& button, bool down) {
  if (button == "a") {
    if (down && !ownSnakeSteers()) {
      padPress();
      return;
    }
    holdBoost(kBoostPadA, down);
  } else if (!down) {
    return;
  } else if (button == "b") {
    escape();
  } else if (button == "start") {
    if (!playing && dead_mtm == -1 && !choosing_skin) clickPlayOnline();
  } else if (button == "dpup" || button == "dpdown" || button == "dpleft" || button == "dpright") {
    if (!ownSnakeSteers()) movePadFocus(button == "dpleft" ? -1 : button == "dpright" ? 1 : 0,
                                        button == "dpup" ? -1 : button == "dpdown" ? 1 : 0);
  }
}

bool Main::escape() {
  if (settings_shown && !hiding_settings) {
    clickSettingsOk();
    return true;
  }
  if (select_server_shown && !hiding_select_server) {
    if (select_server) select_server->clickClose();
    return true;
  }
  if (play_offline_shown && !hiding_play_offline) {
    hiding_play_offline = true;  // the dialog's fade puts its buttons away
    return true;
  }
  if (choosing_skin && !ending_skin) {
    clickSkinOk();  // the chooser's only way out keeps the skin shown
    return true;
  }
  if (dead_mtm != -1 && !choosing_skin && currentTime - dead_mtm <= 1600) {
    dead_mtm = currentTime - 1601;  // the passage back to the menu starts with the next frame
    return true;
  }
  // a connect, or Play still waiting for the server list
  if (connectUnderWay() && cancel_connect) return cancel_connect();
  return false;
}

void Main::toggleFullscreen() { stg.setFullscreen(!stg.fullscreen()); }

void Main::stepDesktopInput() {
  updateDeviceBoost();
  if (steer_source != SteerSource::Pointer || !ownSnakeSteers()) return;
  // the mouse's arrow sits at the pointer and points away from the head
  Finger* f = nullptr;
  for (int i = 0; i < finger_count; ++i) {
    Finger& g = *fingers[size_t(i)];
    if (!g.dead && g.touch_id == host::kMouseTouchId) f = &g;
  }
  if (!f) f = &addFinger(host::kMouseTouchId, 0, 0);
  f->xx = pointer_sx * force_game_scale - mww2;
  f->yy = pointer_sy * force_game_scale - mhh2;
  SteeringInput in = steeringInput();
  if (in.pointer_x * in.pointer_x + in.pointer_y * in.pointer_y > kPointerDeadZone * kPointerDeadZone)
    twang = std::atan2(in.pointer_y, in.pointer_x);  // a lifted arrow flies off this way
}

}  // namespace wrendal
