#pragma once
// Per-snake rules that the offline game and the game server both run: size from the part count,
// the boost ramp, the mouth that eats, the price of boosting, and how long a new computer snake is.
#include <algorithm>
#include <cmath>

#include "rules/body_points.h"
#include "rules/timers.h"

namespace rules {

// What a snake's part count makes of it: scale (1 to 6), scale^1.3, body width, turn factor.
struct SnakeScale {
  double sc = 1, sc13 = 1, lsz = 29, scang = 1;
};

inline SnakeScale scaleFor(int sct) {
  SnakeScale s;
  s.sc = std::min(6.0, 1 + (sct - 2) / 106.0);
  s.sc13 = std::pow(s.sc, 1.3);
  s.lsz = 29 * s.sc;
  double k = (7 - s.sc) / 6;
  s.scang = 0.13 + 0.87 * k * k;
  return s;
}

// Cruising speed at scale sc.
inline double normalSpeedFor(double normalSpeed1, double normalSpeed2, double sc) {
  return normalSpeed1 + normalSpeed2 * sc;
}

// One frame (vfr frame units) of the boost ramp. Returns true when the amount moved, in which case
// the speed is normal + (boost − normal) × amount. Heavier snakes speed up and slow down more slowly.
inline bool boostRampStep(bool accelerating, double& amount, double sc, double vfr) {
  double k = 1 + 0.305 * (sc - 1);
  if (accelerating) {
    if (amount < 0.9999) {
      amount = std::min(1.0, amount + 0.015 * vfr / k);
      return true;
    }
  } else if (amount > 0) {
    amount = std::max(0.0, amount - 0.02 * vfr / k);
    return true;
  }
  return false;
}

inline double rampedSpeed(double normal, double boost, double amount) { return normal + (boost - normal) * amount; }

// The mouth sits ahead of the head, farther ahead the faster the snake goes.
inline double mouthReach(double lsz, double sp) { return (0.36 * lsz + 31) * sp / 4.8; }

// Whether a pellet (dx, dy) away from the mouth is within reach of a snake with scale^1.3 sc13.
inline bool mouthReaches(double dx, double dy, double sc13) {
  double box = 70 * sc13;
  return std::fabs(dx) <= box && std::fabs(dy) <= box && dx * dx + dy * dy < 1600 * sc13;
}

// Boosting: every boost_charge_ms a boosting snake pays boost_charge × the growth factor of its
// fullness, dropping a small pellet at its tail when it has something to give.
inline constexpr double boost_charge = 0.16;
inline bool boostDropsFood(int sct, double fam) { return sct > 2 || fam >= 0.14; }
inline double boostFoodSize(double r) { return 3 + std::pow(r, 2.5); }

// What one call of chargeBoost took.
enum class BoostPaid {
  nothing,   // not boosting, or not yet due
  fullness,  // fam went down (a snake of two parts that ran dry also stopped boosting)
  part,      // fam ran out and the oldest live point went with one part
};

// The boost cost of snake s (fields accelerating, last_poop_tm, sct, fam, pts) at time now.
// The world answers: random() in [0, 1); growthFactor(s); insideArena(x, y); addFood(x, y, size,
// fast, colour); loseTailPoint(s), which lets the oldest live point go (dying, or dropped); and
// sizeRefresh(s). A snake never pays itself below two parts: at two it stops boosting instead.
template <class S, class World>
BoostPaid chargeBoost(S& s, double now, World& w) {
  if (!s.accelerating || !takeTurn(s.last_poop_tm, now, boost_charge_ms)) return BoostPaid::nothing;
  if (boostDropsFood(s.sct, s.fam)) {
    const double size = boostFoodSize(w.random());
    const int colour = int(w.random() * 9);
    if (const auto* tail = oldestLivePoint(s.pts)) {
      const double x = std::trunc(tail->xx), y = std::trunc(tail->yy);
      if (w.insideArena(x, y)) w.addFood(x, y, size, true, colour);
    }
  }
  s.fam -= boost_charge * w.growthFactor(s);
  if (s.fam > 0) return BoostPaid::fullness;
  if (s.sct <= 2) {
    s.fam = 0;
    s.accelerating = false;
    return BoostPaid::fullness;
  }
  s.fam += 0.999999999;
  w.loseTailPoint(s);
  --s.sct;
  w.sizeRefresh(s);
  return BoostPaid::part;
}

// Pellets that spawn around a player.
inline double spawnedFoodSize(double r) { return 2 + std::pow(r, 2.5) * 14.5; }

// Body parts of a new computer snake, from the length score of the player it is made for.
inline int computerSnakeParts(int score, double r) {
  double r2 = r * r;
  if (score > 100000) return 20 + int(std::floor(210 * r2));
  if (score > 20000) return 10 + int(std::floor(190 * r2));
  if (score > 7000) return 6 + int(std::floor(150 * r2));
  if (score > 5000) return 4 + int(std::floor(130 * r2));
  if (score > 2000) return 3 + int(std::floor(110 * r2));
  return 2 + int(std::floor(100 * r2));
}

}  // namespace rules
