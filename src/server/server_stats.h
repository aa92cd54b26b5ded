#pragma once
// What a game server tells its operator about itself: counters kept on the server's thread, the
// recent tick times, and the rates a reporter derives from two readings.
#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "server/metrics.h"

namespace server {

// The durations of the latest ticks (about 16 s of them), for percentiles.
class TickTimes {
 public:
  void add(double ms);
  // The p-th percentile (0..100) of the ticks held; 0 when there are none.
  double percentile(double p) const;
  size_t count() const { return n_; }

 private:
  static constexpr size_t kHeld = 1024;
  std::array<double, kHeld> ms_{};
  size_t next_ = 0, n_ = 0;
};

// One reading of a game server.
struct GameServerStats {
  int players = 0;      // logged in (playing, or dead and still connected)
  int connections = 0;  // every open connection, handshaking ones too
  int capacity = 0;     // players beyond this are not admitted
  int bots = 0;         // computer snakes in the arena
  uint64_t refused = 0; // connections closed at once since the start
  uint64_t bytesIn = 0, bytesOut = 0;  // since the start
  double tickP50Ms = 0, tickP99Ms = 0;
  double uptimeMs = 0;
};

// What a game server's thread publishes as it runs, for the admin port to read without waiting
// for that thread: a stuck game thread still gets scraped, and shows as stuck.
struct LiveFigures {
  std::atomic<int> players{0}, connections{0}, bots{0}, capacity{0};
  std::atomic<uint64_t> bytesIn{0}, bytesOut{0};
  std::atomic<double> lastTickMs{-1};  // on the steady clock (steadyMs()) when the last tick ended
  DurationHistogram tickSeconds;       // wall time of each tick
};

// Milliseconds on the steady clock, the same for every thread of the process.
double steadyMs();

// Bytes per second between two readings of the same server.
struct TrafficRate {
  double inPerSec = 0, outPerSec = 0;
};
class RateMeter {
 public:
  // The rate since the previous reading (0 for the first one).
  TrafficRate read(const GameServerStats& s);

 private:
  bool have_ = false;
  GameServerStats last_;
};

}  // namespace server
