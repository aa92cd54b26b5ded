// Offline deaths: a head that crosses or touches another snake's body, or leaves the arena, dies;
// a snake killed by a body turns into a trail of food.
#include <cmath>

#include "rules/angles.h"
#include "rules/collision.h"
#include "shell/main.h"

namespace wrendal {

bool Main::offlineCollision(Snake& s) {
  size_t i = size_t(rules::angleIndex(s.ang));
  const double ux = angx[i], uy = angy[i];
  rules::Vec t2{s.xx + ux * s.sc * 29 / 2, s.yy + uy * s.sc * 29 / 2};
  rules::Vec t1 = s.hlt ? rules::Vec{s.ltipx, s.ltipy} : rules::Vec{t2.x + 0.01, t2.y + 0.01};
  s.hlt = true;
  s.ltipx = t2.x;
  s.ltipy = t2.y;

  for (size_t n = snakes.size(); n-- > 0 && !s.collided;) {
    Snake& o = *snakes[n];
    if (&o == &s || o.collided || o.dead) continue;
    // Nothing of a body that lies farther than the hit reach from the tip can be hit. The box
    // is from the frame's start: a head moves at most one spacing per frame, and new points and
    // tightening stay within that.
    const double reach = 3.666 * (s.sc + o.sc) * 29 / 2 + msl + 1;
    if (t2.x < o.bbx1 - reach || t2.x > o.bbx2 + reach || t2.y < o.bby1 - reach || t2.y > o.bby2 + reach) continue;
    // the body as a chain: the head (from its previous tip), then the live points newest first
    rules::Vec q{o.ltipx, o.ltipy};
    rules::Vec p{o.xx, o.yy};
    if (rules::headHitsBody(t1, t2, ux, uy, s.sc, o.sc, q, p)) {
      s.collided = true;
      break;
    }
    for (size_t j = o.pts.size(); j-- > 0;) {
      const SnakePoint& bp = *o.pts[j];
      if (bp.dying) break;
      q = p;
      p = {bp.xx, bp.yy};
      if (rules::headHitsBody(t1, t2, ux, uy, s.sc, o.sc, q, p)) {
        s.collided = true;
        break;
      }
    }
  }
  if (s.collided) dropBodyFood(s);

  double dx = s.xx - gameRadius, dy = s.yy - gameRadius;
  if (!s.collided && dx * dx + dy * dy <= gameRadius98 * gameRadius98) return false;
  killSnake(s);
  s.collided = false;
  if (&s == snake.get()) endSinglePlayer();
  return true;
}

void Main::dropBodyFood(Snake& s) {
  double ax = s.xx, ay = s.yy;
  for (size_t j = s.pts.size(); j-- > 0;) {
    const SnakePoint& b = *s.pts[j];
    if (b.dying) break;
    const double mx = (ax + b.xx) / 2, my = (ay + b.yy) / 2;
    for (int k = 0; k < 2; ++k) {
      double x = (k == 0 ? ax : mx) + s.lsz * (random() - 0.5);
      double y = (k == 0 ? ay : my) + s.lsz * (random() - 0.5);
      addFoodInCell(x, y, 16, true, int(random() * 8));
    }
    ax = b.xx;
    ay = b.yy;
  }
}

int Main::cellOf(double v) const {
  if (sector_size <= 0) return 0;
  double c = v / sector_size;
  if (!(std::fabs(c) < 1e9)) return 0;
  return int(c);
}

Food* Main::addFoodInCell(double x, double y, double size, bool fast, int colour) {
  Food* f = newFood(x, y, size, fast, colour);
  f->sx = cellOf(x);
  f->sy = cellOf(y);
  return f;
}

}  // namespace wrendal
