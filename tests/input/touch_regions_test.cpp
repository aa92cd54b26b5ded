// Touch regions: hit areas from the buttons' pictures, hit order, and the touch operations.
#include <string>
#include <vector>

#include "input_fixture.h"

namespace wrendal::testing {
namespace {

// A button whose operations record what happens to it.
struct Probe {
  Button b;
  std::vector<std::string> log;
  bool inside_at_up = false;
  TouchRegion last;
};

class TouchRegions : public InputTest {
 protected:
  // An image button of w x h picture pixels at (x, y) from the screen centre, drawn at `scale`.
  Probe& imageButton(double x, double y, float w, float h, float scale = 1) {
    auto tex = std::make_shared<gpu::Texture>(int(w), int(h), std::vector<uint32_t>{}, false);
    auto img = std::make_unique<gpu::Image>(gpu::SubTexture(tex));
    img->setPosition(float(x), float(y));
    img->setScale(scale);
    return wire(m->login_layer->addChild(std::move(img)));
  }
  Probe& wire(gpu::DisplayObject* ii) {
    probes.push_back(std::make_unique<Probe>());
    Probe& p = *probes.back();
    p.b.ii = ii;
    p.b.touchDown = [&p] { p.log.push_back("down"); };
    p.b.touchMove = [&p](TouchRegion& r) {
      p.log.push_back(r.inside ? "move in" : "move out");
      p.last = r;
    };
    p.b.touchUp = [&p](TouchRegion& r) {
      p.log.push_back(r.inside ? "up in" : "up out");
      p.inside_at_up = r.inside;
      p.last = r;
    };
    m->input.buttons.push_back(&p.b);
    return p;
  }
  std::vector<std::unique_ptr<Probe>> probes;
};

TEST_F(TouchRegions, HitAreaIsThePictureBoundsGrownByThePadding) {
  struct Case {
    double x, y;
    bool hit, hit_padded;
  };
  // 100 x 40 at half scale, top-left at (-50, 20) from the centre: layout (350, 260)-(400, 280)
  const Case cases[] = {{350, 260, true, true},   {400, 280, true, true},  {375, 270, true, true},
                        {349.9, 270, false, true}, {375, 280.1, false, true}, {334, 244, false, true},
                        {333.9, 270, false, false}, {375, 296.1, false, false}};
  for (bool padded : {false, true}) {
    for (const auto& c : cases) {
      m->input.buttons.clear();
      m->input.touch_regions.clear();
      probes.clear();
      Probe& p = imageButton(-50, 20, 100, 40, 0.5f);
      p.b.touch_padding = padded ? 16 : 0;
      down(1, c.x, c.y);
      EXPECT_EQ(!p.log.empty(), padded ? c.hit_padded : c.hit) << c.x << "," << c.y << " padded " << padded;
    }
  }
}

TEST_F(TouchRegions, ContainerPictureUsesTheBoundsOfItsChildren) {
  // a text-button shape: a container holding a bar centred on its pivot at half scale
  auto holder = std::make_unique<gpu::Container>();
  holder->setPosition(100, 0);
  auto tex = std::make_shared<gpu::Texture>(80, 40, std::vector<uint32_t>{}, false);
  auto bar = std::make_unique<gpu::Image>(gpu::SubTexture(tex));
  bar->alignPivotCenter();
  bar->setScale(0.5f);
  bar->visible = false;  // hidden pictures still take touches
  holder->addChild(std::move(bar));
  Probe& p = wire(m->login_layer->addChild(std::move(holder)));
  m->input.refreshTouchRegions();
  ASSERT_EQ(m->input.touch_regions.size(), 1u);
  const TouchRect& r = m->input.touch_regions[0]->r;
  EXPECT_DOUBLE_EQ(r.x, 480);
  EXPECT_DOUBLE_EQ(r.y, 230);
  EXPECT_DOUBLE_EQ(r.w, 40);
  EXPECT_DOUBLE_EQ(r.h, 20);
  down(1, 480, 250);
  EXPECT_EQ(p.log, std::vector<std::string>{"down"});
}

TEST_F(TouchRegions, LastAddedRegionWinsAndDisabledButtonsTakeNoTouch) {
  Probe& under = imageButton(0, 0, 100, 100);
  Probe& over = imageButton(50, 50, 100, 100);
  down(1, 470, 300);  // in both
  up(1, 470, 300);
  EXPECT_TRUE(under.log.empty());
  EXPECT_EQ(over.log, (std::vector<std::string>{"down", "up in"}));

  over.b.disabled = true;
  m->input.clearTouchRegion(&over.b);
  down(2, 470, 300);
  EXPECT_EQ(under.log, std::vector<std::string>{"down"});
  EXPECT_EQ(m->input.touch_regions.size(), 1u);  // a disabled button gets no region back
}

TEST_F(TouchRegions, PressSlideOffSlideBackRelease) {
  Probe& p = imageButton(0, 0, 100, 100);
  host.setNow(5000);
  down(7, 410, 250);
  ASSERT_EQ(m->input.touch_regions.size(), 1u);
  TouchRegion& reg = *m->input.touch_regions[0];
  EXPECT_EQ(reg.id, 7);
  EXPECT_EQ(reg.start_tm, 5000);
  EXPECT_TRUE(reg.inside);
  move(7, 600, 250);
  EXPECT_FALSE(p.last.inside);
  EXPECT_EQ(p.last.vx, 0);
  move(7, 450, 260);
  EXPECT_EQ(p.last.vx, 190);  // previous position minus the one before
  EXPECT_EQ(p.last.lx, 600);
  EXPECT_EQ(p.last.xx, 450);
  up(7, 450, 260);
  EXPECT_EQ(p.log, (std::vector<std::string>{"down", "move out", "move in", "up in"}));
  EXPECT_TRUE(p.inside_at_up);
  EXPECT_FALSE(reg.inside);
  EXPECT_EQ(m->input.last_touch_mtm, 0);  // the button took the touch: no double-tap bookkeeping
}

TEST_F(TouchRegions, ReleaseOutsideIsNoClickAndReachesTheDoubleTapTest) {
  Probe& p = imageButton(0, 0, 100, 100);
  m->single_player = true;
  m->input.double_tap_accel = m->input.snake_wmd = true;
  down(1, 410, 250);
  up(1, 300, 100);
  EXPECT_EQ(p.log, (std::vector<std::string>{"down", "up out"}));
  EXPECT_FALSE(p.inside_at_up);
  EXPECT_FALSE(m->input.double_tap_accel);
  EXPECT_FALSE(m->input.snake_wmd);
}

TEST_F(TouchRegions, ButtonMayDisableItselfWhileItIsReleased) {
  Probe& p = imageButton(0, 0, 100, 100);
  p.b.touchUp = [&](TouchRegion& r) {
    p.log.push_back("up");
    p.b.disabled = true;
    m->input.clearTouchRegion(&p.b);  // drops the region the handler is working on
    r.vx = 1;
  };
  down(1, 410, 250);
  up(1, 410, 250);
  EXPECT_EQ(p.log, (std::vector<std::string>{"down", "up"}));
  EXPECT_TRUE(m->input.touch_regions.empty());
}

TEST_F(TouchRegions, AReusedTouchIdNeverReachesAnOldButton) {
  // the mouse is one finger with one id for all its clicks
  Probe& p = imageButton(0, 0, 100, 100);
  m->single_player = true;
  down(0, 410, 250);
  up(0, 410, 250);
  p.log.clear();
  m->input.double_tap_accel = m->input.snake_wmd = true;
  down(0, 200, 50);  // hits nothing
  move(0, 410, 250);
  up(0, 410, 250);   // lifts over the old button
  EXPECT_TRUE(p.log.empty());
  EXPECT_FALSE(m->input.snake_wmd);  // the release went on to the double-tap test
}

TEST_F(TouchRegions, SetReplacesTheRectangleClearRemovesEveryRegion) {
  Button b;
  EXPECT_TRUE(m->input.setTouchRegion(&b, TouchRect{0, 0, 10, 10}));
  auto first = m->input.touch_regions[0];
  first->id = 3;
  EXPECT_TRUE(m->input.setTouchRegion(&b, TouchRect{5, 5, 20, 20}));
  ASSERT_EQ(m->input.touch_regions.size(), 1u);
  EXPECT_EQ(m->input.touch_regions[0], first);
  EXPECT_EQ(first->r.w, 20);
  EXPECT_EQ(first->id, 3);
  Button other;
  m->input.setTouchRegion(&other, TouchRect{});
  auto second = std::make_shared<TouchRegion>();
  second->tgo = &b;
  m->input.touch_regions.push_back(second);
  m->input.clearTouchRegion(&b);
  ASSERT_EQ(m->input.touch_regions.size(), 1u);
  EXPECT_EQ(m->input.touch_regions[0]->tgo, &other);
}

}  // namespace
}  // namespace wrendal::testing
