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

class OriginList;

struct GameServerConfig {
  std::string host = "127.0.0.1";
  int port = 0;  // 0: any free port, see GameServer::port()
  // WebSocket clients are taken on the game port, told apart by their first bytes, and on wsPort
  // too when it is 0 or more (0: any free port, see GameServer::wsPort()).
  int wsPort = -1;
  std::shared_ptr<const OriginList> wsOrigins;  // pages that may connect; null: any
  int protocol = 11;
  ArenaParams arena;
  uint64_t seed = 1;
  std::vector<std::string> botNames;
  int tickMs = 16;                 // one arena step
  int handshakeTimeoutMs = 3000;   // from accept to the login packet, however slowly it comes
  int deadTimeoutMs = 15000;       // a dead player's connection after "v" 0 (its death screen)
  int victoryTimeoutMs = 300000;   // ... and after "v" 1, waiting for the message
  // A logged-in client whose socket takes none of the bytes waiting for it this long, or that
  // sends nothing (a client pings several times a second) this long, is dropped.
  int stallTimeoutMs = 10000;
  int silentTimeoutMs = 30000;
  // Admission. Players are logged-in clients; connections still in the handshake are counted
  // apart and never take a player's slot. 0 per address means no limit there. A full pool is
  // shared fairly: a newcomer from an address holding fewer takes the place of the oldest
  // handshake of the address holding the most (and, for players, of the most silent player of
  // an address holding at least two more than the newcomer's).
  int maxClients = 300;            // players
  int maxPending = 4096;           // connections not yet logged in (each costs a few KiB)
  int maxPlayersPerAddress = 16;
  int maxPendingPerAddress = 32;
  size_t maxQueuedBytes = 256 * 1024;  // unsent stream a client may fall behind by ...
  int socketSendBuffer = 64 * 1024;    // ... besides what the kernel holds for it
  // Threads that write the clients' streams, so that a tick only encodes them; 0: the game
  // thread writes them itself. Game state stays on the game thread either way.
  int sendThreads = 1;
  int refusalSummaryMs = 10000;    // refusals are logged as one summary per this long
  // A clock of the test's (ms): when set, the server runs no timer of its own and steps only when
  // the test calls GameServer::tickNow.
  std::function<double()> clock;
};

// Totals since start, readable from any thread (the status page shows them).
struct AdmissionCounts {
  uint64_t refusedFull = 0;        // every player slot taken
  uint64_t refusedPending = 0;     // too many connections in the handshake
  uint64_t refusedPerAddress = 0;  // one address over its limit
  uint64_t refusedDraining = 0;    // the server is draining
  uint64_t handshakeTimeouts = 0;
  uint64_t slowReaders = 0;        // dropped for falling too far behind, or taking nothing
  uint64_t silent = 0;             // dropped for sending nothing
  uint64_t evicted = 0;            // made room for a newcomer from a less busy address
  uint64_t refused() const { return refusedFull + refusedPending + refusedPerAddress + refusedDraining; }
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
  int wsPort() const { return wsPort_; }  // -1: no port of its own
  const GameServerConfig& config() const { return cfg_; }

  // Runs fn on the server's thread, between steps, and waits for it (tests and tools).
  void withArena(const std::function<void(Arena&)>& fn);
  // One tick at the configured clock's time (servers with GameServerConfig::clock).
  void tickNow();
  // Connected clients, handshaking or playing.
  size_t sessionCount();
  AdmissionCounts admissionCounts() const;
  // From now on new connections and logins are refused; the players already in play on.
  void drain();
  // Published by the server's thread as it runs; null before start().
  const LiveFigures* live() const;
  // Players, capacity and the operator's figures, read on the server's thread.
  GameServerStats stats();

 private:
  struct Impl;
  GameServerConfig cfg_;
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
  int wsPort_ = -1;
};

// The built-in nickname list of the computer snakes (one name a line); empty if it is missing.
std::vector<std::string> loadBotNames(const std::string& path);

}  // namespace server
