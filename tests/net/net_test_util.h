#pragma once
// Helpers of the network tests: a plain blocking loopback TCP peer, a poll loop for the client's
// sockets, and a capture of the debug log.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/log.h"

namespace nettest {

// Polls `poll` until `done` holds or timeoutMs of real time pass. Returns done().
inline bool pumpUntil(const std::function<void()>& poll, const std::function<bool()>& done, int timeoutMs = 5000) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    poll();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

// Listens on 127.0.0.1 at a free port; accepts one peer at a time.
class LoopbackPeer {
 public:
  LoopbackPeer() {
    listen_ = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = 0;
    ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a);
    ::listen(listen_, 16);
    socklen_t len = sizeof a;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
  }
  ~LoopbackPeer() {
    closePeer();
    if (listen_ >= 0) ::close(listen_);
  }
  int port() const { return port_; }

  // Waits up to timeoutMs for a connection.
  bool accept(int timeoutMs = 3000) {
    pollfd p{listen_, POLLIN, 0};
    if (::poll(&p, 1, timeoutMs) <= 0) return false;
    closePeer();
    peer_ = ::accept(listen_, nullptr, nullptr);
    int one = 1;
    ::setsockopt(peer_, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return peer_ >= 0;
  }
  void send(const std::vector<uint8_t>& b) {
    size_t off = 0;
    while (off < b.size()) {
      ssize_t n = ::send(peer_, b.data() + off, b.size() - off, MSG_NOSIGNAL);
      if (n <= 0) return;
      off += size_t(n);
    }
  }
  // Reads exactly n bytes (or fewer if the client closed or timeoutMs passed).
  std::vector<uint8_t> read(size_t n, int timeoutMs = 3000) {
    std::vector<uint8_t> out;
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (out.size() < n) {
      int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
      if (left <= 0) break;
      pollfd p{peer_, POLLIN, 0};
      if (::poll(&p, 1, left) <= 0) break;
      std::vector<uint8_t> buf(n - out.size());
      ssize_t got = ::recv(peer_, buf.data(), buf.size(), 0);
      if (got <= 0) break;
      out.insert(out.end(), buf.begin(), buf.begin() + got);
    }
    return out;
  }
  // True once the client has closed its side (reads give end of stream).
  bool sawEof(int timeoutMs = 3000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
      int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now()).count());
      if (left <= 0) return false;
      pollfd p{peer_, POLLIN, 0};
      if (::poll(&p, 1, left) <= 0) return false;
      char buf[4096];
      ssize_t got = ::recv(peer_, buf, sizeof buf, 0);
      if (got <= 0) return true;
    }
  }
  void closePeer() {
    if (peer_ >= 0) ::close(peer_);
    peer_ = -1;
  }

 private:
  int listen_ = -1, peer_ = -1, port_ = 0;
};

// A port on 127.0.0.1 where nothing listens (bound, then released).
inline int closedPort() {
  LoopbackPeer p;
  return p.port();
}

// Sends the debug log to a temporary file for the lifetime of the object.
class LogCapture {
 public:
  LogCapture() {
    path_ = (std::filesystem::temp_directory_path() / ("wrendal-log-" + std::to_string(::getpid()) + "-" +
                                                       std::to_string(counter()++) + ".txt")).string();
    std::remove(path_.c_str());
    base::setLogFile(path_);
  }
  ~LogCapture() {
    base::setLogFile("");
    std::remove(path_.c_str());
  }
  std::string text() const {
    std::ifstream f(path_);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
  }
  bool has(const std::string& needle) const { return text().find(needle) != std::string::npos; }

 private:
  static int& counter() {
    static int c = 0;
    return c;
  }
  std::string path_;
};

}  // namespace nettest
