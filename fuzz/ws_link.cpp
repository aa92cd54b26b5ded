// Bytes a WebSocket client sends, in arrivals of any size, as a game server or the ping service
// reads them. Input: a byte giving the arrival size (its top bit set: the bytes are the whole
// connection, handshake included; clear: a browser's handshake comes first and the bytes are its
// frames), then the bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "server/ws_link.h"

namespace {
const char kHandshake[] =
    "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n"
    "Origin: http://127.0.0.1:8480\r\n\r\n";
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  static auto origins = [] {
    auto o = std::make_shared<server::OriginList>();
    o->add("http://127.0.0.1:8480");
    return o;
  }();
  static server::WsEndpoint endpoint(origins);
  const size_t step = size_t(data[0] & 0x3F) + 1;
  server::WsLink link(endpoint);
  std::vector<uint8_t> stream, wire;
  if (!(data[0] & 0x80)) {
    if (!link.feed(reinterpret_cast<const uint8_t*>(kHandshake), std::strlen(kHandshake), stream, wire) ||
        !link.open())
      std::abort();
  }
  size_t fed = 0;
  for (size_t p = 1; p < size; p += step) {
    const size_t n = std::min(step, size - p);
    fed += n;
    const bool live = link.feed(data + p, n, stream, wire);
    // the stream is made of what was read, never more
    if (stream.size() > fed) std::abort();
    if (!live) {
      if (!link.ended() || link.feed(data + p, n, stream, wire)) std::abort();
      break;
    }
    if (link.open()) link.send(stream.data(), stream.size(), wire);
  }
  return 0;
}
