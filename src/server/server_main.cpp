// wrendal-server: the game's web host, the game servers it lists and the ping service beside
// every game server host. --role splits them over processes and machines: game servers announce
// themselves to a web host with --register. Every process has an admin port of its own for
// health, readiness, metrics and drain.
#include <csignal>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <sys/stat.h>
#include <thread>

#include "base/assets.h"
#include "base/log.h"
#include "server/admin_host.h"
#include "server/announcer.h"
#include "server/etcd_registry.h"
#include "server/event_log.h"
#include "server/game_server.h"
#include "server/lifecycle.h"
#include "server/ping_service.h"
#include "server/port_check.h"
#include "server/registry.h"
#include "server/sd_notify.h"
#include "server/server_config.h"
#include "server/server_metrics.h"
#include "server/web_host.h"
#include "server/ws_link.h"

namespace {

// SIGTERM drains (a second one stops at once), SIGINT stops at once, SIGHUP reopens the log.
volatile std::sig_atomic_t g_stop = 0, g_drain = 0, g_reopen = 0;
void onSignal(int sig) {
  if (sig == SIGHUP) g_reopen = 1;
  else if (sig == SIGTERM && !g_drain) g_drain = 1;
  else g_stop = sig;
}

void installSignals() {
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGHUP, &sa, nullptr);
  // a peer that goes away mid-write is an error code, not the end of the process
  signal(SIGPIPE, SIG_IGN);
}

int fail(const std::string& why) {
  std::fprintf(stderr, "wrendal-server: %s\n", why.c_str());
  server::logEvent("start_failed").kv("why", why);
  return 1;
}

// "cannot listen on A:P for X: port P is in use"
int failToListen(const std::string& address, int port, const std::string& what) {
  std::string why = server::bindProblem(address, port);
  return fail("cannot listen on " + address + ":" + std::to_string(port) + " for " + what +
              (why.empty() ? "" : ": " + why));
}

void reopenLogIfAsked() {
  if (!g_reopen) return;
  g_reopen = 0;
  if (base::reopenLog()) server::logEvent("log_reopened");
  else server::logEvent("log_reopen_failed").kv("why", "cannot open the log file again; writing on to the old one");
}

// "http://h:p/register" -> "http://h:p": the page a web host serves comes from there
std::string originOf(const std::string& url) {
  const size_t path = url.find('/', url.find("://") + 3);
  return url.substr(0, path);
}

int playersIn(const std::vector<std::unique_ptr<server::GameServer>>& games) {
  int n = 0;
  for (const auto& g : games)
    if (const auto* live = g->live()) n += live->players.load();
  return n;
}

}  // namespace

int main(int argc, char** argv) {
  std::string error;
  auto parsed = server::parseServerOptions(argc, argv, error);
  if (!parsed) {
    std::fprintf(stderr, "wrendal-server: %s\n\n%s", error.c_str(), server::serverUsage().c_str());
    return 2;
  }
  const server::ServerConfig& cfg = *parsed;
  if (cfg.help) {
    std::fputs(server::serverUsage().c_str(), stdout);
    return 0;
  }
  // a stop asked for while starting is kept and honoured once everything is up
  installSignals();
  base::setLogFile(cfg.log);
  server::setLogFormat(cfg.logJson ? server::LogFormat::Json : server::LogFormat::Text);
  server::logEvent("starting").kv("role", server::roleName(cfg.role)).kv("config", cfg.configFile)
      .kv("version", WRENDAL_VERSION);
  struct stat st {};
  const bool secrets = !cfg.token.empty() || !cfg.etcdPassword.empty();
  if (secrets && stat(cfg.configFile.c_str(), &st) == 0 && (st.st_mode & S_IROTH))
    server::logEvent("warning").kv("config", cfg.configFile).kv("why", "holds secrets and every user may read it");

  const bool runWeb = cfg.role != server::Role::Game;
  const bool runGames = cfg.role != server::Role::Web;
  auto registry = std::make_shared<server::ServerRegistry>();
  if (!cfg.allowAdvertise.empty()) registry->allowOnly(*server::parseCidrs(cfg.allowAdvertise));
  std::shared_ptr<server::Keyring> keys;
  if (!cfg.keyFile.empty()) {
    std::ifstream in(cfg.keyFile, std::ios::binary);
    if (!in) return fail("cannot read the key file " + cfg.keyFile);
    std::stringstream text;
    text << in.rdbuf();
    keys = std::make_shared<server::Keyring>(server::Keyring::parse(text.str(), cfg.keyFile));
    if (!keys->first()) return fail("no usable key in " + cfg.keyFile);
    if (stat(cfg.keyFile.c_str(), &st) == 0 && (st.st_mode & S_IROTH))
      server::logEvent("warning").kv("key_file", cfg.keyFile).kv("why", "every user may read the secrets in it");
  }
  std::optional<server::EtcdSettings> etcd;
  if (!cfg.registry.empty()) {
    etcd.emplace();
    server::parseEtcdUrl(cfg.registry, etcd->endpoints);
    etcd->prefix = cfg.etcdPrefix;
    etcd->user = cfg.etcdUser;
    etcd->password = cfg.etcdPassword;
    etcd->caFile = cfg.etcdCa;
    etcd->certFile = cfg.etcdCert;
    etcd->keyFile = cfg.etcdKey;
  }

  // the admin port first, so that a prober sees "starting" while the rest comes up
  server::Lifecycle life;
  std::vector<std::unique_ptr<server::GameServer>> games;
  server::AdminSetup admin;
  admin.bind = cfg.adminBind;
  admin.port = cfg.adminPort;
  admin.token = cfg.token;
  admin.life = &life;
  admin.collectors.push_back(server::processMetrics(life, server::roleName(cfg.role)));
  if (runWeb) admin.registry = registry;
  server::AdminHost adminHost(admin);
  if (!adminHost.start()) return failToListen(cfg.adminBind, cfg.adminPort, "the admin port");
  std::printf("admin: http://%s:%d\n", cfg.adminBind.c_str(), adminHost.port());
  std::fflush(stdout);
  server::logEvent("admin_listening").kv("address", cfg.adminBind).kv("port", adminHost.port());
  if (!server::isLoopback(cfg.adminBind))
    server::logEvent("warning").kv("why", "the admin port is reachable from other machines").kv("address", cfg.adminBind);

  if (runWeb && !cfg.staticServers.empty()) {
    std::ifstream in(cfg.staticServers, std::ios::binary);
    if (!in) return fail("cannot read the servers file " + cfg.staticServers);
    std::stringstream text;
    text << in.rdbuf();
    for (const auto& s : server::parseStaticServers(text.str(), cfg.staticServers))
      registry->update(s, server::ServerRegistry::Source::Static, 0, 0);
  }

  // the pages that may open a WebSocket: as configured, else the web host's own
  auto origins = std::make_shared<server::OriginList>();
  for (size_t at = 0; at < cfg.wsOrigins.size();) {
    const size_t end = std::min(cfg.wsOrigins.find(',', at), cfg.wsOrigins.size());
    origins->add(cfg.wsOrigins.substr(at, end - at));
    at = end + 1;
  }
  if (cfg.wsOrigins.empty() && !cfg.registerUrl.empty()) origins->add(originOf(cfg.registerUrl));

  std::vector<server::AnnouncedServer> announced;
  server::PingService ping;
  ping.useWebSocket(origins, cfg.pingWsPort);
  if (runGames) {
    std::vector<std::string> hosts;
    for (int c = 0; c < cfg.clusters; ++c) hosts.push_back(server::clusterHost(cfg.bind, c));
    if (!ping.start(hosts, cfg.pingPort)) {
      for (const auto& h : hosts)
        if (!server::bindProblem(h, cfg.pingPort).empty()) return failToListen(h, cfg.pingPort, "the ping service");
      for (const auto& h : hosts)
        if (cfg.pingWsPort > 0 && !server::bindProblem(h, cfg.pingWsPort).empty())
          return failToListen(h, cfg.pingWsPort, "the ping service's WebSocket port");
      return fail("cannot start the ping service on port " + std::to_string(cfg.pingPort));
    }
    for (size_t i = 0; i < hosts.size(); ++i) std::printf("ping service: %s:%d\n", hosts[i].c_str(), ping.ports()[i]);
    for (size_t i = 0; i < ping.wsPorts().size(); ++i)
      std::printf("ping service websocket: %s:%d\n", hosts[i].c_str(), ping.wsPorts()[i]);
    const auto names = server::loadBotNames(base::assetDir() + "/names/nicknames.txt");
    if (names.empty()) server::logEvent("no_bot_names").kv("why", "no nickname list; computer snakes go unnamed");
    const std::string& shown = cfg.advertise.empty() ? cfg.bind : cfg.advertise;
    // a web host sees where a registration came from; etcd does not
    if ((cfg.registerUrl.empty() || etcd) && shown == "0.0.0.0")
      return fail("--bind 0.0.0.0 lists no reachable address: give --advertise");
    // each listed game server on a thread of its own
    uint64_t n = 0;
    for (const auto& s : server::listedServers(cfg)) {
      server::GameServerConfig g;
      g.host = s.ip;
      g.port = s.po;
      g.protocol = cfg.protocol;
      g.maxClients = cfg.maxClients;
      g.maxPlayersPerAddress = cfg.maxPlayersPerAddress;
      g.sendThreads = cfg.sendThreads;
      if (cfg.maxPlayersPerAddress == 0) g.maxPendingPerAddress = 0;  // a load test from one machine
      g.arena.bots = cfg.bots;
      g.arena.targetSnakes = cfg.targetSnakes;
      // room for every player it admits: an arena made for fewer would be too crowded to play
      g.arena.gameRadius = cfg.arenaRadius > 0 || cfg.maxClients <= cfg.targetSnakes
                               ? cfg.arenaRadius
                               : server::arenaRadiusFor(cfg.maxClients);
      g.wsPort = cfg.gameWsPort <= 0 ? cfg.gameWsPort : cfg.gameWsPort + int(n % uint64_t(cfg.serversPerCluster));
      g.wsOrigins = origins;
      g.seed = cfg.seed * 1000003 + n++;
      g.botNames = names;
      auto game = std::make_unique<server::GameServer>(g);
      if (!game->start()) {
        if (g.wsPort > 0 && !server::bindProblem(s.ip, g.wsPort).empty())
          return failToListen(s.ip, g.wsPort, "a game server's WebSocket port");
        return failToListen(s.ip, s.po, "a game server");
      }
      std::printf("game server: %s:%d cluster %d\n", s.ip.c_str(), game->port(), s.clu);
      if (game->wsPort() >= 0)
        std::printf("game server websocket: %s:%d cluster %d\n", s.ip.c_str(), game->wsPort(), s.clu);
      server::logEvent("game_server_listening").kv("address", s.ip).kv("port", game->port()).kv("cluster", s.clu);
      announced.push_back({game.get(), server::clusterHost(shown, s.clu - cfg.firstCluster), s.clu});
      games.push_back(std::move(game));
    }
  }

  std::unique_ptr<server::Announcer> announcer;
  if (runGames && etcd) {
    announcer = std::make_unique<server::Announcer>(
        announced, [&etcd] { return std::make_unique<server::EtcdAnnounceChannel>(*etcd); },
        "etcd " + cfg.registry.substr(7), cfg.heartbeatMs);
  } else if (runGames && runWeb) {
    // the web host in this process: every second, so that a server filling up leaves the list soon
    announcer = std::make_unique<server::Announcer>(announced, registry, 1000);
  } else if (runGames && !cfg.registerUrl.empty()) {
    std::optional<server::RegistrationKey> own;
    if (keys) own = *keys->first();
    announcer = std::make_unique<server::Announcer>(announced, cfg.registerUrl, cfg.token, cfg.heartbeatMs, own);
  } else if (runGames) {
    server::logEvent("not_registering").kv("why", "no --register: no web host lists these game servers");
  }
  // the first announcement is made before the web host serves its first list
  if (announcer) announcer->start();

  std::unique_ptr<server::EtcdMirror> mirror;
  if (runWeb && etcd) {
    mirror = std::make_unique<server::EtcdMirror>(*etcd, registry);
    mirror->start();
  }
  std::unique_ptr<server::WebHost> web;
  if (runWeb && !cfg.webRoot.empty() && stat(cfg.webRoot.c_str(), &st) != 0)
    return fail("no page folder at " + cfg.webRoot + " (--web-root)");
  if (runWeb) {
    web = std::make_unique<server::WebHost>(cfg, server::makeWebContent(cfg), registry);
    if (keys) web->useKeys(keys);
    if (!web->start()) return failToListen(cfg.bind, cfg.webPort, "the web host");
    std::printf("web host: http://%s:%d\n", cfg.bind.c_str(), web->port());
    server::logEvent("web_host_listening").kv("address", cfg.bind).kv("port", web->port());
    if (cfg.wsOrigins.empty()) {
      const std::string port = ":" + std::to_string(web->port());
      origins->add("http://" + (cfg.advertise.empty() ? cfg.bind : cfg.advertise) + port);
      if (server::isLoopback(cfg.bind)) origins->add("http://localhost" + port);
    }
  }
  {
    std::string list;
    for (const auto& o : origins->list()) list += (list.empty() ? "" : ",") + o;
    server::logEvent("websocket_origins").kv("origins", list);
    if (list.empty() && runGames)
      server::logEvent("warning").kv("why", "no page may open a WebSocket to these game servers: give --ws-origins");
  }
  std::fflush(stdout);
  for (size_t i = 0; i < games.size(); ++i)
    adminHost.addCollector(server::gameServerMetrics(*games[i], games[i]->config().host, announced[i].cluster));
  for (const auto& g : games) {
    const server::GameServer* game = g.get();
    // a game thread that stops ticking fails its health check: an orchestrator restarts it
    adminHost.addHealthCheck([game] { return server::stalledGameServer(*game, server::steadyMs(), 5000); });
  }
  if (web) adminHost.addCollector(server::webHostMetrics(*web, registry));
  // the same names the announcer counts under, there from the start
  if (runGames)
    for (const char* cause : {"unreachable", "unavailable", "bad_login", "not_allowed", "tls", "refused"})
      server::counter("wrendal_registration_failures_total", "announcements a web host did not take",
                      std::string("cause=\"") + cause + "\"");
  life.set(server::Lifecycle::Phase::Ready);
  server::sdNotify("READY=1\nSTATUS=ready for players");
  server::logEvent("started").kv("role", server::roleName(cfg.role)).kv("game_servers", int(games.size()));

  while (!g_stop && !g_drain && !life.drainAsked()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    reopenLogIfAsked();
  }

  // A drain: sign off first, so that no client is sent here any more, and refuse newcomers; the
  // games go on until they are empty or the time is up. SIGINT (or a second SIGTERM) cuts it short.
  const char* by = g_stop == SIGINT ? "SIGINT" : g_drain ? "SIGTERM" : "POST /drain";
  server::logEvent("stopping").kv("signal", by).kv("drain_seconds", g_stop ? 0 : cfg.drainSeconds)
      .kv("players", playersIn(games));
  life.set(server::Lifecycle::Phase::Draining);
  server::sdNotify("STOPPING=1\nSTATUS=draining");
  for (auto& g : games) g->drain();
  if (announcer) announcer->stop();
  const auto drainStart = std::chrono::steady_clock::now();
  const auto drainEnd = drainStart + std::chrono::seconds(cfg.drainSeconds);
  while (!g_stop && playersIn(games) > 0 && std::chrono::steady_clock::now() < drainEnd) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    reopenLogIfAsked();
  }
  server::logEvent("drained").kv("players_left", playersIn(games))
      .kv("seconds", std::chrono::duration<double>(std::chrono::steady_clock::now() - drainStart).count());

  // every connection left is closed, which brings each client back to its menu; the web host
  // and the admin port go last
  life.set(server::Lifecycle::Phase::Stopping);
  adminHost.stop();  // before what it reads goes
  size_t closed = 0;
  for (auto& g : games) closed += g->sessionCount();
  games.clear();
  ping.stop();
  if (web) web->stop();
  if (mirror) mirror->stop();
  server::logEvent("stopped").kv("connections_closed", uint64_t(closed));
  return 0;
}
