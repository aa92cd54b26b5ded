#pragma once
// Food rules of an arena: spawning near a player, what a pellet gives, and the trail of pellets a
// snake killed by a body leaves.
#include "rules/body_points.h"

namespace rules {

// Whether a frame spawns a pellet near the player, given the last food index (count − 1) and
// the frame's random draw r in [0, 1): a thin arena fills fast, a full one not at all.
inline bool shouldSpawnFood(int totalFoods, double r) {
  return totalFoods < 150 && ((totalFoods < 25 && r < 0.3) || r < 0.1);
}

// The fullness one pellet of size sz gives at growth factor g.
inline double foodGrowth(double g, double sz) { return g * sz * sz * 25 / 7845; }

inline constexpr double body_food_size = 16;

// The body of snake s (fields xx, yy, lsz, pts) turned into pellets: walking from the head through
// the live points, two per step, at the step's start and its middle, each scattered within half a
// body width. add(x, y, size, fast, colour) places one; where exactly is the storage's business
// (the server keeps pellets on whole units inside the arena).
template <class S, class Random, class Add>
void dropBodyAsFood(const S& s, Random&& random, Add&& add) {
  double ax = s.xx, ay = s.yy;
  walkLivePoints(s.pts, [&](const auto& b) {
    const double mx = (ax + b.xx) / 2, my = (ay + b.yy) / 2;
    for (int k = 0; k < 2; ++k) {
      const double x = (k == 0 ? ax : mx) + s.lsz * (random() - 0.5);
      const double y = (k == 0 ? ay : my) + s.lsz * (random() - 0.5);
      add(x, y, body_food_size, true, int(random() * 8));
    }
    ax = b.xx;
    ay = b.yy;
    return false;
  });
}

}  // namespace rules
