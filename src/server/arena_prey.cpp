// Prey of the arena: a few morsels swimming about near every player, turning now and then,
// kept inside the arena, and eaten by a mouth like pellets, for more growth.
#include <algorithm>
#include <cmath>

#include "rules/angles.h"
#include "rules/constants.h"
#include "rules/food.h"
#include "rules/snake_rules.h"
#include "server/arena.h"

namespace server {

namespace {
constexpr int kPreysNearPlayer = 2;
constexpr double kPreyNear = 1600;
constexpr double kPreyKeep = 2400;
constexpr double kPreySpawnChance = 0.004;  // per step and player
constexpr double kPreyResyncMs = 1000;      // a swimming prey's place is told again this often
// A prey feeds like a pellet this many times its size.
constexpr double kPreyWorth = 3;
}  // namespace

const ArenaPrey* Arena::prey(int id) const {
  auto it = preyAt_.find(id);
  return it == preyAt_.end() ? nullptr : &preys_[it->second];
}

void Arena::removePreyAt(size_t i) {
  preyAt_.erase(preys_[i].id);
  if (i + 1 != preys_.size()) {
    preys_[i] = preys_.back();
    preyAt_[preys_[i].id] = i;
  }
  preys_.pop_back();
  gridDirty_ = true;
}

ArenaPrey& Arena::placePrey(double x, double y, double ang, double sp) {
  ArenaPrey p;
  // ids wrap within 16 bits, skipping any still swimming
  for (int t = 0; t < 65535; ++t) {
    int id = nextPreyId_;
    nextPreyId_ = nextPreyId_ >= 65535 ? 1 : nextPreyId_ + 1;
    if (!prey(id)) {
      p.id = id;
      break;
    }
  }
  p.xx = x;
  p.yy = y;
  p.ang = p.wang = rules::normAngle(ang);
  p.sp = sp;
  p.sz = 6 + random() * 6;
  p.colour = int(random() * rules::palette_size);
  p.next_turn_tm = now_ + 1000 + random() * 2000;
  p.sent_tm = now_;
  preyAt_[p.id] = preys_.size();
  preys_.push_back(p);
  gridDirty_ = true;
  return preys_.back();
}

void Arena::spawnPrey() {
  for (const auto& o : snakes_) {
    const ArenaSnake& s = *o;
    if (s.dead || s.bot) continue;
    if (!(random() < kPreySpawnChance)) continue;
    int near = 0;
    forPreysIn(s.xx - kPreyNear, s.yy - kPreyNear, s.xx + kPreyNear, s.yy + kPreyNear, [&](const ArenaPrey& p) {
      near += std::fabs(p.xx - s.xx) < kPreyNear && std::fabs(p.yy - s.yy) < kPreyNear;
    });
    if (near >= kPreysNearPlayer) continue;
    double a = random() * rules::pi2, d = 500 + random() * 700;
    double x = s.xx + std::cos(a) * d, y = s.yy + std::sin(a) * d;
    if (!insideArena(x, y)) continue;
    placePrey(x, y, random() * rules::pi2, 3 + random());
  }
}

void Arena::movePreys(double now, double vfr) {
  const double c = p_.gameRadius;
  for (auto& p : preys_) {
    bool told = false;
    if (now >= p.next_turn_tm) {
      p.next_turn_tm = now + 1000 + random() * 2000;
      double dx = p.xx - c, dy = p.yy - c;
      double a = dx * dx + dy * dy > 0.8 * 0.8 * radius98() * radius98()
                     ? std::atan2(-dy, -dx)  // back towards the middle
                     : p.ang + (random() - 0.5) * 3;
      rules::steerTowards(a, p.ang, p.dir, p.wang);
      told = true;
    }
    rules::turnTowards(p.dir, p.ang, p.wang, p_.mamu2 * vfr);
    double csp = p.sp * vfr / 4;
    p.xx += std::cos(p.ang) * csp;
    p.yy += std::sin(p.ang) * csp;
    if (told || now - p.sent_tm >= kPreyResyncMs) {
      p.sent_tm = now;
      ArenaEvent e{ArenaEvent::Kind::PreyMoved};
      e.prey = p.id;
      e.x = p.xx;
      e.y = p.yy;
      emit(e);
    }
  }
  // prey far from every player, or out at the edge, go
  for (size_t i = preys_.size(); i-- > 0;) {
    const ArenaPrey& p = preys_[i];
    const bool kept = insideArena(p.xx, p.yy) && p.xx >= 0 && p.yy >= 0 && playerHeadNear(p.xx, p.yy, kPreyKeep);
    if (kept) continue;
    ArenaEvent e{ArenaEvent::Kind::PreyGone};
    e.prey = p.id;
    e.id = -1;
    e.x = p.xx;
    e.y = p.yy;
    emit(e);
    removePreyAt(i);
  }
}

void Arena::eatPreys(ArenaSnake& s, double mx, double my) {
  // a mouth reaches at most 70 × sc13 either way; the cells are from before this step's swim
  const double box = 70 * s.sc13 + 8;
  forPreysIn(mx - box, my - box, mx + box, my + box, [&](const ArenaPrey& cp) {
    ArenaPrey& p = preys_[preyAt_[cp.id]];
    if (p.gone || !rules::mouthReaches(p.xx - mx, p.yy - my, s.sc13)) return;
    p.gone = true;
    s.fam += rules::foodGrowth(growthFactor(s), p.sz * kPreyWorth);
    ArenaEvent e{ArenaEvent::Kind::PreyGone};
    e.prey = p.id;
    e.id = s.id;
    e.x = p.xx;
    e.y = p.yy;
    emit(e);
  });
}

void Arena::removeEatenPreys() {
  for (size_t i = preys_.size(); i-- > 0;)
    if (preys_[i].gone) removePreyAt(i);
}

}  // namespace server
