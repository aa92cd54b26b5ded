#pragma once
// The state Input owns: steering, boost, the arrows of arrow mode and the touch regions the
// buttons are hit-tested through. control_mode and flipped_controls live in ShellState, because
// the layout mirrors the controls by them.
#include <memory>
#include <vector>

#include "gpu/display.h"
#include "input/button.h"
#include "input/steering.h"

namespace wrendal {

// One steering arrow of arrow mode. Positions are relative to the screen centre, in layout units.
struct Finger {
  int touch_id = -1;
  double xx = 0, yy = 0;    // where the arrow's base should be
  double rx = 0, ry = 0;    // where it is drawn (eased towards xx, yy)
  double ofx = 0, ofy = 0;  // arrow position when the touch began
  double sx = 0, sy = 0;    // touch position when it began
  double avx = 0, avy = 0;  // unit vector a lifted arrow flies off along
  double a = 0;             // opacity
  bool dead = false;        // touch ended: fading out
  double dead_fr = 0;       // fly-off progress
  bool accel = false;       // the snake is boosting: the arrow glows
  double accel_a = 0;       // glow strength 0..1
  double accel_fr = 0;      // glow pulse phase
};

// An axis-aligned rectangle in layout units, top-left origin. Edges count as inside.
struct TouchRect {
  double x = 0, y = 0, w = 0, h = 0;
  bool contains(double px, double py) const { return px >= x && px <= x + w && py >= y && py <= y + h; }
};

// The hit area of one enabled button and the touch that went down in it.
struct TouchRegion {
  Button* tgo = nullptr;
  TouchRect r;
  int id = -1;  // touch that went down in it; -1 once that touch has ended
  double start_tm = 0;
  double xx = 0, yy = 0;  // latest touch position
  double lx = 0, ly = 0;  // the one before
  double vx = 0, vy = 0;  // last movement
  bool inside = false;
};

struct InputState {
  // --- steering: the point relative to the screen centre, and the arrow-mode heading
  double xm = 0, ym = 0;  // steering point from the screen centre, layout units
  double twang = 0;       // heading of arrow mode; lifted arrows fly off along it
  bool control_touch_down = false;  // a steering touch of modes 1 and 3 is down
  int control_touch_id = -1;  // its touch
  double lsxm = 0, lsym = 0;  // xm, ym when the heading was last taken

  // --- desktop devices. Whichever was used last steers (touches follow the control mode).
  SteerSource steer_source = SteerSource::Touch;
  double pointer_sx = 0, pointer_sy = 0;   // mouse pointer, stage pixels
  bool turn_left = false, turn_right = false;  // turning keys held
  double pad_lx = 0, pad_ly = 0;           // left stick of the game pad
  bool mouse_touch_down = false;           // the left button went down outside a game: a touch
  unsigned device_boost = 0;               // held things that boost, one bit each
  bool device_boost_on = false;            // what they last told setAcceleration
  Button* pad_focus = nullptr;             // the button the d-pad has lit
  gpu::Container* pad_focus_layer = nullptr;  // its frame, made on first use

  // --- boost
  bool boosting = false;  // the boost button is held
  int boost_touch_id = -1;  // the touch holding it
  double boost_a = 0;  // drawn opacity of the boost button
  bool double_tap_accel = false;  // boost is on because of a double tap
  double last_touch_mtm = 0;                    // last touch that hit nothing
  double ltxx = 2147483647, ltyy = 2147483647;  // where it was; 2^31-1: no double tap possible
  bool snake_wmd = false;                       // the player wants to boost

  // --- arrows of arrow mode. Entries past finger_count are spare, kept for reuse.
  std::vector<std::unique_ptr<Finger>> fingers;  // live and fading arrows
  int finger_count = 0;                          // entries of fingers in use
  Finger* cur_finger = nullptr;  // the newest arrow; only it sets twang
  bool had_fingers = false;      // arrows were drawn and must be cleared
  gpu::Image arrow_stamp;        // the arrow picture, stamped once per finger into the arrow batches

  // --- buttons and their hit areas. makeBtn appends every button to `buttons`, in creation order;
  // touch-begin gives each enabled one a region. Regions are shared so that a button callback that
  // disables its own button (and so drops the region) never leaves the handler holding a dead one.
  std::vector<Button*> buttons;
  std::vector<std::shared_ptr<TouchRegion>> touch_regions;
};

}  // namespace wrendal
