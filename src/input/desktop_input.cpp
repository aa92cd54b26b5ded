// Mouse, keyboard and game pad. On touch screens the three control modes steer; at a desk the
// device used last takes over: the pointer steers from the own head without a press and either
// button boosts, the arrow keys (or A/D) turn and Up, W or Space boost, the left stick steers and
// A or the right trigger boost. Outside a game the mouse works the menus as one more finger, the
// d-pad and A work the buttons, and the pad's B and Start go to the menus as requests.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "input/input.h"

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

}  // namespace

bool sameKeyName(const std::string& a, const char* b) {
  size_t i = 0;
  for (; i < a.size() && b[i]; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return i == a.size() && !b[i];
}

void Input::steerWith(SteerSource s) {
  if (s == steer_source) return;
  if (steer_source == SteerSource::Pointer) liftFingers(host::kMouseTouchId);
  steer_source = s;
}

void Input::holdBoost(unsigned bit, bool held, const InputContext& c) {
  if (held)
    device_boost |= bit;
  else
    device_boost &= ~bit;
  updateDeviceBoost(c);
}

void Input::updateDeviceBoost(const InputContext& c) {
  bool on = device_boost != 0 && c.ownSnakeSteers();
  if (on == device_boost_on) return;
  device_boost_on = on;
  setAcceleration(on, c);
}

std::optional<host::TouchEvent> Input::pointerMoved(double x, double y, const InputContext& c) {
  pointer_sx = x;
  pointer_sy = y;
  if (mouse_touch_down) return host::TouchEvent{host::kMouseTouchId, x, y, host::TouchPhase::Move};
  if (c.ownSnakeSteers()) steerWith(SteerSource::Pointer);
  return std::nullopt;
}

std::optional<host::TouchEvent> Input::mouseButton(host::MouseButton b, bool down, double x, double y,
                                                   const InputContext& c) {
  pointer_sx = x;
  pointer_sy = y;
  const unsigned bit = b == host::MouseButton::Left ? kBoostMouseLeft : kBoostMouseRight;
  if (down) {
    if (c.ownSnakeSteers()) {
      // in a game a press is only a boost: there are no buttons to press
      steerWith(SteerSource::Pointer);
      holdBoost(bit, true, c);
    } else if (b == host::MouseButton::Left && !mouse_touch_down) {
      mouse_touch_down = true;
      return host::TouchEvent{host::kMouseTouchId, x, y, host::TouchPhase::Begin};
    }
    return std::nullopt;
  }
  if (device_boost & bit) holdBoost(bit, false, c);
  if (b == host::MouseButton::Left && mouse_touch_down) {
    mouse_touch_down = false;
    return host::TouchEvent{host::kMouseTouchId, x, y, host::TouchPhase::End};
  }
  return std::nullopt;
}

void Input::steeringKey(const host::KeyEvent& e, const InputContext& c) {
  const std::string& k = e.name;
  if (sameKeyName(k, "Left") || sameKeyName(k, "A")) {
    turn_left = e.down;
  } else if (sameKeyName(k, "Right") || sameKeyName(k, "D")) {
    turn_right = e.down;
  } else if (sameKeyName(k, "Up") || sameKeyName(k, "W") || sameKeyName(k, "Space")) {
    holdBoost(sameKeyName(k, "Up") ? kBoostKeyUp : sameKeyName(k, "W") ? kBoostKeyW : kBoostKeySpace, e.down, c);
    return;
  } else {
    return;
  }
  if (e.down && c.ownSnakeSteers()) steerWith(SteerSource::Keys);
}

void Input::padAxis(const std::string& axis, double v, const InputContext& c) {
  if (!std::isfinite(v)) return;
  v = std::clamp(v, -1.0, 1.0);
  if (axis == "leftx" || axis == "lefty") {
    (axis == "leftx" ? pad_lx : pad_ly) = v;
    if (c.ownSnakeSteers() && pad_lx * pad_lx + pad_ly * pad_ly > kStickDeadZone * kStickDeadZone)
      steerWith(SteerSource::Pad);
  } else if (axis == "righttrigger") {
    // a little travel either way of the middle, so that a trigger resting on the line does not flicker
    bool held = device_boost & kBoostPadTrigger;
    if (held ? v < 0.4 : v > 0.6) holdBoost(kBoostPadTrigger, !held, c);
  }
}

PadRequest Input::padButton(const std::string& button, bool down, const InputContext& c) {
  if (button == "a") {
    if (down && !c.ownSnakeSteers()) {
      padPress(c);
      return PadRequest::None;
    }
    holdBoost(kBoostPadA, down, c);
  } else if (!down) {
    return PadRequest::None;
  } else if (button == "b") {
    return PadRequest::Back;
  } else if (button == "start") {
    return PadRequest::Start;
  } else if (button == "dpup" || button == "dpdown" || button == "dpleft" || button == "dpright") {
    if (!c.ownSnakeSteers()) movePadFocus(button == "dpleft" ? -1 : button == "dpright" ? 1 : 0,
                                          button == "dpup" ? -1 : button == "dpdown" ? 1 : 0, c);
  }
  return PadRequest::None;
}

void Input::stepDesktopInput(const InputContext& c, const Stage& s) {
  updateDeviceBoost(c);
  if (steer_source != SteerSource::Pointer || !c.ownSnakeSteers()) return;
  // the mouse's arrow sits at the pointer and points away from the head
  Finger* f = nullptr;
  for (int i = 0; i < finger_count; ++i) {
    Finger& g = *fingers[size_t(i)];
    if (!g.dead && g.touch_id == host::kMouseTouchId) f = &g;
  }
  if (!f) f = &addFinger(host::kMouseTouchId, 0, 0, c);
  f->xx = pointer_sx * s.force_game_scale - s.mww2;
  f->yy = pointer_sy * s.force_game_scale - s.mhh2;
  SteeringInput in = steeringInput(c, s);
  if (in.pointer_x * in.pointer_x + in.pointer_y * in.pointer_y > kPointerDeadZone * kPointerDeadZone)
    twang = std::atan2(in.pointer_y, in.pointer_x);  // a lifted arrow flies off this way
}

}  // namespace wrendal
