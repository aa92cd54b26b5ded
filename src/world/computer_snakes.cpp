// Computer snakes of the offline game: made out of sight around the player, sized to the
// player's progress, and steered each frame by a few rules — keep clear of bodies, go for the
// nearest food, now and then chase the player or boost for fun.
#include <algorithm>
#include <cmath>

#include "rules/angles.h"
#include "shell/main.h"

namespace wrendal {

namespace {

// Body length for a new computer snake, from the player's length score.
int computerSnakeParts(int score, double r) {
  double r2 = r * r;
  if (score > 100000) return 20 + int(std::floor(210 * r2));
  if (score > 20000) return 10 + int(std::floor(190 * r2));
  if (score > 7000) return 6 + int(std::floor(150 * r2));
  if (score > 5000) return 4 + int(std::floor(130 * r2));
  if (score > 2000) return 3 + int(std::floor(110 * r2));
  return 2 + int(std::floor(100 * r2));
}

}  // namespace

int Main::computerSnakeLength(int score, double r) const { return computerSnakeParts(score, r); }

void Main::createComputerSnake() {
  if (!snake || snakes.size() >= 15 || !(currentTime - last_fake_snake_creation_tm > 800)) return;
  last_fake_snake_creation_tm = currentTime;
  int id = -1;
  for (int t = 0; t < 20 && id < 0; ++t) {
    int c = int(10 + random() * 65000);
    if (!os.count(c)) id = c;
  }
  if (id < 0) return;
  int skin = int(random() * 9);
  if (random() < 0.85) skin = std::min(max_skin_cv, int(random() * 44));
  double a = random() * pi2;
  const double sx = std::trunc(snake->xx + 1200 * std::cos(a)), sy = std::trunc(snake->yy + 1200 * std::sin(a));
  std::string name = fake_names.empty() ? std::string() : fake_names[size_t(random() * double(fake_names.size()))];
  const int n = computerSnakeParts(lengthScore(snake->sct, snake->fam), random());
  a += random() * 0.9 - 0.45;
  const double heading = a + pi1;  // back towards the player's side

  // The body, built outwards from the head: the first point made is the newest.
  PointList made;
  made.reserve(size_t(n));
  double cx = sx, cy = sy;
  bool abandoned = false;
  for (int k = 0; k < n && !abandoned; ++k) {
    double stepx = std::cos(a) * msl, stepy = std::sin(a) * msl;
    cx += stepx;
    cy += stepy;
    a += 3 * (random() - 0.5) / n;
    if (!insideArena(cx, cy)) {
      abandoned = true;
      break;
    }
    auto p = takePoint(cx, cy);
    p->ebx = stepx;
    p->eby = stepy;
    p->pid = k;
    made.push_back(std::move(p));
    if (nearAnyBody(cx, cy, 160)) abandoned = true;
  }
  if (abandoned) {
    // nothing is made this time; the points go back for the next try
    for (auto& p : made) points_dp.add(std::move(p));
    return;
  }
  std::reverse(made.begin(), made.end());
  auto o = newSnake(id, sx, sy, skin, heading, std::move(made));
  o->cpid = n;
  o->nick = name;
  o->eang = o->wang = rules::normAngle(heading);
  o->sp = normalSpeed1;
  o->spang = std::min(1.0, o->sp / spangdv);
  o->fam = 0;
  o->cowardice = 84 * (1.5 + random() * 4);
  sizeRefresh(*o);
  o->sep = o->wsep;
  snl(*o);
}

bool Main::nearAnyBody(double x, double y, double d) const {
  for (const auto& o : snakes) {
    for (size_t j = o->pts.size(); j-- > 0;) {
      const SnakePoint& p = *o->pts[j];
      if (p.dying) break;
      if (std::fabs(p.xx - x) < d && std::fabs(p.yy - y) < d) return true;
    }
  }
  return false;
}

void Main::steerComputerSnakes() {
  if (!snake) return;
  const Snake& own = *snake;
  const double now = currentTime;
  for (size_t n = snakes.size(); n-- > 0;) {
    Snake& o = *snakes[n];
    if (&o == &own || o.dead) continue;
    // 1. the nearest body point within reach (by the larger axis distance); the player's two
    // newest points do not count, so a snake can cross just in front of the player
    double limit = o.accelerating ? o.cowardice * 2 : o.cowardice;
    const SnakePoint* closest = nullptr;
    for (const auto& other : snakes) {
      if (other.get() == &o) continue;
      const bool isOwn = other.get() == &own;
      int count = 0;
      for (size_t j = other->pts.size(); j-- > 0;) {
        const SnakePoint& p = *other->pts[j];
        if (p.dying) break;
        ++count;
        double d = std::max(std::fabs(p.xx - o.xx), std::fabs(p.yy - o.yy));
        if (d < limit && (!isOwn || count >= 3)) {
          if (!closest) o.change_target_after_mtm = now + 1000 + int(random() * 500);
          limit = d;
          closest = &p;
        }
      }
    }
    // 2. a clear way for a while: pass the next obstacle on the other side
    if (!closest && now - o.last_avoidance_dir_change_mtm > 2000) {
      o.last_avoidance_dir_change_mtm = now;
      o.avoidance_dir = o.avoidance_dir == 1 ? 2 : 1;
    }
    // 3. a new food target
    if (now > o.change_target_after_mtm || (o.target_food && o.target_food->eaten)) {
      const FoodRef* best = nullptr;
      double bestD = 0;
      for (size_t k = foods.size(); k-- > 0;) {
        const Food& f = *foods[k];
        if (f.eaten) continue;
        double d = std::max(std::fabs(f.xx - o.xx), std::fabs(f.yy - o.yy));
        if (!best || d < bestD) {
          best = &foods[k];
          bestD = d;
        }
      }
      if (best) {
        o.target_food = *best;
        o.change_target_after_mtm = now + 3000 + int(random() * 500);
      }
    }
    // 4. chasing the player, one snake at a time
    if (o.violent) {
      if (now > o.stop_violence_after_tm) o.violent = false;
    } else if (o.sct > 10 && own.sct > 7 && now > allow_violence_after_tm && random() < 0.3) {
      allow_violence_after_tm = now + 16000 - (own.sct - 7) * 25;
      o.violent = true;
      o.stop_violence_after_tm = now + 4000 + std::floor(random() * 7500);
    }
    // 5. boosting for fun
    if (o.excited) {
      if (now > o.stop_excitement_after_tm) o.excited = false;
    } else if (o.sct > 10 && random() < 0.001) {
      o.excited = true;
      o.stop_excitement_after_tm = now + 500 + std::floor(random() * 3000);
    }
    // 6.
    o.accelerating = o.violent || o.excited;
    // 7. where to go
    double w;
    if (closest) {
      w = std::atan2(o.yy - closest->yy, o.xx - closest->xx) + (o.avoidance_dir == 1 ? 0.26 : -0.26);
    } else if (o.violent) {
      size_t i = size_t(rules::angleIndex(own.ang));
      w = std::atan2(own.yy + angy[i] * 95 - o.yy, own.xx + angx[i] * 95 - o.xx);
    } else if (o.target_food) {
      w = std::atan2(o.target_food->yy - o.yy, o.target_food->xx - o.xx);
    } else {
      w = std::atan2(own.yy - o.yy, own.xx - o.xx);
    }
    // 8.
    if (rules::steerTowards(w, o.ang, o.dir, o.wang)) o.eang = o.wang;
  }
}

}  // namespace wrendal
