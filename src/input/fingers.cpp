// The arrows of arrow mode: made under a new finger, dragged by it, fading and flying off once it
// lifts, glowing while the snake boosts; and the boost button's opacity.
#include <algorithm>
#include <cmath>

#include "input/input.h"

namespace wrendal {

Finger& Input::addFinger(int touch_id, double sx, double sy, const InputContext& c) {
  if (size_t(finger_count) == fingers.size()) fingers.push_back(std::make_unique<Finger>());
  Finger& f = *fingers[size_t(finger_count++)];
  f = Finger{};
  f.touch_id = touch_id;
  f.avx = std::cos(twang);
  f.avy = std::sin(twang);
  // 39 scaled units out from the head, along the current heading
  double k = (c.own ? c.own->sc : 1) * c.gsc * 39;
  f.xx = f.rx = f.ofx = f.avx * k;
  f.yy = f.ry = f.ofy = f.avy * k;
  f.sx = sx;
  f.sy = sy;
  f.a = 0;
  cur_finger = &f;
  had_fingers = true;
  return f;
}

void Input::liftFingers(std::optional<int> touch_id) {
  for (int i = 0; i < finger_count; ++i) {
    Finger& f = *fingers[size_t(i)];
    if (f.dead || (touch_id && f.touch_id != *touch_id)) continue;
    f.dead = true;
    f.avx = std::cos(twang);
    f.avy = std::sin(twang);
  }
}

void Input::animateControls(const InputContext& c, const Stage& s, double vfr) {
  stepDesktopInput(c, s);
  boost_a = boosting ? std::min(0.6, boost_a + vfr * 0.05) : std::max(0.3, boost_a - vfr * 0.05);
  if (pictures.boost) pictures.boost->alpha = float(boost_a);

  if (c.own && cur_finger) cur_finger->accel = c.own->boost_shown;
  for (int i = finger_count - 1; i >= 0; --i) {
    Finger& f = *fingers[size_t(i)];
    if (f.accel) {
      f.accel_a = std::min(1.0, f.accel_a + vfr * 0.02);
      f.accel_fr += vfr * 0.22;
    } else if (f.accel_a > 0) {
      f.accel_a = std::max(0.0, f.accel_a - vfr * 0.03);
      f.accel_fr += vfr * 0.22;
    }
    if (f.dead) {
      f.dead_fr += vfr * 0.01;
      // the newest arrow lingers; older ones clear out fast
      f.a -= vfr * (&f == cur_finger ? 0.01 : 0.06);
      if (f.a <= 0) {
        if (&f == cur_finger) cur_finger = nullptr;
        // the last entry (already visited) takes its place; the spare keeps its slot for reuse
        std::swap(fingers[size_t(i)], fingers[size_t(finger_count - 1)]);
        --finger_count;
      }
    } else {
      f.dead_fr = std::max(0.0, f.dead_fr - vfr * 0.02);
      f.a = std::min(0.85, f.a + vfr * 0.03);
    }
  }
}

void Input::drawFingers(const InputContext& c, const Stage& s) {
  drawPadFocus(s);
  gpu::QuadBatch* arrow_batch = pictures.arrows;
  gpu::QuadBatch* arrow_add_batch = pictures.arrows_glow;
  if (finger_count > 0) {
    if (!c.own || c.own->dead) {
      finger_count = 0;
      cur_finger = nullptr;
      return;
    }
    if (arrow_batch) arrow_batch->clear();
    if (arrow_add_batch) arrow_add_batch->clear();
    bool can_draw = arrow_batch && arrow_add_batch && arrow_stamp.texture.valid();
    gpu::Image& img = arrow_stamp;
    for (int i = finger_count - 1; i >= 0; --i) {
      Finger& f = *fingers[size_t(i)];
      double k = std::abs(f.xx - f.rx) + std::abs(f.yy - f.ry) < 40 ? 0.2 : 0.6;
      f.rx += (f.xx - f.rx) * k;
      f.ry += (f.yy - f.ry) * k;
      if (!can_draw) continue;
      if (f.dead) {
        double d = std::pow(f.dead_fr, 2.5) * 260;
        img.setPosition(float(f.rx + f.avx * d), float(f.ry + f.avy * d));
        img.rotation = float(twang);
      } else {
        img.setPosition(float(f.rx), float(f.ry));
        img.rotation = float(std::atan2(f.ry, f.rx));  // pointing away from the head
      }
      img.setScale(float(0.5 + 0.25 * f.accel_a));
      img.color = uint32_t(c.own->arrow_color) & 0xFFFFFF;
      img.alpha = float(f.a);
      arrow_batch->addImage(img);
      if (f.accel_a > 0) {
        img.alpha = float(f.a * f.accel_a * (0.5 + 0.5 * std::cos(f.accel_fr)));
        arrow_add_batch->addImage(img);
      }
    }
  } else if (had_fingers) {
    if (arrow_batch) arrow_batch->clear();
    if (arrow_add_batch) arrow_add_batch->clear();
    had_fingers = false;
  }
}

}  // namespace wrendal
