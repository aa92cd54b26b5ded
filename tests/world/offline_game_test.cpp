// The offline game: start, spawning, the food pass, collisions and deaths, the result texts.
#include <cmath>

#include "rules/angles.h"
#include "world_fixture.h"

namespace wrendal::test {
namespace {

// Each test body starts with a two-part game already running. Tests that need an arena of their
// own call resetGame first, and since that also clears single_player, they set it again before
// running offline rules.
struct Offline : WorldFixture {
  Offline() {
    m.currentTime = 100000;
    m.playOffline(2, nullptr);
  }
  // A computer snake of n points along +x, head on its newest point.
  SnakeRef snakeAt(int id, int n, double x, double y) {
    auto o = w.newSnake(id, x, y, 0, 0, line(n, x, y));
    o->cpid = n;
    o->sp = w.normalSpeed1;
    w.sizeRefresh(*o);
    return o;
  }
};

TEST_F(Offline, PlayOfflineBuildsTheArena) {
  ASSERT_TRUE(w.snake);
  Snake& o = *w.snake;
  EXPECT_TRUE(m.playing);
  EXPECT_TRUE(m.single_player);
  EXPECT_EQ(w.gameRadius, 21600);
  EXPECT_EQ(w.sector_size, 450);
  EXPECT_EQ(w.mscps, 411);
  EXPECT_EQ(o.xx, 21600);
  EXPECT_EQ(o.pts.size(), 2u);
  EXPECT_EQ(o.sct, 2);
  EXPECT_EQ(o.cpid, 2);
  EXPECT_EQ(o.rcv, 38);  // no stored skin
  EXPECT_DOUBLE_EQ(o.sp, 5.39);
  // the newest point is one spacing behind the head, the oldest two
  EXPECT_NEAR(std::hypot(o.pts[1]->xx - o.xx, o.pts[1]->yy - o.yy), 42, 1e-9);
  EXPECT_NEAR(std::hypot(o.pts[0]->xx - o.xx, o.pts[0]->yy - o.yy), 84, 1e-9);
  // atan2 answers within ±pi, so the heading is folded into the same range before the two are
  // compared.
  EXPECT_NEAR(std::atan2(o.yy - o.pts[1]->yy, o.xx - o.pts[1]->xx), std::remainder(o.ang, rules::pi2), 1e-9);
  EXPECT_EQ(w.rank, 500);
  EXPECT_GE(w.snake_count, 484);
  EXPECT_LE(w.snake_count, 515);
  EXPECT_GT(w.totalFoods, 50);
  for (auto& f : w.foods) {
    EXPECT_LE(std::fabs(f->xx - o.xx), 800);
    EXPECT_EQ(f->xx, std::trunc(f->xx));
    // A pellet's cell is its coordinate divided by the 450-unit sector and truncated: x = 21600
    // falls in cell 48.
    EXPECT_EQ(f->sx, int(f->xx / 450));
  }
  EXPECT_EQ(m.jcfr, 0);
  EXPECT_EQ(w.os.at(1), w.snake);
  // a second start while playing does nothing
  auto same = w.snake;
  m.playOffline(100, nullptr);
  EXPECT_EQ(w.snake, same);
}

TEST_F(Offline, StoredSkinMustBeCanonical) {
  struct Case { const char* stored; int skin; };
  // "07" and " 7" hold the number 7 but are not how 7 is written, so they fall back to 38 just
  // like "x". "99" is written properly and becomes 3, not the default.
  for (Case c : {Case{"7", 7}, Case{"07", 38}, Case{" 7", 38}, Case{"x", 38}, Case{"42", 42}, Case{"99", 3}}) {
    m.setSo("snakercv", c.stored);
    // A start is ignored while a game is running, so without this each later case would still see
    // the earlier skin.
    m.playing = false;
    m.playOffline(2, nullptr);
    EXPECT_EQ(w.snake->rcv, c.skin) << c.stored;
  }
}

TEST_F(Offline, DisabledButtonOrDeathPauseBlocksAStart) {
  // The fixture's game has to end first, or playing would be true whether or not the start was
  // blocked.
  m.resetGame();
  Button b;
  b.disabled = true;
  m.playOffline(2, &b);
  EXPECT_FALSE(m.playing);
  m.dead_mtm = 5;
  m.playOffline(2, nullptr);
  EXPECT_FALSE(m.playing);
}

TEST_F(Offline, FoodPassRemovesFarFoodInclusive) {
  while (w.totalFoods >= 0) w.removeFood(0);
  const double hx = w.snake->xx, hy = w.snake->yy;
  w.addFoodInCell(hx + 1600, hy, 5, false, 0);
  // Distance is judged per axis: this pellet is about 2261 units away in a straight line, yet it
  // stays because neither axis reaches 1600.
  w.addFoodInCell(hx + 1599, hy - 1599, 5, false, 0);
  w.offlineFoodPass(m.frame());
  ASSERT_EQ(w.totalFoods, 0);
  EXPECT_EQ(w.foods[0]->xx, hx + 1599);
}

TEST_F(Offline, EatingGrowsTheEater) {
  Snake& o = *w.snake;
  while (w.totalFoods >= 0) w.removeFood(0);
  size_t i = size_t(rules::angleIndex(o.ang));
  // The mouth lies ahead of the head by a distance that grows with body size and speed, so the
  // pellet is placed there and not on the head itself.
  double reach = (0.36 * o.lsz + 31) * o.sp / 4.8;
  Food* f = w.addFoodInCell(o.xx + w.angx[i] * reach, o.yy + w.angy[i] * reach, 16, false, 0);
  w.offlineFoodPass(m.frame());
  EXPECT_TRUE(f->eaten);
  EXPECT_EQ(f->eaten_by, w.snake);
  // The pellet's size counts squared: 16 * 16 = 256, and 256 * 25 / 7845 is about 0.816, scaled by
  // the growth table's entry for two parts.
  EXPECT_NEAR(o.fam, w.fmlts[2] * 256 * 25 / 7845, 1e-12);  // about 0.82 of a part
}

TEST_F(Offline, BoostCost) {
  struct Case { int parts; double fam; bool drops; int sct; double famAfter; bool stillBoosting; };
  m.resetGame();
  w.setGrowthSteps(411);
  m.single_player = true;
  // With three parts, 0.1 less a cost of about 0.157 falls below zero, so one part is given up and
  // fam refills to about 0.943. With two parts there is none to spare: fam stops at 0 and the
  // boost ends.
  for (Case c : {Case{2, 0.1, false, 2, 0, false}, Case{3, 0.1, true, 2, 0.1 - 0.16 * 0.98367 + 0.999999999, true}}) {
    auto o = snakeAt(5, c.parts, 21000, 21000);
    o->fam = c.fam;
    o->accelerating = true;
    int foods = w.totalFoods;
    m.currentTime += 1000;
    w.offlineFoodPass(m.frame());
    EXPECT_EQ(w.totalFoods > foods, c.drops) << c.parts;
    EXPECT_EQ(o->sct, c.sct) << c.parts;
    EXPECT_NEAR(o->fam, c.famAfter, 1e-4) << c.parts;
    EXPECT_EQ(o->accelerating, c.stillBoosting) << c.parts;
    if (c.drops && w.totalFoods >= 0) {
      EXPECT_TRUE(o->pts[0]->dying);
      EXPECT_EQ(w.foods.back()->rsp, 2);
      EXPECT_EQ(w.foods.back()->xx, std::trunc(o->pts[0]->xx));
    }
    // Both cases use id 5, so the first snake has to go before the second is made.
    w.removeSnakeNow(*o);
  }
}

TEST_F(Offline, HeadTouchingTwoBodiesDiesOnceAndDropsFoodOnce) {
  m.resetGame();
  w.setGrowthSteps(411);
  m.single_player = true;
  w.gameRadius = 21600;
  w.gameRadius98 = 21168;
  // two bodies lying across the path of a head moving +x
  auto a = w.newSnake(2, 0, 0, 0, 0);
  auto b = w.newSnake(3, 0, 0, 0, 0);
  for (auto* o : {a.get(), b.get()}) {
    double x = o == a.get() ? 10020 : 10022;
    for (double y : {9900.0, 9958.0, 10000.0, 10042.0}) o->pts.push_back(w.takePoint(x, y));
    o->xx = x;
    o->yy = 10100;
    o->ltipx = x;
    o->ltipy = 10100;
    o->sct = 4;
    w.sizeRefresh(*o);
  }
  auto s = snakeAt(4, 5, 10000, 10000);
  // A step covers sp * vfr / 4 units, here 42, so the head goes from 10000 to 10042 and crosses
  // both bodies, at 10020 and 10022, in one update.
  s->sp = 42;
  m.vfr = 4;
  m.vfrb = 4;
  m.updateSnakes();
  EXPECT_TRUE(s->dead);
  EXPECT_EQ(s->id, -1234);
  EXPECT_FALSE(s->collided);
  // totalFoods is the index of the last pellet, so 9 means ten pellets; a second drop would leave
  // more.
  EXPECT_EQ(w.totalFoods, 2 * 5 - 1);  // two per step from the head through the five points
  EXPECT_FALSE(a->dead);
  EXPECT_FALSE(b->dead);
}

TEST_F(Offline, LeavingTheArenaDropsNothing) {
  while (w.totalFoods >= 0) w.removeFood(0);
  // The head starts one unit inside the edge, and the step of 20 * 1 / 4 = 5 units carries it out.
  auto s = snakeAt(4, 3, 21600 + 21168 - 1, 21600);
  s->sp = 20;
  m.vfr = 1;
  m.vfrb = 1;
  m.updateSnakes();
  EXPECT_TRUE(s->dead);
  EXPECT_EQ(w.totalFoods, -1);
}

TEST_F(Offline, OwnDeathEndsTheGame) {
  Snake& o = *w.snake;
  // Already beyond the edge at 21600 + 21168, so the first update ends the game.
  o.xx = 21600 + 21200;
  m.currentTime = 4242;
  m.vfr = 1;
  m.vfrb = 1;
  m.updateSnakes();
  EXPECT_TRUE(o.dead);
  EXPECT_EQ(m.dead_mtm, 4242);
  EXPECT_TRUE(m.want_ad);
  EXPECT_EQ(m.final_score, 10);
}

TEST_F(Offline, ResultTextsAndBestScore) {
  std::string first, second;
  m.final_score = 250;
  m.offlineResultTexts(first, second);  // nothing stored yet
  EXPECT_EQ(first, "Your final length was 250!");
  EXPECT_EQ(second, "That is your best score so far!");
  EXPECT_EQ(m.getSo("best_score"), "250");
  m.setSo("best_score", "300");
  m.offlineResultTexts(first, second);
  EXPECT_EQ(second, "Your best length ever was  300");
  m.final_score = 301;
  m.lang = "de";
  m.offlineResultTexts(first, second);
  EXPECT_EQ(first, "Ihr Endergebnis war 301!");
  EXPECT_EQ(second, "Das ist Ihre beste Ergebnis!");
  // A stored best that is not a number does not count as a score to beat, so even 5 replaces it.
  m.setSo("best_score", "oops");
  m.final_score = 5;
  m.offlineResultTexts(first, second);
  EXPECT_EQ(m.getSo("best_score"), "5");
}

TEST_F(Offline, FarComputerSnakesGo) {
  w.snake->iiv = true;
  m.mww2 = 400;
  m.mhh2 = 240;
  // The camera update sets spx2, so it has to run before the snakes are placed by it.
  m.updateCamera();
  auto nearSnake = snakeAt(10, 3, w.spx2, 21600);  // its head point lies on the box edge
  // The body trails back toward the box, but with 42 units between points even its oldest is still
  // 116 units outside.
  auto farSnake = snakeAt(11, 3, w.spx2 + 200, 21600);
  w.killSnake(*nearSnake);  // dead snakes still count by their points
  int pooled = w.points_dp.end_pos;
  w.removeFarSnakes();
  EXPECT_EQ(w.os.count(11), 0u);
  EXPECT_EQ(w.snakes.size(), 2u);
  EXPECT_EQ(w.points_dp.end_pos, pooled + 3);  // its body is reused by the next snake
  EXPECT_TRUE(farSnake->pts.empty());
}

TEST_F(Offline, ResetGameEmptiesTheWorld) {
  auto o = snakeAt(3, 3, 100, 100);
  w.foods[0]->eaten = true;
  w.foods[0]->eaten_by = o;
  // Snake and pellet now hold references to each other, a loop that would keep both alive unless
  // the reset breaks it.
  o->target_food = w.foods[0];
  w.newPrey(1, 0, 0, 5, 0, 0, 0, 0, 1);
  std::weak_ptr<Snake> gone = o;
  // The test's own reference has to go, or the weak pointer could not expire whatever the reset
  // does.
  o.reset();
  w.gsc = 0.5;
  m.resetGame();
  EXPECT_FALSE(w.snake);
  EXPECT_TRUE(w.snakes.empty());
  EXPECT_TRUE(w.os.empty());
  EXPECT_EQ(w.totalFoods, -1);
  EXPECT_EQ(w.preys_cm1, -1);
  EXPECT_FALSE(m.playing);
  EXPECT_FALSE(m.single_player);
  EXPECT_EQ(w.gsc, 1.01);
  EXPECT_TRUE(gone.expired());  // no snake and pellet keep each other alive
  EXPECT_FALSE(w.food_pool.empty());
}

}  // namespace
}  // namespace wrendal::test
