// wrendal-server: the game's web host, the game servers it lists and the ping service beside
// every game server host.
#include <csignal>
#include <cstdio>
#include <memory>
#include <thread>

#include "base/log.h"
#include "server/game_server.h"
#include "server/ping_service.h"
#include "server/server_config.h"
#include "server/web_host.h"

namespace {
volatile std::sig_atomic_t g_stop = 0;
void onSignal(int) { g_stop = 1; }
}  // namespace

int main(int argc, char** argv) {
  std::string error;
  auto cfg = server::parseServerOptions(argc, argv, error);
  if (!cfg) {
    std::fprintf(stderr, "wrendal-server: %s\n\n%s", error.c_str(), server::serverUsage());
    return 2;
  }
  if (cfg->help) {
    std::fputs(server::serverUsage(), stdout);
    return 0;
  }
  base::setLogFile(cfg->log);

  server::WebHost web(*cfg, server::makeWebContent(*cfg));
  if (!web.start()) {
    std::fprintf(stderr, "wrendal-server: cannot listen on %s:%d\n", cfg->bind.c_str(), cfg->webPort);
    return 1;
  }
  std::printf("web host: http://%s:%d\n", cfg->bind.c_str(), web.port());

  std::vector<std::string> hosts;
  for (int c = 0; c < cfg->clusters; ++c) hosts.push_back(server::clusterHost(cfg->bind, c));
  server::PingService ping;
  if (!ping.start(hosts, cfg->pingPort)) {
    std::fprintf(stderr, "wrendal-server: cannot start the ping service on port %d (ports below 1024 need "
                         "privileges; try --ping-port)\n", cfg->pingPort);
    return 1;
  }
  for (size_t i = 0; i < hosts.size(); ++i) std::printf("ping service: %s:%d\n", hosts[i].c_str(), ping.ports()[i]);
  // every listed game server, each on a thread of its own
  const auto names = server::loadBotNames(std::string(WRENDAL_ASSET_DIR) + "/names/nicknames.txt");
  if (names.empty()) base::logf("game servers: no nickname list; computer snakes go unnamed");
  std::vector<std::unique_ptr<server::GameServer>> games;
  uint64_t n = 0;
  for (const auto& s : server::listedServers(*cfg)) {
    server::GameServerConfig g;
    g.host = s.ip;
    g.port = s.po;
    g.protocol = cfg->protocol;
    g.maxClients = cfg->maxClients;
    g.maxPlayersPerAddress = cfg->maxPlayersPerAddress;
    g.arena.bots = cfg->bots;
    g.seed = cfg->seed * 1000003 + n++;
    g.botNames = names;
    auto game = std::make_unique<server::GameServer>(g);
    if (!game->start()) {
      std::fprintf(stderr, "wrendal-server: cannot listen on %s:%d for a game server\n", s.ip.c_str(), s.po);
      return 1;
    }
    std::printf("game server: %s:%d cluster %d\n", s.ip.c_str(), game->port(), s.clu);
    games.push_back(std::move(game));
  }
  std::fflush(stdout);

  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  games.clear();
  ping.stop();
  web.stop();
  return 0;
}
