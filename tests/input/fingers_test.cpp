// Arrow fades, glow and drawing; the boost button's opacity.
#include <cmath>

#include "input_fixture.h"

namespace wrendal::testing {
namespace {

// Checks what happens to arrows frame by frame: animateControls changes opacity, glow and the list
// itself, and drawFingers eases the drawn position and fills arrow_batch and arrow_add_batch.
// Tests make arrows by touch, set fields to known values and then run a counted number of frames.
// vfr scales the step of a frame, so rates double at 2. Only the first finger_count records are in
// use; the ones after them are spares kept for new arrows.
class Fingers : public InputTest {
 protected:
  Fingers() {
    play(2);
    m->input.twang = 0;
    m->vfr = 1;
  }
  // Runs only the animation step; a test that needs quads calls drawFingers itself.
  void frames(int n) {
    for (int i = 0; i < n; ++i) m->animateControls();
  }
  // The pivot (1, 42) is half way down the left edge of the 84 x 84 picture, so the arrow turns
  // about its tail.
  void giveArrowPicture() {
    auto tex = std::make_shared<gpu::Texture>(84, 84, std::vector<uint32_t>{}, false);
    m->input.arrow_stamp.setTexture(gpu::SubTexture(tex));
    m->input.arrow_stamp.pivotX = 1;
    m->input.arrow_stamp.pivotY = 42;
  }
};

TEST_F(Fingers, LiveArrowFadesInToPoint85) {
  down(1, 100, 100);
  Finger& f = *m->input.fingers[0];
  // At vfr 2 a frame takes off 0.04: 0.05 becomes 0.01, and the next step has to stop at 0 instead
  // of going below it.
  f.dead_fr = 0.05;
  m->vfr = 2;
  frames(1);
  EXPECT_DOUBLE_EQ(f.a, 0.06);
  EXPECT_DOUBLE_EQ(f.dead_fr, 0.01);
  frames(1);
  EXPECT_DOUBLE_EQ(f.dead_fr, 0);
  // At 0.06 a frame, 20 more frames would pass 1, so this shows the cap.
  frames(20);
  EXPECT_DOUBLE_EQ(f.a, 0.85);
}

TEST_F(Fingers, LiftedArrowsFadeOutTheNewestSlowest) {
  down(1, 100, 100);
  // Lifted before the second touch, because a second finger is ignored while an arrow is held.
  up(1, 100, 100);
  down(2, 200, 100);
  up(2, 200, 100);
  Finger* older = m->input.fingers[0].get();
  Finger* newest = m->input.fingers[1].get();
  ASSERT_EQ(m->input.cur_finger, newest);
  older->a = newest->a = 0.5;
  frames(1);
  EXPECT_DOUBLE_EQ(older->a, 0.44);
  EXPECT_DOUBLE_EQ(newest->a, 0.49);
  EXPECT_DOUBLE_EQ(older->dead_fr, 0.01);
  // The older arrow loses 0.06 a frame: 0.5 is down to 0.02 after eight frames and used up on the
  // ninth. The newest loses 0.01, so it still has 0.41 and needs the long run below.
  frames(8);  // the older one reaches 0 and goes; the newest takes its slot
  EXPECT_EQ(m->input.finger_count, 1);
  EXPECT_EQ(m->input.fingers[0].get(), newest);
  EXPECT_EQ(m->input.cur_finger, newest);
  frames(50);
  EXPECT_EQ(m->input.finger_count, 0);
  EXPECT_EQ(m->input.cur_finger, nullptr);

  // a new arrow reuses a spare record, starting clean
  down(3, 100, 100);
  EXPECT_EQ(m->input.finger_count, 1);
  EXPECT_EQ(m->input.fingers.size(), 2u);
  EXPECT_FALSE(m->input.fingers[0]->dead);
  EXPECT_EQ(m->input.fingers[0]->a, 0);
  EXPECT_EQ(m->input.fingers[0]->touch_id, 3);
}

TEST_F(Fingers, NewestArrowGlowsWhileTheSnakeBoosts) {
  own.fsp = 5;
  own.tsp = 6;
  down(1, 100, 100);
  Finger& f = *m->input.fingers[0];
  frames(10);
  EXPECT_TRUE(f.accel);
  // The glow rises by 0.02 a frame and falls by 0.03. After 70 frames it would be at 1.4, so it is
  // held at 1.
  EXPECT_NEAR(f.accel_a, 0.2, 1e-12);
  EXPECT_NEAR(f.accel_fr, 2.2, 1e-12);
  frames(60);
  EXPECT_EQ(f.accel_a, 1);
  own.tsp = 5;  // not above the threshold
  frames(1);
  EXPECT_FALSE(f.accel);
  EXPECT_NEAR(f.accel_a, 0.97, 1e-12);
  frames(40);
  EXPECT_EQ(f.accel_a, 0);
  double phase = f.accel_fr;
  frames(1);
  EXPECT_EQ(f.accel_fr, phase);  // the pulse stops once the glow is out
}

TEST_F(Fingers, BoostButtonOpacity) {
  m->vfr = 2;
  frames(1);
  // 0.3 is the resting opacity and 0.6 the held one. At vfr 2 a frame moves 0.1 towards the wanted
  // end and stops there.
  EXPECT_DOUBLE_EQ(m->input.boost_a, 0.3);
  down(1, sx(m->bsx), sy(m->bsy));
  frames(1);
  EXPECT_DOUBLE_EQ(m->input.boost_a, 0.4);
  frames(10);
  EXPECT_DOUBLE_EQ(m->input.boost_a, 0.6);
  EXPECT_FLOAT_EQ(m->boost_ii->alpha, 0.6f);
  up(1, sx(m->bsx), sy(m->bsy));
  frames(1);
  EXPECT_DOUBLE_EQ(m->input.boost_a, 0.5);
  frames(10);
  EXPECT_DOUBLE_EQ(m->input.boost_a, 0.3);
}

TEST_F(Fingers, DrawnArrowEasesTowardsTheFinger) {
  giveArrowPicture();
  down(1, 100, 100);
  Finger& f = *m->input.fingers[0];
  f.rx = f.xx - 30;  // 30 away: a fifth of the way
  f.ry = f.yy;
  m->drawFingers();
  EXPECT_DOUBLE_EQ(f.rx, f.xx - 24);
  // A fifth of 100 would be just 20: a long gap closes by a larger share, which leaves 40 here.
  f.rx = f.xx - 100;  // a jump of 100 moves 60
  m->drawFingers();
  EXPECT_DOUBLE_EQ(f.rx, f.xx - 40);
}

TEST_F(Fingers, ArrowsAreStampedWithTheSnakesTintAndGlow) {
  giveArrowPicture();
  own.arrow_color = 0x20C0FF;
  m->input.twang = 0;
  down(1, 100, 100);
  Finger& f = *m->input.fingers[0];
  // The drawn position is set equal to the wanted one, so easing does not shift the corners
  // checked below.
  f.xx = f.rx = 100;
  f.yy = f.ry = 0;
  f.a = 0.8;
  m->drawFingers();
  ASSERT_EQ(m->arrow_batch->numQuads(), 1u);
  EXPECT_EQ(m->arrow_add_batch->numQuads(), 0u);
  // pivot (1, 42) at scale 0.5 pointing right: the tail sits on the point
  const auto& v = m->arrow_batch->vertices();
  // The corner is the point less the scaled pivot: 100 - 0.5 * 1 = 99.5 and 0 - 0.5 * 42 = -21.
  // The far corner adds 84 * 0.5 = 42.
  EXPECT_FLOAT_EQ(v[0].x, 99.5f);
  EXPECT_FLOAT_EQ(v[0].y, -21);
  EXPECT_FLOAT_EQ(v[3].x, 99.5f + 42);
  EXPECT_EQ(v[0].rgba, gpu::packColor(0x20C0FF, 0.8f));

  f.accel_a = 1;
  f.accel_fr = 0;
  m->drawFingers();
  ASSERT_EQ(m->arrow_batch->numQuads(), 1u);
  ASSERT_EQ(m->arrow_add_batch->numQuads(), 1u);
  // At full glow and phase 0 the scale is 0.75 instead of 0.5, and a second quad with the same
  // tint goes into the additive batch.
  EXPECT_FLOAT_EQ(m->arrow_batch->vertices()[3].x, 100 - 0.75f + 84 * 0.75f);
  EXPECT_EQ(m->arrow_add_batch->vertices()[0].rgba, gpu::packColor(0x20C0FF, 0.8f));

  // lifted: flies off along the heading it had, turned to twang
  f.accel_a = 0;
  up(1, 100, 100);
  f.dead_fr = 0.5;
  // Changed after the lift: the flight stays on the x axis, the direction stored by up, and only
  // the picture turns.
  m->input.twang = 0.5;
  m->drawFingers();
  double d = std::pow(0.5, 2.5) * 260;
  const auto& w = m->arrow_batch->vertices();
  // d is about 45.96. The pivot, turned by 0.5 and scaled by 0.5, has an x of about -9.63, so the
  // corner lies near 155.59.
  float cx = float(100 + d) - 0.5f * (std::cos(0.5f) * 1 - std::sin(0.5f) * 42);
  EXPECT_NEAR(w[0].x, cx, 1e-3);
}

TEST_F(Fingers, ArrowsAreDroppedWithTheSnakeAndTheBatchesClearedOnce) {
  giveArrowPicture();
  down(1, 100, 100);
  // Ignored, as finger 1 still holds its arrow; that is why three touches make two arrows.
  down(2, 300, 100);
  up(1, 100, 100);
  down(3, 300, 300);
  ASSERT_EQ(m->input.finger_count, 2);
  m->drawFingers();
  EXPECT_EQ(m->arrow_batch->numQuads(), 2u);
  own.dead = true;
  m->drawFingers();
  EXPECT_EQ(m->input.finger_count, 0);
  EXPECT_EQ(m->input.cur_finger, nullptr);
  // The first draw after the death drops the arrows but leaves this flag set, which makes the next
  // draw clear the batches and then the flag.
  EXPECT_TRUE(m->input.had_fingers);
  m->drawFingers();
  EXPECT_EQ(m->arrow_batch->numQuads(), 0u);
  EXPECT_FALSE(m->input.had_fingers);
}

TEST_F(Fingers, NoPictureYetStillEasesButDrawsNothing) {
  m->input.arrow_stamp.texture = {};  // as on a build whose texture pass made no arrow
  down(1, 100, 100);
  Finger& f = *m->input.fingers[0];
  f.rx = f.xx - 100;
  m->drawFingers();
  // Easing does not depend on the picture: the gap shrinks from 100 to 40 just as it does with
  // one.
  EXPECT_DOUBLE_EQ(f.rx, f.xx - 40);
  EXPECT_EQ(m->arrow_batch->numQuads(), 0u);
}

}  // namespace
}  // namespace wrendal::testing
