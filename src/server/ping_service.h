#pragma once
// The ping service beside every game server host: 4-byte-header frames; every frame holding the
// single byte "p" is answered with a frame "p". Runs on a thread of its own.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "proto/frame.h"

namespace server {

class OriginList;

// What one ping client's bytes call for, arrival by arrival: how many pongs to send, or that it
// is no ping client (a frame far longer than "p") and is to be dropped.
class PingStream {
 public:
  struct Reply {
    int pongs = 0;
    bool drop = false;
  };
  Reply feed(const uint8_t* data, size_t n);

 private:
  proto::FrameAssembler frames_;
};

class PingService {
 public:
  // Ping clients are closed once idle for idleMs. One address holds at most maxPerAddress at once
  // (0: no limit); with maxClients held in all, a newcomer takes the place of the oldest of the
  // address holding the most, if that is more than the newcomer's holds.
  explicit PingService(int idleMs = 3000, size_t maxClients = 4096, size_t maxPerAddress = 8);
  ~PingService();
  // Before start: WebSocket clients are taken on the ping port (told apart by their first bytes)
  // and, with wsPort 0 or more, on a port of their own (0: one free port for every host).
  // origins: the pages that may connect (null: any).
  void useWebSocket(std::shared_ptr<const OriginList> origins, int wsPort = -1);
  // Listens on host:port for each host (port 0: one free port, the same on every host; see
  // ports()). False if any cannot bind.
  bool start(const std::vector<std::string>& hosts, int port);
  void stop();
  const std::vector<int>& ports() const { return ports_; }
  const std::vector<int>& wsPorts() const { return wsPorts_; }  // empty: none of their own

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::vector<int> ports_, wsPorts_;
};

}  // namespace server
