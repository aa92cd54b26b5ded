#pragma once
// A client's outgoing stream, written with plain non-blocking sends.
//
// The game server's thread gathers each client's messages of a tick into one buffer and hands it
// to the client's Outlet. Either the game thread writes it itself (Senders with no threads), or a
// sender thread does, so that the tick only encodes: on loopback a send also carries the
// receiver's share of the TCP work, and a thousand of them are most of a tick. Game state never
// leaves the game thread; only bytes cross.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "server/server_stats.h"

namespace server {

class Outlet {
 public:
  // fd: the client's connected socket. The session owns it until it lets go (adopt).
  explicit Outlet(int fd) : fd_(fd) {}
  ~Outlet();
  Outlet(const Outlet&) = delete;
  Outlet& operator=(const Outlet&) = delete;

  // Game thread: appends bytes to what is to be sent. True if the outlet had nothing waiting to be
  // taken by its writer, so the writer is to be told.
  bool hand(std::vector<uint8_t>& bytes);
  // Bytes handed over and not yet taken by the kernel.
  size_t unsent() const { return unsent_.load(std::memory_order_relaxed); }
  // The errno of a send that failed (0: none); the stream is dead from then on.
  int error() const { return error_.load(std::memory_order_relaxed); }
  // Game thread, when the session ends: the client sees the connection end at once; the outlet
  // closes the socket itself once no writer holds it.
  void close(int adoptedFd);
  bool closed() const { return closed_.load(std::memory_order_acquire); }
  int fd() const { return fd_; }

  // The writer (one thread at a time): sends what it can. True when nothing is left to send, or
  // the stream has ended; false when the socket is full.
  bool writeSome();
  // The writer's own: its socket was full, and it waits for room.
  bool waiting = false;

 private:
  int fd_;
  bool owned_ = false;
  std::mutex m_;
  std::vector<uint8_t> incoming_;  // under m_: handed over, not yet taken
  bool told_ = false;              // under m_: the writer has been told of incoming_
  // the writer's
  std::vector<uint8_t> out_;
  size_t at_ = 0;
  std::atomic<size_t> unsent_{0};
  std::atomic<int> error_{0};
  std::atomic<bool> closed_{false};
};

// The threads that write the outlets, or none (the game thread writes them itself).
class Senders {
 public:
  explicit Senders(int threads);
  ~Senders();
  Senders(const Senders&) = delete;
  Senders& operator=(const Senders&) = delete;

  int threads() const { return int(workers_.size()); }
  // Game thread: o has new bytes (Outlet::hand said so). Written at the next kick.
  void post(const std::shared_ptr<Outlet>& o, uint64_t serial);
  // Game thread: wakes the writers that were posted to. With no threads, does nothing (the game
  // thread writes itself).
  void kick();
  // CPU time (ms) the writers spent on each kick's work: what moved off the game thread.
  double cpuPercentile(double p) const;

 private:
  struct Worker;
  std::vector<std::unique_ptr<Worker>> workers_;
};

}  // namespace server
