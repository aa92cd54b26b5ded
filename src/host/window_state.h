#pragma once
// window.json in the data folder: the size and fullscreen state the window had when the game
// last closed, so that it opens the same way next time.
#include <optional>
#include <string>
#include <string_view>

namespace host {

struct WindowState {
  int w = 0, h = 0;
  bool fullscreen = false;
};

// The state a file's text holds, or nothing (with why) when it holds none that a window can take.
std::optional<WindowState> parseWindowState(std::string_view text, std::string& why);
// Written beside and renamed over, after a flush and a sync that both succeeded: a full disk or a
// crash leaves the old file as it was. False (the reason logged) on any fault.
bool saveWindowState(const std::string& path, const WindowState& state);

}  // namespace host
