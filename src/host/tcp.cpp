/*
 * A TCP client on Asio that does its network work without threads of its own: completion handlers
 * run inside poll(), which the host calls as a poller. Connecting resolves the name if needed,
 * then starts a chain of reads that fill an inbox before the listener is told. Writes go directly
 * to the kernel where possible, and the remainder waits in a queue. The socket handle is separate
 * from the connection state, which pending handlers keep alive until they have run.
 */
#include "host/tcp.h"

#include <asio.hpp>
#include <deque>

#include "host/host.h"
#include "base/log.h"

namespace host {

namespace {

struct ServiceState;

// One connection. Asio's handlers hold it by shared_ptr, so the handle (AsioTcpSocket) can be
// dropped from inside a listener call while operations are still queued.
struct SocketState : std::enable_shared_from_this<SocketState> {
  explicit SocketState(asio::io_context& ctx) : sock(ctx), resolver(ctx) {}

  asio::ip::tcp::socket sock;
  asio::ip::tcp::resolver resolver;
  TcpListener* listener = nullptr;
  std::vector<uint8_t> inbox;
  // Shared by successive reads, which is sound because the next read starts only after the bytes
  // have been copied to the inbox.
  std::array<uint8_t, 16384> readBuf{};
  // A pending write points into the front chunk. Appending to a deque leaves existing elements
  // where they are, so new chunks may be queued meanwhile.
  std::deque<std::vector<uint8_t>> outq;
  size_t outOffset = 0;  // bytes of outq.front() already written
  bool writing = false;
  bool isConnected = false;
  bool closed = false;   // no more events; the socket shuts once outq is empty

  void startConnect(const std::string& hostText, int port) {
    std::string h = hostText;
    // Brackets around an IPv6 literal are removed before parsing: "[::1]" has 5 characters, and
    // substr(1, 3) leaves "::1".
    if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
    if (port < 0 || port > 65535) {
      fail("connect: bad port " + std::to_string(port));
      return;
    }
    asio::error_code ec;
    // A literal address connects directly; text that does not parse as one goes to the resolver as
    // a name.
    asio::ip::address addr = asio::ip::make_address(h, ec);
    auto self = shared_from_this();
    if (!ec) {
      sock.async_connect(asio::ip::tcp::endpoint(addr, uint16_t(port)),
                         [self](const asio::error_code& e) { self->connected(e); });
      return;
    }
    resolver.async_resolve(h, std::to_string(port), [self](const asio::error_code& e, asio::ip::tcp::resolver::results_type r) {
      // A lookup that had already finished when close() cancelled the resolver still arrives here
      // as a success, and must not open a connection.
      if (self->closed) return;
      if (e) {
        self->fail("resolve: " + e.message());
        return;
      }
      asio::async_connect(self->sock, r, [self](const asio::error_code& e2, const asio::ip::tcp::endpoint&) { self->connected(e2); });
    });
  }

  void connected(const asio::error_code& e) {
    if (closed) return;
    if (e) {
      fail("connect: " + e.message());
      return;
    }
    asio::error_code ignored;
    sock.set_option(asio::ip::tcp::no_delay(true), ignored);
    // Makes write_some return would_block when the kernel buffer is full, where it would otherwise
    // hold up the frame.
    sock.non_blocking(true, ignored);
    isConnected = true;
    startRead();  // queued before the listener runs, so a close inside it cancels cleanly
    if (listener) listener->onTcpConnect();
  }

  void startRead() {
    auto self = shared_from_this();
    sock.async_read_some(asio::buffer(readBuf), [self](const asio::error_code& e, size_t n) {
      if (self->closed) return;
      if (e) {
        self->isConnected = false;
        if (e == asio::error::eof) {
          // Set before the listener is called, so a write() from inside onTcpClose is refused and
          // a close() there returns at once.
          self->closed = true;
          self->shut();
          if (self->listener) self->listener->onTcpClose();
        } else {
          self->fail("read: " + e.message());
        }
        return;
      }
      // The copy must come before startRead(), which hands readBuf back to Asio. The listener
      // comes last, and no further read handler can run until it returns to poll().
      self->inbox.insert(self->inbox.end(), self->readBuf.begin(), self->readBuf.begin() + n);
      self->startRead();
      if (self->listener) self->listener->onTcpData();
    });
  }

  // True means the bytes were accepted, not that they have been sent. If the kernel takes 600 of
  // 1000 bytes, the other 400 are copied to the queue, so the caller may reuse its buffer at once.
  bool write(const uint8_t* data, size_t n) {
    if (closed || !isConnected) return false;
    if (n == 0) return true;
    size_t done = 0;
    // With chunks already waiting, new bytes must line up behind them or the stream would go out
    // of order.
    if (outq.empty()) {
      // Straight to the kernel when nothing is queued; only the remainder waits for the poll.
      asio::error_code ec;
      done = sock.write_some(asio::buffer(data, n), ec);
      if (ec == asio::error::would_block || ec == asio::error::try_again) {
        done = 0;
      } else if (ec) {
        return false;
      }
    }
    if (done < n) {
      outq.emplace_back(data + done, data + n);
      pump();
    }
    return true;
  }

  void pump() {
    // One write is in flight at a time; its handler starts the next, so calling this again is
    // harmless.
    if (writing || outq.empty()) return;
    writing = true;
    auto self = shared_from_this();
    const auto& front = outq.front();
    sock.async_write_some(asio::buffer(front.data() + outOffset, front.size() - outOffset),
                          [self](const asio::error_code& e, size_t n) {
                            self->writing = false;
                            if (e == asio::error::would_block || e == asio::error::try_again) {
                              self->pump();
                              return;
                            }
                            if (e) {
                              self->outq.clear();
                              if (self->closed) {
                                self->shut();
                              } else {
                                self->isConnected = false;
                                self->fail("write: " + e.message());
                              }
                              return;
                            }
                            // A write may be partial: after 150 bytes of a 400-byte chunk the
                            // offset is 150, and the next write sends from there with 250 left.
                            // The chunk is dropped only when all of it has gone.
                            self->outOffset += n;
                            if (self->outOffset == self->outq.front().size()) {
                              self->outq.pop_front();
                              self->outOffset = 0;
                            }
                            if (!self->outq.empty()) self->pump();
                            else if (self->closed) self->shut();
                          });
  }

  // Reports an error once and stops everything.
  void fail(const std::string& what) {
    // Remembered before closed is set, so a later failure, or one after close(), stays silent.
    bool report = !closed;
    closed = true;
    isConnected = false;
    outq.clear();
    shut();
    if (report && listener) listener->onTcpError(what);
  }

  // Closes without telling the listener; onTcpClose is for the peer's end of stream. Queued output
  // is still sent: closed stops new writes and events, while the socket stays open until the write
  // handler empties the queue.
  void close() {
    if (closed && !sock.is_open()) return;
    closed = true;
    isConnected = false;
    resolver.cancel();
    if (outq.empty()) shut();  // otherwise the last write shuts it
  }

  void shut() {
    asio::error_code ignored;
    if (sock.is_open()) {
      sock.shutdown(asio::ip::tcp::socket::shutdown_both, ignored);
      sock.close(ignored);
    }
  }
};

class AsioTcpSocket : public TcpSocket {
 public:
  explicit AsioTcpSocket(std::shared_ptr<SocketState> s) : s_(std::move(s)) {}
  ~AsioTcpSocket() override {
    // Cleared first because the state can outlive this handle while queued output drains, and the
    // listener may be gone by then.
    s_->listener = nullptr;
    s_->close();
  }
  void setListener(TcpListener* l) override { s_->listener = l; }
  void connect(const std::string& host, int port) override {
    // closed is never reset, so a socket that has closed or failed cannot connect again; a new one
    // has to be created.
    if (s_->closed || s_->isConnected) return;
    s_->startConnect(host, port);
  }
  size_t bytesAvailable() const override { return s_->inbox.size(); }
  std::vector<uint8_t> readAvailable() override {
    std::vector<uint8_t> out;
    // The swap hands over all received bytes without copying and leaves the inbox empty, so a
    // second call returns nothing until more data arrives.
    out.swap(s_->inbox);
    return out;
  }
  bool write(const uint8_t* data, size_t n) override { return s_->write(data, n); }
  void close() override { s_->close(); }
  bool connected() const override { return s_->isConnected; }

 private:
  std::shared_ptr<SocketState> s_;
};

class AsioTcpService : public TcpService {
 public:
  ~AsioTcpService() override {
    // Close what is still open and let the aborted handlers run, so none outlives the context.
    for (auto& w : sockets_)
      if (auto s = w.lock()) {
        s->listener = nullptr;
        // Unlike an ordinary close, this drops unsent output, since nothing will poll the context
        // afterwards to send it.
        s->outq.clear();
        s->closed = true;
        s->resolver.cancel();
        s->shut();
      }
    ctx_.restart();
    ctx_.poll();
  }

  std::unique_ptr<TcpSocket> createSocket() override {
    try {
      auto s = std::make_shared<SocketState>(ctx_);
      // Forget sockets that are gone, so the list stays as long as the live ones.
      std::erase_if(sockets_, [](const std::weak_ptr<SocketState>& w) { return w.expired(); });
      sockets_.push_back(s);
      return std::make_unique<AsioTcpSocket>(std::move(s));
    } catch (const std::exception& e) {
      base::logf("tcp: cannot create a socket: %s", e.what());
      return nullptr;
    }
  }

  void poll() override {
    // An io_context that runs out of work stops, and poll() then does nothing until restart().
    // This happens whenever no operation is pending, for example before the first connect.
    if (ctx_.stopped()) ctx_.restart();
    asio::error_code ec;
    ctx_.poll(ec);
  }

 private:
  asio::io_context ctx_;
  // Weak, so the list does not keep finished connections alive; it exists to reach the live ones
  // at shutdown.
  std::vector<std::weak_ptr<SocketState>> sockets_;
};

}  // namespace

std::shared_ptr<TcpService> makeAsioTcpService() { return std::make_shared<AsioTcpService>(); }

void pollEveryFrame(Host& host, const std::shared_ptr<TcpService>& service) {
  // The poller holds the service weakly, so registering it does not extend the service's life;
  // once the service is gone the call does nothing.
  std::weak_ptr<TcpService> w = service;
  host.addPoller([w] {
    if (auto s = w.lock()) s->poll();
  });
}

}  // namespace host
