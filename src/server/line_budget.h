#pragma once
// A cap on the log lines that peers can cause: a few lines of each kind per period are written as
// they come; beyond that they are counted, and one line per period says how many were held back.
// Not thread-safe: each owner (a game server's thread, the ping service's) keeps its own.
#include <cstdint>
#include <map>
#include <string>

#include "server/event_log.h"

namespace server {

class LineBudget {
 public:
  explicit LineBudget(int perPeriod = 20, double periodMs = 10000) : perPeriod_(perPeriod), periodMs_(periodMs) {}

  // True if a line of this kind may be written now (t: the owner's clock, ms).
  bool allow(const char* kind, double t) {
    roll(t, false);
    Kind& k = kinds_[kind];
    if (k.written < perPeriod_) {
      ++k.written;
      return true;
    }
    ++k.held;
    return false;
  }
  // Writes the held-back counts once the period is over (force: now).
  void roll(double t, bool force) {
    if (start_ < 0) start_ = t;
    if (!force && t - start_ < periodMs_) return;
    for (auto& [kind, k] : kinds_)
      if (k.held > 0) logEvent("lines_held_back").kv("by", who_).kv("kind", kind).kv("count", k.held);
    kinds_.clear();
    start_ = t;
  }
  // Named in the held-back lines, e.g. "game server 4001".
  void setOwner(std::string who) { who_ = std::move(who); }

 private:
  struct Kind {
    int written = 0;
    uint64_t held = 0;
  };
  int perPeriod_;
  double periodMs_;
  double start_ = -1;
  std::map<std::string, Kind> kinds_;
  std::string who_;
};

}  // namespace server
