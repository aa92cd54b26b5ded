#pragma once
// The web host's limits on waiting connections and workers, and what they have refused.
#include <cstddef>
#include <cstdint>

namespace server {

struct HttpGateLimits {
  int requestTimeoutMs = 3000;     // from accept to a whole request
  int keepAliveIdleMs = 2000;      // between two requests of one connection
  int keepAliveMaxRequests = 20;   // then the connection is closed
  int workers = 4;
  size_t maxWaiting = 2048;        // connections in the gate at once
  size_t maxWaitingPerAddress = 1024;
  size_t maxHeadBytes = 8192;
  size_t maxBodyBytes = 65536;     // a body up to this is in before a worker takes the request
  int ioTimeoutMs = 3000;          // a worker's reads and writes
};

struct HttpGateCounts {
  uint64_t served = 0;     // requests answered
  uint64_t refused = 0;    // connections closed at once: the gate was full for them
  uint64_t timedOut = 0;   // no whole request in time
};

}  // namespace server
