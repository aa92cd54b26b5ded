// A whole offline game through the real frame loop: computer snakes come, eat, boost and die
// around a player who steers in circles, until the player's death ends the game.
#include <cmath>

#include "../shell/main_fixture.h"

namespace wrendal::test {
namespace {

TEST(OfflinePlay, RunsThroughTheFrameLoop) {
  wrendal::testing::HeadlessGame g;
  g.createRoot();
  Main& m = *g.main;
  g.frame(16);
  m.playOffline(2, nullptr);
  ASSERT_TRUE(m.snake);
  size_t most = 0;
  bool sawBot = false, sawEating = false;
  int frames = 0;
  for (int f = 0; f < 1500 && !m.snake->dead; ++f, ++frames) {
    double a = f * 0.01;
    m.input.xm = 100 * std::cos(a);
    m.input.ym = 100 * std::sin(a);
    g.frame(16);
    most = std::max(most, m.snakes.size());
    sawBot = sawBot || m.snakes.size() > 1;
    for (auto& fd : m.foods) sawEating = sawEating || fd->eaten;
    ASSERT_LE(m.snakes.size(), 15u);
    ASSERT_EQ(m.totalFoods, int(m.foods.size()) - 1);
    for (auto& s : m.snakes) {
      ASSERT_TRUE(std::isfinite(s->xx) && std::isfinite(s->yy));
      if (!s->dead) {
        ASSERT_EQ(m.os.count(s->id), 1u);
      }
    }
  }
  EXPECT_GT(frames, 100);
  EXPECT_TRUE(sawBot);
  EXPECT_TRUE(sawEating);
  EXPECT_GT(m.rank, 0);
  // the player leaves the arena: the game ends and the menu comes back
  m.snake->xx = m.gameRadius * 2;
  g.frame(16);
  EXPECT_TRUE(m.snake->dead);
  EXPECT_NE(m.dead_mtm, -1);
  for (int f = 0; f < 600 && m.playing; ++f) g.frame(16);
  EXPECT_FALSE(m.playing);
  EXPECT_FALSE(m.snake);
  EXPECT_TRUE(m.snakes.empty());
}

}  // namespace
}  // namespace wrendal::test
