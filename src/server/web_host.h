#pragma once
// The game's web host: the server list, the initial-data file, the word lists and the extra-button
// list, over plain HTTP GET; the server list is made afresh for every request from the live
// registry. Besides, game servers register here and the operator reads the status page
// (web_operator.h). Runs on a thread of its own.
#include <memory>
#include <string>
#include <vector>

#include "proto/server_list.h"
#include "server/http_limits.h"
#include "server/registration_keys.h"
#include "server/registry.h"
#include "server/server_config.h"

namespace server {

// What the web host serves besides the server list, made once from the configuration.
struct WebContent {
  std::string initialData;  // /i229668116.txt
  std::string filters;      // /filters.txt
  std::string buttons;      // /getbuttons.php?v=2&o=...
};

// The game servers a configuration runs: cluster firstCluster + c on clusterHost(bind, c), its
// servers on consecutive game ports, or port 0 for each when the game port is 0 (activity 0: the
// registry knows the real figures).
std::vector<proto::ServerListRecord> listedServers(const ServerConfig& cfg);
WebContent makeWebContent(const ServerConfig& cfg);

class WebHost {
 public:
  WebHost(const ServerConfig& cfg, WebContent content, std::shared_ptr<ServerRegistry> registry);
  ~WebHost();
  // Binds cfg.bind:cfg.webPort (port 0: any free port) and starts serving. False if it cannot bind.
  bool start();
  void stop();
  int port() const { return port_; }
  // The keys whose signed registrations are taken (before start()).
  void useKeys(std::shared_ptr<const Keyring> keys) { keys_ = std::move(keys); }
  // Requests answered and connections refused or timed out (the status page shows them).
  HttpGateCounts gateCounts() const;
  // The raw answer to raw request bytes, through the same routes, without a socket (fuzzing).
  std::string answerRaw(const std::string& requests);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::shared_ptr<const Keyring> keys_;
  int port_ = 0;
};

}  // namespace server
