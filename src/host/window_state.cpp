/*
 * Turns the window's size and fullscreen flag into one line of JSON and back. Reading checks types
 * and range before building a state, so bad text yields a reason instead of an exception. Writing
 * goes through a temporary file that replaces the target only once complete.
 */
#include "host/window_state.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>

#include "base/log.h"

namespace host {

std::optional<WindowState> parseWindowState(std::string_view text, std::string& why) {
  // With exceptions off, malformed text gives a discarded value, which fails is_object() below.
  nlohmann::json j = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (!j.is_object() || !j.contains("w") || !j.contains("h") || !j.contains("fullscreen") ||
      !j["w"].is_number_integer() || !j["h"].is_number_integer() || !j["fullscreen"].is_boolean()) {
    why = "not a window state";
    return std::nullopt;
  }
  // as a signed number whatever its sign in the text: a huge unsigned value is out of range too
  const bool huge = j["w"].is_number_unsigned() && j["w"].get<uint64_t>() > 16384;
  const bool hugeH = j["h"].is_number_unsigned() && j["h"].get<uint64_t>() > 16384;
  // 16385 merely fails the range check: a width of 20000 is reported as 16385.
  const long long w = huge ? 16385 : j["w"].get<long long>(), h = hugeH ? 16385 : j["h"].get<long long>();
  if (w < 64 || h < 64 || w > 16384 || h > 16384) {
    why = "remembered window " + std::to_string(w) + "x" + std::to_string(h) + " is out of range";
    return std::nullopt;
  }
  return WindowState{int(w), int(h), j["fullscreen"].get<bool>()};
}

bool saveWindowState(const std::string& path, const WindowState& state) {
  const nlohmann::json j = {{"w", state.w}, {"h", state.h}, {"fullscreen", state.fullscreen}};
  const std::string text = j.dump() + "\n", tmp = path + ".tmp";
  FILE* f = std::fopen(tmp.c_str(), "wb");
  if (!f) {
    base::logf("window state: cannot write %s: %s", tmp.c_str(), std::strerror(errno));
    return false;
  }
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  ok = std::fflush(f) == 0 && ok;
  // fsync sees only what fflush has handed to the kernel, so this order matters.
  ok = ::fsync(fileno(f)) == 0 && ok;
  const int err = errno;
  // Standing left of &&, fclose runs even after a failed write, releasing the handle.
  ok = std::fclose(f) == 0 && ok;
  std::error_code ec;
  if (ok) std::filesystem::rename(tmp, path, ec);
  if (!ok || ec) {
    std::filesystem::remove(tmp, ec);
    base::logf("window state: saving %s failed (%s); the old one is kept", path.c_str(),
               ok ? "cannot rename" : std::strerror(err ? err : errno));
    return false;
  }
  return true;
}

}  // namespace host
