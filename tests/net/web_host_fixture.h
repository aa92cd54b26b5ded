#pragma once
// A real HTTP web host on loopback for the download tests (cpp-httplib on its own thread), and a
// tiny ping service that answers every "p" frame, on one port of several loopback addresses.
#include <httplib.h>

#include <asio.hpp>
#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace nettest {

class WebHost {
 public:
  struct Reply {
    int status = 200;
    std::string body;
    std::string type = "text/plain";
  };

  WebHost() {
    server_.Get(R"(.*)", [this](const httplib::Request& req, httplib::Response& res) {
      std::string key = req.path;
      if (!req.params.empty()) {
        // Keep the query as the client wrote it: "?v=2&o=i".
        std::string q;
        for (const char* k : {"v", "o"})
          if (req.has_param(k)) q += std::string(q.empty() ? "?" : "&") + k + "=" + req.get_param_value(k);
        key += q;
      }
      std::lock_guard<std::mutex> lock(mu_);
      requests_.push_back(key);
      auto it = replies_.find(key);
      if (it == replies_.end()) {
        res.status = 404;
        res.set_content("not here", "text/plain");
        return;
      }
      res.status = it->second.status;
      res.set_content(it->second.body, it->second.type);
    });
    port_ = server_.bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~WebHost() {
    server_.stop();
    thread_.join();
  }
  void set(const std::string& path, std::string body, int status = 200, std::string type = "text/plain") {
    std::lock_guard<std::mutex> lock(mu_);
    replies_[path] = Reply{status, std::move(body), std::move(type)};
  }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
  int port() const { return port_; }
  std::vector<std::string> requests() {
    std::lock_guard<std::mutex> lock(mu_);
    return requests_;
  }

 private:
  httplib::Server server_;
  int port_ = 0;
  std::thread thread_;
  std::mutex mu_;
  std::map<std::string, Reply> replies_;
  std::vector<std::string> requests_;
};

// Answers each frame whose first byte is "p" with a "p" frame (4-byte headers), on one port of every
// address it was given that can be bound here.
class PingService {
 public:
  explicit PingService(const std::vector<std::string>& addresses) {
    // The first address picks a free port; the others must take the same one. IPv4 loopback
    // addresses always exist on Linux, so a clash there means: try another port. An IPv6 address
    // that cannot be bound is left out (the machine may have no IPv6).
    for (int attempt = 0; attempt < 20; ++attempt) {
      acceptors_.clear();
      bound_.clear();
      port_ = 0;
      bool clash = false;
      for (const std::string& a : addresses) {
        asio::error_code ec;
        auto addr = asio::ip::make_address(a, ec);
        auto acc = std::make_unique<asio::ip::tcp::acceptor>(ctx_);
        acc->open(addr.is_v6() ? asio::ip::tcp::v6() : asio::ip::tcp::v4(), ec);
        if (!ec) acc->set_option(asio::socket_base::reuse_address(true), ec);
        if (!ec) acc->bind(asio::ip::tcp::endpoint(addr, uint16_t(port_)), ec);
        if (!ec) acc->listen(16, ec);
        if (ec) {
          if (addr.is_v6()) continue;
          clash = true;
          break;
        }
        if (port_ == 0) port_ = acc->local_endpoint().port();
        acceptors_.push_back(std::move(acc));
        bound_.push_back(a);
      }
      if (!clash) break;
    }
    for (auto& a : acceptors_) accept(*a);
    thread_ = std::thread([this] { ctx_.run(); });
  }
  ~PingService() {
    ctx_.stop();
    thread_.join();
  }
  int port() const { return port_; }
  bool serves(const std::string& a) const {
    for (auto& b : bound_)
      if (b == a) return true;
    return false;
  }
  int pings() const { return pings_; }

 private:
  struct Conn {
    explicit Conn(asio::io_context& c) : sock(c) {}
    asio::ip::tcp::socket sock;
    std::vector<uint8_t> buf;
    uint8_t chunk[512];
  };

  void accept(asio::ip::tcp::acceptor& acc) {
    auto conn = std::make_shared<Conn>(ctx_);
    acc.async_accept(conn->sock, [this, &acc, conn](const asio::error_code& e) {
      if (e) return;
      read(conn);
      accept(acc);
    });
  }
  void read(std::shared_ptr<Conn> c) {
    c->sock.async_read_some(asio::buffer(c->chunk), [this, c](const asio::error_code& e, size_t n) {
      if (e) return;
      c->buf.insert(c->buf.end(), c->chunk, c->chunk + n);
      while (c->buf.size() >= 4) {
        size_t len = size_t(c->buf[0]) << 24 | size_t(c->buf[1]) << 16 | size_t(c->buf[2]) << 8 | c->buf[3];
        if (c->buf.size() < 4 + len) break;
        bool ping = len > 0 && c->buf[4] == 'p';
        c->buf.erase(c->buf.begin(), c->buf.begin() + 4 + long(len));
        if (ping) {
          ++pings_;
          static const uint8_t pong[] = {0, 0, 0, 1, 'p'};
          asio::error_code ignored;
          asio::write(c->sock, asio::buffer(pong), ignored);
        }
      }
      read(c);
    });
  }

  asio::io_context ctx_;
  std::vector<std::unique_ptr<asio::ip::tcp::acceptor>> acceptors_;
  std::vector<std::string> bound_;
  int port_ = 0;
  std::atomic<int> pings_{0};
  std::thread thread_;
};

}  // namespace nettest
