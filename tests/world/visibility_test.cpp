// What the world works out before a frame is drawn: which snakes are in view, and every snake's body
// spacing easing toward its wanted one.
#include <cmath>

#include "world_fixture.h"

namespace wrendal::test {
namespace {

struct Visibility : WorldFixture {
  Visibility() {
    w.bpx1 = 1000, w.bpx2 = 2000, w.bpy1 = 1000, w.bpy2 = 1500;
  }
  Snake& snakeAlong(double x, double y, int n) {
    return *w.newSnake(int(w.snakes.size()) + 1, x, y, 0, 0, line(n, x, y));
  }
};

TEST_F(Visibility, ASnakeIsInViewWhileOneOfItsShownPointsIsInTheBodyBox) {
  Snake& in = snakeAlong(1500, 1200, 5);
  Snake& tailIn = snakeAlong(1000 + 3 * 42 - 1, 1200, 5);  // only its tail reaches the box
  Snake& out = snakeAlong(900, 1200, 5);                   // the head is just beyond the left edge
  Snake& pushedIn = snakeAlong(900, 1600, 3);              // its newest point shown 101 further in
  pushedIn.pts.back()->fx = 101, pushedIn.pts.back()->fy = -101;
  out.iiv = true;  // whatever the last frame found
  w.updateVisibility();
  EXPECT_TRUE(in.iiv);
  EXPECT_TRUE(tailIn.iiv);
  EXPECT_FALSE(out.iiv);
  EXPECT_TRUE(pushedIn.iiv);
  // a broken place is never in view
  in.pts.clear();
  out.pts.back()->xx = std::nan("");
  w.updateVisibility();
  EXPECT_FALSE(in.iiv);
  EXPECT_FALSE(out.iiv);
}

TEST_F(Visibility, SpacingEasesAStepAFrameWithoutOvershootingInViewOrNot) {
  struct Case {
    double sep, wsep, after;
  };
  const Case cases[] = {{6.5, 6.501, 6.501}, {6.5, 7, 6.503}, {6.5, 6, 6.497}, {6.5, 6.5, 6.5}, {7, 6.999, 6.999}};
  for (bool inView : {true, false}) {
    for (const Case& c : cases) {
      Snake& o = snakeAlong(inView ? 1500 : 50000, 1200, 4);
      o.sep = c.sep, o.wsep = c.wsep;
      w.updateVisibility();
      ASSERT_EQ(o.iiv, inView);
      w.easeBodySpacing();
      EXPECT_DOUBLE_EQ(o.sep, c.after) << c.sep << " -> " << c.wsep << (inView ? " in view" : " out of view");
    }
  }
}

}  // namespace
}  // namespace wrendal::test
