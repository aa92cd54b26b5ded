// window.json as the game reads it at start-up: any bytes, from a damaged disk or a hand edit.
// What it accepts is a size a window can take, and reads back the same once written.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "host/window_state.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string why;
  auto state = host::parseWindowState(std::string_view(reinterpret_cast<const char*>(data), size), why);
  if (!state) {
    if (why.empty()) std::abort();
    return 0;
  }
  if (state->w < 64 || state->h < 64 || state->w > 16384 || state->h > 16384) std::abort();
  const std::string again = "{\"w\":" + std::to_string(state->w) + ",\"h\":" + std::to_string(state->h) +
                            ",\"fullscreen\":" + (state->fullscreen ? "true" : "false") + "}";
  auto back = host::parseWindowState(again, why);
  if (!back || back->w != state->w || back->h != state->h || back->fullscreen != state->fullscreen) std::abort();
  return 0;
}
