/*
 * Serves an operator's HTTP endpoints for health, readiness, metrics and draining, plus status
 * pages when a registry is given. Routes are registered at construction, before start() opens the
 * port, and their handlers read the setup held in Impl. Collectors and health checks can be added
 * while requests are being answered, so one mutex covers both lists. Readiness and drain both go
 * through the shared lifecycle object.
 */
#include "server/admin_host.h"

#include <arpa/inet.h>

#include <atomic>
#include <mutex>

#include "server/event_log.h"
#include "server/http_gate.h"
#include "server/server_stats.h"
#include "server/web_operator.h"

namespace server {

bool isLoopback(const std::string& address) {
  in_addr a4{};
  if (inet_pton(AF_INET, address.c_str(), &a4) == 1) return (ntohl(a4.s_addr) >> 24) == 127;
  in6_addr a6{};
  return inet_pton(AF_INET6, address.c_str(), &a6) == 1 && IN6_IS_ADDR_LOOPBACK(&a6);
}

namespace {

HttpGateLimits adminLimits() {
  HttpGateLimits l;
  // a prober and a scraper or two: few connections, small bodies
  l.workers = 2;
  l.maxWaiting = 256;
  l.maxWaitingPerAddress = 128;
  l.maxBodyBytes = 1024;
  return l;
}

}  // namespace

struct AdminHost::Impl {
  AdminSetup setup;
  GuardedHttpServer http{adminLimits()};
  std::mutex mu;  // the parts added while serving
  std::vector<std::function<std::string()>> checks;
  // Starts far in the past so that the first refusal is logged whatever steadyMs() returns.
  std::atomic<double> lastRefusalLogMs{-1e18};
  explicit Impl(AdminSetup s) : setup(std::move(s)) {}

  void routes() {
    auto text = [](httplib::Response& res, int status, const std::string& body) {
      res.status = status;
      res.set_content(body + "\n", "text/plain; charset=utf-8");
    };
    http.Get(kHealthPath, [this, text](const httplib::Request&, httplib::Response& res) {
      std::string problem;
      {
        // Checks run with the lock held, so a check must not call addHealthCheck or addCollector,
        // which take the same mutex. The first non-empty answer becomes the 503 body, and later
        // checks are skipped.
        std::lock_guard lock(mu);
        for (const auto& check : checks)
          if (problem.empty()) problem = check();
      }
      if (problem.empty()) text(res, 200, "ok");
      else text(res, 503, problem);
    });
    http.Get(kReadyPath, [this, text](const httplib::Request&, httplib::Response& res) {
      // Without a lifecycle object the host reports itself ready.
      const Lifecycle::Phase p = setup.life ? setup.life->phase() : Lifecycle::Phase::Ready;
      text(res, p == Lifecycle::Phase::Ready ? 200 : 503, phaseName(p));
    });
    http.Get(kMetricsPath, [this](const httplib::Request&, httplib::Response& res) {
      std::lock_guard lock(mu);
      res.set_content(metricsPage(setup.collectors), "text/plain; version=0.0.4; charset=utf-8");
    });
    http.Post(kDrainPath, [this, text](const httplib::Request& req, httplib::Response& res) {
      // beyond loopback a drain takes the operator's token: anyone who can reach the port could
      // otherwise empty the fleet
      if (!isLoopback(setup.bind) && !tokenMatches(req.get_header_value("Authorization"), setup.token)) {
        // anyone who reaches the port can knock: one line a second at most
        const double now = steadyMs();
        if (now - lastRefusalLogMs >= 1000) {
          lastRefusalLogMs = now;
          logEvent("drain_refused").kv("peer", req.remote_addr).kv("why", "bad token");
        }
        return text(res, 403, "a drain from another machine needs the token");
      }
      if (!setup.life) return text(res, 503, "nothing to drain");
      // Repeated drains also get 202, but only the call that askDrain reports as first is logged.
      const bool first = setup.life->askDrain();
      if (first) logEvent("drain_asked").kv("peer", req.remote_addr).kv("by", "POST /drain");
      text(res, 202, first ? "draining" : "already draining");
    });
    if (setup.registry) addStatusRoutes(http, setup.registry);
  }
};

AdminHost::AdminHost(AdminSetup setup) : impl_(std::make_unique<Impl>(std::move(setup))) { impl_->routes(); }

// The route handlers capture a raw Impl pointer, so serving is stopped before impl_ is destroyed.
AdminHost::~AdminHost() { stop(); }

bool AdminHost::start() {
  port_ = impl_->http.serve(impl_->setup.bind, impl_->setup.port);
  return port_ > 0;
}

void AdminHost::stop() {
  if (impl_) impl_->http.stopServing();
}

void AdminHost::addCollector(MetricsCollector c) {
  std::lock_guard lock(impl_->mu);
  impl_->setup.collectors.push_back(std::move(c));
}

void AdminHost::addHealthCheck(std::function<std::string()> problem) {
  std::lock_guard lock(impl_->mu);
  impl_->checks.push_back(std::move(problem));
}

std::string AdminHost::answerRaw(const std::string& requests) { return impl_->http.answer(requests); }

}  // namespace server
