// The proxy's schedule: late by the delay give or take the jitter, never out of order, and a
// loss holds back the chunk and everything behind it.
#include <gtest/gtest.h>

#include "netlab/link_shape.h"

namespace {

struct Case {
  netlab::LinkShape shape;
  bool everyChunkLost;
};

class DelayLineTest : public ::testing::TestWithParam<Case> {};

TEST_P(DelayLineTest, LateInOrderWithinTheJitter) {
  const auto [shape, lost] = GetParam();
  netlab::DelayLine line(7);
  double last = 0, behind = 0;
  for (int i = 0; i < 2000; ++i) {
    const double now = i * 0.5;  // chunks far closer together than the jitter
    const double due = line.dueAt(now, shape);
    EXPECT_GE(due, last) << "chunk " << i << " overtook the one ahead";
    const double stall = lost ? netlab::lossStallMs(shape) : 0;
    EXPECT_GE(due, now + std::max(0.0, shape.delayMs - shape.jitterMs) + stall - 1e-9);
    // only waiting for the chunk ahead makes one later than the most the link allows
    EXPECT_LE(due, std::max(last, now + shape.delayMs + shape.jitterMs + stall) + 1e-9);
    behind = std::max(behind, due - now);
    last = due;
  }
  EXPECT_EQ(line.stalls(), lost ? 2000 : 0);
}

INSTANTIATE_TEST_SUITE_P(Shapes, DelayLineTest,
                         ::testing::Values(Case{{0, 0, 0}, false}, Case{{150, 20, 0}, false},
                                           Case{{5, 40, 0}, false},  // jitter above the delay: never early
                                           Case{{50, 20, 100}, true}));

TEST(DelayLine, LossesStallSomeChunksAndTheSeedRepeatsThem) {
  const netlab::LinkShape shape{50, 20, 2};
  netlab::DelayLine a(3), b(3);
  for (int i = 0; i < 5000; ++i) EXPECT_EQ(a.dueAt(i * 10.0, shape), b.dueAt(i * 10.0, shape));
  EXPECT_GT(a.stalls(), 50);   // about 100 of 5000 at 2 %
  EXPECT_LT(a.stalls(), 200);
}

TEST(LinkCommand, ReadsWhatTheControlPortTakes) {
  std::string why;
  auto c = netlab::parseCommand("set delay 150 jitter 20.5 loss 2", why);
  ASSERT_TRUE(c) << why;
  EXPECT_EQ(c->kind, netlab::Command::Kind::Set);
  EXPECT_EQ(*c->delayMs, 150);
  EXPECT_EQ(*c->jitterMs, 20.5);
  EXPECT_EQ(*c->lossPct, 2);
  c = netlab::parseCommand("cut refuse", why);
  ASSERT_TRUE(c);
  EXPECT_EQ(c->cut, netlab::Cut::Refuse);
  for (const char* bad : {"", "cut", "cut all", "set", "set delay", "set delay 1e9", "set loss 100.5",
                          "set delay inf", "set delay 5x", "set speed 3", "heal now", "stats please", "\xff"}) {
    EXPECT_FALSE(netlab::parseCommand(bad, why)) << bad;
    EXPECT_FALSE(why.empty()) << bad;
  }
}

}  // namespace
