#pragma once
// One game server: a TCP endpoint, its authoritative arena and the players connected to it, all
// on one thread of its own. Clients are taken through "c", the challenge and the login packet to
// the setup message "a", and then streamed their view of the arena.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/arena.h"
#include "server/server_stats.h"

namespace server {

struct GameServerConfig {
  std::string host = "127.0.0.1";
  int port = 0;  // 0: any free port, see GameServer::port()
  int protocol = 11;
  ArenaParams arena;
  uint64_t seed = 1;
  std::vector<std::string> botNames;
  int tickMs = 16;                 // one arena step
  int handshakeTimeoutMs = 10000;  // from accept to the login packet
  int deadTimeoutMs = 60000;       // a dead player's connection after "v" 0
  int victoryTimeoutMs = 300000;   // ... and after "v" 1, waiting for the message
  int maxClients = 300;            // connections beyond this are refused
  // A clock of the test's (ms): when set, the server runs no timer of its own and steps only when
  // the test calls GameServer::tickNow.
  std::function<double()> clock;
};

class GameServer {
 public:
  explicit GameServer(GameServerConfig cfg);
  ~GameServer();
  GameServer(const GameServer&) = delete;
  GameServer& operator=(const GameServer&) = delete;

  // Binds and starts the server's thread. False (with a log line) if it cannot listen.
  bool start();
  void stop();
  int port() const { return port_; }
  const GameServerConfig& config() const { return cfg_; }

  // Runs fn on the server's thread, between steps, and waits for it (tests and tools).
  void withArena(const std::function<void(Arena&)>& fn);
  // One tick at the configured clock's time (servers with GameServerConfig::clock).
  void tickNow();
  // Connected clients, handshaking or playing.
  size_t sessionCount();
  // Players, capacity and the operator's figures, read on the server's thread.
  GameServerStats stats();

 private:
  struct Impl;
  GameServerConfig cfg_;
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
};

// The built-in nickname list of the computer snakes (one name a line); empty if it is missing.
std::vector<std::string> loadBotNames(const std::string& path);

}  // namespace server
