// What the renderer asks of the camera's boxes and of a prey's shown place, as World operations.
#include "rules/angles.h"
#include "world/world.h"

namespace wrendal {

bool World::inBodyBox(double x, double y) const { return x >= bpx1 && x <= bpx2 && y >= bpy1 && y <= bpy2; }

bool World::inFoodBox(double x, double y) const { return x >= fpx1 && x <= fpx2 && y >= fpy1 && y <= fpy2; }

void World::mouthPoint(const Snake& eater, double k, double& mx, double& my) const {
  size_t i = size_t(rules::angleIndex(eater.ang + eater.fa));
  double reach = (43 - 24 * k) * (1 - k);
  mx = eater.xx + eater.fx + angx[i] * reach;
  my = eater.yy + eater.fy + angy[i] * reach;
}

void World::preyDrawPosition(const Prey& p, double& x, double& y) const {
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

}  // namespace wrendal
