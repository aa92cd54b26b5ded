/*
 * Sends the state text as one datagram to the Unix socket named in the environment, opening and
 * closing a socket for each call.
 */
#include "server/sd_notify.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>

namespace server {

bool sdNotify(const std::string& state) {
  const char* path = std::getenv("NOTIFY_SOCKET");
  if (!path || !*path) return false;
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  const size_t n = std::strlen(path);
  // a path, or "@name" for the abstract namespace
  if ((path[0] != '/' && path[0] != '@') || n >= sizeof addr.sun_path) return false;
  std::memcpy(addr.sun_path, path, n);
  // The kernel marks an abstract name by a leading zero byte.
  if (path[0] == '@') addr.sun_path[0] = '\0';
  const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // Counts only the name's own bytes, because trailing zeros would become part of an abstract
  // name.
  const auto len = socklen_t(offsetof(sockaddr_un, sun_path) + n);
  const bool sent = ::sendto(fd, state.data(), state.size(), MSG_NOSIGNAL, reinterpret_cast<sockaddr*>(&addr), len) ==
                    ssize_t(state.size());
  ::close(fd);
  return sent;
}

}  // namespace server
