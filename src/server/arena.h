#pragma once
// The authoritative arena of one game server: every snake (players' and computer snakes), every
// pellet, and the rules that move them, with the same numbers the offline game uses. It knows
// nothing of sockets: each step returns what happened, and the views (views.h) turn that into
// each player's message stream.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "rules/body_points.h"
#include "rules/bot_rules.h"

namespace server {

// What the setup message announces, and the few rules of our own around it.
struct ArenaParams {
  // 0: derived from targetSnakes (arenaRadiusFor), so that the arena is as crowded as it is lively.
  // Clients learn it once, from "a": it stays as it is for the life of the arena.
  int gameRadius = 0;
  int mscps = 411;
  int sectorSize = 480;
  double spangdv = 4.8;
  double normalSpeed1 = 5.39;
  double normalSpeed2 = 0.4;
  double normalSpeed3 = 14;
  double mamu = 0.033;
  double mamu2 = 0.028;
  double cst = 0.43;
  // Players and computer snakes together: computer snakes fill the arena up to this many and make
  // room as players join.
  int targetSnakes = 120;
  int bots = -1;          // at most this many computer snakes; below 0, as many as the target asks
  int startParts = 2;     // body parts of a player's new snake
  // New snakes start within this fraction of the usable radius from the centre, away from the rim.
  double spawnFraction = 0.6;
  // Pellets kept lying in every sector near a snake (dropped ones come on top).
  int foodPerSector = 10;
  // A death of at least this length score may become today's longest; below 0, the bar follows
  // the day's games (server/day_scores.h).
  int victoryMinScore = -1;
};

struct ArenaPoint {
  double xx = 0, yy = 0;
};

// The arena radius for a target population: 800,000 square units per snake (a
// newcomer's view meets ten to fifteen snakes then), never so small that a snake going straight from
// a fair start meets the rim within half a minute, never beyond what two-byte places can carry.
int arenaRadiusFor(int targetSnakes);

// Why a place is no fair start for a new snake (Arena::spawnVerdict).
enum class SpawnVerdict { Fair, NearRim, BodyNear, PathBlocked, HeadComing };

struct ArenaFood {
  int x = 0, y = 0;  // whole world units: the client finds pellets by their exact place
  double sz = 0;
  int colour = 0;
  bool fast = false;
};

// A computer snake's mind is its base, the same the offline game's computer snakes have; its
// target is a copy of the pellet steered to, which may be gone.
struct ArenaSnake : rules::BotMind<std::optional<ArenaFood>> {
  int id = 0;
  std::string nick;
  int skin = 0;
  bool bot = false;
  double xx = 0, yy = 0;  // head
  double ang = 0, wang = 0, eang = 0;
  int dir = 0;
  double sp = 0;
  double fam = 0;
  int sct = 0;  // parts: pts.size(); the server keeps no dying points
  std::deque<ArenaPoint> pts;  // oldest first; the newest is where the head last laid a point
  double sc = 1, sc13 = 1, lsz = 29, scang = 1, spang = 1, normal_speed = 0;
  bool accelerating = false;
  double acceleration_amount = 0;
  double last_poop_tm = 0;
  // its own food pass (eating, paying for boost, pellets growing back around it): the snakes'
  // passes fall in different steps, so that no one step does them all
  double food_pass_tm = 0;
  double born_tm = 0;  // arena time it came in: young snakes are left alone
  bool hlt = false;
  double ltipx = 0, ltipy = 0;
  bool dead = false;
  // the player's wish (players only)
  bool boost_wanted = false;
  // box around the head and every point, refreshed each step
  rules::BodyBox body_box;
  mutable uint32_t visit_stamp = 0;  // ArenaGrid: each snake visited once per search
  // what the views were last told about the heading and speed
  double sent_ang = -1, sent_wang = -1, sent_sp = -1;
  int sent_dir = -1;
  double sent_tm = 0;
};

// A prey: a glowing morsel that swims about near the players and is worth more than a pellet.
struct ArenaPrey {
  int id = 0;
  double xx = 0, yy = 0;
  double sz = 0;
  int colour = 0;
  int dir = 0;
  double ang = 0, wang = 0, sp = 0;
  double next_turn_tm = 0;  // when it picks a new way to swim
  double sent_tm = 0;       // when the views were last told where it is
  bool gone = false;        // eaten in this food pass
};

// Snakes (by their boxes, heads apart) and prey of the arena filed in square cells, so that a
// question about one neighbourhood looks at the few things there and not at everything. Rebuilt
// after every step and whenever something came in between.
struct ArenaGrid {
  static constexpr double kCell = 1024;
  int dim = 0;  // cells per side, covering 0 to twice the radius (places beyond go to the edge cells)
  std::vector<std::vector<const ArenaSnake*>> boxes, heads;
  std::vector<std::vector<int>> preys;  // prey ids
  int cellOf(double v) const {
    const double c = std::floor(v / kCell);
    return !(c > 0) ? 0 : c >= dim - 1 ? dim - 1 : int(c);
  }
};

// What one step did, in order.
struct ArenaEvent {
  enum class Kind {
    Move,      // the head laid a new point (x, y) after (px, py); grew: it grew, fam its fullness
    Tail,      // lost its tail point outside a move (boosting); fam
    Fam,       // fullness changed (eating, boosting); fam
    Heading,   // ang / wang / dir / sp changed enough to tell
    Died,      // the snake died at (x, y) (its body became pellets)
    Removed,   // a computer snake far from every player left without dying
    FoodAdded, // pellet at (x, y) with sz, colour, fast
    FoodEaten, // pellet at (x, y) eaten by snake id (the event's id), -1 if just removed
    PreyMoved, // prey (prey) changed its way, or is due a place update
    PreyGone,  // prey (prey) eaten by snake id (the event's id), -1 if just removed
  };
  explicit ArenaEvent(Kind k) : kind(k) {}
  Kind kind;
  int id = -1;
  double x = 0, y = 0;
  double px = 0, py = 0;  // Move: the point laid before this one
  double fam = 0;
  int sct = 0;  // Died: the length it died at, with fam
  bool grew = false;
  ArenaFood food;
  int prey = 0;
};

class Arena {
 public:
  explicit Arena(const ArenaParams& p, uint64_t seed);

  const ArenaParams& params() const { return p_; }
  double radius98() const { return 0.98 * p_.gameRadius; }

  // A player's new snake at a fair start (findSpawn); 0 when the arena is full of ids.
  int addPlayer(const std::string& nick, int skin);
  // Takes a snake out without a death (a player who left); the next step tells of it.
  void removeSnake(int id);
  void steer(int id, double heading);
  void setBoost(int id, bool on);

  // One step of dt_ms milliseconds at time now_ms. Returns what happened.
  const std::vector<ArenaEvent>& step(double now_ms, double dt_ms);

  const ArenaSnake* snake(int id) const;
  ArenaSnake* snake(int id);
  const std::vector<std::unique_ptr<ArenaSnake>>& snakes() const { return snakes_; }
  int lengthScore(const ArenaSnake& s) const { return lengthScore(s.sct, s.fam); }
  int lengthScore(int sct, double fam) const;
  double growthFactor(const ArenaSnake& s) const;

  // Pellets, filed by sector.
  static uint32_t sectorKey(int sx, int sy) { return uint32_t(sx & 0xFFFF) << 16 | uint32_t(sy & 0xFFFF); }
  int sectorOf(double v) const;
  const std::vector<ArenaFood>* sectorFood(int sx, int sy) const;
  size_t foodCount() const;
  // Places a pellet at (x, y) if it is inside the arena; returns whether it did.
  bool addFood(double x, double y, double sz, int colour, bool fast);

  const std::vector<ArenaPrey>& preys() const { return preys_; }
  const ArenaPrey* prey(int id) const;

  // Every live snake whose box meets the rectangle, once each; every prey in it (by cells: the
  // caller checks the exact place).
  template <class Visit>
  void forSnakesIn(double x0, double y0, double x1, double y1, Visit&& visit) const {
    const ArenaGrid& g = grid();
    const uint32_t stamp = ++visitStamp_;
    for (int cx = g.cellOf(x0); cx <= g.cellOf(x1); ++cx)
      for (int cy = g.cellOf(y0); cy <= g.cellOf(y1); ++cy)
        for (const ArenaSnake* o : g.boxes[size_t(cx) * g.dim + cy]) {
          if (o->visit_stamp == stamp || o->dead) continue;
          o->visit_stamp = stamp;
          if (o->body_box.x2 >= x0 && o->body_box.x1 <= x1 && o->body_box.y2 >= y0 && o->body_box.y1 <= y1) visit(*o);
        }
  }
  template <class Visit>
  void forPreysIn(double x0, double y0, double x1, double y1, Visit&& visit) const {
    const ArenaGrid& g = grid();
    for (int cx = g.cellOf(x0); cx <= g.cellOf(x1); ++cx)
      for (int cy = g.cellOf(y0); cy <= g.cellOf(y1); ++cy)
        for (int id : g.preys[size_t(cx) * g.dim + cy])
          if (const ArenaPrey* p = prey(id)) visit(*p);
  }
  // Whether a player's head lies within d (in x and y) of (x, y).
  bool playerHeadNear(double x, double y, double d) const;
  // Heads of living snakes within d (in x and y) of (x, y).
  int headsNear(double x, double y, double d) const;
  ArenaPrey& placePrey(double x, double y, double ang, double sp);

  // For tests and tools: a snake made exactly as given (points oldest first).
  ArenaSnake& placeSnake(int id, double x, double y, double ang, const std::vector<ArenaPoint>& pts, bool bot);

  double random() { return uni_(rng_); }

  // Fair starts. A new snake's head must lie within spawnFraction (computer snakes:
  // kBotSpawnFraction) of the usable radius; no body
  // point within kSpawnBodyClear of the head or of any point of the new body; nothing within
  // kSpawnPathHalfWidth of the first kSpawnPathAhead units of its way; and no head within
  // kSpawnHeadWatch whose heading points within kSpawnHeadCone of the place.
  static constexpr double kSpawnBodyClear = 500;
  static constexpr double kBotSpawnFraction = 0.92;
  static constexpr double kSpawnPathAhead = 1000;
  static constexpr double kSpawnPathHalfWidth = 200;
  static constexpr double kSpawnHeadWatch = 1200;
  static constexpr double kSpawnHeadCone = 0.6;  // radians either side
  SpawnVerdict spawnVerdict(double x, double y, double heading, int parts, double fraction = -1) const;
  // A fair start, heading roughly for the middle, and true; if none of the tries is fair, the try
  // with the most room around its head, and false.
  // Players (fraction below 0) start within spawnFraction of the usable radius, at the fair start
  // of a few with the fewest heads around (kCrowdReach), and may make room:
  // when no try is fair as it stands, computer snakes that no player can see and that stand in
  // the way of a try are taken out (the fewest that make one fair). Computer snakes start anywhere
  // but at the rim and move nobody.
  bool findSpawn(int parts, double& x, double& y, double& heading, double fraction = -1);
  // Snakes younger than this are left alone by computer snakes.
  static constexpr double kYoungMs = 3000;
  bool young(const ArenaSnake& s) const { return now_ - s.born_tm < kYoungMs; }
  int computerSnakes() const;
  int players() const;
  // How many computer snakes the arena wants now.
  int wantedBots() const;
  void setBotNames(std::vector<std::string> names) { botNames_ = std::move(names); }

 private:
  friend struct BotWorld;
  friend struct ArenaBoostWorld;
  // News goes to this step's events, or between steps to the next step's.
  void emit(const ArenaEvent& e) { (inStep_ ? events_ : pending_).push_back(e); }
  int newId();
  void refreshSize(ArenaSnake& s);
  void moveSnake(ArenaSnake& s, double vfr);
  bool collides(ArenaSnake& s);
  void dropBodyFood(const ArenaSnake& s);
  void kill(ArenaSnake& s);
  void growthStep(ArenaSnake& s);
  void foodPass(double now);
  bool keepFoodDensity();
  void topUpAround(const ArenaSnake& s);
  void fillSectorFood(int sx, int sy, int upTo);
  double clearance(double x, double y, double limit) const;
  // spawnVerdict; with inTheWay given, computer snakes no player can see do not count, and those
  // that would have spoilt the start are listed there instead.
  SpawnVerdict judgeSpawn(double x, double y, double heading, int parts, double fraction, std::vector<int>* inTheWay) const;
  // Whether any player's view could hold s: a player's head within the widest view of its body.
  bool seenByPlayer(const ArenaSnake& s) const;
  void noteHeading(ArenaSnake& s, double now);
  void refreshBox(ArenaSnake& s);
  bool nearAnyBody(double x, double y, double d) const;
  bool insideArena(double x, double y) const;
  bool eatFoodAt(int x, int y, int eater);
  void spawnPrey();
  void movePreys(double now, double vfr);
  void eatPreys(ArenaSnake& s, double mx, double my);
  void removeEatenPreys();
  // computer snakes (bots.cpp)
  void createBot(double now);
  void decideBots(double now);
  void makeRoom(double now);
  const ArenaSnake* playerNear(const ArenaSnake& s) const;

  ArenaParams p_;
  std::mt19937_64 rng_;
  std::uniform_real_distribution<double> uni_{0.0, 1.0};
  std::vector<double> fmlts_, fpsls_;
  std::vector<std::unique_ptr<ArenaSnake>> snakes_;
  // Snakes by id. Ids run from 1 to 65535 (two bytes on the wire), so a plain table finds one at
  // once: every view asks for its snakes by id several times a step.
  struct SnakesById {
    std::vector<ArenaSnake*> table;
    ArenaSnake* find(int id) const { return id >= 0 && size_t(id) < table.size() ? table[size_t(id)] : nullptr; }
    bool count(int id) const { return find(id) != nullptr; }
    void set(int id, ArenaSnake* s) {
      if (id < 0) return;
      if (size_t(id) >= table.size()) table.resize(std::max(size_t(id) + 1, size_t(65536)), nullptr);
      table[size_t(id)] = s;
    }
    void erase(int id) {
      if (id >= 0 && size_t(id) < table.size()) table[size_t(id)] = nullptr;
    }
  } byId_;
  std::unordered_map<uint32_t, std::vector<ArenaFood>> food_;
  std::vector<ArenaPrey> preys_;
  std::unordered_map<int, size_t> preyAt_;  // prey id → its index in preys_
  void removePreyAt(size_t i);
  const ArenaGrid& grid() const {
    if (gridDirty_) rebuildGrid();
    return grid_;
  }
  void rebuildGrid() const;
  mutable ArenaGrid grid_;
  mutable bool gridDirty_ = true;
  mutable uint32_t visitStamp_ = 0;
  int nextPreyId_ = 1;
  std::vector<ArenaEvent> events_;
  std::vector<ArenaEvent> pending_;  // news from between steps, for the next one
  bool inStep_ = false;
  std::vector<std::string> botNames_;
  int nextId_ = 1;
  double lastFoodPass_ = 0, lastBotCreation_ = 0, lastRoomMade_ = 0;
  bool filled_ = false;  // the first step lays the arena's pellets
  uint32_t foodPassSerial_ = 0;  // a new one every food pass period
  std::unordered_map<uint32_t, uint32_t> sectorTopped_;  // sector → the period that last topped it up
  double allowViolenceAfter_ = 0;
  double now_ = 0;
};

}  // namespace server
