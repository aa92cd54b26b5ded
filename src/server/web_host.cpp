#include "server/web_host.h"

#include <fstream>
#include <httplib.h>
#include <sstream>

#include "base/assets.h"
#include "base/log.h"
#include "proto/constants.h"
#include "server/http_gate.h"
#include "server/event_log.h"
#include "server/list_steering.h"
#include "server/web_files.h"
#include "server/web_operator.h"

namespace server {

std::vector<proto::ServerListRecord> listedServers(const ServerConfig& cfg) {
  std::vector<proto::ServerListRecord> out;
  for (int c = 0; c < cfg.clusters; ++c) {
    for (int s = 0; s < cfg.serversPerCluster; ++s) {
      proto::ServerListRecord r;
      r.ip = clusterHost(cfg.bind, c);
      r.po = cfg.gamePort == 0 ? 0 : cfg.gamePort + s;  // 0: each binds a free port of its own
      r.clu = cfg.firstCluster + c;
      out.push_back(r);
    }
  }
  return out;
}

namespace {

std::string readAsset(const std::string& name) {
  std::ifstream in(base::assetDir() + "/server/" + name, std::ios::binary);
  if (!in) return "";
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

}  // namespace

WebContent makeWebContent(const ServerConfig& cfg) {
  WebContent w;
  // Sections: iOS item list, Android item list, a second server list and the IPv6 list (none here).
  std::string items = proto::encodeItemList("welcome,3*arena,neon").value_or("");
  w.initialData = proto::encodeSections({items, items, "", ""});
  w.filters = readAsset("filters.txt");
  w.buttons = cfg.buttons;
  return w;
}

struct WebHost::Impl {
  ServerConfig cfg;
  WebContent content;
  std::shared_ptr<ServerRegistry> registry;
  // Waits for whole requests without holding a worker, so idle or trickling sockets cannot
  // stall the server list (see http_gate.h for the limits).
  GuardedHttpServer http;
  WebFiles files;  // the browser build, at "/"

  Impl(const ServerConfig& c, WebContent w, std::shared_ptr<ServerRegistry> r)
      : cfg(c), content(std::move(w)), registry(std::move(r)),
        files(c.webRoot.empty() ? defaultWebRoot() : c.webRoot) {}
};

WebHost::WebHost(const ServerConfig& cfg, WebContent content, std::shared_ptr<ServerRegistry> registry)
    : impl_(std::make_unique<Impl>(cfg, std::move(content), std::move(registry))) {}

WebHost::~WebHost() { stop(); }

bool WebHost::start() {
  Impl& i = *impl_;
  auto text = [](httplib::Response& res, const std::string& body) { res.set_content(body, "text/plain"); };
  i.http.Get(proto::kServerListPath, [&i, text](const httplib::Request&, httplib::Response& res) {
    const double now = registryNowMs();
    const auto steered = emptiestOfEachCluster(i.registry->listed(now), i.registry->live(now));
    text(res, proto::encodeServerList(steered, false).value_or(""));
  });
  i.http.Get(proto::kInitialDataPath,
             [&i, text](const httplib::Request&, httplib::Response& res) { text(res, i.content.initialData); });
  i.http.Get(proto::kFiltersPath,
             [&i, text](const httplib::Request&, httplib::Response& res) { text(res, i.content.filters); });
  i.http.Get("/getbuttons.php", [&i, text](const httplib::Request& req, httplib::Response& res) {
    // v=2 with o=k, o=a or o=i: the same list for every platform here
    if (req.get_param_value("v") != "2") {
      res.status = 404;
      return;
    }
    text(res, i.content.buttons);
  });
  // registrations are a few hundred bytes
  i.http.set_payload_max_length(64 * 1024);
  addOperatorRoutes(i.http, i.registry, i.cfg.token, keys_);
  // last: every path no route above took is a file of the page
  i.http.Get(".*", [&i](const httplib::Request& req, httplib::Response& res) { i.files.answer(req, res); });
  if (i.files.available()) logEvent("web_root").kv("folder", i.files.root());
  else logEvent("web_root_missing").kv("why", "no browser build here: \"/\" answers 404 (see --web-root)");
  port_ = i.http.serve(i.cfg.bind, i.cfg.webPort);
  return port_ > 0;
}

void WebHost::stop() {
  if (impl_) impl_->http.stopServing();
}

std::string WebHost::answerRaw(const std::string& requests) { return impl_->http.answer(requests); }

HttpGateCounts WebHost::gateCounts() const { return impl_ ? impl_->http.counts() : HttpGateCounts{}; }

}  // namespace server
