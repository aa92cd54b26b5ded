// NetClient on its own, with a World and recording events: what the messages change in the
// world, what they ask of the game and in which order, and what goes out, and when.
#include "net/net_client.h"

#include <gtest/gtest.h>

#include "net_client_fixture.h"
#include "server_messages.h"

using onlinetest::message;

namespace wrendal::testing {
namespace {

TEST(NetClientAlone, AHeadingMoveWaitsOutTheRateLimitAndIsNeverLost) {
  nettest::NetClientAlone alone;
  NetClient& net = alone.net;
  // One call to headingSendDue: whether the heading moved, the clock in ms, and the answer
  // expected. The steps share one client, so their order matters.
  struct Step {
    bool moved;
    double now;
    bool due;
    const char* what;
  };
  const Step steps[] = {
      {true, 50, false, "within 100 ms of the start"},
      {false, 101, true, "the earlier move goes out once the 100 ms are over"},
      {false, 300, false, "nothing moved since"},
      {true, 350, true, "a move after a quiet spell goes out at once"},
      {true, 400, false, "too soon after the last send"},
      {false, 451, true, "the held move follows"},
  };
  // The client carries a held move and its last send time between calls. The sends at 101, 350 and
  // 451 each come more than 100 ms after the one before, while the move at 400 is only 50 ms after
  // 350 and is held until 451.
  for (const Step& s : steps) EXPECT_EQ(net.headingSendDue(s.moved, s.now), s.due) << s.what;
}

TEST(NetClientAlone, HeadingAndBoostChangesAreKeptOnlyWhenTheyChange) {
  nettest::NetClientAlone alone;  // no connection: the bytes are dropped, the send state is still kept
  NetClient& net = alone.net;
  net.sendHeading(1.0, 11);
  const int first = net.lsang;
  EXPECT_NE(first, -12345);
  // The difference of 1e-9 is too small to change the quantised value, so lsang stays as the first
  // send left it.
  net.sendHeading(1.0 + 1e-9, 11);
  EXPECT_EQ(net.lsang, first) << "the same quantised heading is not sent again";

  struct Wish {
    bool wanted;
    double now;
    // The value of snake_md after the call, not whether this call sent something.
    bool sent_state;
  };
  // a change waits until 150 ms after the last send
  const Wish wishes[] = {{true, 100, false}, {true, 151, true}, {false, 200, true}, {false, 302, false}};
  // The wish at 151 is taken. At 200 only 49 ms have passed, so snake_md stays true although boost
  // is no longer wanted; at 302 it is 151 ms and the change goes through.
  for (const Wish& w : wishes) {
    net.sendBoostWish(w.wanted, w.now, 11);
    EXPECT_EQ(net.snake_md, w.sent_state) << w.now;
  }
}

using Calls = std::vector<std::string>;

TEST(NetClientAlone, AGameAsksTheGameForItsScreensInOrder) {
  nettest::NetClientAlone a;
  // Starts below the version in the setup message, so the 11 checked later must have come from
  // that message.
  a.world.protocol_version = 2;
  a.net.connecting = true;
  a.feed(onlinetest::setupMessage(11, 21600, 411, 300));
  EXPECT_TRUE(a.net.playing && a.net.connected && !a.net.connecting);
  EXPECT_EQ(a.world.gameRadius, 21600);
  EXPECT_EQ(a.world.protocol_version, 11);
  // The player's own snake takes its name from here and not from the add message, which is why
  // that one says "ignored".
  a.world.my_nick = "me";
  a.feed(onlinetest::snakeAddMessage(1, onlinetest::straightBody(3, 1000, 1000), "ignored"));
  a.feed(onlinetest::snakeAddMessage(7, onlinetest::straightBody(3, 2000, 1000), "other"));
  ASSERT_TRUE(a.world.snake);
  EXPECT_EQ(a.world.snake->nick, "me");
  EXPECT_EQ(a.world.os.at(7)->nick, "other");
  // With the setup message's tables, these two values give the length of 141 reported at each
  // death below.
  a.world.snake->sct = 10;
  a.world.snake->fam = 0.5;
  a.feed(message('v', {1}));  // the day's longest: the connection stays for its message
  EXPECT_FALSE(a.net.want_close_socket);
  a.feed(message('v', {2}));
  EXPECT_TRUE(a.net.want_close_socket);
  a.feed(message('v', {0}));
  // The stored message adds its own entry and no second death; the last 'v' reports a death
  // without the champion mark.
  EXPECT_EQ(a.events.calls, (Calls{"game started", "own snake", "died 141 champion", "message stored", "died 141"}));
}

TEST(NetClientAlone, TodaysLongestPanelMarksTheOwnersMessage) {
  nettest::NetClientAlone a;
  a.feed(onlinetest::setupMessage(11));
  proto::WireWriter w;
  // Length 10 with fraction 0.5, then a name of zero bytes, so the title line starts at the dash
  // with no name before it. The bytes that follow are the owner's message.
  w.u24(10).frac24(0.5).u8(0);
  w.raw(reinterpret_cast<const uint8_t*>("hi all"), 6);
  a.feed(message('m', w.bytes));
  ASSERT_EQ(a.events.panel.size(), 3u);
  EXPECT_TRUE(a.events.panel[0].owner_message);
  EXPECT_EQ(a.events.panel[1].text, "- today's longest");
  EXPECT_FALSE(a.events.panel[1].owner_message);
  EXPECT_EQ(a.events.panel[1].max_width, 200);
  EXPECT_EQ(a.net.victor_lines, (std::vector<std::string>{"\"hi all\"", "- today's longest", "with a length of 141"}));
  a.feed(message('m', {0, 0, 0, 0, 0, 0, 0}));  // no length: the panel empties
  EXPECT_TRUE(a.events.panel.empty());
  EXPECT_TRUE(a.net.victor_lines.empty());
}

TEST(NetClientAlone, WithoutServersTheConnectWaitsAndCanBeCancelledOrGivenUp) {
  nettest::NetClientAlone a;
  // With a fetch already marked as running, connect() has no servers to try and can only wait.
  a.net.sos_fetch_in_flight = true;  // as at start-up: no second request
  a.net.connect();
  EXPECT_TRUE(a.net.waiting_for_sos);
  EXPECT_TRUE(a.net.connectUnderWay());
  a.net.cancelConnect();
  EXPECT_FALSE(a.net.connectUnderWay());
  a.net.cancelConnect();  // nothing under way: nothing to tell
  a.net.connect();
  // The wait is counted from the second connect(), and 15001 ms is just past the point where the
  // client gives up.
  a.host.advance(15001);
  a.net.stepConnectWatch(a.host.nowMs());
  EXPECT_FALSE(a.net.connectUnderWay());
  // A cancel gives an empty reason, a timeout gives a text to show; the second cancel leaves no
  // entry.
  EXPECT_EQ(a.events.calls,
            (Calls{"connect started", "abandoned: ", "connect started",
                   "abandoned: No server list from the game's web host. Play offline or try again."}));
}

TEST(NetClientAlone, ASilentGameServerIsDroppedWithTheReason) {
  nettest::NetClientAlone a;
  a.feed(onlinetest::setupMessage(11));
  a.host.advance(9000);
  a.net.stepConnectWatch(a.host.nowMs());
  EXPECT_TRUE(a.net.connected);
  // Brings the silence to 10001 ms since the setup message; at 9000 ms the game was still kept.
  a.host.advance(1001);
  a.net.stepConnectWatch(a.host.nowMs());
  EXPECT_FALSE(a.net.connected);
  EXPECT_EQ(a.events.calls, (Calls{"game started", "dropped: The game server stopped answering."}));
}

TEST(NetClientAlone, LoginAsksTheGameForTheStoredSkinAndTheIosRule) {
  nettest::NetClientAlone a;
  a.events.settings["snakercv"] = "300";  // the low byte is the skin
  const std::vector<uint8_t> p = a.net.buildLoginPacket("Ana");
  ASSERT_GE(p.size(), 3u);
  // 300 is 0x12C, so the skin byte is 0x2C, or 44.
  EXPECT_EQ(p[2], 300 & 0xFF);
  EXPECT_EQ(a.world.my_nick, "Ana");
  // The lower-case entry still matches "Ana"; the refused nickname is replaced by an empty one.
  a.filter.flt_w = {"ana"};
  a.net.device.ios = true;
  a.net.buildLoginPacket("Ana");
  EXPECT_EQ(a.world.my_nick, "");
  EXPECT_EQ(a.events.calls, (Calls{"nickname refused"}));
}

}  // namespace
}  // namespace wrendal::testing
