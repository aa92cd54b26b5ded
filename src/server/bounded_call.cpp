/*
 * Sends POSTs through a httplib client that exists for one exchange only and is held in client_,
 * so that cut() on another thread can reach it. open() makes the client under mu_, the sending
 * itself runs without the lock, and the client is dropped under the lock again. Since cut_ is
 * never cleared, an object that was cut refuses every later exchange. A second exchange started
 * meanwhile would replace the client the first one is still using.
 */
#include "server/bounded_call.h"

#include <algorithm>

namespace server {

namespace {

httplib::Request jsonPost(const std::string& path, const httplib::Headers& headers, const std::string& body) {
  httplib::Request req;
  req.method = "POST";
  req.path = path;
  req.headers = headers;
  req.body = body;
  req.set_header("Content-Type", "application/json");
  return req;
}

}  // namespace

// The check of cut_ and the storing of client_ share one lock: a cut() either comes first and gets
// null returned here, or finds the client and stops it.
httplib::Client* BoundedCall::open(const HttpPeer& peer) {
  std::lock_guard lock(mu_);
  if (cut_) return nullptr;
  if (peer.certFile.empty()) client_ = std::make_unique<httplib::Client>(peer.base);
  else client_ = std::make_unique<httplib::Client>(peer.base, peer.certFile, peer.keyFile);
  httplib::Client* http = client_.get();
  if (!peer.caFile.empty()) http->set_ca_cert_path(peer.caFile.c_str());
  http->enable_server_certificate_verification(true);
  return http;
}

httplib::Result BoundedCall::post(const HttpPeer& peer, const std::string& path, const httplib::Headers& headers,
                                  const std::string& body, Clock::time_point deadline) {
  httplib::Response ignored;
  return post(peer, path, headers, body, deadline, ignored);
}

httplib::Result BoundedCall::post(const HttpPeer& peer, const std::string& path, const httplib::Headers& headers,
                                  const std::string& body, Clock::time_point deadline, httplib::Response& partial) {
  using std::chrono::duration_cast;
  using std::chrono::microseconds;
  // With no time left nothing is sent, and the caller sees the same Canceled as after cut().
  const auto left = duration_cast<microseconds>(deadline - Clock::now());
  httplib::Client* http = left.count() > 0 ? open(peer) : nullptr;
  if (!http) return httplib::Result(nullptr, httplib::Error::Canceled);
  // With 2 s left connecting gets 500 ms, with 200 ms left it gets 200 ms.
  const auto connect = std::min<microseconds>(left, kConnectCap);
  http->set_connection_timeout(connect);
  http->set_read_timeout(left);
  http->set_write_timeout(left);
  httplib::Request req = jsonPost(path, headers, body);
  auto res = std::make_unique<httplib::Response>();
  httplib::Error error = httplib::Error::Success;
  const bool ok = http->send(req, *res, error);
  // Taken only after send() has returned: held during it, cut() would wait for the very exchange
  // it should end. The reset needs it, or cut() could stop a client being destroyed.
  std::lock_guard lock(mu_);
  client_.reset();
  if (ok) return httplib::Result(std::move(res), httplib::Error::Success);
  // A status above 0 means the status line was read. After a success or without a status, partial
  // stays as the caller passed it.
  if (res->status > 0) partial = std::move(*res);
  return httplib::Result(nullptr, error);
}

int BoundedCall::stream(const HttpPeer& peer, const std::string& path, const httplib::Headers& headers,
                        const std::string& body, std::chrono::milliseconds idle,
                        const std::function<bool(const char*, size_t)>& receiver) {
  httplib::Client* http = open(peer);
  if (!http) return -1;
  http->set_connection_timeout(kConnectCap);
  http->set_read_timeout(idle);
  http->set_write_timeout(idle);
  httplib::Request req = jsonPost(path, headers, body);
  // Capturing receiver by reference is enough, as send() returns only when the stream is over.
  req.content_receiver = [&receiver](const char* data, size_t n, uint64_t, uint64_t) { return receiver(data, n); };
  auto res = http->send(req);
  std::lock_guard lock(mu_);
  client_.reset();
  return res ? res->status : -1;
}

void BoundedCall::cut() {
  std::lock_guard lock(mu_);
  cut_ = true;
  // waits for a connection being made (at most kConnectCap), then shuts its socket
  if (client_) client_->stop();
}

}  // namespace server
