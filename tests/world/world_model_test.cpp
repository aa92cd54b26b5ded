// Entities, pools and tables of the world model.
#include <cmath>

#include "world/easing.h"
#include "world_fixture.h"

namespace wrendal::test {
namespace {

using World = WorldFixture;

TEST_F(World, SetMscpsRebuildsOnlyOnChange) {
  w.setGrowthSteps(411);
  ASSERT_EQ(w.fmlts.size(), 411u + 2049);
  w.fmlts[5] = 123;
  w.setGrowthSteps(411);  // same value: nothing happens
  EXPECT_EQ(w.fmlts[5], 123);
  w.setGrowthSteps(300);
  EXPECT_EQ(w.fpsls.size(), 300u + 2049);
  EXPECT_EQ(w.lengthScore(2, 0) >= 0, true);
  w.setGrowthSteps(411);
  EXPECT_EQ(w.lengthScore(2, 0), 10);
}

TEST_F(World, LookupTables) {
  EXPECT_DOUBLE_EQ(w.angx[0], 1);
  EXPECT_NEAR(w.angy[16384], 1, 1e-12);
  EXPECT_NEAR(w.angx4[32768], -4, 1e-12);
  for (auto* t : {w.lfas.data(), w.rfas.data(), w.afas.data(), w.hfas.data(), w.vfas.data()}) EXPECT_DOUBLE_EQ(t[0], 1);
  EXPECT_NEAR(w.lfas[127], 0, 1e-15);
  EXPECT_NEAR(w.vfas[61], 0, 1e-15);
  EXPECT_NEAR(w.etm_mults[2], 0.993 * 0.993, 1e-15);
  EXPECT_NEAR(w.at2lt[128 * 256 + 255], 0, 1e-12);          // straight right
  EXPECT_NEAR(w.dist16t[0], std::sqrt(0.5 / 256), 1e-12);
  EXPECT_NEAR(w.dist16t[size_t(16 * 256 + 48)], std::sqrt((48.5 * 48.5 + 16.5 * 16.5) / 256), 1e-12);
}

TEST_F(World, EasingRingSumsCorrectionsAndDrains) {
  std::array<double, 42> ring{};
  int p = 0, g = 0;
  double c = 0;
  addEasing(ring, p, w.rfas, 10);
  drainEasing(ring, p, g, c, 1);  // g was 0: the ring goes idle first
  EXPECT_EQ(g, -1);
  p = 0;
  ring.fill(0);
  addEasing(ring, p, w.rfas, 10);
  g = 42;
  drainEasing(ring, p, g, c, 5);  // five ticks: reads the fifth slot
  EXPECT_EQ(g, 37);
  EXPECT_EQ(p, 5);
  EXPECT_DOUBLE_EQ(c, -10 * w.rfas[4]);
  addEasing(ring, p, w.rfas, 4);  // second correction before the first drained: slot-wise sum
  g = 42;
  EXPECT_DOUBLE_EQ(ring[5], -10 * w.rfas[5] - 4 * w.rfas[0]);
  EXPECT_DOUBLE_EQ(ring[10], -10 * w.rfas[10] - 4 * w.rfas[5]);
  drainEasing(ring, p, g, c, 0);  // no whole tick: nothing moves
  EXPECT_EQ(g, 42);
  EXPECT_EQ(p, 5);
  for (int i = 0; i < 42; ++i) drainEasing(ring, p, g, c, 1);
  EXPECT_EQ(g, 0);
  EXPECT_NEAR(c, 0, 1e-12);
  drainEasing(ring, p, g, c, 1);
  EXPECT_EQ(g, -1);
  for (double v : ring) EXPECT_EQ(v, 0);
}

TEST_F(World, PointPoolIsLastInFirstOut) {
  EXPECT_EQ(w.points_dp.get(), nullptr);
  auto a = std::make_unique<SnakePoint>();
  auto b = std::make_unique<SnakePoint>();
  SnakePoint *ra = a.get(), *rb = b.get();
  w.points_dp.add(std::move(a));
  w.points_dp.add(std::move(b));
  EXPECT_EQ(w.points_dp.get().get(), rb);  // released at once; only identity matters here
  auto back = w.points_dp.get();
  EXPECT_EQ(back.get(), ra);
  EXPECT_EQ(w.points_dp.len, 2);
  EXPECT_EQ(w.points_dp.end_pos, 0);
  w.points_dp.add(std::move(back));
  EXPECT_EQ(w.points_dp.len, 2);  // slots are reused, never shrunk
  auto p = w.takePoint(5, 6);     // comes from the pool, fully reset
  EXPECT_EQ(p.get(), ra);
  EXPECT_EQ(p->xx, 5);
  EXPECT_FALSE(p->dying);
}

TEST_F(World, CorrectionsSurviveTheirListsGrowingAndStayWithARecycledPoint) {
  auto o = w.newSnake(1, 0, 0, 0, 0, line(2, 0, 0));
  SnakePoint& p = *o->pts[0];
  for (int k = 0; k < 40; ++k) addPointCorrection(*o, p, k, -k, 1 + k % 2);
  ASSERT_EQ(p.eiu, 40);
  double sum = 0;
  for (int k = 0; k < 40; ++k) {
    EXPECT_EQ(p.exs[k], k);
    EXPECT_EQ(p.eys[k], -k);
    EXPECT_EQ(p.efs[k], 0);
    EXPECT_EQ(p.ems[k], 1 + k % 2);
    sum += k;
  }
  EXPECT_EQ(p.fx, sum);
  const double* lists = p.exs;
  auto gone = std::move(o->pts[0]);
  o->pts.erase(o->pts.begin());
  w.points_dp.add(std::move(gone));
  auto again = w.takePoint(1, 2);
  EXPECT_EQ(again->eiu, 0);
  addPointCorrection(*o, *again, 3, 4, 2);
  EXPECT_EQ(again->exs, lists);  // the same lists, no new ones
  EXPECT_EQ(again->exs[0], 3);
}

TEST_F(World, PointsMadeInARowLieSideBySide) {
  // the frame's walk along a body reads memory in order only if its points are neighbours
  std::vector<std::unique_ptr<SnakePoint>> made;
  for (int k = 0; k < 2000; ++k) made.push_back(std::make_unique<SnakePoint>());
  int neighbours = 0;
  for (size_t k = 1; k < made.size(); ++k)
    neighbours += reinterpret_cast<uintptr_t>(made[k].get()) - reinterpret_cast<uintptr_t>(made[k - 1].get()) ==
                  sizeof(SnakePoint);
  EXPECT_GT(neighbours, 1900);  // a few jumps: holes left by others, the ends of chunks
  for (auto& p : made) EXPECT_EQ(reinterpret_cast<uintptr_t>(p.get()) % alignof(SnakePoint), 0u);
}

TEST_F(World, NewSnakeSkinRules) {
  struct Case { int given, kept; size_t pattern; };
  for (Case c : {Case{50, 2, 1}, Case{42, 42, 32}, Case{43, 43, 1}, Case{44, 4, 1}, Case{9, 9, 20}, Case{-3, 5, 1}}) {
    auto o = w.newSnake(7, 100, 200, c.given, 0.5);
    EXPECT_EQ(o->rcv, c.kept) << c.given;
    EXPECT_EQ(o->rbcs.size(), c.pattern) << c.given;
    EXPECT_EQ(o->cv, o->rbcs[0]);
    EXPECT_GE(o->rr, WorldState::rrs[size_t(o->cv)]);
    EXPECT_LE(o->rr, std::min(255, WorldState::rrs[size_t(o->cv)] + 19));
    EXPECT_EQ(o->cs, o->rr * 65536 + o->gg * 256 + o->bb);
  }
  EXPECT_EQ(w.rbcs_pre[100], std::vector<int>{1});
  EXPECT_EQ(w.snakes.size(), 6u);
  EXPECT_EQ(w.os.size(), 1u);  // the same id: the newest snake holds the key
  EXPECT_EQ(w.os[7], w.snakes.front());
}

TEST_F(World, NewSnakeAdoptsPointsAndCountsADyingTail) {
  auto pts = line(5, 500, 500);
  pts[0]->dying = true;
  SnakePoint* newest = pts.back().get();
  auto o = w.newSnake(3, 500, 500, 1, 0, std::move(pts));
  EXPECT_EQ(o->sct, 4);
  EXPECT_EQ(o->lnp, newest);
  EXPECT_EQ(o->pts.size(), 5u);
  EXPECT_DOUBLE_EQ(o->tl, 4);
  EXPECT_NEAR(o->ltipx, 500 + 14.5, 1e-12);
  EXPECT_TRUE(o->hlt);
  EXPECT_EQ(w.newSnake(4, 0, 0, 1, 0)->sct, 0);
}

TEST_F(World, ArrowColourFromPalette) {
  struct Case { int skin; int arrow; };
  // skin 19 is all palette 9 (white), skin 29 starts with palette 11, skin 7 is palette 7
  for (Case c : {Case{19, 0xFFFFFF}, Case{29, 0x7C7C7C}, Case{7, 0xFF7070}, Case{40, 0x40FF7E}}) {
    auto o = w.newSnake(1, 0, 0, c.skin, 0);
    EXPECT_EQ(o->arrow_color, c.arrow) << c.skin;
  }
}

TEST_F(World, SnlEasesOnlyInView) {
  auto o = w.newSnake(1, 0, 0, 0, 0, line(10, 0, 0));
  o->fam = 0.5;
  w.updateShownLength(*o);
  EXPECT_DOUBLE_EQ(o->tl, 10.5);
  EXPECT_EQ(o->fltg, 0);
  for (double v : o->fls) EXPECT_EQ(v, 0);
  o->iiv = true;
  o->fam = 2;  // fullness beyond 1 counts as 1
  w.updateShownLength(*o);
  EXPECT_DOUBLE_EQ(o->tl, 11);
  EXPECT_DOUBLE_EQ(o->fl, -0.5);
  EXPECT_EQ(o->fltg, 128);
  EXPECT_FALSE(w.wumsts);
  w.snake = o;
  w.updateShownLength(*o);
  EXPECT_TRUE(w.wumsts);
}

TEST_F(World, SizeRefresh) {
  auto o = w.newSnake(1, 0, 0, 0, 0);
  o->sct = 108;
  w.sizeRefresh(*o);
  EXPECT_DOUBLE_EQ(o->sc, 2);
  EXPECT_DOUBLE_EQ(o->lsz, 58);
  EXPECT_NEAR(o->scang, 0.13 + 0.87 * (25.0 / 36), 1e-12);
  EXPECT_DOUBLE_EQ(o->ssp, 4.25 + 0.5 * 2);
  EXPECT_DOUBLE_EQ(o->wsep, 13);
  o->sct = 100000;
  w.gsc = 0.1;  // far out, the spacing keeps sprites from parting
  w.sizeRefresh(*o);
  EXPECT_DOUBLE_EQ(o->sc, 6);
  EXPECT_NEAR(o->scang, 0.13 + 0.87 / 36, 1e-12);
  EXPECT_DOUBLE_EQ(o->wsep, 45);
}

TEST_F(World, HeadPointAppendGrowsOrRetiresTheTail) {
  auto o = w.newSnake(1, 126, 0, 0, 0, line(4, 126, 0));
  o->pts[0]->yy = 10;
  o->cpid = 4;
  o->iiv = true;
  SnakePoint* np = w.appendHeadPoint(*o, 168, 0, false);
  EXPECT_EQ(o->sct, 4);  // same length: the oldest point starts dying
  EXPECT_TRUE(o->pts[0]->dying);
  EXPECT_EQ(o->lnp, np);
  EXPECT_EQ(np->pid, 4);
  EXPECT_EQ(o->cpid, 5);
  EXPECT_DOUBLE_EQ(np->ebx, 42);
  EXPECT_EQ(o->ehl, 0);
  // five points: the two oldest are pulled, each with a tightening correction
  EXPECT_EQ(o->pts[1]->eiu, 1);
  EXPECT_EQ(o->pts[1]->ems[0], 2);
  EXPECT_EQ(o->pts[0]->eiu, 1);
  EXPECT_EQ(o->pts[2]->eiu, 0);
  EXPECT_DOUBLE_EQ(o->pts[0]->fx, o->pts[0]->exs[0]);
  w.appendHeadPoint(*o, 210, 0, true);
  EXPECT_EQ(o->sct, 5);
  EXPECT_EQ(o->pts.size(), 6u);
  EXPECT_FALSE(o->pts[1]->dying);
}

TEST_F(World, FoodRemovalKeepsTheListDense) {
  Food* a = w.newFood(10, 10, 8, false, 30);
  w.newFood(20, 20, 8, true, 3);
  Food* c = w.newFood(30, 30, 40, false, -1);
  EXPECT_EQ(w.totalFoods, 2);
  EXPECT_EQ(a->cv, 1);   // colours fold into the palette
  EXPECT_EQ(c->cv, 28);
  EXPECT_EQ(c->cv2, 0);  // one picture per colour: the size class clamps to it
  EXPECT_DOUBLE_EQ(a->fw, 70);
  EXPECT_EQ(w.foods[1]->rsp, 2);

  FoodBatch fb;
  fb.count = 1;
  fb.used = true;
  a->food_batch = &fb;
  w.removeFood(0);  // the last moves into the hole
  EXPECT_EQ(w.totalFoods, 1);
  EXPECT_EQ(w.foods.size(), 2u);
  EXPECT_EQ(w.foods[0].get(), c);
  EXPECT_EQ(fb.count, 0);
  EXPECT_TRUE(fb.regenerating);
  w.removeFood(w.totalFoods);  // removing the last entry
  EXPECT_EQ(w.totalFoods, 0);
  EXPECT_EQ(w.foods[0].get(), c);
  w.removeFood(5);  // out of range: ignored
  EXPECT_EQ(w.totalFoods, 0);

  // a removed pellet still targeted by a snake stays alive for it and is not reused
  auto o = w.newSnake(1, 0, 0, 0, 0);
  o->target_food = w.foods[0];
  w.removeFood(0);
  EXPECT_EQ(w.totalFoods, -1);
  EXPECT_DOUBLE_EQ(o->target_food->xx, 30);
  Food* d = w.newFood(1, 1, 5, false, 0);
  EXPECT_NE(d, o->target_food.get());
}

TEST_F(World, NewPreyAndRemoval) {
  Prey* p = w.newPrey(9, 1, 2, 5, 29 + 7, 1, 0.5, 0.4, 3);
  EXPECT_EQ(p->cv, 7);
  EXPECT_EQ(p->cs, 0xFF4040);
  EXPECT_DOUBLE_EQ(p->fw, 80);
  EXPECT_EQ(w.preys_cm1, 0);
  w.removePrey(0);
  EXPECT_EQ(w.preys_cm1, -1);
  EXPECT_TRUE(w.preys.empty());
}

TEST_F(World, SnakeDeathAndRemoval) {
  auto a = w.newSnake(1, 0, 0, 0, 0);
  auto b = w.newSnake(2, 0, 0, 0, 0);
  w.killSnake(*a);
  EXPECT_EQ(a->id, -1234);
  EXPECT_TRUE(a->dead);
  EXPECT_EQ(w.os.count(1), 0u);
  EXPECT_EQ(w.snakes.size(), 2u);  // stays for its fade
  w.removeSnakeNow(*b);
  EXPECT_EQ(w.os.count(2), 0u);
  ASSERT_EQ(w.snakes.size(), 1u);
  EXPECT_EQ(w.snakes[0], a);
}

}  // namespace
}  // namespace wrendal::test
