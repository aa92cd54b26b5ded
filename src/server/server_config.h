#pragma once
// What wrendal-server is told on its command line.
#include <cstdint>
#include <optional>
#include <string>

namespace server {

struct ServerConfig {
  int webPort = 8480;
  std::string bind = "127.0.0.1";  // first address; cluster c lives on this address + c
  int clusters = 2;
  int serversPerCluster = 2;
  int gamePort = 8500;             // first game port of each cluster host
  int pingPort = 81;
  int bots = 20;                   // computer snakes per game server
  int protocol = 11;
  int maxClients = 300;            // players per game server
  int maxPlayersPerAddress = 16;   // ... from one address; 0: no limit
  uint64_t seed = 1;
  std::string log;                 // empty: stderr
  std::string buttons;             // body of the extra-button answer ("image$link$..."); empty: none
  bool help = false;
};

std::optional<ServerConfig> parseServerOptions(int argc, char** argv, std::string& error);
const char* serverUsage();

// The host address of cluster c: the bind address with c added to its last number
// (127.0.0.1, 127.0.0.2, ... are all local on Linux). Empty if that leaves the address range.
std::string clusterHost(const std::string& bind, int c);

}  // namespace server
