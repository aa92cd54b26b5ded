#pragma once
// WebSocket for the game servers and the ping service, so that a page in a browser can play.
// Each binary message carries the next bytes of the very stream a TCP client sends and reads, so
// a session runs its frames, limits and admission as it does for TCP; only the bytes on the
// socket differ. WsLink is the protocol layer alone (the library's): bytes read from the socket go
// in, the stream's bytes and the protocol's own answers come out; the session keeps its socket.
//
// Kept to C++17: the WebSocket library's headers do not parse as C++20 (ws_link.cpp is built so).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace server {

// A client's first byte tells the two apart on a shared port: a handshake starts "GET ", and a
// frame starting with 'G' would announce a length no inbound frame comes near.
inline bool looksLikeWebSocket(uint8_t firstByte) { return firstByte == 'G'; }

// The pages that may open a WebSocket to us, by their Origin header ("http://host:port").
// Shared by the servers of a process and filled in as the web host learns its port.
class OriginList {
 public:
  void add(const std::string& origin);
  // A browser always sends Origin; a handshake without one comes from a program, which could as
  // well connect over TCP, so the check would protect nothing there.
  bool allows(const std::string& origin) const;
  std::vector<std::string> list() const;

 private:
  mutable std::mutex m_;
  std::vector<std::string> origins_;
};

struct WsLimits {
  size_t maxMessageBytes = 4096;      // one binary message; a client's frames are 512 bytes at most
  size_t maxUnfinishedBytes = 16384;  // read while nothing whole comes of it: a fragment or ping flood
};

class WsEndpoint;

class WsLink {
 public:
  enum class Problem {
    None,
    Left,            // the peer closed the connection
    BadHandshake,    // not a WebSocket handshake we take
    ForeignOrigin,   // a page of another site (refused with 403)
    TextMessage,     // the stream is binary only
    TooBig,          // a message over maxMessageBytes
    Unfinished,      // maxUnfinishedBytes read without a whole message
    ProtocolError,   // a frame the protocol forbids
  };

  explicit WsLink(WsEndpoint& endpoint);
  ~WsLink();
  WsLink(const WsLink&) = delete;
  WsLink& operator=(const WsLink&) = delete;

  // Bytes read from the socket. The payloads of whole binary messages are appended to `stream`,
  // what the protocol answers (the handshake's response, pongs, a close) to `wire`. False once
  // the link has ended: `wire` then holds its last words, and problem() says why.
  bool feed(const uint8_t* data, size_t n, std::vector<uint8_t>& stream, std::vector<uint8_t>& wire);
  // Stream bytes to go out as one binary message, appended to `wire` (nothing before open()).
  void send(const uint8_t* data, size_t n, std::vector<uint8_t>& wire);
  // Ends an open link with a close frame in `wire` (1001 when the server goes away, else 1008).
  void close(bool goingAway, std::vector<uint8_t>& wire);

  bool open() const { return open_; }
  bool ended() const { return problem_ != Problem::None; }
  Problem problem() const { return problem_; }
  // What went wrong, in the library's words, or the refused Origin.
  const std::string& detail() const { return detail_; }
  // Pings the peer sent since the last call: the session spends its flood allowance on them.
  int takePings();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
  bool open_ = false;
  Problem problem_ = Problem::None;
  std::string detail_;
};

// One per server thread: the library's endpoint, the Origin list and the limits its links share.
class WsEndpoint {
 public:
  WsEndpoint(std::shared_ptr<const OriginList> origins, WsLimits limits = {});
  ~WsEndpoint();
  const WsLimits& limits() const { return limits_; }
  const OriginList* origins() const { return origins_.get(); }

  struct Impl;
  Impl& impl() { return *impl_; }

 private:
  std::shared_ptr<const OriginList> origins_;
  WsLimits limits_;
  std::unique_ptr<Impl> impl_;
};

// "problem: detail" for a log line.
const char* wsProblemName(WsLink::Problem p);

}  // namespace server
