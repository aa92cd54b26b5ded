#pragma once
// The computer snakes' state and per-frame decisions, shared by the offline game and the game
// server: keep clear of bodies, go for the nearest pellet, now and then chase the player it plays
// against, now and then boost for fun. Both sides' snake records carry a BotMind and answer the
// same questions about their world, so both run the very same rules.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <limits>
#include <vector>

#include "rules/angles.h"
#include "rules/constants.h"
#include "rules/snake_rules.h"
#include "rules/timers.h"

namespace rules {

// What a computer snake has in mind. Target is how its side holds the pellet steered to: the
// client a reference to the pellet record (still readable once the pellet is gone), the server a
// copy of the pellet (gone when no pellet lies at its place any more).
template <class Target>
struct BotMind {
  double cowardice = 0;               // how near a body may come before it steers away
  bool violent = false;               // chasing the player
  double stop_violence_after_tm = 0;
  bool excited = false;               // boosting for fun
  double stop_excitement_after_tm = 0;
  // No target is chosen on time alone until an obstacle scan first sets this.
  double change_target_after_mtm = std::numeric_limits<double>::infinity();
  double last_avoidance_dir_change_mtm = 0;
  double avoidance_dir = 0;           // 1 or 2: which side obstacles are passed on; 0 at first
  Target target_food{};

  // A new computer snake's cowardice, from a random draw r in [0, 1): 126 to 462.
  static double cowardiceFor(double r) { return 84 * (1.5 + r * 4); }

  // Nothing near for a while: the next obstacle is passed on the other side.
  void swapSideWhenClear(double now) {
    if (!turnDue(last_avoidance_dir_change_mtm, now, avoidance_swap_ms)) return;
    last_avoidance_dir_change_mtm = now;
    avoidance_dir = avoidance_dir == 1 ? 2 : 1;
  }

  // A chase ends on time; a new one may start for a snake of more than 10 parts against a
  // player of more than 7, at most one at a time across all computer snakes (allowAfter is
  // shared by them).
  template <class Random>
  void updateChase(double now, int sct, bool hasPlayer, int playerSct, double& allowAfter, Random&& random) {
    if (violent) {
      if (now > stop_violence_after_tm) violent = false;
    } else if (hasPlayer && sct > 10 && playerSct > 7 && now > allowAfter && random() < 0.3) {
      allowAfter = now + 16000 - (playerSct - 7) * 25;
      violent = true;
      stop_violence_after_tm = now + 4000 + std::floor(random() * 7500);
    }
  }

  // Now and then, about once in a thousand frames, a snake of more than 10 parts boosts for fun.
  template <class Random>
  void updateExcitement(double now, int sct, Random&& random) {
    if (excited) {
      if (now > stop_excitement_after_tm) excited = false;
    } else if (sct > 10 && random() < 0.001) {
      excited = true;
      stop_excitement_after_tm = now + 500 + std::floor(random() * 3000);
    }
  }

  bool wantsBoost() const { return violent || excited; }

  // Away from an obstacle, bent to the current side.
  double sideBend() const { return avoidance_dir == 1 ? 0.26 : -0.26; }
};

// A new computer snake, as planned before anything is made of it.
struct ComputerSnakePlan {
  struct Point {
    double x, y;          // exact place
    double stepx, stepy;  // the step it was laid with, from the point before it
  };
  int id = 0, skin = 0;
  std::size_t name = 0;      // index into the names, when there are any
  double x = 0, y = 0;       // head, on whole units
  double heading = 0;        // back towards the player's side
  std::vector<Point> body;   // newest first
};

// Plans a computer snake for the player with head (ox, oy) and length score ownScore: out of
// sight 1200 units away, sized to the player's progress, with a gently curving body built
// outwards from its head. False, with nothing planned, when no free id turned up in 20 tries,
// or when the body would leave the arena or come within 160 units of another body.
//
// World: double random(); bool idTaken(id); std::size_t nameCount(); bool insideArena(x, y);
// bool nearAnyBody(x, y, d) (within d on both axes of a live point of any snake).
template <class World>
bool planComputerSnake(World& w, double ox, double oy, int ownScore, ComputerSnakePlan& plan) {
  plan.id = 0;
  for (int t = 0; t < 20 && !plan.id; ++t) {
    const int c = int(10 + w.random() * 65000);
    if (!w.idTaken(c)) plan.id = c;
  }
  if (!plan.id) return false;
  plan.skin = int(w.random() * 9);
  if (w.random() < 0.85) plan.skin = std::min(max_skin_cv, int(w.random() * 44));
  double a = w.random() * pi2;
  plan.x = std::trunc(ox + 1200 * std::cos(a));
  plan.y = std::trunc(oy + 1200 * std::sin(a));
  const std::size_t names = w.nameCount();
  plan.name = names ? std::min(names - 1, std::size_t(w.random() * double(names))) : 0;
  const int n = computerSnakeParts(ownScore, w.random());
  a += w.random() * 0.9 - 0.45;
  plan.heading = a + pi1;
  plan.body.clear();
  plan.body.reserve(std::size_t(std::max(0, n)));
  double cx = plan.x, cy = plan.y;
  for (int k = 0; k < n; ++k) {
    const double stepx = std::cos(a) * point_spacing, stepy = std::sin(a) * point_spacing;
    cx += stepx;
    cy += stepy;
    a += 3 * (w.random() - 0.5) / n;
    if (!w.insideArena(cx, cy)) return false;
    plan.body.push_back({cx, cy, stepx, stepy});
    if (w.nearAnyBody(cx, cy, 160)) return false;
  }
  return true;
}

// The player a computer snake plays against: its head, unit heading and parts.
struct BotPlayer {
  double x = 0, y = 0, ux = 1, uy = 0;
  int sct = 0;
};

// One frame of decisions for computer snake o (a record with xx, yy, ang, dir, wang, eang, sct,
// accelerating and a BotMind) against `player`, if there is one.
//
// World:
//   double random();                          uniform in [0, 1)
//   forEachBodyPoint(o, visit)                visit(x, y, n, isPlayer) for the live points of every
//                                             other snake, each snake newest point first, n = 1, 2, ...
//   bool targetGone(o)                        the current target pellet exists and was eaten
//   bool chooseNearestFood(o)                 aims o at the nearest uneaten pellet; false if none
//   bool targetPosition(o, x, y)              the target pellet's place, if o has one
//   double& allowViolenceAfter()              shared by all computer snakes
template <class Bot, class World>
void decideComputerSnake(Bot& o, World& w, const BotPlayer* player, double now) {
  auto random = [&w] { return w.random(); };
  // the nearest body point within reach (by the larger axis distance); the player's two newest
  // points do not count, so a snake can cross just in front of the player
  double limit = o.accelerating ? o.cowardice * 2 : o.cowardice;
  bool near = false;
  double cx = 0, cy = 0;
  w.forEachBodyPoint(o, [&](double x, double y, int n, bool isPlayer) {
    double d = std::fmax(std::fabs(x - o.xx), std::fabs(y - o.yy));
    if (d < limit && (!isPlayer || n >= 3)) {
      // while something is that near, the food target is not renewed
      if (!near) o.change_target_after_mtm = now + 1000 + int(random() * 500);
      limit = d;
      near = true;
      cx = x;
      cy = y;
    }
  });
  if (!near) o.swapSideWhenClear(now);
  if (now > o.change_target_after_mtm || w.targetGone(o)) {
    if (w.chooseNearestFood(o)) o.change_target_after_mtm = now + 3000 + int(random() * 500);
  }
  o.updateChase(now, o.sct, player != nullptr, player ? player->sct : 0, w.allowViolenceAfter(), random);
  o.updateExcitement(now, o.sct, random);
  o.accelerating = o.wantsBoost();
  // where to go
  double tx = 0, ty = 0, a;
  if (near) {
    a = std::atan2(o.yy - cy, o.xx - cx) + o.sideBend();
  } else if (o.violent && player) {
    // cut the player off: aim 95 units ahead of its head
    a = std::atan2(player->y + player->uy * 95 - o.yy, player->x + player->ux * 95 - o.xx);
  } else if (w.targetPosition(o, tx, ty)) {
    a = std::atan2(ty - o.yy, tx - o.xx);
  } else if (player) {
    a = std::atan2(player->y - o.yy, player->x - o.xx);
  } else {
    return;
  }
  if (steerTowards(a, o.ang, o.dir, o.wang)) o.eang = o.wang;
}

}  // namespace rules
