/*
 * Builds the callbacks that turn a process's live state into metric samples, plus a check that
 * spots a game server that has stopped ticking. Each factory works out its fixed labels once and
 * returns a lambda that reads current figures whenever it is run with a MetricsText. The lambdas
 * hold references to the game server, web host or lifecycle they read, so those must outlive them;
 * main stops the admin host before it clears the games.
 */
#include "server/server_metrics.h"

#include <chrono>

#include "server/game_server.h"
#include "server/registry.h"
#include "server/web_host.h"
#include "server/web_operator.h"

namespace server {

using Type = MetricsText::Type;

MetricsCollector gameServerMetrics(const GameServer& game, const std::string& address, int cluster) {
  // The port is read once, here, so the server must already be listening: with a configured port
  // of 0 the real number is known only after start().
  const std::string who = label("server", address + ":" + std::to_string(game.port())) + "," +
                          label("cluster", std::to_string(cluster));
  return [&game, who](MetricsText& m) {
    const LiveFigures* live = game.live();
    // Without published figures the server adds no samples at all, rather than zeros that would
    // look like an empty server.
    if (!live) return;
    m.sample("wrendal_players", Type::Gauge, "players logged in, alive or dead and still connected", who,
             live->players.load());
    m.sample("wrendal_capacity", Type::Gauge, "players admitted at most", who, live->capacity.load());
    m.sample("wrendal_connections", Type::Gauge, "open connections, those in the handshake too", who,
             live->connections.load());
    m.sample("wrendal_bots", Type::Gauge, "computer snakes in the arena", who, live->bots.load());
    const AdmissionCounts a = game.admissionCounts();
    const char* refusals = "connections and logins refused, by cause";
    const std::pair<const char*, uint64_t> causes[] = {{"full", a.refusedFull},
                                                       {"handshakes", a.refusedPending},
                                                       {"per_address", a.refusedPerAddress},
                                                       {"draining", a.refusedDraining}};
    // The four samples share one metric name and differ only in the cause label, so they can be
    // summed or split by cause.
    for (const auto& [cause, n] : causes)
      m.sample("wrendal_refusals_total", Type::Counter, refusals, who + "," + label("cause", cause), double(n));
    const char* drops = "connections dropped, by cause";
    m.sample("wrendal_drops_total", Type::Counter, drops, who + "," + label("cause", "handshake_timeout"),
             double(a.handshakeTimeouts));
    m.sample("wrendal_drops_total", Type::Counter, drops, who + "," + label("cause", "slow_reader"),
             double(a.slowReaders));
    m.sample("wrendal_received_bytes_total", Type::Counter, "bytes read from players", who,
             double(live->bytesIn.load()));
    m.sample("wrendal_sent_bytes_total", Type::Counter, "bytes handed on to players", who,
             double(live->bytesOut.load()));
    m.histogram("wrendal_tick_seconds", "wall time of each arena tick", who, live->tickSeconds.read());
  };
}

MetricsCollector webHostMetrics(const WebHost& web, std::shared_ptr<ServerRegistry> registry) {
  return [&web, registry](MetricsText& m) {
    const HttpGateCounts c = web.gateCounts();
    m.sample("wrendal_http_requests_total", Type::Counter, "requests the web host answered", "", double(c.served));
    m.sample("wrendal_http_refused_total", Type::Counter, "web host connections refused or timed out, by cause",
             label("cause", "full"), double(c.refused));
    m.sample("wrendal_http_refused_total", Type::Counter, "web host connections refused or timed out, by cause",
             label("cause", "timeout"), double(c.timedOut));
    // One pass gives both gauges: three live entries of which one is full make all 3 and listed 2.
    int listed = 0, all = 0;
    for (const auto& e : registry->live(registryNowMs())) {
      ++all;
      listed += !isFull(e.status.stats);
    }
    m.sample("wrendal_registry_servers", Type::Gauge, "game servers the registry knows, listed or full", "", all);
    m.sample("wrendal_listed_servers", Type::Gauge, "game servers in the server list (with room)", "", listed);
  };
}

MetricsCollector processMetrics(const Lifecycle& life, const char* role) {
  using namespace std::chrono;
  // Taken when the collector is made, not inside the lambda, so the value stays the same from
  // scrape to scrape.
  const double started = duration<double>(system_clock::now().time_since_epoch()).count();
  const std::string info = label("version", WRENDAL_VERSION) + "," + label("role", role);
  return [&life, started, info](MetricsText& m) {
    m.sample("wrendal_build_info", Type::Gauge, "the program's version and role", info, 1);
    m.sample("wrendal_start_time_seconds", Type::Gauge, "when the process started, in Unix time", "", started);
    // One reading serves both gauges, so a phase change in mid-scrape cannot show ready and
    // draining together. Both are 0 while starting or stopping.
    const Lifecycle::Phase p = life.phase();
    m.sample("wrendal_ready", Type::Gauge, "1 while ready for players", "", p == Lifecycle::Phase::Ready);
    m.sample("wrendal_draining", Type::Gauge, "1 while draining", "", p == Lifecycle::Phase::Draining);
  };
}

std::string stalledGameServer(const GameServer& game, double nowMs, double limitMs) {
  const LiveFigures* live = game.live();
  if (!live) return "";
  // nowMs must come from steadyMs(), the clock lastTickMs is kept on. With a limit of 5000, a gap
  // of exactly 5000 still passes, and 7900 is reported as 7 s because the cast drops the fraction.
  const double since = nowMs - live->lastTickMs.load();
  if (since <= limitMs) return "";
  return "game server on port " + std::to_string(game.port()) + " has not ticked for " +
         std::to_string(int(since / 1000)) + " s";
}

}  // namespace server
