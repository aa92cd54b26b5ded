/*
 * Repeats a bind on a short-lived IPv4 socket and turns the outcome into a phrase. The socket
 * never listens and is closed before the result is judged, so the probe itself does not keep the
 * port.
 */
#include "server/port_check.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace server {

std::string bindProblem(const std::string& address, int port) {
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(uint16_t(port));
  if (inet_pton(AF_INET, address.c_str(), &a.sin_addr) != 1) return address + " is not an IPv4 address";
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::string("no socket: ") + std::strerror(errno);
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);  // as our listeners bind
  const int r = ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
  // Kept before close, which may overwrite errno; the switch below would then explain the wrong
  // failure. It means something only when r is not 0.
  const int err = errno;
  ::close(fd);
  if (r == 0) return "";
  const std::string p = "port " + std::to_string(port);
  switch (err) {
    case EADDRINUSE: return p + " is in use";
    case EACCES: return p + " needs privileges here (below 1024 without CAP_NET_BIND_SERVICE)";
    case EADDRNOTAVAIL: return address + " is not an address of this machine";
    default: return p + " on " + address + ": " + std::strerror(err);
  }
}

}  // namespace server
