// Messages about food pellets and prey. Pellets never move and are found by their exact position;
// prey move and are found by id. Appearing, eating and gliding are animated by the world.
//
//   onFoodBatchMessage   "F": a sector's pellets, all filed under the first one's sector
//   onFoodMessage        "b" "f": one pellet ("b" grows in faster)
//   onFoodEatenMessage   "c"
//   onSectorDropMessage  "w"
//   onPreyMessage        "y": a prey added, removed or eaten
//   onPreyMoveMessage    "j"
#include "net/net_client.h"
#include "world/world.h"

namespace wrendal {

namespace {

SnakeRef snakeById(std::unordered_map<int, SnakeRef>& os, int id) {
  auto it = os.find(id);
  return it == os.end() ? nullptr : it->second;
}

int preyIndex(const std::vector<PreyRef>& preys, int id) {
  for (size_t i = preys.size(); i-- > 0;)
    if (preys[i]->id == id) return int(i);
  return -1;
}

}  // namespace

void NetClient::onFoodBatchMessage(const uint8_t* f, size_t n) {
  proto::FoodBatchMessage& m = in_foods;
  if (!decodeInbound(f, n, m) || m.pellets.empty()) return;
  const int sx = world_.cellOf(m.pellets.front().x), sy = world_.cellOf(m.pellets.front().y);
  for (const proto::Pellet& p : m.pellets) {
    Food* fd = world_.newFood(p.x, p.y, p.size, true, p.colour);
    fd->sx = sx;
    fd->sy = sy;
  }
}

void NetClient::onFoodMessage(const uint8_t* f, size_t n) {
  proto::FoodMessage m;
  if (!decodeInbound(f, n, m) || !m.pellet) return;
  world_.addFoodInCell(m.pellet->x, m.pellet->y, m.pellet->size, m.fast, m.pellet->colour);
}

void NetClient::onFoodEatenMessage(const uint8_t* f, size_t n) {
  proto::FoodEatenMessage m;
  if (!decodeInbound(f, n, m)) return;
  std::vector<FoodRef>& foods = world_.foods;
  for (size_t i = foods.size(); i-- > 0;) {
    Food& fd = *foods[i];
    if (fd.xx != m.x || fd.yy != m.y) continue;
    fd.eaten = true;
    world_.detachFood(fd);
    if (m.eater) {
      // it slides into the eater's mouth; with no such eater it goes on the next frame
      fd.eaten_by = snakeById(world_.os, *m.eater);
      fd.eaten_fr = 0;
    } else {
      world_.removeFood(int(i));
    }
    return;
  }
}

void NetClient::onSectorDropMessage(const uint8_t* f, size_t n) {
  proto::SectorDropMessage m;
  if (!decodeInbound(f, n, m) || m.mode == 1) return;
  const std::vector<FoodRef>& foods = world_.foods;
  for (size_t i = foods.size(); i-- > 0;) {
    if (i >= foods.size()) continue;
    const Food& fd = *foods[i];
    if (fd.sx == m.sx && fd.sy == m.sy) world_.removeFood(int(i));
  }
}

void NetClient::onPreyMessage(const uint8_t* f, size_t n) {
  using Kind = proto::PreyMessage::Kind;
  proto::PreyMessage m;
  if (!decodeInbound(f, n, m)) return;
  if (m.kind == Kind::Added) {
    world_.newPrey(m.id, m.x, m.y, m.size, m.colour, m.dir, m.wang, m.ang, m.sp);
    return;
  }
  const int i = preyIndex(world_.preys, m.id);
  if (i < 0) return;
  if (m.kind == Kind::Removed) {
    world_.removePrey(i);
    return;
  }
  Prey& p = *world_.preys[size_t(i)];
  p.eaten = true;
  p.eaten_by = snakeById(world_.os, m.eater);
  if (p.eaten_by)
    p.eaten_fr = 0;
  else
    world_.removePrey(i);
}

void NetClient::onPreyMoveMessage(const uint8_t* f, size_t n) {
  proto::PreyMoveMessage m;
  if (!decodeInbound(f, n, m)) return;
  const int i = preyIndex(world_.preys, m.id);
  if (i >= 0) world_.applyServerPreyMove(*world_.preys[size_t(i)], m, etm, lag_mult);
}

}  // namespace wrendal
