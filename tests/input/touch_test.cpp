// Boost button, flip spot, double-tap boost and the touch coordinates.
#include "input_fixture.h"

namespace wrendal::testing {
namespace {

using Touch = InputTest;

struct BoostCase {
  double dx, dy;
  bool boosts;
};

// The limit is strict and measured as a straight line: (98, 98) is about 138.6 from the centre and
// boosts, while (99, 99) is about 140.01 and does not.
TEST_F(Touch, BoostButtonRadiusIs140) {
  const BoostCase cases[] = {{139, 0, true}, {140, 0, false}, {0, -139, true}, {0, 140, false}, {98, 98, true},
                             {99, 99, false}};
  play(2);
  for (const auto& c : cases) {
    // The cases are offsets from this centre, so a button that has moved stops the test here
    // instead of shifting every distance.
    ASSERT_EQ(m->bsx, 280);
    ASSERT_EQ(m->bsy, 120);
    double x = sx(m->bsx + c.dx), y = sy(m->bsy + c.dy);
    down(1, x, y);
    EXPECT_EQ(m->input.boosting, c.boosts) << c.dx << "," << c.dy;
    EXPECT_EQ(m->input.snake_wmd, c.boosts);
    EXPECT_EQ(own.accelerating, c.boosts);
    // a boost touch neither steers nor makes an arrow
    EXPECT_EQ(m->input.finger_count, c.boosts ? 0 : 1);
    up(1, x, y);
    // Lifting a finger does not take its arrow off the count, so a miss would leave 1 behind and
    // spoil the 0 that a following boost case expects.
    m->input.finger_count = 0;
    EXPECT_FALSE(m->input.boosting);
    EXPECT_FALSE(m->input.snake_wmd);
    EXPECT_FALSE(own.accelerating);
  }
}

TEST_F(Touch, BoostTouchMovesAreIgnoredAndOnlineBoostLeavesTheSnakeAlone) {
  play(3, /*offline=*/false);
  m->connected = true;
  down(4, sx(m->bsx), sy(m->bsy));
  EXPECT_TRUE(m->input.snake_wmd);
  EXPECT_FALSE(own.accelerating);  // online the server speeds the snake up
  // The move below uses the id of the finger holding the boost button and goes to the screen
  // centre, far from the button. If it were taken as steering, xm would change.
  double xm = m->input.xm;
  move(4, sx(0), sy(0));
  EXPECT_EQ(m->input.xm, xm);
  EXPECT_FALSE(m->input.control_touch_down);
}

TEST_F(Touch, ClassicModeHasNoBoostButton) {
  play(1);
  down(1, sx(m->bsx), sy(m->bsy));
  EXPECT_FALSE(m->input.boosting);
  EXPECT_TRUE(m->input.control_touch_down);
  // The touch at 680, 360 becomes 681, 360 before the centre (400, 240) is subtracted, which gives
  // 281, 120. Both results are multiples of 3, the nearest to the raw values.
  EXPECT_EQ(m->input.xm, 281);  // 680 rounds to 681
  EXPECT_EQ(m->input.ym, 120);
}

TEST_F(Touch, SkinChooserAndDeadSnakeGetNoControls) {
  play(2);
  m->choosing_skin = true;
  down(1, sx(m->bsx), sy(m->bsy));
  EXPECT_FALSE(m->input.boosting);
  EXPECT_EQ(m->input.finger_count, 0);
  up(1, sx(m->bsx), sy(m->bsy));
  m->choosing_skin = false;
  // The finger count is not reset between the two halves, so the 0 at the end also relies on the
  // skin chooser touch having added no arrow.
  own.dead = true;
  down(2, sx(m->bsx), sy(m->bsy));
  EXPECT_FALSE(m->input.boosting);
  EXPECT_EQ(m->input.finger_count, 0);
}

TEST_F(Touch, FlipSpotRadiusIs40AndTheChoiceSurvivesARestart) {
  struct Case {
    double dx, dy;
    bool flips;
  };
  // The spot is centred 32 units below the top edge, so -32 is already the edge of the stage and
  // the upward case stops there, short of the radius.
  const Case cases[] = {{39, 0, true}, {40, 0, false}, {0, -32, true}, {0, 39, true}, {0, 40, false}};
  play(2);
  for (const auto& c : cases) {
    bool was = m->flipped_controls;
    std::string stored = m->getSo("flipped_controls");
    // 1234 is a marker: a flip must reset it to 0, and a miss must leave it alone.
    m->locu_mtm = 1234;
    down(1, 400 + c.dx, 32 + c.dy);
    // A hit inverts the setting and a miss keeps it, so the expected value depends on what the
    // earlier cases left behind.
    EXPECT_EQ(m->flipped_controls, was != c.flips) << c.dx << "," << c.dy;
    EXPECT_EQ(m->getSo("flipped_controls"), c.flips ? (was ? "no" : "yes") : stored);
    EXPECT_EQ(m->locu_mtm, c.flips ? 0 : 1234);
    EXPECT_EQ(m->input.finger_count, c.flips ? 0 : 1);
    up(1, 400 + c.dx, 32 + c.dy);
    m->input.finger_count = 0;
  }
  // Three of the five cases flip, so controls that began unflipped are flipped by now. One more
  // tap undoes that, because the positions checked below are those after a single flip from the
  // normal layout.
  if (m->flipped_controls) {
    down(1, 400, 32);
    up(1, 400, 32);
  }

  m->control_mode = 3;
  down(1, 400, 32);
  up(1, 400, 32);
  // boost button and joystick swap sides at once, the minimap goes to the bottom left
  EXPECT_EQ(m->bsx, -280);
  EXPECT_EQ(m->jsx, 310);
  EXPECT_EQ(m->mmx, -304 - 94);
  EXPECT_EQ(m->boost_ii->x, -280);
  // the boost button is now on the left
  down(2, sx(-280), sy(120));
  EXPECT_TRUE(m->input.boosting);
  up(2, sx(-280), sy(120));

  // The clock is pushed 2000 ms ahead so that the save is due. Without the write, start() would
  // have no stored flip to read back.
  m->currentTime = host.nowMs() + 2000;
  m->saveSettingsIfDue();
  start();
  EXPECT_TRUE(m->flipped_controls);
  EXPECT_EQ(m->bsx, -280);

  play(2);
  down(1, 400, 32);
  EXPECT_FALSE(m->flipped_controls);
  EXPECT_EQ(m->getSo("flipped_controls"), "no");
}

TEST_F(Touch, StoredControlSettingsAreReadWhenTheControlsAreBuilt) {
  struct Case {
    const char* mode;
    const char* flip;
    int want_mode;
    bool want_flip;
  };
  // Both settings are matched as exact text. "03" gives the default mode 2, where a number parser
  // would give 3, and "YES", "1" and "yes " with its trailing space all count as not flipped.
  const Case cases[] = {{"1", "yes", 1, true}, {"3", "no", 3, false}, {"4", "YES", 2, false},
                        {"0", "", 2, false},   {"2.5", "1", 2, false}, {"03", "yes ", 2, false},
                        {"abc", "yes", 2, true}};
  for (const auto& c : cases) {
    m->setSo("control_mode", c.mode);
    m->setSo("flipped_controls", c.flip);
    m->buildControls();
    EXPECT_EQ(m->control_mode, c.want_mode) << c.mode;
    EXPECT_EQ(m->flipped_controls, c.want_flip) << c.flip;
  }
  // and from the file, at the next start
  m->setSo("control_mode", "3");
  m->currentTime = host.nowMs() + 2000;
  m->saveSettingsIfDue();
  start();
  EXPECT_EQ(m->control_mode, 3);
  // The flip comes from the last row of the table, which left "yes" in the store; after the loop
  // just the mode is set again.
  EXPECT_TRUE(m->flipped_controls);
}

TEST_F(Touch, TouchesOfTheFirstEightFramesAreDropped) {
  play(1);
  // Counting from 0, frame 7 is the last of the eight, so this touch sits right at the edge of the
  // dropped range.
  m->ccfr = 7;
  down(1, sx(100), sy(0));
  EXPECT_FALSE(m->input.control_touch_down);
  EXPECT_EQ(m->input.xm, 0);
  // its end finds nothing; only the double-tap release test runs
  up(1, sx(100), sy(0));
  EXPECT_EQ(m->input.last_touch_mtm, 0);
}

TEST_F(Touch, StageCoordinatesAreScaledToLayoutUnits) {
  host.setSize(1280, 720);  // force_game_scale 480 / 720
  start();
  ASSERT_NEAR(m->force_game_scale, 2.0 / 3, 1e-12);
  // 1280 x 2/3 is 853.33 layout units, and half of that, 426.67, rounds to 427.
  ASSERT_EQ(m->mww2, 427);
  play(1);
  down(1, 900, 600);  // (600, 400) layout units
  EXPECT_EQ(m->input.xm, 600 - 427);
  EXPECT_EQ(m->input.ym, 399 - 240);  // 400 rounds to 399
  up(1, 900, 600);

  m->is_mac = true;  // Mac stage pixels are half-size
  // Doubling gives (900, 600), the same point as the first touch, so the same layout position is
  // expected.
  down(2, 450, 300);
  EXPECT_EQ(m->input.xm, 600 - 427);
  EXPECT_EQ(m->input.ym, 399 - 240);
}

struct DoubleTapCase {
  const char* what;
  double gap_ms, dx, dy;
  double first_moved;  // how far the first tap moved before it lifted
  bool boosts;
};

class DoubleTap : public InputTest, public ::testing::WithParamInterface<DoubleTapCase> {};

TEST_P(DoubleTap, SecondTapBoostsWhileHeld) {
  const auto& c = GetParam();
  m->single_player = true;  // an offline game whose snake is gone: taps only double-tap
  double x = 200, y = 100;
  down(1, x, y);
  // In the moved cases dx equals first_moved, so the second tap lands exactly where the first one
  // lifted and just the movement of the first tap decides the result.
  if (c.first_moved) move(1, x + c.first_moved, y);
  up(1, x + c.first_moved, y);
  host.advance(c.gap_ms);
  down(2, x + c.dx, y + c.dy);
  EXPECT_EQ(m->input.double_tap_accel, c.boosts) << c.what;
  EXPECT_EQ(m->input.snake_wmd, c.boosts) << c.what;
  up(2, x + c.dx, y + c.dy);
  EXPECT_FALSE(m->input.snake_wmd);
  EXPECT_FALSE(m->input.double_tap_accel);
}

// Time must be under 400 ms, and distance is limited per axis: 91 across and 91 up is about 129 in
// a straight line and still boosts, while 92 on one axis alone does not.
INSTANTIATE_TEST_SUITE_P(Touch, DoubleTap,
                         ::testing::Values(DoubleTapCase{"399 ms, 91 units", 399, 91, -91, 0, true},
                                           DoubleTapCase{"400 ms", 400, 0, 0, 0, false},
                                           DoubleTapCase{"92 units across", 100, 92, 0, 0, false},
                                           DoubleTapCase{"92 units down", 100, 0, 92, 0, false},
                                           DoubleTapCase{"first tap moved 40", 100, 40, 0, 40, true},
                                           DoubleTapCase{"first tap moved 41", 100, 41, 0, 41, false}));

TEST_F(Touch, DoubleTapNeedsAGame) {
  m->snake = nullptr;
  down(1, 200, 100);
  up(1, 200, 100);
  host.advance(100);
  down(2, 200, 100);
  EXPECT_FALSE(m->input.snake_wmd);
  up(2, 200, 100);
  // The previous tap was lifted before the connection was on, and it still serves as the first tap
  // of this pair.
  m->connected = true;  // online counts too
  host.advance(100);
  down(3, 200, 100);
  EXPECT_TRUE(m->input.snake_wmd);
}

TEST_F(Touch, ClassicSteeringTouchEndsADoubleTapBoost) {
  play(1);
  down(1, sx(100), sy(0));
  up(1, sx(100), sy(0));
  host.advance(200);
  // 200 ms and 10 units from the first tap is well inside the double-tap limits, and in this mode
  // the same touch also steers.
  down(2, sx(110), sy(10));  // steers and boosts
  EXPECT_TRUE(m->input.control_touch_down);
  EXPECT_TRUE(m->input.snake_wmd);
  EXPECT_TRUE(own.accelerating);
  up(2, sx(110), sy(10));
  EXPECT_FALSE(m->input.control_touch_down);
  EXPECT_FALSE(m->input.snake_wmd);
  EXPECT_FALSE(own.accelerating);
  EXPECT_EQ(m->input.xm, 110);  // the steering point stays
}

TEST_F(Touch, ArrowModeIgnoredFingerEndsADoubleTapBoost) {
  play(2);
  down(1, sx(100), sy(100));
  up(1, sx(100), sy(100));
  host.advance(150);
  down(2, sx(100), sy(100));  // second tap: a new arrow, and boost
  ASSERT_TRUE(m->input.snake_wmd);
  // a further finger is ignored entirely: no arrow, no double tap...
  host.advance(100);
  down(3, sx(-200), sy(-100));
  // The two are the arrows of both taps, although the first finger has already lifted.
  EXPECT_EQ(m->input.finger_count, 2);
  EXPECT_EQ(m->input.ltxx, sx(100));
  EXPECT_TRUE(m->input.snake_wmd);
  // ...but its release reaches no button and is no boost or steering touch: the boost ends
  up(3, sx(-200), sy(-100));
  EXPECT_FALSE(m->input.snake_wmd);
  // Finger 2 is still down here, so the boost ends through the release of a finger that did not
  // start it.
  EXPECT_FALSE(own.accelerating);
}

}  // namespace
}  // namespace wrendal::testing
