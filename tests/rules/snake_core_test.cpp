// Food and boost rules of the shared snake core: spawning near a player, the pellets a body
// leaves, and what boosting costs, over both kinds of point storage.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "point_storage.h"
#include "rules/food.h"
#include "rules/snake_rules.h"

namespace {

using namespace rules::test;

TEST(FoodRules, SpawningChance) {
  struct Case { int totalFoods; double r; bool spawns; };
  for (Case c : {Case{23, 0.2, true}, Case{24, 0.29, true}, Case{29, 0.2, false}, Case{29, 0.09, true},
                 Case{149, 0.05, true}, Case{150, 0.0, false}}) {
    EXPECT_EQ(rules::shouldSpawnFood(c.totalFoods, c.r), c.spawns) << c.totalFoods << " " << c.r;
  }
}

bool tailDying(const ClientSnake& s, size_t i) { return s.pts[i]->dying; }
bool tailDying(const ServerSnake&, size_t) { return false; }

// A head at (0, 0) with points along +y at 42 k, the newest nearest; the oldest `dying` points
// are dying where the storage knows dying. Parts are the live points.
template <class S>
S bodyOf(int points, int dying) {
  S s;
  for (int k = points; k >= 1; --k) addPoint(s, 0.5, 42.0 * k + 0.75, points - k < dying);
  s.sct = points - (knowsDying<S> ? dying : 0);
  return s;
}

struct Pellet {
  double x, y, size;
  bool fast;
  int colour;
};

template <class S>
struct CoreTest : ::testing::Test {};
TYPED_TEST_SUITE(CoreTest, Storages);

TYPED_TEST(CoreTest, BodyBecomesTwoPelletsPerLiveStep) {
  constexpr bool dies = knowsDying<TypeParam>;
  TypeParam s = bodyOf<TypeParam>(4, 1);
  std::vector<Pellet> out;
  rules::dropBodyAsFood(
      s, [] { return 0.5; },  // no scatter: the pellets lie exactly at the steps' starts and middles
      [&](double x, double y, double size, bool fast, int colour) { out.push_back({x, y, size, fast, colour}); });
  const size_t steps = dies ? 3 : 4;
  ASSERT_EQ(out.size(), 2 * steps);
  double ay = 0, ax = 0;
  for (size_t k = 0; k < steps; ++k) {
    const double by = 42.0 * double(k + 1) + 0.75, bx = 0.5;
    EXPECT_DOUBLE_EQ(out[2 * k].x, ax);
    EXPECT_DOUBLE_EQ(out[2 * k].y, ay);
    EXPECT_DOUBLE_EQ(out[2 * k + 1].x, (ax + bx) / 2);
    EXPECT_DOUBLE_EQ(out[2 * k + 1].y, (ay + by) / 2);
    ax = bx;
    ay = by;
  }
  for (const Pellet& p : out) {
    EXPECT_EQ(p.size, 16);
    EXPECT_TRUE(p.fast);
    EXPECT_EQ(p.colour, 4);
  }
}

TEST(CoreRules, BodyPelletsScatterWithinHalfABodyWidth) {
  ServerSnake s = bodyOf<ServerSnake>(1, 0);
  s.lsz = 40;
  for (double r : {0.0, 0.999999}) {
    std::vector<Pellet> out;
    rules::dropBodyAsFood(s, [r] { return r; }, [&](double x, double y, double, bool, int colour) {
      out.push_back({x, y, 16, true, colour});
    });
    ASSERT_EQ(out.size(), 2u);
    EXPECT_NEAR(out[0].x, 40 * (r - 0.5), 1e-9);
    EXPECT_NEAR(out[0].y, 40 * (r - 0.5), 1e-9);
    EXPECT_GE(out[0].colour, 0);
    EXPECT_LE(out[0].colour, 7);
  }
}

// A world whose growth factor is fixed and whose arena ends at x = 1000.
template <class S>
struct BoostWorld {
  double g = 0.98367;
  std::vector<Pellet> pellets;
  int draws = 0;
  double random() {
    ++draws;
    return 0.5;
  }
  double growthFactor(const S&) { return g; }
  bool insideArena(double x, double) { return x < 1000; }
  void addFood(double x, double y, double size, bool fast, int colour) { pellets.push_back({x, y, size, fast, colour}); }
  void loseTailPoint(S& s) {
    if constexpr (std::is_same_v<S, ClientSnake>) {
      for (auto& p : s.pts)
        if (!p->dying) {
          p->dying = true;
          return;
        }
    } else {
      s.pts.pop_front();
    }
  }
  void sizeRefresh(S& s) { ++s.refreshes; }
};

TYPED_TEST(CoreTest, BoostCost) {
  using Paid = rules::BoostPaid;
  constexpr bool dies = knowsDying<TypeParam>;
  const double g = 0.98367;
  struct Case {
    int points, dying;
    double fam;
    bool drops;
    int sct;
    double famAfter;
    bool stillBoosting;
    Paid paid;
  };
  const Case cases[] = {
      // two parts and little fullness: nothing to drop, it runs dry and stops boosting
      {2, 0, 0.1, false, 2, 0, false, Paid::fullness},
      // three parts lose one at the first charge
      {3, 0, 0.1, true, 2, 0.1 - 0.16 * g + 0.999999999, true, Paid::part},
      // enough fullness: it pays from that and keeps every part
      {3, 0, 0.5, true, 3, 0.5 - 0.16 * g, true, Paid::fullness},
      // two parts but enough fullness still drop a pellet
      {2, 0, 0.3, true, 2, 0.3 - 0.16 * g, true, Paid::fullness},
      // behind a dying tail the pellet lies at the oldest live point
      {5, 2, 0.5, true, dies ? 3 : 5, 0.5 - 0.16 * g, true, Paid::fullness},
  };
  for (const Case& c : cases) {
    TypeParam s = bodyOf<TypeParam>(c.points, c.dying);
    s.fam = c.fam;
    s.accelerating = true;
    BoostWorld<TypeParam> w;
    const size_t before = s.pts.size();
    EXPECT_EQ(rules::chargeBoost(s, 1000, w), c.paid) << c.points << " " << c.fam;
    EXPECT_EQ(s.last_poop_tm, 1000);
    EXPECT_EQ(s.sct, c.sct);
    EXPECT_NEAR(s.fam, c.famAfter, 1e-9);
    EXPECT_EQ(s.accelerating, c.stillBoosting);
    ASSERT_EQ(w.pellets.size(), c.drops ? 1u : 0u);
    if (c.drops) {
      // at the whole-unit place of the oldest live point, small and fast
      const int oldest = c.points - (dies ? c.dying : 0);
      EXPECT_EQ(w.pellets[0].x, 0);
      EXPECT_EQ(w.pellets[0].y, std::trunc(42.0 * oldest + 0.75));
      EXPECT_DOUBLE_EQ(w.pellets[0].size, 3 + std::pow(0.5, 2.5));
      EXPECT_TRUE(w.pellets[0].fast);
    }
    if (c.paid == Paid::part) {
      EXPECT_EQ(s.refreshes, 1);
      if (dies)
        EXPECT_TRUE(tailDying(s, 0));
      else
        EXPECT_EQ(s.pts.size(), before - 1);
    }
  }
}

TEST(CoreRules, BoostIsPaidOnlyWhileBoostingAndOnTime) {
  BoostWorld<ServerSnake> w;
  ServerSnake s = bodyOf<ServerSnake>(3, 0);
  s.fam = 0.5;
  EXPECT_EQ(rules::chargeBoost(s, 1000, w), rules::BoostPaid::nothing);  // not boosting
  s.accelerating = true;
  s.last_poop_tm = 900;
  EXPECT_EQ(rules::chargeBoost(s, 1050, w), rules::BoostPaid::nothing);  // exactly 150 ms: not yet
  EXPECT_EQ(rules::chargeBoost(s, 1051, w), rules::BoostPaid::fullness);
  EXPECT_EQ(s.last_poop_tm, 1051);
  EXPECT_EQ(rules::chargeBoost(s, 1100, w), rules::BoostPaid::nothing);
  EXPECT_EQ(w.pellets.size(), 1u);
  EXPECT_DOUBLE_EQ(s.fam, 0.5 - 0.16 * w.g);
}

TEST(CoreRules, BoostPelletOutsideTheArenaIsNotDropped) {
  BoostWorld<ServerSnake> w;
  ServerSnake s = bodyOf<ServerSnake>(3, 0);
  for (auto& p : s.pts) p.xx = 1000.5;  // whole units: 1000, just outside
  s.fam = 0.5;
  s.accelerating = true;
  EXPECT_EQ(rules::chargeBoost(s, 1000, w), rules::BoostPaid::fullness);
  EXPECT_TRUE(w.pellets.empty());
  EXPECT_EQ(w.draws, 2);  // size and colour are drawn all the same
  EXPECT_DOUBLE_EQ(s.fam, 0.5 - 0.16 * w.g);
}

}  // namespace
