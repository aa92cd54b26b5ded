/*
 * Checks the arithmetic of growth, heading and body shape against figures worked out by hand. The
 * growth tests build two tables with one call and feed them to the score and factor lookups,
 * including part counts outside the tables. The angle tests cover wrapping, ties and the direction
 * code that turning and steering share. The last test counts, through a callback, which body
 * points get pulled.
 */
#include "rules/growth.h"

#include <gtest/gtest.h>

#include "rules/angles.h"
#include "rules/body.h"

namespace {

TEST(GrowthCurve, WorkedFiguresAndTail) {
  std::vector<double> fmlts, fpsls;
  rules::buildGrowthCurve(411, fmlts, fpsls);
  ASSERT_EQ(fmlts.size(), 411u + 2049);
  ASSERT_EQ(fpsls.size(), 411u + 2049);
  EXPECT_DOUBLE_EQ(fmlts[0], 1);
  EXPECT_NEAR(fmlts[1], 0.99453, 1e-5);
  EXPECT_NEAR(fmlts[2], 0.98908, 1e-5);
  EXPECT_DOUBLE_EQ(fpsls[0], 0);
  EXPECT_DOUBLE_EQ(fpsls[1], 1);
  EXPECT_NEAR(fpsls[2], 2.00550, 1e-5);
  EXPECT_NEAR(fpsls[3], 3.01653, 1e-5);
  // Each fpsls entry adds the reciprocal of the fmlts entry before it (1 + 1 / 0.99453 = 2.00550),
  // so fpsls settles one index later than fmlts.
  for (size_t k = 411; k < fmlts.size(); ++k) {
    EXPECT_EQ(fmlts[k], fmlts[410]);
    EXPECT_EQ(fpsls[k], fpsls[411]);
  }
}

TEST(LengthScore, WorkedFigures) {
  std::vector<double> fmlts, fpsls;
  rules::buildGrowthCurve(411, fmlts, fpsls);
  struct Case { int sct; double fam; int score; };
  for (Case c : {Case{2, 0, 10}, Case{10, 0, 133}, Case{10, 0.5, 141}, Case{100, 0, 2029}, Case{200, 0, 6371},
                 Case{300, 0, 20245}}) {
    EXPECT_EQ(rules::lengthScore(fmlts, fpsls, c.sct, c.fam), c.score) << c.sct << " parts, fam " << c.fam;
  }
  // part counts beyond the tables read the last entry instead of past the end
  EXPECT_EQ(rules::lengthScore(fmlts, fpsls, 1 << 30, 0), rules::lengthScore(fmlts, fpsls, 411 + 2048, 0));
  // A negative part count reads the first entry, and empty tables score 0.
  EXPECT_EQ(rules::lengthScore(fmlts, fpsls, -5, 0), rules::lengthScore(fmlts, fpsls, 0, 0));
  std::vector<double> none;
  EXPECT_EQ(rules::lengthScore(none, none, 10, 0), 0);
  EXPECT_EQ(rules::growthFactor(fmlts, 411, 5000, 0.5), fmlts[410]);
}

TEST(Angles, NormalisationAndTurning) {
  EXPECT_NEAR(rules::normAngle(-0.5), rules::pi2 - 0.5, 1e-12);
  EXPECT_NEAR(rules::normAngle(7.0), 7.0 - rules::pi2, 1e-12);
  EXPECT_DOUBLE_EQ(rules::normDiff(rules::pi1), rules::pi1);  // the tie stays positive
  EXPECT_NEAR(rules::normDiff(-rules::pi1 - 0.1), rules::pi1 - 0.1, 1e-12);
  // Converting NaN to an integer is undefined in C++, so it needs a result of its own.
  EXPECT_EQ(rules::angleIndex(std::nan("")), 0);
  EXPECT_EQ(rules::angleIndex(-rules::plm), 65535);

  // Direction 2 increases the angle, 1 decreases it and 0 means no turn is left.
  int dir = 2;
  double ang = 0.1;
  rules::turnTowards(dir, ang, 0.15, 0.2);  // passes the wanted heading: stops on it
  EXPECT_DOUBLE_EQ(ang, 0.15);
  EXPECT_EQ(dir, 0);
  dir = 1;
  ang = 0.1;
  // 6.2 is about -0.083, so 0.183 remains; a step of 0.05 leaves the angle at 0.05, still turning.
  rules::turnTowards(dir, ang, 6.2, 0.05);  // decreasing across 0 wraps and keeps going
  EXPECT_NEAR(ang, 0.05, 1e-12);
  EXPECT_EQ(dir, 1);

  double wang = 0;
  EXPECT_TRUE(rules::steerTowards(1.0 + rules::pi1, 1.0, dir, wang));  // exactly opposite
  EXPECT_EQ(dir, 2);
  EXPECT_FALSE(rules::steerTowards(1.0, 1.0, dir, wang));
}

struct P { double xx, yy; };

TEST(Tightening, LeavesNewestThreeAndPullsOlderOnes) {
  std::vector<std::unique_ptr<P>> pts;
  for (double y : {0.0, 0.0, 0.0}) pts.push_back(std::make_unique<P>(P{0, y}));
  int moves = 0;
  rules::tightenBody(pts, 0.43, [&](P&, double, double) { ++moves; });
  EXPECT_EQ(moves, 0);  // three points: nothing older than the newest three

  pts.clear();
  // four points: only the oldest moves, by cst / 4 of its distance to the next
  for (double x : {0.0, 42.0, 84.0, 126.0}) pts.push_back(std::make_unique<P>(P{x, x == 0 ? 10.0 : 0.0}));
  double dx = 0, dy = 0;
  // The oldest point goes from (0, 10) to (4.515, 8.925), so the callback gets (-4.515, 1.075).
  rules::tightenBody(pts, 0.43, [&](P&, double ddx, double ddy) { ++moves; dx = ddx; dy = ddy; });
  EXPECT_EQ(moves, 1);
  EXPECT_NEAR(pts[0]->xx, 42 * 0.43 / 4, 1e-12);
  EXPECT_NEAR(pts[0]->yy, 10 - 10 * 0.43 / 4, 1e-12);
  EXPECT_NEAR(dx, -42 * 0.43 / 4, 1e-12);  // old minus new
  EXPECT_NEAR(dy, 10 * 0.43 / 4, 1e-12);
  EXPECT_EQ(pts[1]->xx, 42);
}

}  // namespace
