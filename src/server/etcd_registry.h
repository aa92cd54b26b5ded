#pragma once
// The fleet's list in etcd. Each game server keeps its record under the prefix, at
// "<prefix><address>/<port>", on a lease of three beats that it renews every beat, so a server
// that dies leaves every list when its lease ends. Every web host mirrors the prefix into its
// registry (read it all, then watch it; read it all again whenever the watch is lost), so any
// number of web hosts serve the same list.
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "server/announcer.h"
#include "server/etcd_client.h"

namespace server {

std::string etcdKey(const std::string& prefix, const std::string& address, int port);

class EtcdAnnounceChannel : public AnnounceChannel {
 public:
  explicit EtcdAnnounceChannel(const EtcdSettings& settings) : etcd_(settings) {}
  int announce(const ServerStatus& s, int intervalMs, Clock::time_point deadline) override;
  // Revokes the lease, which takes the record with it at once.
  void signOff(const ServerStatus& s, int intervalMs, Clock::time_point deadline) override;
  void cut() override { etcd_.cut(); }
  const char* why(int status) const override;
  // The status of a call that failed in TLS: a refusal of the settings, asked again only slowly.
  static constexpr int kTlsFailed = 495;

 private:
  EtcdClient etcd_;
  int64_t lease_ = 0;
};

class EtcdMirror {
 public:
  // A watch that hears nothing for this long is made again, so a member that went dark is left.
  static constexpr std::chrono::milliseconds kIdle{5000};

  EtcdMirror(const EtcdSettings& settings, std::shared_ptr<ServerRegistry> registry);
  ~EtcdMirror();
  // Reads the list once (waiting at most Announcer::kDeadline), then follows it on a thread.
  void start();
  void stop();
  // The list has been read in full at least once.
  bool synced() const;

 private:
  bool readAll();
  void apply(const EtcdClient::Event& e);
  // A record as stored, checked against its key; nullopt (with a log line) when it does not hold.
  std::optional<ServerStatus> record(const EtcdClient::Kv& kv);

  EtcdClient etcd_;
  std::shared_ptr<ServerRegistry> registry_;
  int64_t revision_ = 0;
  std::thread thread_;
  mutable std::mutex mu_;
  std::condition_variable wake_;
  bool stopping_ = false, synced_ = false, lost_ = false;
};

}  // namespace server
