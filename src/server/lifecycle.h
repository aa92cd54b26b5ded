#pragma once
// Where the process is in its life, as the admin port reports it: starting (not ready for
// players yet), ready, draining (the games go on, nobody new comes in), stopping. A drain may be
// asked for from any thread (a signal, POST /drain); the main thread carries it out.
#include <atomic>

namespace server {

class Lifecycle {
 public:
  enum class Phase { Starting, Ready, Draining, Stopping };

  Phase phase() const { return phase_.load(); }
  bool ready() const { return phase() == Phase::Ready; }
  void set(Phase p) { phase_.store(p); }

  // True for the first request only.
  bool askDrain() { return !drainAsked_.exchange(true); }
  bool drainAsked() const { return drainAsked_.load(); }

 private:
  std::atomic<Phase> phase_{Phase::Starting};
  std::atomic<bool> drainAsked_{false};
};

inline const char* phaseName(Lifecycle::Phase p) {
  switch (p) {
    case Lifecycle::Phase::Starting: return "starting";
    case Lifecycle::Phase::Ready: return "ready";
    case Lifecycle::Phase::Draining: return "draining";
    case Lifecycle::Phase::Stopping: break;
  }
  return "stopping";
}

}  // namespace server
