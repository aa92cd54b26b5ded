// Snake motion: offline steering of the own snake, the boost ramp, and the per-frame update of
// every snake (turning, moving, easing what is shown, retiring dying tail points, fading).
//
//   steerOwnSnake         the player's wish becomes the own snake's wanted heading
//   boostRamp             speed follows the boost wish, heavier snakes more slowly
//   updateSnakes          the frame's motion of every snake
//   offlineGrowthStep     a new body point each time the head has moved one spacing
#include <algorithm>
#include <cmath>

#include "rules/angles.h"
#include "rules/body_points.h"
#include "rules/snake_rules.h"
#include "world/easing.h"
#include "world/world.h"

namespace wrendal {

namespace {

// v moves towards target by at most step without passing it.
double approach(double v, double target, double step) {
  if (v < target) return std::min(target, v + step);
  if (v > target) return std::max(target, v - step);
  return v;
}

}  // namespace

void World::steerOwnSnake(double heading, bool eyes, bool from_desk) {
  Snake& o = *snake;
  if (eyes) lookAlong(heading);
  // At a desk a wish along the heading means straight on: a key let go ends its turn at once.
  if (!rules::steerTowards(heading, o.ang, o.dir, o.wang) && from_desk) {
    o.wang = heading;
    o.dir = 0;
  }
}

void World::lookAlong(double heading) {
  if (snake) snake->eang = heading;
}

void World::boostRamp(const Frame& frame) {
  for (size_t n = snakes.size(); n-- > 0;) {
    Snake& o = *snakes[n];
    if (rules::boostRampStep(o.accelerating, o.acceleration_amount, o.sc, frame.units)) {
      o.sp = rules::rampedSpeed(o.normal_speed, normalSpeed3, o.acceleration_amount);
      o.spang = std::min(1.0, o.sp / spangdv);
    }
  }
}

void World::updateSnakes(const Frame& frame, bool offline, WorldEvents& events) {
  const double vfr = frame.units;
  const int vfrb = frame.ticks;
  if (offline) measureBodies();
  for (size_t n = snakes.size(); n-- > 0;) {
    if (n >= snakes.size()) continue;  // the list shrank under us (a removal during the frame)
    SnakeRef keep = snakes[n];         // the snake may leave the list during its own update
    Snake& o = *keep;
    // turn and step of this frame
    double mang = mamu * vfr * o.scang * o.spang;
    double csp = std::min(o.sp * vfr / 4, double(o.msl));
    // shown speed and length
    if (!o.dead) {
      if (o.iiv) {
        o.tsp = approach(o.tsp, o.sp, 0.3 * vfr);
        if (o.tsp > o.fsp) o.sfr += (o.tsp - o.fsp) * vfr * 0.021;
        if (vfrb >= 1) drainEasing(o.fls, o.flpos, o.fltg, o.fl, vfrb);
        o.cfl = o.tl + o.fl;
      } else {
        o.cfl = o.tl;
      }
    }
    // turning, dead snakes too
    rules::turnTowards(o.dir, o.ang, o.wang, mang);
    // the newest point settles
    o.ehl = std::min(1.0, o.ehl + 0.03 * vfr);
    // head drawing direction: from the newest point to the shown head, blended right after an
    // append with the direction that point was laid in
    if (!o.pts.empty()) {
      const SnakePoint& p = *o.pts.back();
      o.wehang = std::atan2(o.yy + o.fy - p.yy - p.fy + p.eby * (1 - o.ehl),
                            o.xx + o.fx - p.xx - p.fx + p.ebx * (1 - o.ehl));
    }
    if (!o.dead && o.ehang != o.wehang) {
      double v = rules::normDiff(o.wehang - o.ehang);
      if (v < 0)
        o.edir = 1;
      else if (v > 0)
        o.edir = 2;
    }
    if (o.edir == 1) {
      o.ehang = rules::normAngle(o.ehang - o.easp * vfr);
      if (rules::normDiff(o.wehang - o.ehang) > 0) {
        o.ehang = o.wehang;
        o.edir = 0;
      }
    } else if (o.edir == 2) {
      o.ehang = rules::normAngle(o.ehang + o.easp * vfr);
      if (rules::normDiff(o.wehang - o.ehang) < 0) {
        o.ehang = o.wehang;
        o.edir = 0;
      }
    }
    // moving; offline the head is then tested against the other bodies and may grow a point
    if (!o.dead) {
      size_t i = size_t(rules::angleIndex(o.ang));
      o.xx += angx[i] * csp;
      o.yy += angy[i] * csp;
      o.chl += csp / o.msl;
      if (offline && !offlineCollision(o, events)) offlineGrowthStep(o);
    }
    // body points, whole ticks only
    if (vfrb >= 1) ageBodyPoints(o, frame);
    // pupils
    size_t e = size_t(rules::angleIndex(o.eang));
    o.rex = approach(o.rex, angx[e] * o.pma, vfr / 6);
    o.rey = approach(o.rey, angy[e] * o.pma, vfr / 6);
    // head rings
    if (vfrb >= 1) {
      drainEasing3(o.fxs, o.fys, o.fchls, o.fpos, o.ftg, o.fx, o.fy, o.fchl, vfrb);
      drainEasing(o.fas, o.fapos, o.fatg, o.fa, vfrb);
    }
    // fades
    if (o.dead) {
      o.dead_amt += 0.02 * vfr;
      if (o.dead_amt >= 1) dropFromSnakes(o);
    } else {
      o.alive_amt = std::min(1.0, o.alive_amt + 0.015 * vfr);
    }
  }
}

void World::measureBodies() {
  for (auto& o : snakes) o->body_box = rules::measureBody(*o);
}

void World::ageBodyPoints(Snake& o, const Frame& frame) {
  bool removed = false;
  // Without corrections only the dying run at the tail needs the walk.
  size_t walk = o.pts.size();
  if (o.corrected_points == 0) {
    walk = 0;
    while (walk < o.pts.size() && o.pts[walk]->dying) ++walk;
  }
  int corrected = 0;
  for (size_t j = walk; j-- > 0;) {
    SnakePoint& p = *o.pts[j];
    if (p.dying) {
      p.da += 0.0015 * frame.units;
      if (p.da > 1) {
        p.dying = false;
        points_dp.add(std::move(o.pts[j]));  // leaves a hole, closed after the walk
        removed = true;
        continue;
      }
    }
    if (p.eiu > 0) {
      double sx = 0, sy = 0;
      for (int k = p.eiu - 1; k >= 0; --k) {
        size_t u = size_t(k);
        p.efs[u] += p.ems[u] == 2 ? frame.double_ticks : frame.ticks;
        if (p.efs[u] >= hfc) {
          // the last entry in use takes this slot; it was already summed in this pass
          size_t last = size_t(p.eiu - 1);
          p.exs[u] = p.exs[last];
          p.eys[u] = p.eys[last];
          p.efs[u] = p.efs[last];
          p.ems[u] = p.ems[last];
          --p.eiu;
        } else {
          double w = hfas[size_t(p.efs[u])];
          sx += p.exs[u] * w;
          sy += p.eys[u] * w;
        }
      }
      p.fx = sx;
      p.fy = sy;
      if (p.eiu > 0) ++corrected;
    }
  }
  if (walk == o.pts.size()) o.corrected_points = corrected;  // the whole body was walked: exact again
  if (removed) std::erase(o.pts, nullptr);
  if (o.lnp && !o.pts.empty() && o.lnp != o.pts.back().get()) o.lnp = o.pts.back().get();
  if (o.pts.empty()) o.lnp = nullptr;
}

void World::offlineGrowthStep(Snake& o) {
  if (o.pts.empty()) return;
  const SnakePoint& p = *o.pts.back();
  double dx = std::fabs(o.xx - p.xx), dy = std::fabs(o.yy - p.yy);
  double d;
  if (dx < 15 && dy < 15 && dist16t.size() == 65536)
    d = dist16t[size_t(int(dy * 16) * 256 + int(dx * 16))];
  else
    d = std::sqrt(dx * dx + dy * dy);
  if (!(d >= msl)) return;
  bool grew = o.fam >= 1;
  if (grew) o.fam -= 1;
  const bool own = &o == snake.get();
  double ovx = o.xx + o.fx, ovy = o.yy + o.fy;
  double old = o.chl;
  appendHeadPoint(o, o.xx, o.yy, grew);
  // the shown progress carries on from old − 1 instead of jumping back to 0
  o.chl = 0;
  if (o.iiv) {
    addEasing(o.fchls, o.fpos, rfas, 1 - old);
    o.fchl = o.fchls[size_t(o.fpos)];
    o.ftg = rfc;
  }
  if (own) followOwnHead(ovx, ovy);
}

}  // namespace wrendal
