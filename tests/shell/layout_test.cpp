#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "main_fixture.h"

namespace wrendal {
namespace {

TEST(Layout, TabletStageMatchesTheWorkedFigures) {
  testing::HeadlessGame g(2048, 1536);
  g.createRoot();
  Main& m = *g.main;
  EXPECT_DOUBLE_EQ(m.force_game_scale, 0.3125);
  EXPECT_EQ(m.mww, 640);
  EXPECT_EQ(m.mhh, 480);
  EXPECT_EQ(m.mww2, 320);
  EXPECT_EQ(m.mhh2, 240);
  EXPECT_EQ(m.bsx, 200);
  EXPECT_EQ(m.bsy, 120);
  EXPECT_EQ(m.jsx, -230);
  EXPECT_EQ(m.jsy, 150);
  EXPECT_EQ(m.mmx, 224);
  EXPECT_EQ(m.mmy, 144);
  EXPECT_FLOAT_EQ(m.starfield->scaleX, 3.2f);
  EXPECT_FLOAT_EQ(m.all_layer->x, 320);
  EXPECT_FLOAT_EQ(m.boost_ii->x, 200);

  m.flipped_controls = true;
  m.repositionControls();
  EXPECT_EQ(m.bsx, -200);
  EXPECT_EQ(m.bsy, 120);
  EXPECT_EQ(m.jsx, 230);
  EXPECT_EQ(m.jsy, 150);
  EXPECT_EQ(m.mmx, -318);
  EXPECT_EQ(m.mmy, 116);
  EXPECT_FLOAT_EQ(m.minimap_ii->x, -318);
  EXPECT_FLOAT_EQ(m.joystick_ii->x, 230);
}

TEST(Layout, WidescreenRoundsUp) {
  testing::HeadlessGame g(1280, 720);
  g.createRoot();
  Main& m = *g.main;
  EXPECT_NEAR(m.force_game_scale, 0.6667, 1e-4);
  EXPECT_NEAR(m.ww, 853.33, 0.01);
  EXPECT_EQ(m.mww, 854);
  EXPECT_EQ(m.mww2, 427);
}

TEST(Layout, BackgroundCoversTheViewAtEveryZoomAndScroll) {
  // One quad of the repeating tile, whatever the screen's shape, the zoom and the scroll (which the
  // camera keeps within half a tile); the tile keeps its size and shape and its corner on the
  // layer's origin, so the floor scrolls with the world as the grid of tiles did.
  struct Case {
    int w, h;
  };
  for (const Case& c : {Case{2048, 1536}, Case{1280, 720}, Case{720, 1280}}) {
    testing::HeadlessGame g(c.w, c.h);
    g.createRoot();
    Main& m = *g.main;
    ASSERT_NE(m.bg_ii, nullptr);
    ASSERT_TRUE(m.bg_tile_texture);
    EXPECT_TRUE(m.bg_tile_texture->repeat());
    EXPECT_EQ(m.bg_tile_texture->width(), 512);
    EXPECT_EQ(m.bg_tile_texture->height(), 512);
    EXPECT_TRUE(m.bg_ii->opaque);
    for (double zoom : {1.01, 0.7, 0.35}) {
      m.world_.gsc = zoom;
      m.grsz();
      for (double scroll : {0.0, 256.0, -256.0}) {
        m.bg_layer->setPosition(float(scroll), float(-scroll));
        const gpu::Image& bg = *m.bg_ii;
        EXPECT_EQ(bg.scaleX, bg.scaleY) << "stretched";
        // the quad in the holder's units (the screen centre is the origin), then in layout units
        const double x0 = (m.bg_layer->x + bg.x) * zoom, y0 = (m.bg_layer->y + bg.y) * zoom;
        const double x1 = x0 + bg.width() * zoom, y1 = y0 + bg.height() * zoom;
        const std::string at = std::to_string(c.w) + "x" + std::to_string(c.h) + " zoom " + std::to_string(zoom) +
                               " scroll " + std::to_string(scroll);
        EXPECT_LE(x0, -m.mww2) << at;
        EXPECT_GE(x1, m.mww2) << at;
        EXPECT_LE(y0, -m.mhh2) << at;
        EXPECT_GE(y1, m.mhh2) << at;
        // the layer's origin shows the tile's first texel
        const double u = bg.texture.x - bg.x / bg.scaleX, v = bg.texture.y - bg.y / bg.scaleY;
        EXPECT_NEAR(std::remainder(u, 512.0), 0, 1e-2) << at;
        EXPECT_NEAR(std::remainder(v, 512.0), 0, 1e-2) << at;
      }
    }
    // a second resize keeps the one quad
    gpu::Image* first = m.bg_ii;
    m.resize();
    EXPECT_EQ(m.bg_ii, first);
    EXPECT_EQ(m.bg_layer->numChildren(), 1u);
  }
}

TEST(Layout, MenuPictureCoversTheMenuUnstretched) {
  // However the window is shaped, the menu picture is scaled evenly and covers the menu's area.
  struct Case {
    int w, h;
  };
  for (const Case& c : {Case{1280, 720}, Case{2048, 1536}, Case{720, 1280}, Case{2560, 1080}}) {
    testing::HeadlessGame g(c.w, c.h);
    g.createRoot();
    Main& m = *g.main;
    const gpu::Image& pic = *m.lbg2_ii;
    ASSERT_TRUE(pic.texture.valid());
    EXPECT_TRUE(pic.opaque);
    EXPECT_EQ(pic.scaleX, pic.scaleY) << c.w << "x" << c.h;
    EXPECT_LE(pic.x, -m.menu_ww / 2) << c.w << "x" << c.h;
    EXPECT_GE(pic.x + pic.width(), m.menu_ww / 2) << c.w << "x" << c.h;
    EXPECT_LE(pic.y, -m.menu_hh / 2) << c.w << "x" << c.h;
    EXPECT_GE(pic.y + pic.height(), m.menu_hh / 2) << c.w << "x" << c.h;
  }
}

TEST(Layout, PicturesDrawnAsOpaqueHaveNoTransparentTexel) {
  // The renderer trusts the flag: what is under such a picture is skipped, and it is drawn without
  // blending. The floor tile is its sheet region's first 512 x 512 texels.
  testing::HeadlessGame g(1280, 720);
  g.createRoot();
  Main& m = *g.main;
  auto opaqueRegion = [](const gpu::SubTexture& r) {
    const gpu::Texture& t = *r.texture;
    if (!t.pixelsResident()) return false;
    for (int y = int(r.y); y < int(r.y + r.h); ++y)
      for (int x = int(r.x); x < int(r.x + r.w); ++x)
        if (t.pixels()[size_t(y) * size_t(t.width()) + size_t(x)] >> 24 != 0xFF) return false;
    return true;
  };
  ASSERT_TRUE(m.lbg2_ii->opaque);
  EXPECT_TRUE(opaqueRegion(m.lbg2_ii->texture)) << "menu picture";
  for (gpu::Image* panel : {m.menus.sbg_ii, m.menus.pobg_ii}) {
    ASSERT_TRUE(panel->opaque) << panel->name;
    EXPECT_TRUE(opaqueRegion(panel->texture)) << panel->name;
  }
  const gpu::Texture& tile = *m.bg_tile_texture;
  ASSERT_TRUE(tile.pixelsResident());
  EXPECT_TRUE(opaqueRegion(gpu::SubTexture(m.bg_tile_texture)));
  const gpu::Texture& sheet = *m.bg_texture.texture;
  for (int y = 0; y < 512; y += 37)
    for (int x = 0; x < 512; x += 41)
      ASSERT_EQ(tile.pixels()[size_t(y) * 512 + size_t(x)],
                sheet.pixels()[(size_t(m.bg_texture.y) + size_t(y)) * size_t(sheet.width()) + size_t(m.bg_texture.x) + size_t(x)]);
}

TEST(Layout, ResizeBeforeTheGameIsBuiltLeavesGamePartsAlone) {
  testing::HeadlessGame g(2048, 1536);
  Main& m = *g.main;
  // the layer tree without the closing steps of rootCreated
  m.starfield = g.scene.root();
  g.scene.onRootCreated = nullptr;
  g.scene.createRoot();
  m.starfield = g.scene.root();
  m.buildLayers();
  m.resize();
  EXPECT_EQ(m.mww2, 320);
  EXPECT_EQ(m.bg_ii, nullptr);
  EXPECT_EQ(m.bsx, 0);
  EXPECT_FLOAT_EQ(m.all_layer->x, 0);
}

TEST(Layout, LayerTreeOrder) {
  testing::HeadlessGame g(1280, 720);
  g.createRoot();
  Main& m = *g.main;
  auto names = [](gpu::Container* c) {
    std::vector<std::string> out;
    for (size_t i = 0; i < c->numChildren(); ++i) out.push_back(c->childAt(i)->name);
    return out;
  };
  std::vector<std::string> all = names(m.all_layer);
  std::vector<std::string> want = {"gameholder_layer",    "stats_layer", "login_layer",
                                   "skin_layer",          "settings_layer", "select_server_layer",
                                   "play_offline_layer",  "arrow_batch",    "arrow_add_batch"};
  ASSERT_GE(all.size(), want.size());
  EXPECT_EQ(std::vector<std::string>(all.begin(), all.begin() + long(want.size())), want);
  EXPECT_EQ(names(m.game_layer), (std::vector<std::string>{"food_layer", "moving_food_batch", "snake_batch",
                                                           "snake_skin_batch_1", "snake_skin_batch_2",
                                                           "snake_skin_batch_3", "snake_add_batch"}));
  EXPECT_FALSE(m.skin_layer->visible);
  EXPECT_FALSE(m.minimap_ii->visible);
  EXPECT_TRUE(m.snake_add_batch->additive);
}

TEST(Layout, SquarishScreensGetSmallerMenuPictures) {
  struct Case {
    int w, h;
    bool squarish;
  } cases[] = {{1500, 1000, false}, {1499, 1000, true}, {1280, 720, false}, {2048, 1536, true}};
  for (auto& c : cases) {
    testing::HeadlessGame g(c.w, c.h);
    g.createRoot();
    EXPECT_EQ(g.main->squarish_screen, c.squarish) << c.w << "x" << c.h;
  }
}

}  // namespace
}  // namespace wrendal
