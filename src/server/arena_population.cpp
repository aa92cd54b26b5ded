// How full a game server's arena is: its radius for the target population, computer snakes that
// fill it up to the target and make room for players, fair starts for every new snake, and
// pellets kept at a steady density around the snakes.
//
//   arenaRadiusFor               the radius a target population gets
//   Arena::spawnVerdict/findSpawn  fair starts
//   Arena::createBot/makeRoom    computer snakes in and out
//   Arena::keepFoodDensity       the first pellets everywhere; topUpAround, those around a snake
#include <algorithm>
#include <cmath>

#include "rules/angles.h"
#include "rules/constants.h"
#include "rules/snake_rules.h"
#include "server/arena.h"

namespace server {

namespace {
constexpr double kAreaPerSnake = 0.8e6;
// A snake going straight covers about 170 units a second; from a fair start (at most 0.6 of the
// radius out, heading roughly inwards) it has more than 1.3 radii of way before the rim.
constexpr int kMinRadius = 4500;
constexpr int kMaxRadius = 32000;  // the whole arena within two-byte places
constexpr int kSpawnTries = 160;
// A newcomer is not dropped into the thick of a crowd: of this many fair starts it gets the one
// with the fewest heads within kCrowdReach, which is about what a player sees around it at first.
constexpr int kFairChoices = 6;
constexpr double kCrowdReach = 1500;
// Sectors around every head (in each direction) whose pellets are kept up: a mouth eats only
// within its own sector and the ones beside it, and every other sector stays as it was laid.
constexpr int kFoodReachSectors = 1;
// Computer snakes that come in during one step, while the arena is below its target.
constexpr int kBotsPerStep = 8;
constexpr double kRoomEveryMs = 250;
constexpr double kRoomFar = 2500;  // beyond this (in x and y) from every player's head
// Farther than the widest view reaches (a long snake's, about 1900 units from its head, and the
// margin a view lets go at): a computer snake this far from every player's head is seen by none.
constexpr double kSeenReach = 2200;
}  // namespace

int arenaRadiusFor(int targetSnakes) {
  const double r = std::sqrt(std::max(1, targetSnakes) * kAreaPerSnake / rules::pi1);
  return int(std::clamp(r, double(kMinRadius), double(kMaxRadius)));
}

int Arena::computerSnakes() const {
  int n = 0;
  for (const auto& o : snakes_) n += o->bot && !o->dead;
  return n;
}

int Arena::players() const {
  int n = 0;
  for (const auto& o : snakes_) n += !o->bot && !o->dead;
  return n;
}

int Arena::wantedBots() const {
  int n = std::max(0, p_.targetSnakes - players());
  return p_.bots >= 0 ? std::min(n, p_.bots) : n;
}

SpawnVerdict Arena::spawnVerdict(double x, double y, double heading, int parts, double fraction) const {
  return judgeSpawn(x, y, heading, parts, fraction, nullptr);
}

bool Arena::seenByPlayer(const ArenaSnake& s) const {
  const rules::BodyBox& b = s.body_box;
  const ArenaGrid& g = grid();
  for (int cx = g.cellOf(b.x1 - kSeenReach); cx <= g.cellOf(b.x2 + kSeenReach); ++cx)
    for (int cy = g.cellOf(b.y1 - kSeenReach); cy <= g.cellOf(b.y2 + kSeenReach); ++cy)
      for (const ArenaSnake* o : g.heads[size_t(cx) * g.dim + cy])
        if (!o->dead && !o->bot && !b.farFrom(o->xx, o->yy, kSeenReach)) return true;
  return false;
}

SpawnVerdict Arena::judgeSpawn(double x, double y, double heading, int parts, double fraction,
                               std::vector<int>* inTheWay) const {
  const double c = p_.gameRadius, dx = x - c, dy = y - c;
  const double inner = (fraction < 0 ? p_.spawnFraction : fraction) * radius98();
  if (dx * dx + dy * dy > inner * inner) return SpawnVerdict::NearRim;
  const double ux = std::cos(heading), uy = std::sin(heading);
  const double tail = std::max(1, parts) * rules::point_spacing;  // the new body trails behind the head
  // only snakes whose box comes near the new body, its way ahead or the watch for heads can matter
  const double tx = x - ux * tail, ty = y - uy * tail, wx = x + ux * kSpawnPathAhead, wy = y + uy * kSpawnPathAhead;
  const double x0 = std::min({tx, wx, x - kSpawnHeadWatch + kSpawnBodyClear}) - kSpawnBodyClear;
  const double x1 = std::max({tx, wx, x + kSpawnHeadWatch - kSpawnBodyClear}) + kSpawnBodyClear;
  const double y0 = std::min({ty, wy, y - kSpawnHeadWatch + kSpawnBodyClear}) - kSpawnBodyClear;
  const double y1 = std::max({ty, wy, y + kSpawnHeadWatch - kSpawnBodyClear}) + kSpawnBodyClear;
  // what one snake does to the start: a body near it outweighs everything, and otherwise the
  // first thing found counts
  auto judgeSnake = [&](const ArenaSnake& o) {
    SpawnVerdict v = SpawnVerdict::Fair;
    auto look = [&](double qx, double qy) {
      const double rx = qx - x, ry = qy - y;
      const double along = rx * ux + ry * uy, side = std::fabs(ry * ux - rx * uy);
      // distance from the point to the new body: the segment from the tail end to the head
      const double t = std::clamp(along, -tail, 0.0);
      const double bx = rx - ux * t, by = ry - uy * t;
      if (bx * bx + by * by < kSpawnBodyClear * kSpawnBodyClear) {
        v = SpawnVerdict::BodyNear;
      } else if (along > 0 && along < kSpawnPathAhead && side < kSpawnPathHalfWidth && v == SpawnVerdict::Fair) {
        v = SpawnVerdict::PathBlocked;
      }
    };
    look(o.xx, o.yy);
    for (const auto& q : o.pts) {
      if (v == SpawnVerdict::BodyNear) return v;
      look(q.xx, q.yy);
    }
    // a head on its way here
    const double hx = x - o.xx, hy = y - o.yy, d = std::sqrt(hx * hx + hy * hy);
    if (d < kSpawnHeadWatch && v == SpawnVerdict::Fair) {
      const double off = std::fabs(rules::normDiff(std::atan2(hy, hx) - o.ang));
      if (off < kSpawnHeadCone) v = SpawnVerdict::HeadComing;
    }
    return v;
  };
  SpawnVerdict worst = SpawnVerdict::Fair;
  forSnakesIn(x0, y0, x1, y1, [&](const ArenaSnake& o) {
    if (worst == SpawnVerdict::BodyNear) return;
    const SpawnVerdict v = judgeSnake(o);
    if (v == SpawnVerdict::Fair) return;
    if (inTheWay && o.bot && !seenByPlayer(o)) {
      inTheWay->push_back(o.id);
    } else if (v == SpawnVerdict::BodyNear || worst == SpawnVerdict::Fair) {
      worst = v;
    }
  });
  return worst;
}

double Arena::clearance(double x, double y, double limit) const {
  double best = limit * limit;
  forSnakesIn(x - limit, y - limit, x + limit, y + limit, [&](const ArenaSnake& o) {
    auto see = [&](double qx, double qy) { best = std::min(best, (qx - x) * (qx - x) + (qy - y) * (qy - y)); };
    see(o.xx, o.yy);
    for (const auto& q : o.pts) see(q.xx, q.yy);
  });
  return std::sqrt(best);
}

bool Arena::findSpawn(int parts, double& x, double& y, double& heading, double fraction) {
  const bool player = fraction < 0;
  if (player) fraction = p_.spawnFraction;
  const double c = p_.gameRadius, inner = fraction * radius98();
  double bestRoom = -1;
  std::vector<int> inTheWay, fewest;
  bool roomy = false;  // a try that is fair once the computer snakes in fewest are gone
  double rx = 0, ry = 0, rh = 0;
  int fair = 0, leastCrowd = 0;
  double fx = 0, fy = 0, fh = 0;
  for (int t = 0; t < kSpawnTries; ++t) {
    const double a = random() * rules::pi2, d = std::sqrt(random()) * inner;
    const double cx = std::trunc(c + std::cos(a) * d), cy = std::trunc(c + std::sin(a) * d);
    // roughly for the middle, so a snake left to go straight crosses the arena before the rim
    const double h = rules::normAngle(d < 1 ? random() * rules::pi2 : a + rules::pi1 + (random() - 0.5) * 1.4);
    inTheWay.clear();
    if (judgeSpawn(cx, cy, h, parts, fraction, player ? &inTheWay : nullptr) == SpawnVerdict::Fair) {
      if (inTheWay.empty()) {
        const int crowd = player ? headsNear(cx, cy, kCrowdReach) : 0;
        if (!fair || crowd < leastCrowd) {
          leastCrowd = crowd;
          fx = cx;
          fy = cy;
          fh = h;
        }
        if (++fair < kFairChoices && crowd > 0) continue;
        break;
      }
      if (!roomy || inTheWay.size() < fewest.size()) {
        roomy = true;
        fewest = inTheWay;
        rx = cx;
        ry = cy;
        rh = h;
      }
      continue;
    }
    if (roomy || fair) continue;
    const double room = clearance(cx, cy, 4 * kSpawnBodyClear);
    if (room > bestRoom) {
      bestRoom = room;
      x = cx;
      y = cy;
      heading = h;
    }
  }
  if (fair) {
    x = fx;
    y = fy;
    heading = fh;
    return true;
  }
  if (!roomy) return false;
  for (int id : fewest) removeSnake(id);
  x = rx;
  y = ry;
  heading = rh;
  return true;
}

void Arena::createBot(double now) {
  const int wanted = wantedBots();
  int bots = computerSnakes();
  for (int count = 0; bots < wanted && count < kBotsPerStep; ++count) {
    lastBotCreation_ = now;
    int id = 0;
    for (int t = 0; t < 20 && !id; ++t) {
      int c = int(10 + random() * 65000);
      if (!byId_.count(c)) id = c;
    }
    if (!id) return;
    int skin = int(random() * 9);
    if (random() < 0.85) skin = std::min(rules::max_skin_cv, int(random() * 44));
    std::string name;
    if (!botNames_.empty())
      name = botNames_[std::min(botNames_.size() - 1, size_t(random() * double(botNames_.size())))];
    int n = rules::computerSnakeParts(0, random());
    double x = 0, y = 0, heading = 0;
    // a computer snake only comes in at a fair start, never laid across someone on the strength
    // of its head's room alone: a long one that finds none comes in shorter, and one that finds
    // none at all waits for a later step (every search counts against the step's share)
    bool fair = findSpawn(n, x, y, heading, kBotSpawnFraction);
    while (!fair && n > 2 && ++count < kBotsPerStep) {
      n = std::max(2, n / 3);
      fair = findSpawn(n, x, y, heading, kBotSpawnFraction);
    }
    if (!fair) continue;
    // the body, built backwards from the head in a gentle random curve: the first point made is
    // the newest
    std::vector<ArenaPoint> made;
    double a = heading + rules::pi1, cx = x, cy = y;
    for (int k = 0; k < n; ++k) {
      cx += std::cos(a) * rules::point_spacing;
      cy += std::sin(a) * rules::point_spacing;
      a += 3 * (random() - 0.5) / n;
      if (!insideArena(cx, cy)) break;
      made.push_back({std::round(cx), std::round(cy)});
    }
    if (made.empty()) continue;
    std::reverse(made.begin(), made.end());
    ArenaSnake& o = placeSnake(id, x, y, heading, made, true);
    o.nick = name;
    o.skin = skin;
    o.cowardice = ArenaSnake::cowardiceFor(random());
    ++bots;
  }
}

void Arena::makeRoom(double now) {
  // only a crowd above the target makes room (a cap on computer snakes only stops new ones)
  if (computerSnakes() + players() <= p_.targetSnakes || now - lastRoomMade_ < kRoomEveryMs) return;
  lastRoomMade_ = now;
  // computer snakes with no player's head near go first: the least likely to be in anyone's
  // view; a crowd far above the target (players streaming in) thins faster
  int excess = computerSnakes() + players() - p_.targetSnakes;
  int go = std::min(excess, 1 + excess / 8);
  for (int pass = 0; pass < 2 && go > 0; ++pass)
    for (auto& o : snakes_) {
      if (go <= 0) break;
      if (!o->bot || o->dead || (pass == 0 && playerHeadNear(o->xx, o->yy, kRoomFar))) continue;
      removeSnake(o->id);
      --go;
    }
}

void Arena::fillSectorFood(int sx, int sy, int upTo) {
  const int size = p_.sectorSize;
  int lying = 0;
  if (const auto* v = sectorFood(sx, sy))
    for (const auto& f : *v) lying += !f.fast;
  for (int tries = 0; lying < upTo && tries < 2 * upTo; ++tries) {
    const double x = (sx + random()) * size, y = (sy + random()) * size;
    const int colour = int(random() * 9);
    if (addFood(x, y, rules::spawnedFoodSize(random()), colour, false)) ++lying;
  }
}

bool Arena::keepFoodDensity() {
  const bool first = !filled_;
  filled_ = true;
  if (!first || p_.sectorSize <= 0 || p_.foodPerSector <= 0) return first;
  // a new arena starts with its pellets lying everywhere
  const int last = sectorOf(2.0 * p_.gameRadius);
  for (int sx = 0; sx <= last; ++sx)
    for (int sy = 0; sy <= last; ++sy) fillSectorFood(sx, sy, p_.foodPerSector);
  return true;
}

// Afterwards, eaten ones grow back around the snakes, a pellet per sector and period.
void Arena::topUpAround(const ArenaSnake& o) {
  if (p_.sectorSize <= 0 || p_.foodPerSector <= 0) return;
  const int cx = sectorOf(o.xx), cy = sectorOf(o.yy);
  for (int sx = std::max(0, cx - kFoodReachSectors); sx <= cx + kFoodReachSectors; ++sx) {
    for (int sy = std::max(0, cy - kFoodReachSectors); sy <= cy + kFoodReachSectors; ++sy) {
      uint32_t& seen = sectorTopped_[sectorKey(sx, sy)];
      if (seen == foodPassSerial_ + 1) continue;
      seen = foodPassSerial_ + 1;  // + 1: a sector never topped up holds 0
      int lying = 0;
      if (const auto* v = sectorFood(sx, sy))
        for (const auto& f : *v) lying += !f.fast;
      if (lying < p_.foodPerSector) fillSectorFood(sx, sy, lying + 1);
    }
  }
}

}  // namespace server
