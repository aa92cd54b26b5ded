#pragma once
// The web host's HTTP server, guarded against sockets that connect and then say nothing or
// trickle their request. A connection waits in the gate (one thread, no worker held) until its
// whole request has arrived, and only then goes to one of a few workers, which answer at once.
// Between two requests of a kept-alive connection it waits in the gate again. Routes are
// httplib's, added on this object as on any httplib::Server.
#include <httplib.h>

#include <atomic>
#include <memory>
#include <string>
#include <thread>

#include "server/http_limits.h"

namespace server {

// How many bytes at the start of `b` make one whole request: 0 while its head is incomplete.
// A body longer than maxBody counts as whole once the head is in (the worker reads the rest).
size_t wholeRequestLength(const std::string& b, size_t maxBody);

class GuardedHttpServer : public httplib::Server {
 public:
  explicit GuardedHttpServer(HttpGateLimits limits = {});
  ~GuardedHttpServer() override;
  // After stop(): closes every waiting connection and ends the workers.
  void shutdownGate();
  HttpGateCounts counts() const;
  // After binding: the kernel queues this many connections not yet accepted (httplib asks for
  // only a few), so that a burst does not leave an honest one waiting out a SYN retry.
  void widenListenQueue(int backlog = 4096);
  // Binds address:port (0: any free port), widens the listen queue and serves on a thread of its
  // own. The port bound, or -1.
  int serve(const std::string& address, int port);
  // Stops serving, waits for the thread and closes the gate. Safe at once after serve(): httplib's
  // stop() does nothing before its loop listens, which would then wait in accept() for ever.
  void stopServing();
  // Everything the server writes back for the bytes of `requests` (one or several requests in a
  // row, as a kept-alive connection sends them), without a socket: for fuzzing and tests.
  std::string answer(const std::string& requests);

  struct Gate;

 private:
  bool process_and_close_socket(socket_t sock) override;
  // A worker's part: the request whose bytes are in `buffered` (and maybe more on the socket).
  // True when the connection may wait for another request.
  bool serveOne(int fd, std::string& buffered, bool last);

  std::unique_ptr<Gate> gate_;
  int listenFd_ = -1;  // the bound socket, seen as httplib sets its options
  std::thread serving_;
  std::atomic<bool> served_{false};  // the serving loop has returned (or failed to start)
};

}  // namespace server
