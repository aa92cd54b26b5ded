// Who the game server lets in: connections still in the handshake are counted apart from
// players and per address, a flood of them cannot keep an honest login out, a full server
// closes new connections at once, refusals are logged as summaries, and a client that does not
// read its stream is dropped.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <regex>
#include <thread>
#include <vector>

#include "../net/net_test_util.h"
#include "game_server_client.h"
#include "server/game_server.h"

namespace server {
namespace {

using testing::TestClient;

GameServerConfig admissionConfig() {
  GameServerConfig c;
  c.arena.bots = 0;
  c.botNames = {"Bot"};
  c.maxClients = 2;
  c.maxPending = 8;
  c.maxPendingPerAddress = 2;
  c.maxPlayersPerAddress = 0;
  return c;
}

// Connections that connect and then say nothing, from one loopback address.
std::vector<std::unique_ptr<TestClient>> idleFrom(const GameServer& g, const std::string& from, int n) {
  std::vector<std::unique_ptr<TestClient>> v;
  for (int i = 0; i < n; ++i) {
    v.push_back(std::make_unique<TestClient>());
    EXPECT_TRUE(v.back()->connect(g.port(), from));
  }
  return v;
}

bool logsIn(TestClient& t, const GameServer& g, const std::string& from = "") {
  if (!t.connect(g.port(), from) || !t.handshake("Honest", 3)) return false;
  auto a = t.nextOf('a', 5000);
  return a.has_value();
}

}  // namespace

TEST(Admission, HandshakesAreCountedApartAndPerAddress) {
  GameServer g(admissionConfig());
  ASSERT_TRUE(g.start());
  // two idle connections from one address are let in; a third from there is closed at once
  auto first = idleFrom(g, "127.0.0.2", 2);
  TestClient third;
  ASSERT_TRUE(third.connect(g.port(), "127.0.0.2"));
  EXPECT_TRUE(third.closedWithin(3000));
  EXPECT_EQ(g.admissionCounts().refusedPerAddress, 1u);
  // while both players log in from elsewhere: the handshakes took no player's slot
  TestClient p1, p2;
  EXPECT_TRUE(logsIn(p1, g, "127.0.0.3"));
  EXPECT_TRUE(logsIn(p2, g, "127.0.0.5"));
  // the server is full, one player an address: a new connection is closed at once, before any
  // challenge
  TestClient late;
  ASSERT_TRUE(late.connect(g.port(), "127.0.0.4"));
  late.sendFrame({'c'});
  EXPECT_FALSE(late.next(3000).has_value());
  EXPECT_TRUE(late.closedWithin(100));
  EXPECT_EQ(g.admissionCounts().refusedFull, 1u);
}

TEST(Admission, FullHandshakePoolIsSharedFairlyAndAPlayerLeavingFreesItsSlot) {
  GameServerConfig c = admissionConfig();
  c.maxPending = 3;
  c.maxClients = 1;
  GameServer g(c);
  ASSERT_TRUE(g.start());
  auto a = idleFrom(g, "127.0.0.2", 2);
  auto b = idleFrom(g, "127.0.0.3", 1);
  // a newcomer takes the place of the oldest handshake of the address holding the most
  auto newcomer = std::make_unique<TestClient>();
  ASSERT_TRUE(newcomer->connect(g.port(), "127.0.0.4"));
  EXPECT_TRUE(a[0]->closedWithin(3000));
  EXPECT_FALSE(a[1]->closedWithin(100));
  EXPECT_EQ(g.admissionCounts().evicted, 1u);
  // every address now holds one: the next newcomer from one of them has no claim
  TestClient over;
  ASSERT_TRUE(over.connect(g.port(), "127.0.0.3"));
  EXPECT_TRUE(over.closedWithin(3000));
  EXPECT_EQ(g.admissionCounts().refusedPending, 1u);
  a.clear();  // they leave: room again
  newcomer.reset();
  ASSERT_TRUE(nettest::pumpUntil([] {}, [&] { return g.sessionCount() == 1; }, 3000));
  {
    TestClient p;
    EXPECT_TRUE(logsIn(p, g));
    TestClient second;
    EXPECT_FALSE(logsIn(second, g, "127.0.0.5"));
  }
  // the player has gone: its slot is free for the next
  ASSERT_TRUE(nettest::pumpUntil([] {}, [&] { return g.sessionCount() <= 1; }, 3000));
  TestClient next;
  EXPECT_TRUE(logsIn(next, g, "127.0.0.6"));
}

TEST(Admission, HonestLoginGetsInWhileAFloodRenewsItsIdleSockets) {
  nettest::LogCapture log;
  GameServerConfig c = admissionConfig();
  c.maxClients = 300;
  c.maxPending = 64;
  c.maxPendingPerAddress = 4;
  c.handshakeTimeoutMs = 400;
  c.refusalSummaryMs = 500;
  GameServer g(c);
  ASSERT_TRUE(g.start());
  // Three flooding addresses, each opening 60 sockets and renewing them for two seconds.
  std::atomic<bool> stop{false};
  std::vector<std::thread> flood;
  for (const char* from : {"127.0.0.7", "127.0.0.8", "127.0.0.9"}) {
    flood.emplace_back([&, from] {
      auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
      while (!stop && std::chrono::steady_clock::now() < until) {
        auto batch = idleFrom(g, from, 60);
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
      }
    });
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  TestClient honest;
  EXPECT_TRUE(logsIn(honest, g));
  stop = true;
  for (auto& t : flood) t.join();
  EXPECT_GT(g.admissionCounts().refusedPerAddress, 0u);
  g.stop();  // the last summary line
  // a few summary lines, never one a refusal
  const std::string text = log.text();
  const std::regex summary(R"(refused [0-9]{1,3}(,[0-9]{3})* connections from [1-3] address(es)? in the last [0-9]+ s)");
  const size_t summaries = size_t(std::distance(std::sregex_iterator(text.begin(), text.end(), summary), {}));
  size_t lines = 0;
  for (char ch : text) lines += ch == '\n';
  EXPECT_GE(summaries, 1u);
  EXPECT_LT(lines, 60u);
}

TEST(Admission, IdleHandshakeIsClosedAtItsDeadline) {
  GameServerConfig c = admissionConfig();
  c.handshakeTimeoutMs = 300;
  GameServer g(c);
  ASSERT_TRUE(g.start());
  TestClient idle;
  ASSERT_TRUE(idle.connect(g.port()));
  EXPECT_TRUE(idle.closedWithin(5000));
  EXPECT_EQ(g.admissionCounts().handshakeTimeouts, 1u);
}

TEST(Admission, ClientThatStopsReadingIsDroppedWithALogLine) {
  // the streams written by a sender thread, and by the game thread itself
  for (int senders : {1, 0}) {
    SCOPED_TRACE(senders);
    nettest::LogCapture log;
    GameServerConfig c = admissionConfig();
    c.arena.bots = 30;  // enough traffic to fill small buffers soon
    c.maxQueuedBytes = 4096;
    c.socketSendBuffer = 4096;
    c.sendThreads = senders;
    GameServer g(c);
    ASSERT_TRUE(g.start());
    TestClient reader, sleeper;
    ASSERT_TRUE(sleeper.connect(g.port(), "", 4096));
    ASSERT_TRUE(sleeper.handshake("Sleeper", 1));
    EXPECT_TRUE(logsIn(reader, g));
    // the sleeper never reads again; the reader keeps up and stays
    ASSERT_TRUE(nettest::pumpUntil([&] { reader.next(50); reader.skipped().clear(); },
                                   [&] { return g.admissionCounts().slowReaders == 1; }, 60000));
    EXPECT_TRUE(log.has("event=slow_reader"));
    EXPECT_TRUE(reader.nextOf('l', 3000).has_value());
  }
}

TEST(Admission, FullServerMakesRoomOnlyAtAnAddressHoldingTwoMore) {
  GameServerConfig c = admissionConfig();
  c.maxClients = 3;
  GameServer g(c);
  ASSERT_TRUE(g.start());
  TestClient crowd[3];
  for (auto& t : crowd) ASSERT_TRUE(logsIn(t, g, "127.0.0.2"));
  // the one silent the longest of the crowd gives way; the others talk
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  crowd[1].sendFrame({251});
  crowd[2].sendFrame({251});
  TestClient honest;
  EXPECT_TRUE(logsIn(honest, g, "127.0.0.3"));
  EXPECT_TRUE(crowd[0].closedWithin(3000));
  EXPECT_EQ(g.admissionCounts().evicted, 1u);
  // still two more than a third address has: one more gives way
  TestClient third;
  EXPECT_TRUE(logsIn(third, g, "127.0.0.4"));
  EXPECT_TRUE(crowd[1].closedWithin(3000));
  // one player an address: a full server stays as it is
  TestClient fourth;
  EXPECT_FALSE(logsIn(fourth, g, "127.0.0.5"));
  EXPECT_FALSE(crowd[2].closedWithin(200));
  EXPECT_EQ(g.admissionCounts().evicted, 2u);
  EXPECT_EQ(g.admissionCounts().refusedFull, 1u);
}

TEST(Admission, PlayerThatSaysNothingOrTakesNothingIsDropped) {
  {
    GameServerConfig c = admissionConfig();
    c.silentTimeoutMs = 400;
    GameServer g(c);
    ASSERT_TRUE(g.start());
    TestClient quiet, talker;
    ASSERT_TRUE(logsIn(quiet, g, "127.0.0.2"));
    ASSERT_TRUE(logsIn(talker, g, "127.0.0.3"));
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(1200);
    while (std::chrono::steady_clock::now() < until) {
      talker.sendFrame({251});  // pings, as a client does several times a second
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_TRUE(quiet.closedWithin(1000));
    EXPECT_FALSE(talker.closedWithin(100));
    EXPECT_EQ(g.admissionCounts().silent, 1u);
  }
  {
    // its queue stays under the cap, but the socket takes nothing for the stall time
    GameServerConfig c = admissionConfig();
    c.arena.bots = 30;
    c.socketSendBuffer = 4096;
    c.stallTimeoutMs = 500;
    GameServer g(c);
    ASSERT_TRUE(g.start());
    TestClient sleeper;
    ASSERT_TRUE(sleeper.connect(g.port(), "", 4096));
    ASSERT_TRUE(sleeper.handshake("Sleeper", 1));
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (g.admissionCounts().slowReaders == 0 && std::chrono::steady_clock::now() < until) {
      sleeper.sendFrame({251});  // it talks, but never reads
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_EQ(g.admissionCounts().slowReaders, 1u);
    EXPECT_EQ(g.admissionCounts().silent, 0u);
  }
}

TEST(Admission, LinesAPeerCausesAreHeldBackAndItsNameArrivesClean) {
  nettest::LogCapture log;
  GameServer g(admissionConfig());
  ASSERT_TRUE(g.start());
  TestClient t;
  ASSERT_TRUE(t.connect(g.port()));
  // ESC and a C1 control go; one byte a character, cut at 24 of them
  ASSERT_TRUE(t.handshake(std::string("Ev\x1Bil\x85") + std::string(30, 'x'), 1));
  ASSERT_TRUE(t.nextOf('a', 5000));
  // a victory message from someone who may not leave one, sixty times
  testing::Bytes victory{255, 'v', 'h', 'i'};
  for (int i = 0; i < 60; ++i) t.sendFrame(victory);
  t.sendFrame({251});
  ASSERT_TRUE(t.nextOf('p', 5000));
  g.stop();
  const std::string text = log.text();
  EXPECT_TRUE(log.has("nick=Evil" + std::string(20, 'x') + "\n")) << text;
  size_t ignored = 0;
  for (size_t at = text.find("event=message_ignored"); at != std::string::npos; at = text.find("event=message_ignored", at + 1))
    ++ignored;
  EXPECT_EQ(ignored, 20u);
  EXPECT_TRUE(log.has("event=lines_held_back by=\"game server " + std::to_string(g.port()) + "\" kind=message_ignored count=40"))
      << text;
}

}  // namespace server
