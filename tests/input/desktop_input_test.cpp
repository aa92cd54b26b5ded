// Mouse, keys and pad as the game hears them from the host.
#include <cmath>
#include <numbers>

#include "input_fixture.h"

namespace wrendal::testing {
namespace {

using DesktopInput = InputTest;
// Sends mouse, key and pad events to the game and checks who steers, whether the snake boosts and
// which button is pressed. The same event means different things in the menus, in a game and while
// a text field has the focus, so each test sets up that state first. steer_source names the device
// that steers at the moment, and the heading is worked out from that device's own state. A device
// takes over by being used, and a finger takes over again from the mouse.
constexpr double kPi = std::numbers::pi;

// A picture in the login layer with a Button registered for it, counting presses and completed
// clicks. The input list keeps a pointer to b and the callbacks capture this, so an instance must
// stay at one address and outlive the events sent to it.
struct TestButton {
  explicit TestButton(Main& m, double x, double y, double w = 100, double h = 50) {
    auto tex = std::make_shared<gpu::Texture>(int(w), int(h), std::vector<uint32_t>{}, false);
    gpu::Image* pic = m.login_layer->addChild(std::make_unique<gpu::Image>(gpu::SubTexture(tex)));
    pic->setPosition(float(x), float(y));  // relative to the screen centre
    b.ii = pic;
    b.touchDown = [this] { ++downs; };
    b.touchUp = [this](TouchRegion& r) {
      // A release counts as a click only when it ends inside the button.
      if (r.inside) ++clicks;
    };
    m.input.buttons.push_back(&b);
  }
  Button b;
  int downs = 0, clicks = 0;
};

TEST_F(DesktopInput, TheMouseIsAFingerInTheMenusAndABoostInAGame) {
  // With the default 100 x 50 size this button is centred on the stage point (400, 240), so both
  // the press and the release at (410, 245) hit it.
  TestButton btn(*m, -50, -25);
  host.onMouseButton(host::MouseButton::Left, true, 400, 240);
  host.onPointer(410, 245);
  host.onMouseButton(host::MouseButton::Left, false, 410, 245);
  EXPECT_EQ(btn.clicks, 1);
  host.onMouseButton(host::MouseButton::Right, true, 400, 240);  // the right button has no menu use
  host.onMouseButton(host::MouseButton::Right, false, 400, 240);
  EXPECT_EQ(btn.downs, 1);

  play(2);
  host.onMouseButton(host::MouseButton::Left, true, 400, 240);
  EXPECT_EQ(btn.downs, 1) << "in a game a press is a boost, not a tap";
  EXPECT_TRUE(m->input.snake_wmd);
  EXPECT_TRUE(own.accelerating);
  // The presses overlap: the right button goes down before the left one comes up, so the boost may
  // end only with the last release.
  host.onMouseButton(host::MouseButton::Right, true, 400, 240);
  host.onMouseButton(host::MouseButton::Left, false, 400, 240);
  EXPECT_TRUE(m->input.snake_wmd) << "the other button still holds the boost";
  host.onMouseButton(host::MouseButton::Right, false, 400, 240);
  EXPECT_FALSE(m->input.snake_wmd);
}

TEST_F(DesktopInput, HoverSteersFromTheHeadAndAFingerTakesOver) {
  play(2);
  m->input.twang = 0;
  host.onPointer(400, 100);  // straight above the centre, where the head is
  EXPECT_EQ(m->input.steer_source, SteerSource::Pointer);
  // The pointer event alone sets the steering; the mouse's arrow is made by the next frame.
  m->animateControls();
  ASSERT_EQ(m->input.finger_count, 1) << "the arrow follows the pointer";
  // The arrow's offset is the pointer less the head: 100 - 240 = -140.
  EXPECT_DOUBLE_EQ(m->input.fingers[0]->yy, -140);
  EXPECT_DOUBLE_EQ(heading(), 1.5 * kPi);
  // the head is drawn off centre when the camera lags: the heading is still seen from the head
  own.xx = m->view_xx + 100;
  own.yy = m->view_yy;
  // The head is now drawn 100 * gsc to the right of the centre, and the pointer is 50 further
  // right at the same height, which is heading 0.
  host.onPointer(400 + 100 * m->gsc + 50, 240);
  EXPECT_NEAR(heading(), 0, 1e-9);

  down(1, 300, 240);  // a finger: the control mode steers again, the mouse's arrow flies off
  EXPECT_EQ(m->input.steer_source, SteerSource::Touch);
  EXPECT_TRUE(m->input.fingers[0]->dead);
  // The mouse's arrow is dead but still fading, so it counts along with the finger's new one.
  EXPECT_EQ(m->input.finger_count, 2);
}

TEST_F(DesktopInput, KeysTurnWhileHeldAndNeverWhileTyping) {
  play(1);
  own.ang = 1;
  own.wang = 1;
  host.onKey(host::KeyEvent("Left", true));
  EXPECT_EQ(m->input.steer_source, SteerSource::Keys);
  // A held key asks for a heading a fixed lead away from ang, the way the snake points now. With
  // both directions held the two leads cancel out.
  EXPECT_NEAR(heading(), 1 - kKeyTurnLead, 1e-12);
  host.onKey(host::KeyEvent("D", true));  // both ways at once: straight on
  EXPECT_NEAR(heading(), 1, 1e-12);
  host.onKey(host::KeyEvent("Left", false));
  host.onKey(host::KeyEvent("D", false));
  host.onKey(host::KeyEvent("space", true));
  EXPECT_TRUE(m->input.snake_wmd);
  host.onKey(host::KeyEvent("space", false));
  EXPECT_FALSE(m->input.snake_wmd);

  // A focused text field gets the keys before the game does, and Escape then only takes the focus
  // away.
  m->menus.nick_tf->focus();
  host.onKey(host::KeyEvent("W", true));
  EXPECT_FALSE(m->input.snake_wmd) << "a W typed into the nickname is a letter";
  host.onKey(host::KeyEvent("Escape", true));
  EXPECT_FALSE(m->menus.nick_tf->focused());
}

TEST_F(DesktopInput, EscapeBacksOutOfOneThingAtATime) {
  // Both panels are marked as shown, so each Escape has to choose: the settings close first, the
  // server list on the second press.
  m->menus.settings_shown = true;
  m->menus.select_server_shown = true;
  EXPECT_TRUE(m->escape());
  EXPECT_TRUE(m->menus.hiding_settings);
  EXPECT_FALSE(m->menus.hiding_select_server);
  EXPECT_TRUE(m->escape());
  EXPECT_TRUE(m->menus.hiding_select_server);

  m->currentTime = 50000;
  m->dead_mtm = 49900;  // 100 ms into the pause after a death
  EXPECT_TRUE(m->escape());
  // The time of death is moved back to 48399, so that 1601 ms seem to have passed. The next Escape
  // finds the pause already over and returns false.
  EXPECT_EQ(m->dead_mtm, 50000 - 1601) << "the passage back to the menu starts now";
  EXPECT_FALSE(m->escape()) << "once under way there is nothing more to skip";

  // Takes the death pause out of the way, so that Escape reaches the connection attempt.
  m->dead_mtm = -1;
  m->connecting = true;
  host.onKey(host::KeyEvent("Escape", true));
  EXPECT_FALSE(m->connectUnderWay()) << "Esc while connecting cancels the attempt";
}

TEST_F(DesktopInput, TheStickTakesOverOutsideItsDeadZoneAndTheTriggerHasPlay) {
  play(2);
  host.onPadAxis("leftx", 0.2);
  EXPECT_EQ(m->input.steer_source, SteerSource::Touch) << "a stick at rest does not steer";
  host.onPadAxis("lefty", 0.9);
  EXPECT_EQ(m->input.steer_source, SteerSource::Pad);
  // Both axes count once the stick is out of its dead zone, including the 0.2 that was too small
  // to steer alone: the heading is about 1.35.
  EXPECT_NEAR(heading(), std::atan2(0.9, 0.2), 1e-12);
  host.onPadAxis("lefty", std::nan(""));  // garbage from a driver is ignored
  EXPECT_EQ(m->input.pad_ly, 0.9);

  // Switching on needs a deeper pull than staying on. 0.45 keeps a boost that 0.61 started, while
  // 0.55 does not start one after the release at 0.39, so a trigger held near one level does not
  // flicker.
  const struct {
    double v;
    bool boost;
  } trigger[] = {{0.5, false}, {0.61, true}, {0.45, true}, {0.39, false}, {0.55, false}};
  for (const auto& t : trigger) {
    host.onPadAxis("righttrigger", t.v);
    EXPECT_EQ(m->input.snake_wmd, t.boost) << t.v;
  }
  host.onPadButton("a", true);
  EXPECT_TRUE(m->input.snake_wmd);
  host.onPadButton("a", false);
  EXPECT_FALSE(m->input.snake_wmd);
}

TEST_F(DesktopInput, TheDpadWalksTheButtonsAndAPressesTheLitOne) {
  // Two buttons share a row and the third is 150 below the left one. From the right button, down
  // has to cross 500 units sideways to reach it.
  TestButton left(*m, -300, 0), right(*m, 200, 0), below(*m, -300, 150);
  m->onPadButton("dpright", true);  // the first press lights one
  ASSERT_EQ(m->input.pad_focus, &left.b);
  m->onPadButton("dpright", true);
  EXPECT_EQ(m->input.pad_focus, &right.b);
  m->onPadButton("dpdown", true);
  EXPECT_EQ(m->input.pad_focus, &below.b) << "nothing straight below: the nearest that way";
  // The upper left button has the same x as the lit one and so does not count as further left.
  m->onPadButton("dpleft", true);
  EXPECT_EQ(m->input.pad_focus, &below.b) << "nothing further left";
  m->onPadButton("a", true);
  EXPECT_EQ(below.clicks, 1);
  m->menus.disableBtn(below.b);
  m->onPadButton("a", true);
  EXPECT_EQ(below.clicks, 1) << "a disabled button cannot be pressed";
}

}  // namespace
}  // namespace wrendal::testing
