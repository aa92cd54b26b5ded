#pragma once
// The figures of this process's parts, as /metrics shows them: each game server's players,
// admissions and ticks, the web host's requests and registry, the process's phase.
#include <memory>
#include <string>

#include "server/lifecycle.h"
#include "server/metrics.h"

namespace server {

class GameServer;
class ServerRegistry;
class WebHost;

// Read from what the server's thread publishes, so a scrape never waits for a tick.
MetricsCollector gameServerMetrics(const GameServer& game, const std::string& address, int cluster);
MetricsCollector webHostMetrics(const WebHost& web, std::shared_ptr<ServerRegistry> registry);
MetricsCollector processMetrics(const Lifecycle& life, const char* role);

// Empty while every game server's thread has ticked lately; else which one has not, for /healthz.
std::string stalledGameServer(const GameServer& game, double nowMs, double limitMs);

}  // namespace server
