// Making, growing and removing the world's entities: snakes, body points, food and prey.
#include <algorithm>
#include <cmath>

#include "rules/angles.h"
#include "rules/body.h"
#include "rules/snake_rules.h"
#include "world/easing.h"
#include "world/world.h"

namespace wrendal {

namespace {
// The remainder keeps the sign of the colour, so a negative one is shifted up by the palette size:
// −1 becomes the last entry.
int paletteIndex(int colour) {
  int c = colour % WorldState::palette_size;
  return c < 0 ? c + WorldState::palette_size : c;
}

// A picture size class from its real-valued estimate, clamped to the m pictures there are.
int sizeClass(double c, int m) {
  // Written as a negation so that NaN also ends here and never reaches the cast to int.
  if (!(c >= 0)) return 0;
  if (c >= m) return m - 1;
  return int(c);
}
}  // namespace

// Takes over the points, tail first, and enters the snake in both the drawing list and the id map.
// Callers that know more, such as createComputerSnake, overwrite speed, serial and size
// afterwards.
SnakeRef World::newSnake(int id, double x, double y, int skin, double heading, PointList points) {
  auto o = std::make_shared<Snake>();
  o->id = id;
  o->xx = x;
  o->yy = y;
  // Skin numbers from outside beyond the known skins fold into the eight plain ones; a negative
  // number (a hand-edited setting) folds the same way instead of indexing before the table.
  if (skin > max_skin_cv || skin < 0) skin = ((skin % 8) + 8) % 8;
  setSkin(*o, skin);
  o->fnfr = 0;
  o->na = 1;
  o->chl = 0;
  o->tsp = 0;
  o->sfr = 0;
  // a little random brightening so that snakes of one skin are told apart by their name colour
  o->rr = std::min(255, rrs[size_t(o->cv)] + random_.below(20));
  o->gg = std::min(255, ggs[size_t(o->cv)] + random_.below(20));
  o->bb = std::min(255, bbs[size_t(o->cv)] + random_.below(20));
  o->cs = o->rr * 65536 + o->gg * 256 + o->bb;
  o->sc = 1;
  o->sc13 = 1;
  o->lsz = 29;
  o->ssp = normalSpeed1 + normalSpeed2;
  o->fsp = o->ssp + 0.1;
  o->msp = normalSpeed3;
  o->sep = o->wsep = bsep;
  o->fpos = o->ftg = 0;
  o->fx = o->fy = o->fchl = 0;
  o->fapos = o->fatg = 0;
  o->fa = 0;
  o->flpos = 0;
  o->fltg = 0;
  o->fl = 0;
  o->ehang = o->wehang = heading;
  o->ehl = 1;
  o->msl = 42;
  o->fam = 0;
  o->ang = o->eang = o->wang = heading;
  o->rex = o->rey = 0;
  o->sp = 2;
  o->pts = std::move(points);
  o->lnp = o->pts.empty() ? nullptr : o->pts.back().get();
  o->sct = int(o->pts.size());
  // A dying point at the front is not a body part: ten points with a dying first one give sct 9.
  if (!o->pts.empty() && o->pts.front()->dying) --o->sct;
  o->tl = o->sct + o->fam;
  o->cfl = o->tl;
  o->scang = 1;
  o->normal_speed = normalSpeed1 + normalSpeed2 * o->sc;
  o->dead_amt = 0;
  o->alive_amt = 0;
  o->ltipx = o->xx + std::cos(o->ang) * o->sc * 29 / 2;
  o->ltipy = o->yy + std::sin(o->ang) * o->sc * 29 / 2;
  o->hlt = true;
  // The newest snake goes to the front, so loops that run from the back reach it last. An id
  // already in os is rebound to this snake, while the earlier holder stays in the list.
  snakes.insert(snakes.begin(), o);
  os[id] = o;
  return o;
}

// Expects sct and fam to be updated already. The jump goes into the length ring only for a snake
// in view, and fl is read at once so that the offset counters the jump from this frame on.
void World::updateShownLength(Snake& o) {
  double old = o.tl;
  o.tl = o.sct + std::min(1.0, o.fam);
  if (o.iiv) {
    addEasing(o.fls, o.flpos, lfas, o.tl - old);
    o.fl = o.fls[size_t(o.flpos)];
    o.fltg = lfc;
  }
  if (&o == snake.get()) wumsts = true;
}

// Everything here follows from sct, so it has to run again after each change of it. Only the
// wanted spacing is set; easeBodySpacing moves sep there by 0.003 a frame.
void World::sizeRefresh(Snake& o) {
  const rules::SnakeScale k = rules::scaleFor(o.sct);
  o.sc = k.sc;
  o.sc13 = k.sc13;
  o.lsz = k.lsz;
  o.scang = k.scang;
  o.normal_speed = o.ssp = rules::normalSpeedFor(normalSpeed1, normalSpeed2, o.sc);
  o.fsp = o.ssp + 0.1;
  // thin sprites would leave gaps when zoomed far out
  o.wsep = std::max(bsep * o.sc, 4.5 / gsc);
}

// A recycled point keeps its correction columns and their capacity; eiu at 0 is what makes the old
// entries count as stale.
std::unique_ptr<SnakePoint> World::takePoint(double x, double y) {
  auto p = points_dp.get();
  if (!p) p = std::make_unique<SnakePoint>();
  p->eiu = 0;
  p->xx = x;
  p->yy = y;
  p->fx = p->fy = 0;
  p->da = 0;
  p->ebx = p->eby = 0;
  p->pid = 0;
  p->dying = false;
  return p;
}

// Marks the first live point from the tail, which keeps the dying points one unbroken run. With no
// live point left it does nothing.
void World::startTailDying(Snake& o) {
  for (auto& p : o.pts) {
    if (!p->dying) {
      p->dying = true;
      return;
    }
  }
}

// Without growth one tail point starts dying for the one added: ten live points become eleven
// held, one of them dying, and sct stays 10. The tail is marked before the push, so the new head
// point cannot be the one chosen.
SnakePoint* World::appendHeadPoint(Snake& o, double px, double py, bool grew) {
  if (grew)
    ++o.sct;
  else
    startTailDying(o);
  auto np = takePoint(px, py);
  if (!o.pts.empty()) {
    // Measured before the push, while back() is still the previous newest point.
    np->ebx = px - o.pts.back()->xx;
    np->eby = py - o.pts.back()->yy;
  }
  np->pid = o.cpid++;
  SnakePoint* raw = np.get();
  o.pts.push_back(std::move(np));
  const bool inView = o.iiv;
  // Shifts of points in a body out of view are not recorded as corrections, so those points show
  // at their new place immediately.
  rules::tightenBody(o.pts, cst, [inView, &o](SnakePoint& p, double dx, double dy) {
    if (inView) addPointCorrection(o, p, dx, dy, 2);
  });
  sizeRefresh(o);
  if (grew) updateShownLength(o);
  o.lnp = raw;
  o.ehl = 0;
  return raw;
}

// (ovx, ovy) is the view position before the jump. The background moves along here because
// updateCamera takes its next scroll step from the view_xx and view_yy left by this call.
void World::followOwnHead(double ovx, double ovy) {
  if (!snake) return;
  lvx = view_xx;
  lvy = view_yy;
  view_xx = snake->xx + snake->fx;
  view_yy = snake->yy + snake->fy;
  bgx -= view_xx - lvx;
  bgy -= view_yy - lvy;
  addEasing(fvxs, fvpos, vfas, view_xx - ovx);
  addEasing(fvys, fvpos, vfas, view_yy - ovy);
  fvtg = vfc;
}

// The snake stays in snakes so that it can fade out. Its map entry goes only if it still points to
// this object, since a newer snake may hold the same id.
void World::killSnake(Snake& o) {
  auto it = os.find(o.id);
  if (it != os.end() && it->second.get() == &o) os.erase(it);
  o.id = -1234;
  o.dead = true;
  o.dead_amt = 0;
  o.edir = 0;
}

void World::removeSnakeNow(Snake& o) {
  auto it = os.find(o.id);
  if (it != os.end() && it->second.get() == &o) os.erase(it);
  dropFromSnakes(o);
}

// The reference may be dangling on return, if the list held the last owner.
void World::dropFromSnakes(Snake& o) {
  for (size_t i = snakes.size(); i-- > 0;) {
    if (snakes[i].get() == &o) {
      // Holding the owner here keeps the snake alive past the erase, while its points are handed
      // over.
      SnakeRef gone = std::move(snakes[i]);
      snakes.erase(snakes.begin() + long(i));
      // A snake that has left the world gives its points to the next one (pellets it was eating
      // still read its head, never its body). The own snake keeps its body for the end screen.
      if (gone != snake) {
        for (auto& p : gone->pts) {
          p->dying = false;
          points_dp.add(std::move(p));
        }
        // The list now holds only nulls, and lnp would point into a body that the pool may give to
        // another snake.
        gone->pts.clear();
        gone->lnp = nullptr;
      }
      break;
    }
  }
}

Food* World::newFood(double x, double y, double size, bool fast, int colour) {
  FoodRef f;
  if (!food_pool.empty()) {
    f = std::move(food_pool.back());
    food_pool.pop_back();
    *f = Food{};
  } else {
    f = std::make_shared<Food>();
  }
  f->xx = f->rx = x;
  f->yy = f->ry = y;
  f->rsp = fast ? 2 : 1;
  f->cv = paletteIndex(colour);
  f->sz = size;
  f->rad = f->lrrad = 0.000001;
  const auto& looks = pellet_pictures[size_t(f->cv)].food;
  int m = int(looks.size());
  if (m > 0) {
    // With 11 pictures a pellet of size 6 gets class 4; from size 16.5 up it gets the last one.
    f->cv2 = sizeClass(m * f->sz / 16.5, m);
    f->fw = looks[size_t(f->cv2)].w;
    f->fh = looks[size_t(f->cv2)].h;
  }
  f->fr = 0;
  f->eaten_fr = 0;
  foods.push_back(std::move(f));
  // Holds the last valid index, not the count, so it is −1 when the list is empty.
  totalFoods = int(foods.size()) - 1;
  return foods.back().get();
}

// Clearing the pointer makes a second call harmless: the batch count drops once per pellet.
void World::detachFood(Food& f) {
  if (f.food_batch) {
    f.food_batch->regenerating = true;
    --f.food_batch->count;
    f.food_batch = nullptr;
  }
}

// The last pellet moves into the gap, so order is not kept and index i may now hold a different
// pellet.
void World::removeFood(int i) {
  if (i < 0 || i >= int(foods.size())) return;
  detachFood(*foods[size_t(i)]);
  FoodRef gone = std::move(foods[size_t(i)]);
  if (size_t(i) + 1 != foods.size()) foods[size_t(i)] = std::move(foods.back());
  foods.pop_back();
  totalFoods = int(foods.size()) - 1;
  // Dropped so that a pellet kept alive as a target does not also keep its eater alive.
  gone->eaten_by.reset();
  // a pellet still someone's target stays alive for them; only an unshared one is reused
  if (gone.use_count() == 1) food_pool.push_back(std::move(gone));
}

Prey* World::newPrey(int id, double x, double y, double size, int colour, int dir, double wang, double ang,
                    double sp) {
  PreyRef p;
  if (!prey_pool.empty()) {
    p = std::move(prey_pool.back());
    prey_pool.pop_back();
    *p = Prey{};
  } else {
    p = std::make_shared<Prey>();
  }
  p->id = id;
  p->xx = x;
  p->yy = y;
  p->rad = 0.00001;
  p->sz = size;
  p->cv = paletteIndex(colour);
  p->dir = dir;
  p->wang = wang;
  p->ang = ang;
  p->sp = sp;
  p->fr = 0;
  p->rr = std::min(255, rrs[size_t(p->cv)]);
  p->gg = std::min(255, ggs[size_t(p->cv)]);
  p->bb = std::min(255, bbs[size_t(p->cv)]);
  p->cs = p->rr * 65536 + p->gg * 256 + p->bb;
  const auto& looks = pellet_pictures[size_t(p->cv)].prey;
  int m = int(looks.size());
  if (m > 0) {
    // Unlike food, the class depends on the zoom at creation: 9 pictures, gsc 0.5 and size 6 give
    // class 3.
    p->cv2 = sizeClass(m * gsc * p->sz / 9, m);
    p->fw = looks[size_t(p->cv2)].w;
    p->fh = looks[size_t(p->cv2)].h;
  }
  p->fpos = p->ftg = 0;
  p->fx = p->fy = 0;
  p->eaten = false;
  p->eaten_fr = 0;
  preys.push_back(std::move(p));
  preys_cm1 = int(preys.size()) - 1;
  return preys.back().get();
}

// Fills the gap from the end as removeFood does, but prey belongs to no batch, so there is nothing
// to detach.
void World::removePrey(int i) {
  if (i < 0 || i >= int(preys.size())) return;
  PreyRef gone = std::move(preys[size_t(i)]);
  if (size_t(i) + 1 != preys.size()) preys[size_t(i)] = std::move(preys.back());
  preys.pop_back();
  preys_cm1 = int(preys.size()) - 1;
  gone->eaten_by.reset();
  // A count of 1 means gone is the sole owner; otherwise the record is left to its other holders.
  if (gone.use_count() == 1) prey_pool.push_back(std::move(gone));
}

}  // namespace wrendal
