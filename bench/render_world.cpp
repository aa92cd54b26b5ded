// One frame of the crowded world (crowded_world.h), drawn on the CPU. Also counts the heap
// allocations of a frame, which should be none once the segment pool has grown.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "crowded_world.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t n) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

long benchworld::allocations() { return g_allocations.load(std::memory_order_relaxed); }

namespace {

using namespace wrendal;
using benchworld::DrawnWorld;

void BM_RenderWorldFrame(benchmark::State& state) {
  DrawnWorld w;
  for (int i = 0; i < 30; ++i) w.frame();  // the pools grow here
  const long before = g_allocations.load();
  long frames = 0;
  for (auto _ : state) {
    w.frame();
    ++frames;
  }
  state.counters["allocs_per_frame"] = double(g_allocations.load() - before) / double(frames);
  state.counters["segments"] = double(w.m->sgc);
  state.counters["snake_quads"] = double(w.m->snake_batch->numQuads());
  state.counters["add_quads"] = double(w.m->snake_add_batch->numQuads());
  int visible = 0;
  for (auto& o : w.m->snakes) visible += o->iiv;
  state.counters["visible_snakes"] = visible;
}
BENCHMARK(BM_RenderWorldFrame)->Unit(benchmark::kMicrosecond);

// The redraw alone (camera, arrows, prey, labels, snakes, border, HUD).
void BM_RedrawOnly(benchmark::State& state) {
  DrawnWorld w;
  for (int i = 0; i < 30; ++i) w.frame();
  for (auto _ : state) w.m->redraw();
}
BENCHMARK(BM_RedrawOnly)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {
// The body curves alone: every snake's segments sampled, nothing stamped.
void BM_BodyCurves(benchmark::State& state) {
  DrawnWorld w;
  for (int i = 0; i < 30; ++i) w.frame();
  long points = 0;
  for (auto& o : w.m->snakes) points += long(o->pts.size());
  for (auto _ : state)
    for (auto& o : w.m->snakes) w.m->buildSegments(*o);
  state.counters["points"] = double(points);
}
BENCHMARK(BM_BodyCurves)->Unit(benchmark::kMicrosecond);
}  // namespace
