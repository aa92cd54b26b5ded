// Offline deaths: a head that crosses or touches another snake's body, or leaves the arena, dies;
// a snake killed by a body turns into a trail of food.
#include <cmath>

#include "rules/angles.h"
#include "rules/collision.h"
#include "rules/food.h"
#include "world/world.h"

namespace wrendal {

bool World::offlineCollision(Snake& s, WorldEvents& events) {
  const size_t i = size_t(rules::angleIndex(s.ang));
  if (rules::headCollides(s, angx[i], angy[i], snakes)) s.collided = true;
  if (s.collided) dropBodyFood(s);

  if (!s.collided && insideArena(s.xx, s.yy)) return false;
  killSnake(s);
  s.collided = false;
  if (&s == snake.get()) events.ownSnakeDiedOffline();
  return true;
}

void World::dropBodyFood(Snake& s) {
  rules::dropBodyAsFood(
      s, [this] { return random(); },
      [this](double x, double y, double size, bool fast, int colour) { addFoodInCell(x, y, size, fast, colour); });
}

int World::cellOf(double v) const {
  if (sector_size <= 0) return 0;
  double c = v / sector_size;
  if (!(std::fabs(c) < 1e9)) return 0;
  return int(c);
}

Food* World::addFoodInCell(double x, double y, double size, bool fast, int colour) {
  Food* f = newFood(x, y, size, fast, colour);
  f->sx = cellOf(x);
  f->sy = cellOf(y);
  return f;
}

}  // namespace wrendal
