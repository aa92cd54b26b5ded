#pragma once
// Two small values that many parts of the game read and none of them owns: the clock of the frame
// being run, and the stage's size and scale. They are passed by const reference, so a reader sees
// at its signature that it depends on them and a test can hand it any frame or stage it likes.

namespace wrendal {

// The clock of this frame.
struct Frame {
  double now_ms = 0;  // currentTime: clock time of this frame
  double vfr = 0;     // frame units (8 ms) of this frame, clamped, lag-scaled
  int vfrb = 0;       // whole ticks crossed in this frame
  int ccfr = 0;       // frames run, stopping at 8: the start-up frames
};

// The stage in layout units (the screen is 480 high; positions are from the screen centre).
struct Stage {
  double force_game_scale = 1;  // stage pixels to layout units
  bool is_mac = false;          // a Mac reports points, half the stage pixels
  double mww = 0, mhh = 0;      // the stage's size, rounded up
  double mww2 = 0, mhh2 = 0;    // their halves, rounded up: the screen centre from the top left
};

}  // namespace wrendal
