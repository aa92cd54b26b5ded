#pragma once
// Stage: the screen's size and scale in layout units, handed to whatever places things on it.

namespace wrendal {

// The screen is 480 layout units high; positions are from its centre.
struct Stage {
  double force_game_scale = 1;  // stage pixels to layout units
  bool is_mac = false;          // a Mac reports points, half the stage pixels
  double mww = 0, mhh = 0;      // the stage's size, rounded up
  double mww2 = 0, mhh2 = 0;    // their halves, rounded up: the screen centre from the top left
};

}  // namespace wrendal
