// What the metrics add to each tick of a game server, beside the tick itself: the tick's time
// into the histogram, the published figures (players, connections, bytes, the end of the tick)
// and, every 16th tick, the computer snakes counted. BM_ArenaStepWithViews is the tick it is
// added to.
#include <benchmark/benchmark.h>

#include "server/arena.h"
#include "server/server_stats.h"

namespace {

using namespace server;

void BM_TickMetrics(benchmark::State& state) {
  Arena arena(ArenaParams{}, 7);
  for (int i = 0; i < 600; ++i) arena.step(16.0 * (i + 1), 16);  // the computer snakes come in
  LiveFigures live;
  uint64_t tick = 0, bytes = 0;
  for (auto _ : state) {
    const double began = steadyMs();
    live.tickSeconds.observe((steadyMs() - began + 1.5) / 1000);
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
    benchmark::ClobberMemory();
  }
  state.counters["snakes"] = double(arena.snakes().size());
}
BENCHMARK(BM_TickMetrics);

}  // namespace
