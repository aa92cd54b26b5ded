// The world renderer: every frame the snake batches are rebuilt from the world model. Food cells
// keep their own static batches (world/food_prey.cpp); here go the prey, the name labels, the
// snakes as chains of shaded discs with shadows and glows, their head decorations and the arena
// border.
//
//   drawWorld       the steps after the camera, in order
//   drawPreys       prey into the moving batch
//   buildSegments   the body curve: disc positions along a smooth curve through the points
//   drawSnake       shadows and discs, antenna, boost and death glows, eyes
//   drawBorder      the dark red band beyond the rim
#include <algorithm>
#include <cmath>

#include "render/lookups.h"
#include "render/stamp.h"
#include "rules/angles.h"
#include "shell/main.h"

namespace wrendal {

namespace {

constexpr double km = 0.25;  // curve sampling step, in point pieces
// A body never needs more discs than this; a peer's absurd coordinates must not grow the pool
// without bound.
constexpr int kMaxSegmentsPerSnake = 1 << 18;
// Spacing below this would only come from a broken value and would loop forever.
constexpr double kMinSpacing = 0.5;

}  // namespace

void Main::drawWorld() {
  // the camera and the cell batch upkeep ran in updateCamera
  // steering arrows
  drawFingers();
  // prey
  drawPreys();
  // the snake batches start empty
  for (gpu::QuadBatch* b : {snake_batch, snake_skin_batch_1, snake_skin_batch_2, snake_skin_batch_3, snake_add_batch})
    if (b) b->clear();

  // visibility and name labels; labels of all snakes lie under all bodies
  for (size_t n = snakes.size(); n-- > 0;) {
    Snake& o = *snakes[n];
    o.iiv = false;
    for (size_t k = o.pts.size(); k-- > 0;) {
      const SnakePoint& p = *o.pts[k];
      if (inBodyBox(p.xx + p.fx, p.yy + p.fy)) {
        o.iiv = true;
        break;
      }
    }
    if (o.na > 0 && snake_batch) {
      const double lx = o.xx + o.fx, ly = o.yy + o.fy + 30 + 13 * o.sc;
      if (lx >= bpx1 - 100 && lx <= bpx2 + 100 && ly >= bpy1 && ly <= bpy2)
        drawText(o.nick, snake_batch, lx, ly,
                 {.size = 16,
                  .colour = uint32_t(o.cs),
                  .alpha = 0.8 * o.na * (1 - o.dead_amt),
                  .align = TextAlign::centre});
    }
  }

  // bodies, newest snake on top
  for (size_t n = snakes.size(); n-- > 0;) {
    Snake& o = *snakes[n];
    if (o.iiv) drawSnake(o);
  }

  // the arena border
  drawBorder();
}

bool Main::inBodyBox(double x, double y) const { return x >= bpx1 && x <= bpx2 && y >= bpy1 && y <= bpy2; }

void Main::drawPreys() {
  for (size_t n = preys.size(); n-- > 0;) {
    const Prey& p = *preys[n];
    double x, y;
    preyDrawPosition(p, x, y);
    if (!inFoodBox(x, y)) continue;
    has_moving_food = true;
    if (!moving_food_batch || p.cv < 0 || p.cv >= int(pellet_pictures.size())) continue;
    const auto& looks = pellet_pictures[size_t(p.cv)].prey;
    if (p.cv2 < 0 || p.cv2 >= int(looks.size()) || !looks[size_t(p.cv2)].ii) continue;
    gpu::Image& img = *looks[size_t(p.cv2)].ii;
    stamp(*moving_food_batch, img, x, y, 0, p.rad, p.rad, 0xFFFFFF, std::min(1.0, p.fr));
  }
}

Segment& Main::nextSegment() {
  if (sgp == sgc) {
    segments.emplace_back();
    ++sgc;
  }
  return segments[size_t(sgp++)];
}

void Main::buildSegments(Snake& o) {
  sgp = 0;
  const double hx = o.xx + o.fx, hy = o.yy + o.fy;
  // the head
  {
    Segment& s = nextSegment();
    s.x = hx;
    s.y = hy;
    s.ang = o.ang + o.fa;
    s.iiv = inBodyBox(hx, hy);
  }
  // the phase keeps every disc at a fixed place relative to the head as the head advances
  const double h = o.chl + o.fchl;
  double r = std::fmod(h, km);
  if (r < 0) r += km;
  const double n = km - r;
  double rl = o.cfl + 1 - km * std::ceil(h / km);
  // the body spacing eases toward its wanted value
  if (o.sep < o.wsep)
    o.sep = std::min(o.wsep, o.sep + 0.003);
  else if (o.sep > o.wsep)
    o.sep = std::max(o.wsep, o.sep - 0.003);
  const double sep = o.sep >= kMinSpacing ? o.sep : kMinSpacing;

  // quadratic pieces from midpoint to midpoint, each point the control of its piece
  double ax = hx, ay = hy, a0x = hx, a0y = hy;
  double lx = hx, ly = hy, mx = hx, my = hy;
  double c = 0;  // curve length since the last disc
  const double ts[4] = {n, n + km, n + 2 * km, n + 3 * km};
  // Discs on the chord from (x0, y0) to (x1, y1), d long (the table's length), every sep.
  auto chord = [&](double x0, double y0, double x1, double y1, double d) {
    if (c + d < sep) {
      c += d;
      return;
    }
    const double dx = x1 - x0, dy = y1 - y0;
    const double ang = segmentAngle(at2lt, dx, dy);  // toward the tail
    double last = 0;
    for (double s = sep - c; s <= d && sgp < kMaxSegmentsPerSnake; s += sep) {
      const double f = s / d;
      Segment& g = nextSegment();
      g.x = x0 + dx * f;
      g.y = y0 + dy * f;
      g.ang = ang;
      g.iiv = inBodyBox(g.x, g.y);
      last = s;
    }
    c = d - last;
  };
  bool ended = false;
  for (size_t k = o.pts.size(); k-- > 0 && rl > -km;) {
    // points live all over the heap: ask for the next ones early
    if (k >= 2) __builtin_prefetch(o.pts[k - 2].get());
    const SnakePoint& p = *o.pts[k];
    const double px = p.xx + p.fx, py = p.yy + p.fy;
    const double m2x = (px + lx) / 2, m2y = (py + ly) / 2;
    if (rl >= 1) {
      // Not the tail yet: the four samples are independent, so their lengths are worked out
      // together and the square roots overlap instead of waiting on each other.
      double sx[5], sy[5], sd[4];
      sx[0] = ax;
      sy[0] = ay;
      for (int q = 0; q < 4; ++q) {
        const double t = ts[q];
        const double q1x = mx + (lx - mx) * t, q1y = my + (ly - my) * t;
        const double q2x = lx + (m2x - lx) * t, q2y = ly + (m2y - ly) * t;
        sx[q + 1] = q1x + (q2x - q1x) * t;
        sy[q + 1] = q1y + (q2y - q1y) * t;
      }
      for (int q = 0; q < 4; ++q) sd[q] = shortLength(sx[q + 1] - sx[q], sy[q + 1] - sy[q]);
      for (int q = 0; q < 4; ++q) chord(sx[q], sy[q], sx[q + 1], sy[q + 1], sd[q]);
      a0x = sx[3];
      a0y = sy[3];
      ax = sx[4];
      ay = sy[4];
      rl -= 1;
    } else {
      // the tail: quarter steps count down, the last one pulled back to the length's fraction
      for (int q = 0; q < 4; ++q) {
        const double t = ts[q];
        a0x = ax;
        a0y = ay;
        const double q1x = mx + (lx - mx) * t, q1y = my + (ly - my) * t;
        const double q2x = lx + (m2x - lx) * t, q2y = ly + (m2y - ly) * t;
        ax = q1x + (q2x - q1x) * t;
        ay = q1y + (q2y - q1y) * t;
        if (rl < 0) {
          ax += (ax - a0x) * rl / km;
          ay += (ay - a0y) * rl / km;
        }
        chord(a0x, a0y, ax, ay, shortLength(ax - a0x, ay - a0y));
        rl -= km;
        if (rl <= -km) {
          ended = true;
          break;
        }
      }
      if (ended) break;
    }
    mx = m2x;
    my = m2y;
    lx = px;
    ly = py;
  }
  // the tail end
  Segment& g = nextSegment();
  g.x = ax;
  g.y = ay;
  g.ang = segmentAngle(at2lt, ax - a0x, ay - a0y);
  g.iiv = inBodyBox(ax, ay);
}

void Main::drawSnake(Snake& o) {
  buildSegments(o);

  // fades: aa for the whole snake, om for the boost, m takes the shadows away while boosting
  const double live = o.alive_amt * (1 - o.dead_amt);
  const double aa = live * live;
  const bool boosting = o.tsp > o.fsp;
  double om = 0, m = 1;
  if (boosting) {
    const double range = o.msp - o.ssp;
    const double k = range > 0 ? std::clamp((o.tsp - o.ssp) / range, 0.0, 1.0) : 1.0;
    om = live * k;
    m = 1 - om;
  }
  const double am = aa * m;
  const double lsz = 29 * o.sc / 64;
  const int rbl = std::max(1, std::min(o.rbl, int(o.rbcs.size())));
  auto colourAt = [&](int j) {
    int c = o.rbcs.empty() ? o.cv : o.rbcs[size_t(j % rbl)];
    return c >= 0 && c < int(kmc_iis.size()) ? c : -1;
  };

  if (snake_batch) {
    gpu::QuadBatch& b = *snake_batch;
    const bool shadows = o.has_shadow && ksmc_ii.texture.valid();
    // 1. near the head the shadows lie under everything
    if (shadows) {
      for (int j = std::min(8, sgp - 1); j >= 0; --j) {
        const Segment& s = segments[size_t(j)];
        if (s.iiv) stamp(b, ksmc_ii, s.x, s.y, 0, lsz, lsz, 0xFFFFFF, am * 0.4 * (1 - j / 9.0));
      }
    }
    // 2. tail to head; each shadow covers the discs behind it and lies under its own disc and
    // the two in front of it
    for (int j = sgp - 1; j >= 0; --j) {
      if (shadows && j >= 2) {
        const int k = j - 2;
        const Segment& s = segments[size_t(k)];
        if (s.iiv) stamp(b, ksmc_ii, s.x, s.y, 0, lsz, lsz, 0xFFFFFF, am * 0.4 * (k < 9 ? k / 9.0 : 1.0));
      }
      const Segment& s = segments[size_t(j)];
      if (!s.iiv) continue;
      int shade = j % 12;
      if (shade >= 6) shade = 11 - shade;
      const int c = colourAt(j);
      if (c < 0 || shade >= int(kmc_iis[size_t(c)].size())) continue;
      stamp(b, kmc_iis[size_t(c)][size_t(shade)], s.x, s.y, s.ang, lsz, lsz, 0xFFFFFF, aa);
    }
  }

  drawAntenna(o, aa);

  if (snake_add_batch) {
    gpu::QuadBatch& b = *snake_add_batch;
    // bright bands run down the body while boosting
    if (boosting) {
      for (int j = sgp - 1; j >= 0; --j) {
        const Segment& s = segments[size_t(j)];
        if (!s.iiv || j % 3 != 0) continue;
        const int c = colourAt(j);
        if (c < 0 || c >= int(kmc_add_iis.size())) continue;
        stamp(b, kmc_add_iis[size_t(c)], s.x, s.y, 0, lsz * 1.5, lsz * 1.5, 0xFFFFFF,
              aa * om * (0.5 + 0.5 * std::cos(j / 4.0 - o.sfr)));
      }
    }
    // a dying snake flickers in its main colour
    if (o.dead && o.cv >= 0 && o.cv < int(kmc_add_iis.size())) {
      const double f = (0.3 + 0.3 * std::fabs(std::sin(5 * pi1 * o.dead_amt))) * std::sin(pi1 * o.dead_amt);
      gpu::Image& img = kmc_add_iis[size_t(o.cv)];
      for (int j = sgp - 1; j >= 0; --j) {
        const Segment& s = segments[size_t(j)];
        if (!s.iiv || j % 3 != 0) continue;
        stamp(b, img, s.x, s.y, s.ang, lsz, lsz, 0xFFFFFF, f * (0.6 + 0.4 * std::cos(j / 4.0 - 15 * o.dead_amt)));
      }
    }
  }

  drawEyes(o, aa);
}

void Main::drawBorder() {
  if (!snake_batch || !border_ii.texture.valid() || !(gameRadius > 0)) return;
  if (!(std::fabs(gameRadius - view_dist) < 4000)) return;
  const double R = gameRadius, R98 = gameRadius98;
  // 41 pieces 100 apart along the rim, centred on the view's direction
  for (int j = -2000; j <= 2000; j += 100) {
    const double a = view_ang + j / R;
    stamp(*snake_batch, border_ii, R + std::cos(a) * R98, R + std::sin(a) * R98, a, 20, 20, 0xFFFFFF, 1);
  }
}

}  // namespace wrendal
