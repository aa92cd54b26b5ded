// The web host's static servers file ("address port cluster" a line): any text, from a hand edit
// or a damaged disk, gives only servers the client's list can hold, at most one a line.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/log.h"
#include "proto/server_list.h"
#include "server/event_log.h"
#include "server/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // every skipped line is logged; at fuzzing speed that would be all the fuzzer did
  static const bool quiet = (base::setLogOff(), true);
  (void)quiet;
  std::string text(reinterpret_cast<const char*>(data), size);
  auto servers = server::parseStaticServers(text, "servers.txt");
  size_t lines = 1;
  for (char c : text) lines += c == '\n';
  if (servers.size() > lines) std::abort();
  for (const auto& s : servers) {
    auto addr = proto::parseAddress(s.address, false);
    if (!addr || proto::formatAddress(addr->data(), false) != s.address) std::abort();
    if (s.port < 11 || s.port > 65535 || s.cluster < 0 || s.cluster > 255) std::abort();
  }
  // With the log off no line is built, so the quoting of log values is held to its promise
  // here: whatever a file or a peer holds, a value is one line of printable text.
  for (char c : server::logValue(text.substr(0, 256)))
    if (c < 32 || c > 126) std::abort();
  return 0;
}
