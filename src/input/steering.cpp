#include "input/steering.h"

#include <cmath>

#include "rules/angles.h"

namespace wrendal {

Steering steeringFromInput(const SteeringInput& in) {
  Steering s;
  double a = in.wang;
  bool fresh = true;
  switch (in.source) {
    case SteerSource::Touch:
      if (in.control_mode == 3) {
        a = std::atan2(in.ym - in.jsy, in.xm - in.jsx);
        s.knob = a;
      } else if (in.control_mode == 2) {
        a = in.twang;
      } else if (in.xm * in.xm + in.ym * in.ym > 256) {
        a = std::atan2(in.ym, in.xm);
      } else {
        fresh = false;  // too close to the head to tell a direction
      }
      break;
    case SteerSource::Pointer:
      if (in.pointer_x * in.pointer_x + in.pointer_y * in.pointer_y > kPointerDeadZone * kPointerDeadZone)
        a = std::atan2(in.pointer_y, in.pointer_x);
      else
        fresh = false;  // the pointer sits on the head
      break;
    case SteerSource::Keys:
      // held: always a little ahead of the head, so it turns at full rate; let go: straight on
      a = in.ang + in.turn * kKeyTurnLead;
      break;
    case SteerSource::Pad:
      if (in.pad_x * in.pad_x + in.pad_y * in.pad_y > kStickDeadZone * kStickDeadZone)
        a = std::atan2(in.pad_y, in.pad_x);
      else
        fresh = false;  // a stick at rest keeps the course
      break;
  }
  s.heading = rules::normAngle(a);
  // fmod can leave a tiny negative rest that rounds up to exactly 2pi
  if (s.heading >= rules::pi2) s.heading = 0;
  s.eyes = fresh;
  s.source = in.source;
  return s;
}

}  // namespace wrendal
