// The body of a game server's registration, as the web host reads it once the token matched:
// any text must give a server the client's list can hold, or an error. What is accepted is
// written back the way a game server writes it and must read back the same.
// Input: byte 0 picks the sender's address, the rest is the body.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "proto/server_list.h"
#include "server/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static const char* const peers[4] = {"127.0.0.1", "::ffff:10.1.2.3", "::1", ""};
  const std::string peer = peers[data[0] % 4];
  std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
  int interval = -1;
  std::string error;
  auto s = server::parseRegistration(body, peer, interval, error);
  if (!s) {
    if (error.empty()) std::abort();
    return 0;
  }
  // listable: an IPv4 literal in the list's own spelling, a port and cluster the list can carry
  auto addr = proto::parseAddress(s->address, false);
  if (!addr || proto::formatAddress(addr->data(), false) != s->address) std::abort();
  if (s->port < 11 || s->port > 65535 || s->cluster < 0 || s->cluster > 255) std::abort();
  if (interval < 200 || interval > 60000 || s->stats.capacity < 1 || s->stats.players < 0) std::abort();
  int interval2 = -1;
  std::string error2;
  auto back = server::parseRegistration(server::registrationBody(*s, interval), "192.0.2.1", interval2, error2);
  if (!back || back->address != s->address || back->port != s->port || back->cluster != s->cluster ||
      back->stats.players != s->stats.players || back->stats.capacity != s->stats.capacity ||
      back->stats.connections != s->stats.connections || back->stats.bots != s->stats.bots ||
      back->stats.refused != s->stats.refused || back->stats.tickP50Ms != s->stats.tickP50Ms ||
      back->stats.tickP99Ms != s->stats.tickP99Ms || interval2 != interval)
    std::abort();
  return 0;
}
