// What the server tells us of snakes and prey, applied to the world. The server owns positions;
// we only smooth how each change is shown, through the easing rings of the snake, the prey and
// the view, so that nothing on screen jumps.
//
//   applyServerTurn      direction, heading (eased while in view), wanted heading, speed
//   applyServerMove      a new head point, then the head pushed on by our lateness
//   applyServerTail      the oldest live tail point starts dying
//   applyServerPreyMove  a prey's new place, pushed on by our lateness, glides there
#include <algorithm>
#include <cmath>

#include "proto/messages.h"
#include "world/easing.h"
#include "world/world.h"

namespace wrendal {

void World::applyServerTurn(Snake& o, const proto::TurnMessage& t) {
  if (t.dir) o.dir = *t.dir;
  if (t.ang) {
    if (o.iiv) {
      // the shown heading turns over the next ticks instead of jumping
      double da = std::fmod(*t.ang - o.ang, pi2);
      if (da < 0) da += pi2;
      if (da > pi1) da -= pi2;
      addEasing(o.fas, o.fapos, afas, da);
      o.fatg = afc;
    }
    o.ang = *t.ang;
  }
  if (t.wang) {
    o.wang = *t.wang;
    // our own eyes follow the player's steering, not the server
    if (&o != snake.get()) o.eang = *t.wang;
  }
  if (t.sp) {
    o.sp = *t.sp;
    o.spang = std::min(1.0, o.sp / spangdv);
  }
}

void World::applyServerMove(Snake& o, double x, double y, bool grew, double fam, double etm, double lag_mult) {
  if (grew) o.fam = fam;
  // the tail or the growth, the point itself, the tightened body
  SnakePoint* np = appendHeadPoint(o, x, y, grew);
  // the new point is first drawn where the head is drawn
  if (o.iiv) addPointCorrection(o, *np, o.xx + o.fx - x, o.yy + o.fy - y, 1);
  const bool own = &o == snake.get();
  if (own) {
    ovxx = o.xx + o.fx;
    ovyy = o.yy + o.fy;
  }
  // the server's point is some ms old: push the head on by as far as it has gone since
  const double csp = o.sp * (etm / 8) / 4 * lag_mult;
  const double ox = o.xx, oy = o.yy, ochl = o.chl - 1;
  o.chl = csp / o.msl;
  o.xx = x + std::cos(o.ang) * csp;
  o.yy = y + std::sin(o.ang) * csp;
  if (o.iiv) {
    addEasing(o.fxs, o.fpos, rfas, o.xx - ox);
    addEasing(o.fys, o.fpos, rfas, o.yy - oy);
    addEasing(o.fchls, o.fpos, rfas, o.chl - ochl);
    o.fx = o.fxs[size_t(o.fpos)];
    o.fy = o.fys[size_t(o.fpos)];
    o.fchl = o.fchls[size_t(o.fpos)];
    o.ftg = rfc;
  }
  if (own) followOwnHead(ovxx, ovyy);
}

void World::applyServerTail(Snake& o, std::optional<double> fam) {
  if (fam) o.fam = *fam;
  for (auto& p : o.pts) {
    if (p->dying) continue;
    p->dying = true;
    --o.sct;
    sizeRefresh(o);
    break;
  }
  updateShownLength(o);
}

void World::applyServerPreyMove(Prey& p, const proto::PreyMoveMessage& m, double etm, double lag_mult) {
  // how far it has gone since the server sent this, at the speed it had
  const double csp = p.sp * (etm / 8) / 4 * lag_mult;
  const double ox = p.xx, oy = p.yy;
  if (m.dir) p.dir = *m.dir;
  if (m.ang) p.ang = *m.ang;
  if (m.wang) p.wang = *m.wang;
  if (m.sp) p.sp = *m.sp;
  p.xx = m.x + std::cos(p.ang) * csp;
  p.yy = m.y + std::sin(p.ang) * csp;
  // prey glide whether in view or not
  addEasing(p.fxs, p.fpos, rfas, p.xx - ox);
  addEasing(p.fys, p.fpos, rfas, p.yy - oy);
  p.fx = p.fxs[size_t(p.fpos)];
  p.fy = p.fys[size_t(p.fpos)];
  p.ftg = rfc;
}

}  // namespace wrendal
