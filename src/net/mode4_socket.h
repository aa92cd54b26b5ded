#pragma once
// Mode4Socket: a TCP connection that carries length-prefixed frames. It frames what is sent,
// reassembles what arrives, and reports connect, close and error to callbacks of its user. One
// instance per connection attempt; make it with std::make_shared so that a callback may drop the
// last reference to it safely.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/tcp.h"
#include "proto/frame.h"

namespace wrendal {

class Mode4Socket : public std::enable_shared_from_this<Mode4Socket>, private host::TcpListener {
 public:
  // service may be null (or refuse a socket): the socket is then inert and never calls back.
  explicit Mode4Socket(host::TcpService* service);
  ~Mode4Socket();
  Mode4Socket(const Mode4Socket&) = delete;
  Mode4Socket& operator=(const Mode4Socket&) = delete;

  std::unique_ptr<host::TcpSocket> x;
  bool connecting = false;
  bool did_connect = false;
  // Width of the length header, both directions; a change applies from the next header on.
  int hbc = proto::kDefaultHeaderBytes;

  // Each callback is told which socket raised it.
  std::function<void(Mode4Socket&)> onConnect;
  std::function<void(Mode4Socket&)> onClose;
  std::function<void(Mode4Socket&, const std::string& event)> onError;
  std::function<void(Mode4Socket&, const std::vector<uint8_t>& frame)> receive;

  void connect(const std::string& host, int port);
  void send(const std::string& text);  // UTF-8 bytes as one frame
  void sendBytes(const std::vector<uint8_t>& payload) { sendBytes(payload.data(), payload.size()); }
  void sendBytes(const uint8_t* payload, size_t n);
  void close();

  // Received bytes that do not form a complete frame yet.
  const std::vector<uint8_t>& pba() const { return assembler_.pending(); }

 private:
  void onTcpConnect() override;
  void onTcpData() override;
  void onTcpClose() override;
  void onTcpError(const std::string& what) override;
  void closeHandling();

  bool hal = false;  // our listener is installed on x
  proto::FrameAssembler assembler_;
};

}  // namespace wrendal
