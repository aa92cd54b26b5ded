// The one heading-from-input function: every device, its dead zone, and the knob.
#include "input/steering.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace wrendal::testing {
namespace {

// Checks, without a game or window, how one input snapshot becomes a heading. A helper builds a
// touch snapshot, the table test varies device and position, and two further tests cover the
// joystick knob and rounding at zero. Angles are radians with y pointing down, so up is 1.5 pi.
constexpr double kPi = std::numbers::pi;

SteeringInput touch(int mode, double xm, double ym) {
  SteeringInput in;
  in.control_mode = mode;
  in.xm = xm;
  in.ym = ym;
  in.jsx = -310;
  in.jsy = 150;
  in.twang = -kPi / 2;  // arrow points up
  // Differs from ang, so a kept wish (1.25) can be told from going straight on (1.0).
  in.wang = 1.25;
  in.ang = 1.0;
  return in;
}

TEST(Steering, EveryDeviceGivesItsHeadingOrKeepsTheWish) {
  struct Case {
    const char* what;
    SteeringInput in;
    double heading;
    bool eyes;
  };
  SteeringInput pointer = touch(2, 0, 0), keys = pointer, pad = pointer;
  pointer.source = SteerSource::Pointer;
  keys.source = SteerSource::Keys;
  pad.source = SteerSource::Pad;
  // Takes the input by value, so each table row changes its own copy and the shared bases stay as
  // they are.
  auto with = [](SteeringInput in, auto f) {
    f(in);
    return in;
  };
  const Case cases[] = {
      {"classic, beyond 16 units", touch(1, -17, 0), kPi, true},
      {"classic, inside 16 units keeps the wish", touch(1, 16, 0), 1.25, false},
      {"arrow follows twang, brought into [0, 2pi)", touch(2, 500, 500), 1.5 * kPi, true},
      {"joystick: from the joystick centre", touch(3, -310, 0), 1.5 * kPi, true},
      {"pointer right of the head", with(pointer, [](auto& i) { i.pointer_x = 100; }), 0, true},
      {"pointer below the head", with(pointer, [](auto& i) { i.pointer_y = 17; }), kPi / 2, true},
      {"pointer on the head keeps the wish", with(pointer, [](auto& i) { i.pointer_x = 16; }), 1.25, false},
      {"left key leads the heading", with(keys, [](auto& i) { i.turn = -1; }), 1.0 - kKeyTurnLead, true},
      {"right key leads the heading", with(keys, [](auto& i) { i.turn = 1; }), 1.0 + kKeyTurnLead, true},
      {"keys let go: straight on", keys, 1.0, true},
      {"left key from heading 0 wraps", with(keys, [](auto& i) { i.turn = -1; i.ang = 0; }), 2 * kPi - 1, true},
      {"stick up", with(pad, [](auto& i) { i.pad_y = -1; }), 1.5 * kPi, true},
      {"stick inside the dead zone keeps the wish", with(pad, [](auto& i) { i.pad_x = 0.2; i.pad_y = 0.1; }), 1.25,
       false},
  };
  for (const Case& c : cases) {
    Steering s = steeringFromInput(c.in);
    EXPECT_NEAR(s.heading, c.heading, 1e-12) << c.what;
    // The tolerance above would accept a heading just below 0 or at 2 pi; these two bounds hold it
    // to [0, 2 pi).
    EXPECT_GE(s.heading, 0) << c.what;
    EXPECT_LT(s.heading, 2 * kPi) << c.what;
    EXPECT_EQ(s.eyes, c.eyes) << c.what;
    EXPECT_EQ(s.knob.has_value(), c.in.source == SteerSource::Touch && c.in.control_mode == 3) << c.what;
  }
}

TEST(Steering, JoystickKnobLeansTowardsTheTouch) {
  // The touch is 150 units straight below the joystick centre (-310, 150).
  Steering s = steeringFromInput(touch(3, -310, 300));
  ASSERT_TRUE(s.knob);
  // Comparing cosine and sine accepts pi/2 in any equivalent form, such as -3 pi/2.
  EXPECT_NEAR(std::cos(*s.knob), 0, 1e-12);
  EXPECT_NEAR(std::sin(*s.knob), 1, 1e-12);
}

TEST(Steering, ATinyNegativeAngleNeverBecomesTwoPi) {
  SteeringInput in = touch(2, 0, 0);
  // Adding 2 pi to this rounds to exactly 2 pi in a double, which is outside the range.
  in.twang = -1e-17;
  EXPECT_EQ(steeringFromInput(in).heading, 0);
}

}  // namespace
}  // namespace wrendal::testing
