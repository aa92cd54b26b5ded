#pragma once
// State of the render subsystem: the fields of Main that its Parts own.

namespace wrendal {

struct RenderState {
};

}  // namespace wrendal
