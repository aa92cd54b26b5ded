// Computer snakes of the offline game: made out of sight around the player, sized to the
// player's progress, and steered each frame by a few rules — keep clear of bodies, go for the
// nearest food, now and then chase the player or boost for fun. The decisions are the game
// server's too (rules/bot_rules.h).
#include <algorithm>
#include <cmath>

#include "rules/angles.h"
#include "rules/body_points.h"
#include "rules/bot_rules.h"
#include "rules/snake_rules.h"
#include "rules/timers.h"
#include "world/world.h"

namespace wrendal {

int World::computerSnakeLength(int score, double r) const { return rules::computerSnakeParts(score, r); }

namespace {

// The offline world as the shared creation plan sees it.
struct OfflinePlanWorld {
  World& m;
  double random() { return m.random(); }
  bool idTaken(int id) { return m.os.count(id) != 0; }
  size_t nameCount() { return m.fake_names.size(); }
  bool insideArena(double x, double y) { return m.insideArena(x, y); }
  bool nearAnyBody(double x, double y, double d) { return m.nearAnyBody(x, y, d); }
};

}  // namespace

void World::createComputerSnake(const Frame& frame) {
  if (!snake || snakes.size() >= 15 || !rules::takeTurn(last_fake_snake_creation_tm, frame.now_ms, rules::bot_creation_ms))
    return;
  OfflinePlanWorld w{*this};
  rules::ComputerSnakePlan plan;
  if (!rules::planComputerSnake(w, snake->xx, snake->yy, lengthScore(snake->sct, snake->fam), plan)) return;
  // the plan's body is newest first; pts holds the tail first
  const int n = int(plan.body.size());
  PointList made;
  made.reserve(plan.body.size());
  for (int k = n - 1; k >= 0; --k) {
    const auto& b = plan.body[size_t(k)];
    auto p = takePoint(b.x, b.y);
    p->ebx = b.stepx;
    p->eby = b.stepy;
    p->pid = k;
    made.push_back(std::move(p));
  }
  auto o = newSnake(plan.id, plan.x, plan.y, plan.skin, plan.heading, std::move(made));
  o->cpid = n;
  o->nick = fake_names.empty() ? std::string() : fake_names[plan.name];
  o->eang = o->wang = rules::normAngle(plan.heading);
  o->sp = normalSpeed1;
  o->spang = std::min(1.0, o->sp / spangdv);
  o->fam = 0;
  o->cowardice = Snake::cowardiceFor(random());
  sizeRefresh(*o);
  o->sep = o->wsep;
  updateShownLength(*o);
}

bool World::nearAnyBody(double x, double y, double d) const {
  for (const auto& o : snakes) {
    if (rules::walkLivePoints(o->pts, [&](const SnakePoint& p) { return std::fabs(p.xx - x) < d && std::fabs(p.yy - y) < d; }))
      return true;
  }
  return false;
}

namespace {

// The offline world as the shared computer-snake decisions see it.
struct OfflineBotWorld {
  World& m;
  const Snake& own;

  double random() { return m.random(); }

  template <class Visit>
  void forEachBodyPoint(const Snake& o, Visit&& visit) {
    for (const auto& other : m.snakes) {
      if (other.get() == &o) continue;
      const bool isOwn = other.get() == &own;
      int count = 0;
      rules::walkLivePoints(other->pts, [&](const SnakePoint& p) {
        visit(p.xx, p.yy, ++count, isOwn);
        return false;
      });
    }
  }

  bool targetGone(const Snake& o) { return o.target_food && o.target_food->eaten; }

  bool chooseNearestFood(Snake& o) {
    const FoodRef* best = nullptr;
    double bestD = 0;
    for (size_t k = m.foods.size(); k-- > 0;) {
      const Food& f = *m.foods[k];
      if (f.eaten) continue;
      double d = std::max(std::fabs(f.xx - o.xx), std::fabs(f.yy - o.yy));
      if (!best || d < bestD) {
        best = &m.foods[k];
        bestD = d;
      }
    }
    if (best) o.target_food = *best;
    return best != nullptr;
  }

  bool targetPosition(const Snake& o, double& x, double& y) {
    if (!o.target_food) return false;
    x = o.target_food->xx;
    y = o.target_food->yy;
    return true;
  }

  double& allowViolenceAfter() { return m.allow_violence_after_tm; }
};

}  // namespace

void World::steerComputerSnakes(const Frame& frame) {
  if (!snake) return;
  const Snake& own = *snake;
  OfflineBotWorld w{*this, own};
  const size_t i = size_t(rules::angleIndex(own.ang));
  const rules::BotPlayer player{own.xx, own.yy, angx[i], angy[i], own.sct};
  for (size_t n = snakes.size(); n-- > 0;) {
    Snake& o = *snakes[n];
    if (&o == &own || o.dead) continue;
    rules::decideComputerSnake(o, w, &player, frame.now_ms);
  }
}

}  // namespace wrendal
