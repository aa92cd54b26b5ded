// The camera: zoom, the view ring, the background offset and the boxes.
#include <cmath>

#include "world_fixture.h"

namespace wrendal::test {
namespace {

struct Camera : WorldFixture {
  SnakeRef own;
  Camera() {
    own = w.newSnake(1, 1000, 1000, 0, 0, line(10, 1000, 1000));
    w.snake = own;
    m.mww2 = 400;
    m.mhh2 = 240;
  }
};

TEST_F(Camera, FirstUpdateJumpsThenZoomCreeps) {
  struct Case { int sct; double zoom; };
  for (Case c : {Case{2, 0.7}, Case{20, 0.7}, Case{56, 0.525}}) {
    w.gsc = 1.01;
    own->sct = c.sct;
    m.updateCamera();
    EXPECT_DOUBLE_EQ(w.gsc, c.zoom) << c.sct;
  }
  w.gsc = 1.01;
  own->sct = 20;
  m.updateCamera();
  own->sct = 56;
  int frames = 0;
  do {
    m.updateCamera();
    ++frames;
  } while (w.gsc != w.dgsc && frames < 2000);
  EXPECT_NEAR(frames, 875, 1);
}

TEST_F(Camera, BoxesAreInclusive) {
  w.gsc = 0.5;
  own->sct = 100000;  // wanted zoom barely above 0.35: the box follows the current zoom
  m.updateCamera();
  double hx = m.mww2 / w.gsc;
  EXPECT_DOUBLE_EQ(w.fpx1, w.view_xx - (hx + 24));
  EXPECT_DOUBLE_EQ(w.spx2, w.view_xx + hx + 1500);
  EXPECT_TRUE(w.inFoodBox(w.fpx1, w.fpy2));
  EXPECT_FALSE(w.inFoodBox(w.fpx1 - 1e-9, w.fpy2));
}

TEST_F(Camera, FoodBatchShowsWhileItsCellTouchesTheBox) {
  m.updateCamera();
  gpu::Container layer;
  m.food_layer = &layer;
  Food* f = w.addFoodInCell(1000, 1000, 10, false, 0);
  f->fr = 1;
  m.joinFoodBatch(*f);
  FoodBatch& b = *f->food_batch;
  m.updateCamera();
  EXPECT_TRUE(b.shown);
  EXPECT_TRUE(b.batch->visible);
  // a cell whose edge lies exactly on the box edge still shows
  Food* g = w.addFoodInCell(w.fpx2 + 1, 1000, 10, false, 0);
  g->fr = 1;
  m.joinFoodBatch(*g);
  FoodBatch& e = *g->food_batch;
  own->xx += e.xx - w.fpx2;  // move the view so that fpx2 == the cell's left edge
  m.updateCamera();
  EXPECT_DOUBLE_EQ(w.fpx2, e.xx);
  EXPECT_TRUE(e.shown);
  own->xx -= 1;
  m.updateCamera();
  EXPECT_FALSE(e.shown);
  EXPECT_FALSE(e.batch->visible);
}

TEST_F(Camera, BackgroundOffsetStaysWithinHalfATile) {
  m.updateCamera();  // the first view jump (from 0 to the head) lands inside too
  ASSERT_LE(std::fabs(w.bgx), 256);
  for (int i = 0; i < 400; ++i) {
    own->xx += 37.3;
    own->yy -= 91.7;
    m.updateCamera();
    ASSERT_LE(std::fabs(w.bgx), 256);
    ASSERT_LE(std::fabs(w.bgy), 256);
  }
}

TEST_F(Camera, RingGlidesTheViewOverAJump) {
  m.updateCamera();
  double ovx = own->xx + own->fx, ovy = own->yy + own->fy;
  own->xx += 100;  // a head correction from the server
  w.followOwnHead(ovx, ovy);
  EXPECT_EQ(w.fvtg, World::vfc);
  m.updateCamera();
  EXPECT_NEAR(w.view_xx, ovx, 1e-9);  // the first update still shows the old place
  for (int i = 0; i < 61; ++i) m.updateCamera();
  EXPECT_EQ(w.fvtg, 0);
  EXPECT_NEAR(w.view_xx, own->xx, 1e-9);
}

TEST_F(Camera, SkinChooserPreviewSitsLeft) {
  m.choosing_skin = true;
  m.updateCamera();
  EXPECT_DOUBLE_EQ(w.view_xx, own->xx - 104);
  EXPECT_EQ(w.gsc, 1);
}

}  // namespace
}  // namespace wrendal::test
