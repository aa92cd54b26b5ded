#pragma once
// State of the world subsystem: the fields of Main that its Parts own.

namespace wrendal {

struct WorldState {
};

}  // namespace wrendal
