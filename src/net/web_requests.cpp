// The net subsystem's platform services and downloads from the game's web host.
#include "host/http.h"
#include "host/log.h"
#include "host/tcp.h"
#include "shell/main.h"

namespace wrendal {

host::TcpService& Main::tcpService() {
  if (!tcp_service) {
    tcp_service = host::makeAsioTcpService();
    host::pollEveryFrame(stg, tcp_service);
  }
  return *tcp_service;
}

host::HttpClient& Main::httpClient() {
  if (!http_client) {
    http_client = host::makeCurlHttpClient();
    host::pollEveryFrame(stg, http_client);
  }
  return *http_client;
}

std::string Main::webUrl(const std::string& pathOrUrl) const {
  if (pathOrUrl.find("://") != std::string::npos) return pathOrUrl;
  std::string base = web_host_url;
  while (!base.empty() && base.back() == '/') base.pop_back();
  if (!pathOrUrl.empty() && pathOrUrl.front() == '/') return base + pathOrUrl;
  return base + "/" + pathOrUrl;
}

void Main::webGet(const std::string& pathOrUrl, std::function<void(const host::HttpResponse&)> done) {
  stg.setTimeout(0, [this, pathOrUrl, done = std::move(done)]() mutable {
    httpClient().get(webUrl(pathOrUrl), std::move(done));
  });
}

void Main::ipe(const host::HttpResponse& event) {
  host::logf("ipe: download failed");
  host::logf("  url: %s", event.url.c_str());
  host::logf("  status: %ld", event.status);
  host::logf("  error: %s", event.error.c_str());
}

}  // namespace wrendal
