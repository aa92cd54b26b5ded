// The authoritative arena: players' and computer snakes, pellets, and one step of the rules.
//
//   Arena::addPlayer / removeSnake / steer / setBoost   what sessions ask for
//   Arena::step                                         one step, in the offline game's order
//   moveSnake, collides, kill, growthStep               the snake update; growthStep pays for boosting
//   addFood, eatFoodAt, dropBodyFood, foodPass          pellets: placed, eaten, left by the dead
//   noteHeading                                         when the views must hear of a new heading
// Elsewhere: the population and the pellets' density (arena_population.cpp), the computer
// snakes' decisions (bots.cpp), prey (arena_prey.cpp).
#include "server/arena.h"

#include <algorithm>
#include <cmath>

#include "rules/angles.h"
#include "rules/body.h"
#include "rules/body_points.h"
#include "rules/collision.h"
#include "rules/constants.h"
#include "rules/food.h"
#include "rules/growth.h"
#include "rules/snake_rules.h"
#include "rules/timers.h"

namespace server {

namespace {

// Lets the shared body tightening walk a deque of points.
struct PointsView {
  // A reference, not a copy: changes made through the view land in the snake's own points.
  std::deque<ArenaPoint>& d;
  size_t size() const { return d.size(); }
  ArenaPoint* operator[](size_t i) { return &d[i]; }
};

constexpr double kMsl = rules::point_spacing;
constexpr double kMaxScale = 6;  // no snake's scale goes past this (rules::scaleFor)

}  // namespace

Arena::Arena(const ArenaParams& p, uint64_t seed) : p_(p), rng_(seed) {
  // Must come before anything that measures the arena, since the centre and the grid size are both
  // taken from gameRadius.
  if (p_.gameRadius <= 0) p_.gameRadius = arenaRadiusFor(p_.targetSnakes);
  rules::buildGrowthCurve(p_.mscps, fmlts_, fpsls_);
}

// Rounds down, so places below zero get sectors of their own: with sectors of 450, 899 gives 1,
// 900 gives 2 and -1 gives -1. NaN and huge values give 0, because casting them to int would be
// undefined.
int Arena::sectorOf(double v) const {
  if (p_.sectorSize <= 0) return 0;
  double c = std::floor(v / p_.sectorSize);
  if (!(std::fabs(c) < 1e6)) return 0;
  return int(c);
}

// The arena is a circle around (gameRadius, gameRadius), not around the origin; a place exactly on
// the rim counts as inside.
bool Arena::insideArena(double x, double y) const {
  double dx = x - p_.gameRadius, dy = y - p_.gameRadius, r = radius98();
  return dx * dx + dy * dy <= r * r;
}

// Null stands for a sector without pellets. Don't keep the pointer across eating: the sector's
// list is erased with its last pellet.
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
  // Cut to whole units before the checks, so the place tested is exactly the place stored and
  // sent. On false nothing was added and no event went out.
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
      // The last pellet fills the gap, so removal is cheap but the order within a sector is not
      // kept.
      v[i] = v.back();
      v.pop_back();
      ArenaEvent e{ArenaEvent::Kind::FoodEaten};
      e.id = eater;
      e.x = x;
      e.y = y;
      emit(e);
      // Comes last because v refers into the entry erased here.
      if (v.empty()) food_.erase(it);
      return true;
    }
  }
  return false;
}

// Ids run from 1 to 65535 and then start over, so a freed id is not handed out again until the
// counter comes back round to it. 0 means that every id is taken.
int Arena::newId() {
  for (int tries = 0; tries < 65535; ++tries) {
    int id = nextId_;
    nextId_ = nextId_ >= 65535 ? 1 : nextId_ + 1;
    if (!byId_.count(id)) return id;
  }
  return 0;
}

// Sorts live snakes into square cells: by box into each cell the box touches, by head into one. A
// search over several cells can therefore meet the same snake more than once. The cells hold plain
// pointers, so the grid must be marked dirty whenever snakes_ lets a snake go. Clearing the lists
// instead of replacing them keeps their memory for the next rebuild.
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
    for (int cx = g.cellOf(o->body_box.x1); cx <= g.cellOf(o->body_box.x2); ++cx)
      for (int cy = g.cellOf(o->body_box.y1); cy <= g.cellOf(o->body_box.y2); ++cy) g.boxes[size_t(cx) * g.dim + cy].push_back(o.get());
    g.heads[size_t(g.cellOf(o->xx)) * g.dim + g.cellOf(o->yy)].push_back(o.get());
  }
  for (const auto& p : preys_) g.preys[size_t(g.cellOf(p.xx)) * g.dim + g.cellOf(p.yy)].push_back(p.id);
}

// The cells only narrow the search; the distance is then checked on the current coordinates,
// strictly and on each axis. Snakes that died since the grid was built are skipped here.
bool Arena::playerHeadNear(double x, double y, double d) const {
  const ArenaGrid& g = grid();
  for (int cx = g.cellOf(x - d); cx <= g.cellOf(x + d); ++cx)
    for (int cy = g.cellOf(y - d); cy <= g.cellOf(y + d); ++cy)
      for (const ArenaSnake* o : g.heads[size_t(cx) * g.dim + cy])
        if (!o->dead && !o->bot && std::fabs(o->xx - x) < d && std::fabs(o->yy - y) < d) return true;
  return false;
}

int Arena::headsNear(double x, double y, double d) const {
  const ArenaGrid& g = grid();
  int n = 0;
  for (int cx = g.cellOf(x - d); cx <= g.cellOf(x + d); ++cx)
    for (int cy = g.cellOf(y - d); cy <= g.cellOf(y + d); ++cy)
      for (const ArenaSnake* o : g.heads[size_t(cx) * g.dim + cy])
        n += !o->dead && std::fabs(o->xx - x) < d && std::fabs(o->yy - y) < d;
  return n;
}

const ArenaSnake* Arena::snake(int id) const {
  return byId_.find(id);
}

ArenaSnake* Arena::snake(int id) {
  return byId_.find(id);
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

void Arena::refreshBox(ArenaSnake& s) { s.body_box = rules::measureBody(s); }

// Expects pts oldest first, with the newest point next to the head, since growthStep appends at
// the back and drops from the front. sct is taken from the number of points.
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
  // Needs sct from above, and must come before the tip, which is placed using sc.
  refreshSize(*o);
  o->ltipx = x + std::cos(o->ang) * o->sc * 29 / 2;
  o->ltipy = y + std::sin(o->ang) * o->sc * 29 / 2;
  o->hlt = true;
  o->born_tm = now_;
  // passes are spread over the period by id, whenever the snakes came in
  o->food_pass_tm = now_ - double(id % 6) * (rules::food_pass_ms / 6);
  refreshBox(*o);
  gridDirty_ = true;
  o->sent_ang = o->ang;
  o->sent_wang = o->wang;
  o->sent_dir = 0;
  o->sent_sp = o->sp;
  // Refers to the snake itself on the heap, so it stays good after the pointer moves into snakes_
  // and when that vector grows.
  ArenaSnake& ref = *o;
  byId_.set(id, o.get());
  snakes_.push_back(std::move(o));
  return ref;
}

// Tests body points only, not heads; the box check first spares walking the points of snakes that
// are too far away.
bool Arena::nearAnyBody(double x, double y, double d) const {
  for (const auto& o : snakes_) {
    if (o->dead) continue;
    if (o->body_box.farFrom(x, y, d)) continue;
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
  // Laid from the tail up to one spacing behind the head: with two parts, heading 0 and x = 21600,
  // the points lie at 21516 and 21558.
  for (int k = parts; k >= 1; --k) pts.push_back({std::round(x - std::cos(h) * k * kMsl), std::round(y - std::sin(h) * k * kMsl)});
  ArenaSnake& s = placeSnake(id, x, y, h, pts, false);
  s.nick = nick;
  s.skin = skin;
  return id;
}

void Arena::removeSnake(int id) {
  ArenaSnake* s = snake(id);
  if (!s || s->dead) return;
  // Only marked here; the record stays in snakes_ until the end of the next step, so loops over it
  // by index or pointer are not upset. A second call finds no such id and does nothing.
  s->dead = true;
  byId_.erase(id);
  ArenaEvent e{ArenaEvent::Kind::Removed};
  e.id = id;
  e.x = s->xx;
  e.y = s->yy;
  emit(e);
}

// Only sets the heading to turn to; the turn itself is made bit by bit in moveSnake.
void Arena::steer(int id, double heading) {
  ArenaSnake* s = snake(id);
  if (!s || s->dead) return;
  s->eang = rules::normAngle(heading);
  rules::steerTowards(heading, s->ang, s->dir, s->wang);
}

void Arena::setBoost(int id, bool on) {
  // Records the wish only; step() decides anew each time whether the player can pay for the boost.
  if (ArenaSnake* s = snake(id)) s->boost_wanted = on;
}

// The returned list belongs to the arena and is replaced by the next step, so callers must be done
// with it by then.
const std::vector<ArenaEvent>& Arena::step(double now_ms, double dt_ms) {
  // what came in between (a player leaving) leads this step's events
  events_.swap(pending_);
  pending_.clear();
  now_ = now_ms;
  inStep_ = true;
  // One frame unit is 8 ms: a step of 16 ms gives 2.
  const double vfr = dt_ms / 8;
  // a player's boost holds while there is something to pay with
  for (auto& o : snakes_)
    if (!o->bot && !o->dead) o->accelerating = o->boost_wanted && (o->sct > 2 || o->fam > 0);

  spawnPrey();
  foodPass(now_ms);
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
      // A killed snake keeps its place in snakes_ for now, but its dead flag already keeps the
      // snakes still to move from hitting it.
      kill(s);
      continue;
    }
    growthStep(s);
  }
  movePreys(now_ms, vfr);
  for (auto& o : snakes_) {
    if (o->dead) continue;
    // Boxes are renewed only after every snake has moved, so collisions test against those from
    // the step's start; sweepReach has the margin for that.
    refreshBox(*o);
    noteHeading(*o, now_ms);
  }
  std::erase_if(snakes_, [](const std::unique_ptr<ArenaSnake>& o) { return o->dead; });
  // The erased snakes may still be pointed to from the grid, so it has to be rebuilt before its
  // next use.
  gridDirty_ = true;
  inStep_ = false;
  return events_;
}

void Arena::moveSnake(ArenaSnake& s, double vfr) {
  double mang = p_.mamu * vfr * s.scang * s.spang;
  // At most one point spacing a step, even after a long delay: sweepReach counts on that, and
  // growthStep lays just one point a call. At speed 14 the cap is met at vfr 12, a step of 96 ms.
  double csp = std::min(s.sp * vfr / 4, kMsl);
  rules::turnTowards(s.dir, s.ang, s.wang, mang);
  s.xx += std::cos(s.ang) * csp;
  s.yy += std::sin(s.ang) * csp;
}

// To be called once per step and snake, after its move: moveTip replaces the remembered tip, so a
// second call would sweep from the new tip and miss the path just travelled.
bool Arena::collides(ArenaSnake& s) {
  // the boxes were taken before this step's moves; no snake is wider than kMaxScale
  const rules::TipSweep h = rules::moveTip(s, std::cos(s.ang), std::sin(s.ang));
  bool hit = false;
  // The other snake's scale is not known until it is found, so the search takes the largest
  // possible one; each snake found is then checked with its own.
  const double most = rules::sweepReach(s.sc, kMaxScale);
  forSnakesIn(h.t2.x - most, h.t2.y - most, h.t2.x + most, h.t2.y + most, [&](const ArenaSnake& o) {
    if (hit || &o == &s || o.dead) return;
    if (o.body_box.farFrom(h.t2.x, h.t2.y, rules::sweepReach(s.sc, o.sc))) return;
    hit = rules::sweepHitsBody(h, o);
  });
  if (hit) {
    dropBodyFood(s);
    return true;
  }
  return !insideArena(s.xx, s.yy);  // the edge kills, and leaves nothing behind
}

void Arena::dropBodyFood(const ArenaSnake& s) {
  // addFood keeps pellets on whole units inside the arena, as the views send them
  rules::dropBodyAsFood(
      s, [this] { return random(); },
      [this](double x, double y, double size, bool fast, int colour) { addFood(x, y, size, colour, fast); });
}

void Arena::kill(ArenaSnake& s) {
  s.dead = true;
  // From here on steer and setBoost no longer find the snake, and its id may be given out again.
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
  // A copy, because the points are dropped, added and tightened below while the event still needs
  // the old place.
  const ArenaPoint prev = s.pts.back();
  double dx = s.xx - prev.xx, dy = s.yy - prev.yy;
  // A new point is due once the head is a full spacing from the newest one; until then the body
  // stays as it is.
  if (!(std::sqrt(dx * dx + dy * dy) >= kMsl)) return;
  bool grew = s.fam >= 1;
  if (grew) {
    // One whole unit of fullness buys one part: the tail point stays, so points and sct both go up
    // by one. Otherwise the oldest point goes and the length is unchanged.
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

// The arena as the shared boost cost sees it: the server keeps no dying points, so the tail
// point goes at once.
struct ArenaBoostWorld {
  Arena& a;
  double random() { return a.random(); }
  double growthFactor(const ArenaSnake& s) { return a.growthFactor(s); }
  bool insideArena(double x, double y) { return a.insideArena(x, y); }
  void addFood(double x, double y, double size, bool fast, int colour) { a.addFood(x, y, size, colour, fast); }
  // The front is the oldest point. chargeBoost calls this only with sct above 2 and lowers sct
  // itself afterwards.
  void loseTailPoint(ArenaSnake& s) { s.pts.pop_front(); }
  void sizeRefresh(ArenaSnake& s) { a.refreshSize(s); }
};

// Gives each snake whose turn has come one pass: eat what the mouth reaches, then pay for
// boosting. Both change fam, so the net result is reported once at the end.
void Arena::foodPass(double now) {
  ArenaBoostWorld boost{*this};
  // the first step lays the arena's pellets, and every snake takes its pass
  const bool first = keepFoodDensity();
  if (!first && rules::turnDue(lastFoodPass_, now, rules::food_pass_ms)) {
    lastFoodPass_ = now;
    ++foodPassSerial_;  // each sector grows back at most a pellet a period
  }
  for (size_t n = snakes_.size(); n-- > 0;) {
    ArenaSnake& s = *snakes_[n];
    if (s.dead) continue;
    if (first) s.food_pass_tm = now;
    else if (!rules::takeTurn(s.food_pass_tm, now, rules::food_pass_ms)) continue;
    else topUpAround(s);
    const double oldFam = s.fam;
    // eating
    double reach = rules::mouthReach(s.lsz, s.sp);
    double mx = s.xx + std::cos(s.ang) * reach, my = s.yy + std::sin(s.ang) * reach;
    // Must match the box in mouthReaches; a smaller one here would leave out sectors holding
    // pellets within reach.
    double box = 70 * s.sc13;
    for (int sx = sectorOf(mx - box); sx <= sectorOf(mx + box); ++sx) {
      for (int sy = sectorOf(my - box); sy <= sectorOf(my + box); ++sy) {
        auto it = food_.find(sectorKey(sx, sy));
        if (it == food_.end()) continue;
        auto& v = it->second;
        // Walking backwards makes the removal below work: the pellet moved into the gap comes from
        // the part already checked.
        for (size_t i = v.size(); i-- > 0;) {
          const ArenaFood f = v[i];
          if (!rules::mouthReaches(f.x - mx, f.y - my, s.sc13)) continue;
          // The factor is read again for each pellet, as fam has risen with the one before. At
          // factor 1 a pellet of size 16 gives about 0.82 of a part.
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
    const bool lostTail = rules::chargeBoost(s, now, boost) == rules::BoostPaid::part;
    if (lostTail || s.fam != oldFam) {
      // Tail carries the new fullness too, so a pass sends one of the two events, not both.
      ArenaEvent e{lostTail ? ArenaEvent::Kind::Tail : ArenaEvent::Kind::Fam};
      e.id = s.id;
      e.fam = s.fam;
      emit(e);
    }
  }
  removeEatenPreys();
}

void Arena::noteHeading(ArenaSnake& s, double now) {
  // Taken as a wrapped angle difference, so a heading that crosses the full turn does not look
  // like a big change.
  double dw = std::fabs(rules::normDiff(s.wang - s.sent_wang));
  bool turned = s.dir != s.sent_dir && s.dir != 0;
  bool spChanged = std::fabs(s.sp - s.sent_sp) >= 1.0 / 18;
  // A new turning side or more than 0.05 radians goes out at once; smaller changes wait until 100
  // ms after the last report. A change of 0.06 is sent now, one of 0.01 may wait.
  bool due = turned || dw > 0.05 || ((dw > 0.001 || spChanged) && now - s.sent_tm >= 100);
  if (!due) return;
  // Updated only when something is sent, so slow drift adds up against the last report until it
  // passes a limit.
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
