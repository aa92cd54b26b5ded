// The head-against-body test, over both kinds of point storage.
#include "rules/collision.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "point_storage.h"

namespace {

using namespace rules::test;
using rules::Vec;

TEST(Collision, CrossingAndTouching) {
  // a tip sweeping across a body link
  EXPECT_TRUE(rules::segmentsCross(Vec{0, -5}, Vec{0, 5}, Vec{-10, 0}, Vec{10, 0}));
  EXPECT_FALSE(rules::segmentsCross(Vec{0, 1}, Vec{0, 5}, Vec{-10, 0}, Vec{10, 0}));
  EXPECT_FALSE(rules::segmentsCross(Vec{0, 0}, Vec{10, 0}, Vec{0, 1}, Vec{10, 1}));  // parallel
  EXPECT_TRUE(rules::segmentsCross(Vec{0, -5}, Vec{0, 0}, Vec{-10, 0}, Vec{10, 0}));  // end on the link counts
  // the tip lands on a point without crossing any link
  EXPECT_TRUE(rules::headHitsBody(Vec{100, 100}, Vec{100, 100.5}, 0, 1, 1, 1, Vec{110, 90}, Vec{105, 105}));
  EXPECT_FALSE(rules::headHitsBody(Vec{0, 0}, Vec{0, 1}, 0, 1, 1, 1, Vec{400, 400}, Vec{420, 400}));
}

// A body standing along x = 100: points at y = -84, -42, 0 (oldest first), the head at y = 42
// heading +y; the oldest `dying` points are dying where the storage knows dying.
template <class S>
std::vector<std::unique_ptr<S>> wall(int dying) {
  auto o = std::make_unique<S>();
  for (int k = 0; k < 3; ++k) addPoint(*o, 100, -84 + 42.0 * k, k < dying);
  o->xx = 100;
  o->yy = 42;
  o->ltipx = 100;
  o->ltipy = 56.5;
  o->body_box = rules::measureBody(*o);
  std::vector<std::unique_ptr<S>> all;
  all.push_back(std::move(o));
  return all;
}

// A head at (90, y) heading +x whose tip was at (80, y) the frame before.
template <class S>
S headAt(double y) {
  S s;
  s.xx = 90;
  s.yy = y;
  s.ltipx = 80;
  s.ltipy = y;
  return s;
}

template <class S>
struct SweepTest : ::testing::Test {};
TYPED_TEST_SUITE(SweepTest, Storages);

TYPED_TEST(SweepTest, CrossesLiveLinksOnlyAndTheHeadLink) {
  constexpr bool dies = knowsDying<TypeParam>;
  struct Case {
    double y;     // the head's lane
    int dying;    // oldest points dying
    bool hit;
  };
  const Case cases[] = {
      {-21, 0, true},                 // across the link between the two newest points
      {-21, 2, !dies},          // that link ends in a dying point: the walk stops before it
      {-63, 1, !dies},          // across the link into the dying tail
      {21, 2, true},                  // across the link from the newest point to the head
      {49, 3, true},                  // across the link from the head back to its previous tip
      {300, 0, false},                // nowhere near
  };
  for (const Case& c : cases) {
    auto all = wall<TypeParam>(c.dying);
    TypeParam s = headAt<TypeParam>(c.y);
    EXPECT_EQ(rules::headCollides(s, 1, 0, all), c.hit) << c.y << " " << c.dying;
    // the tip moves on either way
    EXPECT_DOUBLE_EQ(s.ltipx, 90 + 14.5);
    EXPECT_DOUBLE_EQ(s.ltipy, c.y);
  }
}

TYPED_TEST(SweepTest, SkipsItselfAndTheDead) {
  auto all = wall<TypeParam>(0);
  all.push_back(std::make_unique<TypeParam>(headAt<TypeParam>(-21)));
  TypeParam& s = *all.back();
  s.body_box = rules::measureBody(s);
  all[0]->dead = true;
  EXPECT_FALSE(rules::headCollides(s, 1, 0, all));
  all[0]->dead = false;
  s.ltipx = 80;
  EXPECT_TRUE(rules::headCollides(s, 1, 0, all));
}

TEST(Collision, FirstSweepIsAHairsBreadth) {
  // a head already past the body, with a stale tip far behind it: only a remembered tip sweeps
  for (bool remembered : {false, true}) {
    ServerSnake s = headAt<ServerSnake>(-21);
    s.xx = 150;
    s.ltipx = 0;
    s.hlt = remembered;
    auto all = wall<ServerSnake>(0);
    EXPECT_EQ(rules::headCollides(s, 1, 0, all), remembered);
    EXPECT_TRUE(s.hlt);
    EXPECT_DOUBLE_EQ(s.ltipx, 164.5);
  }
}

TEST(Collision, BodyBoxHoldsHeadAndLivePointsOnly) {
  auto all = wall<ClientSnake>(2);
  const rules::BodyBox& b = all[0]->body_box;
  EXPECT_DOUBLE_EQ(b.y1, 0);  // the two dying points below are left out
  EXPECT_DOUBLE_EQ(b.y2, 42);
  EXPECT_FALSE(b.farFrom(100, -10, 10));
  EXPECT_TRUE(b.farFrom(100, -10.5, 10));
}

}  // namespace
