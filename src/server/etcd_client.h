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

  // How the last call ended, for the log and the metrics: a refusal is etcd's answer, and is not
  // mended by asking again at once.
  enum class Outcome {
    Done,
    Unreachable,  // no member answered
    BadLogin,     // the user or password was refused
    NotAllowed,   // the user's roles do not cover the key
    Refused,      // any other refusal
    TlsFailed,    // no member's certificate was trusted, or it refused ours
  };
  static const char* outcomeName(Outcome o);
  // After a refused login, this long goes by before the next try; calls meanwhile fail at once.
  static constexpr std::chrono::milliseconds kLoginBackoff{5000};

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
  bool reached() const { return outcome_ != Outcome::Unreachable; }
  Outcome outcome() const { return outcome_; }
  // The member that answered last, for the log.
  std::string endpoint() const;

 private:
  // One gateway call, from the member that answered last on; nullopt when none answered.
  std::optional<nlohmann::json> call(const std::string& path, const nlohmann::json& body, Clock::time_point deadline);
  HttpPeer peer(size_t i) const;
  // The token for member i, logging in first when there is none; nullopt when the login was refused.
  std::optional<httplib::Headers> headers(size_t i, Clock::time_point deadline);
  // One POST to member i; etcd's refusals, whose trailers httplib cannot read, count as answers.
  std::optional<std::pair<int, std::string>> post(size_t i, const std::string& path, const httplib::Headers& headers,
                                                  const std::string& body, Clock::time_point deadline,
                                                  httplib::Error& error);

  EtcdSettings s_;
  BoundedCall call_;
  std::atomic<size_t> current_{0};
  std::atomic<Outcome> outcome_{Outcome::Done};
  std::mutex authMu_;
  std::string token_;         // etcd's auth token, which is good on the member that gave it only
  size_t tokenFrom_ = SIZE_MAX;
  Clock::time_point loginRefusedAt_{};
  bool loginRefused_ = false;
};

}  // namespace server
