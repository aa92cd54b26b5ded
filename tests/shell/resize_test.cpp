// A live resize lays the screen out as a start at the new size does; narrow screens scale the menu.
#include <gtest/gtest.h>

#include <vector>

#include "main_fixture.h"

namespace wrendal {
namespace {

// What a start at a size decides: the layout figures and where the menu's pictures are.
std::vector<double> layoutOf(Main& m) {
  std::vector<double> v = {m.force_game_scale, m.mww, m.mhh, m.mww2, m.mhh2, m.bsx, m.bsy, m.jsx, m.jsy, m.mmx,
                           m.mmy, m.menu_scale, m.menu_ww, m.menu_hh, double(m.bg_layer->numChildren())};
  for (Button* b : m.input.buttons) {
    TouchRect r = m.touchAreaOf(*b);
    v.insert(v.end(), {r.x, r.y, r.w, r.h});
  }
  for (gpu::DisplayObject* o : {static_cast<gpu::DisplayObject*>(m.menus.nick_input_mc),
                                static_cast<gpu::DisplayObject*>(m.logo_ii), static_cast<gpu::DisplayObject*>(m.lbg2_ii),
                                static_cast<gpu::DisplayObject*>(m.bg_ii),
                                static_cast<gpu::DisplayObject*>(m.joystick_ii)}) {
    TouchRect r = m.boundsInLayout(*o);
    v.insert(v.end(), {r.x, r.y, r.w, r.h});
  }
  return v;
}

TEST(Resize, EverySizeChangeLaysOutAsAFreshStart) {
  struct Case {
    int w, h;
  };
  // wider, taller, portrait (menu scaled), and back to landscape
  const Case cases[] = {{1920, 1080}, {1024, 768}, {720, 1280}, {1600, 900}};
  testing::HeadlessGame live(1280, 720);
  live.createRoot();
  for (const Case& c : cases) {
    live.host.setWindowSize(c.w, c.h);
    testing::HeadlessGame fresh(c.w, c.h);
    fresh.createRoot();
    std::vector<double> got = layoutOf(*live.main), want = layoutOf(*fresh.main);
    ASSERT_EQ(got.size(), want.size());
    // Headless the screen's shape is the window's: across 3:2 the menu pictures drawn for the old
    // shape are shown at the new shape's size, off by their whole-pixel rounding at most.
    const double tol = double(c.w) / c.h < 1.5 ? 0.25 : 1e-3;
    for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], want[i], tol) << c.w << "x" << c.h << " #" << i;
  }
}

TEST(Resize, OnlyScreensNarrowerThanFourToThreeScaleTheMenu) {
  struct Case {
    int w, h;
    double scale;
  };
  const Case cases[] = {{1280, 720, 1}, {2048, 1536, 1}, {1000, 800, 600.0 / 640}, {720, 1280, 270.0 / 640}};
  for (const Case& c : cases) {
    testing::HeadlessGame g(c.w, c.h);
    g.createRoot();
    Main& m = *g.main;
    EXPECT_NEAR(m.menu_scale, c.scale, 1e-9) << c.w << "x" << c.h;
    EXPECT_FLOAT_EQ(m.login_layer->scaleX, float(c.scale));
    EXPECT_FLOAT_EQ(m.settings_layer->scaleX, float(c.scale));
    if (c.scale == 1) {
      EXPECT_EQ(m.menu_ww, m.mww);
      EXPECT_EQ(m.menu_hh, m.mhh);
    } else {
      EXPECT_EQ(m.menu_ww, 640);
      EXPECT_NEAR(m.menu_hh, m.mhh / c.scale, 1e-9);
    }
  }
}

}  // namespace
}  // namespace wrendal
