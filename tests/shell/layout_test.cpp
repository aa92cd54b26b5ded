#include <gtest/gtest.h>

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

TEST(Layout, BackgroundTilesCoverTheScreenAtTheFarthestZoom) {
  testing::HeadlessGame g(2048, 1536);
  g.createRoot();
  Main& m = *g.main;
  ASSERT_EQ(m.bg_tiles.size(), 20u);  // 5 columns x 4 rows
  float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
  for (auto* t : m.bg_tiles) {
    minX = std::min(minX, t->x);
    maxX = std::max(maxX, t->x + 512);
    minY = std::min(minY, t->y);
    maxY = std::max(maxY, t->y + 512);
  }
  EXPECT_FLOAT_EQ(minX, -1280);
  EXPECT_FLOAT_EQ(maxX, 1280);
  EXPECT_FLOAT_EQ(minY, -1024);
  EXPECT_FLOAT_EQ(maxY, 1024);
  // assigned column by column: the second tile is the first column's second row
  EXPECT_FLOAT_EQ(m.bg_tiles[1]->x, -1280);
  EXPECT_FLOAT_EQ(m.bg_tiles[1]->y, -512);
  EXPECT_TRUE(m.bg_layer->flattened);

  // a second resize reuses the tiles
  gpu::Image* first = m.bg_tiles[0];
  m.resize();
  EXPECT_EQ(m.bg_tiles.size(), 20u);
  EXPECT_EQ(m.bg_tiles[0], first);
  EXPECT_EQ(m.bg_layer->numChildren(), 20u);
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
  EXPECT_TRUE(m.bg_tiles.empty());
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
