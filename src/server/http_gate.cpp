// The gate in front of the web host's workers: connections wait here, on one Asio thread,
// until a whole request has arrived; a small pool of workers then answers it through httplib.
//
//   FdStream     httplib's view of a connection: the bytes the gate read first, then the socket
//   Gate         waiting connections, their deadlines and limits, the workers' queue
#include "server/http_gate.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <asio.hpp>
#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "base/log.h"

namespace server {

namespace {

// Takes over the descriptor: the number may be reused at once after this, so the caller must not
// touch it again.
void closeFd(int fd) {
  ::shutdown(fd, SHUT_RDWR);
  ::close(fd);
}

// Numeric address of the remote end (peer true) or of our own end. On failure it returns "?" and
// leaves port as it was, so the gate counts unreadable peers together under that one key.
std::string addressOf(int fd, bool peer, int* port = nullptr) {
  sockaddr_storage ss{};
  socklen_t len = sizeof ss;
  int r = peer ? ::getpeername(fd, reinterpret_cast<sockaddr*>(&ss), &len)
               : ::getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len);
  if (r != 0) return "?";
  char text[INET6_ADDRSTRLEN] = "?";
  if (ss.ss_family == AF_INET) {
    auto* a = reinterpret_cast<sockaddr_in*>(&ss);
    ::inet_ntop(AF_INET, &a->sin_addr, text, sizeof text);
    if (port) *port = ntohs(a->sin_port);
  } else if (ss.ss_family == AF_INET6) {
    auto* a = reinterpret_cast<sockaddr_in6*>(&ss);
    ::inet_ntop(AF_INET6, &a->sin6_addr, text, sizeof text);
    if (port) *port = ntohs(a->sin6_port);
  }
  return text;
}

// httplib reads the request from here: first what the gate has read already, then the socket,
// each read and write bounded in time.
class FdStream : public httplib::Stream {
 public:
  // buffered is held by reference and consumed from the front. What httplib does not read stays in
  // the caller's string and becomes the start of the connection's next request.
  FdStream(int fd, std::string& buffered, int timeoutMs) : fd_(fd), buffered_(buffered), timeoutMs_(timeoutMs) {}

  bool is_readable() const override { return !buffered_.empty() || wait(POLLIN); }
  bool is_writable() const override { return wait(POLLOUT); }
  ssize_t read(char* ptr, size_t size) override {
    if (!buffered_.empty()) {
      size_t n = std::min(size, buffered_.size());
      std::memcpy(ptr, buffered_.data(), n);
      buffered_.erase(0, n);
      return ssize_t(n);
    }
    if (!wait(POLLIN)) return -1;
    return ::recv(fd_, ptr, size, 0);
  }
  ssize_t write(const char* ptr, size_t size) override {
    if (!wait(POLLOUT)) return -1;
    if (started.size() < 16) started.append(ptr, std::min(size, 16 - started.size()));
    return ::send(fd_, ptr, size, MSG_NOSIGNAL);
  }
  std::string started;  // the first bytes written: the status line
  void get_remote_ip_and_port(std::string& ip, int& port) const override { ip = addressOf(fd_, true, &port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { ip = addressOf(fd_, false, &port); }
  socket_t socket() const override { return fd_; }

 private:
  // A signal restarts the poll with the full timeout. A timeout, an error, or a hang-up reported
  // without the wanted event all count as not ready.
  bool wait(short what) const {
    pollfd p{fd_, what, 0};
    int r;
    do r = ::poll(&p, 1, timeoutMs_);
    while (r < 0 && errno == EINTR);
    return r > 0 && (p.revents & what);
  }

  int fd_;
  std::string& buffered_;
  int timeoutMs_;
};

// A connection held in memory: reads come from `in`, writes go to `out`.
class MemoryStream : public httplib::Stream {
 public:
  explicit MemoryStream(const std::string& in) : in_(in) {}
  bool is_readable() const override { return at_ < in_.size(); }
  bool is_writable() const override { return true; }
  ssize_t read(char* ptr, size_t size) override {
    size_t n = std::min(size, in_.size() - at_);
    std::memcpy(ptr, in_.data() + at_, n);
    at_ += n;
    return ssize_t(n);
  }
  ssize_t write(const char* ptr, size_t size) override {
    out.append(ptr, size);
    return ssize_t(size);
  }
  void get_remote_ip_and_port(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = 40000;
  }
  void get_local_ip_and_port(std::string& ip, int& port) const override {
    ip = "127.0.0.1";
    port = 8480;
  }
  socket_t socket() const override { return INVALID_SOCKET; }
  bool done() const { return at_ >= in_.size(); }
  std::string rest() const { return in_.substr(at_); }
  std::string out;

 private:
  const std::string& in_;
  size_t at_ = 0;
};

}  // namespace

namespace {

// The body length the head ending at `end` declares, counted no further than just past maxBody.
size_t declaredLength(const std::string& b, size_t end, size_t maxBody) {
  size_t length = 0;
  for (size_t p = 0; p < end;) {
    size_t eol = b.find("\r\n", p);
    if (eol == std::string::npos || eol > end) eol = end;
    static const char kName[] = "content-length:";
    const size_t n = sizeof kName - 1;
    if (eol - p > n) {
      bool match = true;
      for (size_t i = 0; i < n && match; ++i) match = char(std::tolower(static_cast<unsigned char>(b[p + i]))) == kName[i];
      if (match) {
        length = 0;
        for (size_t i = p + n; i < eol; ++i)
          if (b[i] >= '0' && b[i] <= '9' && length <= maxBody) length = length * 10 + size_t(b[i] - '0');
      }
    }
    p = eol + 2;
  }
  return length;
}

// What the worker answers without httplib: a body over the limit is refused whole, and a request
// that could not be read leaves the connection's bytes in no known place, so it is closed.
constexpr char kTooLarge[] =
    "HTTP/1.1 413 Payload Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n";

bool bodyTooLarge(const std::string& b, size_t maxBody) {
  const size_t end = b.find("\r\n\r\n");
  return end != std::string::npos && declaredLength(b, end, maxBody) > maxBody;
}

bool unreadable(std::string_view responseStart) {
  for (std::string_view status : {"HTTP/1.1 400", "HTTP/1.1 413", "HTTP/1.1 414", "HTTP/1.1 431"})
    if (responseStart.substr(0, status.size()) == status) return true;
  return false;
}

}  // namespace

size_t wholeRequestLength(const std::string& b, size_t maxBody) {
  size_t end = b.find("\r\n\r\n");
  if (end == std::string::npos) return 0;
  size_t head = end + 4;
  const size_t length = declaredLength(b, end, maxBody);
  if (length > maxBody) return head;
  return b.size() >= head + length ? head + length : 0;
}

// A connection goes round from admit to check, through jobs to work_loop and serveOne, then back
// to admit or to its close. The maps and the refusal log fields belong to the gate's thread and
// need no lock; jobs is shared with the workers and guarded by mu.
struct GuardedHttpServer::Gate {
  // Owns its descriptor until check releases it. Pending handlers hold a shared_ptr to it, so
  // chunk stays valid while a read is writing into it.
  struct Waiting {
    explicit Waiting(asio::io_context& io) : socket(io), timer(io) {}
    asio::ip::tcp::socket socket;
    asio::steady_timer timer;
    std::string buffered, address;
    int served = 0;
    std::array<char, 4096> chunk{};
  };
  struct Job {
    int fd;
    std::string buffered, address;
    int served;
  };

  GuardedHttpServer& owner;
  HttpGateLimits limits;
  asio::io_context io;
  // Keeps io.run() from returning while no connection is waiting; shutdown resets it to let the
  // thread end.
  asio::executor_work_guard<asio::io_context::executor_type> work{io.get_executor()};
  std::thread thread;
  std::map<Waiting*, std::shared_ptr<Waiting>> waiting;  // touched on the gate's thread only
  std::map<std::string, size_t> perAddress;
  std::mutex mu;
  std::condition_variable cv;
  std::deque<Job> jobs;
  bool stopping = false;
  std::vector<std::thread> workers;
  std::atomic<uint64_t> served{0}, refused{0}, timedOut{0};
  // Far enough in the past that the first refusal is logged at once.
  double lastRefusalLog = -1e18;
  uint64_t refusedSinceLog = 0;

  Gate(GuardedHttpServer& o, HttpGateLimits l) : owner(o), limits(l) {
    thread = std::thread([this] { io.run(); });
    for (int i = 0; i < std::max(1, limits.workers); ++i) workers.emplace_back([this] { work_loop(); });
  }

  // The order matters. Workers are joined first, so their last admit calls are posted ahead of the
  // closing handler and are refused there. Only then are the waiting sockets closed and the gate's
  // thread joined. A request being answered is finished first, and a second call returns at once.
  void shutdown() {
    {
      std::lock_guard<std::mutex> lock(mu);
      if (stopping) return;
      stopping = true;
    }
    cv.notify_all();
    for (auto& w : workers) w.join();
    asio::post(io, [this] {
      for (auto& [p, w] : waiting) {
        std::error_code ec;
        w->timer.cancel();
        w->socket.close(ec);
      }
      waiting.clear();
      work.reset();
    });
    thread.join();
    // Jobs no worker picked up still own their descriptors. No lock is needed, as the workers and
    // the gate's thread have ended.
    for (Job& j : jobs) closeFd(j.fd);
    jobs.clear();
  }

  // From httplib's listen thread (a new connection) or a worker (a kept-alive one).
  void admit(int fd, std::string buffered, int servedBefore) {
    // Only posts, so callers never block and the maps stay on one thread. From here the descriptor
    // is the gate's to close.
    asio::post(io, [this, fd, buffered = std::move(buffered), servedBefore]() mutable {
      std::string address = addressOf(fd, true);
      if (stopping || waiting.size() >= limits.maxWaiting || perAddress[address] >= limits.maxWaitingPerAddress) {
        // The lookup above creates a zero entry for an unknown address; it is removed here so
        // refused addresses do not pile up in the map.
        if (perAddress[address] == 0) perAddress.erase(address);
        // counted before the close, so that whoever sees the close also sees the count
        noteRefusal();
        closeFd(fd);
        return;
      }
      // Asio must be told the protocol family when it adopts a descriptor, so it is read from the
      // socket's own address.
      sockaddr_storage ss{};
      socklen_t len = sizeof ss;
      ::getsockname(fd, reinterpret_cast<sockaddr*>(&ss), &len);
      auto w = std::make_shared<Waiting>(io);
      std::error_code ec;
      w->socket.assign(ss.ss_family == AF_INET6 ? asio::ip::tcp::v6() : asio::ip::tcp::v4(), fd, ec);
      if (ec) {
        closeFd(fd);
        return;
      }
      w->buffered = std::move(buffered);
      w->address = address;
      w->served = servedBefore;
      ++perAddress[address];
      waiting[w.get()] = w;
      // An idle kept-alive connection gets the idle limit; a new one, or one whose next request
      // has begun to arrive, gets the request limit. The timer is set once and reads do not extend
      // it, so a request trickling in byte by byte still meets the deadline.
      const int ms = servedBefore > 0 && w->buffered.empty() ? limits.keepAliveIdleMs : limits.requestTimeoutMs;
      w->timer.expires_after(std::chrono::milliseconds(ms));
      w->timer.async_wait([this, w](std::error_code tec) {
        // A timer that has already fired cannot be cancelled and arrives here without an error, so
        // the map decides whether the connection is still at the gate.
        if (tec || !waiting.count(w.get())) return;
        // An idle kept-alive connection running out is normal and is not counted as a timeout.
        if (w->served == 0 || !w->buffered.empty()) ++timedOut;
        drop(*w);
      });
      // Leftover bytes may already hold the whole next request, and the client may send nothing
      // more until it is answered, so they are checked before reading.
      if (!check(w)) read(w);
    });
  }

  // Logs at most once in 10 s, and only when a refusal occurs. Of 50 refusals in a burst the first
  // is logged alone; the other 49 are added to the next refusal after the interval, which reports
  // 50.
  void noteRefusal() {
    ++refused;
    ++refusedSinceLog;
    const double now = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now().time_since_epoch()).count();
    if (now - lastRefusalLog >= 10000) {
      base::logf("web host: refused %llu connection%s in the last 10 s (%zu waiting for their request)",
                 static_cast<unsigned long long>(refusedSinceLog), refusedSinceLog == 1 ? "" : "s", waiting.size());
      lastRefusalLog = now;
      refusedSinceLog = 0;
    }
  }

  void read(const std::shared_ptr<Waiting>& w) {
    w->socket.async_read_some(asio::buffer(w->chunk), [this, w](std::error_code ec, size_t n) {
      if (!waiting.count(w.get())) return;
      if (ec) {
        drop(*w);
        return;
      }
      w->buffered.append(w->chunk.data(), n);
      if (!check(w)) read(w);
    });
  }

  // True once the connection has left the gate: to a worker, or closed for an oversize head.
  bool check(const std::shared_ptr<Waiting>& w) {
    if (w->buffered.empty()) return false;
    if (wholeRequestLength(w->buffered, limits.maxBodyBytes) == 0) {
      if (w->buffered.size() <= limits.maxHeadBytes) return false;
      drop(*w);
      return true;
    }
    std::error_code ec;
    w->timer.cancel();
    // release gives the descriptor back without closing it, so the worker can go on using it.
    int fd = w->socket.release(ec);
    Job job{fd, std::move(w->buffered), w->address, w->served};
    forget(*w);
    if (ec) return true;
    {
      std::lock_guard<std::mutex> lock(mu);
      jobs.push_back(std::move(job));
    }
    cv.notify_one();
    return true;
  }

  // Callers hold their own shared_ptr, so w outlives its removal from the map.
  void forget(Waiting& w) {
    auto it = perAddress.find(w.address);
    if (it != perAddress.end() && --it->second == 0) perAddress.erase(it);
    waiting.erase(&w);
  }

  void drop(Waiting& w) {
    std::error_code ec;
    w.timer.cancel();
    w.socket.shutdown(asio::ip::tcp::socket::shutdown_both, ec);
    w.socket.close(ec);
    forget(w);
  }

  void work_loop() {
    for (;;) {
      Job job;
      {
        std::unique_lock<std::mutex> lock(mu);
        cv.wait(lock, [this] { return stopping || !jobs.empty(); });
        // Checked before the queue, so jobs left at shutdown are not started.
        if (stopping) return;
        job = std::move(jobs.front());
        jobs.pop_front();
      }
      // With a limit of 5, the job with served 4 is the fifth request and the last.
      const bool last = job.served + 1 >= limits.keepAliveMaxRequests;
      bool again = owner.serveOne(job.fd, job.buffered, last);
      ++served;
      if (again && !last) admit(job.fd, std::move(job.buffered), job.served + 1);
      else closeFd(job.fd);
    }
  }
};

namespace {

// httplib hands every accepted socket to its task queue; ours passes it straight on to the gate
// from the listen thread, so no worker ever waits for a request.
class StraightThrough : public httplib::TaskQueue {
 public:
  void enqueue(std::function<void()> fn) override { fn(); }
  void shutdown() override {}
};

}  // namespace

GuardedHttpServer::GuardedHttpServer(HttpGateLimits limits) : gate_(std::make_unique<Gate>(*this, limits)) {
  new_task_queue = [] { return new StraightThrough; };
  const int ms = limits.ioTimeoutMs;
  set_read_timeout(ms / 1000, (ms % 1000) * 1000);
  set_write_timeout(ms / 1000, (ms % 1000) * 1000);
  set_keep_alive_max_count(size_t(std::max(1, limits.keepAliveMaxRequests)));
  set_keep_alive_timeout(std::max(1, limits.keepAliveIdleMs / 1000));
  set_payload_max_length(limits.maxBodyBytes);
  // Address reuse only: httplib's default also sets SO_REUSEPORT, which lets a second process
  // bind the same port and quietly take half the connections. The listening socket is kept so that its queue can be widened after binding.
  set_socket_options([this](socket_t sock) {
    const int on = 1;
    ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    listenFd_ = sock;
  });
}

void GuardedHttpServer::widenListenQueue(int backlog) {
  if (listenFd_ >= 0 && ::listen(listenFd_, backlog) != 0) base::logf("web host: cannot widen the listen queue: %s", std::strerror(errno));
}

GuardedHttpServer::~GuardedHttpServer() { stopServing(); }

int GuardedHttpServer::serve(const std::string& address, int port) {
  int bound = port;
  if (port == 0) {
    bound = bind_to_any_port(address);
    if (bound <= 0) return -1;
  } else if (!bind_to_port(address, port)) {
    return -1;
  }
  widenListenQueue();
  served_ = false;
  serving_ = std::thread([this] {
    listen_after_bind();
    served_ = true;
  });
  return bound;
}

void GuardedHttpServer::stopServing() {
  if (serving_.joinable()) {
    while (!is_running() && !served_) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    stop();
    serving_.join();
  }
  shutdownGate();
}

// Gate itself is kept, so counts() still works afterwards.
void GuardedHttpServer::shutdownGate() {
  if (gate_) gate_->shutdown();
}

HttpGateCounts GuardedHttpServer::counts() const {
  HttpGateCounts c;
  c.served = gate_->served;
  c.refused = gate_->refused;
  c.timedOut = gate_->timedOut;
  return c;
}

// Returns before anything is answered; despite the name, the socket is closed later by the gate or
// a worker.
bool GuardedHttpServer::process_and_close_socket(socket_t sock) {
  gate_->admit(sock, {}, 0);
  return true;
}

std::string GuardedHttpServer::answer(const std::string& requests) {
  MemoryStream stream(requests);
  for (int i = 0; i < gate_->limits.keepAliveMaxRequests && !stream.done(); ++i) {
    if (bodyTooLarge(stream.rest(), gate_->limits.maxBodyBytes)) {
      stream.write(kTooLarge, sizeof kTooLarge - 1);
      break;
    }
    bool closed = false;
    bool last = i + 1 == gate_->limits.keepAliveMaxRequests;
    const size_t before = stream.out.size();
    if (!process_request(stream, last, closed, nullptr) || closed || unreadable(std::string_view(stream.out).substr(before))) break;
  }
  return stream.out;
}

bool GuardedHttpServer::serveOne(int fd, std::string& buffered, bool last) {
  FdStream stream(fd, buffered, gate_->limits.ioTimeoutMs);
  if (bodyTooLarge(buffered, gate_->limits.maxBodyBytes)) {
    stream.write(kTooLarge, sizeof kTooLarge - 1);
    return false;
  }
  bool closed = false;
  bool ok = process_request(stream, last, closed, nullptr);
  return ok && !closed && !unreadable(stream.started);
}

}  // namespace server
