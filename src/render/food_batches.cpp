// The food's cell batches: a grown pellet is stamped once into its grid cell's batch, shown while
// the cell overlaps the food box and rebuilt only when one of its pellets leaves; growing and
// eaten pellets go into the moving batch every frame.
//
//   stampFood            one pellet into a batch
//   joinFoodBatch        a grown pellet finds (or makes) its cell's batch
//   showFoodBatchesInView  after the camera: the batches whose cell meets the food box
//   upkeepFoodBatches    rebuild the batches pellets left, free the empty ones
#include "shell/main.h"

namespace wrendal {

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

void Main::showFoodBatchesInView() {
  for (auto& b : food_batches) {
    if (!b->used) continue;
    bool overlaps = b->xx <= fpx2 && b->xx2 >= fpx1 && b->yy <= fpy2 && b->yy2 >= fpy1;
    if (overlaps != b->shown) {
      b->shown = overlaps;
      b->batch->visible = overlaps;
    }
  }
}

}  // namespace wrendal
