#include "host/timers.h"

#include <algorithm>

namespace host {

int Timers::after(double nowMs, double delayMs, Callback fn) {
  int id = nextId_++;
  timers_.push_back(Timer{nowMs + delayMs, nextOrder_++, id, std::move(fn)});
  return id;
}

void Timers::cancel(int id) {
  timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [id](const Timer& t) { return t.id == id; }),
                timers_.end());
}

void Timers::run(double nowMs) {
  // A callback may set new timers; those wait for the next run so that a zero delay cannot spin.
  for (;;) {
    auto due = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
      if (it->due > nowMs) continue;
      if (due == timers_.end() || it->due < due->due || (it->due == due->due && it->order < due->order)) due = it;
    }
    if (due == timers_.end()) return;
    Callback fn = std::move(due->fn);
    timers_.erase(due);
    fn();
  }
}

}  // namespace host
