/*
 * Runs Main frame by frame on a clock set by hand, so each result follows from exact milliseconds.
 * The time since the last frame becomes vfr, in units of 8 ms, and vfr then drives the tick
 * counters, the fade into the game and the way back after death. Each test first runs one frame of
 * 16 ms, which gives the next one a time to be measured from.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "main_fixture.h"

namespace wrendal {
namespace {

struct FrameLength {
  double ms;
  bool offline;
  double vfr;
};

class FrameTiming : public ::testing::TestWithParam<FrameLength> {};

TEST_P(FrameTiming, ClampsAndScales) {
  testing::HeadlessGame g;
  g.createRoot();
  Main& m = *g.main;
  g.frame(16);
  m.single_player = GetParam().offline;
  g.host.advance(GetParam().ms);
  m.frameTiming();
  EXPECT_NEAR(m.vfr, GetParam().vfr, 1e-9);
}

// 5 ms is 0.625 units and is raised to 1.56; 100 ms is 12.5 and is cut to 6. Offline multiplies by
// 1.3 after the limits, hence 2.028 and 7.8, above the cap. A negative time gets the lower limit.
INSTANTIATE_TEST_SUITE_P(Cases, FrameTiming,
                         ::testing::Values(FrameLength{5, false, 1.56}, FrameLength{100, false, 6},
                                           FrameLength{5, true, 2.028}, FrameLength{100, true, 7.8},
                                           FrameLength{16, false, 2}, FrameLength{-50, false, 1.56}));

TEST(FrameLoop, BackwardsClockNeverGivesANegativeFrame) {
  testing::HeadlessGame g;
  g.createRoot();
  Main& m = *g.main;
  g.frame(16);
  double before = m.ltm;
  g.host.setNow(before - 500);
  m.frameTiming();
  EXPECT_DOUBLE_EQ(m.vfr, 1.56);
  // ltm must not follow the clock back, or the same stretch of time would be counted again once
  // the clock catches up.
  EXPECT_DOUBLE_EQ(m.ltm, before);
}

TEST(FrameLoop, LagSlowsTheWorldAndRecoversOverTwentyFrames) {
  testing::HeadlessGame g;
  g.createRoot();
  Main& m = *g.main;
  g.frame(16);
  m.wfpr = true;
  // With the 16 ms added below, 517 ms have passed when the frame looks at it.
  m.last_ping_mtm = g.host.nowMs() - 501;
  g.host.advance(16);
  m.frameTiming();
  EXPECT_TRUE(m.lagging);
  EXPECT_NEAR(m.lag_mult, 0.85, 1e-12);
  EXPECT_NEAR(m.vfr, 2 * 0.85, 1e-12);

  // Starts at 1 because the frame above was the first of the 30.
  for (int i = 1; i < 30; ++i) {
    g.host.advance(16);
    m.frameTiming();
  }
  EXPECT_DOUBLE_EQ(m.lag_mult, 0.01) << "0.85^30 is below the floor";

  // the ping's answer clears lagging; the factor climbs back by 0.05 a frame
  m.lagging = false;
  m.wfpr = false;
  int frames = 0;
  while (m.lag_mult < 1) {
    g.host.advance(16);
    m.frameTiming();
    ++frames;
  }
  // From 0.01, 19 steps of 0.05 reach 0.96 and the 20th gives 1.01, which ends the loop.
  EXPECT_EQ(frames, 20);
}

TEST(FrameLoop, NoWholeTickWhileLagPushesVfrBelowOne) {
  testing::HeadlessGame g;
  g.createRoot();
  Main& m = *g.main;
  g.frame(16);
  m.lag_mult = 0.3;  // recovering: vfr = 1.56 * 0.35 < 1
  m.fr = 10.2;
  g.host.advance(5);
  m.frameTiming();
  EXPECT_LT(m.vfr, 1);
  // fr goes from 10.2 to about 10.75 and passes no whole number. The fraction is kept for later
  // frames, so slow motion loses no time.
  EXPECT_EQ(m.vfrb, 0);
  EXPECT_GT(m.fr, 10.2);
}

TEST(FrameLoop, TicksCountWholeFrameUnits) {
  testing::HeadlessGame g;
  g.createRoot();
  Main& m = *g.main;
  g.frame(16);
  m.fr = 0.5;
  m.fr2 = 0.5;
  g.host.advance(20);  // 2.5 units
  m.frameTiming();
  // vfrb counts the whole numbers passed, not the units added. fr2 moves at twice the rate, by 5
  // units.
  EXPECT_EQ(m.vfrb, 3);   // 0.5 -> 3.0
  EXPECT_EQ(m.vfrb2, 5);  // 0.5 -> 5.5
}

TEST(FrameLoop, PausedFramesRunOnlyTimingAndFades) {
  testing::HeadlessGame g;
  g.createRoot();
  Main& m = *g.main;
  g.frame(16);
  m.onStageDeactivate();
  EXPECT_TRUE(m.rendering_paused);
  EXPECT_FALSE(g.scene.running());
  m.playing = true;
  m.jcfr = 0;
  g.frame(16);
  EXPECT_EQ(m.jcfr, 0) << "no game entry while paused";
  // the first frame after a long pause counts at most 48 ms
  g.host.advance(60000);
  m.onStageActive();
  // The minute was already added by advance(), so this frame adds nothing itself. 48 ms over 8
  // gives the 6 below.
  g.frame(0);
  EXPECT_DOUBLE_EQ(m.last_vfr, 6);
  EXPECT_GT(m.jcfr, 0);
}

TEST(FrameLoop, GameEntryZoomsTheMenuOut) {
  testing::HeadlessGame g;
  g.createRoot();
  Main& m = *g.main;
  g.frame(16);
  m.playing = true;
  m.jcfr = 0;
  g.frame(16);  // vfr 2
  EXPECT_NEAR(m.jcfr, 0.02, 1e-12);
  EXPECT_NEAR(m.login_layer->scaleX, 1 + std::pow(0.02, 3), 1e-6);
  EXPECT_NEAR(m.login_layer->alpha, 0.98, 1e-6);
  // 60 frames of 0.02 would overshoot, so jcfr has to stop at exactly 1, where the layer is
  // hidden.
  for (int i = 0; i < 60; ++i) g.frame(16);
  EXPECT_EQ(m.jcfr, 1);
  EXPECT_FALSE(m.login_layer->visible);
}

TEST(FrameLoop, DeathPauseThenOneAdvertAndTheWayBack) {
  testing::HeadlessGame g;
  g.createRoot();
  Main& m = *g.main;
  int ads = 0, reports = 0;
  m.showAd = [&] { ++ads; };
  m.reportScore = [&](bool offline, double score) {
    ++reports;
    EXPECT_TRUE(offline);
    EXPECT_EQ(score, 321);
  };
  g.frame(16);
  m.playing = true;
  m.single_player = true;
  m.jcfr = 1;
  m.dead_mtm = g.host.nowMs();
  m.want_ad = true;
  m.final_score = 321;
  g.frame(1600);  // exactly 1600 ms: still the pause
  EXPECT_EQ(ads, 0);
  EXPECT_EQ(m.jcfr, 1);
  int frames = 0;
  // The way back is over when dead_mtm returns to -1. The limit of 1000 keeps a failure from
  // hanging the test.
  while (m.dead_mtm != -1 && frames < 1000) {
    g.frame(16);
    ++frames;
  }
  EXPECT_EQ(ads, 1);
  EXPECT_EQ(reports, 1);
  EXPECT_EQ(m.jcfr, 0);
  EXPECT_FALSE(m.playing);
  // offline: 2.6 ticks a frame (16 ms x 1.3), 280 ticks to go
  EXPECT_NEAR(frames, 280 / 2.6, 2);
}

TEST(FrameLoop, ClosingTheSkinChooserShowsNoAdvert) {
  testing::HeadlessGame g;
  g.createRoot();
  Main& m = *g.main;
  int ads = 0;
  m.showAd = [&] { ++ads; };
  g.frame(16);
  m.playing = true;
  m.choosing_skin = true;
  m.jcfr = 1;
  // Five seconds back puts the 1600 ms pause behind it, so the way back starts with the first
  // frame.
  m.dead_mtm = g.host.nowMs() - 5000;
  for (int i = 0; i < 400 && m.dead_mtm != -1; ++i) g.frame(16);
  EXPECT_EQ(ads, 0);
  EXPECT_EQ(m.dead_mtm, -1);
}

}  // namespace
}  // namespace wrendal
