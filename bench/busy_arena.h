#pragma once
// A game server's arena in the middle of play, for the benchmarks: 8 players spread over the middle
// of the arena, computer snakes (made and grown by the running rules), pellets and prey, and the
// players' views. step() is one tick of the arena and the views.
#include <string>
#include <vector>

#include "server/arena.h"
#include "server/views.h"

namespace bench {

using server::Arena;
using server::ArenaParams;
using server::ArenaSnake;
using server::View;
namespace msg = server::msg;

struct BusyArena {
  Arena arena;
  std::vector<int> players;
  std::vector<View> views;
  double now = 0;

  explicit BusyArena(int bots) : arena(params(bots), 42) {
    arena.setBotNames({"Alpha", "Beta", "Gamma"});
    for (int i = 0; i < 8; ++i) {
      players.push_back(arena.addPlayer("P" + std::to_string(i), i));
      views.emplace_back(11);
    }
    // a minute of play: bots arrive, food spreads, snakes grow and die
    for (int i = 0; i < 3750; ++i) step();
  }

  static ArenaParams params(int bots) {
    ArenaParams p;
    p.bots = bots;
    p.spawnFraction = 0.1;
    return p;
  }

  size_t step() {
    now += 16;
    const auto& ev = arena.step(now, 16);
    size_t n = 0;
    std::vector<msg::Bytes> out;
    for (size_t k = 0; k < players.size(); ++k) {
      const ArenaSnake* s = arena.snake(players[k]);
      if (!s) {
        players[k] = arena.addPlayer("P", int(k));  // back in, as a player would come back
        continue;
      }
      out.clear();
      views[k].update(arena, ev, players[k], s->xx, s->yy, s->sct, out);
      n += out.size();
    }
    return n;
  }
};

}  // namespace bench
