// What the metrics add to each tick of a game server: the tick's time into the histogram, the
// published figures (players, connections, bytes, the end of the tick) and, every 16th tick, the
// computer snakes counted, as the game thread does them.
//   BM_TickMetrics           that work alone
//   BM_TickWithMetrics/0, /1 a busy arena's whole tick (BusyArena::step) without it and with it,
//                            side by side in one run: compare with --benchmark_repetitions=5
#include <benchmark/benchmark.h>

#include "busy_arena.h"
#include "server/server_stats.h"

namespace {

using namespace server;

struct TickMetrics {
  LiveFigures live;
  uint64_t tick = 0, bytes = 0;

  void record(const Arena& arena, double began) {
    live.tickSeconds.observe((steadyMs() - began) / 1000);
    live.players.store(int(tick & 63), std::memory_order_relaxed);
    live.connections.store(int(tick & 127), std::memory_order_relaxed);
    live.bytesIn.store(bytes += 40, std::memory_order_relaxed);
    live.bytesOut.store(bytes * 30, std::memory_order_relaxed);
    if (tick++ % 16 == 0) {
      int bots = 0;
      for (const auto& o : arena.snakes()) bots += o->bot && !o->dead;
      live.bots.store(bots, std::memory_order_relaxed);
    }
    live.lastTickMs.store(steadyMs(), std::memory_order_relaxed);
  }
};

void BM_TickMetrics(benchmark::State& state) {
  Arena arena(ArenaParams{}, 7);
  for (int i = 0; i < 600; ++i) arena.step(16.0 * (i + 1), 16);  // the computer snakes come in
  TickMetrics m;
  for (auto _ : state) {
    m.record(arena, steadyMs());
    benchmark::ClobberMemory();
  }
  state.counters["snakes"] = double(arena.snakes().size());
}
BENCHMARK(BM_TickMetrics);

void BM_TickWithMetrics(benchmark::State& state) {
  const bool metrics = state.range(0) != 0;
  bench::BusyArena b(20);
  TickMetrics m;
  for (auto _ : state) {
    // the tick's start is read either way: the game server times its ticks for the log as well
    const double began = steadyMs();
    b.step();
    if (metrics) m.record(b.arena, began);
    benchmark::ClobberMemory();
  }
  state.counters["snakes"] = double(b.arena.snakes().size());
}
BENCHMARK(BM_TickWithMetrics)->ArgName("metrics")->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
