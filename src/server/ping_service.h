#pragma once
// The ping service beside every game server host: 4-byte-header frames; every frame holding the
// single byte "p" is answered with a frame "p". Runs on a thread of its own.
#include <memory>
#include <string>
#include <vector>

namespace server {

class PingService {
 public:
  PingService();
  ~PingService();
  // Listens on host:port for each host (port 0: any free port, see ports()). False if any cannot bind.
  bool start(const std::vector<std::string>& hosts, int port);
  void stop();
  const std::vector<int>& ports() const { return ports_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::vector<int> ports_;
};

}  // namespace server
