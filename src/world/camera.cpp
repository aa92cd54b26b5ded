// The camera: follows the own snake's shown head, zooms out as it grows, and works out the boxes
// around the view that decide what is drawn, what is in view and what is simulated.
#include <algorithm>
#include <cmath>

#include "shell/main.h"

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

void Main::updateCamera() {
  if (snake) {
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
      grsz();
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
    if (choosing_skin) {
      view_xx -= 104;
      gsc = dgsc = 1;
    }
    // the world moves under the view
    if (game_layer) game_layer->setPosition(float(-view_xx), float(-view_yy));
    // the background scrolls with the world but never wanders off
    bgx = wrapTile(bgx - (view_xx - lvx), bgw, bgw2);
    bgy = wrapTile(bgy - (view_yy - lvy), bgh, bgh2);
    if (bg_layer) bg_layer->setPosition(float(bgx), float(bgy));
    // the view seen from the arena centre, for the border
    view_ang = std::atan2(view_yy - gameRadius, view_xx - gameRadius);
    view_dist = std::hypot(view_xx - gameRadius, view_yy - gameRadius);
    // the body, food, decoration and simulation boxes around the view
    const double hx = mww2 / gsc, hy = mhh2 / gsc;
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
    // cell batches show while their cell overlaps the food box
    for (auto& b : food_batches) {
      if (!b->used) continue;
      bool overlaps = b->xx <= fpx2 && b->xx2 >= fpx1 && b->yy <= fpy2 && b->yy2 >= fpy1;
      if (overlaps != b->shown) {
        b->shown = overlaps;
        b->batch->visible = overlaps;
      }
    }
  }
  // The cell batches pellets left this frame are rebuilt before anything is drawn.
  upkeepFoodBatches();
}

bool Main::inBodyBox(double x, double y) const { return x >= bpx1 && x <= bpx2 && y >= bpy1 && y <= bpy2; }

// A snake is in view while one of its shown points lies in the body box: it is drawn then, and its
// corrections and antenna are worked out.
void Main::updateVisibility() {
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

}  // namespace wrendal
