// The message layouts shared by client and server: every message survives encode and decode at
// every protocol version whose layout it has, and every shorter body is either refused or is a
// shorter layout of the same letter — never a read past the end (each cut is its own heap block,
// so the sanitizer sees any over-read).
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "proto/messages.h"
#include "proto/wire.h"

using namespace proto;

namespace {

constexpr int kVersions[] = {2, 3, 4, 5, 6, 7, 8, 11};

// Values on each field's grid, written as the decoders compute them, so a round trip is exact.
double a8(int k) { return k * pi2 / 256; }
double a16(int k) { return k * pi2 / 65535; }
double a24(int k) { return k * pi2 / 16777215; }
double f24(int k) { return k / 16777215.0; }

using Legal = std::function<bool(size_t)>;
const Legal kNoShorterForm = [](size_t) { return false; };

// m at this version: encoded, decoded back whole, and every cut refused unless legal(cut length).
template <class M>
void checkMessage(const M& m, int protocol, const Legal& legal = kNoShorterForm) {
  SCOPED_TRACE("version " + std::to_string(protocol));
  const Bytes b = encode(m, protocol);
  ASSERT_FALSE(b.empty());
  M back;
  ASSERT_TRUE(decode(b.data(), b.size(), protocol, back));
  EXPECT_TRUE(back == m);
  for (size_t len = 0; len < b.size(); ++len) {
    std::vector<uint8_t> cut(b.begin(), b.begin() + long(len));
    M part;
    EXPECT_EQ(decode(cut.data(), cut.size(), protocol, part), legal(len)) << "cut to " << len << " of " << b.size();
  }
}

template <class M>
void checkEveryVersion(const M& m, const Legal& legal = kNoShorterForm) {
  for (int v : kVersions) checkMessage(m, v, legal);
}

Legal atLeast(size_t n) {
  return [n](size_t len) { return len >= n; };
}

}  // namespace

TEST(Messages, ClientToServer) {
  checkEveryVersion(HelloMessage{});
  checkEveryVersion(LoginMessage{42, "Coil"}, atLeast(3));
  checkEveryVersion(LoginMessage{0, ""});
  checkEveryVersion(PingMessage{});
  checkEveryVersion(BoostMessage{true});
  checkEveryVersion(BoostMessage{false});
  for (int v : kVersions) {
    // a victory message cut short is still a (shorter) victory message
    const size_t head = v >= kControlBytesFromVersion ? 2 : 1;
    checkMessage(VictoryMessage{"hi"}, v, atLeast(head));
    checkMessage(HeadingMessage{v >= kControlBytesFromVersion ? 250u : 16777215u}, v);
    checkMessage(HeadingMessage{0}, v);
  }
  // the one-byte forms from version 5, the lettered ones before
  EXPECT_EQ(encode(PingMessage{}, 5), Bytes{251});
  EXPECT_EQ(encode(BoostMessage{true}, 5), Bytes{253});
  EXPECT_EQ(encode(BoostMessage{false}, 5), Bytes{254});
  EXPECT_EQ(encode(VictoryMessage{"x"}, 5), (Bytes{255, 'v', 'x'}));
  EXPECT_EQ(encode(PingMessage{}, 4), Bytes{'p'});
  EXPECT_EQ(encode(BoostMessage{true}, 4), (Bytes{'m', 1}));
  EXPECT_EQ(encode(HeadingMessage{0x010203}, 4), (Bytes{'e', 1, 2, 3}));
  EXPECT_EQ(encode(LoginMessage{3, "ab"}, 11), (Bytes{'s', 8, 3, 'a', 'b'}));
}

TEST(Messages, HeadingsQuantiseAsTheClientAlwaysHas) {
  struct Case {
    int protocol;
    double a;
    uint32_t steps;
  };
  for (const Case& c : {Case{11, 0, 0}, Case{11, pi2 / 251 * 10.5, 10}, Case{11, pi2 - 1e-12, 250},
                        Case{4, pi2 / 4, 4194303}, Case{4, pi2 - 1e-12, 16777214}, Case{4, pi2, 16777215}}) {
    EXPECT_EQ(quantiseHeading(c.a, c.protocol), c.steps) << c.protocol << " " << c.a;
  }
  EXPECT_DOUBLE_EQ(headingAngle(125, 11), 125 * pi2 / 251);
  EXPECT_DOUBLE_EQ(headingAngle(8388608, 4), 8388608 * pi2 / 16777215);
}

TEST(Messages, ServerReadsEachClientByteAsItsVersionSays) {
  using K = ClientMessage::Kind;
  struct Case {
    int protocol;
    Bytes b;
    K kind;
  };
  const Case cases[] = {
      {11, {0}, K::Heading},       {11, {250}, K::Heading},          {11, {251}, K::Ping},
      {11, {252}, K::Nothing},     {11, {253}, K::Boost},            {11, {254}, K::Boost},
      {11, {255}, K::Nothing},     {11, {255, 'v', 'a'}, K::Victory}, {11, {255, 'x'}, K::Unknown},
      {11, {'e', 0, 0, 1}, K::Unknown}, {11, {'p'}, K::Heading},  // 112 is a heading from version 5
      {4, {'e', 0, 0, 1}, K::Heading}, {4, {'e', 0, 1}, K::Unknown}, {4, {'m', 1}, K::Boost},
      {4, {'p'}, K::Ping},          {4, {'v'}, K::Victory},           {4, {251}, K::Unknown},
      {4, {}, K::Unknown},          {11, {}, K::Unknown},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.b) + " at version " + std::to_string(c.protocol));
    const ClientMessage m = decodeClientMessage(c.b.data(), c.b.size(), c.protocol);
    EXPECT_EQ(m.kind, c.kind);
  }
  EXPECT_TRUE(decodeClientMessage(Bytes{253}.data(), 1, 5).boost.on);
  EXPECT_FALSE(decodeClientMessage(Bytes{'m', 0}.data(), 2, 4).boost.on);
  EXPECT_EQ(decodeClientMessage(Bytes{'e', 0, 1, 0}.data(), 4, 4).heading.steps, 256u);
}

TEST(Messages, SetupSnakesAndMoves) {
  SetupMessage a;
  a.gameRadius = 21600;
  a.mscps = 411;
  a.sectorSize = 300;
  a.spangdv = 48 / 10.0;
  a.normalSpeed1 = 539 / 100.0;
  a.normalSpeed2 = 40 / 100.0;
  a.normalSpeed3 = 1400 / 100.0;
  a.mamu = 33 / 1000.0;
  a.mamu2 = 28 / 1000.0;
  a.cst = 430 / 1000.0;
  a.version = 11;
  checkEveryVersion(a, [](size_t n) { return n == 23; });  // without the version byte
  a.version = -1;
  checkEveryVersion(a);

  SnakeMessage s;
  s.id = 300;
  s.ang = a24(4194304);
  s.dir = 2;
  s.wang = a24(8388608);
  s.sp = 5390 / 1000.0;
  s.fam = f24(8388607);
  s.skin = 12;
  s.x = 10203.4;
  s.y = 20000;
  s.nick = "Curly";
  s.pts = {{10100, 20000}, {10120.5, 20000}, {10140, 19999.5}, {10160, 20001}};
  // shorter cuts are a removal (payloads 3 to 6) or the same addition with fewer points
  checkEveryVersion(s, [](size_t n) { return (n >= 4 && n <= 7) || n >= 29 + 5; });
  for (bool died : {true, false}) {
    SnakeMessage gone;
    gone.id = 7;
    gone.removal = true;
    gone.died = died;
    checkEveryVersion(gone);
  }
  // points come back on the half-unit grid, measured from the point before
  s.pts = {{100.2, 200}, {101.4, 199.6}, {300, 200}};
  const Bytes b = encode(s, 11);
  SnakeMessage back;
  ASSERT_TRUE(decode(b.data(), b.size(), 11, back));
  ASSERT_EQ(back.pts.size(), 3u);
  EXPECT_EQ(back.pts[0].x, 100);
  EXPECT_EQ(back.pts[1].x, 101.5);
  EXPECT_EQ(back.pts[1].y, 199.5);
  EXPECT_EQ(back.pts[2].x, 101.5 + 64);  // a step tops out at 64

  for (int v : kVersions) {
    const bool rel = v >= 3;
    checkMessage(moveBetween(9, 1042, 990, 1000, 1000, false, 0, v), v);
    checkMessage(moveBetween(9, 1042, 990, 1000, 1000, true, f24(123456), v), v);
    checkMessage(moveBetween(9, 1200, 1000, 1000, 1000, true, f24(1), v), v);  // too far for a step
    EXPECT_EQ(moveBetween(9, 1042, 990, 1000, 1000, false, 0, v).relative, rel);
    EXPECT_FALSE(moveBetween(9, 1042.5, 990, 1000, 1000, false, 0, v).relative);  // not a whole step
  }
  checkMessage(MoveMessage{9, false, false, 2040.4, 985.2, 0}, 2);
  EXPECT_TRUE(encode(MoveMessage{9, false, true, 4, 4, 0}, 2).empty());  // no steps before version 3
}

// Every set of turn fields that some layout of a version carries comes back as it went; the full
// set, which the server sends, has a layout at every version.
TEST(Messages, TurnLayouts) {
  const std::optional<int> dirs[] = {std::nullopt, 1, 2};
  for (int v : kVersions) {
    const double ang = v >= 6 ? a8(64) : v >= 3 ? a16(16384) : a24(4194304);
    const double wang = v >= 6 ? a8(128) : v >= 3 ? a16(32768) : a24(8388608);
    const double sp = v >= 3 ? 90 / 18.0 : 5000 / 1000.0;
    int carried = 0;
    for (int set = 0; set < 8; ++set) {
      for (const auto& dir : dirs) {
        TurnMessage t;
        t.id = 7;
        t.dir = dir;
        if (set & 1) t.ang = ang;
        if (set & 2) t.wang = wang;
        if (set & 4) t.sp = sp;
        if (encode(t, v).empty()) continue;
        ++carried;
        checkMessage(t, v, atLeast(3));  // every length from the id on picks some layout
      }
    }
    EXPECT_GE(carried, 7) << v;
    TurnMessage full{7, 2, ang, wang, sp};
    EXPECT_FALSE(encode(full, v).empty()) << v;
  }
}

TEST(Messages, TailFullnessFoodAndPrey) {
  checkEveryVersion(TailMessage{7, f24(4194304)}, [](size_t n) { return n == 3; });
  checkEveryVersion(TailMessage{7, std::nullopt});
  checkEveryVersion(FullnessMessage{7, f24(16777215)});

  FoodBatchMessage batch;
  batch.pellets = {{3, 600, 300, 50 / 5.0}, {30, 1200, 10, 10 / 5.0}, {255, 65535, 0, 255 / 5.0}};
  checkEveryVersion(batch, atLeast(1));  // a shorter batch is a batch of fewer pellets
  checkEveryVersion(FoodBatchMessage{}, atLeast(1));
  checkEveryVersion(FoodMessage{true, Pellet{4, 600, 300, 50 / 5.0}}, [](size_t n) { return n >= 1 && n <= 5; });
  checkEveryVersion(FoodMessage{false, Pellet{4, 1200, 10, 25 / 5.0}}, [](size_t n) { return n >= 1 && n <= 5; });
  checkEveryVersion(FoodMessage{false, std::nullopt}, atLeast(1));
  checkEveryVersion(FoodEatenMessage{600, 300, 7}, [](size_t n) { return n == 5; });
  checkEveryVersion(FoodEatenMessage{600, 300, std::nullopt});
  for (int v : kVersions) checkMessage(SectorDropMessage{v >= 8 ? 2 : 1, 12, 200}, v);
  checkMessage(SectorDropMessage{0, 300, 70000 & 0xFFFF}, 7);

  PreyMessage y;
  y.kind = PreyMessage::Kind::Added;
  y.id = 40;
  y.colour = 5;
  y.x = 300.2;
  y.y = 400;
  y.size = 50 / 5.0;
  y.dir = 2;
  y.wang = a24(4194304);
  y.ang = a24(12);
  y.sp = 6000 / 1000.0;
  checkEveryVersion(y, [](size_t n) { return n == 3 || n == 5; });  // a removal or an eating
  PreyMessage gone;
  gone.kind = PreyMessage::Kind::Removed;
  gone.id = 40;
  checkEveryVersion(gone);
  PreyMessage eaten = gone;
  eaten.kind = PreyMessage::Kind::Eaten;
  eaten.eater = 7;
  checkEveryVersion(eaten, [](size_t n) { return n == 3; });

  // every field set the old layout has; others are refused
  PreyMoveMessage j{40, 301, 1 + 3.0 * 65535, 2, a24(99), a24(1234), 1000 / 1000.0};
  checkEveryVersion(j, atLeast(7));
  j.dir.reset();
  j.wang.reset();
  checkEveryVersion(j, atLeast(7));
  j.ang.reset();
  checkEveryVersion(j, atLeast(7));
  EXPECT_TRUE(encode(PreyMoveMessage{40, 301, 31, 1, std::nullopt, std::nullopt, std::nullopt}, 11).empty());
}

TEST(Messages, ScoreboardAndEnding) {
  LeaderboardMessage l;
  l.ownRow = 2;
  l.rank = 3;
  l.count = 120;
  l.rows = {{10, f24(8388608), 1, "P1"}, {411, f24(1), 8, "Coil"}, {0, 0, 0, ""}};
  checkEveryVersion(l, atLeast(6));  // a row cut short ends the list
  checkEveryVersion(LeaderboardMessage{0, 0, 0, {}}, atLeast(6));
  checkEveryVersion(TodaysLongestMessage{1000, f24(77), "Ana", "hi all"}, atLeast(8 + 3));
  checkEveryVersion(TodaysLongestMessage{0, 0, "", ""});
  checkEveryVersion(DeathMessage{0});
  checkEveryVersion(DeathMessage{2});
  checkEveryVersion(LoopMessage{9, 0x01000000, 2, 3, 65535});
  checkEveryVersion(PongMessage{});
}

TEST(Messages, DecodersRefuseOtherLetters) {
  const Bytes b(32, 'W');
  SnakeMessage s;
  TurnMessage t;
  MoveMessage g;
  LeaderboardMessage l;
  PongMessage p;
  EXPECT_FALSE(decode(b.data(), b.size(), 11, s));
  EXPECT_FALSE(decode(b.data(), b.size(), 11, t));
  EXPECT_FALSE(decode(b.data(), b.size(), 11, g));
  EXPECT_FALSE(decode(b.data(), b.size(), 11, l));
  EXPECT_FALSE(decode(b.data(), b.size(), 11, p));
}
