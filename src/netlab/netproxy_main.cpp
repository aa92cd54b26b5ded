// wrendal-netproxy: a bad link between the game and its servers, on one machine. Each route
// listens on an address and port and forwards every connection to a target, late by the link's
// delay and jitter, in order, with losses as stalls of the stream. A control port (one command a
// line) changes the link or cuts it; SIGUSR1 stalls it and SIGUSR2 heals it.
//
//   Pipe        one forwarded connection: two directions, each a queue of chunks with due times
//   Route       a listening port and its target
//   Proxy       the routes, the link's shape and cut, the control port
#include <asio.hpp>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <deque>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "base/log.h"
#include "netlab/link_shape.h"

namespace {

using asio::ip::tcp;
using Clock = std::chrono::steady_clock;

// Steady time, so that setting the wall clock cannot shift due times; only differences between two
// calls mean anything.
double nowMs() {
  return std::chrono::duration<double, std::milli>(Clock::now().time_since_epoch()).count();
}

// A reader that is this far ahead of its writer waits, as a full TCP window would make it.
constexpr size_t kMostQueued = 4 << 20;
// The most one read takes. Jitter and loss are drawn once per read, so a 100 KiB burst makes at
// least 7 chunks, each with its own chance of a stall.
constexpr size_t kChunk = 16 * 1024;

class Proxy;

struct Chunk {
  double due = 0;
  std::vector<char> bytes;
  bool eof = false;  // the sender closed its side: pass that on once the bytes ahead are through
};

// Each direction runs its own loop: read takes bytes and stamps them with a due time, pump writes
// the head of the queue once it is due, and each sets the other going again. Pending handlers hold
// a shared pointer, so a closed pipe lives until they have run, and they do no more work once
// open_ is false.
class Pipe : public std::enable_shared_from_this<Pipe> {
 public:
  Pipe(Proxy& proxy, tcp::socket client, uint64_t seed);
  void start(const tcp::endpoint& target);
  void resume();  // after a stall
  void close(bool reset);
  bool open() const { return open_; }
  // Counted when a chunk has been written to the other side, so bytes still queued are missing
  // from stats.
  uint64_t bytes[2] = {0, 0};  // 0: client to server, 1: server to client
  int stalls() const { return lines_[0].stalls() + lines_[1].stalls(); }

 private:
  tcp::socket& from(int dir) { return dir == 0 ? client_ : server_; }
  tcp::socket& to(int dir) { return dir == 0 ? server_ : client_; }
  void read(int dir);
  void pump(int dir);

  Proxy& proxy_;
  tcp::socket client_, server_;
  netlab::DelayLine lines_[2];
  std::deque<Chunk> queue_[2];
  // Payload held in queue_, including the chunk being written; it drops when that write has
  // finished.
  size_t queued_[2] = {0, 0};
  // At most one read and one write per direction are under way; writing_ also covers a wait on
  // timer_. eofSent_ means the direction's end of stream has been passed on.
  bool reading_[2] = {false, false}, writing_[2] = {false, false}, eofSent_[2] = {false, false};
  asio::steady_timer timer_[2];
  std::array<char, kChunk> buf_[2];
  bool connected_ = false, open_ = true;
};

struct Route {
  tcp::endpoint listen, target;
  // Null before the first successful listen and while a refuse cut keeps the port closed; heal
  // reopens the routes that have none.
  std::unique_ptr<tcp::acceptor> acceptor;
};

// All handlers run on the one thread inside io.run(), so the state shared by pipes, routes and
// control sessions needs no lock. Pipes read shape and cut from here whenever they need them, so a
// change reaches open connections without being passed on to each.
class Proxy {
 public:
  explicit Proxy(asio::io_context& io, uint64_t seed) : io_(io), seed_(seed) {}
  asio::io_context& io() { return io_; }
  netlab::LinkShape shape;
  netlab::Cut cut = netlab::Cut::None;
  // Pending accepts keep references to these elements, so the vector must not be resized or
  // reassigned once listen has been called.
  std::vector<Route> routes;

  bool listen(Route& r) {
    asio::error_code ec;
    auto a = std::make_unique<tcp::acceptor>(io_);
    a->open(r.listen.protocol(), ec);
    if (!ec) a->set_option(tcp::acceptor::reuse_address(true), ec);
    if (!ec) a->bind(r.listen, ec);
    if (!ec) a->listen(asio::socket_base::max_listen_connections, ec);
    if (ec) {
      base::logf("cannot listen on %s:%d: %s", r.listen.address().to_string().c_str(), r.listen.port(),
                 ec.message().c_str());
      return false;
    }
    r.listen = a->local_endpoint();  // port 0 becomes the bound one, which a heal must get again
    // Stored after every step has succeeded: a failed attempt leaves the route without an
    // acceptor, and the next heal tries again.
    r.acceptor = std::move(a);
    accept(r);
    return true;
  }

  void accept(Route& r) {
    tcp::acceptor* a = r.acceptor.get();
    a->async_accept([this, &r, a](const asio::error_code& ec, tcp::socket s) {
      if (ec) {
        if (ec != asio::error::operation_aborted) base::logf("accept: %s", ec.message().c_str());
        if (ec == asio::error::operation_aborted || !a->is_open()) return;
      } else {
        took(r, std::move(s));
      }
      // The pointers are compared first because a refuse cut can destroy the acceptor while a
      // finished accept still waits for its handler. After a heal the route has a new acceptor
      // with an accept loop of its own, and this loop ends.
      if (r.acceptor.get() == a && a->is_open()) accept(r);
    });
  }

  void took(Route& r, tcp::socket s) {
    asio::error_code ec;
    s.set_option(tcp::no_delay(true), ec);
    if (cut == netlab::Cut::Reset || cut == netlab::Cut::Refuse) {
      s.set_option(asio::socket_base::linger(true, 0), ec);
      s.close(ec);
      return;
    }
    if (cut == netlab::Cut::Close) {
      s.shutdown(tcp::socket::shutdown_both, ec);
      s.close(ec);
      return;
    }
    // seed_ goes up with each pipe, so the same starting seed and the same order of connections
    // give the same random sequences.
    auto p = std::make_shared<Pipe>(*this, std::move(s), seed_++);
    pipes_.insert(p);
    ++connections_;
    p->start(r.target);  // a stalled link takes the connection and then says nothing
  }

  // Moves the pipe's counts into the closed totals, so that the sums in stats do not fall when a
  // connection ends.
  void forget(const std::shared_ptr<Pipe>& p) {
    for (int d = 0; d < 2; ++d) closedBytes_[d] += p->bytes[d];
    closedStalls_ += p->stalls();
    pipes_.erase(p);
  }

  void cutLink(netlab::Cut c) {
    cut = c;
    // A stall closes nothing: read and pump test cut themselves and stop until heal resumes them.
    if (c == netlab::Cut::Stall) return;
    // close erases the pipe from pipes_ through forget, which would break a loop over the set
    // itself, so this one runs over a copy.
    auto all = pipes_;
    for (auto& p : all) p->close(c != netlab::Cut::Close);
    if (c == netlab::Cut::Refuse)
      for (auto& r : routes) {
        asio::error_code ec;
        if (r.acceptor) r.acceptor->close(ec);
        r.acceptor.reset();
      }
  }

  void heal() {
    const bool wasStalled = cut == netlab::Cut::Stall;
    // Cleared before the pipes resume, since read and pump return at once while cut is Stall.
    cut = netlab::Cut::None;
    for (auto& r : routes)
      if (!r.acceptor) listen(r);
    if (wasStalled) {
      // A copy again: resume can pump an end of stream that is due, which may close the pipe and
      // erase it from pipes_.
      auto all = pipes_;
      for (auto& p : all) p->resume();
    }
  }

  std::string stats() const {
    uint64_t b[2] = {closedBytes_[0], closedBytes_[1]};
    int stalls = closedStalls_;
    for (auto& p : pipes_) {
      for (int d = 0; d < 2; ++d) b[d] += p->bytes[d];
      stalls += p->stalls();
    }
    char line[256];
    std::snprintf(line, sizeof line, "ok open=%zu connections=%d up=%llu down=%llu stalls=%d cut=%s delay=%g jitter=%g loss=%g",
                  pipes_.size(), connections_, (unsigned long long)b[0], (unsigned long long)b[1], stalls,
                  netlab::cutName(cut), shape.delayMs, shape.jitterMs, shape.lossPct);
    return line;
  }

  std::string run(const std::string& line) {
    std::string why;
    auto c = netlab::parseCommand(line, why);
    if (!c) return "error " + why;
    switch (c->kind) {
      case netlab::Command::Kind::CutLink:
        base::logf("link cut: %s", netlab::cutName(c->cut));
        cutLink(c->cut);
        return "ok cut " + std::string(netlab::cutName(c->cut));
      case netlab::Command::Kind::Heal:
        base::logf("link healed");
        heal();
        return "ok healed";
      case netlab::Command::Kind::Set:
        // Chunks already queued keep their due times. New values count from the next read, and
        // DelayLine still keeps the order: if the delay drops to 0 while a chunk is due in 400 ms,
        // one read now also waits 400 ms.
        if (c->delayMs) shape.delayMs = *c->delayMs;
        if (c->jitterMs) shape.jitterMs = *c->jitterMs;
        if (c->lossPct) shape.lossPct = *c->lossPct;
        base::logf("link: delay %g ms, jitter %g ms, loss %g %%", shape.delayMs, shape.jitterMs, shape.lossPct);
        return "ok";
      case netlab::Command::Kind::Stats: return stats();
    }
    return "error";
  }

 private:
  asio::io_context& io_;
  uint64_t seed_;
  std::set<std::shared_ptr<Pipe>> pipes_;
  int connections_ = 0;
  uint64_t closedBytes_[2] = {0, 0};
  int closedStalls_ = 0;
};

// Each direction gets a seed that no other pipe of this run shares: seed 1 gives 3 and 4, seed 2
// gives 5 and 6. With two lines, a stall one way does not hold back the other.
Pipe::Pipe(Proxy& proxy, tcp::socket client, uint64_t seed)
    : proxy_(proxy),
      client_(std::move(client)),
      server_(proxy.io()),
      lines_{netlab::DelayLine(seed * 2 + 1), netlab::DelayLine(seed * 2 + 2)},
      timer_{asio::steady_timer(proxy.io()), asio::steady_timer(proxy.io())} {}

void Pipe::start(const tcp::endpoint& target) {
  auto self = shared_from_this();
  server_.async_connect(target, [this, self, target](const asio::error_code& ec) {
    // A cut may have closed the pipe while the connect was pending.
    if (!open_) return;
    if (ec) {
      base::logf("cannot reach %s:%d: %s", target.address().to_string().c_str(), target.port(), ec.message().c_str());
      close(true);
      return;
    }
    asio::error_code ignored;
    server_.set_option(tcp::no_delay(true), ignored);
    // If the link is stalled now, the resume below does nothing and heal calls it later. If heal
    // came before the connect finished, it found connected_ false, and this call starts the
    // traffic.
    connected_ = true;
    resume();
  });
}

void Pipe::resume() {
  if (!open_ || !connected_ || proxy_.cut == netlab::Cut::Stall) return;
  for (int d = 0; d < 2; ++d) {
    read(d);
    pump(d);
  }
}

void Pipe::read(int dir) {
  // The limit is tested before a read, so the queue can pass 4 MiB by one chunk of at most 16 KiB.
  // The write handler in pump calls read again after each chunk, which restarts a reader that was
  // held back.
  if (!open_ || reading_[dir] || eofSent_[dir] || queued_[dir] > kMostQueued || proxy_.cut == netlab::Cut::Stall)
    return;
  // Nothing may follow an end of stream. While it waits in the queue this loop blocks further
  // reads; once it is passed on, eofSent_ does.
  for (const Chunk& c : queue_[dir])
    if (c.eof) return;
  reading_[dir] = true;
  auto self = shared_from_this();
  from(dir).async_read_some(asio::buffer(buf_[dir]), [this, self, dir](const asio::error_code& ec, size_t n) {
    reading_[dir] = false;
    if (!open_) return;
    Chunk c;
    // An end of stream gets a due time too, so it cannot overtake the bytes ahead of it. A read
    // pending when a stall began can still finish here; its chunk stays queued and, if overdue by
    // then, goes out at once on heal.
    c.due = lines_[dir].dueAt(nowMs(), proxy_.shape);
    if (ec == asio::error::eof) {
      c.eof = true;
    } else if (ec) {
      // a reset or a failure of one side resets the other: the peer learns what happened
      close(true);
      return;
    } else {
      // Copied out because the next read uses the same buffer.
      c.bytes.assign(buf_[dir].data(), buf_[dir].data() + n);
      queued_[dir] += n;
    }
    queue_[dir].push_back(std::move(c));
    pump(dir);
    read(dir);
  });
}

void Pipe::pump(int dir) {
  if (!open_ || writing_[dir] || queue_[dir].empty() || proxy_.cut == netlab::Cut::Stall) return;
  Chunk& head = queue_[dir].front();
  const double wait = head.due - nowMs();
  auto self = shared_from_this();
  if (wait > 0) {
    // Rounded up past the due time, 2.5 ms becoming 2501 us, so that pump does not wake just
    // before it and have to wait again.
    timer_[dir].expires_after(std::chrono::microseconds(int64_t(wait * 1000) + 1));
    writing_[dir] = true;  // the timer stands for the next write
    timer_[dir].async_wait([this, self, dir](const asio::error_code& ec) {
      writing_[dir] = false;
      if (!ec) pump(dir);
    });
    return;
  }
  if (head.eof) {
    asio::error_code ignored;
    // A half-close: the other direction goes on until its own end of stream, and the pipe closes
    // once both have been passed on.
    to(dir).shutdown(tcp::socket::shutdown_send, ignored);
    eofSent_[dir] = true;
    queue_[dir].pop_front();
    if (eofSent_[0] && eofSent_[1]) close(false);
    return;
  }
  writing_[dir] = true;
  // The buffer points into the queue's front chunk. It stays in place during the write, because
  // appending to a deque does not move its elements and writing_ keeps pump from removing the
  // front.
  asio::async_write(to(dir), asio::buffer(head.bytes), [this, self, dir](const asio::error_code& ec, size_t n) {
    writing_[dir] = false;
    if (!open_) return;
    if (ec) {
      close(true);
      return;
    }
    bytes[dir] += n;
    queued_[dir] -= queue_[dir].front().bytes.size();
    queue_[dir].pop_front();
    pump(dir);
    read(dir);
  });
}

// The first call does the work and later ones return. open_ is cleared before the sockets and
// timers are cancelled, so the aborted handlers find the pipe closed. forget drops the proxy's
// reference, so callers must hold one of their own, as the handlers' self and the copied sets do.
void Pipe::close(bool reset) {
  if (!open_) return;
  open_ = false;
  asio::error_code ignored;
  for (tcp::socket* s : {&client_, &server_}) {
    if (!s->is_open()) continue;
    // Linger with a zero timeout makes close send a reset and discard unsent data; without it the
    // peers see an orderly end.
    if (reset)
      s->set_option(asio::socket_base::linger(true, 0), ignored);
    else
      s->shutdown(tcp::socket::shutdown_both, ignored);
    s->close(ignored);
  }
  for (auto& t : timer_) t.cancel();
  proxy_.forget(shared_from_this());
}

// The control port: a line in, a line out. Lines are capped, so a peer that never sends a line
// break cannot make the proxy hold its bytes without end.
class ControlSession : public std::enable_shared_from_this<ControlSession> {
 public:
  ControlSession(Proxy& p, tcp::socket s) : proxy_(p), s_(std::move(s)) {}
  void read() {
    auto self = shared_from_this();
    asio::async_read_until(s_, in_, '\n', [this, self](const asio::error_code& ec, size_t n) {
      if (ec) return;  // too long (the buffer's cap) or gone: the session ends
      // n ends at the line break, but the buffer may already hold later lines. Only n bytes are
      // consumed, and the next read finds the rest.
      std::string line(asio::buffers_begin(in_.data()), asio::buffers_begin(in_.data()) + n);
      in_.consume(n);
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      // Shared with the handler because the text must outlive the asynchronous write. The next
      // line is read after this reply is written, so replies keep the order of the commands.
      auto reply = std::make_shared<std::string>(proxy_.run(line) + "\n");
      asio::async_write(s_, asio::buffer(*reply), [this, self, reply](const asio::error_code& ec2, size_t) {
        if (!ec2) read();
      });
    });
  }

 private:
  Proxy& proxy_;
  tcp::socket s_;
  asio::streambuf in_{1024};
};

// Takes the next connection whether or not this one succeeded, so several sessions can be open at
// once. Both references must outlive io.run(), as main's locals do.
void acceptControl(Proxy& p, tcp::acceptor& a) {
  a.async_accept([&p, &a](const asio::error_code& ec, tcp::socket s) {
    if (!ec) std::make_shared<ControlSession>(p, std::move(s))->read();
    if (ec != asio::error::operation_aborted) acceptControl(p, a);
  });
}

// Splits at the last colon so that IPv6 text keeps its own: "::1:8080" gives ::1 and port 8080.
// The address must be numeric, since no name is looked up.
std::optional<tcp::endpoint> parseEndpoint(const std::string& text) {
  const size_t colon = text.rfind(':');
  if (colon == std::string::npos) return std::nullopt;
  asio::error_code ec;
  auto addr = asio::ip::make_address(text.substr(0, colon), ec);
  char* end = nullptr;
  const std::string port = text.substr(colon + 1);
  const long p = std::strtol(port.c_str(), &end, 10);
  // An empty port needs its own test, because strtol then stops at the terminator and returns 0,
  // which looks like a valid port.
  if (ec || port.empty() || *end || p < 0 || p > 65535) return std::nullopt;
  return tcp::endpoint(addr, uint16_t(p));
}

const char* kUsage =
    "usage: wrendal-netproxy --route LISTEN_ADDR:PORT=TARGET_ADDR:PORT [--route ...]\n"
    "                        [--delay MS] [--jitter MS] [--loss PCT] [--control ADDR:PORT]\n"
    "                        [--seed N] [--log FILE]\n"
    "Forwards each route's connections to its target, each chunk late by DELAY +- JITTER ms in\n"
    "each direction and in order; with chance PCT a chunk is lost and holds the stream back\n"
    "200 ms + 2 x DELAY. Port 0 listens on any free port; the bound ports are printed.\n"
    "Control port, one command a line: cut stall|reset|close|refuse, heal,\n"
    "set delay|jitter|loss N, stats. SIGUSR1 stalls the link, SIGUSR2 heals it.\n";

}  // namespace

int main(int argc, char** argv) {
  asio::io_context io;
  uint64_t seed = 1;
  netlab::LinkShape shape;
  std::vector<Route> routes;
  std::string control = "127.0.0.1:0", log;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    if (a == "--help" || a == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    if (i + 1 >= argc) {
      std::fprintf(stderr, "wrendal-netproxy: %s wants a value\n%s", a.c_str(), kUsage);
      return 2;
    }
    const std::string v = argv[++i];
    std::string why;
    if (a == "--route") {
      const size_t eq = v.find('=');
      auto l = parseEndpoint(v.substr(0, eq)), t = eq == std::string::npos ? std::nullopt : parseEndpoint(v.substr(eq + 1));
      // Port 0 is allowed for listening, where the system picks one, but a target needs a real
      // port.
      if (!l || !t || t->port() == 0) {
        std::fprintf(stderr, "wrendal-netproxy: bad route %s (want A:P=A:P)\n", v.c_str());
        return 2;
      }
      routes.push_back(Route{*l, *t, nullptr});
    } else if (a == "--delay" || a == "--jitter" || a == "--loss") {
      // Rewritten as a control command, "--delay 50" becoming "set delay 50", so that the options
      // obey the same limits as the control port.
      auto c = netlab::parseCommand("set " + a.substr(2) + " " + v, why);
      if (!c) {
        std::fprintf(stderr, "wrendal-netproxy: %s\n", why.c_str());
        return 2;
      }
      if (c->delayMs) shape.delayMs = *c->delayMs;
      if (c->jitterMs) shape.jitterMs = *c->jitterMs;
      if (c->lossPct) shape.lossPct = *c->lossPct;
    } else if (a == "--control") {
      control = v;
    } else if (a == "--seed") {
      seed = std::strtoull(v.c_str(), nullptr, 10);
    } else if (a == "--log") {
      log = v;
    } else {
      std::fprintf(stderr, "wrendal-netproxy: unknown option %s\n%s", a.c_str(), kUsage);
      return 2;
    }
  }
  if (routes.empty()) {
    std::fputs(kUsage, stderr);
    return 2;
  }
  base::setLogFile(log);
  Proxy proxy(io, seed);
  proxy.shape = shape;
  // Moved into place before listen, because the pending accepts refer to the routes inside the
  // proxy.
  proxy.routes = std::move(routes);
  for (Route& r : proxy.routes) {
    if (!proxy.listen(r)) return 1;
    std::printf("proxy: %s:%d -> %s:%d\n", r.listen.address().to_string().c_str(), r.listen.port(),
                r.target.address().to_string().c_str(), r.target.port());
  }
  auto cep = parseEndpoint(control);
  if (!cep) {
    std::fprintf(stderr, "wrendal-netproxy: bad control address %s\n", control.c_str());
    return 2;
  }
  tcp::acceptor ctl(io);
  asio::error_code ec;
  ctl.open(cep->protocol(), ec);
  if (!ec) ctl.set_option(tcp::acceptor::reuse_address(true), ec);
  if (!ec) ctl.bind(*cep, ec);
  if (!ec) ctl.listen(8, ec);
  if (ec) {
    std::fprintf(stderr, "wrendal-netproxy: cannot listen on %s: %s\n", control.c_str(), ec.message().c_str());
    return 1;
  }
  std::printf("control: %s:%d\n", ctl.local_endpoint().address().to_string().c_str(), ctl.local_endpoint().port());
  // Into a pipe, stdout is held back in a buffer; without the flush, a program waiting to read the
  // bound ports would get nothing while the loop runs.
  std::fflush(stdout);
  base::logf("link: delay %g ms, jitter %g ms, loss %g %%", shape.delayMs, shape.jitterMs, shape.lossPct);
  acceptControl(proxy, ctl);

  asio::signal_set stop(io, SIGTERM, SIGINT);
  stop.async_wait([&io](const asio::error_code&, int) { io.stop(); });
  asio::signal_set cuts(io, SIGUSR1, SIGUSR2);
  // One async_wait delivers one signal, so the handler arms the next. It runs in the io loop, not
  // in signal context, and can therefore change the proxy just as a control command does.
  std::function<void()> waitCut = [&] {
    cuts.async_wait([&](const asio::error_code& e, int sig) {
      if (e) return;
      base::logf("%s", proxy.run(sig == SIGUSR1 ? "cut stall" : "heal").c_str());
      waitCut();
    });
  };
  waitCut();
  io.run();
  return 0;
}
