// World on its own: no window, no Main, only a random generator and the frames the test hands it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "host/random.h"
#include "rules/angles.h"
#include "rules/timers.h"
#include "world/world.h"

namespace wrendal {
namespace {

// An offline arena with the own snake at the centre, ten parts trailing along -x, and the
// simulation box round its head as the camera would set it.
void startOffline(World& w) {
  w.useOfflineArena();
  w.seedOfflineLeaderboard();
  const double c = w.gameRadius;
  PointList pts;
  for (int k = 10; k >= 1; --k) pts.push_back(w.takePoint(c - k * w.msl, c));
  w.snake = w.newSnake(1, c, c, 3, 0, std::move(pts));
  w.sizeRefresh(*w.snake);
  w.spx1 = c - 2000, w.spy1 = c - 2000, w.spx2 = c + 2000, w.spy2 = c + 2000;
}

struct AloneWorld : ::testing::Test {
  host::Random random{7};
  World w{random};

  AloneWorld() { startOffline(w); }
};

TEST_F(AloneWorld, BuildsItsTablesAtConstruction) {
  EXPECT_EQ(w.angx.size(), size_t(rules::angle_table_size));
  EXPECT_EQ(w.rbcs_pre.size(), 256u);
  EXPECT_EQ(w.etm_mults.size(), 80u);
  EXPECT_GT(w.fmlts.size(), 0u);  // the offline arena's growth curve
}

TEST_F(AloneWorld, AFrameOfOfflineRulesRunsEveryPassThatIsDue) {
  Snake& own = *w.snake;
  // a pellet right at the mouth, and one too far away to be kept
  const size_t i = size_t(rules::angleIndex(own.ang));
  const double reach = (0.36 * own.lsz + 31) * own.sp / 4.8;
  Food* near = w.addFoodInCell(own.xx + w.angx[i] * reach, own.yy + w.angy[i] * reach, 16, false, 0);
  w.addFoodInCell(own.xx + 1700, own.yy, 5, false, 0);
  // a computer snake far outside the simulation box
  PointList far;
  far.push_back(w.takePoint(own.xx + 5000, own.yy));
  w.newSnake(2, own.xx + 5000, own.yy, 1, 0, std::move(far));

  // late enough that every timed pass is due at once
  const Frame frame{.now_ms = 10000, .units = 2, .ticks = 1, .double_ticks = 1};
  w.offlineRules(frame);

  EXPECT_TRUE(near->eaten);
  EXPECT_GT(own.fam, 0);
  for (const auto& f : w.foods) EXPECT_LT(std::abs(f->xx - own.xx), 1600);  // the far pellet went
  EXPECT_FALSE(w.os.count(2));                                              // so did the far snake
  // a new computer snake came, named from the built-in list, out of the player's sight
  ASSERT_EQ(w.snakes.size(), 2u);
  const Snake& bot = *w.snakes.front();
  EXPECT_NE(&bot, &own);
  EXPECT_FALSE(bot.nick.empty());
  EXPECT_GT(std::hypot(bot.xx - own.xx, bot.yy - own.yy), 500);
  // the leaderboard: ten rows from the top down, and a rank for the player
  ASSERT_EQ(w.leaderboard_rows.size(), 10u);
  EXPECT_EQ(w.leaderboard_rows.front().place, 1);
  EXPECT_GE(w.leaderboard_rows.front().score, w.leaderboard_rows.back().score);
  EXPECT_GT(w.rank, 0);
  EXPECT_TRUE(w.leaderboard_changed);

  // a frame soon after: the timed passes wait their turn
  const size_t snakes_before = w.snakes.size();
  Food* next = w.addFoodInCell(own.xx + w.angx[i] * reach, own.yy + w.angy[i] * reach, 16, false, 0);
  w.leaderboard_changed = false;
  w.offlineRules({.now_ms = 10050, .units = 2, .ticks = 1, .double_ticks = 1});
  EXPECT_FALSE(next->eaten);
  EXPECT_FALSE(w.leaderboard_changed);
  EXPECT_EQ(w.snakes.size(), snakes_before);
}

TEST_F(AloneWorld, TheSameSeedGivesTheSameWorld) {
  host::Random again_random{7};
  World again{again_random};
  startOffline(again);

  for (int k = 1; k <= 40; ++k) {
    const Frame f{.now_ms = 200.0 * k, .units = 2, .ticks = 1, .double_ticks = 1};
    w.offlineRules(f);
    again.offlineRules(f);
  }
  ASSERT_EQ(w.foods.size(), again.foods.size());
  for (size_t k = 0; k < w.foods.size(); ++k) {
    EXPECT_EQ(w.foods[k]->xx, again.foods[k]->xx);
    EXPECT_EQ(w.foods[k]->yy, again.foods[k]->yy);
  }
  ASSERT_EQ(w.snakes.size(), again.snakes.size());
  EXPECT_EQ(w.rank, again.rank);
}

// What the world tells while it steps, as a list of what happened.
struct Recorder final : WorldEvents, FoodShow {
  int own_deaths = 0, clears = 0;
  std::vector<const Food*> moving, settled;
  void ownSnakeDiedOffline() override { ++own_deaths; }
  void clearMovingFood() override { ++clears; }
  void showMovingFood(const Food& f, double, double, double, double) override { moving.push_back(&f); }
  void foodSettled(Food& f) override { settled.push_back(&f); }
};

constexpr Frame kFrame{.now_ms = 1000, .units = 2, .ticks = 1, .double_ticks = 1};

TEST_F(AloneWorld, OnlyTheOwnSnakesOfflineDeathIsTold) {
  Recorder told;
  Snake& own = *w.snake;
  // a computer snake whose head is past the arena's edge dies quietly
  const double edge = w.gameRadius + w.gameRadius98 + 100;
  PointList pts;
  for (int k = 3; k >= 1; --k) pts.push_back(w.takePoint(edge - k * w.msl, w.gameRadius));
  SnakeRef bot = w.newSnake(2, edge, w.gameRadius, 1, 0, std::move(pts));
  w.sizeRefresh(*bot);
  w.updateSnakes(kFrame, true, told);
  EXPECT_TRUE(bot->dead);
  EXPECT_FALSE(own.dead);
  EXPECT_EQ(told.own_deaths, 0);

  // online the same place is the server's to judge
  own.xx = edge;
  w.updateSnakes(kFrame, false, told);
  EXPECT_FALSE(own.dead);
  // offline the own snake dies there, told once, at the moment of its death
  w.updateSnakes(kFrame, true, told);
  EXPECT_TRUE(own.dead);
  EXPECT_EQ(told.own_deaths, 1);
  EXPECT_EQ(w.ownLengthScore(), w.lengthScore(own.sct, own.fam));
}

TEST_F(AloneWorld, FoodIsShownWhileItGrowsInViewThenSettlesOnce) {
  Recorder shown;
  w.fpx1 = w.fpy1 = 0;
  w.fpx2 = w.fpy2 = 2 * w.gameRadius;  // the whole arena in the food box
  Food* f = w.addFoodInCell(w.gameRadius + 300, w.gameRadius, 10, false, 2);
  Food* off = w.addFoodInCell(w.gameRadius * 3, w.gameRadius, 10, false, 2);  // outside the box
  w.updateFoods(kFrame, shown);
  EXPECT_EQ(shown.moving, std::vector<const Food*>{f});
  EXPECT_EQ(shown.clears, 0);
  for (int k = 0; k < 200 && shown.settled.size() < 2; ++k) w.updateFoods(kFrame, shown);
  ASSERT_EQ(shown.settled.size(), 2u);  // in or out of view, each grown pellet settles once
  EXPECT_TRUE(f->fr == 1 && off->fr == 1);
  // the moving batch was emptied once per frame that followed a shown one, never more
  const int clears = shown.clears;
  w.updateFoods(kFrame, shown);
  w.updateFoods(kFrame, shown);
  EXPECT_LE(shown.clears, clears + 1);
  EXPECT_FALSE(w.has_moving_food);
}

TEST_F(AloneWorld, TheCameraReportsTheZoomTheWorldLayerTakes) {
  w.gsc = 1.01;
  auto first = w.updateCamera(400, 240, false);
  ASSERT_TRUE(first);  // the first update after a reset takes the wanted zoom at once
  EXPECT_EQ(*first, w.dgsc);
  EXPECT_FALSE(w.updateCamera(400, 240, false));  // steady: nothing to tell
  EXPECT_NEAR(w.fpx2 - w.fpx1, 2 * (400 / w.gsc + 24), 1e-9);
  // The skin chooser's preview: the world is at zoom 1 but the layer keeps the zoom that crept a
  // step from it, every frame.
  w.updateCamera(400, 240, true);
  EXPECT_EQ(w.gsc, 1);
  auto preview = w.updateCamera(400, 240, true);
  ASSERT_TRUE(preview);
  EXPECT_DOUBLE_EQ(*preview, 1 - 0.0002);
  EXPECT_EQ(w.gsc, 1);
  EXPECT_DOUBLE_EQ(w.view_xx, w.snake->xx - 104);

  w.snake.reset();
  EXPECT_FALSE(w.updateCamera(400, 240, false));  // no own snake: the camera stays
}

TEST_F(AloneWorld, ClearingAGameKeepsTheRecordsForTheNext) {
  Recorder told;
  w.startOfflineGame(12, "me", 5);
  ASSERT_TRUE(w.snake);
  EXPECT_EQ(w.snake->nick, "me");
  EXPECT_EQ(int(w.snake->pts.size()), 12);
  EXPECT_GT(w.foods.size(), 0u);
  const int points = int(w.snake->pts.size()) + 10;  // and the first game's ten
  w.updateSnakes(kFrame, true, told);
  w.clearGame();
  EXPECT_FALSE(w.snake);
  EXPECT_TRUE(w.snakes.empty() && w.os.empty() && w.foods.empty() && w.preys.empty());
  EXPECT_EQ(w.totalFoods, -1);
  EXPECT_EQ(w.gsc, 1.01);
  EXPECT_GE(w.points_dp.end_pos, points);
  EXPECT_FALSE(w.food_pool.empty());
}

}  // namespace
}  // namespace wrendal
