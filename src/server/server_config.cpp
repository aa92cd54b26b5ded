#include "server/server_config.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace server {

const char* serverUsage() {
  return "Usage: wrendal-server [options]\n"
         "  --web-port N             port of the web host (default 8480)\n"
         "  --bind A                 first address (default 127.0.0.1); cluster c uses A + c\n"
         "  --clusters K             number of server clusters (default 2)\n"
         "  --servers-per-cluster N  game servers in each cluster (default 2)\n"
         "  --game-port N            first game port on each cluster host (default 8500)\n"
         "  --ping-port N            port of the ping service on each cluster host (default 81)\n"
         "  --bots N                 computer snakes per game server (default 20)\n"
         "  --protocol N             protocol version the game servers speak (default 11)\n"
         "  --seed N                 seed of the servers' random generators\n"
         "  --buttons TEXT           the extra-button answer: image$link pairs (default none)\n"
         "  --max-clients N          players per game server (default 300); more are refused at once\n"
         "  --max-per-address N      players per game server from one address (default 16; 0: no limit)\n"
         "  --log FILE               the debug log (default stderr)\n";
}

namespace {
bool toInt(const char* s, long lo, long hi, int& out) {
  if (!s || !*s) return false;
  char* end = nullptr;
  errno = 0;
  long v = std::strtol(s, &end, 10);
  if (errno || *end || v < lo || v > hi) return false;
  out = int(v);
  return true;
}
}  // namespace

std::optional<ServerConfig> parseServerOptions(int argc, char** argv, std::string& error) {
  ServerConfig c;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      c.help = true;
      continue;
    }
    if (i + 1 >= argc) {
      error = a + (a.rfind("--", 0) == 0 ? " needs a value" : ": unknown option");
      return std::nullopt;
    }
    const char* v = argv[++i];
    bool ok = true;
    if (a == "--web-port") ok = toInt(v, 1, 65535, c.webPort);
    else if (a == "--bind") c.bind = v;
    else if (a == "--clusters") ok = toInt(v, 1, 200, c.clusters);
    else if (a == "--servers-per-cluster") ok = toInt(v, 1, 100, c.serversPerCluster);
    else if (a == "--game-port") ok = toInt(v, 11, 65535, c.gamePort);
    else if (a == "--ping-port") ok = toInt(v, 1, 65535, c.pingPort);
    else if (a == "--bots") ok = toInt(v, 0, 1000, c.bots);
    else if (a == "--protocol") ok = toInt(v, 1, 255, c.protocol);
    else if (a == "--seed") {
      int s = 0;
      ok = toInt(v, 0, 2147483647, s);
      c.seed = uint64_t(s);
    } else if (a == "--log") c.log = v;
    else if (a == "--buttons") c.buttons = v;
    else if (a == "--max-clients") ok = toInt(v, 1, 100000, c.maxClients);
    else if (a == "--max-per-address") ok = toInt(v, 0, 100000, c.maxPlayersPerAddress);
    else {
      error = "unknown option " + a;
      return std::nullopt;
    }
    if (!ok) {
      error = "bad value for " + a + ": " + v;
      return std::nullopt;
    }
  }
  if (clusterHost(c.bind, c.clusters - 1).empty()) {
    error = "--bind " + c.bind + " leaves no room for " + std::to_string(c.clusters) + " cluster addresses";
    return std::nullopt;
  }
  return c;
}

std::string clusterHost(const std::string& bind, int c) {
  unsigned a = 0, b = 0, d = 0, e = 0;
  char extra = 0;
  if (std::sscanf(bind.c_str(), "%u.%u.%u.%u%c", &a, &b, &d, &e, &extra) != 4) return "";
  if (a > 255 || b > 255 || d > 255 || e > 255 || c < 0 || e + unsigned(c) > 254) return "";
  return std::to_string(a) + "." + std::to_string(b) + "." + std::to_string(d) + "." + std::to_string(e + c);
}

}  // namespace server
