#pragma once
// The offline head-against-body test: a head's tip sweeps from its previous place to its new
// one each frame, and it collides with another snake's body when that sweep crosses a link of
// the body or the tip lands on a body point.
#include <algorithm>
#include <cmath>

namespace rules {

struct Vec {
  double x = 0, y = 0;
};

// Whether the lines through a1–a2 and b1–b2 meet at a point inside both segments' boxes
// (inclusive; a box of zero width counts only an exact match). Parallel lines never cross.
inline bool segmentsCross(Vec t1, Vec t3, Vec q, Vec p) {
  double a1 = t1.y - t3.y, b1 = t3.x - t1.x, c1 = a1 * t3.x + b1 * t3.y;
  double a2 = p.y - q.y, b2 = q.x - p.x, c2 = a2 * q.x + b2 * q.y;
  double det = a1 * b2 - a2 * b1;
  if (det == 0) return false;
  double x = (b2 * c1 - b1 * c2) / det, y = (a1 * c2 - a2 * c1) / det;
  auto within = [](double v, double e1, double e2) { return v >= std::min(e1, e2) && v <= std::max(e1, e2); };
  return within(x, t1.x, t3.x) && within(y, t1.y, t3.y) && within(x, q.x, p.x) && within(y, q.y, p.y);
}

// One body position p (with its predecessor q on the body chain) against a head whose tip moved
// from t1 to t2 along the unit heading (ux, uy). sc is the head's scale, osc the body's.
inline bool headHitsBody(Vec t1, Vec t2, double ux, double uy, double sc, double osc, Vec q, Vec p) {
  double d = std::max(std::fabs(p.x - t2.x), std::fabs(p.y - t2.y));
  if (!(d < 3.666 * (sc + osc) * 29 / 2)) return false;
  // the sweep reaches half the body's width past the tip, so a thick body is not slipped through
  Vec t3{t2.x + ux * osc * 29 / 2, t2.y + uy * osc * 29 / 2};
  if (segmentsCross(t1, t3, q, p)) return true;
  double r = 0.975 * osc * 29 / 2;
  if (d < r) {
    double dx = p.x - t2.x, dy = p.y - t2.y;
    if (std::sqrt(dx * dx + dy * dy) < r) return true;
  }
  return false;
}

}  // namespace rules
