// How full the game server's arena is and how fair it is to newcomers: population, fair starts,
// young snakes, pellets per sector, and the eaters named to each view. No sockets.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "proto/wire.h"
#include "rules/angles.h"
#include "rules/constants.h"
#include "server/arena.h"
#include "server/views.h"

namespace server {
namespace {

constexpr double kC = 21600;  // the middle of the wide test arena

ArenaParams wide() {
  ArenaParams p;
  p.gameRadius = 21600;
  p.bots = 0;
  p.foodPerSector = 0;
  return p;
}

// n points trailing behind a head at (x, y) that heads along ang; oldest first.
std::vector<ArenaPoint> trail(double x, double y, double ang, int n) {
  std::vector<ArenaPoint> pts;
  for (int k = n; k >= 1; --k) pts.push_back({x - std::cos(ang) * 42 * k, y - std::sin(ang) * 42 * k});
  return pts;
}

TEST(ArenaPopulation, RadiusFollowsTheTargetAndComputerSnakesFillUpAndMakeRoom) {
  EXPECT_EQ(arenaRadiusFor(120), 5527);
  EXPECT_EQ(arenaRadiusFor(3), 4500);        // still room to go straight for half a minute
  EXPECT_EQ(arenaRadiusFor(100000), 32000);  // places still fit two bytes
  ArenaParams p;
  p.targetSnakes = 30;
  Arena a(p, 3);
  EXPECT_EQ(a.params().gameRadius, arenaRadiusFor(30));
  double t = 0;
  for (int i = 0; i < 10; ++i) a.step(t += 16, 16);
  EXPECT_EQ(a.computerSnakes(), 30);  // a fresh arena is lively before anyone comes
  for (int i = 0; i < 5; ++i) ASSERT_GT(a.addPlayer("P", 1), 0);
  for (int i = 0; i < 200; ++i) a.step(t += 16, 16);  // room is made one snake every 250 ms
  EXPECT_GE(a.players(), 1);
  EXPECT_EQ(a.computerSnakes() + a.players(), 30);

  ArenaParams capped = p;
  capped.bots = 10;
  Arena b(capped, 3);
  for (int i = 0; i < 10; ++i) b.step(16.0 * (i + 1), 16);
  EXPECT_EQ(b.computerSnakes(), 10);
}

TEST(ArenaSpawn, VerdictsOfSpawnSituations) {
  using V = SpawnVerdict;
  struct Case {
    const char* what;
    std::function<void(Arena&)> setup;
    double x, y;
    V want;
  };
  auto snakeAt = [](double x, double y, double ang, int n) {
    return [=](Arena& a) { a.placeSnake(50, x, y, ang, trail(x, y, ang, n), true); };
  };
  const double up = -rules::pi1 / 2, down = rules::pi1 / 2;
  // the new snake: 2 parts at (x, y) heading along +x
  const std::vector<Case> cases = {
      {"an empty arena's middle", nullptr, kC, kC, V::Fair},
      {"too near the rim", nullptr, kC + 0.7 * 0.98 * kC, kC, V::NearRim},
      {"a body beside the head", snakeAt(kC + 200, kC + 400, 0, 6), kC, kC, V::BodyNear},
      {"a body beside the new tail", snakeAt(kC - 84, kC - 450, up, 4), kC, kC, V::BodyNear},
      {"a body just out of reach", snakeAt(kC + 200, kC + 560, 0, 6), kC, kC, V::Fair},
      {"a body across the way ahead", snakeAt(kC + 800, kC - 120, down, 6), kC, kC, V::PathBlocked},
      {"a body past the way checked", snakeAt(kC + 1200, kC - 120, down, 6), kC, kC, V::Fair},
      {"a head coming for the place", snakeAt(kC, kC + 1000, up, 6), kC, kC, V::HeadComing},
      {"a head going away", snakeAt(kC, kC + 1000, down, 6), kC, kC, V::Fair},
      {"a head passing by", snakeAt(kC, kC + 1000, 0, 6), kC, kC, V::Fair},
      {"a head coming from afar", snakeAt(kC, kC + 1500, up, 6), kC, kC, V::Fair},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Arena a(wide(), 1);
    if (c.setup) c.setup(a);
    EXPECT_EQ(int(a.spawnVerdict(c.x, c.y, 0, 2)), int(c.want));
  }
}

TEST(ArenaSpawn, NewcomersStartFairAndHeadInwardsInAFullArena) {
  Arena a(ArenaParams{}, 17);  // the defaults: 120 snakes
  double t = 0;
  for (int i = 0; i < 300; ++i) a.step(t += 16, 16);
  ASSERT_EQ(a.computerSnakes(), 120);
  const double c = a.params().gameRadius;
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    double x = 0, y = 0, h = 0;
    a.findSpawn(2, x, y, h);
    EXPECT_EQ(int(a.spawnVerdict(x, y, h, 2)), int(SpawnVerdict::Fair));
    // on its way it first comes nearer the middle
    EXPECT_GE((c - x) * std::cos(h) + (c - y) * std::sin(h), 0);
  }
}

TEST(ArenaSpawn, NewcomersStartAwayFromACrowd) {
  // players thick over the western half of the starting disc, nobody in the eastern half: there
  // are fair starts among the crowd, but a newcomer is not put there
  Arena a(wide(), 5);
  int id = 100;
  for (double x = kC - 12000; x <= kC - 1600; x += 1400)
    for (double y = kC - 12000; y <= kC + 12000; y += 1400) a.placeSnake(id++, x, y, 0, trail(x, y, 0, 2), false);
  for (int i = 0; i < 20; ++i) {
    SCOPED_TRACE(i);
    double x = 0, y = 0, h = 0;
    ASSERT_TRUE(a.findSpawn(2, x, y, h));
    EXPECT_EQ(a.headsNear(x, y, 1500), 0) << x - kC << ", " << y - kC;
  }
}

TEST(ArenaSpawn, APackedArenaMakesRoomOutOfEveryonesSight) {
  // far more snakes than the arena is sized for: hardly a place is fair as it stands
  ArenaParams p;
  p.gameRadius = 4500;
  p.targetSnakes = 160;
  Arena a(p, 23);
  double t = 0;
  for (int i = 0; i < 200; ++i) a.step(t += 16, 16);
  const double c = p.gameRadius;
  const ArenaSnake& watcher = a.placeSnake(1, c + 1500, c, 0, trail(c + 1500, c, 0, 2), false);
  std::vector<int> inSight;
  for (const auto& o : a.snakes())
    if (o->bot && !o->body_box.farFrom(watcher.xx, watcher.yy, 2200)) inSight.push_back(o->id);
  ASSERT_FALSE(inSight.empty());
  const int before = a.computerSnakes();
  for (int i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const int id = a.addPlayer("P", 1);
    const ArenaSnake* s = a.snake(id);
    ASSERT_TRUE(s);
    // judged without the newcomer itself: what stood there went
    a.removeSnake(id);
    EXPECT_EQ(int(a.spawnVerdict(s->xx, s->yy, s->ang, 2)), int(SpawnVerdict::Fair));
  }
  EXPECT_LT(a.computerSnakes(), before);  // room was made ...
  for (int id : inSight) EXPECT_TRUE(a.snake(id)) << id;  // ... but nobody the watcher sees went
}

TEST(ArenaSpawn, ComputerSnakesWaitWhileNoStartIsFair) {
  // players lying in rows 600 apart across the whole arena: no place is 500 from every body, so a
  // computer snake has nowhere fair to come in, and none is laid across a player anyway
  ArenaParams p;
  p.gameRadius = 4500;
  p.targetSnakes = 40;
  p.foodPerSector = 0;
  Arena a(p, 29);
  const double c = p.gameRadius, edge = 0.98 * c - 100;
  int id = 1;
  for (double y = c - edge + 50; y < c + edge; y += 600) {
    const double half = std::sqrt(edge * edge - (y - c) * (y - c));
    a.placeSnake(id++, c + half, y, 0, trail(c + half, y, 0, int(2 * half / 42)), false);
  }
  double t = 0;
  for (int i = 0; i < 3; ++i) a.step(t += 16, 16);
  EXPECT_EQ(a.players(), id - 1);
  EXPECT_EQ(a.computerSnakes(), 0);
}

TEST(ArenaBots, LeaveASnakeYoungerThanThreeSecondsAlone) {
  for (bool young : {true, false}) {
    SCOPED_TRACE(young);
    Arena a(wide(), 2);
    ArenaSnake& me = a.placeSnake(1, kC, kC, 0, trail(kC, kC, 0, 2), false);
    if (!young) me.born_tm = -Arena::kYoungMs - 1;
    // a computer snake just behind and beside the player's head, facing it
    const double bx = kC - 100, by = kC + 150, facing = std::atan2(kC - by, kC - bx);
    ArenaSnake& bot = a.placeSnake(2, bx, by, facing, trail(bx, by, facing, 12), true);
    bot.cowardice = 200;
    a.step(16, 16);
    const double away = std::atan2(by - kC, bx - kC);
    if (young) {
      EXPECT_LT(std::fabs(rules::normDiff(bot.wang - away)), 0.5);  // keeps clear of the newcomer's head
    } else {
      EXPECT_LT(std::fabs(rules::normDiff(bot.wang - facing)), 0.5);  // an older player is fair game
    }
  }
}

TEST(ArenaFood, PelletsLieAtASteadyDensityAroundTheSnakes) {
  ArenaParams p;
  p.targetSnakes = 0;
  Arena a(p, 5);
  const int id = a.addPlayer("Me", 1);
  ASSERT_GT(id, 0);
  a.step(16, 16);
  // every sector wholly inside the arena starts with its pellets
  const int mid = a.sectorOf(a.params().gameRadius);
  auto lying = [&](int sx, int sy) {
    int n = 0;
    if (const auto* v = a.sectorFood(sx, sy))
      for (const auto& f : *v) n += !f.fast;
    return n;
  };
  EXPECT_EQ(lying(mid, mid), p.foodPerSector);
  EXPECT_GT(a.foodCount(), size_t(p.foodPerSector) * 200);
  // ten seconds of eating later, the sectors around the snake hold as many again
  double t = 16;
  for (int i = 0; i < 600; ++i) {
    a.step(t += 16, 16);
    if (const ArenaSnake* s = a.snake(id)) a.steer(id, std::atan2(a.params().gameRadius - s->yy, a.params().gameRadius - s->xx) + 1);
  }
  const ArenaSnake* s = a.snake(id);
  ASSERT_TRUE(s);
  const int sx = a.sectorOf(s->xx), sy = a.sectorOf(s->yy);
  int around = 0;
  for (int dx = -1; dx <= 1; ++dx)
    for (int dy = -1; dy <= 1; ++dy) around += lying(sx + dx, sy + dy);
  EXPECT_GE(around, 9 * (p.foodPerSector - 1));
}

TEST(ArenaStreams, APelletsEaterIsNamedOnlyToAClientThatHoldsIt) {
  Arena a(wide(), 4);
  a.placeSnake(1, kC, kC, 0, trail(kC, kC, 0, 2), false);
  // beyond the edge of the player's view, eating in a sector the view holds
  const double bx = kC + 1130;
  a.placeSnake(2, bx, kC, 0, trail(bx, kC, 0, 3), true).cowardice = 100;
  View v(11);
  std::vector<msg::Bytes> out;
  v.update(a, {}, 1, kC, kC, 2, out);
  ASSERT_TRUE(v.holdsSnake(1));
  ASSERT_FALSE(v.holdsSnake(2));
  ASSERT_TRUE(v.holdsSector(a.sectorOf(bx + 46), a.sectorOf(kC)));
  ASSERT_TRUE(a.addFood(kC + 46, kC, 5, 1, false));
  ASSERT_TRUE(a.addFood(bx + 46, kC, 5, 1, false));
  const auto& ev = a.step(16, 16);
  out.clear();
  v.update(a, ev, 1, kC, kC, 2, out);
  int named = 0, plain = 0;
  for (const auto& m : out) {
    if (m[0] != 'c') continue;
    const int x = int(proto::readU16(m.data() + 1));
    if (x == int(kC + 46)) {
      ASSERT_EQ(m.size(), 7u);
      EXPECT_EQ(proto::readU16(m.data() + 5), 1u);
      ++named;
    } else if (x == int(bx + 46)) {
      EXPECT_EQ(m.size(), 5u);  // the eaten form with no eater
      ++plain;
    }
  }
  EXPECT_EQ(named, 1);
  EXPECT_EQ(plain, 1);
}

}  // namespace
}  // namespace server
