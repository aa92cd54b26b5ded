#pragma once
// Frame: what the frame loop measured of this frame, handed to whatever moves with time.

namespace wrendal {

struct Frame {
  double now_ms = 0;     // currentTime: the clock time of this frame
  double units = 0;      // vfr: frame units (8 ms) of this frame, clamped and lag-scaled
  int ticks = 0;         // vfrb: whole ticks crossed in this frame
  int double_ticks = 0;  // vfrb2: the same at twice the rate
};

}  // namespace wrendal
