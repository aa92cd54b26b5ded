// The client against our own game server, in one process, for every family of protocol versions:
// what the client builds from the stream must agree with the server's arena (the own snake's
// length and place, the pellets' places, the other snakes' ids).
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "net/mode4_socket.h"
#include "online_fixture.h"
#include "server/game_server.h"

using namespace onlinetest;

namespace {

class Live : public OnlineFixture {
 protected:
  // Frames paced by the real clock, as the program runs them.
  void playFor(int ms) {
    using clock = std::chrono::steady_clock;
    auto last = clock::now(), end = last + std::chrono::milliseconds(ms);
    while (clock::now() < end) {
      std::this_thread::sleep_for(std::chrono::milliseconds(8));
      auto now = clock::now();
      frame(std::chrono::duration<double, std::milli>(now - last).count());
      last = now;
    }
  }
  void connectTo(const server::GameServer& gs) {
    auto so = std::make_shared<wrendal::ServerRecord>();
    so->ip = "127.0.0.1";
    so->po = gs.port();
    so->ac = 30;
    so->wg = 35;
    m->net.sos.push_back(so);
    m->connect();
  }
};

class AgainstGameServer : public Live, public ::testing::WithParamInterface<int> {};

}  // namespace

TEST_P(AgainstGameServer, WorldAgreesWithTheArena) {
  server::GameServerConfig cfg;
  cfg.protocol = GetParam();
  cfg.arena.bots = 8;
  cfg.seed = 11;
  server::GameServer gs(cfg);
  ASSERT_TRUE(gs.start());

  connectTo(gs);
  playFor(1500);
  ASSERT_TRUE(m->connected) << log.text();
  ASSERT_EQ(m->protocol_version, GetParam());
  ASSERT_TRUE(m->snake);
  EXPECT_EQ(m->net.ws->hbc, GetParam() >= 7 ? 2 : 4);

  const int id = m->snake->id;
  int serverSct = -1;
  double sx = 0, sy = 0;
  size_t pelletsFound = 0;
  std::vector<int> unknownSnakes;
  gs.withArena([&](server::Arena& a) {
    const server::ArenaSnake* s = a.snake(id);
    if (!s) return;
    serverSct = s->sct;
    sx = s->xx;
    sy = s->yy;
    for (const auto& f : m->foods) {
      const auto* cell = a.sectorFood(a.sectorOf(f->xx), a.sectorOf(f->yy));
      if (!cell) continue;
      for (const auto& g : *cell)
        if (g.x == f->xx && g.y == f->yy) {
          ++pelletsFound;
          break;
        }
    }
    for (const auto& [sid, o] : m->os)
      if (!a.snake(sid)) unknownSnakes.push_back(sid);
  });
  ASSERT_GE(serverSct, 2) << "the server has no snake " << id;
  EXPECT_NEAR(m->snake->sct, serverSct, 1);
  // the head is where the server has it, give or take the messages on the way
  EXPECT_LT(std::hypot(m->snake->xx - sx, m->snake->yy - sy), 150);
  ASSERT_GT(m->totalFoods, 10);
  EXPECT_GT(pelletsFound, size_t(m->totalFoods + 1) * 9 / 10);
  EXPECT_TRUE(unknownSnakes.empty());
  EXPECT_FALSE(log.has("short \""));
  gs.stop();
}

INSTANTIATE_TEST_SUITE_P(ProtocolVersions, AgainstGameServer, ::testing::Values(2, 4, 6, 9, 11));

// The day's first death is the day's longest: the client asks for a message, sends it, the
// server stores it, confirms and shows it to everyone.
TEST_F(Live, ChampionsMessageIsStoredConfirmedAndShown) {
  server::GameServerConfig cfg;
  cfg.arena.bots = 0;
  cfg.arena.victoryMinScore = 0;
  server::GameServer gs(cfg);
  ASSERT_TRUE(gs.start());
  connectTo(gs);
  playFor(800);
  ASSERT_TRUE(m->snake);
  const int id = m->snake->id;
  // a body across the own snake's way
  gs.withArena([&](server::Arena& a) {
    const server::ArenaSnake* s = a.snake(id);
    ASSERT_TRUE(s);
    const double cx = s->xx + std::cos(s->ang) * 40, cy = s->yy + std::sin(s->ang) * 40;
    const double px = -std::sin(s->ang), py = std::cos(s->ang);
    std::vector<server::ArenaPoint> wall;
    for (int k = -15; k <= 15; ++k) wall.push_back({cx + px * k * 10, cy + py * k * 10});
    a.placeSnake(9000, wall.back().xx, wall.back().yy, s->ang, wall, true);
  });
  for (int i = 0; i < 30 && m->dead_mtm == -1; ++i) playFor(100);
  ASSERT_NE(m->dead_mtm, -1) << "the own snake did not die";
  EXPECT_TRUE(m->menus.want_victory_message);
  EXPECT_FALSE(m->want_close_socket);
  EXPECT_EQ(m->menus.final_text_1, "Your final length was " + std::to_string(int(m->final_score)) + "!");
  m->net.sendVictoryMessage("well played, all", m->protocol_version);
  for (int i = 0; i < 20 && m->menus.want_hide_victory == 0; ++i) playFor(100);
  EXPECT_NE(m->menus.want_hide_victory, 0);
  EXPECT_TRUE(m->want_close_socket);
  for (int i = 0; i < 10 && (m->net.victor_lines.empty() || m->net.victor_lines[0] != "\"well played, all\""); ++i)
    playFor(100);
  ASSERT_FALSE(m->net.victor_lines.empty());
  EXPECT_EQ(m->net.victor_lines[0], "\"well played, all\"");
  gs.stop();
}
