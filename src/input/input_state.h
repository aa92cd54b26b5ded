#pragma once
// State of the input subsystem: the fields of Main that its Parts own.

namespace wrendal {

struct InputState {
};

}  // namespace wrendal
