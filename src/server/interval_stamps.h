#pragma once
// The 2-byte interval in front of every message of one client's stream: whole milliseconds since
// the previous message. Each stamp is the step of a running total of elapsed time, so the
// fractions of a millisecond are carried to the next message instead of being dropped, and the
// stamps add up to the real time that passed, however long the stream runs.
#include <cmath>
#include <cstdint>

namespace server {

class IntervalStamps {
 public:
  // The stamp of a message sent at nowMs (any steadily growing clock in ms). The first is 0.
  uint16_t next(double nowMs) {
    if (!started_) {
      started_ = true;
      origin_ = nowMs;
      return 0;
    }
    const double elapsed = std::floor(nowMs - origin_);
    double gap = elapsed - told_;
    if (!(gap > 0)) return 0;  // a clock that stood still (or stepped back) tells nothing new
    if (gap > 65535) {
      // a silence longer than the field holds: say the most it holds and start counting afresh
      told_ = elapsed;
      return 65535;
    }
    told_ = elapsed;
    return uint16_t(gap);
  }

 private:
  bool started_ = false;
  double origin_ = 0;
  double told_ = 0;  // the sum of the stamps sent so far
};

}  // namespace server
