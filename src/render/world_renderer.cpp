// The world renderer: every frame the snake batches are rebuilt from the world model. Food cells
// keep their own static batches; here go the prey, the name labels, the snakes as chains of shaded
// discs with shadows and glows, their head decorations and the arena border.
//
//   draw            the steps after the camera, in order
//   drawPreys       prey into the moving batch
//   buildSegments   the body curve: disc positions along a smooth curve through the points
//   drawSnake       shadows and discs, antenna, boost and death glows, eyes
//   drawBorder      the dark red band beyond the rim
//
// The head decorations are drawn in render/head_decorations.cpp; the inner loops of the curve and
// of the discs are the body kernels (render/body_kernels.h).
#include "render/world_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstddef>
#include <cstring>
#include <limits>

#include "render/body_kernels.h"
#include "render/lookups.h"
#include "render/stamp.h"
#include "rules/angles.h"
#include "world/world.h"

namespace wrendal {

namespace {

constexpr double km = 0.25;  // curve sampling step, in point pieces
// A body never needs more discs than this; a peer's absurd coordinates must not grow the pool
// without bound.
constexpr int kMaxSegmentsPerSnake = 1 << 18;
// Spacing below this would only come from a broken value and would loop forever.
constexpr double kMinSpacing = 0.5;

// four chords' sides at a step (firstOnView)
typedef int v4i __attribute__((vector_size(16)));

}  // namespace

WorldRenderer::WorldRenderer(const World& world, WorldArt& art, BitmapFont& font, const WorldLayers& layers)
    : world_(world), art_(art), font_(font), layers_(layers) {}

void WorldRenderer::draw() {
  // the camera, the cell batch upkeep and the antennas' motion ran in the world's steps before
  // prey
  drawPreys();
  // the snake batches start empty
  for (gpu::QuadBatch* b : {layers_.bodies, layers_.skins_1, layers_.skins_2, layers_.skins_3, layers_.glow})
    if (b) b->clear();

  // name labels (what is in view the world worked out before); labels of all snakes lie under
  // all bodies
  const auto& snakes = world_.snakes;
  for (size_t n = snakes.size(); n-- > 0;) {
    const Snake& o = *snakes[n];
    if (o.na > 0 && layers_.bodies) {
      const double lx = o.xx + o.fx, ly = o.yy + o.fy + 30 + 13 * o.sc;
      if (lx >= world_.bpx1 - 100 && lx <= world_.bpx2 + 100 && ly >= world_.bpy1 && ly <= world_.bpy2)
        font_.drawText(o.nick, layers_.bodies, lx, ly,
                       {.size = 16,
                        .colour = uint32_t(o.cs),
                        .alpha = 0.8 * o.na * (1 - o.dead_amt),
                        .align = TextAlign::centre});
    }
  }

  // bodies, newest snake on top; each fetches the points of the one drawn after it
  size_t n = snakes.size();
  while (n > 0 && !snakes[n - 1]->iiv) --n;
  while (n > 0) {
    const Snake& o = *snakes[--n];
    while (n > 0 && !snakes[n - 1]->iiv) --n;
    body_ahead = n > 0 ? snakes[n - 1].get() : nullptr;
    drawSnake(o);
  }
  body_ahead = nullptr;

  // the arena border
  drawBorder();
}

void WorldRenderer::drawPreys() {
  for (size_t n = world_.preys.size(); n-- > 0;) {
    const Prey& p = *world_.preys[n];
    double x, y;
    world_.preyDrawPosition(p, x, y);
    if (!world_.inFoodBox(x, y)) continue;
    if (!layers_.moving_food || p.cv < 0 || p.cv >= int(world_.pellet_pictures.size())) continue;
    const auto& looks = world_.pellet_pictures[size_t(p.cv)].prey;
    if (p.cv2 < 0 || p.cv2 >= int(looks.size()) || !looks[size_t(p.cv2)].ii) continue;
    gpu::Image& img = *looks[size_t(p.cv2)].ii;
    stamp(*layers_.moving_food, img, x, y, 0, p.rad, p.rad, 0xFFFFFF, std::min(1.0, p.fr));
  }
}

// The pool grows only when a body needs more discs than any before it.
void WorldRenderer::reserveSegments(size_t n) {
  if (n <= size_t(sgc)) return;
  segments.resize(n);
  seg_cos.resize(n, 1);
  seg_sin.resize(n, 0);
  sgc = int(n);
}

Segment& WorldRenderer::nextSegment() {
  reserveSegments(size_t(sgp) + 1);
  return segments[size_t(sgp++)];
}

bool WorldRenderer::turnTable() {
  const std::vector<double>& at2lt = world_.at2lt;
  if (at2lt.size() != 65536) return false;
  if (at2turn.size() != 65536) {
    // the turn of a disc placed at a table angle, worked out once instead of per disc
    at2turn.resize(65536);
    for (size_t i = 0; i < 65536; ++i) {
      const float a = float(at2lt[i]);
      at2turn[i] = {at2lt[i], std::cos(a), std::sin(a)};
    }
  }
  return true;
}

namespace {

// Length of a chord from the table in sixteenths, as shortLength gives it, without a square root.
inline double chordLength(const FoldedLengths& t, double dx, double dy) {
  dx = std::fabs(dx);
  dy = std::fabs(dy);
  if (dx < 15 && dy < 15) [[likely]] {  // NaN fails here
    const unsigned a = unsigned(dx * 16), b = unsigned(dy * 16);
    const unsigned hi = a < b ? b : a, lo = a < b ? a : b;
    return t.v[hi * (hi + 1) / 2 + lo];
  }
  return std::sqrt(dx * dx + dy * dy);
}

// Which sides of a box a place lies beyond, one bit each.
struct Sides {
  double x1, x2, y1, y2;
  uint8_t operator()(double x, double y) const {
    return uint8_t(int(x < x1) | int(x > x2) << 1 | int(y < y1) << 2 | int(y > y2) << 3);
  }
};

// The first chord from j on that is not off the view (its ends share no side beyond it), or nc
// when there is none: four chords at a step, each step only a test that none of them is shown.
inline size_t firstOnView(const int32_t* ss, size_t j, size_t nc) {
  for (; j + 4 <= nc; j += 4) {
    v4i a, b;
    std::memcpy(&a, ss + j, sizeof a);
    std::memcpy(&b, ss + j + 1, sizeof b);
    const v4i shown = (a & b) == 0;
    uint64_t h[2];
    std::memcpy(h, &shown, sizeof h);
    if (h[0] | h[1]) break;
  }
  while (j < nc && (ss[j] & ss[j + 1])) ++j;
  return j;
}

}  // namespace

void WorldRenderer::buildSegments(const Snake& o) {
  sgp = 0;
  off_spans.clear();
  const double hx = o.xx + o.fx, hy = o.yy + o.fy;
  // the head
  {
    Segment& s = nextSegment();
    s.x = hx;
    s.y = hy;
    s.ang = o.ang + o.fa;
    s.iiv = world_.inBodyBox(hx, hy);
    const float r = float(s.ang);
    seg_cos[0] = std::cos(r);
    seg_sin[0] = std::sin(r);
  }
  // the phase keeps every disc at a fixed place relative to the head as the head advances
  const double h = o.chl + o.fchl;
  double r = std::fmod(h, km);
  if (r < 0) r += km;
  const double n = km - r;
  double rl = o.cfl + 1 - km * std::ceil(h / km);
  const double sep = o.sep >= kMinSpacing ? o.sep : kMinSpacing;
  const bool tables = turnTable();

  // quadratic pieces from midpoint to midpoint, each point the control of its piece. The points
  // are gathered into flat lists first (newest first, the head before them), so the samples and
  // chord lengths of the whole body are worked out in straight loops over memory; then one walk
  // along the chords lays a disc every sep.
  const size_t np = o.pts.size();
  // pieces while the remaining length is a whole piece or more
  const size_t whole = rl >= 1 ? (rl < double(np) ? size_t(rl) : np) : 0;
  // the tail after the whole pieces takes at most five quarter steps
  constexpr size_t kTailSteps = 6;
  // Points the curve reaches: the whole pieces and the tail's. The rest (most of a dying tail run,
  // or a body longer than its shown length) is never read.
  const size_t used = std::min(np, whole + (kTailSteps + 3) / 4);
  double* qx = room(body_x, used + 1);
  double* qy = room(body_y, used + 1);
  qx[0] = hx;
  qy[0] = hy;
  // A body that has been recycled a while is spread over the point slab: fetch well ahead, so many
  // lines come in at once. The first `have` were fetched while the body before was sampled.
  const size_t have = fetched_body == &o ? std::min(fetched_points, used) : 0;
  fetched_body = nullptr;
  constexpr size_t kAhead = 48;
  for (size_t k = have; k < have + kAhead && k < used; ++k) __builtin_prefetch(o.pts[np - 1 - k].get());
  // a point's place and offset lie side by side: both sums in one vector add
  typedef double v2d __attribute__((vector_size(16)));
  auto take = [&](size_t k) {
    const SnakePoint& p = *o.pts[np - 1 - k];
    v2d at, off;
    std::memcpy(&at, &p.xx, sizeof at);
    std::memcpy(&off, &p.fx, sizeof off);
    const v2d shown = at + off;
    qx[k + 1] = shown[0];
    qy[k + 1] = shown[1];
  };
  size_t k = 0;
  for (; k < have; ++k) take(k);
  for (; k + kAhead < used; ++k) {
    __builtin_prefetch(o.pts[np - 1 - kAhead - k].get());
    take(k);
  }
  for (; k < used; ++k) take(k);
  const double ts[4] = {n, n + km, n + 2 * km, n + 3 * km};
  // the midpoints, the head first: piece k runs from mh[k] to mh[k + 1] around point k. The whole
  // pieces work theirs out as they go; these lists hold the tail's (and, below, a plain body's).
  double* mhx = room(mid_x, used + 1);
  double* mhy = room(mid_y, used + 1);
  auto midpoints = [&](size_t from) {
    if (from == 0) {
      mhx[0] = hx;
      mhy[0] = hy;
      from = 1;
    }
    for (size_t k = from; k <= used; ++k) {
      mhx[k] = (qx[k] + qx[k - 1]) / 2;
      mhy[k] = (qy[k] + qy[k - 1]) / 2;
    }
  };
  midpoints(whole);
  double* sx = room(samp_x, 4 * whole + kTailSteps + 4);
  double* sy = room(samp_y, 4 * whole + kTailSteps + 4);
  double* sd = room(chord_len, 4 * whole + kTailSteps + 4);
  double* pc = room(chord_at, 4 * whole + kTailSteps + 4);
  int32_t* ss = room(samp_sides, 4 * whole + kTailSteps + 4);
  // which sides of the view a sample lies beyond (the box widened a little, so rounding at its
  // edge changes nothing)
  const Sides sides{world_.bpx1 - 1, world_.bpx2 + 1, world_.bpy1 - 1, world_.bpy2 + 1};
  sx[0] = hx;
  sy[0] = hy;
  pc[0] = 0;
  ss[0] = sides(hx, hy);
  const FoldedLengths& lengths = foldedLengths();
  // The points the next body will read (at most its length and a little more), fetched while this
  // one is sampled: a body's points each take a line from far memory, and lines asked for during
  // the arithmetic come in behind it, where the next body's own walk would wait for them. Spread
  // over the steps of eight pieces, a bounded number at each.
  const std::unique_ptr<SnakePoint>* ahead = nullptr;
  size_t fetch = 0, each = 0;
  if (body_ahead && body_ahead != &o && whole > 0) {
    const size_t na = body_ahead->pts.size(), steps = (whole + 7) / 8;
    const double reach = body_ahead->cfl + 3;
    fetch = reach >= 0 && reach < double(na) ? size_t(reach) : na;
    each = std::min<size_t>(32, (fetch + steps - 1) / steps);
    fetch = std::min(fetch, each * steps);
    ahead = body_ahead->pts.data() + na;
    fetched_body = body_ahead;
    fetched_points = fetch;
  }
  // The whole pieces four samples at a time (sampleWholePieces); a chord too long for the table
  // (or a broken one) sends the whole body through the plain walk below.
  bool plain = 4 * whole * 22.0 >= 33554432.0 ||  // 2^25
               !sampleWholePieces({qx, qy, whole, {ts[0], ts[1], ts[2], ts[3]}, lengths.v, sides.x1, sides.x2,
                                   sides.y1, sides.y2, sx, sy, pc, ss, ahead, fetch, each});
  double run = whole ? pc[4 * whole] : 0;
  size_t nc = 4 * whole;  // chords so far
  if (plain) {
    // the same samples one at a time, and the lengths added in order
    midpoints(0);
    for (size_t k = 0; k < whole; ++k) {
      const double m0x = mhx[k], lx = qx[k], m2x = mhx[k + 1];
      const double m0y = mhy[k], ly = qy[k], m2y = mhy[k + 1];
      for (int q = 0; q < 4; ++q) {
        const double t = ts[q];
        const double q1x = m0x + (lx - m0x) * t, q2x = lx + (m2x - lx) * t;
        const double q1y = m0y + (ly - m0y) * t, q2y = ly + (m2y - ly) * t;
        const size_t i = 1 + 4 * k + size_t(q);
        sx[i] = q1x + (q2x - q1x) * t;
        sy[i] = q1y + (q2y - q1y) * t;
        ss[i] = sides(sx[i], sy[i]);
      }
    }
    run = 0;
    for (size_t i = 0; i < nc; ++i) {
      const double d = chordLength(lengths, sx[i + 1] - sx[i], sy[i + 1] - sy[i]);
      sd[i] = d;
      run += d;
      pc[i + 1] = run;
    }
  }

  // the tail: quarter steps count down, the last one pulled back to the length's fraction
  {
    double ax = sx[nc], ay = sy[nc];
    double lx = qx[whole], ly = qy[whole];
    double m0x = mhx[whole], m0y = mhy[whole];
    rl -= double(whole);
    bool ended = false;
    for (size_t k = whole; k < used && rl > -km && !ended; ++k) {
      const double px = qx[k + 1], py = qy[k + 1];
      const double m2x = mhx[k + 1], m2y = mhy[k + 1];
      for (int q = 0; q < 4 && nc < 4 * whole + kTailSteps; ++q) {
        const double t = ts[q];
        const double a0x = ax, a0y = ay;
        const double q1x = m0x + (lx - m0x) * t, q1y = m0y + (ly - m0y) * t;
        const double q2x = lx + (m2x - lx) * t, q2y = ly + (m2y - ly) * t;
        ax = q1x + (q2x - q1x) * t;
        ay = q1y + (q2y - q1y) * t;
        if (rl < 0) {
          ax += (ax - a0x) * rl / km;
          ay += (ay - a0y) * rl / km;
        }
        const double d = chordLength(lengths, ax - a0x, ay - a0y);
        sd[nc] = d;
        run += d;
        ++nc;
        sx[nc] = ax;
        sy[nc] = ay;
        ss[nc] = sides(ax, ay);
        pc[nc] = run;
        rl -= km;
        if (rl <= -km) {
          ended = true;
          break;
        }
      }
      m0x = m2x;
      m0y = m2y;
      lx = px;
      ly = py;
    }
  }

  // Discs every sep of curve from the head: disc k sits at curve length k·sep, on the chord whose
  // stretch (pc[i], pc[i + 1]] holds it. Chords wholly off the view (the box widened a little, so
  // rounding at its edge changes nothing) come in runs whose discs are only counted: they are
  // never drawn, so they get neither place nor turn.
  // discs up to curve length l; -1 for a broken (NaN) length, which ends the body
  const double isep = 1 / sep;
  constexpr double kFar = double(kMaxSegmentsPerSnake);
  auto discsTo = [&](double l) -> int64_t {
    const double k = l * isep;
    if (k < kFar) return int64_t(k);
    return k == k ? int64_t(kFar) : -1;
  };
  const int64_t room0 = kMaxSegmentsPerSnake - sgp;  // discs the pool takes for this body
  // Disc after disc: the next one lies on the first chord whose end reaches its number (the
  // lengths only grow, so the chords before it hold none). A chord whose ends both lie beyond
  // one side of the view is off it: the discs of a run of such chords are only counted, without
  // place or turn.
  pc[nc + 1] = std::numeric_limits<double>::infinity();  // ends the search
  const double vx1 = world_.bpx1, vx2 = world_.bpx2, vy1 = world_.bpy1, vy2 = world_.bpy2;  // the body box
  int64_t laid = 0;  // discs so far
  const size_t exact = plain ? 0 : 4 * whole;  // chords without a length in sd
  for (size_t i = 0; laid < room0; ++i) {
    const double next = double(laid + 1);
    while (pc[i + 1] * isep < next) ++i;
    if (i >= nc) break;
    if (ss[i] & ss[i + 1]) {
      const size_t j = firstOnView(ss, i + 1, nc);
      const int64_t k = std::min(discsTo(pc[j]), room0);
      if (k < 0) break;
      const int at = sgp;
      reserveSegments(size_t(at) + size_t(k - laid));
      if (k > laid) {
        for (int64_t q = 0; q < k - laid; ++q) segments[size_t(at) + size_t(q)].iiv = false;
        sgp = at + int(k - laid);
        off_spans.push_back({at, sgp});
        laid = k;
      }
      i = j - 1;
      continue;
    }
    const int64_t k = std::min(discsTo(pc[i + 1]), room0);
    if (k < 0) break;
    const int at = sgp;
    reserveSegments(size_t(at) + size_t(k - laid));
    const double x0 = sx[i], y0 = sy[i];
    const double dx = sx[i + 1] - x0, dy = sy[i + 1] - y0;
    // the wide sums are exact, so there a chord's length is the difference of its ends' lengths
    const double inv = 1 / (i < exact ? pc[i + 1] - pc[i] : sd[i]), p0 = pc[i];
    // toward the tail; the turn's cosine and sine come with the table's angle
    Turn turn;
    int row = -1, col = 0;
    if (tables) {
      if (dx >= -15 && dx < 15 && dy >= -15 && dy < 15) {
        row = int(dy * 8 + 128), col = int(dx * 8 + 128);
      } else if (dx >= -127 && dx < 127 && dy >= -127 && dy < 127) {
        row = int(dy + 128), col = int(dx + 128);
      }
      if (row < 0 || row > 255 || col < 0 || col > 255) row = -1;
    }
    if (row >= 0) {
      turn = at2turn[size_t(row * 256 + col)];
    } else {
      turn.ang = std::atan2(dy, dx);
      turn.cs = std::cos(float(turn.ang));
      turn.sn = std::sin(float(turn.ang));
    }
    // (the pool and the view box in locals: the stores into the pool could alias them)
    Segment* const pool = segments.data();
    float* const cs = seg_cos.data();
    float* const sn = seg_sin.data();
    size_t g = size_t(sgp);
    for (int64_t q = laid + 1; q <= k; ++q, ++g) {
      const double f = (double(q) * sep - p0) * inv;
      Segment& s = pool[g];
      s.x = x0 + dx * f;
      s.y = y0 + dy * f;
      s.ang = turn.ang;
      s.iiv = s.x >= vx1 && s.x <= vx2 && s.y >= vy1 && s.y <= vy2;
      cs[g] = turn.cs;
      sn[g] = turn.sn;
    }
    sgp = int(g);
    laid = k;
  }

  // the tail end
  const double ax = sx[nc], ay = sy[nc];
  const double a0x = nc ? sx[nc - 1] : hx, a0y = nc ? sy[nc - 1] : hy;
  const int at = sgp;
  Segment& g = nextSegment();
  g.x = ax;
  g.y = ay;
  g.ang = segmentAngle(world_.at2lt, ax - a0x, ay - a0y);
  g.iiv = world_.inBodyBox(ax, ay);
  seg_cos[size_t(at)] = std::cos(float(g.ang));
  seg_sin[size_t(at)] = std::sin(float(g.ang));
}

void WorldRenderer::drawSnake(const Snake& o) {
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
  // the colour at place i < rbl of the pattern, and that of disc j
  auto colourOf = [&](int i) {
    int c = o.rbcs.empty() ? o.cv : o.rbcs[size_t(i)];
    return c >= 0 && c < int(art_.kmc_iis.size()) ? c : -1;
  };
  auto colourAt = [&](int j) { return colourOf(j % rbl); };
  // the pattern's colours, once for each run of one colour
  auto eachColour = [&](auto&& f) {
    for (int i = 0; i < rbl; ++i) {
      const int c = colourOf(i);
      if (c >= 0 && (i == 0 || c != colourOf(i - 1))) f(c);
    }
  };

  if (layers_.bodies) {
    gpu::QuadBatch& b = *layers_.bodies;
    // the regions of the pictures this snake uses, taken once for all its discs
    shadow_sprite = spriteOf(art_.ksmc_ii);
    if (disc_sprites.size() < art_.kmc_iis.size() * kShades) disc_sprites.resize(art_.kmc_iis.size() * kShades);
    eachColour([&](int c) {
      for (size_t sh = 0; sh < kShades; ++sh)
        disc_sprites[size_t(c) * kShades + sh] =
            sh < art_.kmc_iis[size_t(c)].size() ? spriteOf(art_.kmc_iis[size_t(c)][sh]) : Sprite{};
    });
    const Sprite& ring = shadow_sprite;
    const DiscDraw draw{segments.data(), seg_cos.data(), seg_sin.data(), sgp, off_spans.data(), off_spans.size(),
                        o.rbcs.empty() ? nullptr : o.rbcs.data(), o.cv, rbl, int(art_.kmc_iis.size()), disc_sprites.data(),
                        &ring, o.has_shadow && ring.valid(), float(lsz), gpu::packColor(0xFFFFFF, float(aa)),
                        gpu::packColor(0xFFFFFF, float(am * 0.4)), am};
    putBodyDiscs(b, draw, disc_scratch);
  }

  drawAntenna(o, aa);

  if (layers_.glow) {
    gpu::QuadBatch& b = *layers_.glow;
    // bright bands run down the body while boosting
    if (boosting) {
      // the glows' regions taken once per snake
      if (glow_sprites.size() < art_.kmc_add_iis.size()) glow_sprites.resize(art_.kmc_add_iis.size());
      eachColour([&](int c) {
        if (c < int(art_.kmc_add_iis.size())) glow_sprites[size_t(c)] = spriteOf(art_.kmc_add_iis[size_t(c)]);
      });
      for (int j = sgp - 1; j >= 0; --j) {
        const Segment& s = segments[size_t(j)];
        if (!s.iiv || j % 3 != 0) continue;
        const int c = colourAt(j);
        if (c < 0 || c >= int(art_.kmc_add_iis.size())) continue;
        stampSprite(b, glow_sprites[size_t(c)], s.x, s.y, 0, lsz * 1.5, lsz * 1.5, 0xFFFFFF,
                    aa * om * (0.5 + 0.5 * std::cos(j / 4.0 - o.sfr)));
      }
    }
    // a dying snake flickers in its main colour
    if (o.dead && o.cv >= 0 && o.cv < int(art_.kmc_add_iis.size())) {
      const double f = (0.3 + 0.3 * std::fabs(std::sin(5 * rules::pi1 * o.dead_amt))) * std::sin(rules::pi1 * o.dead_amt);
      gpu::Image& img = art_.kmc_add_iis[size_t(o.cv)];
      for (int j = sgp - 1; j >= 0; --j) {
        const Segment& s = segments[size_t(j)];
        if (!s.iiv || j % 3 != 0) continue;
        stamp(b, img, s.x, s.y, s.ang, lsz, lsz, 0xFFFFFF, f * (0.6 + 0.4 * std::cos(j / 4.0 - 15 * o.dead_amt)));
      }
    }
  }

  drawEyes(o, aa);
}

void WorldRenderer::drawBorder() {
  if (!layers_.bodies || !art_.border_ii.texture.valid() || !(world_.gameRadius > 0)) return;
  if (!(std::fabs(world_.gameRadius - world_.view_dist) < 4000)) return;
  const double R = world_.gameRadius, R98 = world_.gameRadius98;
  // 41 pieces 100 apart along the rim, centred on the view's direction
  for (int j = -2000; j <= 2000; j += 100) {
    const double a = world_.view_ang + j / R;
    stamp(*layers_.bodies, art_.border_ii, R + std::cos(a) * R98, R + std::sin(a) * R98, a, 20, 20, 0xFFFFFF, 1);
  }
}

}  // namespace wrendal
