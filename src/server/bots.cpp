// Computer snakes of a game server, steered by the shared decisions of rules/bot_rules.h against
// the nearest player. They live all over the arena (arena_population.cpp brings them in and takes
// them out); a snake younger than Arena::kYoungMs is left alone: never chased nor steered for,
// and its head and newest points count as obstacles, so no computer snake cuts across its way.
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
// How far ahead of a young snake's head its way is kept clear.
constexpr double kYoungWayAhead = 960;
constexpr double kPlayerWayAhead = 960, kPlayerWayStep = 120;
constexpr double kPlayerReach = 4096;
}  // namespace

// What the shared decisions ask about the world, answered from the arena.
struct BotWorld {
  Arena& a;
  const ArenaSnake* own;  // the player this computer snake plays against, or none

  double random() { return a.random(); }

  template <class Visit>
  void forEachBodyPoint(const ArenaSnake& o, Visit&& visit) {
    // only snakes whose box comes within the largest avoidance reach can matter
    const double reach = o.cowardice * 2 + 1 + kYoungWayAhead;
    a.forSnakesIn(o.xx - reach, o.yy - reach, o.xx + reach, o.yy + reach, [&](const ArenaSnake& snake) {
      const ArenaSnake* other = &snake;
      if (other == &o) return;
      const bool isPlayer = other == own;
      int n = 0;
      if (a.young(*other)) {
        // every point counts, and the head and the way just ahead of it as well
        visit(other->xx, other->yy, ++n, false);
        const double ux = std::cos(other->ang), uy = std::sin(other->ang);
        for (double d = kPlayerWayStep; d <= kYoungWayAhead; d += kPlayerWayStep)
          visit(other->xx + ux * d, other->yy + uy * d, ++n, false);
        for (size_t j = other->pts.size(); j-- > 0;) visit(other->pts[j].xx, other->pts[j].yy, ++n, false);
        return;
      }
      if (!other->bot) {
        // a player's way just ahead: computer snakes do not cut across under its nose
        const double ux = std::cos(other->ang), uy = std::sin(other->ang);
        for (double d = kPlayerWayStep; d <= kPlayerWayAhead; d += kPlayerWayStep)
          visit(other->xx + ux * d, other->yy + uy * d, 3, false);
      }
      for (size_t j = other->pts.size(); j-- > 0;) visit(other->pts[j].xx, other->pts[j].yy, ++n, isPlayer);
    });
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

const ArenaSnake* Arena::playerNear(const ArenaSnake& s) const {
  // a computer snake plays against the nearest player within kPlayerReach; farther ones it leaves
  const ArenaSnake* best = nullptr;
  double bestD = 0;
  const ArenaGrid& g = grid();
  for (int cx = g.cellOf(s.xx - kPlayerReach); cx <= g.cellOf(s.xx + kPlayerReach); ++cx)
    for (int cy = g.cellOf(s.yy - kPlayerReach); cy <= g.cellOf(s.yy + kPlayerReach); ++cy)
      for (const ArenaSnake* o : g.heads[size_t(cx) * g.dim + cy]) {
        if (o->dead || o->bot) continue;
        double dx = o->xx - s.xx, dy = o->yy - s.yy, d = dx * dx + dy * dy;
        if (!best || d < bestD) {
          best = o;
          bestD = d;
        }
      }
  return best;
}

void Arena::decideBots(double now) {
  for (size_t n = snakes_.size(); n-- > 0;) {
    ArenaSnake& o = *snakes_[n];
    if (!o.bot || o.dead) continue;
    const ArenaSnake* own = playerNear(o);
    BotWorld w{*this, own};
    // a young snake is nobody's to chase or follow
    const bool plays = own && !young(*own);
    rules::BotPlayer player;
    if (plays) player = {own->xx, own->yy, std::cos(own->ang), std::sin(own->ang), own->sct};
    rules::decideComputerSnake(o, w, plays ? &player : nullptr, now);
  }
}

}  // namespace server
