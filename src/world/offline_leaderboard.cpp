// The offline leaderboard: 50 made-up players whose lengths drift, the player ranked among them,
// and a made-up number of players.
#include <algorithm>
#include <cmath>
#include <fstream>

#include "base/assets.h"
#include "base/log.h"
#include "world/world.h"

namespace wrendal {

void World::loadFakeNames() {
  fake_names.clear();
  std::ifstream in(base::assetDir() + "/names/nicknames.txt", std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line.size() > 48) continue;
    bool printable = std::all_of(line.begin(), line.end(), [](char c) { return c >= 32 && c <= 126; });
    if (printable) fake_names.push_back(line);
  }
  if (fake_names.size() < 51) {
    base::logf("offline: nickname list missing or short (%zu names); using plain player names", fake_names.size());
    for (size_t i = fake_names.size(); i < 60; ++i) fake_names.push_back("Player " + std::to_string(i + 1));
  }
}

void World::seedOfflineLeaderboard() {
  if (fake_names.empty()) loadFakeNames();
  fake_top.clear();
  for (int i = 0; i < 50 && !fake_names.empty(); ++i) {
    size_t k = std::min(fake_names.size() - 1, size_t(random() * double(fake_names.size())));
    auto e = std::make_shared<LeaderEntry>();
    e->n = fake_names[k];
    fake_names.erase(fake_names.begin() + long(k));
    e->v = 75 + std::pow(random(), 2.3) * 250;
    e->cv = int(random() * 8);
    fake_top.push_back(std::move(e));
  }
  fake_top.push_back(fake_me);
}

int World::entryScore(double v) const {
  double iv = std::floor(v);
  return lengthScore(int(iv), v - iv);
}

void World::updateOfflineLeaderboard() {
  // the number of players drifts
  if (random() < 0.33) {
    if (snake_count < 470)
      ++snake_count;
    else if (snake_count > 530)
      --snake_count;
    else
      snake_count += random() < 0.5 ? -1 : 1;
  }
  // the made-up players grow as if they ate
  for (auto& e : fake_top) {
    if (e == fake_me) continue;
    int k = std::clamp(int(e->v), 0, std::max(0, int(mscps) - 1));
    double grow = fmlts.empty() ? 0 : fmlts[size_t(k)];
    e->v = std::clamp(e->v + grow * (random() - 0.5), 75.0, 325.0);
  }
  if (snake) fake_me->v = snake->sct + snake->fam;
  // shortest first
  std::stable_sort(fake_top.begin(), fake_top.end(), [](const auto& a, const auto& b) { return a->v < b->v; });
  // own rank: a place among the fifty, else an estimate below them
  size_t me = size_t(std::find(fake_top.begin(), fake_top.end(), fake_me) - fake_top.begin());
  if (me == 0)
    rank = 51 + int(std::floor((snake_count - 51) * (1 - fake_me->v / 75)));
  else
    rank = 51 - int(me);
  // the ten highest, from the top down; the HUD draws them
  wumsts = true;
  leaderboard_rows.clear();
  for (int k = 1; k <= 10 && k <= int(fake_top.size()); ++k) {
    const LeaderEntry& e = *fake_top[fake_top.size() - size_t(k)];
    leaderboard_rows.push_back(leaderboardRow(k, e.n, entryScore(e.v), e.cv, &e == fake_me.get()));
  }
  leaderboard_changed = true;
}

LeaderboardRow World::leaderboardRow(int place, const std::string& name, int score, int cv, bool own) const {
  LeaderboardRow r;
  r.place = place;
  r.name = name;
  r.score = score;
  r.own = own;
  // the fading is meant for ten rows; rows beyond them come back up by the same formula
  const double k = 1 - place / 10.0;
  r.alpha = own ? 1 : 0.9 * (0.2 + 0.8 * k * k);
  const size_t c = size_t(std::clamp(cv, 0, palette_size - 1));
  r.colour = rrs[c] << 16 | ggs[c] << 8 | bbs[c];
  return r;
}

}  // namespace wrendal
