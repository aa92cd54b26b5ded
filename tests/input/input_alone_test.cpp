// Input on its own, with no game around it: host events in, a Steering value and a boost wish out.
#include "input/input.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

namespace wrendal::testing {
namespace {

constexpr double kPi = std::numbers::pi;

class InputAlone : public ::testing::Test {
 protected:
  InputAlone() {
    // an 800 x 480 stage, one pixel per layout unit: the screen centre is at (400, 240)
    stage.mww = 800;
    stage.mhh = 480;
    stage.mww2 = 400;
    stage.mhh2 = 240;
    OwnSnakeView own;
    own.ang = own.wang = 1.0;
    ctx.own = own;
    ctx.single_player = true;
    ctx.bsx = 300;  // boost button at (700, 340) on the stage
    ctx.bsy = 100;
    input.boost_changed = [this](bool on) { boosts.push_back(on); };
  }
  void down(int id, double x, double y) { input.touchBegin(id, x, y, now, ctx, stage); }
  void move(int id, double x, double y) { input.touchMove(id, x, y, ctx, stage); }
  void up(int id, double x, double y) { input.touchEnd(id, x, y, ctx, stage); }
  Steering take() { return input.takeSteering(ctx, stage); }

  Input input;
  InputContext ctx;
  Stage stage;
  double now = 1000;
  std::vector<bool> boosts;
};

TEST_F(InputAlone, TouchesSteerAndTheHeadingIsTakenOncePerMove) {
  ctx.control_mode = 1;
  down(1, 400 + 90, 240);  // classic mode: the point from the centre is the heading
  ASSERT_TRUE(input.steeringMoved());
  Steering s = take();
  EXPECT_DOUBLE_EQ(s.heading, 0);
  EXPECT_TRUE(s.eyes);
  EXPECT_EQ(s.source, SteerSource::Touch);
  EXPECT_FALSE(input.steeringMoved()) << "taken: nothing new until the touch moves";

  move(1, 400 + 90, 240 + 90);  // steering points snap to multiples of 3
  ASSERT_TRUE(input.steeringMoved());
  EXPECT_DOUBLE_EQ(take().heading, std::atan2(90.0, 89.0));

  move(1, 400 + 3, 240);  // within 16 units of the centre no direction can be told
  s = take();
  EXPECT_DOUBLE_EQ(s.heading, 1.0) << "the wish the snake has is kept";
  EXPECT_FALSE(s.eyes);
}

TEST_F(InputAlone, KeysTakeOverAndLeadTheHeading) {
  input.steeringKey(host::KeyEvent("Left", true), ctx);
  Steering s = take();
  EXPECT_EQ(s.source, SteerSource::Keys);
  EXPECT_NEAR(s.heading, 1.0 - kKeyTurnLead, 1e-12);
  EXPECT_TRUE(input.steeringMoved()) << "a desk device steers relative to a moving head";
  input.steeringKey(host::KeyEvent("Left", false), ctx);
  EXPECT_NEAR(take().heading, 1.0, 1e-12) << "let go: straight on";
}

TEST_F(InputAlone, TheBoostButtonSendsItsWishOutUnlessTheChooserShows) {
  ctx.control_mode = 2;
  down(5, 700, 340);  // on the boost button
  EXPECT_TRUE(input.snake_wmd);
  move(5, 100, 100);  // a boost touch never steers
  EXPECT_FALSE(input.steeringMoved());
  up(5, 100, 100);
  EXPECT_EQ(boosts, (std::vector<bool>{true, false}));
  EXPECT_FALSE(input.snake_wmd);

  boosts.clear();
  ctx.choosing_skin = true;  // the chooser's preview snake never boosts
  down(6, 700, 340);
  EXPECT_TRUE(boosts.empty());
}

TEST_F(InputAlone, TheMouseWorksTheMenusAsATouchForTheShellToRoute) {
  ctx.own.reset();
  auto begin = input.mouseButton(host::MouseButton::Left, true, 10, 20, ctx);
  ASSERT_TRUE(begin);
  EXPECT_EQ(begin->phase, host::TouchPhase::Begin);
  EXPECT_EQ(begin->id, host::kMouseTouchId);
  auto drag = input.pointerMoved(15, 25, ctx);
  ASSERT_TRUE(drag);
  EXPECT_EQ(drag->phase, host::TouchPhase::Move);
  auto end = input.mouseButton(host::MouseButton::Left, false, 15, 25, ctx);
  ASSERT_TRUE(end);
  EXPECT_EQ(end->phase, host::TouchPhase::End);
  EXPECT_FALSE(input.pointerMoved(30, 30, ctx)) << "no button held: no touch";
}

}  // namespace
}  // namespace wrendal::testing
