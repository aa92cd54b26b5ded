#include "server/views.h"

#include <algorithm>
#include <cmath>

namespace server {

namespace {
// A held snake or sector is let go only this much farther out than it came in, so that one
// wobbling at the edge is not sent again and again.
constexpr double kLeaveMargin = 200;
// Pellet records per "F" frame.
constexpr size_t kFoodPerFrame = 400;
}  // namespace

double View::halfSize(int sct) {
  double zoom = 0.35 + 0.35 / std::max(1.0, (sct + 16) / 36.0);
  return 640 / zoom + 84;
}

void View::addSnake(const ArenaSnake& s, std::vector<msg::Bytes>& out) {
  snakes_.insert(s.id);
  out.push_back(msg::snakeAdd(s));
  // the addition carries no turn direction: a turning snake is told at once
  if (s.dir != 0) out.push_back(msg::heading(s, protocol_));
}

void View::update(const Arena& a, const std::vector<ArenaEvent>& events, int ownId, double cx, double cy, int ownSct,
                  std::vector<msg::Bytes>& out) {
  using K = ArenaEvent::Kind;
  for (const ArenaEvent& e : events) {
    switch (e.kind) {
      case K::Move:
        if (holdsSnake(e.id)) out.push_back(msg::move(e.id, e.x, e.y, e.px, e.py, e.grew, e.fam, protocol_));
        break;
      case K::Tail:
        if (holdsSnake(e.id)) out.push_back(msg::tail(e.id, e.fam));
        break;
      case K::Fam:
        if (holdsSnake(e.id)) out.push_back(msg::fullness(e.id, e.fam));
        break;
      case K::Heading:
        if (holdsSnake(e.id))
          if (const ArenaSnake* s = a.snake(e.id)) out.push_back(msg::heading(*s, protocol_));
        break;
      case K::Died:
      case K::Removed:
        if (snakes_.erase(e.id)) out.push_back(msg::snakeRemove(e.id, e.kind == K::Died));
        break;
      case K::FoodAdded:
        if (holdsSector(a.sectorOf(e.x), a.sectorOf(e.y))) out.push_back(msg::foodAdd(e.food));
        break;
      case K::FoodEaten:
        // the client flies a pellet into its eater only if it holds that snake; for any other
        // eater it is told the plain form, so the pellet just goes
        if (holdsSector(a.sectorOf(e.x), a.sectorOf(e.y)))
          out.push_back(msg::foodEaten(int(e.x), int(e.y), holdsSnake(e.id) ? e.id : -1));
        break;
      case K::PreyMoved:
        if (holdsPrey(e.prey))
          if (const ArenaPrey* p = a.prey(e.prey)) out.push_back(msg::preyMove(*p));
        break;
      case K::PreyGone:
        if (preys_.erase(e.prey)) out.push_back(msg::preyRemove(e.prey, holdsSnake(e.id) ? e.id : -1));
        break;
    }
  }

  const double h = halfSize(ownSct);
  if (ownId > 0 && !holdsSnake(ownId))
    if (const ArenaSnake* own = a.snake(ownId)) addSnake(*own, out);
  for (const auto& o : a.snakes()) {
    const ArenaSnake& s = *o;
    if (s.dead || s.id == ownId) continue;
    const bool held = holdsSnake(s.id);
    const double r = held ? h + kLeaveMargin : h;
    const bool near = s.maxx >= cx - r && s.minx <= cx + r && s.maxy >= cy - r && s.miny <= cy + r;
    if (near && !held) {
      addSnake(s, out);
    } else if (!near && held) {
      snakes_.erase(s.id);
      out.push_back(msg::snakeRemove(s.id, false));
    }
  }

  for (const ArenaPrey& p : a.preys()) {
    const bool held = holdsPrey(p.id);
    const double r = held ? h + kLeaveMargin : h;
    const bool near = std::fabs(p.xx - cx) <= r && std::fabs(p.yy - cy) <= r;
    if (near && !held) {
      preys_.insert(p.id);
      out.push_back(msg::preyAdd(p));
    } else if (!near && held) {
      preys_.erase(p.id);
      out.push_back(msg::preyRemove(p.id, -1));
    }
  }

  // pellet sectors overlapping the square (plus the client's food margin)
  const int size = a.params().sectorSize;
  if (size <= 0) return;
  const double fh = h + 24;
  const int sx1 = a.sectorOf(cx - fh), sx2 = a.sectorOf(cx + fh);
  const int sy1 = a.sectorOf(cy - fh), sy2 = a.sectorOf(cy + fh);
  const int lx1 = a.sectorOf(cx - fh - kLeaveMargin), lx2 = a.sectorOf(cx + fh + kLeaveMargin);
  const int ly1 = a.sectorOf(cy - fh - kLeaveMargin), ly2 = a.sectorOf(cy + fh + kLeaveMargin);
  for (auto it = sectors_.begin(); it != sectors_.end();) {
    int sx = int(int16_t(*it >> 16)), sy = int(int16_t(*it & 0xFFFF));
    if (sx < lx1 || sx > lx2 || sy < ly1 || sy > ly2) {
      out.push_back(msg::sectorDrop(sx, sy, protocol_));
      it = sectors_.erase(it);
    } else {
      ++it;
    }
  }
  for (int sx = sx1; sx <= sx2; ++sx) {
    for (int sy = sy1; sy <= sy2; ++sy) {
      if (sx < 0 || sy < 0) continue;  // no pellet lies at negative coordinates
      if (!sectors_.insert(Arena::sectorKey(sx, sy)).second) continue;
      if (const auto* v = a.sectorFood(sx, sy))
        for (size_t i = 0; i < v->size(); i += kFoodPerFrame) out.push_back(msg::foodBatch(*v, i, kFoodPerFrame));
    }
  }
}

}  // namespace server
