// The moving batch holds the frame's prey and its growing and eaten pellets. It is cleared by the
// next food pass only when something went into it, which has_moving_food remembers.
#include "world/world.h"

namespace wrendal {

void World::notePreyInFoodBox() {
  for (const PreyRef& p : preys) {
    double x, y;
    preyDrawPosition(*p, x, y);
    if (inFoodBox(x, y)) {
      has_moving_food = true;
      return;
    }
  }
}

}  // namespace wrendal
