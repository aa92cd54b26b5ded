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
  ASSERT_TRUE(m.world_.snake);
  size_t most = 0;
  bool sawBot = false, sawEating = false;
  int frames = 0;
  for (int f = 0; f < 1500 && !m.world_.snake->dead; ++f, ++frames) {
    double a = f * 0.01;
    m.input.xm = 100 * std::cos(a);
    m.input.ym = 100 * std::sin(a);
    g.frame(16);
    most = std::max(most, m.world_.snakes.size());
    sawBot = sawBot || m.world_.snakes.size() > 1;
    for (auto& fd : m.world_.foods) sawEating = sawEating || fd->eaten;
    ASSERT_LE(m.world_.snakes.size(), 15u);
    ASSERT_EQ(m.world_.totalFoods, int(m.world_.foods.size()) - 1);
    for (auto& s : m.world_.snakes) {
      ASSERT_TRUE(std::isfinite(s->xx) && std::isfinite(s->yy));
      if (!s->dead) {
        ASSERT_EQ(m.world_.os.count(s->id), 1u);
      }
    }
  }
  EXPECT_GT(frames, 100);
  EXPECT_TRUE(sawBot);
  EXPECT_TRUE(sawEating);
  EXPECT_GT(m.world_.rank, 0);
  // the player leaves the arena: the game ends and the menu comes back
  m.world_.snake->xx = m.world_.gameRadius * 2;
  g.frame(16);
  EXPECT_TRUE(m.world_.snake->dead);
  EXPECT_NE(m.dead_mtm, -1);
  for (int f = 0; f < 600 && m.playing; ++f) g.frame(16);
  EXPECT_FALSE(m.playing);
  EXPECT_FALSE(m.world_.snake);
  EXPECT_TRUE(m.world_.snakes.empty());
}

}  // namespace
}  // namespace wrendal::test
