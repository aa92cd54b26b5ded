#pragma once
// State of the input subsystem: the fields of Main that its Parts own.

namespace wrendal {

struct InputState {
  double xm = 0, ym = 0;  // steering point relative to the screen centre, layout units
  double twang = 0;       // arrow-mode heading
};

}  // namespace wrendal
