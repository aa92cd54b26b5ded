// Bytes a ping client sends, in arrivals of any size, as the ping service reads them: frames with
// 4-byte headers, each "p" answered, anything long dropped. Input: a byte giving the arrival size,
// then the stream.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "server/ping_service.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  const size_t step = size_t(data[0] % 32) + 1;
  server::PingStream stream;
  int pongs = 0;
  for (size_t p = 1; p < size; p += step) {
    size_t n = std::min(step, size - p);
    server::PingStream::Reply r = stream.feed(data + p, n);
    if (r.pongs < 0) std::abort();
    pongs += r.pongs;
    if (r.drop) break;
  }
  // every pong answers a whole 5-byte "p" frame
  if (size_t(pongs) * 5 > size) std::abort();
  return 0;
}
