#pragma once
// What a game server tells its operator about itself: counters kept on the server's thread, the
// recent tick times, and the rates a reporter derives from two readings.
#include <array>
#include <cstddef>
#include <cstdint>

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
