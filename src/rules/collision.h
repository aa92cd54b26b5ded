#pragma once
// The head-against-body test of the offline game and the game server: a head's tip sweeps from
// its previous place to its new one each frame, and it collides with another snake's body when
// that sweep crosses a link of the body or the tip lands on a body point.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "rules/body_points.h"
#include "rules/constants.h"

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

// A head's tip this frame (t2) and the frame before (t1), with the unit heading and scale.
struct TipSweep {
  Vec t1, t2;
  double ux = 1, uy = 0, sc = 1;
};

// Moves the remembered tip of snake s (fields xx, yy, sc, hlt, ltipx, ltipy) to where its head
// points now, and returns the sweep from the old tip. A snake without a remembered tip sweeps a
// hair's breadth. The unit heading is the caller's: the client reads it from its angle tables.
template <class S>
TipSweep moveTip(S& s, double ux, double uy) {
  TipSweep h;
  h.ux = ux;
  h.uy = uy;
  h.sc = s.sc;
  h.t2 = {s.xx + ux * s.sc * 29 / 2, s.yy + uy * s.sc * 29 / 2};
  h.t1 = s.hlt ? Vec{s.ltipx, s.ltipy} : Vec{h.t2.x + 0.01, h.t2.y + 0.01};
  s.hlt = true;
  s.ltipx = h.t2.x;
  s.ltipy = h.t2.y;
  return h;
}

// Whether the sweep hits the body of snake o: a chain of its head (linked back to its previous
// tip) and its live points, newest first.
template <class O>
bool sweepHitsBody(const TipSweep& h, const O& o) {
  Vec q{o.ltipx, o.ltipy};
  Vec p{o.xx, o.yy};
  if (headHitsBody(h.t1, h.t2, h.ux, h.uy, h.sc, o.sc, q, p)) return true;
  return walkLivePoints(o.pts, [&](const auto& bp) {
    q = p;
    p = {bp.xx, bp.yy};
    return headHitsBody(h.t1, h.t2, h.ux, h.uy, h.sc, o.sc, q, p);
  });
}

// How far outside a body's box, measured at the frame's start, a tip can still hit that body:
// the hit reach, the one point spacing a head moves at most in a frame (new points and the
// tightening stay within that), and one unit more for the whole units a server lays points at.
inline double sweepReach(double sc, double osc) { return 3.666 * (sc + osc) * 29 / 2 + point_spacing + 1; }

// The collision test of snake s after its move against every other live snake in `snakes`
// (pointers to records with dead, sc, xx, yy, ltipx, ltipy, pts and the body_box of the frame's
// start), walked from the last index down. True when s's tip sweep crossed or touched a body;
// s's remembered tip moves on either way.
template <class Snakes, class S>
bool headCollides(S& s, double ux, double uy, const Snakes& snakes) {
  const TipSweep h = moveTip(s, ux, uy);
  for (size_t n = snakes.size(); n-- > 0;) {
    const auto& o = *snakes[n];
    if (&o == &s || o.dead) continue;
    if (o.body_box.farFrom(h.t2.x, h.t2.y, sweepReach(s.sc, o.sc))) continue;
    if (sweepHitsBody(h, o)) return true;
  }
  return false;
}

}  // namespace rules
