// The authoritative arena: players' and computer snakes, pellets, and one step of the rules.
//
//   Arena::addPlayer / removeSnake / steer / setBoost   what sessions ask for
//   Arena::step                                         one step, in the offline game's order
//   moveSnake, collides, kill, growthStep               the snake update
//   foodPass, spawnFood, removeFarFood                  pellets: eating, boosting, spawning
//   noteHeading                                         when the views must hear of a new heading
#include "server/arena.h"

#include <algorithm>
#include <cmath>

#include "rules/angles.h"
#include "rules/body.h"
#include "rules/collision.h"
#include "rules/constants.h"
#include "rules/food.h"
#include "rules/growth.h"
#include "rules/snake_rules.h"

namespace server {

namespace {

// Lets the shared body tightening walk a deque of points.
struct PointsView {
  std::deque<ArenaPoint>& d;
  size_t size() const { return d.size(); }
  ArenaPoint* operator[](size_t i) { return &d[i]; }
};

constexpr double kMsl = rules::point_spacing;
constexpr double kMaxScale = 6;  // no snake's scale goes past this (rules::scaleFor)

}  // namespace

Arena::Arena(const ArenaParams& p, uint64_t seed) : p_(p), rng_(seed) {
  if (p_.gameRadius <= 0) p_.gameRadius = arenaRadiusFor(p_.targetSnakes);
  rules::buildGrowthCurve(p_.mscps, fmlts_, fpsls_);
}

int Arena::sectorOf(double v) const {
  if (p_.sectorSize <= 0) return 0;
  double c = std::floor(v / p_.sectorSize);
  if (!(std::fabs(c) < 1e6)) return 0;
  return int(c);
}

bool Arena::insideArena(double x, double y) const {
  double dx = x - p_.gameRadius, dy = y - p_.gameRadius, r = radius98();
  return dx * dx + dy * dy <= r * r;
}

const std::vector<ArenaFood>* Arena::sectorFood(int sx, int sy) const {
  auto it = food_.find(sectorKey(sx, sy));
  return it == food_.end() ? nullptr : &it->second;
}

size_t Arena::foodCount() const {
  size_t n = 0;
  for (const auto& [k, v] : food_) n += v.size();
  return n;
}

bool Arena::addFood(double x, double y, double sz, int colour, bool fast) {
  ArenaFood f;
  f.x = int(std::trunc(x));
  f.y = int(std::trunc(y));
  if (!insideArena(f.x, f.y) || f.x < 0 || f.y < 0 || f.x > 65535 || f.y > 65535) return false;
  f.sz = std::clamp(sz, 0.0, 51.0);  // sent as sz × 5 in one byte
  f.colour = colour;
  f.fast = fast;
  food_[sectorKey(sectorOf(f.x), sectorOf(f.y))].push_back(f);
  ArenaEvent e{ArenaEvent::Kind::FoodAdded};
  e.x = f.x;
  e.y = f.y;
  e.food = f;
  emit(e);
  return true;
}

bool Arena::eatFoodAt(int x, int y, int eater) {
  auto it = food_.find(sectorKey(sectorOf(x), sectorOf(y)));
  if (it == food_.end()) return false;
  auto& v = it->second;
  for (size_t i = v.size(); i-- > 0;) {
    if (v[i].x == x && v[i].y == y) {
      v[i] = v.back();
      v.pop_back();
      ArenaEvent e{ArenaEvent::Kind::FoodEaten};
      e.id = eater;
      e.x = x;
      e.y = y;
      emit(e);
      if (v.empty()) food_.erase(it);
      return true;
    }
  }
  return false;
}

int Arena::newId() {
  for (int tries = 0; tries < 65535; ++tries) {
    int id = nextId_;
    nextId_ = nextId_ >= 65535 ? 1 : nextId_ + 1;
    if (!byId_.count(id)) return id;
  }
  return 0;
}

void Arena::rebuildGrid() const {
  gridDirty_ = false;
  ArenaGrid& g = grid_;
  g.dim = std::max(1, int(std::ceil(2.0 * p_.gameRadius / ArenaGrid::kCell)) + 1);
  const size_t cells = size_t(g.dim) * size_t(g.dim);
  g.boxes.resize(cells);
  g.heads.resize(cells);
  g.preys.resize(cells);
  for (auto& v : g.boxes) v.clear();
  for (auto& v : g.heads) v.clear();
  for (auto& v : g.preys) v.clear();
  for (const auto& o : snakes_) {
    if (o->dead) continue;
    for (int cx = g.cellOf(o->minx); cx <= g.cellOf(o->maxx); ++cx)
      for (int cy = g.cellOf(o->miny); cy <= g.cellOf(o->maxy); ++cy) g.boxes[size_t(cx) * g.dim + cy].push_back(o.get());
    g.heads[size_t(g.cellOf(o->xx)) * g.dim + g.cellOf(o->yy)].push_back(o.get());
  }
  for (const auto& p : preys_) g.preys[size_t(g.cellOf(p.xx)) * g.dim + g.cellOf(p.yy)].push_back(p.id);
}

bool Arena::playerHeadNear(double x, double y, double d) const {
  const ArenaGrid& g = grid();
  for (int cx = g.cellOf(x - d); cx <= g.cellOf(x + d); ++cx)
    for (int cy = g.cellOf(y - d); cy <= g.cellOf(y + d); ++cy)
      for (const ArenaSnake* o : g.heads[size_t(cx) * g.dim + cy])
        if (!o->dead && !o->bot && std::fabs(o->xx - x) < d && std::fabs(o->yy - y) < d) return true;
  return false;
}

const ArenaSnake* Arena::snake(int id) const {
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second;
}

ArenaSnake* Arena::snake(int id) {
  auto it = byId_.find(id);
  return it == byId_.end() ? nullptr : it->second;
}

int Arena::lengthScore(int sct, double fam) const { return rules::lengthScore(fmlts_, fpsls_, sct, fam); }

double Arena::growthFactor(const ArenaSnake& s) const {
  return rules::growthFactor(fmlts_, p_.mscps, s.sct, s.fam);
}

void Arena::refreshSize(ArenaSnake& s) {
  rules::SnakeScale k = rules::scaleFor(s.sct);
  s.sc = k.sc;
  s.sc13 = k.sc13;
  s.lsz = k.lsz;
  s.scang = k.scang;
  s.normal_speed = rules::normalSpeedFor(p_.normalSpeed1, p_.normalSpeed2, s.sc);
}

void Arena::refreshBox(ArenaSnake& s) {
  s.minx = s.maxx = s.xx;
  s.miny = s.maxy = s.yy;
  for (const auto& q : s.pts) {
    s.minx = std::min(s.minx, q.xx);
    s.maxx = std::max(s.maxx, q.xx);
    s.miny = std::min(s.miny, q.yy);
    s.maxy = std::max(s.maxy, q.yy);
  }
}

ArenaSnake& Arena::placeSnake(int id, double x, double y, double ang, const std::vector<ArenaPoint>& pts, bool bot) {
  auto o = std::make_unique<ArenaSnake>();
  o->id = id;
  o->bot = bot;
  o->xx = x;
  o->yy = y;
  o->ang = o->wang = o->eang = rules::normAngle(ang);
  o->pts.assign(pts.begin(), pts.end());
  o->sct = int(o->pts.size());
  o->sp = p_.normalSpeed1;
  o->spang = std::min(1.0, o->sp / p_.spangdv);
  refreshSize(*o);
  o->ltipx = x + std::cos(o->ang) * o->sc * 29 / 2;
  o->ltipy = y + std::sin(o->ang) * o->sc * 29 / 2;
  o->hlt = true;
  o->born_tm = now_;
  refreshBox(*o);
  gridDirty_ = true;
  o->sent_ang = o->ang;
  o->sent_wang = o->wang;
  o->sent_dir = 0;
  o->sent_sp = o->sp;
  ArenaSnake& ref = *o;
  byId_[id] = o.get();
  snakes_.push_back(std::move(o));
  return ref;
}

bool Arena::nearAnyBody(double x, double y, double d) const {
  for (const auto& o : snakes_) {
    if (o->dead) continue;
    if (x < o->minx - d || x > o->maxx + d || y < o->miny - d || y > o->maxy + d) continue;
    for (const auto& q : o->pts)
      if (std::fabs(q.xx - x) < d && std::fabs(q.yy - y) < d) return true;
  }
  return false;
}

int Arena::addPlayer(const std::string& nick, int skin) {
  int id = newId();
  if (!id) return 0;
  const int parts = std::max(1, p_.startParts);
  double x = p_.gameRadius, y = p_.gameRadius, h = 0;
  findSpawn(parts, x, y, h);
  std::vector<ArenaPoint> pts;
  for (int k = parts; k >= 1; --k) pts.push_back({std::round(x - std::cos(h) * k * kMsl), std::round(y - std::sin(h) * k * kMsl)});
  ArenaSnake& s = placeSnake(id, x, y, h, pts, false);
  s.nick = nick;
  s.skin = skin;
  return id;
}

void Arena::removeSnake(int id) {
  ArenaSnake* s = snake(id);
  if (!s || s->dead) return;
  s->dead = true;
  byId_.erase(id);
  ArenaEvent e{ArenaEvent::Kind::Removed};
  e.id = id;
  e.x = s->xx;
  e.y = s->yy;
  emit(e);
}

void Arena::steer(int id, double heading) {
  ArenaSnake* s = snake(id);
  if (!s || s->dead) return;
  s->eang = rules::normAngle(heading);
  rules::steerTowards(heading, s->ang, s->dir, s->wang);
}

void Arena::setBoost(int id, bool on) {
  if (ArenaSnake* s = snake(id)) s->boost_wanted = on;
}

const std::vector<ArenaEvent>& Arena::step(double now_ms, double dt_ms) {
  // what came in between (a player leaving) leads this step's events
  events_.swap(pending_);
  pending_.clear();
  now_ = now_ms;
  inStep_ = true;
  const double vfr = dt_ms / 8;
  // a player's boost holds while there is something to pay with
  for (auto& o : snakes_)
    if (!o->bot && !o->dead) o->accelerating = o->boost_wanted && (o->sct > 2 || o->fam > 0);

  spawnPrey();
  if (!filled_ || now_ms - lastFoodPass_ > 100) {
    lastFoodPass_ = now_ms;
    foodPass(now_ms);
  }
  makeRoom(now_ms);
  createBot(now_ms);
  decideBots(now_ms);

  // boost ramps
  for (auto& o : snakes_) {
    ArenaSnake& s = *o;
    if (s.dead) continue;
    if (rules::boostRampStep(s.accelerating, s.acceleration_amount, s.sc, vfr)) {
      s.sp = rules::rampedSpeed(s.normal_speed, p_.normalSpeed3, s.acceleration_amount);
      s.spang = std::min(1.0, s.sp / p_.spangdv);
    }
  }
  // the snake update, last index first as the offline game walks it
  for (size_t n = snakes_.size(); n-- > 0;) {
    ArenaSnake& s = *snakes_[n];
    if (s.dead) continue;
    moveSnake(s, vfr);
    if (collides(s)) {
      kill(s);
      continue;
    }
    growthStep(s);
  }
  movePreys(now_ms, vfr);
  for (auto& o : snakes_) {
    if (o->dead) continue;
    refreshBox(*o);
    noteHeading(*o, now_ms);
  }
  std::erase_if(snakes_, [](const std::unique_ptr<ArenaSnake>& o) { return o->dead; });
  gridDirty_ = true;
  inStep_ = false;
  return events_;
}

void Arena::moveSnake(ArenaSnake& s, double vfr) {
  double mang = p_.mamu * vfr * s.scang * s.spang;
  double csp = std::min(s.sp * vfr / 4, kMsl);
  rules::turnTowards(s.dir, s.ang, s.wang, mang);
  s.xx += std::cos(s.ang) * csp;
  s.yy += std::sin(s.ang) * csp;
}

bool Arena::collides(ArenaSnake& s) {
  const double ux = std::cos(s.ang), uy = std::sin(s.ang);
  rules::Vec t2{s.xx + ux * s.sc * 29 / 2, s.yy + uy * s.sc * 29 / 2};
  rules::Vec t1 = s.hlt ? rules::Vec{s.ltipx, s.ltipy} : rules::Vec{t2.x + 0.01, t2.y + 0.01};
  s.hlt = true;
  s.ltipx = t2.x;
  s.ltipy = t2.y;
  bool hit = false;
  // the boxes were taken before this step's moves; a head moves at most one spacing a step, and
  // no snake is wider than kMaxScale
  const double most = 3.666 * (s.sc + kMaxScale) * 29 / 2 + kMsl;
  forSnakesIn(t2.x - most, t2.y - most, t2.x + most, t2.y + most, [&](const ArenaSnake& o) {
    if (hit || &o == &s) return;
    double reach = 3.666 * (s.sc + o.sc) * 29 / 2 + kMsl;
    if (t2.x < o.minx - reach || t2.x > o.maxx + reach || t2.y < o.miny - reach || t2.y > o.maxy + reach) return;
    rules::Vec q{o.ltipx, o.ltipy};
    rules::Vec p{o.xx, o.yy};
    if (rules::headHitsBody(t1, t2, ux, uy, s.sc, o.sc, q, p)) {
      hit = true;
      return;
    }
    for (size_t j = o.pts.size(); j-- > 0;) {
      q = p;
      p = {o.pts[j].xx, o.pts[j].yy};
      if (rules::headHitsBody(t1, t2, ux, uy, s.sc, o.sc, q, p)) {
        hit = true;
        return;
      }
    }
  });
  if (hit) {
    dropBodyFood(s);
    return true;
  }
  return !insideArena(s.xx, s.yy);  // the edge kills, and leaves nothing behind
}

void Arena::dropBodyFood(const ArenaSnake& s) {
  double ax = s.xx, ay = s.yy;
  for (size_t j = s.pts.size(); j-- > 0;) {
    const ArenaPoint& b = s.pts[j];
    const double mx = (ax + b.xx) / 2, my = (ay + b.yy) / 2;
    for (int k = 0; k < 2; ++k) {
      double x = (k == 0 ? ax : mx) + s.lsz * (random() - 0.5);
      double y = (k == 0 ? ay : my) + s.lsz * (random() - 0.5);
      addFood(x, y, rules::body_food_size, int(random() * 8), true);
    }
    ax = b.xx;
    ay = b.yy;
  }
}

void Arena::kill(ArenaSnake& s) {
  s.dead = true;
  byId_.erase(s.id);
  ArenaEvent e{ArenaEvent::Kind::Died};
  e.id = s.id;
  e.x = s.xx;
  e.y = s.yy;
  e.sct = s.sct;
  e.fam = s.fam;
  emit(e);
}

void Arena::growthStep(ArenaSnake& s) {
  if (s.pts.empty()) return;
  const ArenaPoint prev = s.pts.back();
  double dx = s.xx - prev.xx, dy = s.yy - prev.yy;
  if (!(std::sqrt(dx * dx + dy * dy) >= kMsl)) return;
  bool grew = s.fam >= 1;
  if (grew) {
    s.fam -= 1;
    ++s.sct;
  } else {
    s.pts.pop_front();
  }
  // whole units, so that every client rebuilds exactly this point from the move message
  s.pts.push_back({std::round(s.xx), std::round(s.yy)});
  PointsView view{s.pts};
  rules::tightenBody(view, p_.cst, [](ArenaPoint&, double, double) {});
  refreshSize(s);
  ArenaEvent e{ArenaEvent::Kind::Move};
  e.id = s.id;
  e.x = s.pts.back().xx;
  e.y = s.pts.back().yy;
  e.px = prev.xx;
  e.py = prev.yy;
  e.grew = grew;
  e.fam = s.fam;
  emit(e);
}

void Arena::foodPass(double now) {
  keepFoodDensity();
  for (size_t n = snakes_.size(); n-- > 0;) {
    ArenaSnake& s = *snakes_[n];
    if (s.dead) continue;
    const double oldFam = s.fam;
    // eating
    double reach = rules::mouthReach(s.lsz, s.sp);
    double mx = s.xx + std::cos(s.ang) * reach, my = s.yy + std::sin(s.ang) * reach;
    double box = 70 * s.sc13;
    for (int sx = sectorOf(mx - box); sx <= sectorOf(mx + box); ++sx) {
      for (int sy = sectorOf(my - box); sy <= sectorOf(my + box); ++sy) {
        auto it = food_.find(sectorKey(sx, sy));
        if (it == food_.end()) continue;
        auto& v = it->second;
        for (size_t i = v.size(); i-- > 0;) {
          const ArenaFood f = v[i];
          if (!rules::mouthReaches(f.x - mx, f.y - my, s.sc13)) continue;
          s.fam += rules::foodGrowth(growthFactor(s), f.sz);
          v[i] = v.back();
          v.pop_back();
          ArenaEvent e{ArenaEvent::Kind::FoodEaten};
          e.id = s.id;
          e.x = f.x;
          e.y = f.y;
          emit(e);
        }
        if (v.empty()) food_.erase(it);
      }
    }
    eatPreys(s, mx, my);
    // boosting costs length, dropped behind as small fast pellets
    bool lostTail = false;
    if (s.accelerating && now - s.last_poop_tm > rules::boost_charge_ms) {
      s.last_poop_tm = now;
      if (rules::boostDropsFood(s.sct, s.fam) && !s.pts.empty()) {
        double size = rules::boostFoodSize(random());
        int colour = int(random() * 9);
        addFood(s.pts.front().xx, s.pts.front().yy, size, colour, true);
      }
      s.fam -= rules::boost_charge * growthFactor(s);
      if (s.fam <= 0) {
        if (s.sct <= 2) {
          s.fam = 0;
          s.accelerating = false;
        } else {
          s.fam += 0.999999999;
          s.pts.pop_front();
          --s.sct;
          refreshSize(s);
          lostTail = true;
        }
      }
    }
    if (lostTail || s.fam != oldFam) {
      ArenaEvent e{lostTail ? ArenaEvent::Kind::Tail : ArenaEvent::Kind::Fam};
      e.id = s.id;
      e.fam = s.fam;
      emit(e);
    }
  }
  removeEatenPreys();
}

void Arena::noteHeading(ArenaSnake& s, double now) {
  double dw = std::fabs(rules::normDiff(s.wang - s.sent_wang));
  bool turned = s.dir != s.sent_dir && s.dir != 0;
  bool spChanged = std::fabs(s.sp - s.sent_sp) >= 1.0 / 18;
  bool due = turned || dw > 0.05 || ((dw > 0.001 || spChanged) && now - s.sent_tm >= 100);
  if (!due) return;
  s.sent_ang = s.ang;
  s.sent_wang = s.wang;
  s.sent_dir = s.dir;
  s.sent_sp = s.sp;
  s.sent_tm = now;
  ArenaEvent e{ArenaEvent::Kind::Heading};
  e.id = s.id;
  emit(e);
}

}  // namespace server
