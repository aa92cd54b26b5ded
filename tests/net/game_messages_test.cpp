// The inbound game messages, decoded into the world by a NetClient on its own (no socket): the
// setup message, the lateness estimate, snakes, food and prey, the leaderboard, today's longest
// and the loop diagnostics. What the ending does to the screens is in messages_in_game_test.cpp.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <optional>

#include "net_client_fixture.h"
#include "net_test_util.h"
#include "server_messages.h"

using namespace onlinetest;
using wrendal::Snake;

namespace {

constexpr double kPi2 = 2 * std::numbers::pi;

struct GameMessages : ::testing::Test, nettest::NetClientAlone {
  nettest::LogCapture log;

  // The game as it stands after the setup message, without a socket.
  void startGame(int version = 11) {
    world.protocol_version = 2;
    feed(setupMessage(version));
  }
  Snake* snakeById(int id) {
    auto it = world.os.find(id);
    return it == world.os.end() ? nullptr : it->second.get();
  }
  // An own snake (id 1) and another one (id 7), both 3 points along +x.
  void twoSnakes() {
    startGame();
    feed(snakeAddMessage(1, straightBody(3, 1000, 1000), "me"));
    feed(snakeAddMessage(7, straightBody(3, 2000, 1000), "other"));
  }
};

}  // namespace

TEST_F(GameMessages, SetupMessageStartsTheGameWithTheServersArena) {
  net.connecting = true;
  feed(setupMessage(11, 21600, 411, 300));
  EXPECT_FALSE(net.connecting);
  EXPECT_TRUE(net.connected);
  EXPECT_TRUE(net.playing);
  EXPECT_EQ(world.gameRadius, 21600);
  EXPECT_DOUBLE_EQ(world.gameRadius98, 21600 * 0.98);
  EXPECT_EQ(world.mscps, 411);
  EXPECT_EQ(world.sector_size, 300);
  EXPECT_DOUBLE_EQ(world.spangdv, 4.8);
  EXPECT_DOUBLE_EQ(world.normalSpeed1, 5.39);
  EXPECT_DOUBLE_EQ(world.normalSpeed2, 0.4);
  EXPECT_DOUBLE_EQ(world.normalSpeed3, 14);
  EXPECT_DOUBLE_EQ(world.mamu, 0.033);
  EXPECT_DOUBLE_EQ(world.mamu2, 0.028);
  EXPECT_DOUBLE_EQ(world.cst, 0.43);
  EXPECT_EQ(world.protocol_version, 11);

  // without the version byte the version stays what it was
  world.protocol_version = 6;
  feed(setupMessage(-1));
  EXPECT_EQ(world.protocol_version, 6);

  // values the world divides by stay at least 1
  feed(setupMessage(11, 0, 0, 0));
  EXPECT_EQ(world.gameRadius, 1);
  EXPECT_EQ(world.sector_size, 1);
  EXPECT_EQ(world.mscps, 1);
}

TEST_F(GameMessages, ShortSetupMessageIsIgnoredWithOneLogLine) {
  Bytes a = setupMessage(11);
  a.resize(24);
  feed(a);
  feed(a);
  EXPECT_FALSE(net.connected);
  EXPECT_FALSE(net.playing);
  std::string text = log.text();
  size_t first = text.find("short \"a\"");
  ASSERT_NE(first, std::string::npos);
  EXPECT_EQ(text.find("short \"a\"", first + 1), std::string::npos);
}

TEST_F(GameMessages, LatenessEstimateAddsTheArrivalGapMinusTheStampClamped) {
  net.etm = 0;
  net.cptm = 0;
  feed(message('W', {}, 30));  // the first message after a reset counts its gap as 0
  EXPECT_DOUBLE_EQ(net.etm, -30);
  host.advance(100);
  feed(message('W', {}, 70));  // 100 ms after the last, stamped 70: 30 late
  EXPECT_DOUBLE_EQ(net.etm, 0);
  host.advance(400);
  feed(Bytes{0, 10});  // too short for a type letter, still counted: +50 at most
  EXPECT_DOUBLE_EQ(net.etm, 50);
  host.advance(0);
  feed(message('W', {}, 500));  // -50 at most
  EXPECT_DOUBLE_EQ(net.etm, 0);
  feed(Bytes{7});  // one byte: not a message
  EXPECT_DOUBLE_EQ(net.etm, 0);
}

// ---- "e", "E", "3", "4", "5"

struct TurnCase {
  int protocol;
  char letter;
  Bytes fields;  // after the id
  std::optional<int> dir;
  std::optional<double> ang, wang, sp;
};

class TurnMessages : public GameMessages, public ::testing::WithParamInterface<TurnCase> {};

TEST_P(TurnMessages, SetExactlyTheFieldsTheLengthCarries) {
  const TurnCase& c = GetParam();
  twoSnakes();
  world.protocol_version = c.protocol;
  Snake& o = *snakeById(7);
  o.dir = 0;
  o.ang = 0.1;
  o.wang = o.eang = 0.2;
  o.sp = 1;
  Bytes payload{0, 7};
  payload.insert(payload.end(), c.fields.begin(), c.fields.end());
  feed(message(c.letter, payload));
  EXPECT_EQ(o.dir, c.dir.value_or(0));
  EXPECT_NEAR(o.ang, c.ang.value_or(0.1), 1e-9);
  EXPECT_NEAR(o.wang, c.wang.value_or(0.2), 1e-9);
  EXPECT_NEAR(o.eang, c.wang.value_or(0.2), 1e-9);
  EXPECT_NEAR(o.sp, c.sp.value_or(1), 1e-9);
  if (c.sp) {
    EXPECT_NEAR(o.spang, std::min(1.0, *c.sp / 4.8), 1e-9);
  }
}

const double a8_64 = 64 * kPi2 / 256, a8_128 = 128 * kPi2 / 256;
const double a16_q = 16384 * kPi2 / 65535, a16_h = 32768 * kPi2 / 65535;
const double a24_q = 4194304 * kPi2 / 16777215, a24_h = 8388608 * kPi2 / 16777215;

INSTANTIATE_TEST_SUITE_P(
    ByProtocolLetterAndLength, TurnMessages,
    ::testing::Values(
        // protocol 6 and up: one byte per field
        TurnCase{11, 'e', {64, 128, 90}, 1, a8_64, a8_128, 5.0},
        TurnCase{11, '4', {64, 128, 90}, 2, a8_64, a8_128, 5.0},
        TurnCase{6, 'e', {64, 90}, {}, a8_64, {}, 5.0},
        TurnCase{6, 'E', {128, 90}, 1, {}, a8_128, 5.0},
        TurnCase{6, '4', {128, 90}, 2, {}, a8_128, 5.0},
        TurnCase{6, '3', {64, 128}, 1, a8_64, a8_128, {}},
        TurnCase{6, '5', {64, 128}, 2, a8_64, a8_128, {}},
        TurnCase{6, 'e', {64}, {}, a8_64, {}, {}},
        TurnCase{6, 'E', {128}, 1, {}, a8_128, {}},
        TurnCase{6, '4', {128}, 2, {}, a8_128, {}},
        TurnCase{6, '3', {90}, {}, {}, {}, 5.0},
        TurnCase{6, '5', {90}, {}, {}, {}, {}},
        // protocols 3 to 5: two-byte angles, the direction from the letter
        TurnCase{5, 'e', {64, 0, 128, 0, 90}, 1, a16_q, a16_h, 5.0},
        TurnCase{5, 'E', {64, 0, 128, 0, 90}, 2, a16_q, a16_h, 5.0},
        TurnCase{4, '3', {64, 0, 128, 0, 90}, {}, a16_q, a16_h, 5.0},
        TurnCase{4, '4', {64, 0, 128, 0}, 2, a16_q, a16_h, {}},
        TurnCase{3, '3', {64, 0, 90}, {}, a16_q, {}, 5.0},
        TurnCase{3, 'e', {128, 0, 90}, 1, {}, a16_h, 5.0},
        TurnCase{3, '3', {64, 0}, {}, a16_q, {}, {}},
        TurnCase{3, '5', {128, 0}, 2, {}, a16_h, {}},
        TurnCase{5, 'E', {90}, {}, {}, {}, 5.0},
        // below 3: the payload length decides, the direction is a digit
        TurnCase{2, 'e', {'2', 64, 0, 0, 128, 0, 0, 19, 136}, 2, a24_q, a24_h, 5.0},
        TurnCase{2, '3', {'1', 64, 0, 0, 128, 0, 0}, 1, a24_q, a24_h, {}},
        TurnCase{2, 'e', {'2', 128, 0, 0, 19, 136}, 2, {}, a24_h, 5.0},
        TurnCase{2, 'e', {64, 0, 0, 19, 136}, {}, a24_q, {}, 5.0},
        TurnCase{2, 'e', {'1', 128, 0, 0}, 1, {}, a24_h, {}},
        TurnCase{2, 'e', {64, 0, 0}, {}, a24_q, {}, {}},
        TurnCase{2, 'e', {19, 136}, {}, {}, {}, 5.0},
        TurnCase{2, 'e', {19, 136, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, {}, {}, {}, {}}));

TEST_F(GameMessages, TurnsOfTheOwnSnakeLeaveItsEyesAndEaseOnlyInView) {
  twoSnakes();
  Snake& own = *world.snake;
  own.eang = 1.5;
  feed(message('e', {0, 1, 64, 128, 90}));
  EXPECT_NEAR(own.wang, a8_128, 1e-9);
  EXPECT_DOUBLE_EQ(own.eang, 1.5);  // the player's steering owns our eyes
  EXPECT_EQ(own.fatg, 0);           // out of view: no easing

  Snake& o = *snakeById(7);
  o.iiv = true;
  o.ang = 0.2;
  feed(message('e', {0, 7, 0, 0, 0}));  // turns to 0: by -0.2
  EXPECT_EQ(o.fatg, wrendal::World::afc);
  EXPECT_NEAR(o.fas[size_t(o.fapos)], 0.2 * world.afas[0], 1e-9);
  EXPECT_DOUBLE_EQ(o.ang, 0);
}

// ---- "s"

TEST_F(GameMessages, FirstSnakeAfterSetupIsOursWithItsWholeBody) {
  startGame();
  world.my_nick = "Coil";
  // tail (100, 200), then steps of +1.5 and -0.5
  feed(snakeAddMessage(5, {{100, 200}, {101.5, 199.5}, {103, 199}}, "ignored", 1.0, 2.0, 4.5, 0.25, 12));
  ASSERT_TRUE(world.snake);
  Snake& o = *world.snake;
  EXPECT_EQ(o.id, 5);
  EXPECT_EQ(o.nick, "Coil");
  ASSERT_EQ(o.pts.size(), 3u);
  EXPECT_DOUBLE_EQ(o.pts[1]->xx, 101.5);
  EXPECT_DOUBLE_EQ(o.pts[1]->yy, 199.5);
  EXPECT_DOUBLE_EQ(o.pts[2]->ebx, 1.5);
  EXPECT_DOUBLE_EQ(o.pts[2]->eby, -0.5);
  EXPECT_EQ(o.pts[2]->pid, 2);
  EXPECT_EQ(o.cpid, 3);
  EXPECT_EQ(o.sct, 3);
  EXPECT_EQ(o.rcv, 12);
  EXPECT_NEAR(o.ang, 1.0, 1e-6);
  EXPECT_NEAR(o.wang, 2.0, 1e-6);
  EXPECT_NEAR(o.eang, 2.0, 1e-6);
  EXPECT_DOUBLE_EQ(o.sp, 4.5);
  EXPECT_NEAR(o.fam, 0.25, 1e-6);
  EXPECT_DOUBLE_EQ(o.sep, o.wsep);
  // the view jumps to the newest point; the arrows start along the heading
  EXPECT_DOUBLE_EQ(world.view_xx, 103);
  EXPECT_DOUBLE_EQ(world.view_yy, 199);
  EXPECT_DOUBLE_EQ(world.lvx, 103);
  EXPECT_NEAR(events.own_heading, 1.0, 1e-6);
}

TEST_F(GameMessages, LaterSnakesKeepTheirFilteredNamesAndNeverReplaceOurs) {
  startGame();
  feed(snakeAddMessage(1, straightBody(2, 500, 500)));
  feed(snakeAddMessage(2, straightBody(2, 900, 500), "Zed"));
  feed(snakeAddMessage(3, straightBody(2, 900, 600), "call 5551234567"));
  feed(snakeAddMessage(4, straightBody(2, 900, 700), "Ze\x1B\x07" "d"));  // control bytes dropped
  feed(snakeAddMessage(1, straightBody(2, 700, 500), "again"));  // our own id once more
  EXPECT_EQ(world.snake->id, 1);
  EXPECT_DOUBLE_EQ(world.snake->xx, 500);
  EXPECT_EQ(snakeById(2)->nick, "Zed");
  EXPECT_EQ(snakeById(3)->nick, "");
  EXPECT_EQ(snakeById(4)->nick, "Zed");
  EXPECT_EQ(world.snakes.size(), 5u);
  EXPECT_EQ(world.snakes.front()->nick, "again");  // new ones go to the front
}

TEST_F(GameMessages, RemovalFadesADeadSnakeAndDropsOneThatLeft) {
  twoSnakes();
  feed(snakeAddMessage(8, straightBody(3, 3000, 1000), "gone"));
  std::shared_ptr<Snake> dying = world.os.at(7);
  feed(message('s', {0, 7, 1}));
  EXPECT_TRUE(dying->dead);
  EXPECT_EQ(dying->id, -1234);
  EXPECT_EQ(world.os.count(7), 0u);
  EXPECT_EQ(world.snakes.size(), 3u);  // still drawn while it fades
  feed(message('s', {0, 8, 0}));
  EXPECT_EQ(world.os.count(8), 0u);
  EXPECT_EQ(world.snakes.size(), 2u);
  feed(message('e', {0, 7, 64}));  // nothing holds id 7 any more
  EXPECT_DOUBLE_EQ(dying->ang, 0);
}

// ---- "g", "n", "G", "N", "r", "h"

TEST_F(GameMessages, HeadAdvancesOnlyWhilePlaying) {
  twoSnakes();
  Snake& o = *snakeById(7);
  net.playing = false;
  feed(message('g', {0, 7, 0x07, 0xD0, 0x03, 0xE8}));
  EXPECT_EQ(o.pts.size(), 3u);
  net.playing = true;
  feed(message('g', {0, 7, 0x07, 0xE4, 0x03, 0xE8}));  // (2020, 1000)
  ASSERT_EQ(o.pts.size(), 4u);
  EXPECT_DOUBLE_EQ(o.pts.back()->xx, 2020);
  EXPECT_EQ(o.sct, 3);          // not grown: the tail started dying
  EXPECT_TRUE(o.pts.front()->dying);
  EXPECT_EQ(o.pts.back()->pid, 3);
  EXPECT_DOUBLE_EQ(o.ehl, 0);
}

TEST_F(GameMessages, RelativeMovesStepFromTheNewestPointAndGrowWithFullness) {
  twoSnakes();
  Snake& o = *snakeById(7);
  feed(message('G', {0, 7, 128, 128}));  // on the newest point exactly
  EXPECT_DOUBLE_EQ(o.pts.back()->xx, 2000);
  EXPECT_DOUBLE_EQ(o.pts.back()->yy, 1000);
  feed(message('N', {0, 7, 148, 118, 0x80, 0, 0}));  // +20, -10, grown, fam about 0.5
  EXPECT_DOUBLE_EQ(o.pts.back()->xx, 2020);
  EXPECT_DOUBLE_EQ(o.pts.back()->yy, 990);
  EXPECT_EQ(o.sct, 4);
  EXPECT_NEAR(o.fam, 0.5, 1e-6);
  EXPECT_NEAR(o.tl, 4.5, 1e-6);
  // the old protocol sends absolute 24-bit positions for every letter
  world.protocol_version = 2;
  proto::WireWriter w;
  w.u16(7).coord24(2040.4).coord24(985.2);
  feed(message('G', w.bytes));
  EXPECT_NEAR(o.pts.back()->xx, 2040.4, 1e-9);
  EXPECT_NEAR(o.pts.back()->yy, 985.2, 1e-9);
}

TEST_F(GameMessages, HeadIsPushedAheadByTheLatenessAndTheDrawnPointsCatchUp) {
  twoSnakes();
  Snake& o = *snakeById(7);
  o.iiv = true;
  o.ang = 0;
  o.sp = 4;
  net.etm = 80;      // 80 ms late: 10 frame units
  net.lag_mult = 1;
  const double drawnX = o.xx + o.fx;
  feed(message('g', {0, 7, 0x07, 0xE4, 0x03, 0xE8}));  // (2020, 1000)
  const double csp = 4 * (80.0 / 8) / 4;                // 10 units
  EXPECT_DOUBLE_EQ(o.xx, 2020 + csp);
  EXPECT_DOUBLE_EQ(o.yy, 1000);
  EXPECT_DOUBLE_EQ(o.chl, csp / 42);
  // the new point is first drawn where the head was drawn
  EXPECT_DOUBLE_EQ(o.pts.back()->xx + o.pts.back()->fx, drawnX);
  EXPECT_EQ(o.pts.back()->eiu, 1);
  EXPECT_EQ(o.ftg, wrendal::World::rfc);
  // and the head does not jump where it is drawn
  EXPECT_NEAR(o.xx + o.fx, 2000, 1e-9);
}

TEST_F(GameMessages, OwnMovesTakeTheViewAlong) {
  twoSnakes();
  Snake& own = *world.snake;
  net.etm = 0;
  feed(message('G', {0, 1, 148, 128}));
  EXPECT_DOUBLE_EQ(own.xx, 1020);
  EXPECT_DOUBLE_EQ(world.view_xx, own.xx + own.fx);
  EXPECT_DOUBLE_EQ(world.lvx, 1000);
  EXPECT_EQ(world.fvtg, wrendal::World::vfc);
}

TEST_F(GameMessages, TailAndFullness) {
  twoSnakes();
  Snake& o = *snakeById(7);
  feed(message('r', {0, 7, 0x40, 0, 0}));
  EXPECT_TRUE(o.pts[0]->dying);
  EXPECT_FALSE(o.pts[1]->dying);
  EXPECT_EQ(o.sct, 2);
  EXPECT_NEAR(o.fam, 0.25, 1e-6);
  feed(message('r', {0, 7}));
  feed(message('r', {0, 7}));
  EXPECT_EQ(o.sct, 0);
  feed(message('r', {0, 7, 0x80, 0, 0}));  // every point is dying: only the fullness changes
  EXPECT_EQ(o.sct, 0);
  EXPECT_NEAR(o.fam, 0.5, 1e-6);
  feed(message('h', {0, 7, 0xFF, 0xFF, 0xFF}));
  EXPECT_DOUBLE_EQ(o.fam, 1);
  EXPECT_DOUBLE_EQ(o.tl, 1);
}

// ---- food and prey

TEST_F(GameMessages, FoodBatchFilesEveryPelletUnderTheFirstOnesSector) {
  startGame();  // sectors of 300
  feed(message('F'));
  EXPECT_EQ(world.totalFoods, -1);
  feed(message('F', {3, 0x02, 0x58, 0x01, 0x2C, 50,  /* (600, 300) */
                     30, 0x04, 0xB0, 0x00, 0x0A, 10, /* (1200, 10), colour 30 */
                     9, 9}));                        // a cut-off record
  ASSERT_EQ(world.totalFoods, 1);
  for (const auto& f : world.foods) {
    EXPECT_EQ(f->sx, 2);
    EXPECT_EQ(f->sy, 1);
    EXPECT_DOUBLE_EQ(f->rsp, 2);  // batches grow in fast
  }
  EXPECT_DOUBLE_EQ(world.foods[0]->sz, 10);
  EXPECT_EQ(world.foods[1]->cv, 1);  // colours beyond the palette wrap
}

TEST_F(GameMessages, SinglePelletsGrowInAtTheirOwnSpeedInTheirOwnSector) {
  startGame();
  feed(message('b', {4, 0x02, 0x58, 0x01, 0x2C, 50}));
  feed(message('f', {4, 0x04, 0xB0, 0x00, 0x0A, 25}));
  feed(message('f', {4, 0x04, 0xB0, 0x00}));  // no whole position: nothing
  ASSERT_EQ(world.totalFoods, 1);
  EXPECT_DOUBLE_EQ(world.foods[0]->rsp, 2);
  EXPECT_EQ(world.foods[0]->sx, 2);
  EXPECT_DOUBLE_EQ(world.foods[1]->rsp, 1);
  EXPECT_EQ(world.foods[1]->sx, 4);
  EXPECT_EQ(world.foods[1]->sy, 0);
  EXPECT_DOUBLE_EQ(world.foods[1]->sz, 5);
}

TEST_F(GameMessages, EatenPelletIsFoundByExactPositionFromTheTop) {
  twoSnakes();
  Bytes pellet{1, 0x01, 0x00, 0x01, 0x00, 20};  // (256, 256)
  feed(message('F', pellet));
  feed(message('F', pellet));
  feed(message('F', {1, 0x01, 0x01, 0x01, 0x00, 20}));
  feed(message('c', {0x01, 0x00, 0x01, 0x00, 0, 7}));  // eaten by snake 7
  EXPECT_FALSE(world.foods[0]->eaten);
  EXPECT_TRUE(world.foods[1]->eaten);
  EXPECT_EQ(world.foods[1]->eaten_by.get(), snakeById(7));
  feed(message('c', {0x01, 0x01, 0x01, 0x00, 0, 99}));  // an eater nobody knows: marked, kept for a frame
  EXPECT_TRUE(world.foods[2]->eaten);
  EXPECT_FALSE(world.foods[2]->eaten_by);
  EXPECT_EQ(world.totalFoods, 2);
  feed(message('c', {0x01, 0x00, 0x01, 0x00}));  // no eater: gone at once
  EXPECT_EQ(world.totalFoods, 1);
  feed(message('c', {0x05, 0x01, 0x01, 0x00}));  // nothing there
  EXPECT_EQ(world.totalFoods, 1);
}

TEST_F(GameMessages, SectorDropByProtocol) {
  startGame();
  feed(message('F', {1, 0x02, 0x58, 0x01, 0x2C, 20, 1, 0x02, 0x59, 0x01, 0x2C, 20}));  // sector (2, 1)
  feed(message('F', {1, 0x00, 0x10, 0x00, 0x10, 20}));                                 // sector (0, 0)
  world.protocol_version = 7;
  feed(message('w', {1, 0, 2, 0, 1}));  // mode 1 leaves them
  EXPECT_EQ(world.totalFoods, 2);
  feed(message('w', {0, 0, 2, 0, 1}));
  EXPECT_EQ(world.totalFoods, 0);
  world.protocol_version = 8;
  feed(message('w', {0, 0}));
  EXPECT_EQ(world.totalFoods, -1);
}

TEST_F(GameMessages, PreyAreAddedEatenRemovedAndGlide) {
  twoSnakes();
  proto::WireWriter w;
  w.u16(40).u8(5).coord24(300).coord24(400).u8(50).digit8(2).angle24(1.0).angle24(0).speed16(6);
  feed(message('y', w.bytes));
  ASSERT_EQ(world.preys_cm1, 0);
  wrendal::Prey& p = *world.preys[0];
  EXPECT_EQ(p.id, 40);
  EXPECT_DOUBLE_EQ(p.xx, 300);
  EXPECT_DOUBLE_EQ(p.sz, 10);
  EXPECT_EQ(p.dir, 2);
  EXPECT_NEAR(p.wang, 1.0, 1e-6);  // the wanted heading comes first
  EXPECT_NEAR(p.ang, 0, 1e-9);
  EXPECT_DOUBLE_EQ(p.sp, 6);

  // a move of payload 6 only moves it, pushed on along its old heading at its old speed
  net.etm = 32;
  net.lag_mult = 1;
  feed(message('j', {0, 40, 0, 100, 0, 133}));  // (301, 400)
  EXPECT_NEAR(p.xx, 301 + 6 * 4.0 / 4, 1e-9);
  EXPECT_NEAR(p.yy, 400, 1e-9);
  EXPECT_EQ(p.ftg, wrendal::World::rfc);
  EXPECT_NEAR(p.xx + p.fx, 300, 1e-9);  // drawn where it was
  // a new speed only counts from the next move
  feed(message('j', {0, 40, 0, 100, 0, 133, 0x03, 0xE8}));
  EXPECT_DOUBLE_EQ(p.sp, 1);
  EXPECT_NEAR(p.xx, 301 + 6.0, 1e-9);

  feed(message('y', {0, 40, 0, 7}));  // eaten by 7: kept for the animation
  EXPECT_TRUE(p.eaten);
  EXPECT_EQ(p.eaten_by.get(), snakeById(7));
  feed(message('y', w.bytes));
  feed(message('y', {0, 40, 0, 99}));  // eaten by someone unknown: gone at once
  EXPECT_EQ(world.preys_cm1, 0);
  feed(message('y', {0, 40}));
  EXPECT_EQ(world.preys_cm1, -1);
}

// ---- leaderboard, today's longest, death

TEST_F(GameMessages, LeaderboardRowsFadeDownTheListAndTheOwnRowShowsUs) {
  startGame();
  feed(leaderboardMessage(0, 11));
  EXPECT_EQ(world.rank, 3);
  EXPECT_EQ(world.snake_count, 120);
  EXPECT_TRUE(world.wumsts);
  ASSERT_EQ(world.leaderboard_rows.size(), 11u);
  EXPECT_EQ(world.leaderboard_rows[0].name, "P1");
  EXPECT_EQ(world.leaderboard_rows[0].score, 141);  // 10 parts, half full
  EXPECT_NEAR(world.leaderboard_rows[0].alpha, 0.9 * (0.2 + 0.8 * 0.81), 1e-12);
  EXPECT_NEAR(world.leaderboard_rows[9].alpha, 0.18, 1e-12);
  EXPECT_GT(world.leaderboard_rows[10].alpha, 0.18);

  world.my_nick = "Coil";
  feed(leaderboardMessage(2, 3));
  EXPECT_EQ(world.leaderboard_rows[1].name, "Coil");
  EXPECT_DOUBLE_EQ(world.leaderboard_rows[1].alpha, 1);
  world.my_nick = "";
  feed(leaderboardMessage(2, 3));
  EXPECT_EQ(world.leaderboard_rows[1].name, "(You!)");
  events.lang = "fr";
  feed(leaderboardMessage(2, 3));
  EXPECT_EQ(world.leaderboard_rows[1].name, "(Toi!)");
  events.lang = "it";  // only languages other than the five have no word for us
  feed(leaderboardMessage(2, 3));
  EXPECT_EQ(world.leaderboard_rows[1].name, "");
  // a row cut short ends the list
  Bytes cut = leaderboardMessage(0, 3);
  cut.pop_back();
  feed(cut);
  EXPECT_EQ(world.leaderboard_rows.size(), 2u);
}

struct LongestCase {
  std::string name, message;
  std::vector<std::string> lines;
};

class TodaysLongest : public GameMessages, public ::testing::WithParamInterface<LongestCase> {};

TEST_P(TodaysLongest, PanelWordsByWhatIsGiven) {
  startGame();
  const LongestCase& c = GetParam();
  proto::WireWriter w;
  w.u24(10).frac24(0.5).u8(uint32_t(c.name.size()));
  w.raw(c.name.data(), c.name.size());
  w.raw(c.message.data(), c.message.size());
  feed(message('m', w.bytes));
  EXPECT_EQ(net.victor_lines, c.lines);
}

INSTANTIATE_TEST_SUITE_P(
    NameAndMessage, TodaysLongest,
    ::testing::Values(LongestCase{"Ana", "hi all", {"\"hi all\"", "- Ana, today's longest", "with a length of 141"}},
                      LongestCase{"Ana", "", {"Today's longest was Ana", "with a length of 141"}},
                      LongestCase{"", "hi all", {"\"hi all\"", "- today's longest", "with a length of 141"}},
                      LongestCase{"5551234567", "", {"Today's longest: 141"}},
                      // a hostile server's control bytes (ESC, bell, C1) never reach the panel
                      LongestCase{"A\x1Bna\x85", "hi\x07\x9B all\n", {"\"hi all\"", "- Ana, today's longest", "with a length of 141"}}));

TEST_F(GameMessages, TodaysLongestWithNoLengthEmptiesThePanel) {
  startGame();
  feed(message('m', {0, 0, 10, 0, 0, 0, 3, 'A', 'n', 'a'}));
  EXPECT_EQ(net.victor_lines.size(), 2u);
  feed(message('m', {0, 0, 2, 0, 0, 0, 3, 'A', 'n', 'a'}));  // 2 parts: a length of 10
  EXPECT_EQ(net.victor_lines.back(), "with a length of 10");
  feed(message('m', {0, 0, 0, 0, 0, 0, 3, 'A', 'n', 'a'}));
  EXPECT_TRUE(net.victor_lines.empty());
}

TEST_F(GameMessages, LoopDiagnosticsOnlyGoToTheLog) {
  twoSnakes();
  feed(message('z', {0, 0, 0, 9, 0, 0, 1, 0, 0, 0, 2, 0, 0, 3, 0, 4}));
  EXPECT_TRUE(log.has("chances we are a loopbot: 9"));
  EXPECT_TRUE(log.has("  vang: 4"));
  EXPECT_TRUE(log.has("   sct: 3"));
}

