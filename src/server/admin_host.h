#pragma once
// The operator's port, apart from the public ones: /healthz (the process is alive and its game
// threads tick), /readyz (200 only while ready for players), /metrics (Prometheus text), POST
// /drain, and where this process runs the web host, /status and /status.json. Bound to loopback
// unless the config says otherwise. Runs on a thread of its own.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "server/lifecycle.h"
#include "server/metrics.h"
#include "server/registry.h"

namespace server {

inline constexpr const char* kHealthPath = "/healthz";
inline constexpr const char* kReadyPath = "/readyz";
inline constexpr const char* kMetricsPath = "/metrics";
inline constexpr const char* kDrainPath = "/drain";

struct AdminSetup {
  std::string bind = "127.0.0.1";
  int port = 0;  // 0: any free port, see AdminHost::port()
  // Needed as "Authorization: Bearer ..." for POST /drain when the port is reachable from other
  // machines; on loopback, being on the machine is enough.
  std::string token;
  Lifecycle* life = nullptr;
  std::vector<MetricsCollector> collectors;
  std::shared_ptr<ServerRegistry> registry;  // the status pages, when the web host runs here
};

class AdminHost {
 public:
  explicit AdminHost(AdminSetup setup);
  ~AdminHost();
  // Binds and starts serving. False if it cannot bind.
  bool start();
  void stop();
  int port() const { return port_; }
  // Parts that come up after the admin port: their figures, and what is wrong with them (empty
  // while healthy). What they read must outlive stop().
  void addCollector(MetricsCollector c);
  void addHealthCheck(std::function<std::string()> problem);
  // The raw answer to raw request bytes, through the same routes, without a socket (tests).
  std::string answerRaw(const std::string& requests);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  int port_ = 0;
};

// True for 127.0.0.0/8 and ::1.
bool isLoopback(const std::string& address);

}  // namespace server
