/*
 * Answers pings on several TCP addresses from one background thread. start() binds each host and
 * queues its first accept before that thread runs the io_context, so the handlers run there one
 * after another and the sessions need no lock. A session has one operation pending at a time, a
 * read or a write, and lives by the shared pointer its handler captures: when a handler returns
 * without queuing another, the session and its socket go. stop() ends the loop and joins the
 * thread.
 */
#include "server/ping_service.h"

#include <asio.hpp>
#include <thread>

#include "server/event_log.h"
#include "proto/frame.h"

namespace server {

namespace {

// One client of the ping service: reads frames, answers "p" with "p".
class PingSession : public std::enable_shared_from_this<PingSession> {
 public:
  explicit PingSession(asio::ip::tcp::socket s) : socket_(std::move(s)) {}
  void start() { read(); }

 private:
  void read() {
    auto self = shared_from_this();
    socket_.async_read_some(asio::buffer(buf_), [this, self](std::error_code ec, size_t n) {
      if (ec) return;
      frames_.append(buf_.data(), n);
      bool pong = false;
      auto result = frames_.drain([] { return 4; },
                                  [&](std::vector<uint8_t>&& f) {
                                    if (f.size() == 1 && f[0] == 'p') pong = true;
                                  },
                                  /*maxLength=*/64);
      if (result == proto::FrameAssembler::Result::Oversize) return;  // not a ping client: drop it
      if (pong) {
        static const uint8_t p = 'p';
        // The handler captures the frame because asio does not copy the buffer: the bytes have to
        // outlive the write.
        auto frame = std::make_shared<std::vector<uint8_t>>(proto::encodeFrame(&p, 1, 4));
        asio::async_write(socket_, asio::buffer(*frame), [this, self, frame](std::error_code wec, size_t) {
          if (!wec) read();
        });
      } else {
        read();
      }
    });
  }

  asio::ip::tcp::socket socket_;
  std::array<uint8_t, 256> buf_{};
  proto::FrameAssembler frames_;
};

}  // namespace

struct PingService::Impl {
  // Declared before the acceptors so that it is destroyed after them, since they refer to it.
  asio::io_context io;
  std::vector<std::unique_ptr<asio::ip::tcp::acceptor>> acceptors;
  std::thread thread;

  void accept(asio::ip::tcp::acceptor& a) {
    // The reference to a stays good while the vector grows: only the unique_ptr moves, not the
    // acceptor on the heap.
    a.async_accept([this, &a](std::error_code ec, asio::ip::tcp::socket s) {
      if (!ec) std::make_shared<PingSession>(std::move(s))->start();
      if (a.is_open()) accept(a);
    });
  }
};

PingService::PingService() : impl_(new Impl) {}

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
    // Asked of the socket, so that with port 0 the port the system picked is recorded.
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
