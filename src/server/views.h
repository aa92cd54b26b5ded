#pragma once
// One player's view of the arena: which snakes and pellet sectors the client holds, and the
// messages that keep it in step — only what lies near the player, as the client culls.
//
// A game server with many players hands each event only to the views that hold what it is about
// (ViewIndex), then lets every view look around itself (refresh); update() does both for one view.
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "server/arena.h"
#include "server/views_messages.h"

namespace server {

class View;

// Which views hold each snake, prey and pellet sector.
class ViewIndex {
 public:
  enum Kind { Snake, Prey, Sector };
  const std::vector<View*>* holders(Kind k, uint32_t key) const {
    auto it = maps_[k].find(key);
    return it == maps_[k].end() ? nullptr : &it->second;
  }
  void add(Kind k, uint32_t key, View* v) { maps_[k][key].push_back(v); }
  void remove(Kind k, uint32_t key, View* v) {
    auto it = maps_[k].find(key);
    if (it == maps_[k].end()) return;
    auto& list = it->second;
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i] == v) {
        list[i] = list.back();
        list.pop_back();
        break;
      }
    if (list.empty()) maps_[k].erase(it);
  }
  // The views an event concerns (none for an event about nothing held).
  const std::vector<View*>* concerned(const Arena& a, const ArenaEvent& e) const;

 private:
  std::unordered_map<uint32_t, std::vector<View*>> maps_[3];
};

class View {
 public:
  explicit View(int protocol, ViewIndex* index = nullptr) : protocol_(protocol), index_(index) {}
  ~View();
  View(const View&) = delete;
  View& operator=(const View&) = delete;
  View(View&& o) noexcept;

  // Half the side of the square the client is sent, for the own snake's part count: the widest
  // screen the client shows at its zoom for that length, plus the body margin.
  static double halfSize(int sct);

  // After a step: the events for what the client holds, then snakes and sectors coming into or
  // leaving the square around (cx, cy). ownId's snake is held from the first call on, always
  // first. Appends one message per entry of out.
  void update(const Arena& a, const std::vector<ArenaEvent>& events, int ownId, double cx, double cy, int ownSct,
              std::vector<msg::Bytes>& out);
  // The two halves: one event (ignored unless it is about something held) ...
  void apply(const Arena& a, const ArenaEvent& e, std::vector<msg::Bytes>& out);
  // ... and what comes into or leaves the square.
  void refresh(const Arena& a, int ownId, double cx, double cy, int ownSct, std::vector<msg::Bytes>& out);

  bool holdsSnake(int id) const { return snakes_.count(id) != 0; }
  bool holdsPrey(int id) const { return preys_.count(id) != 0; }
  bool holdsSector(int sx, int sy) const { return sectors_.count(Arena::sectorKey(sx, sy)) != 0; }
  size_t snakeCount() const { return snakes_.size(); }
  size_t sectorCount() const { return sectors_.size(); }

  // Messages a game server gathers for this view during a tick.
  std::vector<msg::Bytes> outbox;

 private:
  void addSnake(const ArenaSnake& s, std::vector<msg::Bytes>& out);
  void hold(ViewIndex::Kind k, std::unordered_set<uint32_t>& set, uint32_t key);
  bool release(ViewIndex::Kind k, std::unordered_set<uint32_t>& set, uint32_t key);

  int protocol_;
  ViewIndex* index_;
  std::unordered_set<uint32_t> snakes_;
  std::unordered_set<uint32_t> sectors_;
  std::unordered_set<uint32_t> preys_;
  std::vector<uint32_t> scratch_;
};

}  // namespace server
