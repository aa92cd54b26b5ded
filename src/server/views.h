#pragma once
// One player's view of the arena: which snakes and pellet sectors the client holds, and the
// messages that keep it in step — only what lies near the player, as the client culls.
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "server/arena.h"
#include "server/views_messages.h"

namespace server {

class View {
 public:
  explicit View(int protocol) : protocol_(protocol) {}

  // Half the side of the square the client is sent, for the own snake's part count: the widest
  // screen the client shows at its zoom for that length, plus the body margin.
  static double halfSize(int sct);

  // After a step: the events for what the client holds, then snakes and sectors coming into or
  // leaving the square around (cx, cy). ownId's snake is held from the first call on, always
  // first. Appends one message per entry of out.
  void update(const Arena& a, const std::vector<ArenaEvent>& events, int ownId, double cx, double cy, int ownSct,
              std::vector<msg::Bytes>& out);

  bool holdsSnake(int id) const { return snakes_.count(id) != 0; }
  bool holdsPrey(int id) const { return preys_.count(id) != 0; }
  bool holdsSector(int sx, int sy) const { return sectors_.count(Arena::sectorKey(sx, sy)) != 0; }
  size_t snakeCount() const { return snakes_.size(); }
  size_t sectorCount() const { return sectors_.size(); }

 private:
  void addSnake(const ArenaSnake& s, std::vector<msg::Bytes>& out);

  int protocol_;
  std::unordered_set<int> snakes_;
  std::unordered_set<uint32_t> sectors_;
  std::unordered_set<int> preys_;
};

}  // namespace server
