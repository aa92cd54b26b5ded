// The net subsystem's platform services and downloads from the game's web host.
#include "base/log.h"
#include "host/host.h"
#include "host/http.h"
#include "host/tcp.h"
#include "net/net_client.h"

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

host::TcpService& NetClient::tcpService() {
  makeNetServices(*this, host_);
  return *tcp_service;
}

host::HttpClient& NetClient::httpClient() {
  makeNetServices(*this, host_);
  return *http_client;
}

std::string NetClient::webUrl(const std::string& pathOrUrl) const {
  if (pathOrUrl.find("://") != std::string::npos) return pathOrUrl;
  std::string base = web_host_url;
  while (!base.empty() && base.back() == '/') base.pop_back();
  if (!pathOrUrl.empty() && pathOrUrl.front() == '/') return base + pathOrUrl;
  return base + "/" + pathOrUrl;
}

void NetClient::webGet(const std::string& pathOrUrl, std::function<void(const host::HttpResponse&)> done) {
  // The host's timers can outlive a client made in a test; the token tells the timer it is gone.
  std::weak_ptr<bool> alive = net_alive;
  host_.setTimeout(0, [this, alive, pathOrUrl, done = std::move(done)]() mutable {
    if (alive.expired()) return;
    httpClient().get(webUrl(pathOrUrl), std::move(done));
  });
}

void NetClient::ipe(const host::HttpResponse& event) {
  base::logf("ipe: download failed");
  base::logf("  url: %s", event.url.c_str());
  base::logf("  status: %ld", event.status);
  base::logf("  error: %s", event.error.c_str());
}

}  // namespace wrendal
