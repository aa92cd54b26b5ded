// What the messages that end an online game do to the game around the client: the death texts
// and the best length kept, the champion's message field, and whatever a hostile server cuts
// short, run through a headless Main with its frame loop.
#include <gtest/gtest.h>

#include "online_fixture.h"

using namespace onlinetest;

namespace {

struct MessagesInGame : OnlineFixture {
  // An own snake (id 1) and another one (id 7), both 3 points along +x.
  void twoSnakes() {
    startGame();
    feed(snakeAddMessage(1, straightBody(3, 1000, 1000), "me"));
    feed(snakeAddMessage(7, straightBody(3, 2000, 1000), "other"));
  }
};

}  // namespace

struct BestCase {
  std::string stored;
  std::string second;
  std::string storedAfter;
};

class DeathMessage : public MessagesInGame, public ::testing::WithParamInterface<BestCase> {};

TEST_P(DeathMessage, TellsTheFinalLengthAndKeepsTheBest) {
  const BestCase& c = GetParam();
  twoSnakes();
  if (!c.stored.empty()) m->setSo("best_score", c.stored);
  m->snake->sct = 10;
  m->snake->fam = 0.5;
  feed(message('v', {0}));
  EXPECT_EQ(m->final_score, 141);
  EXPECT_EQ(m->menus.final_text_1, "Your final length was 141!");
  EXPECT_EQ(m->menus.final_text_2, c.second);
  EXPECT_EQ(m->getSo("best_score"), c.storedAfter);
  EXPECT_DOUBLE_EQ(m->dead_mtm, host.nowMs());
  EXPECT_TRUE(m->want_ad);
  EXPECT_TRUE(m->want_close_socket);  // closed once the death screen has run
  EXPECT_FALSE(m->menus.want_victory_message);
}

INSTANTIATE_TEST_SUITE_P(
    StoredBest, DeathMessage,
    ::testing::Values(BestCase{"", "That is your best score so far!", "141"},
                      BestCase{"100", "That is your best score so far!", "141"},
                      BestCase{"141", "Your best length ever was 141", "141"},
                      BestCase{"900", "Your best length ever was 900", "900"},
                      BestCase{"0900", "That is your best score so far!", "141"},
                      BestCase{"12a", "That is your best score so far!", "141"}));

TEST_F(MessagesInGame, ChampionKeepsTheConnectionForItsMessageUntilConfirmed) {
  twoSnakes();
  feed(message('v', {1}));
  EXPECT_TRUE(m->menus.want_victory_message);
  EXPECT_FALSE(m->want_close_socket);
  EXPECT_NE(m->dead_mtm, -1);
  m->menus.hvfr = 0.7;
  feed(message('v', {2}));
  EXPECT_TRUE(m->want_close_socket);
  EXPECT_FALSE(m->menus.want_victory_message);
  EXPECT_EQ(m->menus.want_hide_victory, 1);
  EXPECT_DOUBLE_EQ(m->menus.hvfr, 0);
  EXPECT_TRUE(m->menus.savemsgbtn.disabled);
}

// Every message cut at every length, for ids we hold and ids we do not: nothing reads past the
// frame (the sanitizers would say) and nothing half-read reaches the world.
TEST_F(MessagesInGame, TruncatedMessagesAreIgnored) {
  std::vector<Bytes> whole = {
      setupMessage(11),
      snakeAddMessage(7, straightBody(4, 2000, 1000), "cut"),
      message('s', {0, 7, 1}),
      message('e', {0, 7, 64, 128, 90}),
      message('g', {0, 7, 0x07, 0xE4, 0x03, 0xE8}),
      message('n', {0, 7, 0x07, 0xE4, 0x03, 0xE8, 0x80, 0, 0}),
      message('N', {0, 7, 148, 118, 0x80, 0, 0}),
      message('r', {0, 7, 0x40, 0, 0}),
      message('h', {0, 7, 0x40, 0, 0}),
      message('F', {3, 0x02, 0x58, 0x01, 0x2C, 50}),
      message('b', {4, 0x02, 0x58, 0x01, 0x2C, 50}),
      message('c', {0x02, 0x58, 0x01, 0x2C, 0, 7}),
      message('w', {0, 0, 2, 0, 1}),
      message('y', {0, 40, 5, 0, 5, 0xDC, 0, 7, 0xD0, 50, '2', 0, 0, 0, 0, 0, 0, 0x17, 0x70}),
      message('j', {0, 40, 0, 100, 0, 133, '1', 0, 0, 0, 0, 0, 0, 0x03, 0xE8}),
      leaderboardMessage(1, 2),
      message('m', {0, 0, 10, 0, 0, 0, 3, 'A', 'n', 'a', 'h', 'i'}),
      message('v', {1}),
      message('z', {0, 0, 0, 9, 0, 0, 1, 0, 0, 0, 2, 0, 0, 3, 0, 4}),
  };
  for (int version : {2, 4, 6, 11}) {
    twoSnakes();
    m->protocol_version = version;
    for (const Bytes& msg : whole) {
      for (size_t len = 0; len < msg.size(); ++len) {
        Bytes cut(msg.begin(), msg.begin() + long(len));
        feed(cut);
        ASSERT_TRUE(m->snake);
        if (m->snake) {
          ASSERT_FALSE(m->snake->pts.empty());
        }
      }
    }
    m->resetGame();
  }
  EXPECT_TRUE(log.has("short \"s\""));
}
