// What WebSocket adds to a page's connection, per message, on the game server's thread:
//   BM_WsInbound/N     one masked binary message of N stream bytes read (a heading is 3 bytes
//                      framed as 5, a ping 5)
//   BM_WsOutbound/N    one flush of N stream bytes wrapped as a binary message (a tick's share
//                      of one client's stream is a few hundred bytes)
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "server/ws_link.h"

namespace {

using Bytes = std::vector<uint8_t>;

const char kHandshake[] =
    "GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
    "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n";

struct OpenLink {
  server::WsEndpoint endpoint{nullptr};
  server::WsLink link{endpoint};
  Bytes stream, wire;
  OpenLink() { link.feed(reinterpret_cast<const uint8_t*>(kHandshake), std::strlen(kHandshake), stream, wire); }
};

Bytes maskedMessage(size_t n) {
  Bytes f{0x82};
  if (n < 126) {
    f.push_back(uint8_t(0x80 | n));
  } else {
    f.push_back(0x80 | 126);
    f.push_back(uint8_t(n >> 8));
    f.push_back(uint8_t(n));
  }
  const uint8_t mask[4] = {0x12, 0x34, 0x56, 0x78};
  f.insert(f.end(), mask, mask + 4);
  for (size_t i = 0; i < n; ++i) f.push_back(uint8_t(i) ^ mask[i % 4]);
  return f;
}

void BM_WsInbound(benchmark::State& state) {
  OpenLink l;
  const Bytes m = maskedMessage(size_t(state.range(0)));
  for (auto _ : state) {
    l.stream.clear();
    l.link.feed(m.data(), m.size(), l.stream, l.wire);
    benchmark::DoNotOptimize(l.stream.data());
  }
  if (!l.link.open() || l.link.ended()) state.SkipWithError("the link did not stay open");
}
BENCHMARK(BM_WsInbound)->Arg(5)->Arg(64);

void BM_WsOutbound(benchmark::State& state) {
  OpenLink l;
  const Bytes payload(size_t(state.range(0)), 7);
  for (auto _ : state) {
    l.wire.clear();
    l.link.send(payload.data(), payload.size(), l.wire);
    benchmark::DoNotOptimize(l.wire.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * state.range(0));
}
BENCHMARK(BM_WsOutbound)->Arg(300)->Arg(4000);

}  // namespace
