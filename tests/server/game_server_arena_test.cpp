// The game server's arena, its message layouts and the per-player view, without sockets.
#include <gtest/gtest.h>

#include <cmath>

#include "proto/wire.h"
#include "server/arena.h"
#include "server/views.h"
#include "server/views_messages.h"

namespace server {
namespace {

using K = ArenaEvent::Kind;

// The old wide arena, no computer snakes and no pellets but the ones a test lays.
ArenaParams quiet() {
  ArenaParams p;
  p.gameRadius = 21600;
  p.bots = 0;
  p.foodPerSector = 0;
  return p;
}

// A straight body of n points ending one spacing behind the head (x, y), heading along +x.
std::vector<ArenaPoint> bodyBehind(double x, double y, int n) {
  std::vector<ArenaPoint> pts;
  for (int k = n; k >= 1; --k) pts.push_back({x - 42.0 * k, y});
  return pts;
}

size_t countOf(const std::vector<ArenaEvent>& ev, K kind, int id = -2) {
  size_t n = 0;
  for (const auto& e : ev) n += e.kind == kind && (id == -2 || e.id == id);
  return n;
}

// Pellets that appear fast: those dropped by boosting and by deaths, not the ones spawned near players.
size_t fastPellets(const std::vector<ArenaEvent>& ev) {
  size_t n = 0;
  for (const auto& e : ev) n += e.kind == K::FoodAdded && e.food.fast;
  return n;
}

// An "s" addition, read as the client reads it: the points, tail first.
std::vector<std::pair<double, double>> clientPoints(const msg::Bytes& m) {
  // m starts at the type letter, two bytes before the client's offsets (no stamp here)
  size_t L = m[22];
  std::vector<std::pair<double, double>> pts;
  double x = proto::coord24(m.data() + 23 + L), y = proto::coord24(m.data() + 26 + L);
  pts.push_back({x, y});
  for (size_t i = 29 + L; i + 1 < m.size(); i += 2) {
    x += (m[i] - 127) / 2.0;
    y += (m[i + 1] - 127) / 2.0;
    pts.push_back({x, y});
  }
  return pts;
}

TEST(GameServerArena, SnakeAdditionRebuildsTheBodyAndTheNewestPointExactly) {
  Arena a(quiet(), 7);
  ArenaSnake& s = a.placeSnake(9, 20000, 20000, 0, bodyBehind(20000, 20000, 3), false);
  s.nick = "Curly";
  s.fam = 0.5;
  // grow a long, curled, tightened body
  a.steer(9, 1.5);
  for (int i = 0; i < 2000; ++i) {
    if (ArenaSnake* o = a.snake(9)) o->fam = std::max(o->fam, 1.0);
    a.step(16.0 * i, 16);
    if (i % 60 == 0) a.steer(9, 0.3 * i);
  }
  const ArenaSnake* o = a.snake(9);
  ASSERT_TRUE(o);
  ASSERT_GT(o->pts.size(), 40u);
  auto m = msg::snakeAdd(*o);
  ASSERT_EQ(m[0], 's');
  auto pts = clientPoints(m);
  ASSERT_EQ(pts.size(), o->pts.size());
  for (size_t i = 0; i < pts.size(); ++i) {
    EXPECT_NEAR(pts[i].first, o->pts[i].xx, 0.5) << i;
    EXPECT_NEAR(pts[i].second, o->pts[i].yy, 0.5) << i;
  }
  // the moves that follow are relative to the newest point, so it must be exact
  EXPECT_EQ(pts.back().first, o->pts.back().xx);
  EXPECT_EQ(pts.back().second, o->pts.back().yy);
  EXPECT_NEAR(proto::coord24(m.data() + 16), o->xx, 0.2);
  EXPECT_EQ(std::string(m.begin() + 23, m.begin() + 28), "Curly");
}

TEST(GameServerArena, LayoutsFollowTheProtocolVersion) {
  ArenaSnake s;
  s.id = 300;
  s.ang = 1;
  s.wang = 2;
  s.dir = 2;
  s.sp = 5.5;
  struct Case {
    int protocol;
    size_t heading, move, farMove, drop;  // sizes without the 2-byte stamp
    char headingLetter, moveLetter;
  };
  for (const Case& c : {Case{11, 6, 5, 7, 3, 'E', 'G'}, Case{8, 6, 5, 7, 3, 'E', 'G'}, Case{7, 6, 5, 7, 6, 'E', 'G'},
                        Case{6, 6, 5, 7, 6, 'E', 'G'}, Case{4, 8, 5, 7, 6, 'E', 'G'}, Case{2, 12, 9, 9, 6, 'e', 'g'}}) {
    SCOPED_TRACE(c.protocol);
    auto h = msg::heading(s, c.protocol);
    EXPECT_EQ(h.size(), c.heading);
    EXPECT_EQ(h[0], c.headingLetter);
    auto m = msg::move(300, 1042, 1000, 1000, 1000, false, 0, c.protocol);
    EXPECT_EQ(m.size(), c.move);
    EXPECT_EQ(m[0], c.moveLetter);
    EXPECT_EQ(msg::move(300, 1200, 1000, 1000, 1000, false, 0, c.protocol).size(), c.farMove);
    EXPECT_EQ(msg::move(300, 1042, 1000, 1000, 1000, true, 0.5, c.protocol).size(), c.move + 3);  // with fam
    EXPECT_EQ(msg::sectorDrop(3, 4, c.protocol).size(), c.drop);
  }
  // the relative move lands on the point: previous + byte − 128
  auto g = msg::move(300, 1042, 990, 1000, 1000, false, 0, 11);
  EXPECT_EQ(int(g[3]) - 128, 42);
  EXPECT_EQ(int(g[4]) - 128, -10);
  // protocol 2: the direction travels as a digit
  auto old = msg::heading(s, 2);
  EXPECT_EQ(proto::digit8(old.data() + 3), 2);
}

TEST(GameServerArena, EatingBoostingAndDying) {
  Arena a(quiet(), 3);
  // eating: a pellet just ahead of the mouth
  a.placeSnake(1, 20000, 20000, 0, bodyBehind(20000, 20000, 3), false);
  ASSERT_TRUE(a.addFood(20050, 20000, 10, 2, false));
  const auto& ev = a.step(200, 16);
  EXPECT_EQ(countOf(ev, K::FoodEaten, 1), 1u);
  EXPECT_EQ(countOf(ev, K::Fam, 1), 1u);
  EXPECT_GT(a.snake(1)->fam, 0);

  // boosting: 3 parts and fam 0.1 lose a part at the first charge
  ArenaSnake& b = a.placeSnake(2, 15000, 15000, 0, bodyBehind(15000, 15000, 3), false);
  b.fam = 0.1;
  a.setBoost(2, true);
  const auto& ev2 = a.step(400, 16);
  EXPECT_EQ(countOf(ev2, K::Tail, 2), 1u);
  EXPECT_EQ(a.snake(2)->sct, 2);
  EXPECT_NEAR(a.snake(2)->fam, 0.94, 0.03);
  EXPECT_EQ(fastPellets(ev2), 1u);  // dropped at the tail
  a.setBoost(2, false);

  // a head driven into another body dies, and its body becomes pellets
  std::vector<ArenaPoint> wall;
  for (int k = 0; k < 10; ++k) wall.push_back({25000, 24800.0 + 42 * k});
  a.placeSnake(3, 25000, 25220, 1.5707963, wall, true);
  a.placeSnake(4, 24960, 25000, 0, bodyBehind(24960, 25000, 4), true);
  bool died = false;
  size_t pellets = 0;
  for (int i = 0; i < 20 && !died; ++i) {
    const auto& ev3 = a.step(600 + 16.0 * i, 16);
    died = countOf(ev3, K::Died, 4) == 1;
    pellets += fastPellets(ev3);
  }
  EXPECT_TRUE(died);
  EXPECT_EQ(pellets, 8u);  // two per point of the 4-point body
  EXPECT_EQ(a.snake(4), nullptr);
  EXPECT_NE(a.snake(3), nullptr);

  // the edge kills without leaving anything
  const double edge = 21600 + 0.98 * 21600;
  a.placeSnake(5, edge - 2, 21600, 0, bodyBehind(edge - 2, 21600, 3), true);
  bool out = false;
  for (int i = 0; i < 5 && !out; ++i) {
    const auto& ev4 = a.step(1000 + 16.0 * i, 16);
    out = countOf(ev4, K::Died, 5) == 1;
    EXPECT_EQ(fastPellets(ev4), 0u);
  }
  EXPECT_TRUE(out);
}

TEST(GameServerArena, ViewHoldsWhatIsNearAndLetsGoOfWhatLeaves) {
  Arena a(quiet(), 5);
  a.placeSnake(1, 20000, 20000, 0, bodyBehind(20000, 20000, 2), false);
  a.placeSnake(2, 20500, 20000, 3.14159, bodyBehind(20500, 20000, 3), true);
  a.placeSnake(3, 30000, 20000, 0, bodyBehind(30000, 20000, 3), true);
  ASSERT_TRUE(a.addFood(20100, 20100, 5, 1, false));
  ASSERT_TRUE(a.addFood(30000, 30000, 5, 1, false));
  View v(11);
  std::vector<msg::Bytes> out;
  v.update(a, {}, 1, 20000, 20000, 2, out);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out[0][0], 's');  // the own snake first
  EXPECT_TRUE(v.holdsSnake(1));
  EXPECT_TRUE(v.holdsSnake(2));
  EXPECT_FALSE(v.holdsSnake(3));
  EXPECT_TRUE(v.holdsSector(a.sectorOf(20100), a.sectorOf(20100)));
  EXPECT_FALSE(v.holdsSector(a.sectorOf(30000), a.sectorOf(30000)));
  size_t batches = 0;
  for (const auto& m : out) batches += m[0] == 'F';
  EXPECT_EQ(batches, 1u);  // one sector near the player has pellets

  // the player moves far away: the other snake and the pellet sector are let go
  out.clear();
  v.update(a, {}, 1, 40000, 40000, 2, out);
  bool removed = false, dropped = false;
  for (const auto& m : out) {
    removed |= m.size() == 4 && m[0] == 's' && proto::readU16(m.data() + 1) == 2 && m[3] == 0;
    dropped |= m[0] == 'w';
  }
  EXPECT_TRUE(removed);
  EXPECT_TRUE(dropped);
  EXPECT_FALSE(v.holdsSnake(2));

  // a held snake that dies is removed with the death byte
  out.clear();
  v.update(a, {}, 1, 30000, 20000, 2, out);
  ASSERT_TRUE(v.holdsSnake(3));
  ArenaEvent died(K::Died);
  died.id = 3;
  out.clear();
  a.removeSnake(3);  // gone from the arena as a death would take it
  v.update(a, {died}, 1, 30000, 20000, 2, out);
  ASSERT_FALSE(out.empty());
  EXPECT_EQ(out[0], msg::snakeRemove(3, true));
  EXPECT_FALSE(v.holdsSnake(3));
}

TEST(GameServerArena, PreySwimIntoViewAndAreEaten) {
  Arena a(quiet(), 13);
  a.placeSnake(1, 20000, 20000, 0, bodyBehind(20000, 20000, 3), true);
  const int far = a.placePrey(20600, 20000, 3.14159, 3.5).id;
  View v(11);
  std::vector<msg::Bytes> out;
  v.update(a, {}, 0, 20000, 20000, 2, out);
  ASSERT_TRUE(v.holdsPrey(far));
  const msg::Bytes* add = nullptr;
  for (const auto& m : out)
    if (m[0] == 'y') add = &m;
  ASSERT_TRUE(add);
  ASSERT_EQ(add->size(), 20u);  // the client's payload of 19
  EXPECT_NEAR(proto::coord24(add->data() + 4), 20600, 0.2);
  EXPECT_NEAR(proto::angle24(add->data() + 15), 3.14159, 0.001);  // the heading, after the wanted one
  // a prey right at the mouth is eaten, and the view says by whom
  const int near = a.placePrey(20040, 20000, 0, 3.5).id;
  v.update(a, {}, 0, 20000, 20000, 2, out);
  ASSERT_TRUE(v.holdsPrey(near));
  bool eaten = false;
  for (int i = 0; i < 10 && !eaten; ++i) {
    const auto& ev = a.step(200 + 16.0 * i, 16);
    out.clear();
    v.update(a, ev, 0, 20000, 20000, 2, out);
    for (const auto& m : out) eaten |= m == msg::preyRemove(near, 1);
  }
  EXPECT_TRUE(eaten);
  EXPECT_EQ(a.prey(near), nullptr);
  EXPECT_GT(a.snake(1)->fam, 0.5);
  // a move of a prey: its place in steps of 3 and all four fields
  ArenaPrey p;
  p.id = 7;
  p.xx = 301;
  p.yy = 31;
  auto j = msg::preyMove(p);
  ASSERT_EQ(j.size(), 16u);
  EXPECT_EQ(1 + 3 * proto::readU16(j.data() + 3), 301u);
  EXPECT_EQ(1 + 3 * proto::readU16(j.data() + 5), 31u);
}

}  // namespace
}  // namespace server
