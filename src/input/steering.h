#pragma once
// The heading the player asks for, from whatever steers right now. Pure: the frame loop (offline),
// the outbound sends (online) and the tests all ask this one function, so touch, mouse, keys and
// pad can never disagree about a heading.
#include <optional>

namespace wrendal {

// Which device steered last. Touches follow the control mode; the others ignore it.
enum class SteerSource { Touch, Pointer, Keys, Pad };

struct SteeringInput {
  SteerSource source = SteerSource::Touch;
  int control_mode = 2;         // 1 classic, 2 arrow, 3 joystick (touch only)
  double xm = 0, ym = 0;        // touch steering point, from the screen centre, layout units
  double twang = 0;             // arrow-mode heading
  double jsx = 0, jsy = 0;      // joystick centre
  double pointer_x = 0, pointer_y = 0;  // mouse pointer, from the own head on screen, layout units
  int turn = 0;                 // keys held: -1 left, +1 right, 0 none (or both)
  double pad_x = 0, pad_y = 0;  // left stick, -1..1 each
  double ang = 0;               // the snake's heading now
  double wang = 0;              // the heading it wants now
};

struct Steering {
  double heading = 0;           // in [0, 2pi)
  bool eyes = false;            // the eyes look along it (not when the old wish is kept)
  std::optional<double> knob;   // joystick mode: the knob leans this way
  SteerSource source = SteerSource::Touch;  // who asked: a desk device's wish along the heading means straight on
};

// The pointer and the stick keep the current wish inside these (layout units and stick travel);
// a key turn leads the heading by so much that the snake turns as fast as it can.
constexpr double kPointerDeadZone = 16;
constexpr double kStickDeadZone = 0.25;
constexpr double kKeyTurnLead = 1.0;

Steering steeringFromInput(const SteeringInput& in);

}  // namespace wrendal
