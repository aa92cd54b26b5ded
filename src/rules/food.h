#pragma once
// Food rules of the offline arena.

namespace rules {

// Whether a frame spawns a pellet near the player, given the last food index (count − 1) and
// the frame's random draw r in [0, 1): a thin arena fills fast, a full one not at all.
inline bool shouldSpawnFood(int totalFoods, double r) {
  return totalFoods < 150 && ((totalFoods < 25 && r < 0.3) || r < 0.1);
}

// The fullness one pellet of size sz gives at growth factor g.
inline double foodGrowth(double g, double sz) { return g * sz * sz * 25 / 7845; }

}  // namespace rules
