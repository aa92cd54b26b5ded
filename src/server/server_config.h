#pragma once
// What wrendal-server is told: its command line, and the JSON settings file of --config, which
// takes the same keys (the option names without their dashes) plus the registration token.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace server {

enum class Role { All, Web, Game };

struct ServerConfig {
  Role role = Role::All;
  int webPort = 8480;
  std::string bind = "127.0.0.1";  // first address; cluster c lives on this address + c
  int clusters = 2;
  int firstCluster = 0;            // cluster number of the first cluster this process runs
  int serversPerCluster = 2;
  int gamePort = 8500;             // first game port of each cluster host
  int pingPort = 81;
  // WebSocket is taken on the game and ping ports; these give it ports of its own besides
  // (-1: none; 0: free ports, printed)
  int gameWsPort = -1;             // first on each cluster host, like gamePort
  int pingWsPort = -1;
  std::string wsOrigins;           // pages that may open one: "http://h:p,..."; empty: the web host's own
  std::string webRoot;             // the browser build served at "/"; empty: the installed or built one
  int bots = -1;                   // at most this many computer snakes per game server; -1: no cap
  int targetSnakes = 120;          // snakes per arena, computer snakes filling up for missing players
  int arenaRadius = 0;             // 0: derived from targetSnakes
  int protocol = 11;
  int maxClients = 0;              // players per game server; 0: the arena's target (300 with no target)
  int maxPlayersPerAddress = 16;   // ... from one address; 0: no limit
  int sendThreads = 1;             // per game server: threads writing its clients' streams
  uint64_t seed = 1;
  std::string log;                 // empty: stderr
  std::string buttons;             // body of the extra-button answer ("image$link$..."); empty: none
  // many machines
  std::string registerUrl;         // a game server announces itself to this web host
  std::string advertise;           // address announced; empty: the bind address
  // the fleet's list in etcd: "etcd://HOST:PORT[,...]"; empty: the web host's own registry
  std::string registry;
  std::string etcdPrefix = "/wrendal/servers/";
  std::string etcdUser, etcdPassword, etcdCa, etcdCert, etcdKey;  // config file only
  std::string allowAdvertise;      // web host: lists only addresses inside these CIDRs; empty: any
  std::string keyFile;             // signed registrations: a game server's key, the web host's keys
  std::string token;               // shared by the web host and its game servers; config file only
  std::string staticServers;       // web host: a file of servers listed besides the registered ones
  int heartbeatMs = 3000;          // how often a game server renews its registration
  // operations
  int adminPort = 0;               // health, readiness, metrics, drain, status; 0: any free port
  std::string adminBind = "127.0.0.1";
  int drainSeconds = 30;           // a drain waits this long for the games to empty
  bool logJson = true;             // one JSON object a line; false: "event=NAME key=value" text
  std::string configFile;
  bool help = false;
};

// One setting: its name on the command line (after "--") and in the config file.
struct ServerOption {
  const char* name;
  const char* value;  // what the value is, for the usage text
  const char* help;
  // Parses and stores the value; false if it is not acceptable.
  std::function<bool(ServerConfig&, const std::string&)> set;
  bool fileOnly = false;  // secrets stay out of command lines, which every local user can read
};
const std::vector<ServerOption>& serverOptions();

// The config file (when --config is given) first, then the command line over it.
std::optional<ServerConfig> parseServerOptions(int argc, char** argv, std::string& error);
// A config file's text over cfg. False, with error set, for bad JSON, an unknown key or a bad value.
bool applyConfigJson(const std::string& text, ServerConfig& cfg, std::string& error);
const std::string& serverUsage();
const char* roleName(Role r);

// The host address of cluster c: the bind address with c added to its last number
// (127.0.0.1, 127.0.0.2, ... are all local on Linux). Empty if that leaves the address range.
std::string clusterHost(const std::string& bind, int c);

}  // namespace server
