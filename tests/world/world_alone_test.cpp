// World on its own: no window, no Main, only a random generator and the frames the test hands it.
#include <gtest/gtest.h>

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

}  // namespace
}  // namespace wrendal
