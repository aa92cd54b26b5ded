#include "server/server_stats.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

namespace server {

double steadyMs() {
  using namespace std::chrono;
  return duration<double, std::milli>(steady_clock::now().time_since_epoch()).count();
}

void TickTimes::add(double ms) {
  ms_[next_] = ms;
  next_ = (next_ + 1) % kHeld;
  n_ = std::min(n_ + 1, kHeld);
}

double TickTimes::percentile(double p) const {
  if (n_ == 0) return 0;
  std::vector<double> v(ms_.begin(), ms_.begin() + long(n_));
  // nearest rank: the smallest value with at least p % of the ticks at or below it
  size_t rank = size_t(std::ceil(std::clamp(p, 0.0, 100.0) / 100 * double(n_)));
  rank = std::clamp<size_t>(rank, 1, n_) - 1;
  std::nth_element(v.begin(), v.begin() + long(rank), v.end());
  return v[rank];
}

TrafficRate RateMeter::read(const GameServerStats& s) {
  TrafficRate r;
  const double dt = (s.uptimeMs - last_.uptimeMs) / 1000;
  // a restarted server (uptime or counters going back) starts a new series
  if (have_ && dt > 0 && s.bytesIn >= last_.bytesIn && s.bytesOut >= last_.bytesOut) {
    r.inPerSec = double(s.bytesIn - last_.bytesIn) / dt;
    r.outPerSec = double(s.bytesOut - last_.bytesOut) / dt;
  }
  have_ = true;
  last_ = s;
  return r;
}

}  // namespace server
