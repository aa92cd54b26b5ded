// Food and prey animation. Growing and eaten pellets and all prey are drawn every frame into
// the moving batch; a grown pellet is frozen into its grid cell's batch, which is rebuilt only
// when one of its pellets leaves.
//
//   updatePreys        swim, fade in, slide into the eater
//   updateFoods        grow, join the cell batch, slide into the eater
//   joinFoodBatch      a grown pellet finds (or makes) its cell's batch
//   upkeepFoodBatches  rebuild the batches pellets left, free the empty ones
#include <cmath>

#include "rules/angles.h"
#include "shell/main.h"
#include "world/easing.h"

namespace wrendal {

namespace {

// Raised cosine moved 0.66 of the way towards itself applied once more.
double appearance(double f) {
  double r0 = 0.5 * (1 - std::cos(rules::pi1 * f));
  return r0 + (0.5 * (1 - std::cos(rules::pi1 * r0)) - r0) * 0.66;
}

}  // namespace

void Main::mouthPoint(const Snake& eater, double k, double& mx, double& my) const {
  size_t i = size_t(rules::angleIndex(eater.ang + eater.fa));
  double reach = (43 - 24 * k) * (1 - k);
  mx = eater.xx + eater.fx + angx[i] * reach;
  my = eater.yy + eater.fy + angy[i] * reach;
}

bool Main::inFoodBox(double x, double y) const { return x >= fpx1 && x <= fpx2 && y >= fpy1 && y <= fpy2; }

gpu::Image* Main::foodImage(const Food& f) {
  if (f.cv < 0 || f.cv >= int(pellet_pictures.size())) return nullptr;
  const auto& looks = pellet_pictures[size_t(f.cv)].food;
  if (f.cv2 < 0 || f.cv2 >= int(looks.size())) return nullptr;
  return looks[size_t(f.cv2)].ii;
}

void Main::stampFood(gpu::QuadBatch* batch, const Food& f, double x, double y, double alpha, double scale) {
  gpu::Image* img = foodImage(f);
  if (!batch || !img) return;
  img->x = float(x);
  img->y = float(y);
  img->setScale(float(scale));
  img->rotation = 0;
  img->alpha = float(alpha);
  batch->addImage(*img);
}

void Main::updatePreys() {
  for (size_t n = preys.size(); n-- > 0;) {
    Prey& p = *preys[n];
    // turn and step of this frame
    double mang = mamu2 * vfr;
    double csp = p.sp * vfr / 4;
    // drain the position corrections
    if (vfrb >= 1) drainEasing2(p.fxs, p.fys, p.fpos, p.ftg, p.fx, p.fy, vfrb);
    // turn and move
    rules::turnTowards(p.dir, p.ang, p.wang, mang);
    size_t i = size_t(rules::angleIndex(p.ang));
    p.xx += angx[i] * csp;
    p.yy += angy[i] * csp;
    // eaten: shrink into the eater, then go
    if (p.eaten) {
      p.fr = std::min(1.5, p.fr + vfr / 150);
      p.eaten_fr += vfr / 41;
      if (p.eaten_fr >= 1 || !p.eaten_by) {
        removePrey(int(n));
        continue;
      }
      double e = p.eaten_fr;
      p.rad = 1 - e * e * e;
    } else if (p.fr < 1) {
      p.fr += vfr / 150;
      if (p.fr >= 1) {
        p.fr = 1;
        p.rad = 1;
      } else {
        p.rad = appearance(p.fr);
      }
    }
  }
}

void Main::preyDrawPosition(const Prey& p, double& x, double& y) const {
  x = p.xx + p.fx;
  y = p.yy + p.fy;
  if (p.eaten && p.eaten_by) {
    double k = p.eaten_fr * p.eaten_fr;
    double mx, my;
    mouthPoint(*p.eaten_by, k, mx, my);
    x += (mx - x) * k;
    y += (my - y) * k;
  }
}

void Main::updateFoods() {
  // the moving batch is filled anew each frame
  if (has_moving_food) {
    has_moving_food = false;
    if (moving_food_batch) moving_food_batch->clear();
  }
  // every food, last first
  // the foods lie apart on the heap: their lines are fetched well ahead
  constexpr size_t kAhead = 32;
  for (size_t n = foods.size(); n-- > 0;) {
    if (n >= kAhead) __builtin_prefetch(foods[n - kAhead].get(), 1);
    Food& f = *foods[n];
    if (f.eaten) {
      // sliding into the eater's mouth: aimed 43 ahead of the head at first, ending in it
      f.eaten_fr += vfr / 41;
      if (f.eaten_fr >= 1 || !f.eaten_by) {
        removeFood(int(n));
        continue;
      }
      double e = f.eaten_fr, k = e * e;
      f.rad = f.lrrad * (1 - e * e * e);
      double mx, my;
      mouthPoint(*f.eaten_by, k, mx, my);
      f.rx = f.xx + k * (mx - f.xx);
      f.ry = f.yy + k * (my - f.yy);
      if (inFoodBox(f.rx, f.ry)) {
        stampFood(moving_food_batch, f, f.rx, f.ry, f.fr, f.rad * 1.35 * (f.sz / 16 + 0.2));
        has_moving_food = true;
      }
      continue;
    }
    // growing in
    if (f.fr < 1) {
      f.fr += f.rsp * vfr / 150;
      f.rx = f.xx;
      f.ry = f.yy;
      if (f.fr >= 1) {
        f.fr = 1;
        f.rad = 1;
        joinFoodBatch(f);
      } else {
        f.rad = appearance(f.fr);
        if (inFoodBox(f.rx, f.ry)) {
          stampFood(moving_food_batch, f, f.rx, f.ry, f.fr, f.rad * 1.35 * (f.sz / 16 + 0.2));
          has_moving_food = true;
        }
      }
      f.lrrad = f.rad;
    }
    // where it was drawn, for the next frame
    f.rx = f.xx;
    f.ry = f.yy;
  }
}

void Main::giveBatchCell(FoodBatch& b, int sx, int sy) {
  b.sx = sx;
  b.sy = sy;
  b.xx = sx * sector_size;
  b.yy = sy * sector_size;
  b.xx2 = b.xx + sector_size;
  b.yy2 = b.yy + sector_size;
  b.batch->setPosition(float(b.xx), float(b.yy));
}

void Main::joinFoodBatch(Food& f) {
  FoodBatch* found = nullptr;
  FoodBatch* spare = nullptr;
  for (size_t n = food_batches.size(); n-- > 0;) {
    FoodBatch& b = *food_batches[n];
    if (b.used) {
      if (b.sx == f.sx && b.sy == f.sy) {
        found = &b;
        break;
      }
    } else if (!spare) {
      spare = &b;
    }
  }
  if (!found && spare) {
    found = spare;
    if (found->sx != f.sx || found->sy != f.sy) giveBatchCell(*found, f.sx, f.sy);
  }
  if (!found) {
    auto nb = std::make_unique<FoodBatch>();
    auto qb = std::make_unique<gpu::QuadBatch>();
    qb->name = "food_batch";
    qb->visible = false;
    qb->touchable = false;
    qb->additive = true;  // pellets glow into each other
    if (food_layer)
      nb->batch = food_layer->addChild(std::move(qb));
    else {
      nb->batch = qb.get();
      nb->detached = std::move(qb);
    }
    found = nb.get();
    food_batches.push_back(std::move(nb));
    giveBatchCell(*found, f.sx, f.sy);
  }
  found->used = true;
  ++found->count;
  f.food_batch = found;
  stampFood(found->batch, f, f.rx - found->xx, f.ry - found->yy, 1, 1.35 * (f.sz / 16 + 0.2));
}

void Main::upkeepFoodBatches() {
  for (auto& b : food_batches) {
    if (b->regenerating) {
      b->batch->clear();
      any_regenerating = true;
    }
  }
  if (!any_regenerating) return;
  for (auto& fp : foods) {
    Food& f = *fp;
    if (f.fr == 1 && !f.eaten && f.food_batch && f.food_batch->regenerating)
      stampFood(f.food_batch->batch, f, f.rx - f.food_batch->xx, f.ry - f.food_batch->yy, 1,
                1.35 * (f.sz / 16 + 0.2));
  }
  for (auto& b : food_batches) {
    b->regenerating = false;
    if (b->used && b->count <= 0) {
      b->used = false;
      b->shown = false;
      b->batch->visible = false;
    }
  }
  any_regenerating = false;
}

}  // namespace wrendal
