#include "server/outlet.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <ctime>

namespace server {

namespace {
double threadCpuMs() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return double(ts.tv_sec) * 1000 + double(ts.tv_nsec) / 1e6;
}
}  // namespace

Outlet::~Outlet() {
  if (owned_ && fd_ >= 0) ::close(fd_);
}

bool Outlet::hand(std::vector<uint8_t>& bytes) {
  unsent_.fetch_add(bytes.size(), std::memory_order_relaxed);
  std::lock_guard<std::mutex> lock(m_);
  // the buffers change hands rather than being copied, and keep their room for the next tick
  if (incoming_.empty()) incoming_.swap(bytes);
  else incoming_.insert(incoming_.end(), bytes.begin(), bytes.end());
  bytes.clear();
  const bool tell = !told_;
  told_ = true;
  return tell;
}

void Outlet::close(int adoptedFd) {
  if (closed_.exchange(true, std::memory_order_acq_rel)) return;
  if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);  // the client sees the end now, whoever still holds us
  if (adoptedFd >= 0 && adoptedFd == fd_) owned_ = true;
}

bool Outlet::writeSome() {
  {
    std::lock_guard<std::mutex> lock(m_);
    told_ = false;
    if (!incoming_.empty()) {
      if (at_ == out_.size()) {
        out_.clear();
        at_ = 0;
        out_.swap(incoming_);
      } else {
        out_.insert(out_.end(), incoming_.begin(), incoming_.end());
        incoming_.clear();
      }
    }
  }
  if (closed() || error()) {
    unsent_.fetch_sub(out_.size() - at_, std::memory_order_relaxed);
    out_.clear();
    at_ = 0;
    return true;
  }
  while (at_ < out_.size()) {
    const ssize_t n = ::send(fd_, out_.data() + at_, out_.size() - at_, MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n > 0) {
      at_ += size_t(n);
      unsent_.fetch_sub(size_t(n), std::memory_order_relaxed);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
    error_.store(n < 0 ? errno : EPIPE, std::memory_order_relaxed);
    unsent_.fetch_sub(out_.size() - at_, std::memory_order_relaxed);
    out_.clear();
    at_ = 0;
    return true;
  }
  out_.clear();
  at_ = 0;
  return true;
}

struct Senders::Worker {
  std::thread thread;
  int wake = -1;
  std::atomic<bool> stop{false};
  std::mutex m;
  std::vector<std::shared_ptr<Outlet>> posted;    // under m: handed over at the last kick
  std::atomic<bool> urgent{false};                // posted holds something
  std::vector<std::shared_ptr<Outlet>> gathered;  // the game thread's, until its kick
  mutable std::mutex timesM;
  TickTimes cpu;

  void run() {
    std::vector<std::shared_ptr<Outlet>> work, blocked, still, extra;
    std::vector<pollfd> fds;
    while (!stop.load(std::memory_order_acquire)) {
      // the wake-up, and the sockets that were full: written as soon as they have room
      fds.assign(1, pollfd{wake, POLLIN, 0});
      for (const auto& o : blocked) fds.push_back(pollfd{o->fd(), POLLOUT, 0});
      if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) break;
      const double began = threadCpuMs();
      bool kicked = false;
      if (fds[0].revents & POLLIN) {
        uint64_t count = 0;
        if (::read(wake, &count, sizeof count) < 0) { /* spurious: nothing to take */ }
        std::lock_guard<std::mutex> lock(m);
        work.swap(posted);
        urgent.store(false, std::memory_order_relaxed);
        kicked = !work.empty();
      }
      for (size_t i = 0; i < blocked.size(); ++i) {
        auto& o = blocked[i];
        if ((fds[i + 1].revents == 0 && !o->closed()) || !o->writeSome()) still.push_back(std::move(o));
        else o->waiting = false;
      }
      blocked.swap(still);
      still.clear();
      auto write = [&](std::shared_ptr<Outlet>& o) {
        // a full socket is already waited on, and its new bytes go with the rest
        if (o->waiting) return;
        if (!o->writeSome()) {
          o->waiting = true;
          blocked.push_back(std::move(o));
        }
      };
      for (size_t i = 0; i < work.size(); ++i) {
        write(work[i]);
        // what is handed over meanwhile (an answer to a ping) does not wait for the rest of a tick
        if (i % 32 == 31 && urgent.load(std::memory_order_acquire)) {
          {
            std::lock_guard<std::mutex> lock(m);
            extra.swap(posted);
            urgent.store(false, std::memory_order_relaxed);
          }
          for (auto& o : extra) write(o);
          extra.clear();
        }
      }
      work.clear();
      if (kicked) {
        std::lock_guard<std::mutex> lock(timesM);
        cpu.add(threadCpuMs() - began);
      }
    }
  }
};

Senders::Senders(int threads) {
  for (int i = 0; i < threads; ++i) {
    auto w = std::make_unique<Worker>();
    w->wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (w->wake < 0) break;  // no writer threads: the game thread writes itself
    Worker* raw = w.get();
    w->thread = std::thread([raw] { raw->run(); });
    workers_.push_back(std::move(w));
  }
}

Senders::~Senders() {
  for (auto& w : workers_) {
    w->stop.store(true, std::memory_order_release);
    const uint64_t one = 1;
    if (::write(w->wake, &one, sizeof one) < 0) { /* the thread is woken by the stop flag's next look */ }
  }
  for (auto& w : workers_) {
    if (w->thread.joinable()) w->thread.join();
    ::close(w->wake);
  }
}

void Senders::post(const std::shared_ptr<Outlet>& o, uint64_t serial) {
  if (workers_.empty()) return;
  workers_[serial % workers_.size()]->gathered.push_back(o);
}

void Senders::kick() {
  for (auto& w : workers_) {
    if (w->gathered.empty()) continue;
    bool wasEmpty;
    {
      std::lock_guard<std::mutex> lock(w->m);
      wasEmpty = w->posted.empty();
      if (wasEmpty) w->posted.swap(w->gathered);
      else w->posted.insert(w->posted.end(), w->gathered.begin(), w->gathered.end());
      w->urgent.store(true, std::memory_order_release);
    }
    w->gathered.clear();
    const uint64_t one = 1;
    if (wasEmpty && ::write(w->wake, &one, sizeof one) < 0) { /* already pending: the count just grows */ }
  }
}

double Senders::cpuPercentile(double p) const {
  double worst = 0;
  for (const auto& w : workers_) {
    std::lock_guard<std::mutex> lock(w->timesM);
    worst = std::max(worst, w->cpu.percentile(p));
  }
  return worst;
}

}  // namespace server
