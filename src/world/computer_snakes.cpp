// Computer snakes of the offline game: made out of sight around the player, sized to the
// player's progress, and steered each frame by a few rules — keep clear of bodies, go for the
// nearest food, now and then chase the player or boost for fun. The decisions are the game
// server's too (rules/bot_rules.h).
#include <algorithm>
#include <cmath>

#include "rules/angles.h"
#include "rules/body_points.h"
#include "rules/bot_rules.h"
#include "rules/snake_rules.h"
#include "rules/timers.h"
#include "shell/main.h"

namespace wrendal {

int Main::computerSnakeLength(int score, double r) const { return rules::computerSnakeParts(score, r); }

void Main::createComputerSnake() {
  if (!snake || snakes.size() >= 15 || !rules::takeTurn(last_fake_snake_creation_tm, currentTime, rules::bot_creation_ms))
    return;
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
  const int n = rules::computerSnakeParts(lengthScore(snake->sct, snake->fam), random());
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
  o->cowardice = Snake::cowardiceFor(random());
  sizeRefresh(*o);
  o->sep = o->wsep;
  snl(*o);
}

bool Main::nearAnyBody(double x, double y, double d) const {
  for (const auto& o : snakes) {
    if (rules::walkLivePoints(o->pts, [&](const SnakePoint& p) { return std::fabs(p.xx - x) < d && std::fabs(p.yy - y) < d; }))
      return true;
  }
  return false;
}

namespace {

// The offline world as the shared computer-snake decisions see it.
struct OfflineBotWorld {
  Main& m;
  const Snake& own;

  double random() { return m.random(); }

  template <class Visit>
  void forEachBodyPoint(const Snake& o, Visit&& visit) {
    for (const auto& other : m.snakes) {
      if (other.get() == &o) continue;
      const bool isOwn = other.get() == &own;
      int count = 0;
      rules::walkLivePoints(other->pts, [&](const SnakePoint& p) {
        visit(p.xx, p.yy, ++count, isOwn);
        return false;
      });
    }
  }

  bool targetGone(const Snake& o) { return o.target_food && o.target_food->eaten; }

  bool chooseNearestFood(Snake& o) {
    const FoodRef* best = nullptr;
    double bestD = 0;
    for (size_t k = m.foods.size(); k-- > 0;) {
      const Food& f = *m.foods[k];
      if (f.eaten) continue;
      double d = std::max(std::fabs(f.xx - o.xx), std::fabs(f.yy - o.yy));
      if (!best || d < bestD) {
        best = &m.foods[k];
        bestD = d;
      }
    }
    if (best) o.target_food = *best;
    return best != nullptr;
  }

  bool targetPosition(const Snake& o, double& x, double& y) {
    if (!o.target_food) return false;
    x = o.target_food->xx;
    y = o.target_food->yy;
    return true;
  }

  bool player(double& x, double& y, double& ux, double& uy, int& sct) {
    size_t i = size_t(rules::angleIndex(own.ang));
    x = own.xx;
    y = own.yy;
    ux = m.angx[i];
    uy = m.angy[i];
    sct = own.sct;
    return true;
  }

  double& allowViolenceAfter() { return m.allow_violence_after_tm; }
};

}  // namespace

void Main::steerComputerSnakes() {
  if (!snake) return;
  const Snake& own = *snake;
  OfflineBotWorld w{*this, own};
  for (size_t n = snakes.size(); n-- > 0;) {
    Snake& o = *snakes[n];
    if (&o == &own || o.dead) continue;
    rules::decideComputerSnake(o, w, currentTime);
  }
}

}  // namespace wrendal
