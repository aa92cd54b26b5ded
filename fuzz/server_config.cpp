// The JSON file of wrendal-server --config, as a hand edit or a damaged disk may leave it: any
// text must give a config or an error, never a fault, and reading it is the same every time.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/log.h"
#include "server/server_config.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool quiet = (base::setLogOff(), true);
  (void)quiet;
  std::string text(reinterpret_cast<const char*>(data), size);
  server::ServerConfig cfg;
  std::string error;
  const bool ok = server::applyConfigJson(text, cfg, error);
  if (ok != error.empty()) std::abort();  // a refusal always says why, an acceptance never
  if (ok) {
    // the same text over what it gave changes nothing
    server::ServerConfig again = cfg;
    std::string error2;
    if (!server::applyConfigJson(text, again, error2)) std::abort();
    if (again.webPort != cfg.webPort || again.bind != cfg.bind || again.token != cfg.token ||
        again.clusters != cfg.clusters || again.gamePort != cfg.gamePort || again.seed != cfg.seed ||
        again.staticServers != cfg.staticServers || again.role != cfg.role)
      std::abort();
  }
  return 0;
}
