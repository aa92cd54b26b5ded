// The net subsystem's platform services and downloads from the game's web host.
#include "host/http.h"
#include "base/log.h"
#include "host/tcp.h"
#include "shell/main.h"

namespace wrendal {

namespace {

// Both services are made together, sockets first, so that every frame polls socket events
// before download completions, whichever was asked for first.
void makeNetServices(NetState& n, host::Host& stg) {
  if (n.tcp_service) return;
  n.tcp_service = host::makeAsioTcpService();
  host::pollEveryFrame(stg, n.tcp_service);
  n.http_client = host::makeCurlHttpClient();
  host::pollEveryFrame(stg, n.http_client);
}

}  // namespace

host::TcpService& Main::tcpService() {
  makeNetServices(net, stg);
  return *net.tcp_service;
}

host::HttpClient& Main::httpClient() {
  makeNetServices(net, stg);
  return *net.http_client;
}

std::string Main::webUrl(const std::string& pathOrUrl) const {
  if (pathOrUrl.find("://") != std::string::npos) return pathOrUrl;
  std::string base = net.web_host_url;
  while (!base.empty() && base.back() == '/') base.pop_back();
  if (!pathOrUrl.empty() && pathOrUrl.front() == '/') return base + pathOrUrl;
  return base + "/" + pathOrUrl;
}

void Main::webGet(const std::string& pathOrUrl, std::function<void(const host::HttpResponse&)> done) {
  // The host's timers can outlive a Main made in a test; the token tells the timer it is gone.
  std::weak_ptr<bool> alive = net.net_alive;
  stg.setTimeout(0, [this, alive, pathOrUrl, done = std::move(done)]() mutable {
    if (alive.expired()) return;
    httpClient().get(webUrl(pathOrUrl), std::move(done));
  });
}

void Main::ipe(const host::HttpResponse& event) {
  base::logf("ipe: download failed");
  base::logf("  url: %s", event.url.c_str());
  base::logf("  status: %ld", event.status);
  base::logf("  error: %s", event.error.c_str());
}

}  // namespace wrendal
