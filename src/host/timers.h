#pragma once
// One-shot timers on the game thread: callbacks run between frames, in the order they fall due.
#include <cstdint>
#include <functional>
#include <vector>

namespace host {

class Timers {
 public:
  using Callback = std::function<void()>;
  // Calls fn once, the first time run() is given a time at or after now + delayMs. Returns an id for cancel().
  int after(double nowMs, double delayMs, Callback fn);
  void cancel(int id);
  // Runs every timer that is due at nowMs, earliest first (ties in the order they were set).
  void run(double nowMs);
  size_t pending() const { return timers_.size(); }

 private:
  struct Timer {
    double due;
    uint64_t order;
    int id;
    Callback fn;
  };
  std::vector<Timer> timers_;
  uint64_t nextOrder_ = 0;
  int nextId_ = 1;
};

}  // namespace host
