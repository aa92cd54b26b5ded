// Messages about food pellets and prey. Pellets never move and are found by their exact position;
// prey move and are found by id. Appearing, eating and gliding are animated by the world.
//
//   onFoodBatchMessage   "F": a sector's pellets, all filed under the first one's sector
//   onFoodMessage        "b" "f": one pellet ("b" grows in faster)
//   onFoodEatenMessage   "c"
//   onSectorDropMessage  "w"
//   onPreyMessage        "y": a prey added, removed or eaten
//   onPreyMoveMessage    "j"
#include <cmath>

#include "proto/wire.h"
#include "shell/main.h"
#include "world/easing.h"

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

void Main::onFoodBatchMessage(const uint8_t* f, size_t n) {
  using proto::readU16;
  int sx = 0, sy = 0;
  for (size_t p = 3; p + 6 <= n; p += 6) {
    const double x = readU16(f + p + 1), y = readU16(f + p + 3);
    if (p == 3) {
      sx = cellOf(x);
      sy = cellOf(y);
    }
    Food* fd = newFood(x, y, f[p + 5] / 5.0, true, f[p]);
    fd->sx = sx;
    fd->sy = sy;
  }
}

void Main::onFoodMessage(const uint8_t* f, size_t n) {
  // without a position (a payload of 4 bytes or less) it adds nothing
  if (n <= 7 || shortMessage(f, n, 9)) return;
  addFoodInCell(proto::readU16(f + 4), proto::readU16(f + 6), f[8] / 5.0, f[2] == 'b', f[3]);
}

void Main::onFoodEatenMessage(const uint8_t* f, size_t n) {
  if (shortMessage(f, n, 7)) return;
  const double x = proto::readU16(f + 3), y = proto::readU16(f + 5);
  const bool hasEater = n >= 9;
  for (size_t i = foods.size(); i-- > 0;) {
    Food& fd = *foods[i];
    if (fd.xx != x || fd.yy != y) continue;
    fd.eaten = true;
    detachFood(fd);
    if (hasEater) {
      // it slides into the eater's mouth; with no such eater it goes on the next frame
      fd.eaten_by = snakeById(os, int(proto::readU16(f + 7)));
      fd.eaten_fr = 0;
    } else {
      removeFood(int(i));
    }
    return;
  }
}

void Main::onSectorDropMessage(const uint8_t* f, size_t n) {
  int mode = 2, sx, sy;
  if (protocol_version >= 8) {
    if (shortMessage(f, n, 5)) return;
    sx = f[3];
    sy = f[4];
  } else {
    if (shortMessage(f, n, 8)) return;
    mode = f[3];
    sx = int(proto::readU16(f + 4));
    sy = int(proto::readU16(f + 6));
  }
  if (mode == 1) return;
  for (size_t i = foods.size(); i-- > 0;) {
    if (i >= foods.size()) continue;
    const Food& fd = *foods[i];
    if (fd.sx == sx && fd.sy == sy) removeFood(int(i));
  }
}

void Main::onPreyMessage(const uint8_t* f, size_t n) {
  using namespace proto;
  if (shortMessage(f, n, 5)) return;
  const int id = int(readU16(f + 3));
  const size_t payload = n - 3;
  if (payload == 2) {
    int i = preyIndex(preys, id);
    if (i >= 0) removePrey(i);
    return;
  }
  if (payload == 4) {
    int i = preyIndex(preys, id);
    if (i < 0) return;
    Prey& p = *preys[size_t(i)];
    p.eaten = true;
    p.eaten_by = snakeById(os, int(readU16(f + 5)));
    if (p.eaten_by)
      p.eaten_fr = 0;
    else
      removePrey(i);
    return;
  }
  if (shortMessage(f, n, 22)) return;
  // the wanted heading comes before the heading
  newPrey(id, coord24(f + 6), coord24(f + 9), f[12] / 5.0, f[5], digit8(f + 13), angle24(f + 14), angle24(f + 17),
          speed16(f + 20));
}

void Main::onPreyMoveMessage(const uint8_t* f, size_t n) {
  using namespace proto;
  if (shortMessage(f, n, 9)) return;
  const int i = preyIndex(preys, int(readU16(f + 3)));
  if (i < 0) return;
  Prey& p = *preys[size_t(i)];
  const double x = 1 + 3.0 * readU16(f + 5), y = 1 + 3.0 * readU16(f + 7);
  // how far it has gone since the server sent this, at the speed it had
  const double csp = p.sp * (etm / 8) / 4 * lag_mult;
  const double ox = p.xx, oy = p.yy;
  // the fields this length carries
  switch (n - 3) {
    case 15: p.dir = digit8(f + 9), p.ang = angle24(f + 10), p.wang = angle24(f + 13), p.sp = speed16(f + 16); break;
    case 13: p.dir = digit8(f + 9), p.ang = angle24(f + 10), p.wang = angle24(f + 13); break;
    case 12: p.dir = digit8(f + 9), p.wang = angle24(f + 10), p.sp = speed16(f + 13); break;
    case 11: p.ang = angle24(f + 9), p.sp = speed16(f + 12); break;
    case 10: p.dir = digit8(f + 9), p.wang = angle24(f + 10); break;
    case 9: p.ang = angle24(f + 9); break;
    case 8: p.sp = speed16(f + 9); break;
    default: break;
  }
  // the prey where it is by now
  p.xx = x + std::cos(p.ang) * csp;
  p.yy = y + std::sin(p.ang) * csp;
  // prey glide whether in view or not
  addEasing(p.fxs, p.fpos, rfas, p.xx - ox);
  addEasing(p.fys, p.fpos, rfas, p.yy - oy);
  p.fx = p.fxs[size_t(p.fpos)];
  p.fy = p.fys[size_t(p.fpos)];
  p.ftg = rfc;
}

}  // namespace wrendal
