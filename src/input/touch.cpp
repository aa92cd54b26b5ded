// Touch begin, move and end: the in-game controls first (boost button, flip spot), then steering,
// then the buttons' touch regions; a touch that reaches no button feeds the double-tap boost.
#include <cmath>

#include "input/input.h"

namespace wrendal {

namespace {

// Stage pixels to layout units, top-left origin.
void toLayout(const Stage& s, double& x, double& y) {
  if (s.is_mac) {
    x *= 2;
    y *= 2;
  }
  x *= s.force_game_scale;
  y *= s.force_game_scale;
}

// Nearest multiple of 3, halves towards plus infinity.
double round3(double v) { return std::floor(v / 3 + 0.5) * 3; }

// Regions held by the touch `id`, in list order. A copy, so that button callbacks may change the
// list while we walk it.
std::vector<std::shared_ptr<TouchRegion>> regionsOf(const Input& in, int id) {
  std::vector<std::shared_ptr<TouchRegion>> out;
  for (const auto& r : in.touch_regions)
    if (r->id == id) out.push_back(r);
  return out;
}

bool stillRegistered(const Input& in, const TouchRegion* r) {
  for (const auto& q : in.touch_regions)
    if (q.get() == r) return true;
  return false;
}

}  // namespace

TouchOutcome Input::touchBegin(int id, double x, double y, double now_ms, const InputContext& c, const Stage& s) {
  toLayout(s, x, y);
  // The first frames belong to start-up; a touch then is most likely left over from the launch.
  if (c.starting_up) return TouchOutcome::None;

  const bool own_alive = c.ownSnakeSteers();
  const int mode = c.control_mode;

  if (own_alive && (mode == 2 || mode == 3)) {
    double bx = x - (s.mww2 + c.bsx), by = y - (s.mhh2 + c.bsy);
    if (std::sqrt(bx * bx + by * by) < 140) {
      boosting = true;
      double_tap_accel = false;
      setAcceleration(true, c);
      boost_touch_id = id;
      return TouchOutcome::None;
    }
    double fx = x - s.mww2, fy = y - 32;
    if (std::sqrt(fx * fx + fy * fy) < 40) return TouchOutcome::FlipControls;
  }

  if (mode == 1) {
    liftFingers(std::nullopt);
  } else {
    // While an arrow is held, a further finger does nothing at all.
    for (int i = 0; i < finger_count; ++i)
      if (!fingers[size_t(i)]->dead) return TouchOutcome::None;
  }

  if (own_alive) {
    if (mode == 2) {
      Finger& arrow = addFinger(id, x - s.mww2, y - s.mhh2, c);
      xm = round3(arrow.xx);
      ym = round3(arrow.yy);
      twang = std::atan2(ym, xm);
    } else if (!control_touch_down || mode == 1) {
      xm = round3(x) - s.mww2;
      ym = round3(y) - s.mhh2;
      control_touch_down = true;
      control_touch_id = id;
    }
  }

  refreshTouchRegions();
  for (size_t i = touch_regions.size(); i-- > 0;) {
    std::shared_ptr<TouchRegion> reg = touch_regions[i];
    if (!reg->r.contains(x, y)) continue;
    reg->start_tm = now_ms;
    reg->id = id;
    reg->xx = reg->lx = x;
    reg->yy = reg->ly = y;
    reg->vx = reg->vy = 0;
    reg->inside = true;
    if (reg->tgo && reg->tgo->touchDown) reg->tgo->touchDown();
    return TouchOutcome::None;
  }

  unhandledInputDown(x, y, now_ms, c);
  return TouchOutcome::None;
}

void Input::touchMove(int id, double x, double y, const InputContext& c, const Stage& s) {
  toLayout(s, x, y);
  // A touch that has moved cannot be the first tap of a double tap.
  if (std::abs(x - ltxx) > 40 || std::abs(y - ltyy) > 40) ltxx = ltyy = 2147483647;

  if (boosting && id == boost_touch_id) return;

  if (c.control_mode == 2) {
    for (int i = finger_count - 1; i >= 0; --i) {
      Finger& f = *fingers[size_t(i)];
      if (f.dead || f.touch_id != id) continue;
      // the arrow moves by exactly the finger's movement since touch-down
      f.xx = f.ofx + (x - s.mww2) - f.sx;
      f.yy = f.ofy + (y - s.mhh2) - f.sy;
      xm = round3(f.xx);
      ym = round3(f.yy);
      if (&f == cur_finger) twang = std::atan2(ym, xm);
    }
  } else if (control_touch_down && id == control_touch_id) {
    xm = round3(x) - s.mww2;
    ym = round3(y) - s.mhh2;
    if (c.control_mode == 3) placeJoystickKnob(std::atan2(ym - c.jsy, xm - c.jsx), c);
  }

  for (const auto& reg : regionsOf(*this, id)) {
    if (!stillRegistered(*this, reg.get())) continue;
    reg->vx = reg->xx - reg->lx;
    reg->vy = reg->yy - reg->ly;
    reg->lx = reg->xx;
    reg->ly = reg->yy;
    reg->xx = x;
    reg->yy = y;
    reg->inside = reg->r.contains(x, y);
    if (reg->tgo && reg->tgo->touchMove) reg->tgo->touchMove(*reg);
  }
}

void Input::touchEnd(int id, double x, double y, const InputContext& c, const Stage& s) {
  toLayout(s, x, y);

  if (boosting && id == boost_touch_id) {
    boosting = false;
    setAcceleration(false, c);
    return;
  }

  if (control_touch_down && id == control_touch_id) {
    control_touch_down = false;
    if (double_tap_accel) {
      double_tap_accel = false;
      setAcceleration(false, c);
    }
    // xm, ym stay: the snake keeps its heading
    return;
  }

  liftFingers(id);

  // The touch is over: its regions let go of its id, so that the host reusing the id (the mouse
  // always has the same one) can never reach a button this touch went down on.
  auto regs = regionsOf(*this, id);
  for (const auto& reg : regs) reg->id = -1;
  for (size_t i = regs.size(); i-- > 0;) {
    TouchRegion& reg = *regs[i];
    if (!stillRegistered(*this, &reg)) continue;
    if (reg.r.contains(x, y)) {
      reg.inside = true;
      if (reg.tgo && reg.tgo->touchUp) reg.tgo->touchUp(reg);
      reg.inside = false;
      return;
    }
    reg.inside = false;
    if (reg.tgo && reg.tgo->touchUp) reg.tgo->touchUp(reg);  // not a click
  }

  unhandledInputUp(c);
}

}  // namespace wrendal
