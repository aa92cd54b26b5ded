// Food growing into cell batches, batches rebuilt and freed, eaten pellets and prey.
#include <cmath>

#include "world_fixture.h"

namespace wrendal::test {
namespace {

struct Pellets : WorldFixture {
  std::shared_ptr<gpu::Texture> tex = std::make_shared<gpu::Texture>(8, 8, std::vector<uint32_t>(64, 0xFFFFFFFF), false);
  gpu::Image foodImg{gpu::SubTexture(tex)};
  gpu::Container layer;
  gpu::QuadBatch moving;

  Pellets() {
    for (auto& c : w.pellet_pictures) c.food[0].ii = &foodImg;
    m.food_layer = &layer;
    m.moving_food_batch = &moving;
    // a food box around the origin cells
    w.fpx1 = w.fpy1 = -1000;
    w.fpx2 = w.fpy2 = 5000;
  }
  void frames(int n, double vfr) {
    for (int i = 0; i < n; ++i) {
      m.vfr = vfr;
      m.vfrb = 1;
      m.updatePreys();
      m.updateFoods();
      m.upkeepFoodBatches();
    }
  }
  Food* food(double x, double y, bool fast = false) { return w.addFoodInCell(x, y, 10, fast, 3); }
  void eat(Food* f, const SnakeRef& by) {
    f->eaten = true;
    f->eaten_by = by;
    f->eaten_fr = 0;
    w.detachFood(*f);
  }
};

TEST_F(Pellets, FastFoodJoinsItsCellBatchAfter75Units) {
  Food* f = food(100, 100, true);
  frames(15, 75.0 / 16);  // exact binary steps: fr = 15/16
  EXPECT_EQ(f->food_batch, nullptr);
  EXPECT_EQ(moving.numQuads(), 1u);  // still growing: drawn in the moving batch
  EXPECT_TRUE(w.has_moving_food);
  frames(1, 75.0 / 16);
  EXPECT_EQ(f->fr, 1);
  ASSERT_NE(f->food_batch, nullptr);
  EXPECT_EQ(f->food_batch->count, 1);
  EXPECT_EQ(f->food_batch->batch->numQuads(), 1u);
  EXPECT_EQ(f->food_batch->batch->parent, &layer);
  EXPECT_EQ(f->food_batch->xx, 0);
  EXPECT_EQ(f->food_batch->xx2, 480);
  EXPECT_EQ(moving.numQuads(), 0u);
  EXPECT_FALSE(w.has_moving_food);
}

TEST_F(Pellets, TwoPelletsEatenInOneFrameRebuildTheBatchOnce) {
  auto eater = w.newSnake(1, 200, 200, 0, 0);
  Food* a = food(10, 10);
  Food* b = food(20, 20);
  Food* c = food(30, 30);
  frames(1, 150);
  FoodBatch* fb = c->food_batch;
  ASSERT_NE(fb, nullptr);
  EXPECT_EQ(a->food_batch, fb);
  EXPECT_EQ(fb->batch->numQuads(), 3u);
  eat(a, eater);
  eat(b, eater);
  EXPECT_EQ(fb->count, 1);
  EXPECT_TRUE(fb->regenerating);
  EXPECT_EQ(fb->batch->numQuads(), 3u);  // nothing rebuilt until the drawing
  m.upkeepFoodBatches();
  EXPECT_FALSE(fb->regenerating);
  EXPECT_EQ(fb->batch->numQuads(), 1u);
  EXPECT_TRUE(fb->used);
  EXPECT_EQ(w.food_batches.size(), 1u);
}

TEST_F(Pellets, EmptiedBatchIsFreedAndReusedForTheNextCell) {
  auto eater = w.newSnake(1, 0, 0, 0, 0);
  Food* a = food(10, 10);         // cell (0, 0)
  Food* b = food(1000, 10);       // cell (2, 0)
  frames(1, 150);
  ASSERT_EQ(w.food_batches.size(), 2u);
  FoodBatch* fa = a->food_batch;
  EXPECT_NE(fa, b->food_batch);
  fa->shown = true;
  fa->batch->visible = true;
  eat(a, eater);
  m.upkeepFoodBatches();
  EXPECT_FALSE(fa->used);
  EXPECT_FALSE(fa->shown);
  EXPECT_FALSE(fa->batch->visible);
  Food* c = food(2000, 2000);     // a new cell takes the free batch
  frames(1, 150);
  EXPECT_EQ(c->food_batch, fa);
  EXPECT_EQ(fa->sx, 4);
  EXPECT_EQ(fa->xx, 1920);
  EXPECT_EQ(fa->batch->x, 1920);
  EXPECT_EQ(w.food_batches.size(), 2u);
}

TEST_F(Pellets, EatenPelletWithoutEaterIsRemovedAtOnce) {
  Food* f = food(10, 10);
  f->eaten = true;  // the eater's id was unknown
  frames(1, 1);
  EXPECT_EQ(w.totalFoods, -1);
}

TEST_F(Pellets, EatenPelletSlidesIntoTheMouthOutOfSightToo) {
  auto eater = w.newSnake(1, 100, 0, 0, 0);
  Food* f = food(0, 0);
  frames(1, 150);
  eat(f, eater);
  w.fpx1 = w.fpy1 = 10000;  // the box is elsewhere: nothing is drawn
  w.fpx2 = w.fpy2 = 20000;
  frames(1, 20.5);
  EXPECT_EQ(w.totalFoods, 0);
  EXPECT_NEAR(f->eaten_fr, 0.5, 1e-12);
  EXPECT_NEAR(f->rad, 1 - 0.125, 1e-12);
  // halfway, k = 0.25: a quarter of the way towards 43 − 6 = 37... scaled by 1 − k ahead of the head
  double reach = (43 - 24 * 0.25) * 0.75;
  EXPECT_NEAR(f->rx, 0.25 * (100 + reach), 1e-9);
  EXPECT_EQ(moving.numQuads(), 0u);
  frames(1, 20.5);
  EXPECT_EQ(w.totalFoods, -1);
}

TEST_F(Pellets, PreyFadesInSwimsAndIsEaten) {
  Prey* p = w.newPrey(1, 0, 0, 5, 2, 0, 0, 0, 4);
  frames(1, 75);
  EXPECT_NEAR(p->fr, 0.5, 1e-12);
  EXPECT_NEAR(p->xx, 75, 1e-9);
  double r0 = 0.5 * (1 - std::cos(rules::pi1 * 0.5));
  EXPECT_NEAR(p->rad, r0 + (0.5 * (1 - std::cos(rules::pi1 * r0)) - r0) * 0.66, 1e-12);
  auto eater = w.newSnake(1, 100, 0, 0, 0);
  p->eaten = true;
  p->eaten_by = eater;
  p->fr = 0.2;  // removed when eaten_fr reaches 1, whatever its fade
  frames(1, 40);
  EXPECT_EQ(w.preys_cm1, 0);
  frames(1, 1);
  EXPECT_EQ(w.preys_cm1, -1);
}

}  // namespace
}  // namespace wrendal::test
