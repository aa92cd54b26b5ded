/*
 * Fills the lookup tables before any snake moves.
 */
#include "world/world.h"

namespace wrendal {

// The generator is kept by reference and must outlive the world.
World::World(host::Random& random) : random_(random) {
  fillAngleTables();
  buildEasingTables();
  buildSkinPatterns();
}

}  // namespace wrendal
