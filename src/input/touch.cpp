// Touch begin, move and end: the in-game controls first (boost button, flip spot), then steering,
// then the buttons' touch regions; a touch that reaches no button feeds the double-tap boost.
#include <cmath>

#include "shell/main.h"
#include "world/entities.h"

namespace wrendal {

namespace {

// Stage pixels to layout units, top-left origin.
void toLayout(const Main& m, double& x, double& y) {
  if (m.is_mac) {
    x *= 2;
    y *= 2;
  }
  x *= m.force_game_scale;
  y *= m.force_game_scale;
}

// Nearest multiple of 3, halves towards plus infinity.
double round3(double v) { return std::floor(v / 3 + 0.5) * 3; }

// Regions held by the touch `id`, in list order. A copy, so that button callbacks may change the
// list while we walk it.
std::vector<std::shared_ptr<TouchRegion>> regionsOf(const Main& m, int id) {
  std::vector<std::shared_ptr<TouchRegion>> out;
  for (const auto& r : m.touch_regions)
    if (r->id == id) out.push_back(r);
  return out;
}

bool stillRegistered(const Main& m, const TouchRegion* r) {
  for (const auto& q : m.touch_regions)
    if (q.get() == r) return true;
  return false;
}

}  // namespace

void Main::startTouch(int id, double x, double y) {
  toLayout(*this, x, y);
  // The first frames belong to start-up; a touch then is most likely left over from the launch.
  if (ccfr < 8) return;

  bool own_alive = !choosing_skin && snake && !snake->dead;

  if (own_alive && (control_mode == 2 || control_mode == 3)) {
    double bx = x - (mww2 + bsx), by = y - (mhh2 + bsy);
    if (std::sqrt(bx * bx + by * by) < 140) {
      boosting = true;
      double_tap_accel = false;
      setAcceleration(true);
      boost_touch_id = id;
      return;
    }
    double fx = x - mww2, fy = y - 32;
    if (std::sqrt(fx * fx + fy * fy) < 40) {
      flipped_controls = !flipped_controls;
      setSo("flipped_controls", flipped_controls ? "yes" : "no");
      locu_mtm = 0;  // the minimap dot follows the minimap at the next frame
      repositionControls();
      return;
    }
  }

  if (control_mode == 1) {
    liftFingers(std::nullopt);
  } else {
    // While an arrow is held, a further finger does nothing at all.
    for (int i = 0; i < finger_count; ++i)
      if (!fingers[size_t(i)]->dead) return;
  }

  if (own_alive) {
    if (control_mode == 2) {
      Finger& f = addFinger(id, x - mww2, y - mhh2);
      xm = round3(f.xx);
      ym = round3(f.yy);
      twang = std::atan2(ym, xm);
    } else if (!control_touch_down || control_mode == 1) {
      xm = round3(x) - mww2;
      ym = round3(y) - mhh2;
      control_touch_down = true;
      control_touch_id = id;
    }
  }

  refreshTouchRegions();
  for (size_t i = touch_regions.size(); i-- > 0;) {
    std::shared_ptr<TouchRegion> reg = touch_regions[i];
    if (!reg->r.contains(x, y)) continue;
    reg->start_tm = stg.nowMs();
    reg->id = id;
    reg->xx = reg->lx = x;
    reg->yy = reg->ly = y;
    reg->vx = reg->vy = 0;
    reg->inside = true;
    if (reg->tgo && reg->tgo->touchDown) reg->tgo->touchDown();
    return;
  }

  unhandledInputDown(x, y);
}

void Main::trackTouch(int id, double x, double y) {
  toLayout(*this, x, y);
  // A touch that has moved cannot be the first tap of a double tap.
  if (std::abs(x - ltxx) > 40 || std::abs(y - ltyy) > 40) ltxx = ltyy = 2147483647;

  if (boosting && id == boost_touch_id) return;

  if (control_mode == 2) {
    for (int i = finger_count - 1; i >= 0; --i) {
      Finger& f = *fingers[size_t(i)];
      if (f.dead || f.touch_id != id) continue;
      // the arrow moves by exactly the finger's movement since touch-down
      f.xx = f.ofx + (x - mww2) - f.sx;
      f.yy = f.ofy + (y - mhh2) - f.sy;
      xm = round3(f.xx);
      ym = round3(f.yy);
      if (&f == cur_finger) twang = std::atan2(ym, xm);
    }
  } else if (control_touch_down && id == control_touch_id) {
    xm = round3(x) - mww2;
    ym = round3(y) - mhh2;
    if (control_mode == 3) placeJoystickKnob(std::atan2(ym - jsy, xm - jsx));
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

void Main::endTouch(int id, double x, double y) {
  toLayout(*this, x, y);

  if (boosting && id == boost_touch_id) {
    boosting = false;
    setAcceleration(false);
    return;
  }

  if (control_touch_down && id == control_touch_id) {
    control_touch_down = false;
    if (double_tap_accel) {
      double_tap_accel = false;
      setAcceleration(false);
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

  unhandledInputUp(x, y);
}

}  // namespace wrendal
