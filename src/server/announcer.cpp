/*
 * Reads the state of each game server at a fixed interval and passes it on, either straight into a
 * registry in this process or as an HTTP post to a web host. The first round runs on the caller of
 * start(), later ones on the announcer's own thread. stop() ends and joins that thread before it
 * signs the servers off, so the slots and their rate meters are used by one thread at a time.
 */
#include "server/announcer.h"

#include <httplib.h>

#include "server/event_log.h"
#include "server/game_server.h"
#include "server/web_operator.h"

namespace server {

bool splitHttpUrl(const std::string& url, std::string& host, int& port, std::string& prefix) {
  const std::string scheme = "http://";
  if (url.compare(0, scheme.size(), scheme) != 0) return false;
  std::string rest = url.substr(scheme.size());
  const size_t slash = rest.find('/');
  prefix = slash == std::string::npos ? "" : rest.substr(slash);
  while (!prefix.empty() && prefix.back() == '/') prefix.pop_back();
  rest = rest.substr(0, slash);
  port = 80;
  if (const size_t colon = rest.rfind(':'); colon != std::string::npos) {
    const std::string p = rest.substr(colon + 1);
    // Five digits at most keep std::stoi from throwing; the range itself is checked at the end,
    // where 99999 is turned down.
    if (p.empty() || p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos) return false;
    port = std::stoi(p);
    rest = rest.substr(0, colon);
  }
  host = rest;
  return !host.empty() && port > 0 && port <= 65535;
}

Announcer::Announcer(std::vector<AnnouncedServer> servers, std::shared_ptr<ServerRegistry> registry, int intervalMs)
    : registry_(std::move(registry)), intervalMs_(intervalMs) {
  for (auto& s : servers) slots_.push_back({s, {}});
}

Announcer::Announcer(std::vector<AnnouncedServer> servers, std::string url, std::string token, int intervalMs)
    : token_(std::move(token)), intervalMs_(intervalMs) {
  for (auto& s : servers) slots_.push_back({s, {}});
  if (!splitHttpUrl(url, host_, port_, prefix_)) logEvent("register_url_bad").kv("url", url);
}

Announcer::~Announcer() { stop(); }

bool Announcer::post(const std::string& path, const std::string& body, int& status) {
  if (host_.empty()) return false;
  httplib::Client http(host_, port_);
  // a web host that is away must not hold up the beat, nor a shutdown
  http.set_connection_timeout(2, 0);
  http.set_read_timeout(2, 0);
  http.set_write_timeout(2, 0);
  httplib::Headers headers{{"Authorization", "Bearer " + token_}};
  auto res = http.Post(prefix_ + path, headers, body, "application/json");
  // -1 means that no answer came at all, which announceAll logs as unreachable rather than
  // refused.
  status = res ? res->status : -1;
  return res && res->status == 200;
}

void Announcer::announceAll() {
  bool allOk = true;
  int status = 0;
  for (Slot& slot : slots_) {
    ServerStatus s;
    s.address = slot.s.address;
    s.port = slot.s.server->port();
    s.cluster = slot.s.cluster;
    s.stats = slot.s.server->stats();
    s.rate = slot.rate.read(s.stats);
    if (registry_) {
      registry_->update(s, ServerRegistry::Source::Local, registryNowMs(), intervalMs_);
      continue;
    }
    if (!post(kRegisterPath, registrationBody(s, intervalMs_), status)) allOk = false;
  }
  if (registry_) return;
  accepted_ = allOk;
  const int now = allOk ? 200 : status;
  if (now != lastStatus_) {
    // one line when it starts or stops working, not one every beat
    if (allOk) logEvent("registered").kv("web_host", host_).kv("port", port_).kv("servers", int(slots_.size()));
    else logEvent("register_failed").kv("web_host", host_).kv("port", port_).kv("status", status)
             .kv("why", status == 403 ? "token refused" : status < 0 ? "web host unreachable" : "refused");
    lastStatus_ = now;
  }
}

void Announcer::start() {
  if (started_) return;
  started_ = true;
  announceAll();
  thread_ = std::thread([this] {
    std::unique_lock lock(mu_);
    while (!stopping_) {
      // The predicate is checked before sleeping too, so a stop() that came during an announcement
      // is not missed.
      if (wake_.wait_for(lock, std::chrono::milliseconds(intervalMs_), [this] { return stopping_; })) break;
      // Announcing can take seconds over HTTP, so the lock is let go; stop() can then set its flag
      // meanwhile, though its join still waits for the round to end.
      lock.unlock();
      announceAll();
      lock.lock();
    }
  });
}

void Announcer::stop() {
  {
    std::lock_guard lock(mu_);
    if (stopping_ || !started_) return;
    stopping_ = true;
  }
  wake_.notify_all();
  // Joining comes before signing off; a round still running could otherwise list a server again
  // after its removal.
  if (thread_.joinable()) thread_.join();
  for (Slot& slot : slots_) {
    ServerStatus s;
    s.address = slot.s.address;
    s.port = slot.s.server->port();
    s.cluster = slot.s.cluster;
    s.stats.capacity = 1;
    if (registry_) {
      registry_->remove(s.address, s.port);
    } else {
      int status = 0;
      post(kUnregisterPath, registrationBody(s, intervalMs_), status);
    }
  }
}

}  // namespace server
