// One step of a game server's arena and the views of its players: 8 players spread over the
// middle of the arena, 20 computer snakes (made and grown by the running rules), pellets and prey.
#include <benchmark/benchmark.h>

#include "busy_arena.h"

namespace {

using bench::BusyArena;

void BM_ArenaStepWithViews(benchmark::State& state) {
  BusyArena b(int(state.range(0)));
  size_t messages = 0;
  for (auto _ : state) messages += b.step();
  state.counters["messages/step"] = benchmark::Counter(double(messages), benchmark::Counter::kAvgIterations);
  state.counters["snakes"] = double(b.arena.snakes().size());
  state.counters["pellets"] = double(b.arena.foodCount());
}
BENCHMARK(BM_ArenaStepWithViews)->Arg(20)->Arg(60)->Unit(benchmark::kMicrosecond);

}  // namespace
