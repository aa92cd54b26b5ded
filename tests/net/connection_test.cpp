// The game connection from the client's side: the server choice, the login packet, the
// handshake against a scripted loopback server, the retry after 2700 ms, drops, the deferred
// close after a death, and the outbound heading, boost, ping and victory frames.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "host/text_field.h"
#include "net/mode4_socket.h"
#include "online_fixture.h"
#include "proto/challenge.h"

using namespace onlinetest;
using wrendal::ServerRecord;

namespace {

constexpr double kPi = std::numbers::pi;

struct Connection : OnlineFixture {
  explicit Connection(bool is_android = false) : OnlineFixture(is_android) {}

  std::shared_ptr<ServerRecord> addServer(int port, int clu, std::vector<double> ptms = {20}, int ac = 30,
                                          const std::string& ip = "127.0.0.1") {
    auto so = std::make_shared<ServerRecord>();
    so->ip = ip;
    so->po = port;
    so->ac = ac;
    so->wg = ac + 5;
    so->clu = clu;
    if (size_t(clu) >= m->net.clus.size()) m->net.clus.resize(size_t(clu) + 1);
    if (!m->net.clus[size_t(clu)]) m->net.clus[size_t(clu)] = std::make_unique<wrendal::ClusterRecord>();
    wrendal::ClusterRecord& c = *m->net.clus[size_t(clu)];
    so->cluo = &c;
    c.sos.push_back(so);
    c.swg += so->wg;
    c.ptms = std::move(ptms);
    m->net.sos.push_back(so);
    return so;
  }
  // Sockets only (no frame loop), until done() or 3 s of real time.
  bool pump(const std::function<bool()>& done) {
    return nettest::pumpUntil([this] { host.runPollers(); }, done, 3000);
  }
  // connect, "c", challenge, answer, login packet, setup message: the game is on.
  void handshake(ScriptedServer& srv, int version = 11) {
    m->connect();
    ASSERT_TRUE(srv.peer.accept());
    ASSERT_TRUE(pump([&] { return m->net.wtfk; }));
    ASSERT_EQ(srv.readFrame(), Bytes{99});
    Bytes challenge(24);
    for (size_t i = 0; i < challenge.size(); ++i) challenge[i] = uint8_t(i * 37 + 5);
    srv.send(challenge);
    ASSERT_TRUE(pump([&] { return !m->net.wtfk; }));
    Bytes answer = srv.readFrame();
    ASSERT_EQ(answer.size(), 8u);
    EXPECT_TRUE(proto::verifyChallengeAnswer(challenge.data(), challenge.size(),
                                             std::string(answer.begin(), answer.end())));
    Bytes login = srv.readFrame();
    ASSERT_GE(login.size(), 3u);
    EXPECT_EQ(login[0], 115);
    EXPECT_EQ(login[1], 8);
    srv.send(setupMessage(version));
    ASSERT_TRUE(pump([&] { return m->connected; }));
    if (version >= 7) srv.hbc = 2;
  }
  // Frames of the program while the scripted server answers every ping at once, so that the
  // world never slows down for lag.
  void playFrames(ScriptedServer& srv, int n) {
    for (int i = 0; i < n; ++i) {
      frame();
      if (m->connected && m->wfpr) {
        EXPECT_EQ(srv.readFrame(), Bytes{251});
        srv.send(message('p'));
        ASSERT_TRUE(pump([&] { return !m->wfpr; }));
      }
    }
  }
  // Every frame the client sent before a fence frame we make it send now.
  std::vector<Bytes> sentSoFar(ScriptedServer& srv) {
    m->net.sendGameBytes({0xAA, 0xAA});
    std::vector<Bytes> out;
    for (;;) {
      Bytes f = srv.readFrame();
      if (f.empty() || f == Bytes{0xAA, 0xAA}) break;
      out.push_back(f);
    }
    return out;
  }
};

}  // namespace

// ---- server choice

TEST_F(Connection, BestClusterCountsItsFastestSampleTwice) {
  auto a = addServer(1001, 0, {40, 100});  // (140 + 40) / 3 = 60
  auto b = addServer(1002, 1, {70});       // (70 + 70) / 2 = 70
  auto c = addServer(1003, 2, {});
  ASSERT_TRUE(m->net.chooseGameServer());
  EXPECT_EQ(m->net.gameServer, a);
  EXPECT_DOUBLE_EQ(a->ptm, 60);
  EXPECT_DOUBLE_EQ(b->ptm, 70);
  EXPECT_DOUBLE_EQ(c->ptm, 9999999);
}

TEST_F(Connection, EqualEstimatesGoToTheHigherCluster) {
  addServer(1001, 0, {50});
  auto b = addServer(1002, 1, {50});
  ASSERT_TRUE(m->net.chooseGameServer());
  EXPECT_EQ(m->net.gameServer, b);
}

TEST_F(Connection, WeightedDrawInsideTheClusterSkipsTaintedServers) {
  auto a = addServer(1001, 0, {20}, 0);   // weight 5
  auto b = addServer(1002, 0, {20}, 0);   // weight 5
  auto c = addServer(1003, 0, {20}, 5);   // weight 10
  auto draws = [&] {
    std::map<ServerRecord*, int> n;
    for (int i = 0; i < 400; ++i) {
      EXPECT_TRUE(m->net.chooseGameServer());
      ++n[m->net.gameServer.get()];
    }
    return n;
  };
  auto n = draws();
  EXPECT_GT(n[a.get()], 100);
  EXPECT_GT(n[b.get()], 100);
  EXPECT_EQ(n[c.get()], 0);  // the last listed only wins in a cluster of one
  EXPECT_DOUBLE_EQ(c->ptv, 1);
  b->tainted = true;
  n = draws();
  EXPECT_EQ(n[a.get()], 400);
  b->tainted = false;
  a->tainted = true;
  n = draws();
  EXPECT_EQ(n[b.get()], 400);
}

TEST_F(Connection, FallbackScanTakesTheFirstBusyUntaintedServerNoSlowerThanARandomOne) {
  auto lone = addServer(3000, 1, {10});
  lone->tainted = true;
  auto quiet = addServer(2000, 0, {30}, 5);   // too quiet to be preferred
  auto busy = addServer(2500, 0, {30}, 50);
  auto busier = addServer(2400, 0, {30}, 80);
  std::map<ServerRecord*, int> n;
  for (int i = 0; i < 100; ++i) {
    ASSERT_TRUE(m->net.chooseGameServer());
    ++n[m->net.gameServer.get()];
  }
  // the best cluster's only server is tainted: sos sorted by port, then the scan from the end
  EXPECT_EQ(m->net.sos.front(), quiet);
  EXPECT_EQ(m->net.sos.back(), lone);
  // a random pick in cluster 0 becomes the first busy one by port (2400); a pick of the tainted
  // lone server (faster than all) stays, as no untainted server is as fast
  EXPECT_EQ(n[busy.get()], 0);
  EXPECT_EQ(n[quiet.get()], 0);
  EXPECT_GT(n[busier.get()], 50);
  EXPECT_EQ(n[busier.get()] + n[lone.get()], 100);
}

TEST_F(Connection, ConnectWaitsForTheServerListThenGoesAheadByItself) {
  m->connect();
  EXPECT_TRUE(m->waiting_for_sos);
  EXPECT_DOUBLE_EQ(m->sos_ready_after_mtm, -1);
  EXPECT_FALSE(m->connecting);
  EXPECT_FALSE(m->net.ws);
  frame();
  EXPECT_FALSE(m->net.ws);
  ScriptedServer srv;
  addServer(srv.peer.port(), 0);
  frame();
  EXPECT_FALSE(m->waiting_for_sos);
  EXPECT_TRUE(m->connecting);
  ASSERT_TRUE(m->net.ws);
  EXPECT_TRUE(srv.peer.accept());
}

// ---- login packet

struct LoginCase {
  std::string field;
  std::string stored_skin;
  Bytes name;          // the name bytes sent
  std::string my_nick;
  int skin;            // -1: any of 0 to 8
};

Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }

class LoginPacket : public Connection, public ::testing::WithParamInterface<LoginCase> {};

TEST_P(LoginPacket, NameCutToItsLowBytesAndSkinFromTheStore) {
  const LoginCase& c = GetParam();
  if (!c.stored_skin.empty()) m->setSo("snakercv", c.stored_skin);
  Bytes p = m->net.buildLoginPacket(c.field);
  ASSERT_GE(p.size(), 3u);
  EXPECT_EQ(p[0], 115);
  EXPECT_EQ(p[1], 8);
  if (c.skin >= 0)
    EXPECT_EQ(p[2], c.skin);
  else
    EXPECT_LE(p[2], 8);
  EXPECT_EQ(Bytes(p.begin() + 3, p.end()), c.name);
  EXPECT_EQ(m->my_nick, c.my_nick);
}

INSTANTIATE_TEST_SUITE_P(
    Nicknames, LoginPacket,
    ::testing::Values(LoginCase{"Nickname", "", {}, "", -1},
                      LoginCase{"Coil", "42", {'C', 'o', 'i', 'l'}, "Coil", 42},
                      LoginCase{"abcdefghijklmnopqrstuvwxyz1234", "", bytesOf("abcdefghijklmnopqrstuvwx"), "abcdefghijklmnopqrstuvwx", -1},
                      LoginCase{"Zo\xC3\xAB\xE2\x82\xAC", "7", {'Z', 'o', 0xEB, 0xAC}, "Zo\xC3\xAB\xE2\x82\xAC", 7},
                      LoginCase{"Coil", "042", {'C', 'o', 'i', 'l'}, "Coil", -1},
                      LoginCase{"Coil", " 5", {'C', 'o', 'i', 'l'}, "Coil", -1}));

TEST_F(Connection, RejectedNameGoesOutEmptyAndIsClearedOnIos) {
  ASSERT_TRUE(m->is_ios);  // what the headless host reports
  Bytes p = m->net.buildLoginPacket("call 5551234567");
  EXPECT_EQ(p.size(), 3u);
  EXPECT_EQ(m->my_nick, "");
  EXPECT_TRUE(m->want_erase_nick_tf);
}

struct AndroidConnection : Connection {
  AndroidConnection() : Connection(true) {}
};

TEST_F(AndroidConnection, SpecialNameStoresTheSecretSkinForEveryLaterLogin) {
  Bytes p = m->net.buildLoginPacket("LaNtErNs1987");
  EXPECT_EQ(p, (Bytes{115, 8, 42}));
  EXPECT_EQ(m->getSo("snakercv"), "42");
  EXPECT_EQ(m->net.buildLoginPacket("Coil")[2], 42);
}

// ---- the connection itself

TEST_F(Connection, HandshakeInOrderThenTwoByteHeadersBothWays) {
  ScriptedServer srv;
  addServer(srv.peer.port(), 0);
  handshake(srv, 11);
  EXPECT_FALSE(m->connecting);
  EXPECT_TRUE(m->playing);
  EXPECT_EQ(m->net.ws->hbc, 2);
  srv.send(snakeAddMessage(3, straightBody(3, 5000, 5000)));
  ASSERT_TRUE(pump([&] { return m->snake != nullptr; }));
  EXPECT_EQ(m->snake->id, 3);
  frame();  // the first ping goes out at once, with the short header
  EXPECT_EQ(srv.readFrame(), Bytes{251});
}

TEST_F(Connection, OldProtocolsKeepFourByteHeaders) {
  ScriptedServer srv;
  addServer(srv.peer.port(), 0);
  handshake(srv, 6);
  EXPECT_EQ(m->net.ws->hbc, 4);
  frame();
  EXPECT_EQ(srv.readFrame(), Bytes{251});
}

TEST_F(Connection, SilentServerIsTaintedAfter2700msAndAnotherOneTried) {
  ScriptedServer silent, good;
  // the listed-last server of a cluster is never drawn while the first one is usable
  auto a = addServer(silent.peer.port(), 0);
  auto b = addServer(good.peer.port(), 0);
  m->connect();
  EXPECT_EQ(m->net.gameServer, a);
  ASSERT_TRUE(silent.peer.accept());
  for (int t = 0; t < 2700; t += 100) frame(100);
  EXPECT_FALSE(a->tainted);
  EXPECT_TRUE(m->connecting);
  frame(100);
  EXPECT_TRUE(a->tainted);
  EXPECT_EQ(m->net.gameServer, b);
  ASSERT_TRUE(good.peer.accept());
  EXPECT_TRUE(silent.peer.sawEof());  // the old attempt was closed
  ASSERT_TRUE(pump([&] { return m->net.ws && m->net.ws->did_connect; }));
  EXPECT_EQ(good.readFrame(), Bytes{99});
}

TEST_F(Connection, RefusedConnectionMovesOnAtTheNextFrameOncePerServer) {
  auto a = addServer(nettest::closedPort(), 0);
  auto b = addServer(nettest::closedPort(), 0);
  m->jcfr = 0.3;
  m->connect();
  EXPECT_EQ(m->net.gameServer, a);
  ASSERT_TRUE(pump([&] { return !m->net.ws->connecting; }));
  // the screen and the state stay as they are; the next frame tries another server
  EXPECT_TRUE(m->connecting);
  EXPECT_DOUBLE_EQ(m->jcfr, 0.3);
  EXPECT_DOUBLE_EQ(m->dead_mtm, -1);
  EXPECT_TRUE(log.has("what? "));
  frame(16);
  EXPECT_TRUE(a->tainted);
  EXPECT_EQ(m->net.gameServer, b);
  ASSERT_TRUE(pump([&] { return !m->net.ws->connecting; }));
  frame(16);
  EXPECT_TRUE(b->tainted);
  // every server is marked now: the fallback's pick is refused too, and the usual wait applies
  const double started = m->start_connect_mtm;
  ASSERT_TRUE(pump([&] { return !m->net.ws->connecting; }));
  frame(16);
  EXPECT_DOUBLE_EQ(m->start_connect_mtm, started);
  for (int t = 0; t <= 2700; t += 100) frame(100);
  EXPECT_TRUE(m->connecting);
  EXPECT_GT(m->start_connect_mtm, started);
}

TEST_F(Connection, DropDuringPlayEmptiesTheWorldAndBringsTheMenuBack) {
  ScriptedServer srv;
  addServer(srv.peer.port(), 0);
  handshake(srv);
  srv.send(snakeAddMessage(3, straightBody(3, 5000, 5000)));
  ASSERT_TRUE(pump([&] { return m->snake != nullptr; }));
  playFrames(srv, 80);  // the game comes fully into view
  ASSERT_DOUBLE_EQ(m->jcfr, 1);
  srv.peer.closePeer();
  ASSERT_TRUE(pump([&] { return !m->connected; }));
  EXPECT_FALSE(m->playing);
  EXPECT_FALSE(m->snake);
  EXPECT_TRUE(m->snakes.empty());
  EXPECT_FALSE(m->net.ws);
  EXPECT_FALSE(m->want_ad);  // no advert for a dropped game
  for (int i = 0; i < 200; ++i) frame();
  EXPECT_DOUBLE_EQ(m->jcfr, 0);
  EXPECT_DOUBLE_EQ(m->dead_mtm, -1);
  EXPECT_FALSE(m->menus.playbtn.disabled);
}

TEST_F(Connection, DropRightAfterTheSetupMessageStillBringsTheMenuBack) {
  ScriptedServer srv;
  addServer(srv.peer.port(), 0);
  m->menus.menuToGame();
  handshake(srv);
  ASSERT_DOUBLE_EQ(m->jcfr, 0);
  srv.peer.closePeer();
  ASSERT_TRUE(pump([&] { return !m->connected; }));
  for (int i = 0; i < 5; ++i) frame();
  EXPECT_DOUBLE_EQ(m->dead_mtm, -1);
  EXPECT_FALSE(m->menus.playbtn.disabled);
}

TEST_F(Connection, DropWhileTheChampionWritesBringsTheMenuBackInstead) {
  ScriptedServer srv;
  addServer(srv.peer.port(), 0);
  handshake(srv);
  srv.send(snakeAddMessage(3, straightBody(3, 5000, 5000)));
  srv.send(message('v', {1}));
  ASSERT_TRUE(pump([&] { return m->menus.want_victory_message; }));
  srv.peer.closePeer();
  ASSERT_TRUE(pump([&] { return !m->connected; }));
  EXPECT_FALSE(m->menus.want_victory_message);
  EXPECT_EQ(m->menus.want_hide_victory, 1);
  EXPECT_TRUE(m->menus.savemsgbtn.disabled);
}

TEST_F(Connection, DeathClosesTheConnectionOnceTheDeathScreenHasRun) {
  ScriptedServer srv;
  addServer(srv.peer.port(), 0);
  handshake(srv);
  srv.send(snakeAddMessage(3, straightBody(3, 5000, 5000)));
  ASSERT_TRUE(pump([&] { return m->snake != nullptr; }));
  playFrames(srv, 80);
  srv.send(message('v', {0}));
  ASSERT_TRUE(pump([&] { return m->dead_mtm != -1; }));
  EXPECT_TRUE(m->want_close_socket);
  playFrames(srv, 100);  // the death pause: still connected
  EXPECT_TRUE(m->net.ws);
  for (int i = 0; i < 200 && m->dead_mtm != -1; ++i) playFrames(srv, 1);
  EXPECT_DOUBLE_EQ(m->dead_mtm, -1);
  frame();
  EXPECT_FALSE(m->net.ws);
  EXPECT_FALSE(m->connected);
  EXPECT_FALSE(m->playing);
  EXPECT_TRUE(srv.peer.sawEof());
}

// ---- outbound

TEST_F(Connection, OnePingAtATimeAndLagSlowsTheWorldUntilThePong) {
  ScriptedServer srv;
  addServer(srv.peer.port(), 0);
  handshake(srv);
  frame();
  EXPECT_EQ(srv.readFrame(), Bytes{251});
  EXPECT_TRUE(m->wfpr);
  const double pingAt = m->last_ping_mtm;
  for (int i = 0; i < 30; ++i) frame(16);  // 480 ms: not overdue yet, no second ping
  EXPECT_FALSE(m->lagging);
  EXPECT_TRUE(sentSoFar(srv).empty());
  for (int i = 0; i < 7; ++i) frame(16);  // past 500 ms
  EXPECT_TRUE(m->lagging);
  EXPECT_LT(m->lag_mult, 1);
  EXPECT_GE(m->lag_mult, 0.01);
  EXPECT_GT(host.nowMs() - pingAt, 580);
  const double mult = m->lag_mult, etm = m->etm;
  srv.send(message('p'));
  ASSERT_TRUE(pump([&] { return !m->wfpr; }));
  EXPECT_FALSE(m->lagging);
  // the lateness estimate adds at most 50, then the whole of it is scaled once
  EXPECT_NEAR(m->etm, (etm + 50) * mult, 1e-9);
  frame(16);
  EXPECT_NEAR(m->lag_mult, std::min(1.0, mult + 0.05), 1e-12);
  EXPECT_EQ(srv.readFrame(), Bytes{251});  // the next ping at once: 300 ms have long passed
}

TEST_F(Connection, HeadingIsSentQuantisedWhenItChangesAtMostEvery100ms) {
  ScriptedServer srv;
  addServer(srv.peer.port(), 0);
  handshake(srv);
  srv.send(snakeAddMessage(3, straightBody(3, 5000, 5000)));
  ASSERT_TRUE(pump([&] { return m->snake != nullptr; }));
  m->control_mode = 1;
  auto step = [&](double t, double x, double y) {
    m->currentTime = t;
    m->input.xm = x;
    m->input.ym = y;
    m->sendSteeringAndBoost();
  };
  const double t0 = 1e6;
  step(t0, 100, 0);             // heading 0
  step(t0 + 150, 100, 0);       // held still: nothing
  step(t0 + 300, 100, 1);       // less than one step away: nothing
  step(t0 + 350, 0, 100);       // within 100 ms of the last: waits
  step(t0 + 420, 0, 100);       // now: a quarter turn, 251 / 4 = 62.75
  EXPECT_EQ(sentSoFar(srv), (std::vector<Bytes>{{0}, {62}}));
  EXPECT_NEAR(m->snake->eang, kPi / 2, 1e-12);
  m->snake->wang = kPi;
  step(t0 + 600, 3, 4);         // near the centre: the snake's own wanted heading
  EXPECT_EQ(sentSoFar(srv), (std::vector<Bytes>{{125}}));
  m->protocol_version = 4;
  step(t0 + 800, 0, 100);       // old protocols: "e" and 24 bits
  EXPECT_EQ(sentSoFar(srv), (std::vector<Bytes>{{101, 0x3F, 0xFF, 0xFF}}));
}

TEST_F(Connection, BoostChangesWait150msAndAQuickTapInsideSendsNothing) {
  ScriptedServer srv;
  addServer(srv.peer.port(), 0);
  handshake(srv);
  srv.send(snakeAddMessage(3, straightBody(3, 5000, 5000)));
  ASSERT_TRUE(pump([&] { return m->snake != nullptr; }));
  auto at = [&](double t, bool wanted) {
    m->currentTime = t;
    m->input.snake_wmd = wanted;
    m->sendSteeringAndBoost();
  };
  const double t0 = 1e6;
  at(t0, true);         // on
  at(t0 + 50, false);   // waits for the window
  at(t0 + 100, true);   // back to what was sent
  at(t0 + 200, true);   // the window is over and nothing differs
  EXPECT_EQ(sentSoFar(srv), (std::vector<Bytes>{{253}}));
  at(t0 + 300, false);  // off
  at(t0 + 320, true);
  at(t0 + 400, false);
  EXPECT_EQ(sentSoFar(srv), (std::vector<Bytes>{{254}}));
  m->protocol_version = 4;
  at(t0 + 600, true);
  EXPECT_EQ(sentSoFar(srv), (std::vector<Bytes>{{'m', 1}}));
}

TEST_F(Connection, VictoryMessageIsItsFirst140CharactersOneByteEach) {
  ScriptedServer srv;
  addServer(srv.peer.port(), 0);
  handshake(srv);
  std::string text(200, 'x');
  text.replace(0, 2, "\xC3\xA9");       // U+00E9
  text.replace(2, 3, "\xE2\x82\xAC");   // U+20AC
  m->net.sendVictoryMessage(text, m->protocol_version);
  Bytes want{255, 'v', 0xE9, 0xAC};
  want.resize(2 + 140, 'x');
  EXPECT_EQ(sentSoFar(srv), (std::vector<Bytes>{want}));
  m->protocol_version = 4;
  m->net.sendVictoryMessage("gg", m->protocol_version);
  EXPECT_EQ(sentSoFar(srv), (std::vector<Bytes>{{'v', 'g', 'g'}}));
  m->closeGameSocket();
  m->net.sendVictoryMessage("gg", m->protocol_version);  // no connection: nothing, and no fault
}
