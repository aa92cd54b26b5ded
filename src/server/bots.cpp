// Computer snakes of a game server. They live like the offline game's: made out of sight 1200
// units from a player (the one with the fewest computer snakes around it), sized to that player's
// progress, steered by the shared decisions of rules/bot_rules.h against the nearest player, and
// taken away when no player is anywhere near them.
#include <algorithm>
#include <cmath>

#include "rules/angles.h"
#include "rules/body_points.h"
#include "rules/bot_rules.h"
#include "rules/constants.h"
#include "rules/snake_rules.h"
#include "rules/timers.h"
#include "server/arena.h"

namespace server {

namespace {
// A player's neighbourhood: where its computer snakes are counted, and beyond which (in x or y,
// from every player) a computer snake is taken away: a wide screen plus the offline margin.
constexpr double kBotNear = 1100 + 1500;
}  // namespace

// What the shared decisions ask about the world, answered from the arena.
struct BotWorld {
  Arena& a;
  const ArenaSnake* own;  // the player this computer snake plays against, or none

  double random() { return a.random(); }

  template <class Visit>
  void forEachBodyPoint(const ArenaSnake& o, Visit&& visit) {
    // only snakes whose box comes within the largest avoidance reach can matter
    const double reach = o.cowardice * 2 + 1;
    for (const auto& other : a.snakes_) {
      if (other.get() == &o || other->dead || other->body_box.farFrom(o.xx, o.yy, reach)) continue;
      const bool isPlayer = other.get() == own;
      int n = 0;
      rules::walkLivePoints(other->pts, [&](const ArenaPoint& p) {
        visit(p.xx, p.yy, ++n, isPlayer);
        return false;
      });
    }
  }

  bool foodExists(const ArenaFood& f) {
    const auto* v = a.sectorFood(a.sectorOf(f.x), a.sectorOf(f.y));
    if (!v) return false;
    for (const auto& g : *v)
      if (g.x == f.x && g.y == f.y) return true;
    return false;
  }

  // Pellets leave the arena when eaten; a target that is no longer there was eaten (or went with
  // the far ones, which no snake near a player can be steering to anyway).
  bool targetGone(const ArenaSnake& o) { return o.target_food && !foodExists(*o.target_food); }

  bool chooseNearestFood(ArenaSnake& o) {
    // nearest by the larger axis distance, searched ring by ring of sectors outwards
    const ArenaFood* best = nullptr;
    double bestD = 0;
    const int cx = a.sectorOf(o.xx), cy = a.sectorOf(o.yy);
    const int size = a.params().sectorSize;
    const int maxRing = size > 0 ? int(2 * a.params().gameRadius / size) + 1 : 0;
    for (int ring = 0; ring <= maxRing; ++ring) {
      // a pellet in this ring is at least (ring - 1) sectors away: stop once nothing nearer can come
      if (best && bestD < (ring - 1) * double(size)) break;
      for (int sx = cx - ring; sx <= cx + ring; ++sx) {
        for (int sy = cy - ring; sy <= cy + ring; ++sy) {
          if (std::max(std::abs(sx - cx), std::abs(sy - cy)) != ring) continue;
          const auto* v = a.sectorFood(sx, sy);
          if (!v) continue;
          for (const auto& f : *v) {
            double d = std::max(std::fabs(f.x - o.xx), std::fabs(f.y - o.yy));
            if (!best || d < bestD) {
              best = &f;
              bestD = d;
            }
          }
        }
      }
      if (ring > 8 && !best) break;  // nothing within reach of sight: keep the old plan
    }
    if (!best) return false;
    o.target_food = *best;
    return true;
  }

  bool targetPosition(const ArenaSnake& o, double& x, double& y) {
    if (!o.target_food) return false;
    x = o.target_food->x;
    y = o.target_food->y;
    return true;
  }

  double& allowViolenceAfter() { return a.allowViolenceAfter_; }
};

// The arena as the shared creation plan sees it.
struct BotPlanWorld {
  Arena& a;
  double random() { return a.random(); }
  bool idTaken(int id) { return a.byId_.count(id) != 0; }
  size_t nameCount() { return a.botNames_.size(); }
  bool insideArena(double x, double y) { return a.insideArena(x, y); }
  bool nearAnyBody(double x, double y, double d) { return a.nearAnyBody(x, y, d); }
};

const ArenaSnake* Arena::playerNear(const ArenaSnake& s) const {
  const ArenaSnake* best = nullptr;
  double bestD = 0;
  for (const auto& o : snakes_) {
    if (o->dead || o->bot) continue;
    double dx = o->xx - s.xx, dy = o->yy - s.yy, d = dx * dx + dy * dy;
    if (!best || d < bestD) {
      best = o.get();
      bestD = d;
    }
  }
  return best;
}

void Arena::createBot(double now) {
  int bots = 0;
  for (const auto& o : snakes_)
    if (o->bot && !o->dead) ++bots;
  if (bots >= p_.bots || !rules::turnDue(lastBotCreation_, now, rules::bot_creation_ms)) return;
  // the player with the fewest computer snakes around it gets the next one
  const ArenaSnake* own = nullptr;
  int fewest = 0;
  for (const auto& o : snakes_) {
    if (o->dead || o->bot) continue;
    int n = 0;
    for (const auto& b : snakes_)
      if (b->bot && !b->dead && std::fabs(b->xx - o->xx) < kBotNear && std::fabs(b->yy - o->yy) < kBotNear) ++n;
    if (!own || n < fewest) {
      own = o.get();
      fewest = n;
    }
  }
  if (!own) return;
  lastBotCreation_ = now;
  BotPlanWorld w{*this};
  rules::ComputerSnakePlan plan;
  if (!rules::planComputerSnake(w, own->xx, own->yy, lengthScore(*own), plan)) return;
  // whole units, as the views send them; the plan is newest first, the arena keeps the tail first
  std::vector<ArenaPoint> made;
  made.reserve(plan.body.size());
  for (size_t k = plan.body.size(); k-- > 0;) made.push_back({std::round(plan.body[k].x), std::round(plan.body[k].y)});
  ArenaSnake& o = placeSnake(plan.id, plan.x, plan.y, plan.heading, made, true);
  if (!botNames_.empty()) o.nick = botNames_[plan.name];
  o.skin = plan.skin;
  o.cowardice = ArenaSnake::cowardiceFor(random());
}

void Arena::decideBots(double now) {
  for (size_t n = snakes_.size(); n-- > 0;) {
    ArenaSnake& o = *snakes_[n];
    if (!o.bot || o.dead) continue;
    const ArenaSnake* own = playerNear(o);
    BotWorld w{*this, own};
    rules::BotPlayer player;
    if (own) player = {own->xx, own->yy, std::cos(own->ang), std::sin(own->ang), own->sct};
    rules::decideComputerSnake(o, w, own ? &player : nullptr, now);
  }
}

void Arena::removeFarBots() {
  std::vector<const ArenaSnake*> players;
  for (const auto& o : snakes_)
    if (!o->dead && !o->bot) players.push_back(o.get());
  if (players.empty()) return;  // nobody to be far from: they wait for the next player
  for (auto& o : snakes_) {
    if (!o->bot || o->dead) continue;
    bool near = false;
    for (const ArenaSnake* p : players) {
      if (!o->body_box.farFrom(p->xx, p->yy, kBotNear)) {
        near = true;
        break;
      }
    }
    if (!near) removeSnake(o->id);
  }
}

}  // namespace server
