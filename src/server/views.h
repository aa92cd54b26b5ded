#pragma once
// One player's view of the arena: which snakes and pellet sectors the client holds, and the
// messages that keep it in step — only what lies near the player, as the client culls.
//
// A game server with many players hands each event only to the views that hold what it is about
// (ViewIndex), then lets every view look around itself (refresh); update() does both for one view.
#include <algorithm>
#include <array>
#include <cstdint>
#include <deque>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "server/arena.h"
#include "server/views_messages.h"

namespace server {

class View;

// A view's few held snakes, sectors or preys: a short list is quicker to search than a hash set
// is to walk, and a step walks or searches them in every view. (A bit per snake id was tried: a
// thousand views' 8 KB of bits fall out of the cache.)
class FewKeys {
 public:
  bool count(uint32_t k) const { return std::find(keys_.begin(), keys_.end(), k) != keys_.end(); }
  bool insert(uint32_t k) {
    if (count(k)) return false;
    keys_.push_back(k);
    return true;
  }
  bool erase(uint32_t k) {
    auto it = std::find(keys_.begin(), keys_.end(), k);
    if (it == keys_.end()) return false;
    *it = keys_.back();
    keys_.pop_back();
    return true;
  }
  void clear() { keys_.clear(); }
  size_t size() const { return keys_.size(); }
  std::vector<uint32_t>::const_iterator begin() const { return keys_.begin(); }
  std::vector<uint32_t>::const_iterator end() const { return keys_.end(); }

 private:
  std::vector<uint32_t> keys_;
};

// What one view is to send, in order: messages of its own, and messages shared with every other
// view told the same event (kept by SharedMessages until they are sent).
class Outbox {
 public:
  void own(msg::Bytes&& m) {
    order_.push_back({nullptr, own_.size()});
    own_.push_back(std::move(m));
  }
  void shared(const msg::Bytes* m) { order_.push_back({m, 0}); }
  template <class Visit>
  void forEach(Visit&& visit) const {
    for (const Entry& e : order_) visit(e.shared ? *e.shared : own_[e.index]);
  }
  void moveTo(std::vector<msg::Bytes>& out);
  bool empty() const { return order_.empty(); }
  size_t size() const { return order_.size(); }
  void clear() {
    order_.clear();
    own_.clear();
  }
  void swap(Outbox& o) {
    order_.swap(o.order_);
    own_.swap(o.own_);
  }

 private:
  struct Entry {
    const msg::Bytes* shared;
    size_t index;
  };
  std::vector<Entry> order_;
  std::vector<msg::Bytes> own_;
};

// The messages of one event that every view told of it receives alike: encoded for the first view
// and shared by the rest. The game server keeps them until the step's messages are sent.
class SharedMessages {
 public:
  explicit SharedMessages(int protocol) : protocol_(protocol) {}
  int protocol() const { return protocol_; }
  // A new event: nothing of it made yet.
  void next() { made_[0] = made_[1] = nullptr; }
  // The event's message in one of its two forms (a pellet eaten by a snake the view holds or
  // not), made on first use.
  template <class Make>
  const msg::Bytes* get(int form, Make&& make) {
    if (!made_[form]) {
      pool_.push_back(make());
      made_[form] = &pool_.back();
    }
    return made_[form];
  }
  // Once everything made is sent.
  void clear() {
    pool_.clear();
    next();
  }

 private:
  int protocol_;
  std::deque<msg::Bytes> pool_;
  const msg::Bytes* made_[2] = {nullptr, nullptr};
};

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
  // The same for a game server's many views: what the event's views receive alike is made once,
  // in shared (call shared.next() before each new event).
  void apply(const Arena& a, const ArenaEvent& e, Outbox& out, SharedMessages& shared);
  void refresh(const Arena& a, int ownId, double cx, double cy, int ownSct, Outbox& out);

  bool holdsSnake(int id) const { return snakes_.count(id) != 0; }
  bool holdsPrey(int id) const { return preys_.count(id) != 0; }
  bool holdsSector(int sx, int sy) const { return sectors_.count(Arena::sectorKey(sx, sy)) != 0; }
  size_t snakeCount() const { return snakes_.size(); }
  size_t sectorCount() const { return sectors_.size(); }

  // Messages a game server gathers for this view during a step.
  Outbox outbox;

 private:
  void addSnake(const ArenaSnake& s, Outbox& out);
  template <class Set>
  void hold(ViewIndex::Kind k, Set& set, uint32_t key) {
    if (set.insert(key) && index_) index_->add(k, key, this);
  }
  template <class Set>
  bool release(ViewIndex::Kind k, Set& set, uint32_t key);

  int protocol_;
  ViewIndex* index_;
  FewKeys snakes_;
  FewKeys sectors_;
  FewKeys preys_;
  std::vector<uint32_t> scratch_;
  std::array<uint64_t, 8> heldMap_{};  // refresh's: the held sectors of the wider square, a bit each
};

}  // namespace server
