#pragma once
// One HTTP exchange at a time under a deadline, which another thread may cut short: a peer that
// is away must hold up neither a beat nor a shutdown for longer than the deadline allows.
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include <httplib.h>

namespace server {

using Clock = std::chrono::steady_clock;

// How a peer is reached: "http://host:port" or "https://host:port", and TLS settings for https.
struct HttpPeer {
  std::string base;
  std::string caFile, certFile, keyFile;  // empty: the system's CAs, no client certificate
};

class BoundedCall {
 public:
  // A connection that is not up by then is given up, so that cutting a call never waits long.
  static constexpr std::chrono::milliseconds kConnectCap{500};

  // Sends one POST and waits for its answer until the deadline at the latest. A refused,
  // unanswered or cut call gives a Result without a response.
  httplib::Result post(const HttpPeer& peer, const std::string& path, const httplib::Headers& headers,
                       const std::string& body, Clock::time_point deadline);
  // The same, but an answer whose reading failed after its status line is kept in `partial`, with
  // as much of its body as came: etcd's gateway ends each refusal with HTTP trailers, which
  // httplib cannot read, after a whole JSON body. The caller judges whether the body is whole.
  httplib::Result post(const HttpPeer& peer, const std::string& path, const httplib::Headers& headers,
                       const std::string& body, Clock::time_point deadline, httplib::Response& partial);
  // Sends a POST whose answer is a stream, handing each piece to receiver until it returns false,
  // the peer ends it, nothing comes for idle, or cut(). The status, or -1 when none came.
  int stream(const HttpPeer& peer, const std::string& path, const httplib::Headers& headers, const std::string& body,
             std::chrono::milliseconds idle, const std::function<bool(const char*, size_t)>& receiver);
  // Cuts the exchange under way, if any, and refuses new ones.
  void cut();

 private:
  // A client for peer, or null when cut; its time-outs are set by the caller.
  httplib::Client* open(const HttpPeer& peer);
  std::mutex mu_;
  std::unique_ptr<httplib::Client> client_;
  bool cut_ = false;
};

}  // namespace server
