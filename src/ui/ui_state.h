#pragma once
// State of the ui subsystem: the fields of Main that its Parts own.

namespace wrendal {

struct UiState {
};

}  // namespace wrendal
