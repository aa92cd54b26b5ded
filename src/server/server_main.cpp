// wrendal-server: the game's web host and the ping service beside every game server host.
#include <csignal>
#include <cstdio>
#include <thread>

#include "host/log.h"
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
  host::setLogFile(cfg->log);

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
  for (const auto& s : server::listedServers(*cfg))
    std::printf("game server (listed): %s:%d cluster %d\n", s.ip.c_str(), s.po, s.clu);
  std::fflush(stdout);

  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  while (!g_stop) std::this_thread::sleep_for(std::chrono::milliseconds(100));
  ping.stop();
  web.stop();
  return 0;
}
