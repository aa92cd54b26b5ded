// The camera: follows the own snake's shown head, zooms out as it grows, and works out the boxes
// around the view that decide what is drawn, what is in view and what is simulated.
#include <algorithm>
#include <cmath>

#include "world/world.h"

namespace wrendal {

namespace {

// Brings an offset back within half a tile; whole tiles at a time, so that even a view that
// jumped far in one frame (a new game, a server correction) lands inside at once.
double wrapTile(double v, double tile, double half) {
  if (!std::isfinite(v) || tile <= 0) return 0;
  if (v > half || v < -half) v -= tile * std::round(v / tile);
  return v;
}

}  // namespace

std::optional<double> World::updateCamera(double half_width, double half_height, bool skin_preview) {
  if (!snake) return std::nullopt;
  std::optional<double> zoomed;
  Snake& o = *snake;
  // the zoom: the first update after a reset (gsc above 1) takes it at once, later
  // changes creep by a fixed step per frame
  dgsc = 0.35 + 0.35 / std::max(1.0, (o.sct + 16) / 36.0);
  if (gsc != dgsc) {
    if (gsc > 1)
      gsc = dgsc;
    else if (gsc < dgsc)
      gsc = std::min(dgsc, gsc + 0.0002);
    else
      gsc = std::max(dgsc, gsc - 0.0002);
    zoomed = gsc;
  }
  // one slot of the camera ring per frame
  if (fvtg > 0) {
    --fvtg;
    fvx = fvxs[size_t(fvpos)];
    fvy = fvys[size_t(fvpos)];
    fvxs[size_t(fvpos)] = 0;
    fvys[size_t(fvpos)] = 0;
    if (++fvpos == vfc) fvpos = 0;
  }
  // the view follows the own shown head and the camera ease
  lvx = view_xx;
  lvy = view_yy;
  view_xx = o.xx + o.fx + fvx;
  view_yy = o.yy + o.fy + fvy;
  // the skin chooser's preview snake sits left of centre
  if (skin_preview) {
    view_xx -= 104;
    gsc = dgsc = 1;
  }
  // the background scrolls with the world but never wanders off (the tile is twice its half)
  bgx = wrapTile(bgx - (view_xx - lvx), 2 * bgw2, bgw2);
  bgy = wrapTile(bgy - (view_yy - lvy), 2 * bgh2, bgh2);
  // the view seen from the arena centre, for the border
  view_ang = std::atan2(view_yy - gameRadius, view_xx - gameRadius);
  view_dist = std::hypot(view_xx - gameRadius, view_yy - gameRadius);
  // the body, food, decoration and simulation boxes around the view
  const double hx = half_width / gsc, hy = half_height / gsc;
  auto box = [&](double margin, double& x1, double& y1, double& x2, double& y2) {
    x1 = view_xx - (hx + margin);
    y1 = view_yy - (hy + margin);
    x2 = view_xx + hx + margin;
    y2 = view_yy + hy + margin;
  };
  box(84, bpx1, bpy1, bpx2, bpy2);
  box(24, fpx1, fpy1, fpx2, fpy2);
  box(210, apx1, apy1, apx2, apy2);
  box(1500, spx1, spy1, spx2, spy2);
  return zoomed;
}

// A snake is in view while one of its shown points lies in the body box: it is drawn then, and its
// corrections and antenna are worked out.
void World::updateVisibility() {
  for (auto& s : snakes) {
    Snake& o = *s;
    o.iiv = false;
    for (size_t k = o.pts.size(); k-- > 0;) {
      const SnakePoint& p = *o.pts[k];
      if (inBodyBox(p.xx + p.fx, p.yy + p.fy)) {
        o.iiv = true;
        break;
      }
    }
  }
}

// Every snake's body spacing eases toward its wanted one, a step per frame, in view or not.
void World::easeBodySpacing() {
  for (auto& s : snakes) {
    Snake& o = *s;
    if (o.sep < o.wsep)
      o.sep = std::min(o.wsep, o.sep + 0.003);
    else if (o.sep > o.wsep)
      o.sep = std::max(o.wsep, o.sep - 0.003);
  }
}

void World::ownSnakePosition(double& x, double& y) const {
  x = snake ? snake->xx : gameRadius;
  y = snake ? snake->yy : gameRadius;
}

}  // namespace wrendal
