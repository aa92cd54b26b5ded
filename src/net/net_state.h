#pragma once
// State of the net subsystem: the fields of Main that its Parts own.

namespace wrendal {

struct NetState {
};

}  // namespace wrendal
