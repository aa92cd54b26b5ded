// Food and prey animation. Growing and eaten pellets are shown every frame in the moving batch;
// a grown pellet settles into its grid cell's batch (the renderer's), rebuilt only when one of
// its pellets leaves.
//
//   updatePreys        swim, fade in, slide into the eater
//   updateFoods        grow, settle, slide into the eater
#include <cmath>

#include "rules/angles.h"
#include "world/easing.h"
#include "world/world.h"

namespace wrendal {

namespace {

// Raised cosine moved 0.66 of the way towards itself applied once more.
double appearance(double f) {
  double r0 = 0.5 * (1 - std::cos(rules::pi1 * f));
  return r0 + (0.5 * (1 - std::cos(rules::pi1 * r0)) - r0) * 0.66;
}

}  // namespace

void World::updatePreys(const Frame& frame) {
  const double vfr = frame.units;
  const int vfrb = frame.ticks;
  for (size_t n = preys.size(); n-- > 0;) {
    Prey& p = *preys[n];
    // turn and step of this frame
    double mang = mamu2 * vfr;
    double csp = p.sp * vfr / 4;
    // drain the position corrections
    if (vfrb >= 1) drainEasing2(p.fxs, p.fys, p.fpos, p.ftg, p.fx, p.fy, vfrb);
    // turn and move
    rules::turnTowards(p.dir, p.ang, p.wang, mang);
    size_t i = size_t(rules::angleIndex(p.ang));
    p.xx += angx[i] * csp;
    p.yy += angy[i] * csp;
    // eaten: shrink into the eater, then go
    if (p.eaten) {
      p.fr = std::min(1.5, p.fr + vfr / 150);
      p.eaten_fr += vfr / 41;
      if (p.eaten_fr >= 1 || !p.eaten_by) {
        removePrey(int(n));
        continue;
      }
      double e = p.eaten_fr;
      p.rad = 1 - e * e * e;
    } else if (p.fr < 1) {
      p.fr += vfr / 150;
      if (p.fr >= 1) {
        p.fr = 1;
        p.rad = 1;
      } else {
        p.rad = appearance(p.fr);
      }
    }
  }
}

void World::updateFoods(const Frame& frame, FoodShow& show) {
  const double vfr = frame.units;
  // the moving batch is filled anew each frame
  if (has_moving_food) {
    has_moving_food = false;
    show.clearMovingFood();
  }
  // every food, last first
  // the foods lie apart on the heap: their lines are fetched well ahead
  constexpr size_t kAhead = 32;
  for (size_t n = foods.size(); n-- > 0;) {
    if (n >= kAhead) __builtin_prefetch(foods[n - kAhead].get(), 1);
    Food& f = *foods[n];
    if (f.eaten) {
      // sliding into the eater's mouth: aimed 43 ahead of the head at first, ending in it
      f.eaten_fr += vfr / 41;
      if (f.eaten_fr >= 1 || !f.eaten_by) {
        removeFood(int(n));
        continue;
      }
      double e = f.eaten_fr, k = e * e;
      f.rad = f.lrrad * (1 - e * e * e);
      double mx, my;
      mouthPoint(*f.eaten_by, k, mx, my);
      f.rx = f.xx + k * (mx - f.xx);
      f.ry = f.yy + k * (my - f.yy);
      if (inFoodBox(f.rx, f.ry)) {
        show.showMovingFood(f, f.rx, f.ry, f.fr, f.rad * 1.35 * (f.sz / 16 + 0.2));
        has_moving_food = true;
      }
      continue;
    }
    // growing in
    if (f.fr < 1) {
      f.fr += f.rsp * vfr / 150;
      f.rx = f.xx;
      f.ry = f.yy;
      if (f.fr >= 1) {
        f.fr = 1;
        f.rad = 1;
        show.foodSettled(f);
      } else {
        f.rad = appearance(f.fr);
        if (inFoodBox(f.rx, f.ry)) {
          show.showMovingFood(f, f.rx, f.ry, f.fr, f.rad * 1.35 * (f.sz / 16 + 0.2));
          has_moving_food = true;
        }
      }
      f.lrrad = f.rad;
    }
    // where it was drawn, for the next frame
    f.rx = f.xx;
    f.ry = f.yy;
  }
}

}  // namespace wrendal
