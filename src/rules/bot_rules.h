#pragma once
// The per-frame decisions of a computer snake, shared by the offline game and the game server:
// keep clear of bodies, go for the nearest pellet, now and then chase the player it plays against,
// now and then boost for fun. Works on any snake record with the fields named below and any world
// that answers the questions below, so both sides run the very same rules.
#include <cmath>
#include <cstdlib>

#include "rules/angles.h"

namespace rules {

// Bot fields: xx, yy, ang, dir, wang, eang, sct, accelerating, cowardice, violent,
// stop_violence_after_tm, excited, stop_excitement_after_tm, change_target_after_mtm,
// last_avoidance_dir_change_mtm, avoidance_dir.
//
// World:
//   double random();                          uniform in [0, 1)
//   forEachBodyPoint(o, visit)                visit(x, y, n, isPlayer) for the live points of every
//                                             other snake, each snake newest point first, n = 1, 2, ...
//   bool targetGone(o)                        the current target pellet exists and was eaten
//   bool chooseNearestFood(o)                 aims o at the nearest uneaten pellet; false if none
//   bool targetPosition(o, x, y)              the target pellet's place, if o has one
//   bool player(x, y, ux, uy, sct)            the player this bot plays against (head, unit heading,
//                                             parts), if there is one
//   double& allowViolenceAfter()              shared by all computer snakes
template <class Bot, class World>
void decideComputerSnake(Bot& o, World& w, double now) {
  // the nearest body point within reach (by the larger axis distance); the player's two newest
  // points do not count, so a snake can cross just in front of the player
  double limit = o.accelerating ? o.cowardice * 2 : o.cowardice;
  bool near = false;
  double cx = 0, cy = 0;
  w.forEachBodyPoint(o, [&](double x, double y, int n, bool isPlayer) {
    double d = std::fmax(std::fabs(x - o.xx), std::fabs(y - o.yy));
    if (d < limit && (!isPlayer || n >= 3)) {
      if (!near) o.change_target_after_mtm = now + 1000 + int(w.random() * 500);
      limit = d;
      near = true;
      cx = x;
      cy = y;
    }
  });
  // a clear way for a while: pass the next obstacle on the other side
  if (!near && now - o.last_avoidance_dir_change_mtm > 2000) {
    o.last_avoidance_dir_change_mtm = now;
    o.avoidance_dir = o.avoidance_dir == 1 ? 2 : 1;
  }
  // a new food target
  if (now > o.change_target_after_mtm || w.targetGone(o)) {
    if (w.chooseNearestFood(o)) o.change_target_after_mtm = now + 3000 + int(w.random() * 500);
  }
  double px = 0, py = 0, pux = 1, puy = 0;
  int psct = 0;
  const bool hasPlayer = w.player(px, py, pux, puy, psct);
  // chasing the player, one snake at a time
  if (o.violent) {
    if (now > o.stop_violence_after_tm) o.violent = false;
  } else if (hasPlayer && o.sct > 10 && psct > 7 && now > w.allowViolenceAfter() && w.random() < 0.3) {
    w.allowViolenceAfter() = now + 16000 - (psct - 7) * 25;
    o.violent = true;
    o.stop_violence_after_tm = now + 4000 + std::floor(w.random() * 7500);
  }
  // boosting for fun
  if (o.excited) {
    if (now > o.stop_excitement_after_tm) o.excited = false;
  } else if (o.sct > 10 && w.random() < 0.001) {
    o.excited = true;
    o.stop_excitement_after_tm = now + 500 + std::floor(w.random() * 3000);
  }
  // boost while chasing or excited
  o.accelerating = o.violent || o.excited;
  // where to go
  double tx = 0, ty = 0, a;
  if (near) {
    a = std::atan2(o.yy - cy, o.xx - cx) + (o.avoidance_dir == 1 ? 0.26 : -0.26);
  } else if (o.violent && hasPlayer) {
    // cut the player off: aim 95 units ahead of its head
    a = std::atan2(py + puy * 95 - o.yy, px + pux * 95 - o.xx);
  } else if (w.targetPosition(o, tx, ty)) {
    a = std::atan2(ty - o.yy, tx - o.xx);
  } else if (hasPlayer) {
    a = std::atan2(py - o.yy, px - o.xx);
  } else {
    return;
  }
  // steer there
  if (steerTowards(a, o.ang, o.dir, o.wang)) o.eang = o.wang;
}

}  // namespace rules
