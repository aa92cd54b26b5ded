#pragma once
// The records of the game world: snakes, their body points, food pellets, prey, the per-cell
// food batches and the drawn-segment records, plus the free list of body points. Plain data;
// the operations on them are Main's (world/entities.cpp and the motion files).
//
// Ownership: Main's lists own snakes, foods and preys through shared pointers, because a pellet
// keeps a reference to its eater after the eater may have left the lists (a death fade ending,
// far removal), and a computer snake keeps its target pellet after the pellet was removed. A
// snake owns its body points; the pool owns the points it holds.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "gpu/display.h"
#include "rules/body_points.h"
#include "rules/bot_rules.h"
#include "rules/constants.h"

namespace wrendal {

using rules::afc;
using rules::hfc;
using rules::lfc;
using rules::rfc;
using rules::vfc;

struct FoodBatch;
struct Food;
struct Snake;

// The shown place (xx + fx, yy + fy) of every point of every body is read each frame. So a point
// is small (two cache lines, those four first) and comes from a slab that hands out neighbouring
// slots, lowest free first: a body made in one go lies in one run of memory, and the frame's walk
// along it is a walk along memory instead of a cache miss per point.
struct alignas(64) SnakePoint final {
  double xx = 0, yy = 0;     // position
  double fx = 0, fy = 0;     // display offset: sum of the decaying corrections
  double da = 0;             // dying progress; removed past 1
  double ebx = 0, eby = 0;   // step from the previous newest point when appended
  int eiu = 0;               // entries in use in the correction lists
  int pid = 0;               // serial within its snake
  bool dying = false;        // being absorbed at the tail; not counted in sct
  int ecap = 0;              // entries the correction lists have room for
  // Pending corrections: displacement, age in ticks, kind (1 head catch-up, 2 tightening). Four
  // columns of one block the point owns, out of the way of the frame's walk; they grow as needed
  // (growCorrections) and never shrink, so a recycled point needs no new lists. Entries at or past
  // eiu are stale.
  double* exs = nullptr;
  double* eys = nullptr;
  double* efs = nullptr;
  double* ems = nullptr;

  SnakePoint() = default;
  SnakePoint(const SnakePoint&) = delete;
  SnakePoint& operator=(const SnakePoint&) = delete;
  ~SnakePoint() { delete[] exs; }

  // Slots of the point slab (world/point_slab.cpp), for every new and delete of a point.
  static void* operator new(size_t size);
  static void* operator new(size_t size, std::align_val_t);
  static void operator delete(void* p) noexcept;
  static void operator delete(void* p, std::align_val_t) noexcept;
};
static_assert(sizeof(SnakePoint) == 128);

// Makes room for at least n entries in each of p's correction lists, keeping those there are.
void growCorrections(SnakePoint& p, size_t n);

using PointList = std::vector<std::unique_ptr<SnakePoint>>;

// Free list of body points: last in, first out; the slot list never shrinks.
class SnakePointDeadpool {
 public:
  int len = 0;      // slots ever used
  int end_pos = 0;  // points held
  std::vector<std::unique_ptr<SnakePoint>> os;

  void add(std::unique_ptr<SnakePoint> p) {
    if (!p) return;
    if (end_pos == len) {
      os.emplace_back();
      ++len;
    }
    os[size_t(end_pos)] = std::move(p);
    ++end_pos;
  }
  // A recycled point, or null when the pool is empty.
  std::unique_ptr<SnakePoint> get() {
    if (end_pos == 0) return nullptr;
    --end_pos;
    return std::move(os[size_t(end_pos)]);
  }
};

// A computer snake's mind (cowardice, moods, avoidance side, target_food) is its base: the
// offline game's and the game server's computer snakes think alike.
struct Snake : rules::BotMind<std::shared_ptr<Food>> {
  int id = 0;                    // key in os; −1234 once dead
  double xx = 0, yy = 0;         // head
  int cv = 0;                    // main colour index (first of the skin pattern)
  int rcv = 0;                   // skin number
  int arrow_color = 0xFFFFFF;    // steering-arrow tint of the own snake
  // --- eyes, pupils and antenna (set by setSkin)
  double er = 6;                 // eye radius
  int ec = 0xFFFFFF;             // eye colour
  double eca = 1;                // eye alpha
  double ppa = 1;                // pupil alpha
  int ppc = 0;                   // pupil colour
  bool antenna = true;           // draw the antenna
  bool antenna_shown = false;    // it was drawn last frame (else it is laid out straight again)
  double pr = 3.5;               // pupil radius
  double easp = 0.1;             // turn rate of ehang per frame unit
  double pma = 2.3;              // pupil travel towards eang
  double atba = 0;               // current angle of the antenna picture
  int atc2 = 0xFF6813;           // antenna link tint
  bool abrot = true;                                   // the picture turns with the last link
  std::array<double, 9> atx{}, aty{}, atvx{}, atvy{};  // antenna nodes, 0 at the head, and their speeds
  std::vector<int> rbcs;         // body colour pattern from the head
  int rbl = 0;                   // its length
  int bulb = 0;                  // which skin picture (image_skin1..44) hangs on the antenna; 0 none
  double bsc = 0.25;             // picture scale, times sc
  double blba = 1;               // picture and link alpha factor
  // ---
  int fnfr = 0;                  // ticks since the own snake appeared (name label fade)
  double na = 1;                 // name label opacity factor
  double chl = 0;                // head travel since the newest point, in point spacings
  int rr = 0, gg = 0, bb = 0;    // body colour components
  int cs = 0;                    // body colour 0xRRGGBB
  int cpid = 0;                  // serial of the next body point
  int edir = 0;                  // ehang turning: 0 none, 1 decreasing, 2 increasing
  int dir = 0;                   // ang turning: 0 none, 1 decreasing, 2 increasing
  double sep = 0, wsep = 0;      // current and wanted body-sprite spacing
  double tsp = 0;                // shown speed
  double sfr = 0;                // boost glow phase
  double ssp = 0;                // standard speed for the scale
  double fsp = 0;                // above it the snake shows as boosting
  double msp = 0;                // boost speed
  std::array<double, rfc> fxs{}, fys{}, fchls{};  // head corrections ring
  int fpos = 0;                  // read position of that ring
  int ftg = 0;                   // ticks left; −1 idle
  double fx = 0, fy = 0, fchl = 0;  // current offsets of the head and of chl
  std::array<double, afc> fas{};  // heading corrections ring
  int fapos = 0, fatg = 0;       // its read position and ticks left
  double fa = 0;                 // current heading offset
  double ehang = 0;              // head and eyes drawing direction
  double wehang = 0;             // where ehang turns to
  double ehl = 1;                // 0..1 settling of the newest point
  double ed = 6, esp = 6;        // eye distance ahead and sideways
  int msl = 42;                  // distance between body points
  double fam = 0;                // growth fraction towards the next part
  double ang = 0;                // heading
  double eang = 0;               // where the pupils look
  double wang = 0;               // wanted heading
  double rex = 0, rey = 0;       // pupil offset
  double sp = 2;                 // speed, world units per 32 ms
  SnakePoint* lnp = nullptr;     // newest body point
  PointList pts;                 // tail first; dying points are a run at the tail
  // Points of pts with corrections pending, as of the last walk plus those added since: never
  // fewer than there are, so at 0 the frame's walk can skip the body.
  int corrected_points = 0;
  int sct = 0;                   // body parts (points not dying)
  bool has_shadow = true;        // body discs get shadows
  int flpos = 0;                 // read position of the length ring
  std::array<double, lfc> fls{};  // length corrections ring
  int fltg = 0;                  // ticks left in it
  double fl = 0;                 // current length offset
  std::string nick;              // name as drawn
  double tl = 0;                 // true length: sct + min(1, fam)
  double cfl = 0;                // shown length
  bool hlt = false;              // ltipx, ltipy hold the previous tip
  double ltipx = 0, ltipy = 0;   // the tip in the previous frame (offline collisions)
  bool accelerating = false;     // wants to boost (offline)
  double acceleration_amount = 0;  // offline: 0..1 from normal_speed to boost speed
  double normal_speed = 0;         // cruising speed for the scale
  double last_poop_tm = 0;         // offline: last food dropped while boosting
  double sc = 1;                 // scale 1..6
  double sc13 = 1;               // sc to the power 1.3
  double lsz = 29;               // body width
  double scang = 1;              // turn factor for the scale
  double spang = 1;              // turn factor for the speed
  double dead_amt = 0;           // 0..1 death fade
  double alive_amt = 0;          // 0..1 appearance fade
  bool dead = false;             // died and fading out
  bool iiv = false;              // some body point is on screen (set by the renderer)
  bool collided = false;          // offline: the head hit another snake this frame
  // Offline: the box around the head and the live points at the start of the frame, so the
  // collision test can pass over bodies far from a head without walking them.
  rules::BodyBox body_box;
};

// Adds a correction (dx, dy) of kind 1 or 2 to a point of o and shows it at once.
inline void addPointCorrection(Snake& o, SnakePoint& p, double dx, double dy, int kind) {
  size_t k = size_t(p.eiu);
  if (size_t(p.ecap) <= k) growCorrections(p, k + 1);
  if (k == 0) ++o.corrected_points;
  p.exs[k] = dx;
  p.eys[k] = dy;
  p.efs[k] = 0;
  p.ems[k] = kind;
  ++p.eiu;
  p.fx += dx;
  p.fy += dy;
}

using SnakeRef = std::shared_ptr<Snake>;

// The frame's pass over every food reads and writes only the first six fields: kept together,
// a settled pellet costs that pass one cache line.
struct Food {
  double xx = 0, yy = 0;
  double rx = 0, ry = 0;         // drawn position
  double fr = 0;                 // fade-in, the opacity
  bool eaten = false;
  int sx = 0, sy = 0;            // grid cell
  FoodBatch* food_batch = nullptr;
  double rsp = 1;                // growth speed
  int cv = 0;
  int cv2 = 0;                   // size class
  double sz = 0;
  double rad = 0;
  double lrrad = 0;
  double fw = 0, fh = 0;
  SnakeRef eaten_by;
  double eaten_fr = 0;
};

using FoodRef = std::shared_ptr<Food>;

struct Prey {
  int id = 0;
  double xx = 0, yy = 0;
  double rad = 0;
  double sz = 0;
  int cv = 0;
  int dir = 0;
  double wang = 0, ang = 0;
  double sp = 0;
  double fr = 0;                 // fade-in; up to 1.5 while eaten
  int rr = 0, gg = 0, bb = 0, cs = 0;
  int cv2 = 0;
  double fw = 0, fh = 0;
  std::array<double, rfc> fxs{}, fys{};
  int fpos = 0, ftg = 0;
  double fx = 0, fy = 0;
  bool eaten = false;
  double eaten_fr = 0;
  SnakeRef eaten_by;
};

using PreyRef = std::shared_ptr<Prey>;

// The static drawing of one grid cell's grown food.
struct FoodBatch {
  gpu::QuadBatch* batch = nullptr;  // in food_layer, or owned by `detached` when there is none
  std::unique_ptr<gpu::QuadBatch> detached;
  int xx = 0, yy = 0;
  int xx2 = 0, yy2 = 0;
  int sx = 0, sy = 0;
  int count = 0;
  bool regenerating = false;
  bool shown = false;
  bool used = false;
};

}  // namespace wrendal
