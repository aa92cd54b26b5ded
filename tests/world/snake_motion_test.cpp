// The per-frame snake update, offline steering and the boost ramp.
#include <cmath>

#include "world_fixture.h"

namespace wrendal::test {
namespace {

struct Motion : WorldFixture {
  // A snake of n points along +x whose head sits on its newest point at the arena centre.
  SnakeRef straight(int id, int n, double x = 16384, double y = 16384) {
    auto o = w.newSnake(id, x, y, 0, 0, line(n, x, y));
    o->cpid = n;
    o->sp = 0;
    w.sizeRefresh(*o);
    return o;
  }
  void frame(double vfr, int vfrb) {
    m.vfr = vfr;
    m.vfrb = vfrb;
    m.vfrb2 = 2 * vfrb;
    m.updateSnakes();
  }
};

TEST_F(Motion, TurnStopsOnTheWantedHeading) {
  auto o = straight(1, 3);
  o->dir = 2;
  o->ang = 0.1;
  o->wang = 0.15;
  frame(0.2 / 0.033, 1);  // a turn step of 0.2
  EXPECT_DOUBLE_EQ(o->ang, 0.15);
  EXPECT_EQ(o->dir, 0);
  o->dir = 0;
  o->wang = 2;
  frame(1, 1);  // no direction: the wanted heading is taken at once
  EXPECT_DOUBLE_EQ(o->ang, 2);
}

TEST_F(Motion, OfflineSteeringTakesTheIncreasingWayOnATie) {
  auto o = straight(1, 3);
  w.snake = o;
  m.control_mode = 1;
  m.input.xm = -100;
  m.input.ym = 0;  // exactly behind the heading 0
  m.steerOwnSnakeOffline();
  EXPECT_EQ(o->dir, 2);
  EXPECT_DOUBLE_EQ(o->wang, rules::pi1);
  EXPECT_DOUBLE_EQ(o->eang, rules::pi1);
  // the same input again is not read again
  o->dir = 0;
  m.steerOwnSnakeOffline();
  EXPECT_EQ(o->dir, 0);
  // within 16 units of the centre the wanted heading stays and the eyes are left alone
  o->eang = 1;
  m.input.xm = 3;
  m.input.ym = 4;
  m.steerOwnSnakeOffline();
  EXPECT_DOUBLE_EQ(o->wang, rules::pi1);
  EXPECT_DOUBLE_EQ(o->eang, 1);
  // joystick mode: the angle from the joystick centre
  m.control_mode = 3;
  m.jsx = 100;
  m.jsy = 100;
  m.input.xm = 100;
  m.input.ym = 50;
  m.steerOwnSnakeOffline();
  EXPECT_NEAR(o->wang, 1.5 * rules::pi1, 1e-12);
  EXPECT_EQ(o->dir, 1);
}

TEST_F(Motion, FrameWithoutWholeTickMovesButDoesNotAge) {
  auto o = straight(1, 4);
  o->sp = 8;
  o->iiv = true;
  o->fam = 0.5;
  w.updateShownLength(*o);  // starts the length ring
  o->fxs[0] = 5;
  o->ftg = 10;
  o->pts[1]->dying = true;
  o->pts[0]->dying = true;
  o->pts[0]->da = 0.5;
  addPointCorrection(*o, *o->pts[2], 3, 0, 1);
  o->dir = 2;
  o->wang = 1;
  double x0 = o->xx;
  frame(0.5, 0);
  EXPECT_GT(o->ang, 0);                         // turns
  EXPECT_NEAR(o->xx, x0 + std::cos(o->ang) * 8 * 0.5 / 4, 1e-4);  // and moves along it
  EXPECT_EQ(o->ftg, 10);                        // rings wait for a whole tick
  EXPECT_EQ(o->fltg, 128);
  EXPECT_EQ(o->pts[0]->da, 0.5);                // dying points wait
  EXPECT_EQ(o->pts[2]->efs[0], 0);              // corrections do not age
  frame(1, 1);
  EXPECT_EQ(o->ftg, 9);
  EXPECT_EQ(o->fltg, 127);
  EXPECT_NEAR(o->pts[0]->da, 0.5015, 1e-12);
  EXPECT_EQ(o->pts[2]->efs[0], 1);
}

TEST_F(Motion, DyingPointsLeaveDuringTheWalkWithoutSkippingAny) {
  auto o = straight(1, 8);
  for (int k = 0; k < 3; ++k) o->pts[size_t(k)]->dying = true;
  o->pts[0]->da = 0.9995;  // passes 1 this tick
  o->pts[1]->da = 0.5;
  o->pts[2]->da = 0.9999;  // passes 1 too
  SnakePoint* keep = o->pts[1].get();
  SnakePoint* gone0 = o->pts[0].get();
  SnakePoint* gone2 = o->pts[2].get();
  for (size_t k = 0; k < o->pts.size(); ++k) addPointCorrection(*o, *o->pts[k], 1, 1, 1);
  frame(1, 1);
  ASSERT_EQ(o->pts.size(), 6u);
  EXPECT_EQ(o->pts[0].get(), keep);
  EXPECT_EQ(w.points_dp.end_pos, 2);
  // every remaining point aged exactly once
  for (auto& p : o->pts) EXPECT_EQ(p->efs[0], 1);
  auto a = w.points_dp.get(), b = w.points_dp.get();
  EXPECT_FALSE(a->dying);
  EXPECT_TRUE((a.get() == gone0 && b.get() == gone2) || (a.get() == gone2 && b.get() == gone0));
}

TEST_F(Motion, BodyWithoutCorrectionsStillAgesItsTailAndTakesNewCorrections) {
  // the walk over the body is skipped once no corrections are left; that must not lose a dying
  // tail or a correction added later
  auto o = straight(1, 6);
  addPointCorrection(*o, *o->pts[4], 2, 0, 1);
  for (int i = 0; i < 100 && o->pts[4]->eiu > 0; ++i) frame(1, 1);
  ASSERT_EQ(o->pts[4]->eiu, 0);
  EXPECT_EQ(o->pts[4]->fx, 0);
  EXPECT_EQ(o->corrected_points, 0);
  o->pts[0]->dying = true;
  o->pts[0]->da = 0.999;
  o->pts[1]->dying = true;
  SnakePoint* second = o->pts[1].get();
  frame(1, 1);
  ASSERT_EQ(o->pts.size(), 5u);  // the tail point went to the pool
  EXPECT_EQ(o->pts[0].get(), second);
  EXPECT_NEAR(second->da, 0.0015, 1e-12);
  addPointCorrection(*o, *o->pts[3], 0, 4, 2);
  frame(1, 1);
  EXPECT_EQ(o->pts[3]->efs[0], 2);
  EXPECT_NEAR(o->pts[3]->fy, 4 * w.hfas[2], 1e-12);
}

TEST_F(Motion, CorrectionsAgeByKindAndExpire) {
  auto o = straight(1, 3);
  SnakePoint& p = *o->pts[0];
  addPointCorrection(*o, p, 10, 0, 1);
  addPointCorrection(*o, p, 0, 10, 2);
  frame(1, 1);
  EXPECT_EQ(p.efs[0], 1);
  EXPECT_EQ(p.efs[1], 2);  // tightening ages at twice the rate
  EXPECT_NEAR(p.fx, 10 * w.hfas[1], 1e-12);
  EXPECT_NEAR(p.fy, 10 * w.hfas[2], 1e-12);
  for (int i = 0; i < 45; ++i) frame(1, 1);
  EXPECT_EQ(p.eiu, 1);  // the kind-2 entry expired at age 92; the kind-1 one moved into its slot
  EXPECT_EQ(p.ems[0], 1);
  EXPECT_EQ(p.efs[0], 46);
  for (int i = 0; i < 46; ++i) frame(1, 1);
  EXPECT_EQ(p.eiu, 0);
  EXPECT_EQ(p.fx, 0);
  EXPECT_EQ(p.fy, 0);
}

TEST_F(Motion, OfflineAppendAtExactlyOneSpacing) {
  m.single_player = true;
  struct Case { double head; bool appends; };
  for (Case c : {Case{41.9, false}, Case{42, true}}) {
    auto o = straight(1, 5);
    o->xx += c.head;
    frame(1, 1);
    EXPECT_EQ(o->pts.size(), c.appends ? 6u : 5u) << c.head;
    if (c.appends) {
      EXPECT_EQ(o->chl, 0);
      EXPECT_TRUE(o->pts[0]->dying);  // no fullness: the tail gives a point back
      EXPECT_EQ(o->sct, 5);
    }
    w.removeSnakeNow(*o);
  }
}

TEST_F(Motion, OfflineGrowthFromFullnessAndTheCameraFollows) {
  m.single_player = true;
  auto o = straight(1, 5);
  w.snake = o;
  o->iiv = true;
  o->fam = 1.25;
  o->xx += 45;
  o->chl = 1.07;
  w.view_xx = 1;
  frame(1, 1);
  EXPECT_EQ(o->sct, 6);
  EXPECT_DOUBLE_EQ(o->fam, 0.25);
  EXPECT_FALSE(o->pts[0]->dying);
  EXPECT_NEAR(o->fchl, 1.07 - 1, 1e-12);  // the shown progress carries on
  EXPECT_EQ(o->ftg, World::rfc - 1);           // restarted, then drained one tick
  EXPECT_EQ(w.fvtg, World::vfc);
  EXPECT_DOUBLE_EQ(w.view_xx, o->xx + o->fx);
  for (double v : w.fvxs) EXPECT_EQ(v, 0);  // offline the correction is 0
}

TEST_F(Motion, BoostRampEndsOnNormalSpeed) {
  auto o = straight(1, 3);
  o->acceleration_amount = 0.01;
  o->sp = 7;
  m.vfr = 1;
  w.boostRamp(m.frame());
  EXPECT_EQ(o->acceleration_amount, 0);
  EXPECT_DOUBLE_EQ(o->sp, o->normal_speed);
  o->accelerating = true;
  for (int i = 0; i < 100; ++i) w.boostRamp(m.frame());
  EXPECT_EQ(o->acceleration_amount, 1);
  EXPECT_DOUBLE_EQ(o->sp, w.normalSpeed3);
  EXPECT_DOUBLE_EQ(o->spang, 1);
}

TEST_F(Motion, LengthRingStandsStillOutOfView) {
  auto o = straight(1, 10);
  o->iiv = true;
  o->fam = 0.5;
  w.updateShownLength(*o);
  frame(1, 1);
  double fl = o->fl;
  EXPECT_DOUBLE_EQ(o->cfl, o->tl + fl);
  o->iiv = false;
  frame(1, 1);
  EXPECT_DOUBLE_EQ(o->cfl, o->tl);
  EXPECT_EQ(o->fltg, 127);
  EXPECT_EQ(o->fl, fl);
  o->iiv = true;
  frame(1, 1);
  EXPECT_EQ(o->fltg, 126);  // resumes where it stopped
}

TEST_F(Motion, DeathFadeAndAppearance) {
  auto a = straight(1, 3);
  auto b = straight(2, 3);
  w.killSnake(*a);
  a->dead_amt = 0.99;
  double ax = a->xx;
  a->dir = 2;
  a->wang = 1;
  frame(1, 1);
  EXPECT_EQ(a->xx, ax);  // the dead do not move
  EXPECT_GT(a->ang, 0);  // but still turn
  ASSERT_EQ(w.snakes.size(), 1u);
  EXPECT_EQ(w.snakes[0], b);
  EXPECT_NEAR(b->alive_amt, 0.015, 1e-12);
}

TEST_F(Motion, OwnNameLabelFades) {
  auto o = straight(1, 3);
  w.snake = o;
  m.vfr = 1;
  m.vfrb = 1;
  o->fnfr = 500;
  m.fadeOwnNameLabel();
  EXPECT_NEAR(o->na, 0.999, 1e-12);
  double x, y;
  w.ownSnakePosition(x, y);
  EXPECT_EQ(x, o->xx);
}

}  // namespace
}  // namespace wrendal::test
