#pragma once
// A small client of etcd's v3 JSON gateway: leases, puts, ranges and watches over plain HTTP (or
// HTTPS), with failover across the cluster's members and etcd's own users when a user is set.
// Keys and values are byte strings; the gateway's base64 stays in here.
#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "server/bounded_call.h"

namespace server {

struct EtcdSettings {
  std::vector<std::string> endpoints;     // "host:port", tried in turn
  std::string user, password;             // empty user: etcd runs without authentication
  std::string caFile, certFile, keyFile;  // any of them set: HTTPS
  std::string prefix = "/wrendal/servers/";
};

// "etcd://HOST:PORT[,HOST:PORT...]" into its endpoints. False for anything else.
bool parseEtcdUrl(const std::string& url, std::vector<std::string>& endpoints);

std::string base64Encode(const std::string& bytes);
// nullopt for text that is not base64.
std::optional<std::string> base64Decode(const std::string& text);
// The first key after every key that starts with prefix: a range's end.
std::string prefixEnd(std::string prefix);

class EtcdClient {
 public:
  struct Kv {
    std::string key, value;
  };
  struct Event {
    bool deleted = false;
    Kv kv;
  };

  explicit EtcdClient(EtcdSettings settings);

  // Grants a lease of ttlS seconds: its id, or nullopt.
  std::optional<int64_t> grant(int ttlS, Clock::time_point deadline);
  // Renews a lease: seconds left, 0 when etcd no longer has it, nullopt when etcd gave no answer.
  std::optional<int64_t> keepAlive(int64_t lease, Clock::time_point deadline);
  bool put(const std::string& key, const std::string& value, int64_t lease, Clock::time_point deadline);
  // Ends a lease, and with it every key put under it.
  bool revoke(int64_t lease, Clock::time_point deadline);
  bool remove(const std::string& key, Clock::time_point deadline);
  // Every key under prefix, and the revision they were read at.
  std::optional<std::pair<std::vector<Kv>, int64_t>> range(const std::string& prefix, Clock::time_point deadline);
  // Hands every change under prefix after revision `from` to onEvent, until the stream ends or
  // fails, nothing comes for idle, or cut(). False when it could not even start.
  bool watch(const std::string& prefix, int64_t from, std::chrono::milliseconds idle,
             const std::function<void(const Event&)>& onEvent);

  void cut() { call_.cut(); }
  const EtcdSettings& settings() const { return s_; }
  // The last call had an answer (maybe a refusal) from some member.
  bool reached() const { return reached_; }
  // The member that answered last, for the log.
  std::string endpoint() const;

 private:
  // One gateway call, from the member that answered last on; nullopt when none answered.
  std::optional<nlohmann::json> call(const std::string& path, const nlohmann::json& body, Clock::time_point deadline);
  HttpPeer peer(size_t i) const;
  httplib::Headers headers(size_t i, Clock::time_point deadline);

  EtcdSettings s_;
  BoundedCall call_;
  std::atomic<size_t> current_{0};
  std::atomic<bool> reached_{false};
  std::mutex authMu_;
  std::string token_;         // etcd's auth token, which is good on the member that gave it only
  size_t tokenFrom_ = SIZE_MAX;
};

}  // namespace server
