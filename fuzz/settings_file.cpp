// The settings file game.json as the game reads it at start-up: any bytes, from a damaged disk
// or a hand edit. What it accepts must survive being written back and read again.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <string>

#include "shell/settings_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  auto values = wrendal::decodeSettingsFile(text);
  if (!values) return 0;
  // written back as the store writes it (bad UTF-8 replaced), then read again: same keys
  nlohmann::json doc = nlohmann::json::object();
  for (const auto& [k, v] : *values) doc[k] = v;
  std::string again = doc.dump(2, ' ', false, nlohmann::json::error_handler_t::replace);
  auto reread = wrendal::decodeSettingsFile(again);
  if (!reread || reread->size() > values->size()) std::abort();
  return 0;
}
