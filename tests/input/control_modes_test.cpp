// Steering in the three control modes and the heading it asks for.
#include <cmath>
#include <numbers>

#include "input_fixture.h"

namespace wrendal::testing {
namespace {

using ControlModes = InputTest;
// Sends touches through the headless host and checks the steering point (xm, ym), the heading made
// from it and the on-screen controls in the three modes: 1 classic, 2 arrow, 3 joystick. A test
// calls play(mode) first, which gives the game its snake, then down, move and up, and reads
// m->input directly. Steering points snap to multiples of 3 in all three modes, so many expected
// values are a few units away from the raw touch.
constexpr double kPi = std::numbers::pi;

TEST_F(ControlModes, ArrowModeArrowMovesWithTheFinger) {
  play(2);
  // Set before the touch, because a new arrow is placed along the current heading: with 0 it lies
  // on the x axis.
  m->input.twang = 0;
  down(1, 100, 100);
  ASSERT_EQ(m->input.finger_count, 1);
  Finger& f = *m->input.fingers[0];
  EXPECT_EQ(m->input.cur_finger, &f);
  EXPECT_TRUE(m->input.had_fingers);
  // the arrow starts 39 scaled units out from the head along the heading
  EXPECT_DOUBLE_EQ(f.xx, 39 * 1.01);
  EXPECT_DOUBLE_EQ(f.yy, 0);
  EXPECT_EQ(f.a, 0);
  // The arrow's own offset is snapped, not the touch: 39.39 / 3 = 13.13 rounds to 13, which gives
  // 39.
  EXPECT_EQ(m->input.xm, 39);
  EXPECT_EQ(m->input.ym, 0);

  // Only the distance moved counts, here (+30, -40), and it is added to the arrow's offset. The x
  // offset becomes 69.39, and 69.39 / 3 = 23.13 snaps to 69.
  move(1, 130, 60);
  EXPECT_DOUBLE_EQ(f.xx, 39 * 1.01 + 30);
  EXPECT_DOUBLE_EQ(f.yy, -40);
  EXPECT_EQ(m->input.xm, 69);
  EXPECT_EQ(m->input.ym, -39);  // -40 / 3 = -13.33 rounds to -13
  EXPECT_DOUBLE_EQ(m->input.twang, std::atan2(-39.0, 69.0));
  // twang keeps the raw atan2 result of about -0.51, while the heading has a full turn added and
  // is about 5.77.
  EXPECT_DOUBLE_EQ(heading(), std::atan2(-39.0, 69.0) + 2 * kPi);
  EXPECT_DOUBLE_EQ(own.eang, std::atan2(-39.0, 69.0) + 2 * kPi);

  up(1, 130, 60);
  EXPECT_TRUE(f.dead);
  // At the lift the arrow stores its direction as a unit vector, so later changes of twang do not
  // alter the way it flies off.
  EXPECT_DOUBLE_EQ(f.avx, std::cos(m->input.twang));
  EXPECT_DOUBLE_EQ(f.avy, std::sin(m->input.twang));
  // the heading stays after the finger lifts
  EXPECT_DOUBLE_EQ(m->input.twang, std::atan2(-39.0, 69.0));
}

TEST_F(ControlModes, ArrowStartsFurtherOutForABigSnake) {
  play(2);
  own.sc = 2;
  m->input.twang = kPi / 2;
  down(1, 300, 300);
  const Finger& f = *m->input.fingers[0];
  // The cosine of a double near pi / 2 is a tiny number and not exactly 0, hence the tolerance.
  EXPECT_NEAR(f.xx, 0, 1e-12);
  EXPECT_DOUBLE_EQ(f.yy, 2 * 1.01 * 39);
  EXPECT_EQ(m->input.ym, 78);  // 78.78 rounds to 78
}

TEST_F(ControlModes, ArrowModeSecondFingerIsIgnoredUnlessOnTheBoostButton) {
  play(2);
  int presses = 0;
  // A 200 x 100 picture without pixels is enough for hit testing. Left at its default place, it
  // covers the point (50, 50) from the screen centre that is touched below.
  auto tex = std::make_shared<gpu::Texture>(200, 100, std::vector<uint32_t>{}, false);
  gpu::Image* pic = m->login_layer->addChild(std::make_unique<gpu::Image>(gpu::SubTexture(tex)));
  Button btn;
  btn.ii = pic;
  btn.touchDown = [&] { ++presses; };
  m->input.buttons.push_back(&btn);

  down(1, sx(300), sy(-200));
  double twang = m->input.twang, xm = m->input.xm;
  down(2, sx(50), sy(50));  // on the button
  EXPECT_EQ(m->input.finger_count, 1);
  EXPECT_EQ(presses, 0);
  EXPECT_EQ(m->input.ltxx, sx(300));  // no double-tap bookkeeping either
  move(2, sx(-100), sy(50));
  EXPECT_EQ(m->input.twang, twang);
  EXPECT_EQ(m->input.xm, xm);
  up(2, sx(-100), sy(50));
  // The end of an ignored finger must not end the arrow that the first finger still holds.
  EXPECT_FALSE(m->input.fingers[0]->dead);

  // The boost button is the exception: it takes a second finger while the arrow is held, and makes
  // no arrow for it.
  down(3, sx(m->bsx), sy(m->bsy));
  EXPECT_TRUE(m->input.boosting);
  EXPECT_EQ(m->input.finger_count, 1);

  // once the arrow is let go, a new finger makes a new arrow (and presses the button)
  up(1, sx(300), sy(-200));
  down(4, sx(50), sy(50));
  // No frame has run since the lift, so the first arrow is still in the list, fading, next to the
  // new one.
  EXPECT_EQ(m->input.finger_count, 2);
  EXPECT_EQ(m->input.cur_finger, m->input.fingers[1].get());
  EXPECT_EQ(presses, 1);
}

TEST_F(ControlModes, ClassicModeRoundsTheTouchBeforeTheCentreIsTaken) {
  struct Case {
    double x, y, xm, ym;
  };
  // The raw stage position is snapped first: 301 / 3 = 100.33 gives 300, then 300 - 400 = -100.
  // Taking the centre first would give -99. Halves go up: 241.5 / 3 = 80.5 becomes 81, so 243 and
  // ym = 3, where rounding to even would give 0.
  const Case cases[] = {{301, 240, -100, 0}, {302, 240, -97, 0},   {304.5, 241.5, -94, 3},
                        {300, 238.5, -100, 0}, {700.9, 10, 302, -231}};
  play(1);
  for (const auto& c : cases) {
    down(1, c.x, c.y);
    EXPECT_EQ(m->input.xm, c.xm) << c.x;
    EXPECT_EQ(m->input.ym, c.ym) << c.y;
    up(1, c.x, c.y);
  }
}

TEST_F(ControlModes, ClassicModeDeadZoneKeepsTheWantedHeading) {
  play(1);
  // wang and eang differ on purpose: inside the dead zone the heading must come from wang, and
  // eang must stay untouched.
  own.wang = 1.0;
  own.eang = 2.0;
  // 409 snaps to 408 and 246 stays, which gives (8, 6). The squared distance is compared with 256,
  // a radius of 16.
  down(1, 409, 246);  // (8, 6) from the centre: 100 < 256
  EXPECT_EQ(m->input.xm, 8);
  EXPECT_EQ(m->input.ym, 6);
  EXPECT_DOUBLE_EQ(heading(), 1.0);
  EXPECT_EQ(own.eang, 2.0);

  move(1, 417, 240);  // 17 units right: 289 > 256
  EXPECT_EQ(m->input.xm, 17);
  EXPECT_DOUBLE_EQ(heading(), 0);
  EXPECT_EQ(own.eang, 0);
  move(1, 310, 240);  // straight left: (-91, 0)
  EXPECT_DOUBLE_EQ(heading(), kPi);
}

TEST_F(ControlModes, ClassicModeEveryNewTouchSteersJoystickModeOnlyTheFirst) {
  play(1);
  down(1, sx(100), sy(0));
  down(2, sx(-100), sy(0));
  EXPECT_EQ(m->input.control_touch_id, 2);
  EXPECT_EQ(m->input.xm, -100);
  up(2, sx(-100), sy(0));
  // Lifting touch 2 does not hand the steering back to touch 1, although that finger is still
  // down.
  move(1, sx(200), sy(0));  // no longer the steering touch
  EXPECT_EQ(m->input.xm, -100);

  // Builds a new Main, so that touch 1, never lifted above, leaves nothing behind for the joystick
  // half.
  start();
  play(3);
  down(1, sx(100), sy(0));
  down(2, sx(-100), sy(0));
  EXPECT_EQ(m->input.control_touch_id, 1);
  EXPECT_EQ(m->input.xm, 101);  // 500 rounds to 501
  up(2, sx(-100), sy(0));
  // Touch 2 never steered here, so its end leaves the joystick held by touch 1.
  EXPECT_TRUE(m->input.control_touch_down);
}

TEST_F(ControlModes, JoystickSteersFromAnywhereAndTheKnobFollows) {
  play(3);
  ASSERT_EQ(m->jsx, -310);
  ASSERT_EQ(m->jsy, 150);
  down(1, 700, 50);  // far from the joystick, top right
  EXPECT_TRUE(m->input.control_touch_down);
  // The steering point is kept relative to the screen centre even in this mode: 700 snaps to 699,
  // and 699 - 400 = 299.
  EXPECT_EQ(m->input.xm, 299);
  EXPECT_EQ(m->input.ym, -189);
  move(1, sx(-310 + 99), sy(150));  // right of the joystick centre
  // The knob goes at most 24 units from its centre: a finger 99 away and one 300 away both put it
  // there.
  EXPECT_FLOAT_EQ(m->joystick_ii->x, -310 + 24);
  EXPECT_FLOAT_EQ(m->joystick_ii->y, 150);
  move(1, sx(-310), sy(150 - 300));  // above it
  EXPECT_NEAR(m->joystick_ii->x, -310, 1e-4);
  EXPECT_FLOAT_EQ(m->joystick_ii->y, 150 - 24);
  // The heading is seen from the joystick centre, not the screen centre. The point (-310, -150)
  // less (-310, 150) is (0, -300), straight up.
  EXPECT_DOUBLE_EQ(heading(), 1.5 * kPi);
  EXPECT_DOUBLE_EQ(own.eang, 1.5 * kPi);
  up(1, sx(-310), sy(150 - 300));
  EXPECT_FALSE(m->input.control_touch_down);
  EXPECT_EQ(m->input.ym, -150);  // stays
}

TEST_F(ControlModes, SteeringHeadingIsAlwaysBelowAFullTurn) {
  play(2);
  // -1e-17 is the hard case: adding a full turn to it rounds to exactly 2 * kPi, which is already
  // out of range. 2 * kPi itself and 7.0 need a turn taken off.
  for (double t : {-1e-17, -kPi / 2, 2 * kPi, 7.0, 0.0}) {
    m->input.twang = t;
    double a = heading();
    EXPECT_GE(a, 0) << t;
    EXPECT_LT(a, 2 * kPi) << t;
  }
  m->input.twang = -kPi / 2;
  EXPECT_DOUBLE_EQ(heading(), 1.5 * kPi);
}

TEST_F(ControlModes, GameStartShowsTheControlsOfTheMode) {
  struct Case {
    int mode;
    bool joystick, button;
  };
  for (const auto& c : {Case{1, false, false}, Case{2, false, true}, Case{3, true, true}}) {
    m->control_mode = c.mode;
    // Moves the knob away first, so the position checks prove that showGameControls puts it back,
    // also in the modes that hide it.
    m->joystick_ii->setPosition(0, 0);
    m->showGameControls();
    EXPECT_EQ(m->joystick_ii->visible, c.joystick) << c.mode;
    EXPECT_EQ(m->joystick_bg_ii->visible, c.joystick);
    EXPECT_EQ(m->boost_ii->visible, c.button);
    EXPECT_EQ(m->flippa_ii->visible, c.button);
    EXPECT_EQ(m->joystick_ii->x, m->jsx);
    EXPECT_EQ(m->joystick_ii->y, m->jsy);
  }
}

TEST_F(ControlModes, BoostIsIgnoredInTheSkinChooserAndResetByANewGame) {
  play(2);
  m->choosing_skin = true;
  m->input.setAcceleration(true, m->inputContext());
  EXPECT_FALSE(m->input.snake_wmd);
  EXPECT_FALSE(own.accelerating);
  m->choosing_skin = false;

  // The order gives both kinds of state to reset: the first touch holds the boost button, the
  // second makes an arrow.
  down(1, sx(m->bsx), sy(m->bsy));
  down(2, sx(0), sy(-100));
  m->vfr = 2;
  m->animateControls();
  ASSERT_TRUE(m->input.boosting);
  ASSERT_EQ(m->input.finger_count, 1);
  m->resetControls();
  EXPECT_FALSE(m->input.boosting);
  EXPECT_FALSE(m->input.snake_wmd);
  EXPECT_EQ(m->input.boost_a, 0);
  EXPECT_EQ(m->input.finger_count, 0);
  EXPECT_EQ(m->input.cur_finger, nullptr);
  // the old boost finger's end is no boost touch any more
  up(1, sx(m->bsx), sy(m->bsy));
  EXPECT_FALSE(m->input.snake_wmd);
}

}  // namespace
}  // namespace wrendal::testing
