/*
 * Builds a ServerConfig from a JSON file and the command line through one table of options. Each
 * row pairs a name with a setter that takes text, so both sources share the same checks and the
 * usage text comes from the same rows. The file is applied first and the arguments over it; then
 * the settings are checked against each other and the client limit is filled in. A setter judges
 * its value alone, so a rule that spans several settings belongs in validate(), which has to run
 * after both sources are read.
 */
#include "server/server_config.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "server/etcd_client.h"
#include "server/registry.h"

namespace server {

namespace {

// The whole text must be a number within [lo, hi]; out is untouched on failure. The bounds must
// fit an int, or the cast at the end would lose digits.
bool toInt(const std::string& s, long lo, long hi, int& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  // strtol sets errno on overflow but does not clear it on success, so an old error would
  // otherwise be taken for a new one.
  errno = 0;
  long v = std::strtol(s.c_str(), &end, 10);
  // A character left at end means trailing text, so "80x" is refused.
  if (errno || *end || v < lo || v > hi) return false;
  out = int(v);
  return true;
}

// A setter for an integer field within [lo, hi].
std::function<bool(ServerConfig&, const std::string&)> intField(int ServerConfig::*f, long lo, long hi) {
  // The member pointer and the bounds are captured by value, because the setter lives on in the
  // option table after this call returns.
  return [f, lo, hi](ServerConfig& c, const std::string& v) { return toInt(v, lo, hi, c.*f); };
}
// A port: 0 (the system picks a free one; the program prints what it bound) or [lo, 65535].
std::function<bool(ServerConfig&, const std::string&)> portField(int ServerConfig::*f, long lo) {
  return [f, lo](ServerConfig& c, const std::string& v) {
    int p = 0;
    // With lo at 11, 0 and 11 are taken while 5 is refused. The value goes through p first so that
    // a refused port leaves the field alone.
    if (!toInt(v, 0, 65535, p) || (p != 0 && p < lo)) return false;
    c.*f = p;
    return true;
  };
}
// Takes whatever text it is given, the empty one included; a field that needs a certain form must
// be checked elsewhere, as validate() does for bind.
std::function<bool(ServerConfig&, const std::string&)> textField(std::string ServerConfig::*f) {
  return [f](ServerConfig& c, const std::string& v) {
    c.*f = v;
    return true;
  };
}

// The pointer leads into the static table and stays valid for the life of the program. It is null
// for an unknown name.
const ServerOption* findOption(const std::string& name) {
  for (const auto& o : serverOptions())
    if (name == o.name) return &o;
  return nullptr;
}

// Settings that only make sense together, checked once everything is read.
bool validate(const ServerConfig& c, std::string& error) {
  if (clusterHost(c.bind, c.clusters - 1).empty()) {
    error = "--bind " + c.bind + " leaves no room for " + std::to_string(c.clusters) + " cluster addresses";
    return false;
  }
  // The sum is one past the last number: 250 with 6 clusters ends at 255 and passes, 251 with 6
  // does not.
  if (c.firstCluster + c.clusters > 256) {
    error = "cluster numbers run past 255 (--cluster plus --clusters)";
    return false;
  }
  if (!c.registerUrl.empty() && c.token.empty() && c.keyFile.empty()) {
    error = "--register needs a --key-file or the shared \"token\" in the --config file";
    return false;
  }
  // the admin port answers operators only: never one of the ports players reach
  const bool games = c.role != Role::Web, web = c.role != Role::Game;
  // A port counts only if this role serves it. Game ports form a range, so 8500 with 2 servers per
  // cluster rules out 8500 and 8501. Ports set to 0 are picked by the system later and cannot be
  // compared here.
  if (c.adminPort != 0 &&
      ((web && c.adminPort == c.webPort) || (games && c.adminPort == c.pingPort) ||
       (games && c.gamePort != 0 && c.adminPort >= c.gamePort &&
        c.adminPort < c.gamePort + c.serversPerCluster) ||
       (games && (c.adminPort == c.pingWsPort || (c.gameWsPort > 0 && c.adminPort >= c.gameWsPort &&
                                                  c.adminPort < c.gameWsPort + c.serversPerCluster))))) {
    error = "--admin-port " + std::to_string(c.adminPort) + " is one of the public ports";
    return false;
  }
  if (c.role == Role::Web && !c.registerUrl.empty()) {
    error = "--register is for game servers; --role web has none";
    return false;
  }
  if (!c.registerUrl.empty() && !c.registry.empty()) {
    error = "--register and --registry: a game server announces itself to one of them";
    return false;
  }
  return true;
}

}  // namespace

const char* roleName(Role r) {
  switch (r) {
    case Role::Web: return "web";
    case Role::Game: return "game";
    case Role::All: break;
  }
  // Covers Role::All as well as a value outside the enum, so the result is never null.
  return "all";
}

// Built once, on the first call, and handed out by reference. A row holds the name, the value's
// placeholder, the help text and the setter; a last true marks it as allowed in the config file
// only. A new row is at once known to the file and the usage text, and to the command line unless
// so marked.
const std::vector<ServerOption>& serverOptions() {
  static const std::vector<ServerOption> options = {
      {"role", "web|game|all", "what this process runs: the web host, game servers, or both (default all)",
       [](ServerConfig& c, const std::string& v) {
         if (v == "all") c.role = Role::All;
         else if (v == "web") c.role = Role::Web;
         else if (v == "game") c.role = Role::Game;
         else return false;
         return true;
       }},
      {"web-port", "N", "port of the web host (default 8480; 0: any free port)", portField(&ServerConfig::webPort, 1)},
      {"bind", "A", "first address (default 127.0.0.1); cluster c uses A + c", textField(&ServerConfig::bind)},
      {"clusters", "K", "number of server clusters (default 2)", intField(&ServerConfig::clusters, 1, 200)},
      {"cluster", "C", "cluster number of the first cluster (default 0)",
       intField(&ServerConfig::firstCluster, 0, 255)},
      {"servers-per-cluster", "N", "game servers in each cluster (default 2)",
       intField(&ServerConfig::serversPerCluster, 1, 100)},
      {"game-port", "N", "first game port on each cluster host (default 8500; 0: a free port for each)",
       portField(&ServerConfig::gamePort, 11)},
      {"ping-port", "N", "port of the ping service on each cluster host (default 81; 0: one free port for all)",
       portField(&ServerConfig::pingPort, 1)},
      {"game-ws-port", "N", "WebSocket-only ports besides the game ports: the first on each cluster host (default none)",
       portField(&ServerConfig::gameWsPort, 11)},
      {"ping-ws-port", "N", "a WebSocket-only port for the ping service on each cluster host (default none)",
       portField(&ServerConfig::pingWsPort, 1)},
      {"ws-origins", "URL[,URL]", "pages that may open a WebSocket (default: the web host's own address)",
       [](ServerConfig& c, const std::string& v) {
         for (size_t at = 0; at <= v.size();) {
           const size_t end = std::min(v.find(',', at), v.size());
           const std::string o = v.substr(at, end - at);
           if (o.rfind("http://", 0) != 0 && o.rfind("https://", 0) != 0) return false;
           at = end + 1;
         }
         c.wsOrigins = v;
         return true;
       }},
      {"web-root", "DIR", "the browser build's folder, served at / (default: the installed or built one)",
       textField(&ServerConfig::webRoot)},
      {"target-snakes", "N", "snakes in each arena: computer snakes fill up to N, making room for players (default 120)",
       intField(&ServerConfig::targetSnakes, 0, 5000)},
      {"arena-radius", "R", "arena radius (default: derived from --target-snakes, 5527 for 120)",
       intField(&ServerConfig::arenaRadius, 1000, 32000)},
      {"bots", "N", "at most N computer snakes per game server (default: as the target asks)",
       intField(&ServerConfig::bots, 0, 1000)},
      {"protocol", "N", "protocol version the game servers speak (default 11)",
       intField(&ServerConfig::protocol, 1, 255)},
      {"seed", "N", "seed of the servers' random generators",
       [](ServerConfig& c, const std::string& v) {
         // Read as an int before it is widened, hence the upper limit of 2147483647.
         int s = 0;
         if (!toInt(v, 0, 2147483647, s)) return false;
         c.seed = uint64_t(s);
         return true;
       }},
      {"buttons", "TEXT", "the extra-button answer: image$link pairs (default none)",
       textField(&ServerConfig::buttons)},
      {"register", "URL", "announce the game servers to the web host at URL (needs \"token\")",
       [](ServerConfig& c, const std::string& v) {
         if (v.rfind("http://", 0) != 0 || v.size() <= 7) return false;
         c.registerUrl = v;
         return true;
       }},
      {"advertise", "A", "the address announced to the web host (default the bind address)",
       textField(&ServerConfig::advertise)},
      {"registry", "etcd://H:P[,H:P]", "keep the fleet's list in etcd, shared by every web host (default: in the web host)",
       [](ServerConfig& c, const std::string& v) {
         std::vector<std::string> endpoints;
         // The endpoints are parsed only to check the form; the setting keeps the text.
         if (!parseEtcdUrl(v, endpoints)) return false;
         c.registry = v;
         return true;
       }},
      {"etcd-prefix", "KEY", "where the list lives in etcd (default /wrendal/servers/)",
       [](ServerConfig& c, const std::string& v) {
         // The empty test has to come first, as back() on an empty string is undefined.
         if (v.empty() || v.back() != '/') return false;
         c.etcdPrefix = v;
         return true;
       }},
      {"etcd-user", "NAME", "etcd user", textField(&ServerConfig::etcdUser), true},
      {"etcd-password", "TEXT", "etcd password", textField(&ServerConfig::etcdPassword), true},
      {"etcd-ca", "FILE", "CA of etcd's certificates (HTTPS)", textField(&ServerConfig::etcdCa), true},
      {"etcd-cert", "FILE", "client certificate for etcd (HTTPS)", textField(&ServerConfig::etcdCert), true},
      {"etcd-key", "FILE", "its private key", textField(&ServerConfig::etcdKey), true},
      {"key-file", "FILE", "signed registrations: a game server's own key, or the web host's keys (lines: id secret [cidrs])",
       textField(&ServerConfig::keyFile)},
      {"allow-advertise", "CIDR[,CIDR]", "web host: list only servers whose address is inside (default any)",
       [](ServerConfig& c, const std::string& v) {
         // As with the registry URL, the parse is only a check and its networks are dropped.
         if (!parseCidrs(v)) return false;
         c.allowAdvertise = v;
         return true;
       }},
      {"heartbeat-ms", "N", "how often a registration is renewed (default 3000)",
       intField(&ServerConfig::heartbeatMs, 200, 60000)},
      {"servers", "FILE", "web host: also list the servers of FILE (lines: address port cluster)",
       textField(&ServerConfig::staticServers)},
      {"token", "TEXT", "the shared registration token", textField(&ServerConfig::token), true},
      {"max-clients", "N", "players per game server (default: --target-snakes); more are refused at once",
       intField(&ServerConfig::maxClients, 1, 100000)},
      {"max-per-address", "N", "players per game server from one address (default 16; 0: no limit, for handshakes too)",
       intField(&ServerConfig::maxPlayersPerAddress, 0, 100000)},
      {"send-threads", "N", "threads per game server that write its clients' streams (default 1; 0: the game thread)",
       intField(&ServerConfig::sendThreads, 0, 16)},
      {"log", "FILE", "the debug log (default stderr)", textField(&ServerConfig::log)},
      {"log-format", "json|text", "the log's lines: JSON objects with time, level and host (default), or text",
       [](ServerConfig& c, const std::string& v) {
         if (v != "json" && v != "text") return false;
         c.logJson = v == "json";
         return true;
       }},
      {"admin-port", "N", "port of /healthz, /readyz, /metrics, /drain and /status (default 0: any free port)",
       intField(&ServerConfig::adminPort, 0, 65535)},
      {"admin-bind", "A", "address of the admin port (default 127.0.0.1, this machine only)",
       textField(&ServerConfig::adminBind)},
      {"drain-seconds", "N", "on SIGTERM or POST /drain, how long games may go on before they are closed (default 30)",
       intField(&ServerConfig::drainSeconds, 0, 86400)},
  };
  return options;
}

const std::string& serverUsage() {
  static const std::string text = [] {
    std::string s = "Usage: wrendal-server [options]\n";
    auto line = [&s](const std::string& left, const std::string& help) {
      // Pads the left part to 25 columns: "--config FILE" has 13 characters and gets 12 spaces. A
      // longer one gets a single space, because the unsigned subtraction would wrap round to a
      // huge count.
      s += "  " + left + std::string(left.size() < 25 ? 25 - left.size() : 1, ' ') + help + "\n";
    };
    line("--config FILE", "JSON settings: the option names below as keys, plus \"token\"");
    for (const auto& o : serverOptions())
      if (!o.fileOnly) line(std::string("--") + o.name + " " + o.value, o.help);
    return s;
  }();
  return text;
}

// Keys are applied one by one, so on failure cfg may already hold some of the new values and
// should be dropped, as parseServerOptions does.
bool applyConfigJson(const std::string& text, ServerConfig& cfg, std::string& error) {
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) {
    error = "not a JSON object";
    return false;
  }
  // The library walks an object's keys in sorted order, not in the file's, so no setter may count
  // on another having run before it.
  for (const auto& [key, value] : j.items()) {
    const ServerOption* o = findOption(key);
    if (!o) {
      error = "unknown key \"" + key + "\"";
      return false;
    }
    // Each value is turned into the text a command line would carry, so 8500, "8500" and 8500.0
    // all reach the setter as 8500. 1.5, true, null and nested values are refused. The limit of
    // 1e15 keeps the float's cast to int64_t in range.
    std::string v;
    if (value.is_string()) v = value.get<std::string>();
    else if (value.is_number_integer() || value.is_number_unsigned()) v = value.dump();
    else if (value.is_number_float() && std::fabs(value.get<double>()) < 1e15 &&
             value.get<double>() == std::trunc(value.get<double>()))
      v = std::to_string(int64_t(value.get<double>()));
    else {
      error = "\"" + key + "\" needs a number or a text";
      return false;
    }
    if (!o->set(cfg, v)) {
      // the token's value is a secret and is never echoed
      error = "bad value for \"" + key + "\"" + (o->fileOnly ? std::string() : ": " + v);
      return false;
    }
  }
  return true;
}

// Goes over the arguments twice, first for config files alone and then for everything else. Any
// error gives nullopt with error set, so no half-filled config gets out.
std::optional<ServerConfig> parseServerOptions(int argc, char** argv, std::string& error) {
  ServerConfig c;
  // the file first, wherever --config stands, so that the command line wins
  for (int i = 1; i + 1 < argc; ++i) {
    // A --config in last place is not seen by this loop; the second one reports its missing value.
    // Given several times, the files are applied in order, and a later one overrides the earlier.
    if (std::string(argv[i]) != "--config") continue;
    c.configFile = argv[i + 1];
    std::ifstream in(c.configFile, std::ios::binary);
    if (!in) {
      error = "cannot read the config file " + c.configFile;
      return std::nullopt;
    }
    std::stringstream s;
    s << in.rdbuf();
    if (!applyConfigJson(s.str(), c, error)) {
      error = c.configFile + ": " + error;
      return std::nullopt;
    }
  }
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      c.help = true;
      // Parsing goes on after --help, so a bad option elsewhere still makes the call fail.
      continue;
    }
    if (a.rfind("--", 0) != 0) {
      error = a + ": unknown option";
      return std::nullopt;
    }
    // The name --config is not in the table and its file is already applied, so here o stays null
    // and the value is just stepped over.
    const ServerOption* o = a == "--config" ? nullptr : findOption(a.substr(2));
    if (o && o->fileOnly) {
      error = a + " is read from the --config file only, so that it stays out of the process list";
      return std::nullopt;
    }
    if (a != "--config" && !o) {
      error = "unknown option " + a;
      return std::nullopt;
    }
    if (i + 1 >= argc) {
      error = a + " needs a value";
      return std::nullopt;
    }
    // Moves i past the value, so a value that itself begins with dashes is not read as an option.
    const std::string v = argv[++i];
    if (o && !o->set(c, v)) {
      error = "bad value for " + a + ": " + v;
      return std::nullopt;
    }
  }
  // Runs before the client limit is filled in; a rule added there that reads maxClients would
  // still see 0 when none was given.
  if (!validate(c, error)) return std::nullopt;
  // the arena takes as many players as it is made for (and is made for more when told so)
  if (c.maxClients == 0) c.maxClients = c.targetSnakes > 0 ? c.targetSnakes : 300;
  return c;
}

std::string clusterHost(const std::string& bind, int c) {
  unsigned a = 0, b = 0, d = 0, e = 0;
  char extra = 0;
  if (std::sscanf(bind.c_str(), "%u.%u.%u.%u%c", &a, &b, &d, &e, &extra) != 4) return "";
  // c < 0 is tested before the cast, which would turn a negative number into a huge one.
  if (a > 255 || b > 255 || d > 255 || e > 255 || c < 0 || e + unsigned(c) > 254) return "";
  return std::to_string(a) + "." + std::to_string(b) + "." + std::to_string(d) + "." + std::to_string(e + c);
}

}  // namespace server
