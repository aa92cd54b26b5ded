// Computer snakes and the offline leaderboard.
#include <cmath>
#include <nlohmann/json.hpp>

#include "rules/angles.h"
#include "world_fixture.h"

namespace wrendal::test {
namespace {

struct Bots : WorldFixture {
  Bots() {
    m.currentTime = 100000;
    m.playOffline(2, nullptr);
    while (w.totalFoods >= 0) w.removeFood(0);
  }
  SnakeRef bot(int id, int n, double x, double y) {
    auto o = w.newSnake(id, x, y, 0, 0, line(n, x, y));
    o->cpid = n;
    o->cowardice = 300;
    w.sizeRefresh(*o);
    return o;
  }
};

TEST_F(Bots, CreationStopsAtFifteenSnakes) {
  for (int i = 0; i < 13; ++i) bot(100 + i, 2, 21600 + 3000 + i * 300, 21600 + 3000);
  ASSERT_EQ(w.snakes.size(), 14u);
  // with 14 a new one may come; retry slots until the random layout is clear
  for (int t = 0; t < 50 && w.snakes.size() == 14; ++t) {
    m.currentTime += 801;
    w.createComputerSnake(m.frame());
  }
  ASSERT_EQ(w.snakes.size(), 15u);
  const Snake& o = *w.snakes.front();
  EXPECT_NEAR(std::hypot(o.xx - w.snake->xx, o.yy - w.snake->yy), 1200, 1.5);
  EXPECT_GE(o.cowardice, 126);
  EXPECT_LE(o.cowardice, 462);
  EXPECT_FALSE(o.nick.empty());
  EXPECT_EQ(o.sp, w.normalSpeed1);
  EXPECT_EQ(o.cpid, int(o.pts.size()));
  EXPECT_NEAR(std::hypot(o.pts.back()->xx - o.xx, o.pts.back()->yy - o.yy), 42, 1e-9);  // newest next to the head
  m.currentTime += 801;
  w.createComputerSnake(m.frame());
  EXPECT_EQ(w.snakes.size(), 15u);
  w.removeSnakeNow(*w.snakes.front());
  m.currentTime = w.last_fake_snake_creation_tm + 800;  // and not before more than 800 ms have passed
  w.createComputerSnake(m.frame());
  EXPECT_EQ(w.snakes.size(), 14u);
}

TEST_F(Bots, CreationNextToABodyIsAbandoned) {
  // a ring of body points 1200 out around the player blocks every direction
  auto wall = w.newSnake(50, 0, 0, 0, 0);
  for (int k = 0; k < 720; ++k) {
    double a = k * rules::pi2 / 720;
    wall->pts.push_back(w.takePoint(w.snake->xx + 1242 * std::cos(a), w.snake->yy + 1242 * std::sin(a)));
  }
  int pooled = w.points_dp.end_pos;
  for (int t = 0; t < 10; ++t) {
    m.currentTime += 801;
    w.createComputerSnake(m.frame());
  }
  EXPECT_EQ(w.snakes.size(), 2u);
  EXPECT_GE(w.points_dp.end_pos, pooled);  // the points taken went back
}

TEST_F(Bots, LengthFollowsThePlayersScore) {
  struct Case { int score; int lo, hi; };
  for (Case c : {Case{7001, 6, 155}, Case{20000, 6, 155}, Case{100, 2, 101}, Case{100001, 20, 229}}) {
    EXPECT_EQ(w.computerSnakeLength(c.score, 0), c.lo) << c.score;
    EXPECT_EQ(w.computerSnakeLength(c.score, 0.99999999), c.hi) << c.score;
  }
}

TEST_F(Bots, IgnoresThePlayersTwoNewestPoints) {
  Snake& own = *w.snake;
  own.pts.clear();
  // own body along x, newest last: the bot's head is 100 (larger axis) from the newest point and
  // 250 from the third newest
  const double bx = 21000, by = 21000;
  for (double x : {-225.0, -150.0, -75.0, 0.0}) own.pts.push_back(w.takePoint(bx + x, by));
  auto o = bot(7, 3, bx + 100, by);
  w.steerComputerSnakes(m.frame());
  double away = std::atan2(0.0, 250.0) + (o->avoidance_dir == 1 ? 0.26 : -0.26);
  EXPECT_NEAR(o->wang, rules::normAngle(away), 1e-9);
  EXPECT_LT(o->change_target_after_mtm, 1e300);  // an obstacle starts the food timer
}

TEST_F(Bots, ChasesNeedSizeAndOneAtATime) {
  w.snake->sct = 20;
  auto small = bot(8, 10, 30000, 30000);
  for (int i = 0; i < 300; ++i) w.steerComputerSnakes(m.frame());
  EXPECT_FALSE(small->violent);
  EXPECT_FALSE(small->excited);
  auto a = bot(9, 11, 31000, 31000);
  auto b = bot(10, 11, 32000, 32000);
  for (int i = 0; i < 300 && !a->violent && !b->violent; ++i) w.steerComputerSnakes(m.frame());
  ASSERT_TRUE(a->violent || b->violent);
  EXPECT_DOUBLE_EQ(w.allow_violence_after_tm, m.currentTime + 16000 - 13 * 25);
  Snake& other = a->violent ? *b : *a;
  for (int i = 0; i < 300; ++i) w.steerComputerSnakes(m.frame());
  EXPECT_FALSE(other.violent);
  EXPECT_TRUE(a->accelerating || b->accelerating);
}

TEST_F(Bots, AvoidanceSideSwapsOnlyWhenClear) {
  auto o = bot(11, 3, 30000, 30000);
  w.steerComputerSnakes(m.frame());
  EXPECT_EQ(o->avoidance_dir, 1);  // the first clear frame picks side 1
  m.currentTime += 2001;
  w.steerComputerSnakes(m.frame());
  EXPECT_EQ(o->avoidance_dir, 2);
  auto block = bot(12, 3, 30100, 30000);  // now always something near
  m.currentTime += 5000;
  w.steerComputerSnakes(m.frame());
  EXPECT_EQ(o->avoidance_dir, 2);
}

TEST_F(Bots, GoesForTheNearestFood) {
  auto o = bot(13, 3, 30000, 30000);
  Food* near = w.addFoodInCell(30100, 30000, 5, false, 0);
  w.addFoodInCell(30500, 30000, 5, false, 0);
  w.steerComputerSnakes(m.frame());
  EXPECT_FALSE(o->target_food);  // a new snake waits for the timer an obstacle scan sets
  o->change_target_after_mtm = 0;
  o->ang = 1;
  w.steerComputerSnakes(m.frame());
  EXPECT_EQ(o->target_food.get(), near);
  EXPECT_NEAR(o->wang, 0, 1e-12);
}

TEST_F(Bots, LeaderboardRank) {
  ASSERT_EQ(w.fake_top.size(), 51u);
  w.snake_count = 500;
  w.snake->sct = 2;
  w.snake->fam = 0;
  w.updateOfflineLeaderboard();
  EXPECT_EQ(w.fake_top.front(), w.fake_me);
  EXPECT_EQ(w.rank, 51 + int(std::floor((w.snake_count - 51) * (1 - 2.0 / 75))));
  w.snake->sct = 400;
  w.updateOfflineLeaderboard();
  EXPECT_EQ(w.rank, 1);
  EXPECT_TRUE(w.wumsts);
  // just below the highest
  double top = 0;
  for (auto& e : w.fake_top)
    if (e != w.fake_me) top = std::max(top, e->v);
  w.snake->sct = int(top) - 2;
  w.snake->fam = 0;
  for (auto& e : w.fake_top)
    if (e != w.fake_me && e->v < top) e->v = 75;  // keep the others well below
  w.updateOfflineLeaderboard();
  EXPECT_EQ(w.rank, 2);
  for (auto& e : w.fake_top) {
    EXPECT_GE(e->v, e == w.fake_me ? 0 : 75);
    EXPECT_LE(e->v, e == w.fake_me ? 1000 : 325);
  }
}

// The ten highest entries are the rows the HUD draws, and the state dump shows those same rows.
TEST_F(Bots, LeaderboardRowsAreTheTopTenAsDrawnAndDumped) {
  w.snake->sct = 400;
  w.snake->fam = 0;
  w.updateOfflineLeaderboard();
  ASSERT_EQ(w.leaderboard_rows.size(), 10u);
  EXPECT_TRUE(w.leaderboard_rows[0].own);
  EXPECT_EQ(w.leaderboard_rows[0].name, w.fake_me->n);
  EXPECT_DOUBLE_EQ(w.leaderboard_rows[0].alpha, 1);
  const LeaderEntry& second = *w.fake_top[w.fake_top.size() - 2];
  EXPECT_EQ(w.leaderboard_rows[1].name, second.n);
  EXPECT_EQ(w.leaderboard_rows[1].score, w.entryScore(second.v));
  EXPECT_NEAR(w.leaderboard_rows[9].alpha, 0.18, 1e-12);
  EXPECT_TRUE(w.leaderboard_changed);
  const auto dumped = nlohmann::json::parse(m.dumpState())["leaderboard"];
  ASSERT_EQ(dumped.size(), 10u);
  EXPECT_EQ(dumped[0]["name"], w.fake_me->n);
  EXPECT_EQ(dumped[0]["own"], true);
  EXPECT_EQ(dumped[9]["place"], 10);
  // out of the top ten, our row is not drawn
  w.snake->sct = 2;
  w.updateOfflineLeaderboard();
  EXPECT_EQ(std::count_if(w.leaderboard_rows.begin(), w.leaderboard_rows.end(), [](auto& r) { return r.own; }), 0);
}

TEST_F(Bots, LeaderboardSeedsFromTheNicknameList) {
  EXPECT_EQ(w.fake_names.size(), 2389u - 50);
  for (auto& e : w.fake_top) {
    if (e == w.fake_me) continue;
    EXPECT_GE(e->v, 75);
    EXPECT_LT(e->v, 325);
    EXPECT_LT(e->cv, 8);
    EXPECT_EQ(std::count(w.fake_names.begin(), w.fake_names.end(), e->n), 0);  // never a bot's name
  }
}

TEST_F(Bots, LeaderboardEntryScore) {
  EXPECT_EQ(w.entryScore(10.5), 141);
  EXPECT_EQ(w.entryScore(2), 10);
}

}  // namespace
}  // namespace wrendal::test
