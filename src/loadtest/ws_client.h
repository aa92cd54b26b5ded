#pragma once
// The load tool's WebSocket end, as a page connects: the game's stream in binary messages. Its
// own code (websocketpp's client role), so the tool never tests the server with the server's own.
// Kept to C++17 for the library's headers, as the server's side is.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace loadtest {

class WsClient {
 public:
  // The handshake for uri ("ws://127.0.0.1:8500/") goes into `wire`.
  WsClient(const std::string& uri, std::vector<uint8_t>& wire);
  ~WsClient();
  WsClient(const WsClient&) = delete;
  WsClient& operator=(const WsClient&) = delete;

  // Bytes read from the socket: binary payloads to `stream`, the library's answers to `wire`.
  // False once the connection has ended or failed.
  bool feed(const uint8_t* data, size_t n, std::vector<uint8_t>& stream, std::vector<uint8_t>& wire);
  // Stream bytes as one binary message into `wire` (nothing before open()).
  void send(const uint8_t* data, size_t n, std::vector<uint8_t>& wire);
  bool open() const { return open_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool open_ = false, ended_ = false;
};

}  // namespace loadtest
