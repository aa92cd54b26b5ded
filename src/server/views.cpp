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

const std::vector<View*>* ViewIndex::concerned(const Arena& a, const ArenaEvent& e) const {
  using K = ArenaEvent::Kind;
  switch (e.kind) {
    case K::FoodAdded:
    case K::FoodEaten:
      return holders(Sector, Arena::sectorKey(a.sectorOf(e.x), a.sectorOf(e.y)));
    case K::PreyMoved:
    case K::PreyGone:
      return holders(Prey, uint32_t(e.prey));
    default:
      return holders(Snake, uint32_t(e.id));
  }
}

View::~View() {
  if (!index_) return;
  for (uint32_t k : snakes_) index_->remove(ViewIndex::Snake, k, this);
  for (uint32_t k : preys_) index_->remove(ViewIndex::Prey, k, this);
  for (uint32_t k : sectors_) index_->remove(ViewIndex::Sector, k, this);
}

View::View(View&& o) noexcept
    : outbox(std::move(o.outbox)), protocol_(o.protocol_), index_(o.index_), snakes_(std::move(o.snakes_)),
      sectors_(std::move(o.sectors_)), preys_(std::move(o.preys_)) {
  if (index_) {
    for (uint32_t k : snakes_) index_->remove(ViewIndex::Snake, k, &o), index_->add(ViewIndex::Snake, k, this);
    for (uint32_t k : preys_) index_->remove(ViewIndex::Prey, k, &o), index_->add(ViewIndex::Prey, k, this);
    for (uint32_t k : sectors_) index_->remove(ViewIndex::Sector, k, &o), index_->add(ViewIndex::Sector, k, this);
  }
  o.snakes_.clear();
  o.preys_.clear();
  o.sectors_.clear();
}

template <class Set>
bool View::release(ViewIndex::Kind k, Set& set, uint32_t key) {
  if (!set.erase(key)) return false;
  if (index_) index_->remove(k, key, this);
  return true;
}

void Outbox::moveTo(std::vector<msg::Bytes>& out) {
  forEach([&](const msg::Bytes& m) { out.push_back(m); });
  clear();
}

double View::halfSize(int sct) {
  double zoom = 0.35 + 0.35 / std::max(1.0, (sct + 16) / 36.0);
  return 640 / zoom + 84;
}

void View::addSnake(const ArenaSnake& s, Outbox& out) {
  hold(ViewIndex::Snake, snakes_, uint32_t(s.id));
  out.own(msg::snakeAdd(s));
  // the addition carries no turn direction: a turning snake is told at once
  if (s.dir != 0) out.own(msg::heading(s, protocol_));
}

void View::update(const Arena& a, const std::vector<ArenaEvent>& events, int ownId, double cx, double cy, int ownSct,
                  std::vector<msg::Bytes>& out) {
  Outbox box;
  SharedMessages shared(protocol_);
  for (const ArenaEvent& e : events) {
    shared.next();
    apply(a, e, box, shared);
  }
  refresh(a, ownId, cx, cy, ownSct, box);
  box.moveTo(out);
}

void View::apply(const Arena& a, const ArenaEvent& e, std::vector<msg::Bytes>& out) {
  Outbox box;
  SharedMessages shared(protocol_);
  apply(a, e, box, shared);
  box.moveTo(out);
}

void View::refresh(const Arena& a, int ownId, double cx, double cy, int ownSct, std::vector<msg::Bytes>& out) {
  Outbox box;
  refresh(a, ownId, cx, cy, ownSct, box);
  box.moveTo(out);
}

void View::apply(const Arena& a, const ArenaEvent& e, Outbox& out, SharedMessages& shared) {
  using K = ArenaEvent::Kind;
  // the same for every view of this protocol; another protocol's view makes its own
  const bool same = shared.protocol() == protocol_;
  auto send = [&](int form, auto&& make) {
    if (same) out.shared(shared.get(form, make));
    else out.own(make());
  };
  switch (e.kind) {
    case K::Move:
      if (holdsSnake(e.id))
        send(0, [&] { return msg::move(e.id, e.x, e.y, e.px, e.py, e.grew, e.fam, protocol_); });
      break;
    case K::Tail:
      if (holdsSnake(e.id)) send(0, [&] { return msg::tail(e.id, e.fam); });
      break;
    case K::Fam:
      if (holdsSnake(e.id)) send(0, [&] { return msg::fullness(e.id, e.fam); });
      break;
    case K::Heading:
      if (holdsSnake(e.id))
        if (const ArenaSnake* s = a.snake(e.id)) send(0, [&] { return msg::heading(*s, protocol_); });
      break;
    case K::Died:
    case K::Removed:
      if (release(ViewIndex::Snake, snakes_, uint32_t(e.id)))
        send(0, [&] { return msg::snakeRemove(e.id, e.kind == K::Died); });
      break;
    case K::FoodAdded:
      if (holdsSector(a.sectorOf(e.x), a.sectorOf(e.y))) send(0, [&] { return msg::foodAdd(e.food); });
      break;
    case K::FoodEaten:
      // the client flies a pellet into its eater only if it holds that snake; for any other
      // eater it is told the plain form, so the pellet just goes
      if (holdsSector(a.sectorOf(e.x), a.sectorOf(e.y))) {
        if (holdsSnake(e.id)) send(0, [&] { return msg::foodEaten(int(e.x), int(e.y), e.id); });
        else send(1, [&] { return msg::foodEaten(int(e.x), int(e.y), -1); });
      }
      break;
    case K::PreyMoved:
      if (holdsPrey(e.prey))
        if (const ArenaPrey* p = a.prey(e.prey)) send(0, [&] { return msg::preyMove(*p); });
      break;
    case K::PreyGone:
      if (release(ViewIndex::Prey, preys_, uint32_t(e.prey))) {
        if (holdsSnake(e.id)) send(0, [&] { return msg::preyRemove(e.prey, e.id); });
        else send(1, [&] { return msg::preyRemove(e.prey, -1); });
      }
      break;
  }
}

void View::refresh(const Arena& a, int ownId, double cx, double cy, int ownSct, Outbox& out) {
  const double h = halfSize(ownSct), r = h + kLeaveMargin;
  if (ownId > 0 && !holdsSnake(ownId))
    if (const ArenaSnake* own = a.snake(ownId)) addSnake(*own, out);
  // held snakes whose box has left the wider square go ...
  scratch_.clear();
  for (uint32_t id : snakes_) {
    if (int(id) == ownId) continue;
    const ArenaSnake* s = a.snake(int(id));
    if (!s) continue;  // its death or leaving is on its way as an event
    const bool near = !s->body_box.farFrom(cx, cy, r);
    if (!near) scratch_.push_back(id);
  }
  for (uint32_t id : scratch_) {
    release(ViewIndex::Snake, snakes_, id);
    out.own(msg::snakeRemove(int(id), false));
  }
  // ... and those whose box meets the square come
  a.forSnakesIn(cx - h, cy - h, cx + h, cy + h, [&](const ArenaSnake& s) {
    if (s.id != ownId && !holdsSnake(s.id)) addSnake(s, out);
  });

  scratch_.clear();
  for (uint32_t id : preys_) {
    const ArenaPrey* p = a.prey(int(id));
    if (!p || std::fabs(p->xx - cx) > r || std::fabs(p->yy - cy) > r) scratch_.push_back(id);
  }
  for (uint32_t id : scratch_) {
    release(ViewIndex::Prey, preys_, id);
    out.own(msg::preyRemove(int(id), -1));
  }
  a.forPreysIn(cx - h, cy - h, cx + h, cy + h, [&](const ArenaPrey& p) {
    if (holdsPrey(p.id) || std::fabs(p.xx - cx) > h || std::fabs(p.yy - cy) > h) return;
    hold(ViewIndex::Prey, preys_, uint32_t(p.id));
    out.own(msg::preyAdd(p));
  });

  // pellet sectors overlapping the square (plus the client's food margin)
  const int size = a.params().sectorSize;
  if (size <= 0) return;
  const double fh = h + 24;
  const int sx1 = a.sectorOf(cx - fh), sx2 = a.sectorOf(cx + fh);
  const int sy1 = a.sectorOf(cy - fh), sy2 = a.sectorOf(cy + fh);
  const int lx1 = a.sectorOf(cx - fh - kLeaveMargin), lx2 = a.sectorOf(cx + fh + kLeaveMargin);
  const int ly1 = a.sectorOf(cy - fh - kLeaveMargin), ly2 = a.sectorOf(cy + fh + kLeaveMargin);
  scratch_.clear();
  for (uint32_t key : sectors_) {
    int sx = int(int16_t(key >> 16)), sy = int(int16_t(key & 0xFFFF));
    if (sx < lx1 || sx > lx2 || sy < ly1 || sy > ly2) scratch_.push_back(key);
  }
  for (uint32_t key : scratch_) {
    release(ViewIndex::Sector, sectors_, key);
    out.own(msg::sectorDrop(int(int16_t(key >> 16)), int(int16_t(key & 0xFFFF)), protocol_));
  }
  // what is still held lies in the wider square: a bit each there answers "held?" at once
  const int lw = lx2 - lx1 + 1, lh = ly2 - ly1 + 1;
  const bool mapped = size_t(lw) * size_t(lh) <= heldMap_.size() * 64;
  if (mapped) {
    std::fill(heldMap_.begin(), heldMap_.end(), 0);
    for (uint32_t key : sectors_) {
      const size_t bit = size_t(int(int16_t(key >> 16)) - lx1) * size_t(lh) + size_t(int(int16_t(key & 0xFFFF)) - ly1);
      heldMap_[bit >> 6] |= uint64_t(1) << (bit & 63);
    }
  }
  for (int sx = sx1; sx <= sx2; ++sx) {
    for (int sy = sy1; sy <= sy2; ++sy) {
      if (sx < 0 || sy < 0) continue;  // no pellet lies at negative coordinates
      const uint32_t key = Arena::sectorKey(sx, sy);
      if (mapped) {
        const size_t bit = size_t(sx - lx1) * size_t(lh) + size_t(sy - ly1);
        if (heldMap_[bit >> 6] >> (bit & 63) & 1) continue;
      } else if (sectors_.count(key)) {
        continue;
      }
      hold(ViewIndex::Sector, sectors_, key);
      if (const auto* v = a.sectorFood(sx, sy))
        for (size_t i = 0; i < v->size(); i += kFoodPerFrame) out.own(msg::foodBatch(*v, i, kFoodPerFrame));
    }
  }
}

}  // namespace server
