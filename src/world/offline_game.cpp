// The offline game: its start, the rules that replace the server (food spawning, far removal,
// the food pass with eating and boost cost), and the world emptied when any game ends.
//
//   startOfflineGame   a fresh arena with the own snake at its centre
//   offlineRules       every frame of an offline game, in the frame loop's order
//   spawnOfflineFood   food appears in a ring around the player
//   removeFarSnakes    computer snakes far out of sight go
//   offlineFoodPass    far food goes, snakes eat, boosting costs length
//   clearGame          the world emptied
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

#include "rules/angles.h"
#include "rules/food.h"
#include "rules/growth.h"
#include "rules/snake_rules.h"
#include "rules/timers.h"
#include "world/world.h"

namespace wrendal {

void World::startOfflineGame(int parts, const std::string& nick, int skin) {
  rank = 500;
  snake_count = 500 + int(std::floor(random() * 32 - 16));
  my_nick = nick;
  // the body trails behind a head at the centre that faces along h
  const double h = random() * pi2;
  const double c = gameRadius;
  PointList pts;
  for (int k = std::max(1, parts); k >= 1; --k) {
    auto p = takePoint(c - std::cos(h) * k * msl, c - std::sin(h) * k * msl);
    p->pid = parts - k;
    if (!pts.empty()) {
      p->ebx = p->xx - pts.back()->xx;
      p->eby = p->yy - pts.back()->yy;
    }
    pts.push_back(std::move(p));
  }
  auto o = newSnake(1, c, c, skin, h, std::move(pts));
  o->cpid = int(o->pts.size());
  snake = o;
  view_xx = view_yy = lvx = lvy = c;
  o->nick = my_nick;
  o->eang = o->wang = h;
  o->sp = normalSpeed1;
  o->spang = std::min(1.0, o->sp / spangdv);
  o->fam = 0;
  sizeRefresh(*o);
  o->sep = o->wsep;
  updateShownLength(*o);
  // first food around the head
  int colour = 0;
  for (int i = 0; i < 100; ++i) {
    colour = int(random() * 9);
    double x = std::trunc(o->xx - 800 + random() * 1600), y = std::trunc(o->yy - 800 + random() * 1600);
    if (insideArena(x, y)) addFoodInCell(x, y, rules::spawnedFoodSize(random()), false, colour);
  }
  fake_me->n = my_nick;
  fake_me->cv = colour;
}

void World::useOfflineArena() {
  gameRadius = rules::offline::game_radius;
  gameRadius98 = rules::offline::game_radius98;
  sector_size = rules::offline::sector_size;
  spangdv = rules::offline::spangdv;
  normalSpeed1 = rules::offline::normal_speed1;
  normalSpeed2 = rules::offline::normal_speed2;
  normalSpeed3 = rules::offline::normal_speed3;
  mamu = rules::offline::mamu;
  mamu2 = rules::offline::mamu2;
  cst = rules::offline::cst;
  setGrowthSteps(rules::offline::mscps);
}

bool World::insideArena(double x, double y) const {
  double dx = x - gameRadius, dy = y - gameRadius;
  return dx * dx + dy * dy <= gameRadius98 * gameRadius98;
}

void World::offlineRules(const Frame& frame) {
  spawnOfflineFood();
  if (rules::takeTurn(lcfsbtm, frame.now_ms, rules::far_removal_ms)) removeFarSnakes();
  if (rules::takeTurn(lfhsutm, frame.now_ms, rules::leaderboard_ms)) updateOfflineLeaderboard();
  if (rules::takeTurn(lspfmtm, frame.now_ms, rules::food_pass_ms)) offlineFoodPass(frame);
  createComputerSnake(frame);
  steerComputerSnakes(frame);
}

void World::spawnOfflineFood() {
  if (!snake) return;
  double r = random();
  if (!rules::shouldSpawnFood(totalFoods, r)) return;
  int colour = int(random() * 9);
  double a = random() * pi2;
  double d = 300 + std::pow(random(), 0.3) * 950;
  double x = std::trunc(snake->xx + std::cos(a) * d), y = std::trunc(snake->yy + std::sin(a) * d);
  if (insideArena(x, y)) addFoodInCell(x, y, rules::spawnedFoodSize(random()), false, colour);
}

void World::removeFarSnakes() {
  for (size_t n = snakes.size(); n-- > 0;) {
    Snake& o = *snakes[n];
    if (&o == snake.get()) continue;
    bool near = false;
    for (size_t j = o.pts.size(); j-- > 0 && !near;) {
      const SnakePoint& p = *o.pts[j];
      if (p.dying) continue;
      near = p.xx >= spx1 && p.xx <= spx2 && p.yy >= spy1 && p.yy <= spy2;
    }
    if (!near) removeSnakeNow(o);
  }
}

namespace {

// The offline world as the shared boost cost sees it.
struct OfflineBoostWorld {
  World& m;
  double random() { return m.random(); }
  double growthFactor(const Snake& o) { return rules::growthFactor(m.fmlts, int(m.mscps), o.sct, o.fam); }
  bool insideArena(double x, double y) { return m.insideArena(x, y); }
  void addFood(double x, double y, double size, bool fast, int colour) { m.addFoodInCell(x, y, size, fast, colour); }
  void loseTailPoint(Snake& o) { m.startTailDying(o); }
  void sizeRefresh(Snake& o) { m.sizeRefresh(o); }
};

}  // namespace

void World::offlineFoodPass(const Frame& frame) {
  OfflineBoostWorld boost{*this};
  if (snake) {
    const double hx = snake->xx, hy = snake->yy;
    for (size_t n = foods.size(); n-- > 0;) {
      const Food& f = *foods[n];
      if (std::fabs(f.xx - hx) >= 1600 || std::fabs(f.yy - hy) >= 1600) removeFood(int(n));
    }
  }
  for (size_t n = snakes.size(); n-- > 0;) {
    SnakeRef keep = snakes[n];
    Snake& o = *keep;
    if (o.dead || o.collided) continue;
    // eating: a mouth ahead of the head, farther ahead the faster the snake goes
    size_t i = size_t(rules::angleIndex(o.ang));
    double reach = rules::mouthReach(o.lsz, o.sp);
    double mx = o.xx + angx[i] * reach, my = o.yy + angy[i] * reach;
    for (size_t k = foods.size(); k-- > 0;) {
      Food& f = *foods[k];
      if (f.eaten) continue;
      if (rules::mouthReaches(f.xx - mx, f.yy - my, o.sc13)) {
        f.eaten = true;
        detachFood(f);
        f.eaten_by = keep;
        f.eaten_fr = 0;
        o.fam += rules::foodGrowth(rules::growthFactor(fmlts, int(mscps), o.sct, o.fam), f.sz);
        updateShownLength(o);
      }
    }
    // boosting costs length, dropped behind as small fast food
    if (rules::chargeBoost(o, frame.now_ms, boost) != rules::BoostPaid::nothing) updateShownLength(o);
  }
}

int World::ownLengthScore() const { return snake ? lengthScore(snake->sct, snake->fam) : 0; }

void World::clearGame() {
  has_moving_food = false;
  snake.reset();
  // Pellets and prey hold their eaters; let go of them before the lists, so that no snake and
  // pellet keep each other alive, and keep the records for the next game.
  for (auto& f : foods) {
    f->eaten_by.reset();
    f->food_batch = nullptr;
  }
  for (auto& p : preys) p->eaten_by.reset();
  for (auto& o : snakes) {
    o->target_food.reset();
    for (auto& p : o->pts) {
      p->dying = false;
      points_dp.add(std::move(p));
    }
    o->pts.clear();
    o->lnp = nullptr;
  }
  while (!foods.empty()) removeFood(int(foods.size()) - 1);
  while (!preys.empty()) removePrey(int(preys.size()) - 1);
  snakes.clear();
  os.clear();
  totalFoods = -1;
  preys_cm1 = -1;
  rank = 0;
  snake_count = 0;
  fvxs.fill(0);
  fvys.fill(0);
  fvtg = 0;
  fvx = fvy = 0;
  gsc = 1.01;
}

}  // namespace wrendal
