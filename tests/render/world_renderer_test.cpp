// The world renderer against stand-in art: the body curve, the order and fading of shadows and
// discs, the glows, visibility and labels, prey, the border and the segment pool.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <functional>
#include <span>
#include <vector>

#include "host/random.h"
#include "render/lookups.h"
#include "world_renderer_fixture.h"

namespace wrendal::test {
namespace {

using WorldRender = WorldRenderFixture;

double distance(const Segment& s, double x, double y) { return std::hypot(s.x - x, s.y - y); }

// Two angles equal up to whole turns.
::testing::AssertionResult sameAngle(double a, double b, double tolerance = 1e-5) {
  double d = std::remainder(a - b, 2 * M_PI);
  if (std::fabs(d) < tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << a << " vs " << b;
}

// With the head on its newest point and no progress, piece 1 is empty, piece 2 is the half piece
// to the first midpoint, and every later piece is a whole 42-unit spacing.
struct Coverage {
  double cfl;
  double tail;  // distance of the last sample from the head
};

class BodyCurve : public WorldRenderFixture, public ::testing::WithParamInterface<Coverage> {};

TEST_P(BodyCurve, LengthFollowsCflInQuarterSteps) {
  Snake& o = snakeAt(5000, 5000, 20);
  o.cfl = GetParam().cfl;
  o.sep = o.wsep = 6.5;
  r.buildSegments(o);
  ASSERT_GE(r.segmentsDrawn(), 3);
  const Segment& tail = r.segmentPool()[size_t(r.segmentsDrawn() - 1)];
  EXPECT_NEAR(distance(tail, 5000, 5000), GetParam().tail, 1e-6);
  EXPECT_NEAR(tail.y, 5000, 1e-9);
  // discs are spaced sep apart along the curve, measured from the head
  const Segment& head = r.segmentPool()[0];
  EXPECT_DOUBLE_EQ(head.x, 5000);
  EXPECT_DOUBLE_EQ(head.ang, 0);
  // (lengths come from the table in sixteenths: the head's empty piece still counts a little)
  for (int j = 1; j + 1 < r.segmentsDrawn(); ++j) {
    const Segment& a = r.segmentPool()[size_t(j - 1)];
    const Segment& b = r.segmentPool()[size_t(j)];
    EXPECT_NEAR(std::hypot(b.x - a.x, b.y - a.y), 6.5, j == 1 ? 0.3 : 0.1) << j;
    EXPECT_NEAR(std::fabs(b.ang), M_PI, 1e-9) << "segments point toward the tail";
  }
  EXPECT_LE(distance(tail, r.segmentPool()[size_t(r.segmentsDrawn() - 2)].x, r.segmentPool()[size_t(r.segmentsDrawn() - 2)].y), 6.5 + 0.1);
}

INSTANTIATE_TEST_SUITE_P(WorldRender, BodyCurve,
                         ::testing::Values(Coverage{10, 21 + 9 * 42 + 0.25 * 42},     // a quarter of the 12th
                                           Coverage{10.1, 21 + 9 * 42 + 0.35 * 42},   // second quarter pulled to 40 %
                                           Coverage{3, 21 + 2 * 42 + 0.25 * 42}));

TEST_F(WorldRender, TailKeepsItsDistanceAsTheHeadAdvances) {
  // the phase of the samples follows the head's progress, so on a straight body the tail stays
  // 9.5 spacings behind the head wherever the head is between two points
  for (double h : {0.05, 0.1, 0.2, 0.3, 0.6, 0.9}) {
    Snake& o = snakeAt(5000, 5000, 20);
    o.xx = 5000 + 42 * h;
    o.chl = h;
    o.cfl = 10;
    o.sep = o.wsep = 6.5;
    r.buildSegments(o);
    EXPECT_NEAR(distance(r.segmentPool()[size_t(r.segmentsDrawn() - 1)], o.xx, 5000), 9.5 * 42, 1e-6) << h;
  }
}

TEST_F(WorldRender, ShadowsAndDiscsInterleaveTailToHead) {
  Snake& o = snakeAt(5000, 5000, 6, 9);  // skin 9: 7, 9, 7, 9 ... from the head
  o.cfl = 3;
  o.sep = o.wsep = 6.5;
  r.drawSnake(o);
  const int n = r.segmentsDrawn();
  ASSERT_GE(n, 14);
  auto indexOf = [&](const Stamp& s) {
    for (int j = 0; j < n; ++j)
      if (std::fabs(r.segmentPool()[size_t(j)].x - s.x) < 0.01 && std::fabs(r.segmentPool()[size_t(j)].y - s.y) < 0.01) return j;
    return -1;
  };
  std::vector<std::string> got, want;
  std::vector<double> alphas, wantAlphas;
  for (const Stamp& s : stamps(snakeBatch)) {
    if (s.name != "shadow" && s.name.rfind("disc", 0) != 0) continue;
    int j = indexOf(s);
    got.push_back((s.name == "shadow" ? "s" : "d") + std::to_string(j));
    alphas.push_back(s.alpha);
    if (s.name != "shadow") {
      // shades run 0..5, 5..0 along the body; colours follow the skin's pattern
      int shade = j % 12;
      if (shade >= 6) shade = 11 - shade;
      EXPECT_EQ(s.name, "disc" + std::to_string(o.rbcs[size_t(j % o.rbl)]) + "." + std::to_string(shade)) << j;
      EXPECT_TRUE(sameAngle(s.rot, r.segmentPool()[size_t(j)].ang));
      EXPECT_NEAR(s.sx, 29.0 / 64, 1e-4);
    }
  }
  for (int j = std::min(8, n - 1); j >= 0; --j) {
    want.push_back("s" + std::to_string(j));
    wantAlphas.push_back(0.4 * (1 - j / 9.0));
  }
  for (int j = n - 1; j >= 0; --j) {
    if (j >= 2) {
      want.push_back("s" + std::to_string(j - 2));
      wantAlphas.push_back(0.4 * (j - 2 < 9 ? (j - 2) / 9.0 : 1.0));
    }
    want.push_back("d" + std::to_string(j));
    wantAlphas.push_back(1);
  }
  EXPECT_EQ(got, want);
  ASSERT_EQ(alphas.size(), wantAlphas.size());
  for (size_t i = 0; i < alphas.size(); ++i) EXPECT_NEAR(alphas[i], wantAlphas[i], 0.5 / 255 + 1e-9) << got[i];
}

TEST_F(WorldRender, FourteenDiscsShadeLikeACylinder) {
  Snake& o = snakeAt(5000, 5000, 4);
  o.cfl = 2;  // 73.5 units of curve
  o.sep = o.wsep = 6;
  r.buildSegments(o);
  ASSERT_EQ(r.segmentsDrawn(), 14);
  r.drawSnake(o);
  std::vector<int> shades;
  for (const Stamp& s : named(stamps(snakeBatch), "disc")) shades.insert(shades.begin(), s.name.back() - '0');
  EXPECT_EQ(shades, (std::vector<int>{0, 1, 2, 3, 4, 5, 5, 4, 3, 2, 1, 0, 0, 1}));
}

TEST_F(WorldRender, BoostGlowBandsAndFadedShadows) {
  Snake& o = snakeAt(5000, 5000, 8, 15);  // skin 15: colours 0..8 from the head
  o.cfl = 5;
  o.sep = o.wsep = 6.5;
  o.ssp = 5;
  o.fsp = 5.1;
  o.msp = 13;
  o.tsp = 9;  // halfway to the boost speed
  o.sfr = 0.7;
  r.drawSnake(o);
  const double om = 0.5;
  auto glows = named(stamps(addBatch), "glow");
  std::vector<int> js;
  for (int j = r.segmentsDrawn() - 1; j >= 0; --j)
    if (j % 3 == 0) js.push_back(j);
  ASSERT_EQ(glows.size(), js.size());
  for (size_t i = 0; i < js.size(); ++i) {
    const int j = js[i];
    EXPECT_EQ(glows[i].name, "glow" + std::to_string(o.rbcs[size_t(j % o.rbl)]));
    EXPECT_NEAR(glows[i].x, r.segmentPool()[size_t(j)].x, 0.01);
    EXPECT_NEAR(glows[i].sx, 29.0 / 64 * 1.5, 1e-4);
    EXPECT_NEAR(glows[i].rot, 0, 1e-6);
    EXPECT_NEAR(glows[i].alpha, om * (0.5 + 0.5 * std::cos(j / 4.0 - 0.7)), 0.5 / 255 + 1e-9);
  }
  // the shadows give way to the glow: the tail shadows at alpha 0.4 × (1 − om)
  auto shadows = named(stamps(snakeBatch), "shadow");
  ASSERT_FALSE(shadows.empty());
  EXPECT_NEAR(shadows[0].alpha, 0.4 * (1 - om) * (1 - 8 / 9.0), 0.5 / 255 + 1e-9);  // head shadow 8
  EXPECT_NEAR(shadows[9].alpha, 0.4 * (1 - om) * ((r.segmentsDrawn() - 3) < 9 ? (r.segmentsDrawn() - 3) / 9.0 : 1), 0.5 / 255 + 1e-9);
}

TEST_F(WorldRender, DeathGlowFlickersInTheMainColour) {
  Snake& o = snakeAt(5000, 5000, 8, 9);
  o.cfl = 5;
  o.sep = o.wsep = 6.5;
  o.dead = true;
  o.dead_amt = 0.3;
  r.drawSnake(o);
  const double f = (0.3 + 0.3 * std::fabs(std::sin(5 * M_PI * 0.3))) * std::sin(M_PI * 0.3);
  auto glows = named(stamps(addBatch), "glow");
  ASSERT_FALSE(glows.empty());
  int j = (r.segmentsDrawn() - 1) / 3 * 3;
  for (const Stamp& g : glows) {
    EXPECT_EQ(g.name, "glow7");
    EXPECT_TRUE(sameAngle(g.rot, r.segmentPool()[size_t(j)].ang));
    EXPECT_NEAR(g.sx, 29.0 / 64, 1e-4);
    EXPECT_NEAR(g.alpha, f * (0.6 + 0.4 * std::cos(j / 4.0 - 15 * 0.3)), 0.5 / 255 + 1e-9);
    j -= 3;
  }
  // the body itself fades with (1 − dead_amt)²
  auto discs = named(stamps(snakeBatch), "disc");
  ASSERT_FALSE(discs.empty());
  EXPECT_NEAR(discs[0].alpha, 0.49, 0.5 / 255 + 1e-9);
}

TEST_F(WorldRender, SnakeOutOfViewKeepsItsLabelOnly) {
  // the body lies just above the box; the label point, 30 + 13 below the head, lies inside it
  Snake& o = snakeAt(5000, m.bpy1 - 40, 10);
  o.nick = "far";
  o.cs = 0x336699;
  draw();
  EXPECT_FALSE(o.iiv);
  auto all = stamps(snakeBatch);
  EXPECT_TRUE(named(all, "disc").empty());
  EXPECT_TRUE(named(all, "eye").empty());
  EXPECT_EQ(text(snakeBatch), "far");
  auto glyphs = named(all, "char ");
  EXPECT_TRUE(tintNear(glyphs[0].tint, 0x336699));
  EXPECT_NEAR(glyphs[0].alpha, 0.8, 0.5 / 255 + 1e-9);
  EXPECT_NEAR(glyphs[0].sx, 16.0 / 52, 1e-4);

  // widened by 100 to the sides: a label 99 beyond the right edge still shows, 101 does not
  for (auto [dx, shown] : {std::pair{99.0, true}, std::pair{101.0, false}}) {
    o.xx = m.bpx2 + dx;
    o.yy = 5000;
    for (auto& p : o.pts) p->xx = p->yy = 0;
    draw();
    EXPECT_EQ(text(snakeBatch) == "far", shown) << dx;
  }
}

TEST_F(WorldRender, VisibleSnakeGetsBodyDecorationsAndLabelUnderneath) {
  Snake& o = snakeAt(5000, 5000, 10, 3);
  o.nick = "me";
  draw();
  EXPECT_TRUE(o.iiv);
  auto all = stamps(snakeBatch);
  // the label comes first, so every body lies over every label
  ASSERT_FALSE(all.empty());
  EXPECT_EQ(all[0].name, "char m");
  EXPECT_FALSE(named(all, "disc").empty());
  EXPECT_EQ(named(all, "eye").size(), 4u);
  EXPECT_EQ(named(all, "link").size(), 8u);
  EXPECT_EQ(all.back().name, "eye");
  EXPECT_EQ(named(stamps(skin1), "skin4").size(), 1u);
}

TEST_F(WorldRender, DrawingLeavesTheWorldAsItFoundIt) {
  // the spacing and what is in view are the world's: drawing reads them and changes neither
  Snake& shown = snakeAt(5000, 5000, 10);
  Snake& stale = snakeAt(5000, 5100, 10, 3);  // in the box, but the world says it is not in view
  m.updateVisibility();
  stale.iiv = false;
  shown.sep = 6.5, shown.wsep = 7;
  m.world_.moveAntennas(0, false);
  const auto nodes = shown.atx;
  const double atba = shown.atba;
  const host::Random generator = host.random();
  r.draw();
  EXPECT_TRUE(shown.iiv);
  EXPECT_FALSE(stale.iiv);
  EXPECT_EQ(shown.sep, 6.5);
  EXPECT_EQ(shown.wsep, 7);
  auto discs = named(stamps(snakeBatch), "disc");
  ASSERT_FALSE(discs.empty());
  for (const Stamp& d : discs) EXPECT_EQ(d.name.substr(0, 6), "disc0.") << "only the snake in view is drawn";
  // the antenna swings in the world's step, not in the drawing: a second drawing is the first
  EXPECT_EQ(named(stamps(snakeBatch), "link").size(), 8u);
  const std::vector<gpu::Vertex> first(snakeBatch.vertices().begin(), snakeBatch.vertices().end());
  r.draw();
  EXPECT_EQ(shown.atx, nodes);
  EXPECT_EQ(shown.atba, atba);
  EXPECT_EQ(host.random().next(), host::Random(generator).next()) << "drawing draws no random numbers";
  ASSERT_EQ(snakeBatch.vertices().size(), first.size());
  EXPECT_EQ(std::memcmp(snakeBatch.vertices().data(), first.data(), first.size() * sizeof(gpu::Vertex)), 0);
}

TEST_F(WorldRender, NewestSnakeIsDrawnLast) {
  Snake& older = snakeAt(5000, 5000, 5, 0);
  Snake& newer = snakeAt(5000, 5100, 5, 3);  // inserted at the front of the list
  ASSERT_EQ(m.snakes.front().get(), &newer);
  (void)older;
  draw();
  auto discs = named(stamps(snakeBatch), "disc");
  ASSERT_FALSE(discs.empty());
  EXPECT_EQ(discs.front().name.substr(0, 6), "disc0.");
  EXPECT_EQ(discs.back().name.substr(0, 6), "disc3.");
}

TEST_F(WorldRender, PreysInTheFoodBoxGoToTheMovingBatch) {
  Prey* in = m.newPrey(1, 5100, 5050, 6, 4, 0, 0, 0, 0);
  in->fr = 1.3;  // being eaten: opacity caps at 1
  in->rad = 0.6;
  Prey* out = m.newPrey(2, m.fpx2 + 1, 5000, 6, 5, 0, 0, 0, 0);
  out->fr = 1;
  out->rad = 1;
  m.has_moving_food = false;
  draw();
  auto s = stamps(movingFood);
  ASSERT_EQ(s.size(), 1u);
  EXPECT_EQ(s[0].name, "prey4");
  EXPECT_NEAR(s[0].x, 5100, 0.01);
  EXPECT_NEAR(s[0].sx, 0.6, 1e-4);
  EXPECT_NEAR(s[0].alpha, 1, 1e-9);
  EXPECT_TRUE(m.has_moving_food);
}

struct BorderCase {
  double fromRim;  // view distance minus the radius
  bool drawn;
};

class Border : public WorldRenderFixture, public ::testing::WithParamInterface<BorderCase> {};

TEST_P(Border, ShowsWithin4000OfTheRim) {
  const double R = m.gameRadius, a = 0.3;
  const double d = R + GetParam().fromRim;
  view(R + std::cos(a) * d, R + std::sin(a) * d, 400, 240);
  draw();
  auto pieces = named(stamps(snakeBatch), "border");
  if (!GetParam().drawn) {
    EXPECT_TRUE(pieces.empty());
    return;
  }
  ASSERT_EQ(pieces.size(), 41u);
  // the middle piece points outward from the rim at the view's angle, 20 times its picture
  // (out here the vertices' floats are good to about 0.01)
  const Stamp& mid = pieces[20];
  EXPECT_TRUE(sameAngle(mid.rot, a, 1e-4));
  EXPECT_NEAR(mid.sx, 20, 0.005);
  EXPECT_NEAR(mid.sy, 20, 0.005);
  const double gx = R + std::cos(a) * m.gameRadius98, gy = R + std::sin(a) * m.gameRadius98;
  // pivot at the middle of the left edge: the quad's centre lies half its length further out
  EXPECT_NEAR(mid.x, gx + std::cos(a) * 40, 0.05);
  EXPECT_NEAR(mid.y, gy + std::sin(a) * 40, 0.05);
  EXPECT_TRUE(sameAngle(pieces[0].rot, a - 2000 / R, 1e-4));
  EXPECT_TRUE(sameAngle(pieces[40].rot, a + 2000 / R, 1e-4));
  EXPECT_EQ(mid.alpha, 1);
  EXPECT_EQ(mid.tint, 0xFFFFFFu);
}

INSTANTIATE_TEST_SUITE_P(WorldRender, Border,
                         ::testing::Values(BorderCase{-4001, false}, BorderCase{-3999, true}, BorderCase{0, true},
                                           BorderCase{3999, true}, BorderCase{4001, false}));

TEST_F(WorldRender, DiscsOffTheViewAreCountedSoTheShownOnesKeepTheirPlaceAndNumber) {
  // a body curled into a circle leaves the view around its head and comes back into it: every
  // disc shown must be the one a fully visible body has at that number
  Snake& o = snakeAt(5000, 5000, 60);
  const size_t n = o.pts.size();
  for (size_t i = 0; i < n; ++i) {  // i = 0 is the newest point, on the head
    const double a = -M_PI / 2 - double(i) * 42 / 400;
    o.pts[n - 1 - i]->xx = 5000 + 400 * std::cos(a);
    o.pts[n - 1 - i]->yy = 5400 + 400 * std::sin(a);
  }
  o.cfl = o.tl;
  o.sep = o.wsep = 6.5;
  view(5000, 5000, 1e5, 1e5);
  r.buildSegments(o);
  const std::vector<Segment> all(r.segmentPool().begin(), r.segmentPool().begin() + r.segmentsDrawn());
  view(5000, 5000, 100, 100);
  r.buildSegments(o);
  ASSERT_EQ(size_t(r.segmentsDrawn()), all.size());
  int shown = 0, shownAfterAGap = 0;
  bool gap = false;
  for (size_t j = 0; j < all.size(); ++j) {
    const Segment& s = r.segmentPool()[j];
    EXPECT_EQ(s.iiv, m.inBodyBox(all[j].x, all[j].y)) << j;
    if (!s.iiv) {
      gap = shown > 0;
      continue;
    }
    ++shown;
    if (gap) ++shownAfterAGap;
    EXPECT_DOUBLE_EQ(s.x, all[j].x) << j;
    EXPECT_DOUBLE_EQ(s.y, all[j].y) << j;
    EXPECT_DOUBLE_EQ(s.ang, all[j].ang) << j;
  }
  EXPECT_GT(shown, 10);
  EXPECT_GT(shownAfterAGap, 5);  // the tail comes back into the view
}

// The wide body curve works out a chord's table entry from its cell instead of reading it: the
// float root of the float sum of squares at the cell's centre, times 1/16. Every cell of the table
// must come out the same (the squares and their sum are exact in a float, and a double root
// rounded to a float is the float root).
TEST(WorldRenderChordLengths, TheFloatRootOfEveryCellIsItsTableEntry) {
  int differ = 0;
  for (int a = 0; a < 240; ++a)
    for (int b = 0; b < 240; ++b) {
      const float table = float(std::sqrt(((a + 0.5) * (a + 0.5) + (b + 0.5) * (b + 0.5)) / 256));
      const float fa = float(a) + 0.5f, fb = float(b) + 0.5f;
      differ += std::sqrt(fa * fa + fb * fb) * 0.0625f != table;
    }
  EXPECT_EQ(differ, 0);
}

// The body curve worked out the plain way: every sample, every chord's length from the table in
// sixteenths (its entries held as floats), the running length, a disc at every multiple of sep,
// each with its place, turn and visibility. The renderer skips runs off the view, batches and
// vectorises; the discs it shows must be these, bit for bit, and it must number them alike.
struct PlainDisc {
  double x, y, ang;
  float cs, sn;
  bool iiv;
};

// a disc's turn: its angle, and the cosine and sine of it in float
struct Turn {
  double ang;
  float cs, sn;
};

std::vector<PlainDisc> plainBody(const Main& m, const Snake& o) {
  constexpr double km = 0.25;
  auto length = [](double dx, double dy) -> double {
    dx = std::fabs(dx), dy = std::fabs(dy);
    if (dx < 15 && dy < 15) {
      const double a = int(dx * 16) + 0.5, b = int(dy * 16) + 0.5;
      return float(std::sqrt((a * a + b * b) / 256));
    }
    return std::sqrt(dx * dx + dy * dy);
  };
  auto turn = [&](double dx, double dy) {
    for (auto [lim, scale] : {std::pair{15.0, 8.0}, {127.0, 1.0}})
      if (dx >= -lim && dx < lim && dy >= -lim && dy < lim) {
        const int row = int(dy * scale + 128), col = int(dx * scale + 128);
        if (row >= 0 && row <= 255 && col >= 0 && col <= 255) {
          const double a = m.at2lt[size_t(row * 256 + col)];
          return Turn{a, std::cos(float(a)), std::sin(float(a))};
        }
      }
    const double a = std::atan2(dy, dx);
    return Turn{a, std::cos(float(a)), std::sin(float(a))};
  };
  const double sep = std::max(o.sep, 0.5);
  const double hx = o.xx + o.fx, hy = o.yy + o.fy;
  std::vector<PlainDisc> out;
  out.push_back({hx, hy, o.ang + o.fa, std::cos(float(o.ang + o.fa)), std::sin(float(o.ang + o.fa)),
                 m.inBodyBox(hx, hy)});
  const double h = o.chl + o.fchl;
  double r = std::fmod(h, km);
  if (r < 0) r += km;
  const double n = km - r;
  double rl = o.cfl + 1 - km * std::ceil(h / km);
  double ax = hx, ay = hy, lx = hx, ly = hy, mx = hx, my = hy, a0x = hx, a0y = hy, run = 0;
  int64_t laid = 0;
  bool ended = false;
  for (size_t k = o.pts.size(); k-- > 0 && rl > -km && !ended;) {
    const double px = o.pts[k]->xx + o.pts[k]->fx, py = o.pts[k]->yy + o.pts[k]->fy;
    const double m2x = (px + lx) / 2, m2y = (py + ly) / 2;
    for (int q = 0; q < 4; ++q) {
      const double t = n + q * km;
      a0x = ax, a0y = ay;
      const double q1x = mx + (lx - mx) * t, q2x = lx + (m2x - lx) * t;
      const double q1y = my + (ly - my) * t, q2y = ly + (m2y - ly) * t;
      ax = q1x + (q2x - q1x) * t;
      ay = q1y + (q2y - q1y) * t;
      if (rl < 0) {
        ax += (ax - a0x) * rl / km;
        ay += (ay - a0y) * rl / km;
      }
      const double d = length(ax - a0x, ay - a0y), p0 = run;
      run += d;
      const int64_t upTo = int64_t(run * (1 / sep));
      if (upTo > laid) {
        const double dx = ax - a0x, dy = ay - a0y;
        const Turn tn = turn(dx, dy);
        for (int64_t j = laid + 1; j <= upTo; ++j) {
          const double f = (double(j) * sep - p0) * (1 / d);
          const double x = a0x + dx * f, y = a0y + dy * f;
          out.push_back({x, y, tn.ang, tn.cs, tn.sn, m.inBodyBox(x, y)});
        }
        laid = upTo;
      }
      if (rl < 1) {
        rl -= km;
        if (rl <= -km) {
          ended = true;
          break;
        }
      }
    }
    if (!ended && rl >= 1) rl -= 1;
    mx = m2x, my = m2y, lx = px, ly = py;
  }
  const double ang = segmentAngle(m.at2lt, ax - a0x, ay - a0y);
  out.push_back({ax, ay, ang, std::cos(float(ang)), std::sin(float(ang)), m.inBodyBox(ax, ay)});
  return out;
}

// Bodies that curl in and out of the view, with the head between points, corrections on the
// points, tails pulled back to a fraction, and a few points too far apart for the table.
void expectPlainCurveBitForBit(Main& m, WorldRenderer& wr, const std::function<Snake&(double, double, int, int)>& snakeAt,
                               const std::function<void(double, double, double, double)>& view) {
  host::Random r(5);
  int partlyShown = 0;
  for (int s = 0; s < 12; ++s) {
    Snake& o = snakeAt(5000, 5000, 40 + r.below(300), s % 9);
    const size_t np = o.pts.size();
    double x = 5000 - 300 + r.next() * 600, y = 5000 - 200 + r.next() * 400, a = r.next() * 2 * M_PI;
    const double bend = (0.02 + r.next() * 0.1) * (r.below(2) ? 1 : -1);
    o.xx = x, o.yy = y, o.fx = r.next() - 0.5, o.fy = r.next() - 0.5;
    o.ang = a, o.fa = 0.01 * s;
    for (size_t i = 0; i < np; ++i) {
      SnakePoint& p = *o.pts[np - 1 - i];
      x += std::cos(a + M_PI) * 42, y += std::sin(a + M_PI) * 42;
      a += bend;
      p.xx = x, p.yy = y;
      p.fx = s % 3 ? 0 : r.next() * 2 - 1, p.fy = s % 3 ? 0 : r.next() * 2 - 1;
      if (s % 4 == 3 && i % 37 == 5) p.xx += 70;  // chords longer than the table holds
    }
    o.chl = r.next(), o.fchl = s % 2 ? 0.1 : 0;
    o.cfl = double(np) - 1 - r.next() * 20;
    o.sep = o.wsep = 4.5 + r.next() * 6;
    for (auto [hx, hy] : {std::pair{1e5, 1e5}, {400.0, 240.0}, {120.0, 80.0}}) {
      view(5000 + 100 * (s % 3), 5000, hx, hy);
      wr.buildSegments(o);
      const std::vector<PlainDisc> want = plainBody(m, o);
      ASSERT_EQ(size_t(wr.segmentsDrawn()), want.size()) << s << " " << hx;
      int shown = 0;
      for (size_t j = 0; j < want.size(); ++j) {
        const Segment& g = wr.segmentPool()[j];
        ASSERT_EQ(g.iiv, want[j].iiv) << s << " " << hx << " disc " << j;
        if (!g.iiv) continue;
        ++shown;
        EXPECT_EQ(g.x, want[j].x) << s << " " << j;
        EXPECT_EQ(g.y, want[j].y) << s << " " << j;
        EXPECT_EQ(g.ang, want[j].ang) << s << " " << j;
        EXPECT_EQ(wr.segmentCosines()[j], want[j].cs) << s << " " << j;
        EXPECT_EQ(wr.segmentSines()[j], want[j].sn) << s << " " << j;
      }
      if (hx > 1e4)
        EXPECT_EQ(size_t(shown), want.size()) << s;
      else if (shown > 0 && size_t(shown) < want.size())
        ++partlyShown;
    }
  }
  EXPECT_GT(partlyShown, 12);  // most views cut the bodies
}

// The curve at every vector level against the plain one.
class BodyCurveAtLevel : public WorldRenderFixture, public ::testing::WithParamInterface<SimdLevel> {};

TEST_P(BodyCurveAtLevel, BodyDiscsAreThoseOfThePlainCurveBitForBit) {
  USE_SIMD_LEVEL(GetParam());
  expectPlainCurveBitForBit(
      m, r, [&](double x, double y, int n, int skin) -> Snake& { return snakeAt(x, y, n, skin); },
      [&](double x, double y, double hx, double hy) { view(x, y, hx, hy); });
}

INSTANTIATE_TEST_SUITE_P(WorldRender, BodyCurveAtLevel, ::testing::ValuesIn(kSimdLevels), simdLevelCase);

TEST_F(WorldRender, ABodyLeavingAndReenteringTheViewDrawsItsShownDiscsInOrder) {
  // the runs of discs off the view are stepped over, but every shadow and disc shown keeps its
  // place in the tail-to-head order
  Snake& o = snakeAt(5000, 5000, 60);
  const size_t n = o.pts.size();
  for (size_t i = 0; i < n; ++i) {
    const double a = -M_PI / 2 - double(i) * 42 / 400;
    o.pts[n - 1 - i]->xx = 5000 + 400 * std::cos(a);
    o.pts[n - 1 - i]->yy = 5400 + 400 * std::sin(a);
  }
  o.cfl = o.tl;
  o.sep = o.wsep = 6.5;
  view(5000, 5000, 100, 100);
  r.drawSnake(o);
  std::vector<std::pair<char, int>> want;
  auto shown = [&](int j) { return r.segmentPool()[size_t(j)].iiv; };
  for (int j = std::min(8, r.segmentsDrawn() - 1); j >= 0; --j)
    if (shown(j)) want.push_back({'s', j});
  int gaps = 0;
  for (int j = r.segmentsDrawn() - 1; j >= 0; --j) {
    if (j >= 2 && shown(j - 2)) want.push_back({'s', j - 2});
    if (shown(j)) want.push_back({'d', j});
    if (j + 1 < r.segmentsDrawn() && shown(j + 1) && !shown(j)) ++gaps;
  }
  ASSERT_TRUE(shown(0));
  ASSERT_GE(gaps, 1);  // the body goes out of the view and its tail comes back
  std::vector<std::pair<char, int>> got;
  for (const Stamp& s : stamps(snakeBatch)) {
    if (s.name != "shadow" && s.name.rfind("disc", 0) != 0) continue;
    int at = -1;
    for (int j = 0; j < r.segmentsDrawn() && at < 0; ++j)
      if (std::fabs(r.segmentPool()[size_t(j)].x - s.x) < 0.01 && std::fabs(r.segmentPool()[size_t(j)].y - s.y) < 0.01) at = j;
    got.push_back({s.name == "shadow" ? 's' : 'd', at});
  }
  EXPECT_EQ(got, want);
}

// Vertices equal bit for bit, but that a place which is NaN may be any NaN: which sign a NaN
// gets from the one-by-one expressions depends on how the compiler orders their operands.
::testing::AssertionResult sameVertices(std::span<const gpu::Vertex> a, std::span<const gpu::Vertex> b) {
  if (a.size() != b.size()) return ::testing::AssertionFailure() << a.size() << " vs " << b.size() << " vertices";
  for (size_t i = 0; i < a.size(); ++i) {
    const bool place = (std::bit_cast<uint32_t>(a[i].x) == std::bit_cast<uint32_t>(b[i].x) ||
                        (std::isnan(a[i].x) && std::isnan(b[i].x))) &&
                       (std::bit_cast<uint32_t>(a[i].y) == std::bit_cast<uint32_t>(b[i].y) ||
                        (std::isnan(a[i].y) && std::isnan(b[i].y)));
    if (!place || std::bit_cast<uint32_t>(a[i].u) != std::bit_cast<uint32_t>(b[i].u) ||
        std::bit_cast<uint32_t>(a[i].v) != std::bit_cast<uint32_t>(b[i].v) || a[i].rgba != b[i].rgba)
      return ::testing::AssertionFailure() << "vertex " << i << " of quad " << i / 4 << ": (" << a[i].x << ", " << a[i].y
                                           << ") vs (" << b[i].x << ", " << b[i].y << ")";
  }
  return ::testing::AssertionSuccess();
}

// The discs and shadows at every wider level against the plain one.
class DiscsAtLevel : public WorldRenderFixture, public ::testing::WithParamInterface<SimdLevel> {};

TEST_P(DiscsAtLevel, AreTheQuadsOfThePlainLevelByteForByte) {
  // Where the processor has wide vectors the discs and shadows are built eight at a time; the
  // quads, their order and which of them count as changed for the upload must be those of the
  // one-by-one path. Bodies curl in and out of the view; some boost or fade, one has no shadows,
  // one shrinks to scale 0 (corners of -0 and +0) and one to scale NaN, one has a point at NaN;
  // one colour's discs lie on another sheet and another colour has a picture of another size.
  USE_SIMD_LEVEL(GetParam());
  host::Random rnd(7);
  view(5000, 5000, 150, 240);
  std::vector<Snake*> all;
  for (int s = 0; s < 10; ++s) {
    Snake& o = snakeAt(5000, 5000, 30 + rnd.below(150), s * 5 % 44);
    const size_t np = o.pts.size();
    double x = 5000 - 300 + rnd.next() * 600, y = 5000 - 200 + rnd.next() * 400, a = rnd.next() * 2 * M_PI;
    const double bend = (0.02 + rnd.next() * 0.1) * (rnd.below(2) ? 1 : -1);
    o.xx = x, o.yy = y, o.fx = rnd.next() - 0.5, o.fy = rnd.next() - 0.5, o.ang = a;
    for (size_t i = 0; i < np; ++i) {
      SnakePoint& p = *o.pts[np - 1 - i];
      x += std::cos(a + M_PI) * 42, y += std::sin(a + M_PI) * 42;
      a += bend;
      p.xx = x, p.yy = y;
    }
    o.cfl = double(np) - 1 - rnd.next() * 10;
    o.sep = o.wsep = 4.5 + rnd.next() * 6;
    o.antenna = false;  // its chain moves at every draw
    all.push_back(&o);
  }
  all[1]->ssp = 5, all[1]->fsp = 5.1, all[1]->msp = 13, all[1]->tsp = 9;
  all[2]->alive_amt = 0.6, all[2]->dead = true, all[2]->dead_amt = 0.2;
  all[3]->has_shadow = false;
  all[4]->sc = 0;
  all[5]->pts[all[5]->pts.size() / 2]->xx = std::nan("");
  all[6]->sc = std::nan("");
  for (auto& d : art.kmc_iis[3]) d = centred(skinSheet[0], "far disc");
  art.kmc_iis[4][2].texture.h = 3;

  gpu::QuadBatch plain, wide;
  gpu::QuadBatch* const batches[2] = {&plain, &wide};
  auto changes = [](const gpu::QuadBatch& b) {
    std::vector<std::pair<size_t, size_t>> out;
    b.forEachChange(0, [&](size_t first, size_t n) { out.push_back({first, n}); });
    return out;
  };
  // a first build, the same again, one body moved a little (a few quads change), then every
  // other body (so many that the rest of the batch is sent without comparing)
  for (int frame = 0; frame < 4; ++frame) {
    if (frame == 2) all[0]->xx += 0.01;
    if (frame == 3)
      for (size_t i = 0; i < all.size(); i += 2) all[i]->xx += 0.01, all[i]->yy -= 0.02;
    for (int w = 0; w < 2; ++w) {
      useSimdLevel(w == 0 ? SimdLevel::plain : GetParam());
      bodies = batches[w];
      batches[w]->clear();
      for (Snake* o : all) r.drawSnake(*o);
    }
    ASSERT_GT(plain.numQuads(), 500u) << frame;
    ASSERT_EQ(plain.numQuads(), wide.numQuads()) << frame;
    EXPECT_TRUE(sameVertices(plain.vertices(), wide.vertices())) << frame;
    EXPECT_EQ(changes(plain), changes(wide)) << frame;
    if (frame == 1) {
      EXPECT_TRUE(changes(wide).empty());
    }
    plain.markUploaded();
    wide.markUploaded();
  }
}

INSTANTIATE_TEST_SUITE_P(WorldRender, DiscsAtLevel, ::testing::Values(SimdLevel::avx2, SimdLevel::avx512), simdLevelCase);

TEST_F(WorldRender, SegmentPoolGrowsOnceAndIsReused) {
  for (int s = 0; s < 5; ++s) snakeAt(5000 - 200 * s, 5000 + 60 * s, 30 + 10 * s, s);
  draw();
  const int grown = r.segmentPoolSize();
  const Segment* store = r.segmentPool().data();
  EXPECT_GT(grown, 0);
  EXPECT_EQ(size_t(grown), r.segmentPool().size());
  for (int f = 0; f < 3; ++f) draw();
  EXPECT_EQ(r.segmentPoolSize(), grown);
  EXPECT_EQ(r.segmentPool().data(), store);
}

TEST_F(WorldRender, BrokenBodyValuesNeitherHangNorExplode) {
  Snake& o = snakeAt(5000, 5000, 5);
  o.sep = 0;
  o.wsep = 0;  // spacing that would never advance
  r.buildSegments(o);
  EXPECT_LT(r.segmentsDrawn(), 1000);
  o.pts[1]->xx = 1e15;  // a point absurdly far away
  o.cfl = 5;
  o.sep = o.wsep = 6.5;
  r.buildSegments(o);
  EXPECT_LE(r.segmentsDrawn(), (1 << 18) + 2);
  o.pts[1]->xx = std::nan("");
  r.buildSegments(o);
  EXPECT_GE(r.segmentsDrawn(), 2);
}

}  // namespace
}  // namespace wrendal::test
