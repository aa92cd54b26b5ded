#include "server/ping_service.h"

#include <asio.hpp>
#include <algorithm>
#include <atomic>
#include <list>
#include <map>
#include <thread>

#include "server/event_log.h"
#include "server/line_budget.h"
#include "server/ws_link.h"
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

class PingSession;

// Who holds the service's sockets, by address (the service's thread only): a full service makes
// room for a newcomer by closing the oldest socket of the address that holds the most.
struct PingPool {
  std::map<std::string, std::list<PingSession*>> byAddress;  // oldest first
  size_t live = 0;
  std::unique_ptr<WsEndpoint> ws;  // null: no WebSocket
  LineBudget lines;
  std::chrono::steady_clock::time_point t0 = std::chrono::steady_clock::now();
  bool mayLog(const char* kind) {
    return lines.allow(kind, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
  }
};

// One client of the ping service: reads frames, answers each "p" with "p". A client that says
// nothing for a while is closed, so idle sockets cannot pile up. A WebSocket client's pings come
// in binary messages; until its handshake is done its reads do not hold the deadline off.
class PingSession : public std::enable_shared_from_this<PingSession> {
 public:
  PingSession(asio::ip::tcp::socket s, std::string address, int idleMs, PingPool& pool, bool wsOnly)
      : socket_(std::move(s)), idle_(socket_.get_executor()), idleMs_(idleMs), pool_(pool),
        address_(std::move(address)), wsOnly_(wsOnly) {
    auto& mine = pool_.byAddress[address_];
    at_ = mine.insert(mine.end(), this);
    ++pool_.live;
  }
  ~PingSession() {
    --pool_.live;
    unlist();
  }
  void start() {
    armIdle();
    read();
  }
  // Its reads end at once, and with them the session; it no longer counts for its address.
  void close() {
    unlist();
    std::error_code ignored;
    socket_.close(ignored);
    idle_.cancel();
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
      const uint8_t* data = buf_.data();
      auto out = std::make_shared<std::vector<uint8_t>>();
      if (!sniffed_) {
        sniffed_ = true;
        if (pool_.ws && (wsOnly_ || looksLikeWebSocket(buf_[0]))) ws_ = std::make_unique<WsLink>(*pool_.ws);
      }
      if (ws_) {
        wsStream_.clear();
        if (!ws_->feed(data, n, wsStream_, *out)) {
          wsEnded(out);
          return;
        }
        data = wsStream_.data();
        n = wsStream_.size();
      }
      PingStream::Reply r = stream_.feed(data, n);
      if (r.drop) {  // not a ping client
        idle_.cancel();
        return;
      }
      if (!ws_ || n > 0) armIdle();
      static const uint8_t p = 'p';
      std::vector<uint8_t> pongs;
      // a client may send several pings at once; each gets its pong
      for (int i = 0; i < std::min(r.pongs, 16); ++i) {
        std::vector<uint8_t> f = proto::encodeFrame(&p, 1, 4);
        pongs.insert(pongs.end(), f.begin(), f.end());
      }
      if (ws_) ws_->send(pongs.data(), pongs.size(), *out);
      else out->swap(pongs);
      if (out->empty()) {
        read();
        return;
      }
      asio::async_write(socket_, asio::buffer(*out), [this, self, out](std::error_code wec, size_t) {
        if (!wec) read();
      });
    });
  }

  // The link ended: its last words (a refusal, a close frame) go out, then the socket closes.
  void wsEnded(const std::shared_ptr<std::vector<uint8_t>>& out) {
    const WsLink::Problem p = ws_->problem();
    const char* why = wsProblemName(p);
    if (p != WsLink::Problem::Left && pool_.mayLog(why))
      logEvent(p == WsLink::Problem::ForeignOrigin ? "websocket_refused" : "websocket_dropped")
          .kv("service", "ping").kv("peer", address_).kv("why", why).kv("detail", ws_->detail());
    if (out->empty()) {
      close();
      return;
    }
    auto self = shared_from_this();
    asio::async_write(socket_, asio::buffer(*out), [this, self, out](std::error_code, size_t) { close(); });
  }

  asio::ip::tcp::socket socket_;
  asio::steady_timer idle_;
  void unlist() {
    if (!listed_) return;
    listed_ = false;
    auto it = pool_.byAddress.find(address_);
    if (it == pool_.byAddress.end()) return;
    it->second.erase(at_);
    if (it->second.empty()) pool_.byAddress.erase(it);
  }

  int idleMs_;
  bool listed_ = true;
  PingPool& pool_;
  std::string address_;
  std::list<PingSession*>::iterator at_;
  std::array<uint8_t, 256> buf_{};
  PingStream stream_;
  bool wsOnly_ = false, sniffed_ = false;
  std::unique_ptr<WsLink> ws_;
  std::vector<uint8_t> wsStream_;
};

}  // namespace

struct PingService::Impl {
  PingPool pool;  // outlives the sessions, which end with the io_context
  asio::io_context io;
  std::vector<std::unique_ptr<asio::ip::tcp::acceptor>> acceptors, wsAcceptors;
  int wsPort = -1;
  std::thread thread;
  int idleMs = 3000;
  size_t maxClients = 4096, maxPerAddress = 8;

  void admit(asio::ip::tcp::socket s, bool wsOnly) {
    std::error_code ec;
    const auto ep = s.remote_endpoint(ec);
    std::string address = ec ? std::string("?") : ep.address().to_string();
    auto mine = pool.byAddress.find(address);
    const size_t own = mine == pool.byAddress.end() ? 0 : mine->second.size();
    bool refuse = maxPerAddress > 0 && own >= maxPerAddress;
    if (!refuse && pool.live >= maxClients) {
      // the oldest socket of the busiest address gives way, if that address holds more
      const std::list<PingSession*>* busiest = nullptr;
      for (const auto& [a, held] : pool.byAddress)
        if (!busiest || held.size() > busiest->size()) busiest = &held;
      if (busiest && busiest->size() > own) busiest->front()->close();
      else refuse = true;
    }
    if (refuse) {
      s.close(ec);
      return;
    }
    std::make_shared<PingSession>(std::move(s), std::move(address), idleMs, pool, wsOnly)->start();
  }

  void accept(asio::ip::tcp::acceptor& a, bool wsOnly) {
    a.async_accept([this, &a, wsOnly](std::error_code ec, asio::ip::tcp::socket s) {
      if (!ec) admit(std::move(s), wsOnly);
      if (!a.is_open()) return;
      if (ec && ec != asio::error::operation_aborted) {
        // out of descriptors, say: try again soon rather than spin
        auto pause = std::make_shared<asio::steady_timer>(io, std::chrono::milliseconds(20));
        pause->async_wait([this, &a, pause, wsOnly](std::error_code) {
          if (a.is_open()) accept(a, wsOnly);
        });
        return;
      }
      accept(a, wsOnly);
    });
  }

  // One acceptor for each address on one port. Clients ping every cluster host on the same port,
  // so port 0 means one free port for all of them: the first host's, tried again on a new one
  // when another host already has it in use.
  bool bindAll(const std::vector<asio::ip::address>& addrs, const std::vector<std::string>& hosts, int port,
               std::vector<std::unique_ptr<asio::ip::tcp::acceptor>>& into) {
    for (int attempt = 0;; ++attempt) {
      int want = port;
      bool inUseElsewhere = false;
      std::vector<std::unique_ptr<asio::ip::tcp::acceptor>> bound;
      for (size_t i = 0; i < addrs.size(); ++i) {
        auto a = std::make_unique<asio::ip::tcp::acceptor>(io);
        asio::ip::tcp::endpoint ep(addrs[i], uint16_t(want));
        std::error_code ec;
        a->open(ep.protocol(), ec);
        if (!ec) a->set_option(asio::socket_base::reuse_address(true), ec);
        if (!ec) a->bind(ep, ec);
        if (!ec) a->listen(asio::socket_base::max_listen_connections, ec);
        if (ec) {
          inUseElsewhere = port == 0 && i > 0 && ec == asio::error::address_in_use;
          if (inUseElsewhere && attempt < 20) break;
          logEvent("ping_listen_failed").kv("address", hosts[i]).kv("port", want).kv("why", ec.message());
          return false;
        }
        want = a->local_endpoint().port();
        bound.push_back(std::move(a));
      }
      if (inUseElsewhere) continue;
      for (auto& a : bound) into.push_back(std::move(a));
      return true;
    }
  }
};

PingService::PingService(int idleMs, size_t maxClients, size_t maxPerAddress) : impl_(new Impl) {
  impl_->idleMs = idleMs;
  impl_->maxClients = maxClients;
  impl_->maxPerAddress = maxPerAddress;
}

PingService::~PingService() { stop(); }

void PingService::useWebSocket(std::shared_ptr<const OriginList> origins, int wsPort) {
  impl_->pool.ws = std::make_unique<WsEndpoint>(std::move(origins));
  impl_->pool.lines.setOwner("ping service");
  impl_->wsPort = wsPort;
}

bool PingService::start(const std::vector<std::string>& hosts, int port) {
  std::vector<asio::ip::address> addrs;
  for (const auto& h : hosts) {
    std::error_code ec;
    addrs.push_back(asio::ip::make_address(h, ec));
    if (ec) {
      logEvent("ping_listen_failed").kv("address", h).kv("why", "bad address");
      return false;
    }
  }
  if (!impl_->bindAll(addrs, hosts, port, impl_->acceptors)) return false;
  if (impl_->wsPort >= 0 && !impl_->bindAll(addrs, hosts, impl_->wsPort, impl_->wsAcceptors)) return false;
  for (auto& a : impl_->acceptors) {
    ports_.push_back(a->local_endpoint().port());
    impl_->accept(*a, false);
  }
  for (auto& a : impl_->wsAcceptors) {
    wsPorts_.push_back(a->local_endpoint().port());
    impl_->accept(*a, true);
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
