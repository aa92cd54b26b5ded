// The per-arrival cost of frame reassembly (a busy game connection delivers many small frames per
// arrival) and the decoding of a large server list at start-up.
#include <benchmark/benchmark.h>

#include "proto/frame.h"
#include "proto/server_list.h"

namespace {

void BM_FrameReassembly(benchmark::State& state) {
  // 64 frames of 3 to 40 bytes with 2-byte headers in one arrival, as in play.
  std::vector<uint8_t> arrival;
  for (int i = 0; i < 64; ++i) {
    auto f = proto::encodeFrame(std::vector<uint8_t>(size_t(3 + i % 38), uint8_t(i)), 2);
    arrival.insert(arrival.end(), f.begin(), f.end());
  }
  proto::FrameAssembler a;
  size_t frames = 0;
  for (auto _ : state) {
    a.append(arrival.data(), arrival.size());
    a.drain([] { return 2; }, [&](std::vector<uint8_t>&& f) { frames += f.size(); });
  }
  benchmark::DoNotOptimize(frames);
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(arrival.size()));
}
BENCHMARK(BM_FrameReassembly);

void BM_ServerListDecode(benchmark::State& state) {
  std::vector<proto::ServerListRecord> recs;
  for (int i = 0; i < 2000; ++i)
    recs.push_back({"127." + std::to_string(i / 250) + "." + std::to_string(i % 250) + ".1", 9000 + i, i * 3, i % 40});
  std::string text = proto::encodeServerList(recs, false).value();
  for (auto _ : state) benchmark::DoNotOptimize(proto::decodeServerList(text, false));
  state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(recs.size()));
}
BENCHMARK(BM_ServerListDecode);

}  // namespace
