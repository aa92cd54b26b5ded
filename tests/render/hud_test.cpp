// The HUD's own stats texts: server, length and rank lines, in every language, drawn only once a
// rank is known and only when something changed.
#include "world_renderer_fixture.h"

#include "host/random.h"
#include "net/net_state.h"
#include "render/hud_renderer.h"
#include "world/world.h"

namespace wrendal::test {
namespace {

struct Hud : WorldRenderFixture {
  Hud() {
    Snake& o = snakeAt(5000, 5000, 2);  // two parts: length 10
    m.snake = m.snakes.front();
    (void)o;
    m.rank = 3;
    m.snake_count = 50;
    m.wumsts = true;
    auto server = std::make_shared<ServerRecord>();
    server->ip = "10.0.0.7";
    m.netState().gameServer = server;
  }
};

TEST_F(Hud, OnlineLinesSitAboveTheBottomLeftCorner) {
  m.drawHud();
  EXPECT_FALSE(m.wumsts);
  auto ls = lines(lengthBatch);
  ASSERT_EQ(ls.size(), 3u);
  EXPECT_EQ(ls[0].text, "Server: 10.0.0.7");
  EXPECT_EQ(ls[1].text, "Your length: 10");
  EXPECT_EQ(ls[2].text, "Your rank: 3 of 50");
  // The lines are 18 apart, counted upward from y = 0 at the bottom, and the rank line is smaller
  // and fainter than the others.
  const double ys[] = {-54, -36, -18}, sizes[] = {14, 14, 12}, alphas[] = {1, 1, 0.6};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(ls[i].x, 4, 1e-4);
    EXPECT_NEAR(ls[i].y, ys[i], 1e-4);
    EXPECT_NEAR(ls[i].size, sizes[i], 1e-4);
    // Alpha is kept in 8 bits, so it may be off by half a step, 0.5 / 255.
    EXPECT_NEAR(ls[i].alpha, alphas[i], 0.5 / 255 + 1e-9);
    EXPECT_EQ(ls[i].tint, 0xFFFFFFu);
  }
}

TEST_F(Hud, ServerPickedInTheDialogWinsOverTheAutomaticChoice) {
  m.netState().getSelectedServer = [] { return std::optional<PickedServer>(PickedServer{"192.168.1.9", 444}); };
  m.drawHud();
  auto ls = lines(lengthBatch);
  ASSERT_FALSE(ls.empty());
  EXPECT_EQ(ls[0].text, "Server: 192.168.1.9");
}

struct Words {
  const char* lang;
  const char* length;
  const char* rank;
};

// Inherits the Hud setup, so each language starts from length 10 and rank 3 of 50.
class HudLanguage : public Hud, public ::testing::WithParamInterface<Words> {};

TEST_P(HudLanguage, OfflineHasNoServerLine) {
  m.lang = GetParam().lang;
  // The fixture still has a game server set; single-player mode alone drops its line. The other
  // two keep their places, so the length line stays at -36.
  m.single_player = true;
  m.drawHud();
  auto ls = lines(lengthBatch);
  ASSERT_EQ(ls.size(), 2u);
  EXPECT_EQ(ls[0].text, GetParam().length);
  EXPECT_NEAR(ls[0].y, -36, 1e-4);
  EXPECT_EQ(ls[1].text, GetParam().rank);
}

// The "it" row stands for a language without texts of its own, which gets the English ones.
INSTANTIATE_TEST_SUITE_P(Hud, HudLanguage,
                         ::testing::Values(Words{"en", "Your length: 10", "Your rank: 3 of 50"},
                                           Words{"de", "Deine Lange: 10", "Dein rang: 3 von 50"},
                                           Words{"es", "Tu longitud: 10", "Tu rango: 3 de 50"},
                                           Words{"fr", "Votre longueur: 10", "Ton rang: 3 de 50"},
                                           Words{"pt", "Seu comprimento: 10", "Seu classificacao: 3 do 50"},
                                           Words{"it", "Your length: 10", "Your rank: 3 of 50"}));

TEST_F(Hud, TextsWaitForARankAndRedrawOnlyOnChange) {
  // Rank 0 means not known yet. The flag has to stay raised, or the texts would not appear once a
  // rank arrives.
  m.rank = 0;
  m.drawHud();
  EXPECT_TRUE(m.wumsts);
  EXPECT_EQ(lengthBatch.numQuads(), 0u);

  m.rank = 7;
  m.drawHud();
  EXPECT_FALSE(m.wumsts);
  const size_t quads = lengthBatch.numQuads();
  EXPECT_GT(quads, 0u);

  // nothing changed: the batch keeps its texts, even past the end of a game
  m.snake.reset();
  // With the flag down, the call must neither clear the batch nor need a snake.
  m.drawHud();
  EXPECT_EQ(lengthBatch.numQuads(), quads);

  // a new length redraws them
  m.snake = m.snakes.front();
  m.snake->sct = 10;
  m.snake->fam = 0.5;
  // Writing sct and fam directly does not raise the flag, so the test does it; otherwise the old
  // length would stay on screen.
  m.wumsts = true;
  m.drawHud();
  auto ls = lines(lengthBatch);
  ASSERT_EQ(ls.size(), 3u);
  EXPECT_EQ(ls[1].text, "Your length: 141");
  EXPECT_EQ(ls[2].text, "Your rank: 7 of 50");
}

// The HUD on its own: a World, a font and two batches, no game around them.
TEST(HudAlone, DrawsFromTheWorldIntoSlotsFilledLaterAndLeavesTheFlagsToTheCaller) {
  host::Random random{1};
  World w{random};
  w.setGrowthSteps(411);
  w.snake = w.newSnake(1, 5000, 5000, 0, 0);
  w.snake->sct = 2;
  w.rank = 3;
  w.snake_count = 50;
  w.wumsts = true;
  w.leaderboard_rows = {w.leaderboardRow(1, "ab", 120, 0, false)};
  w.leaderboard_changed = true;
  // every glyph one region of a small sheet, 20 design pixels wide
  BitmapFont font;
  auto sheet = std::make_shared<gpu::Texture>(4, 4, std::vector<uint32_t>(16, ~0u), false);
  for (int c = 32; c <= 126; ++c) {
    font.chars[size_t(c)].w = 20;
    font.chars[size_t(c)].ii = gpu::Image(gpu::SubTexture(sheet, 0, 0, 4, 4));
  }
  // the layer tree is built after the HUD: its slots are empty at first
  gpu::QuadBatch* leaderboard = nullptr;
  gpu::QuadBatch* stats = nullptr;
  HudRenderer hud{w, font, {leaderboard, stats}};
  const std::string lang = "en";
  HudDrawn drawn = hud.draw({.lang = lang, .offline = true});
  EXPECT_FALSE(drawn.leaderboard || drawn.own_stats);

  gpu::QuadBatch leaderboardBatch, statsBatch;
  leaderboard = &leaderboardBatch;
  stats = &statsBatch;
  drawn = hud.draw({.lang = lang, .offline = true});
  EXPECT_TRUE(drawn.leaderboard && drawn.own_stats);
  EXPECT_TRUE(w.leaderboard_changed && w.wumsts) << "the world's flags are the caller's to lower";
  // each glyph struck twice; offline there is no server line
  const std::string length = "Your length: " + std::to_string(w.lengthScore(2, 0)), rank = "Your rank: 3 of 50";
  EXPECT_EQ(statsBatch.numQuads(), 2 * (length.size() + rank.size()));
  EXPECT_EQ(leaderboardBatch.numQuads(), 2 * std::string("#1ab120").size());

  // no rank yet: the own texts wait, and say so
  w.rank = 0;
  EXPECT_FALSE(hud.ownStatsDue());
  EXPECT_FALSE(hud.draw({.lang = lang}).own_stats);
}

}  // namespace
}  // namespace wrendal::test
