#pragma once
// Raw TCP client sockets of the host runtime. Everything is non-blocking: the service is polled
// once per frame (Host::addPoller), and every listener call happens inside that poll, on the game
// thread. The Asio implementation lives in tcp.cpp only.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host {

class Host;

// What a socket reports. A listener may close or destroy its socket from inside any of these.
class TcpListener {
 public:
  virtual void onTcpConnect() = 0;
  virtual void onTcpData() = 0;                        // bytes are waiting in readAvailable()
  virtual void onTcpClose() = 0;                       // the peer closed the connection
  virtual void onTcpError(const std::string& what) = 0;  // connect failure or I/O error
 protected:
  ~TcpListener() = default;
};

class TcpSocket {
 public:
  virtual ~TcpSocket() = default;
  // nullptr removes the listener: the socket then reports nothing more.
  virtual void setListener(TcpListener* l) = 0;
  // Starts an asynchronous connect. host: an IPv4 or IPv6 literal (brackets allowed) or a name.
  virtual void connect(const std::string& host, int port) = 0;
  virtual size_t bytesAvailable() const = 0;
  virtual std::vector<uint8_t> readAvailable() = 0;
  // Writes at once as far as the kernel takes it; the rest goes out during the next polls, in
  // order. False if the socket is not connected or the write failed.
  virtual bool write(const uint8_t* data, size_t n) = 0;
  // Closes the connection once the bytes already written have gone out; reports nothing more.
  virtual void close() = 0;
  virtual bool connected() const = 0;
};

class TcpService {
 public:
  virtual ~TcpService() = default;
  // A new unconnected socket, or nullptr if the runtime cannot make one.
  virtual std::unique_ptr<TcpSocket> createSocket() = 0;
  // Runs every socket event that is ready, without waiting.
  virtual void poll() = 0;
};

// The real service on standalone Asio (one io_context).
std::shared_ptr<TcpService> makeAsioTcpService();
// Polls the service once per frame for as long as it exists.
void pollEveryFrame(Host& host, const std::shared_ptr<TcpService>& service);

}  // namespace host
