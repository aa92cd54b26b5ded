#include "server/etcd_registry.h"

#include <cmath>

#include "server/event_log.h"
#include "server/web_operator.h"

namespace server {

std::string etcdKey(const std::string& prefix, const std::string& address, int port) {
  return prefix + address + "/" + std::to_string(port);
}

int EtcdAnnounceChannel::announce(const ServerStatus& s, int intervalMs, Clock::time_point deadline) {
  auto failed = [this] {
    switch (etcd_.outcome()) {
      case EtcdClient::Outcome::Unreachable: return -1;
      case EtcdClient::Outcome::BadLogin: return 401;
      case EtcdClient::Outcome::NotAllowed: return 403;
      case EtcdClient::Outcome::TlsFailed: return kTlsFailed;
      default: return 400;
    }
  };
  if (lease_) {
    auto left = etcd_.keepAlive(lease_, deadline);
    if (!left) return failed();
    if (*left == 0) lease_ = 0;  // ended while etcd could not be reached: a new one
  }
  if (!lease_) {
    // three beats, as the in-memory registry allows; etcd counts whole seconds
    const int ttlS = std::max(2, int(std::ceil(ServerRegistry::kMissedBeats * intervalMs / 1000.0)));
    auto lease = etcd_.grant(ttlS, deadline);
    if (!lease) return failed();
    lease_ = *lease;
  }
  // the record each beat: its player count is what the lists show
  if (!etcd_.put(etcdKey(etcd_.settings().prefix, s.address, s.port), registrationBody(s, intervalMs), lease_,
                 deadline))
    return failed();
  return 200;
}

void EtcdAnnounceChannel::signOff(const ServerStatus&, int, Clock::time_point deadline) {
  if (lease_ && etcd_.revoke(lease_, deadline)) lease_ = 0;
}

const char* EtcdAnnounceChannel::why(int status) const {
  switch (status) {
    // over TLS 1.3 a refused client certificate only shows as a connection that drops
    case -1: return etcd_.settings().caFile.empty() && etcd_.settings().certFile.empty()
                        ? "etcd unreachable"
                        : "etcd unreachable, or it refused our certificate (etcd-cert, etcd-key)";
    case 401: return "etcd refused the user or password";
    case 403: return "the etcd user's roles do not cover this server's key";
    case kTlsFailed: return "etcd's certificate is not trusted, or etcd refused ours (etcd-ca, etcd-cert, etcd-key)";
    default: return "etcd refused it";
  }
}

EtcdMirror::EtcdMirror(const EtcdSettings& settings, std::shared_ptr<ServerRegistry> registry)
    : etcd_(settings), registry_(std::move(registry)) {}

EtcdMirror::~EtcdMirror() { stop(); }

bool EtcdMirror::synced() const {
  std::lock_guard lock(mu_);
  return synced_;
}

std::optional<ServerStatus> EtcdMirror::record(const EtcdClient::Kv& kv) {
  const std::string& prefix = etcd_.settings().prefix;
  auto skip = [&kv](const char* why) {
    logEvent("etcd_record_skipped").kv("key", kv.key).kv("why", why);
    return std::nullopt;
  };
  if (kv.key.compare(0, prefix.size(), prefix) != 0) return skip("outside the prefix");
  int intervalMs = 0;
  std::string error;
  auto s = parseRegistration(kv.value, "", intervalMs, error);
  if (!s) {
    logEvent("etcd_record_skipped").kv("key", kv.key).kv("why", error);
    return std::nullopt;
  }
  // the key is what etcd's roles grant a server: a record may not speak for another address
  if (kv.key != etcdKey(prefix, s->address, s->port)) return skip("the record names another server than its key");
  if (!registry_->allows(s->address)) return skip("address outside --allow-advertise");
  return s;
}

bool EtcdMirror::readAll() {
  auto all = etcd_.range(etcd_.settings().prefix, Clock::now() + Announcer::kDeadline);
  if (!all) return false;
  std::vector<ServerStatus> servers;
  for (const auto& kv : all->first)
    if (auto s = record(kv)) servers.push_back(*s);
  registry_->replaceShared(servers, registryNowMs());
  std::lock_guard lock(mu_);
  revision_ = all->second;
  if (!synced_ || lost_)
    logEvent("etcd_synced").kv("endpoint", etcd_.endpoint()).kv("servers", int(servers.size()))
        .kv("revision", revision_);
  synced_ = true;
  lost_ = false;
  return true;
}

void EtcdMirror::apply(const EtcdClient::Event& e) {
  if (!e.deleted) {
    if (auto s = record(e.kv)) registry_->update(*s, ServerRegistry::Source::Shared, registryNowMs(), 0);
    return;
  }
  // "<prefix><address>/<port>": a record that was never taken is not there to take away
  const std::string& prefix = etcd_.settings().prefix;
  const size_t slash = e.kv.key.rfind('/');
  if (e.kv.key.compare(0, prefix.size(), prefix) != 0 || slash == std::string::npos || slash < prefix.size()) return;
  const std::string port = e.kv.key.substr(slash + 1);
  if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return;
  registry_->remove(e.kv.key.substr(prefix.size(), slash - prefix.size()), std::stoi(port),
                    "gone from etcd: signed off, or its lease ended");
}

void EtcdMirror::start() {
  {
    std::lock_guard lock(mu_);
    if (thread_.joinable() || stopping_) return;
  }
  // the first list is there before the web host serves it
  bool fresh = readAll();
  thread_ = std::thread([this, fresh]() mutable {
    std::unique_lock lock(mu_);
    while (!stopping_) {
      lock.unlock();
      if (!fresh && !readAll()) {
        lock.lock();
        if (!stopping_ && !lost_) {
          // the last list read stays served meanwhile
          lost_ = true;
          if (etcd_.reached())
            logEvent("etcd_read_refused").level(LogLevel::Error).kv("endpoint", etcd_.endpoint())
                .kv("why", EtcdClient::outcomeName(etcd_.outcome()));
          else
            logEvent("etcd_unreachable").kv("endpoints", int(etcd_.settings().endpoints.size()))
                .kv("why", "no member answered; trying again");
        }
        // a refusal stands until an operator mends the user or role: no hot loop against it
        const auto pause = etcd_.reached() ? std::chrono::milliseconds(EtcdClient::kLoginBackoff)
                                           : std::chrono::milliseconds(250);
        wake_.wait_for(lock, pause, [this] { return stopping_; });
        continue;
      }
      fresh = false;
      lock.lock();
      const int64_t from = revision_ + 1;
      lock.unlock();
      // it ends when the member goes, etcd cancels it, or all is quiet for kIdle: read all again
      etcd_.watch(etcd_.settings().prefix, from, kIdle, [this](const EtcdClient::Event& e) { apply(e); });
      lock.lock();
    }
  });
}

void EtcdMirror::stop() {
  {
    std::lock_guard lock(mu_);
    stopping_ = true;
  }
  etcd_.cut();
  wake_.notify_all();
  if (thread_.joinable()) thread_.join();
}

}  // namespace server
