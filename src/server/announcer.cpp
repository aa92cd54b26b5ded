#include "server/announcer.h"

#include "server/event_log.h"
#include "server/game_server.h"
#include "server/metrics.h"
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

const char* AnnounceChannel::why(int status) const { return status < 0 ? "registry unreachable" : "refused"; }

const char* AnnounceChannel::cause(int status) {
  if (status < 0) return "unreachable";
  if (status >= 500) return "unavailable";
  if (status == 401) return "bad_login";
  if (status == 403) return "not_allowed";
  if (status == 495) return "tls";
  return "refused";
}

namespace {

// The web host in this process: nothing can fail or wait.
class LocalChannel : public AnnounceChannel {
 public:
  explicit LocalChannel(std::shared_ptr<ServerRegistry> r) : registry_(std::move(r)) {}
  int announce(const ServerStatus& s, int intervalMs, Clock::time_point) override {
    return registry_->update(s, ServerRegistry::Source::Local, registryNowMs(), intervalMs) ? 200 : 503;
  }
  void signOff(const ServerStatus& s, int, Clock::time_point) override { registry_->remove(s.address, s.port); }

 private:
  std::shared_ptr<ServerRegistry> registry_;
};

}  // namespace

HttpAnnounceChannel::HttpAnnounceChannel(std::string host, int port, std::string prefix, std::string token,
                                         std::optional<RegistrationKey> key)
    : prefix_(std::move(prefix)), token_(std::move(token)), key_(std::move(key)) {
  if (!host.empty()) peer_.base = "http://" + host + ":" + std::to_string(port);
}

int HttpAnnounceChannel::post(const std::string& path, const std::string& body, Clock::time_point deadline) {
  if (peer_.base.empty()) return -1;
  httplib::Headers headers;
  if (key_) {
    const std::string now = std::to_string(unixNowS());
    headers = {{kKeyHeader, key_->id}, {kTimeHeader, now},
               {kSignatureHeader, signRegistration(*key_, now, prefix_ + path, body)}};
  } else {
    headers = {{"Authorization", "Bearer " + token_}};
  }
  auto res = call_.post(peer_, prefix_ + path, headers, body, deadline);
  return res ? res->status : -1;
}

int HttpAnnounceChannel::announce(const ServerStatus& s, int intervalMs, Clock::time_point deadline) {
  return post(kRegisterPath, registrationBody(s, intervalMs), deadline);
}

void HttpAnnounceChannel::signOff(const ServerStatus& s, int intervalMs, Clock::time_point deadline) {
  post(kUnregisterPath, registrationBody(s, intervalMs), deadline);
}

const char* HttpAnnounceChannel::why(int status) const {
  if (status == 403) return key_ ? "signature or address refused" : "token refused";
  return status < 0 ? "web host unreachable" : "refused";
}

Announcer::Announcer(std::vector<AnnouncedServer> servers, std::shared_ptr<ServerRegistry> registry, int intervalMs)
    : Announcer(std::move(servers), [registry] { return std::make_unique<LocalChannel>(registry); }, "", intervalMs) {}

Announcer::Announcer(std::vector<AnnouncedServer> servers, std::string url, std::string token, int intervalMs,
                     std::optional<RegistrationKey> key)
    : intervalMs_(intervalMs) {
  std::string host, prefix;
  int port = 80;
  if (!splitHttpUrl(url, host, port, prefix)) {
    logEvent("register_url_bad").kv("url", url);
    host.clear();
  }
  peer_ = host + ":" + std::to_string(port);
  for (auto& s : servers) {
    auto slot = std::make_unique<Slot>();
    slot->s = s;
    slot->channel = std::make_unique<HttpAnnounceChannel>(host, port, prefix, token, key);
    slots_.push_back(std::move(slot));
  }
}

Announcer::Announcer(std::vector<AnnouncedServer> servers,
                     std::function<std::unique_ptr<AnnounceChannel>()> makeChannel, std::string peer, int intervalMs)
    : peer_(std::move(peer)), intervalMs_(intervalMs) {
  for (auto& s : servers) {
    auto slot = std::make_unique<Slot>();
    slot->s = s;
    slot->channel = makeChannel();
    slots_.push_back(std::move(slot));
  }
}

Announcer::~Announcer() { stop(); }

bool Announcer::lastAccepted() const {
  std::lock_guard lock(mu_);
  for (const auto& slot : slots_)
    if (slot->status != 200) return false;
  return true;
}

ServerStatus Announcer::reading(Slot& slot, bool signingOff) {
  ServerStatus s;
  s.address = slot.s.address;
  s.port = slot.s.server->port();
  s.cluster = slot.s.cluster;
  if (signingOff) {
    s.stats.capacity = 1;
  } else {
    s.stats = slot.s.server->stats();
    s.rate = slot.rate.read(s.stats);
  }
  return s;
}

void Announcer::noteStatus(Slot& slot, int status) {
  if (status != 200)
    counter("wrendal_registration_failures_total", "announcements a web host did not take",
            std::string("cause=\"") + AnnounceChannel::cause(status) + "\"")
        .inc();
  std::lock_guard lock(mu_);
  slot.status = status;
  // the whole process's state: taken when every server's last beat was
  int now = 200;
  for (const auto& other : slots_) {
    if (other->status == 0) return;  // not all have tried yet
    if (other->status != 200) now = other->status;
  }
  if (now == lastLogged_ || peer_.empty()) return;
  // one line when it starts or stops working, not one every beat
  if (now == 200) logEvent("registered").kv("registry", peer_).kv("servers", int(slots_.size()));
  else logEvent("register_failed").kv("registry", peer_).kv("status", now).kv("why", slot.channel->why(now));
  lastLogged_ = now;
}

void Announcer::run(Slot& slot) {
  const auto firstBy = Clock::now() + kDeadline;
  noteStatus(slot, slot.channel->announce(reading(slot, false), intervalMs_, firstBy));
  std::unique_lock lock(mu_);
  slot.done = true;
  progress_.notify_all();
  while (!stopping_) {
    // a beat that was not taken is tried again soon: etcd electing a leader takes a second or two;
    // a refusal is not mended by asking again at once
    const int waitMs = slot.status == 200                       ? intervalMs_
                       : AnnounceChannel::passing(slot.status) ? std::min(intervalMs_, kRetryMs)
                                                               : std::max(intervalMs_, kRefusedRetryMs);
    if (wake_.wait_for(lock, std::chrono::milliseconds(waitMs), [this] { return stopping_; })) break;
    lock.unlock();
    noteStatus(slot, slot.channel->announce(reading(slot, false), intervalMs_, Clock::now() + kDeadline));
    lock.lock();
  }
  const auto by = stopBy_;
  lock.unlock();
  slot.channel->signOff(reading(slot, true), intervalMs_, by);
  lock.lock();
  slot.signedOff = true;
  progress_.notify_all();
}

void Announcer::start() {
  std::unique_lock lock(mu_);
  if (started_ || stopping_) return;
  started_ = true;
  for (auto& slot : slots_) slot->thread = std::thread([this, s = slot.get()] { run(*s); });
  // a registry that does not answer leaves the beats trying on their own
  progress_.wait_until(lock, Clock::now() + kDeadline + std::chrono::milliseconds(50), [this] {
    for (const auto& slot : slots_)
      if (!slot->done) return false;
    return true;
  });
}

void Announcer::stop() {
  {
    std::lock_guard lock(mu_);
    if (stopping_ || !started_) return;
    stopping_ = true;
    stopBy_ = Clock::now() + kDeadline;
  }
  // A beat under way is let finish: cut short, it could still reach the registry after the
  // sign-off and list the server again. Whatever is left at the deadline is cut.
  wake_.notify_all();
  std::unique_lock lock(mu_);
  progress_.wait_until(lock, stopBy_, [this] {
    for (const auto& slot : slots_)
      if (!slot->signedOff) return false;
    return true;
  });
  lock.unlock();
  for (auto& slot : slots_) slot->channel->cut();
  for (auto& slot : slots_)
    if (slot->thread.joinable()) slot->thread.join();
}

}  // namespace server
