#pragma once
// State of the world subsystem: the fields of Main that the world model owns.
#include <vector>

namespace wrendal {

struct Snake;

struct WorldState {
  double gameRadius = 16384;      // arena radius; also the centre coordinate
  std::vector<double> etm_mults;  // 80 entries, 0.993^i; built with the easing tables
  Snake* snake = nullptr;         // the own snake (the skin chooser's preview snake while it is open)
};

}  // namespace wrendal
