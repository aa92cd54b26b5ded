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

  bool player(double& x, double& y, double& ux, double& uy, int& sct) {
    if (!own) return false;
    x = own->xx;
    y = own->yy;
    ux = std::cos(own->ang);
    uy = std::sin(own->ang);
    sct = own->sct;
    return true;
  }

  double& allowViolenceAfter() { return a.allowViolenceAfter_; }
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
  int id = 0;
  for (int t = 0; t < 20 && !id; ++t) {
    int c = int(10 + random() * 65000);
    if (!byId_.count(c)) id = c;
  }
  if (!id) return;
  int skin = int(random() * 9);
  if (random() < 0.85) skin = std::min(rules::max_skin_cv, int(random() * 44));
  double a = random() * rules::pi2;
  const double sx = std::trunc(own->xx + 1200 * std::cos(a)), sy = std::trunc(own->yy + 1200 * std::sin(a));
  std::string name;
  if (!botNames_.empty())
    name = botNames_[std::min(botNames_.size() - 1, size_t(random() * double(botNames_.size())))];
  const int n = rules::computerSnakeParts(lengthScore(*own), random());
  a += random() * 0.9 - 0.45;
  const double heading = a + rules::pi1;  // back towards the player's side
  // the body, built outwards from the head: the first point made is the newest
  std::vector<ArenaPoint> made;
  double cx = sx, cy = sy;
  for (int k = 0; k < n; ++k) {
    cx += std::cos(a) * rules::point_spacing;
    cy += std::sin(a) * rules::point_spacing;
    a += 3 * (random() - 0.5) / n;
    if (!insideArena(cx, cy)) return;
    made.push_back({std::round(cx), std::round(cy)});
    if (nearAnyBody(cx, cy, 160)) return;
  }
  std::reverse(made.begin(), made.end());
  ArenaSnake& o = placeSnake(id, sx, sy, heading, made, true);
  o.nick = name;
  o.skin = skin;
  o.cowardice = ArenaSnake::cowardiceFor(random());
}

void Arena::decideBots(double now) {
  for (size_t n = snakes_.size(); n-- > 0;) {
    ArenaSnake& o = *snakes_[n];
    if (!o.bot || o.dead) continue;
    BotWorld w{*this, playerNear(o)};
    rules::decideComputerSnake(o, w, now);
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
