// NetClient's outbound side on its own: what it is handed decides what goes out, and when.
#include "net/net_client.h"

#include <gtest/gtest.h>

namespace wrendal::testing {
namespace {

TEST(NetClientAlone, AHeadingMoveWaitsOutTheRateLimitAndIsNeverLost) {
  NetClient net;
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
  for (const Step& s : steps) EXPECT_EQ(net.headingSendDue(s.moved, s.now), s.due) << s.what;
}

TEST(NetClientAlone, HeadingAndBoostChangesAreKeptOnlyWhenTheyChange) {
  NetClient net;  // no connection: the bytes are dropped, the send state is still kept
  net.sendHeading(1.0, 11);
  const int first = net.lsang;
  EXPECT_NE(first, -12345);
  net.sendHeading(1.0 + 1e-9, 11);
  EXPECT_EQ(net.lsang, first) << "the same quantised heading is not sent again";

  struct Wish {
    bool wanted;
    double now;
    bool sent_state;
  };
  // a change waits until 150 ms after the last send
  const Wish wishes[] = {{true, 100, false}, {true, 151, true}, {false, 200, true}, {false, 302, false}};
  for (const Wish& w : wishes) {
    net.sendBoostWish(w.wanted, w.now, 11);
    EXPECT_EQ(net.snake_md, w.sent_state) << w.now;
  }
}

}  // namespace
}  // namespace wrendal::testing
