// The game server against a loopback client that speaks the protocol as the game client does.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <random>
#include <set>

#include "rules/growth.h"
#include "server/day_scores.h"
#include "server/game_server.h"
#include "game_server_client.h"

namespace server {
namespace {

using testing::Bytes;
using testing::TestClient;

// An "s" addition read as the client reads it.
struct SnakeSeen {
  int id = 0;
  double ang = 0, wang = 0, sp = 0, fam = 0, hx = 0, hy = 0;
  int skin = 0;
  std::string nick;
  std::vector<std::pair<double, double>> pts;  // tail first
};

// Offsets count the whole frame: two stamp bytes, the type letter at 2, then the fields from 3. A
// removal shares the letter 's' but is short, so a payload of 6 bytes or less gives nullopt.
std::optional<SnakeSeen> readSnakeAdd(const Bytes& f) {
  if (f.size() < 3 || f[2] != 's' || f.size() - 3 <= 6) return std::nullopt;
  SnakeSeen s;
  const uint8_t* p = f.data();
  s.id = int(proto::readU16(p + 3));
  s.ang = proto::angle24(p + 5);
  s.wang = proto::angle24(p + 9);
  s.sp = proto::speed16(p + 12);
  s.fam = proto::frac24(p + 14);
  s.skin = p[17];
  s.hx = proto::coord24(p + 18);
  s.hy = proto::coord24(p + 21);
  // The nickname's length shifts what follows. For "Tester" L is 6, so the name fills bytes 25 to
  // 30, the tail point bytes 31 to 36 and the steps start at 37.
  size_t L = p[24];
  if (f.size() < 31 + L) return std::nullopt;
  s.nick.assign(f.begin() + 25, f.begin() + 25 + long(L));
  // Just the tail point is absolute. The later points are running sums, so a misread step would
  // shift each point after it.
  double x = proto::coord24(p + 25 + L), y = proto::coord24(p + 28 + L);
  s.pts.push_back({x, y});
  for (size_t i = 31 + L; i + 1 < f.size(); i += 2) {
    // One byte per axis, in half units around 127: byte 211 means (211 - 127) / 2 = 42, one body
    // spacing. The loop condition leaves an odd last byte unread.
    x += (p[i] - 127) / 2.0;
    y += (p[i + 1] - 127) / 2.0;
    s.pts.push_back({x, y});
  }
  return s;
}

// Computer snakes are off, but the pellet settings keep their defaults, since the streaming test
// waits for food. The bot names matter to the test that turns bots back on.
GameServerConfig quietConfig(int protocol = 11) {
  GameServerConfig c;
  c.protocol = protocol;
  c.arena.gameRadius = 21600;
  c.arena.bots = 0;
  c.botNames = {"Bot One", "Bot Two"};
  return c;
}

// Connects and logs in; returns the setup message.
Bytes logIn(TestClient& t, const GameServer& g, const std::string& nick = "Tester", int skin = 5) {
  // The checks here are EXPECT because gtest's ASSERT macros need a function returning void. After
  // a failure the caller gets an empty message and has to check its size.
  EXPECT_TRUE(t.connect(g.port()));
  EXPECT_TRUE(t.handshake(nick, skin));
  // Reads exactly one frame, so the player's own "s" addition is still queued for the caller.
  auto a = t.next();
  EXPECT_TRUE(a);
  return a ? *a : Bytes{};
}

TEST(GameServer, HandshakeSetupAndOwnSnakeForEveryProtocol) {
  for (int protocol : {11, 8, 7, 6, 4, 2}) {
    SCOPED_TRACE(protocol);
    GameServer g(quietConfig(protocol));
    ASSERT_TRUE(g.start());
    TestClient t;
    ASSERT_TRUE(t.connect(g.port()));
    auto ch = t.handshake("Tester", 5);
    ASSERT_TRUE(ch);
    EXPECT_GE(ch->size(), 4u);
    auto a = t.next();
    ASSERT_TRUE(a);
    // Two stamp bytes, the letter and 23 bytes of payload. The version is the last byte, at 25,
    // which is where TestClient::next looks to choose its header size.
    ASSERT_EQ(a->size(), 26u);
    const uint8_t* p = a->data();
    EXPECT_EQ(p[2], 'a');
    EXPECT_EQ(proto::readU24(p + 3), 21600u);
    EXPECT_EQ(proto::readU16(p + 6), 411u);
    EXPECT_EQ(proto::readU16(p + 8), 480u);
    EXPECT_EQ(p[12], 48);                         // spangdv × 10
    EXPECT_EQ(proto::readU16(p + 13), 539u);      // normalSpeed1 × 100
    EXPECT_EQ(proto::readU16(p + 15), 40u);
    EXPECT_EQ(proto::readU16(p + 17), 1400u);
    EXPECT_EQ(proto::readU16(p + 19), 33u);       // mamu × 1000
    EXPECT_EQ(proto::readU16(p + 21), 28u);
    EXPECT_EQ(proto::readU16(p + 23), 430u);      // cst × 1000
    EXPECT_EQ(p[25], protocol);
    // Nothing else announces the change of header size: the client switches on reading "a", so
    // both sides must change at this same frame.
    EXPECT_EQ(t.hbc, protocol >= 7 ? 2 : 4);

    // the first snake after "a" is the player's own, whole
    auto s = t.next();
    ASSERT_TRUE(s);
    auto own = readSnakeAdd(*s);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->nick, "Tester");
    EXPECT_EQ(own->skin, 5);
    EXPECT_EQ(own->pts.size(), 2u);
    EXPECT_NEAR(own->sp, 5.39, 0.001);
    double dx = own->hx - 21600, dy = own->hy - 21600;
    // The arena kills at 0.98 of its radius, here 21168 from the centre, so a spawn beyond that
    // would die at once.
    EXPECT_LT(std::sqrt(dx * dx + dy * dy), 21600 * 0.98);
    // a ping in the version's own form gets a pong
    t.sendFrame(protocol >= 5 ? Bytes{251} : Bytes{'p'});
    auto pong = t.nextOf('p');
    ASSERT_TRUE(pong);
    EXPECT_EQ(pong->size(), 3u);
  }
}

TEST(GameServer, StreamsMovesFoodOthersAndLeaderboard) {
  GameServer g(quietConfig());
  ASSERT_TRUE(g.start());
  TestClient t;
  logIn(t, g);
  auto s = t.nextOf('s');
  ASSERT_TRUE(s);
  auto own = readSnakeAdd(*s);
  ASSERT_TRUE(own);

  // another snake a little ahead of the player comes into view with its body
  int otherId = 0;
  g.withArena([&](Arena& a) {
    // The position comes from the arena, not from the "s" message, because the snake has moved on
    // since that was sent.
    const ArenaSnake* o = a.snake(own->id);
    double x = o->xx + 300, y = o->yy + 300;
    std::vector<ArenaPoint> pts;
    // Points go tail first, from x - 210 to x - 42, so the newest one lies one spacing behind the
    // head.
    for (int k = 5; k >= 1; --k) pts.push_back({x - 42.0 * k, y});
    ArenaSnake& b = a.placeSnake(4321, x, y, 0, pts, true);
    b.nick = "Visitor";
    b.cowardice = 200;
    otherId = b.id;
  });
  bool sawOther = false, sawOwnMove = false, sawFood = false, sawBoard = false;
  auto until = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  while (!(sawOther && sawOwnMove && sawFood && sawBoard) && std::chrono::steady_clock::now() < until) {
    auto f = t.next(500);
    if (!f || f->size() < 3) continue;
    char type = char((*f)[2]);
    if (type == 's') {
      auto other = readSnakeAdd(*f);
      if (other && other->id == otherId) {
        sawOther = true;
        EXPECT_EQ(other->nick, "Visitor");
        EXPECT_EQ(other->pts.size(), 5u);
      }
    } else if ((type == 'G' || type == 'N' || type == 'g' || type == 'n') && proto::readU16(f->data() + 3) == unsigned(own->id)) {
      sawOwnMove = true;
      // These are the sizes of the arena's layout test plus the two stamp bytes. Fullness adds
      // three bytes, which turns G's 7 into N's 10 and g's 9 into n's 12.
      EXPECT_EQ(f->size(), type == 'G' ? 7u : type == 'N' ? 10u : type == 'g' ? 9u : 12u);
    } else if (type == 'F' || type == 'f' || type == 'b') {
      sawFood = true;
      if (type == 'F') {
        EXPECT_EQ((f->size() - 3) % 6, 0u);
      }
    } else if (type == 'l' && f->size() >= 8 && proto::readU16(f->data() + 6) == 2) {
      // Bytes 6 and 7 hold the number of snakes playing. Boards sent before the visitor was placed
      // count one snake and are passed over.
      sawBoard = true;  // two snakes play; the player's own row is one of the two
      EXPECT_GE(f->data()[3], 1);
      EXPECT_LE(f->data()[3], 2);
    }
  }
  EXPECT_TRUE(sawOther);
  EXPECT_TRUE(sawOwnMove);
  EXPECT_TRUE(sawFood);
  EXPECT_TRUE(sawBoard);

  // steering: a new heading comes back as the own snake's wanted heading
  t.sendFrame({125});  // half a turn in 251 steps
  bool turned = false;
  until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (!turned && std::chrono::steady_clock::now() < until) {
    auto f = t.next(500);
    if (!f || f->size() != 8 || ((*f)[2] != 'e' && (*f)[2] != 'E')) continue;
    if (proto::readU16(f->data() + 3) != unsigned(own->id)) continue;
    // The heading comes back in a single byte, whose steps over a full turn are about 0.025 apart,
    // so the tolerance is a little more than one step.
    EXPECT_NEAR(proto::angle8(f->data() + 6), 125 * 6.283185307179586 / 251, 0.03);
    turned = true;
  }
  EXPECT_TRUE(turned);
}

TEST(GameServer, ClosesClientsThatBreakTheRules) {
  struct Case {
    const char* what;
    // Gets a connected client that has sent nothing yet and breaks one rule with it. An ASSERT
    // inside leaves just this function, and the wait for the close still runs.
    std::function<void(TestClient&)> act;
  };
  // The oversize case announces 65536 bytes (0, 1, 0, 0) in a four-byte header but sends one, so
  // the server has to refuse on the header alone and not wait for the body.
  const std::vector<Case> cases = {
      {"wrong challenge answer", [](TestClient& t) { t.handshake("Tester", 1, /*rightAnswer=*/false); }},
      {"something else than c", [](TestClient& t) { t.sendFrame({'x', 'y'}); }},
      {"oversize frame", [](TestClient& t) { t.sendRawBytes({0, 1, 0, 0, 'c'}); }},
      {"bad login packet", [](TestClient& t) {
         // The handshake is done by hand because handshake() would go on to send a well-formed
         // login packet.
         t.sendFrame({'c'});
         auto ch = t.next();
         ASSERT_TRUE(ch);
         std::string answer = proto::challengeAnswer(ch->data(), ch->size(), 0);
         t.sendFrame(Bytes(answer.begin(), answer.end()));
         t.sendFrame({'q'});
       }},
      {"flood of pings", [](TestClient& t) {
         t.handshake("Tester", 1);
         ASSERT_TRUE(t.next());  // "a"
         Bytes many;
         // Each ping is framed by hand with the two-byte header in force after "a": length 0, 1
         // and then the byte 251. The 1200 bytes go out in one write, so the pings arrive in a
         // burst.
         for (int i = 0; i < 400; ++i) many.insert(many.end(), {0, 1, 251});
         t.sendRawBytes(many);
       }},
      {"unknown message in game", [](TestClient& t) {
         t.handshake("Tester", 1);
         ASSERT_TRUE(t.next());
         t.sendFrame({'z', 'z', 'z'});
       }},
  };
  // One server takes the cases in turn, so the login at the end also shows that no earlier case
  // harmed it.
  GameServer g(quietConfig());
  ASSERT_TRUE(g.start());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    TestClient t;
    ASSERT_TRUE(t.connect(g.port()));
    c.act(t);
    EXPECT_TRUE(t.closedWithin(5000));
  }
  // the server goes on serving
  TestClient ok;
  Bytes a = logIn(ok, g);
  ASSERT_EQ(a.size(), 26u);
  EXPECT_EQ(a[2], 'a');
}

TEST(GameServer, DeathEndsTheGameAndTodaysLongestMayLeaveAMessage) {
  for (bool champion : {false, true}) {
    SCOPED_TRACE(champion);
    GameServerConfig c = quietConfig();
    // a tiny arena: the snake reaches its edge within a second or two
    c.arena.gameRadius = 300;
    c.arena.spawnFraction = 0.2;
    // This floor decides the branch: 0 lets the short game count as today's longest, while 500 is
    // out of reach for a snake that dies so soon.
    c.arena.victoryMinScore = champion ? 0 : 500;
    GameServer g(c);
    ASSERT_TRUE(g.start());
    TestClient t;
    logIn(t, g, "Champ");
    t.sendFrame({253});  // boost: sooner there
    auto v = t.nextOf('v', 10000);
    ASSERT_TRUE(v);
    ASSERT_EQ(v->size(), 4u);
    // The last byte of "v" is 0 for a plain end, 1 when the player may leave a message and 2 once
    // that message is stored.
    EXPECT_EQ((*v)[3], champion ? 1 : 0);
    if (!champion) continue;
    auto m = t.nextOf('m');
    ASSERT_TRUE(m);
    Bytes msg{255, 'v'};
    std::string text = "Hello arena";
    msg.insert(msg.end(), text.begin(), text.end());
    t.sendFrame(msg);
    auto stored = t.nextOf('v');
    ASSERT_TRUE(stored);
    EXPECT_EQ((*stored)[3], 2);
    // nextOf sets aside what comes before the letter it waits for, so this "m" arrived after the
    // confirmation and must carry the new text.
    m = t.nextOf('m');
    ASSERT_TRUE(m);
    // The name has a length byte but the text has none and runs to the end of the frame. For
    // "Champ" the name fills bytes 10 to 14 and the text starts at 15.
    size_t L = (*m)[9];
    EXPECT_EQ(std::string(m->begin() + 10, m->begin() + 10 + long(L)), "Champ");
    EXPECT_EQ(std::string(m->begin() + 10 + long(L), m->end()), text);
    // a later player is told today's longest on arrival
    TestClient later;
    logIn(later, g);
    m = later.nextOf('m');
    ASSERT_TRUE(m);
    EXPECT_EQ(std::string(m->begin() + 10 + long(L), m->end()), text);
  }
}

// Plays along the way a client holds the world, and counts what the server should never send:
// news about a snake, prey or pellet the client was never given (or was told is gone).
struct StreamChecker {
  std::set<int> snakes, preys;
  // A multiset, because two pellets may lie on the same spot and eating one must leave the other.
  std::multiset<std::pair<int, int>> pellets;
  int sectorSize = 480;
  size_t faults = 0, messages = 0;

  // A pellet is known by its position alone; the record's first byte is skipped.
  void pellet(const uint8_t* r) { pellets.insert({int(proto::readU16(r + 1)), int(proto::readU16(r + 3))}); }

  void see(const Bytes& f) {
    if (f.size() < 3) return;
    ++messages;
    const uint8_t* p = f.data();
    const size_t P = f.size() - 3;
    switch (char(p[2])) {
      case 's':
        // The payload's length tells the two meanings of 's' apart: more than 6 bytes adds a
        // snake, less removes one. Removing a snake that is not held is a fault, adding one again
        // is not.
        if (P > 6) {
          snakes.insert(int(proto::readU16(p + 3)));
        } else if (!snakes.erase(int(proto::readU16(p + 3)))) {
          ++faults;
        }
        break;
      case 'e': case 'E': case '3': case '4': case '5': case 'h': case 'r': case 'g': case 'n': case 'G': case 'N':
        // These messages all start with the snake's id, so one check serves them whatever else
        // they carry.
        if (!snakes.count(int(proto::readU16(p + 3)))) ++faults;
        break;
      case 'F':
        for (size_t i = 3; i + 6 <= f.size(); i += 6) pellet(p + i);
        break;
      case 'b': case 'f':
        pellet(p + 3);
        break;
      case 'c': {
        // Erasing through the iterator takes out one pellet; erasing by value would drop each one
        // on that spot.
        auto it = pellets.find({int(proto::readU16(p + 3)), int(proto::readU16(p + 5))});
        if (it == pellets.end()) ++faults;
        else pellets.erase(it);
        if (P > 4 && !snakes.count(int(proto::readU16(p + 7)))) ++faults;  // an eater we never held
        break;
      }
      case 'w':
        // Forgets the pellets of a whole sector. Integer division gives the sector: x = 20100 with
        // size 480 is sector 41. A sector without pellets is no fault.
        std::erase_if(pellets, [&](const std::pair<int, int>& q) {
          return q.first / sectorSize == p[3] && q.second / sectorSize == p[4];
        });
        break;
      case 'y':
        // As with snakes, length decides: an addition is longer than 4 bytes, and a removal has at
        // most the id and the eater.
        if (P > 4) preys.insert(int(proto::readU16(p + 3)));
        else if (!preys.erase(int(proto::readU16(p + 3)))) ++faults;
        break;
      case 'j':
        if (!preys.count(int(proto::readU16(p + 3)))) ++faults;
        break;
    }
  }
};

TEST(GameServer, SeveralPlayersAmongComputerSnakesGetAConsistentStream) {
  GameServerConfig c = quietConfig();
  c.arena.bots = 12;
  c.arena.spawnFraction = 0.02;  // all near the middle: they see each other
  GameServer g(c);
  ASSERT_TRUE(g.start());
  // Held by pointer because a TestClient owns an io_context, which can be neither copied nor
  // moved.
  std::vector<std::unique_ptr<TestClient>> clients;
  std::vector<StreamChecker> checks(4);
  for (int i = 0; i < 4; ++i) {
    clients.push_back(std::make_unique<TestClient>());
    // logIn takes just the "a" frame, so each checker sees its stream from the first snake on.
    // Skipping more here would make later news look like faults.
    logIn(*clients.back(), g, "P" + std::to_string(i), i);
  }
  std::mt19937 rng(5);
  std::vector<int> pongs(4);
  auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(2500);
  for (int round = 0; std::chrono::steady_clock::now() < until; ++round) {
    for (size_t i = 0; i < clients.size(); ++i) {
      TestClient& t = *clients[i];
      if (round % 3 == 0) t.sendFrame({uint8_t(rng() % 251)});
      if (round % 7 == 0) t.sendFrame({uint8_t(rng() % 2 ? 253 : 254)});
      if (round % 5 == 0) t.sendFrame({251});
      // Reads until 5 ms pass without a frame, so one client's backlog is worked off before the
      // next has its turn.
      while (auto f = t.next(5)) {
        checks[i].see(*f);
        pongs[i] += f->size() == 3 && (*f)[2] == 'p';
      }
    }
  }
  for (size_t i = 0; i < clients.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(checks[i].faults, 0u);
    // Zero faults would prove nothing on an empty stream, so these checks make sure that enough
    // was seen.
    EXPECT_GT(checks[i].messages, 50u);
    EXPECT_GT(pongs[i], 0);
    EXPECT_GE(checks[i].snakes.size(), 2u);  // itself and others
  }
}

// A server stepped by a clock of the test's, a little slower than the 16 ms step as real ticks are.
struct SimulatedServer {
  // Must stay declared before g. The server's clock callback refers to it, and members are built
  // in order and destroyed in reverse, so it outlives the server. It is atomic so that the
  // callback may run on another thread.
  std::atomic<double> clock{1000};
  GameServer g;
  explicit SimulatedServer(GameServerConfig c) : g(withClock(std::move(c), clock)) {}
  static GameServerConfig withClock(GameServerConfig c, std::atomic<double>& clock) {
    c.clock = [&clock] { return clock.load(); };
    // About 12 days. Simulated time runs far ahead of the real client, which would otherwise seem
    // silent for too long.
    c.deadTimeoutMs = c.victoryTimeoutMs = 1 << 30;
    return c;
  }
  void advance(double ms) {
    clock = clock + ms;
    g.tickNow();
  }
};

TEST(GameServer, IntervalStampsAddUpToTheTimeThatPassedOverTenMinutes) {
  SimulatedServer sim(quietConfig());
  ASSERT_TRUE(sim.g.start());
  TestClient t;
  // Taken before the login, when the clock stands still, so it is also the time at which "a"
  // begins the count.
  const double start = sim.clock;
  logIn(t, sim.g);
  uint64_t stamps = 0;  // "a" had stamp 0 and began the count
  // Adds up the stamps up to and including the pong. TCP keeps order, so the pong shows that what
  // the server sent before it has been read.
  auto read = [&](bool untilPong) {
    for (;;) {
      auto f = t.next(untilPong ? 5000 : 1);
      if (!f) return !untilPong;
      stamps += proto::readU16(f->data());
      if (untilPong && f->size() == 3 && (*f)[2] == 'p') return true;
    }
  };
  const int ticks = 37500;  // ten minutes at 16.16 ms
  for (int i = 1; i <= ticks; ++i) {
    sim.advance(16.16);
    // A ping each 4.04 simulated seconds keeps unread data from piling up. 37500 is a multiple of
    // 250, so the last tick is also followed by a pong and its stamps are counted.
    if (i % 250 == 0) {
      t.sendFrame({251});
      ASSERT_TRUE(read(true)) << "no pong at tick " << i;
    }
  }
  const double elapsed = sim.clock - start;
  // Stamps are whole milliseconds. Cutting 0.16 ms off at each of 37500 ticks would lose 6000 ms,
  // so the remainders have to be carried over to stay within 1.
  EXPECT_NEAR(double(stamps), elapsed, 1.0);
}

TEST(GameServer, LeaderboardDescendsAsClientsScoreItWithFullSnakes) {
  SimulatedServer sim(quietConfig());
  ASSERT_TRUE(sim.g.start());
  TestClient t;
  logIn(t, sim.g);
  // over-full snakes (fullness past a whole part before their next step) beside just-grown ones
  sim.g.withArena([](Arena& a) {
    const double fams[] = {1.8, 0.5, 1.3, 0.9, 1.0, 0.2};
    for (int i = 0; i < 6; ++i) {
      // The heads are 600 apart on one line and the longest body is 462, so each snake's tail
      // starts at least 138 ahead of the head behind it.
      const double x = 15000 + 600 * i, y = 15000;
      std::vector<ArenaPoint> pts;
      // Bodies alternate between 11 and 12 points with the head's, so length and fullness pull the
      // order different ways.
      for (int k = 10 + i % 2; k >= 1; --k) pts.push_back({x - 42.0 * k, y});
      pts.push_back({x, y});  // the head lies on its newest point: no growth for a while
      ArenaSnake& s = a.placeSnake(200 + i, x, y, 0, pts, true);
      s.fam = fams[i];
      s.nick = "S" + std::to_string(i);
    }
  });
  sim.advance(1100);  // the next board is due
  std::optional<Bytes> l;
  while (auto f = t.next(2000)) {
    if (f->size() > 8 && (*f)[2] == 'l' && proto::readU16(f->data() + 6) == 7) {  // the board after the placing
      l = f;
      break;
    }
  }
  ASSERT_TRUE(l);
  std::vector<double> fmlts, fpsls;
  // Scores are worked out from the rows as sent, with the 411 that "a" announces, because the
  // order has to hold for what a client can compute.
  rules::buildGrowthCurve(411, fmlts, fpsls);
  std::vector<int> shown;
  for (size_t i = 8; i + 7 <= l->size();) {
    const int sct = int(proto::readU16(l->data() + i));
    const double fam = proto::frac24(l->data() + i + 2);
    shown.push_back(rules::lengthScore(fmlts, fpsls, sct, fam));
    // A row is seven bytes, the last being the nickname's length, and then the nickname: "S0"
    // makes a row of 9.
    i += 7 + (*l)[i + 6];
  }
  ASSERT_EQ(shown.size(), 7u);
  for (size_t i = 1; i < shown.size(); ++i) EXPECT_GE(shown[i - 1], shown[i]) << "row " << i + 1;
}

TEST(DayScores, TodaysLongestAsksForAnOrdinaryGameOnAQuietDay) {
  DayScores d;
  // The second argument is the day's record so far, with 0 when there is none.
  EXPECT_FALSE(d.qualifies(DayScores::kFloor - 1, 0));  // died on arrival
  EXPECT_TRUE(d.qualifies(DayScores::kFloor, 0));
  for (int s : {40, 60, 150, 220, 300}) d.note(s);
  EXPECT_EQ(d.threshold(), 150);  // the middle of the day's games
  EXPECT_TRUE(d.qualifies(160, 0));
  EXPECT_FALSE(d.qualifies(140, 0));
  // 160 passes the threshold of 150 but does not beat the record of 180; both conditions must
  // hold.
  EXPECT_FALSE(d.qualifies(160, 180));  // the record stands
  // Far more games than are kept, to show that the list stays bounded and the threshold still
  // comes from the scores noted.
  for (int i = 0; i < 10000; ++i) d.note(i % 2 ? 500 : 50);
  EXPECT_LE(d.games(), DayScores::kKept);
  EXPECT_GE(d.threshold(), 50);
}

}  // namespace
}  // namespace server
