#include "server/ping_service.h"

#include <asio.hpp>
#include <algorithm>
#include <atomic>
#include <thread>

#include "server/event_log.h"
#include "proto/frame.h"

namespace server {

PingStream::Reply PingStream::feed(const uint8_t* data, size_t n) {
  Reply r;
  frames_.append(data, n);
  auto result = frames_.drain([] { return 4; },
                              [&](std::vector<uint8_t>&& f) {
                                if (f.size() == 1 && f[0] == 'p') ++r.pongs;
                              },
                              /*maxLength=*/64);
  r.drop = result == proto::FrameAssembler::Result::Oversize;
  return r;
}

namespace {

// One client of the ping service: reads frames, answers each "p" with "p". A client that says
// nothing for a while is closed, so idle sockets cannot pile up.
class PingSession : public std::enable_shared_from_this<PingSession> {
 public:
  PingSession(asio::ip::tcp::socket s, int idleMs, std::atomic<size_t>& live)
      : socket_(std::move(s)), idle_(socket_.get_executor()), idleMs_(idleMs), live_(live) {
    ++live_;
  }
  ~PingSession() { --live_; }
  void start() {
    armIdle();
    read();
  }

 private:
  void armIdle() {
    auto self = shared_from_this();
    idle_.expires_after(std::chrono::milliseconds(idleMs_));
    idle_.async_wait([this, self](std::error_code ec) {
      if (ec) return;
      std::error_code ignored;
      socket_.close(ignored);
    });
  }

  void read() {
    auto self = shared_from_this();
    socket_.async_read_some(asio::buffer(buf_), [this, self](std::error_code ec, size_t n) {
      if (ec) {
        idle_.cancel();
        return;
      }
      PingStream::Reply r = stream_.feed(buf_.data(), n);
      if (r.drop) {  // not a ping client
        idle_.cancel();
        return;
      }
      armIdle();
      if (r.pongs == 0) {
        read();
        return;
      }
      static const uint8_t p = 'p';
      auto out = std::make_shared<std::vector<uint8_t>>();
      // a client may send several pings at once; each gets its pong
      for (int i = 0; i < std::min(r.pongs, 16); ++i) {
        std::vector<uint8_t> f = proto::encodeFrame(&p, 1, 4);
        out->insert(out->end(), f.begin(), f.end());
      }
      asio::async_write(socket_, asio::buffer(*out), [this, self, out](std::error_code wec, size_t) {
        if (!wec) read();
      });
    });
  }

  asio::ip::tcp::socket socket_;
  asio::steady_timer idle_;
  int idleMs_;
  std::atomic<size_t>& live_;
  std::array<uint8_t, 256> buf_{};
  PingStream stream_;
};

}  // namespace

struct PingService::Impl {
  asio::io_context io;
  std::vector<std::unique_ptr<asio::ip::tcp::acceptor>> acceptors;
  std::thread thread;
  int idleMs = 10000;
  size_t maxClients = 512;
  std::atomic<size_t> live{0};

  void accept(asio::ip::tcp::acceptor& a) {
    a.async_accept([this, &a](std::error_code ec, asio::ip::tcp::socket s) {
      if (!ec) {
        if (live >= maxClients) {
          std::error_code ignored;
          s.close(ignored);
        } else {
          std::make_shared<PingSession>(std::move(s), idleMs, live)->start();
        }
      }
      if (a.is_open()) accept(a);
    });
  }
};

PingService::PingService(int idleMs, size_t maxClients) : impl_(new Impl) {
  impl_->idleMs = idleMs;
  impl_->maxClients = maxClients;
}

PingService::~PingService() { stop(); }

bool PingService::start(const std::vector<std::string>& hosts, int port) {
  for (const auto& h : hosts) {
    std::error_code ec;
    auto addr = asio::ip::make_address(h, ec);
    if (ec) {
      logEvent("ping_listen_failed").kv("address", h).kv("why", "bad address");
      return false;
    }
    auto a = std::make_unique<asio::ip::tcp::acceptor>(impl_->io);
    asio::ip::tcp::endpoint ep(addr, uint16_t(port));
    a->open(ep.protocol(), ec);
    if (!ec) a->set_option(asio::socket_base::reuse_address(true), ec);
    if (!ec) a->bind(ep, ec);
    if (!ec) a->listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
      logEvent("ping_listen_failed").kv("address", h).kv("port", port).kv("why", ec.message());
      return false;
    }
    ports_.push_back(a->local_endpoint().port());
    impl_->accept(*a);
    impl_->acceptors.push_back(std::move(a));
  }
  impl_->thread = std::thread([this] { impl_->io.run(); });
  return true;
}

void PingService::stop() {
  if (!impl_) return;
  impl_->io.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

}  // namespace server
