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
// The replaced operator new takes from malloc, so free is the matching release; GCC cannot see
// through the replacement and warns.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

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
  state.counters["segments"] = double(w.m->world_renderer.segmentPoolSize());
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
    for (auto& o : w.m->snakes) w.m->world_renderer.buildSegments(*o);
  state.counters["points"] = double(points);
}
BENCHMARK(BM_BodyCurves)->Unit(benchmark::kMicrosecond);
}  // namespace

namespace {
// The read every body curve starts with: each body's shown points, newest first, into a flat
// list, after 2.4 MB of other writes (the frame's vertices) have pushed the points out of the
// near caches. With recycled:1 the bodies are first remade from the free list a point at a time,
// one snake after another, from a free list in no order, as a long game leaves them.
void BM_BodyPointWalk(benchmark::State& state) {
  DrawnWorld w;
  for (int i = 0; i < 30; ++i) w.frame();
  Main& m = *w.m;
  if (state.range(0)) {
    std::vector<size_t> sizes;
    for (auto& o : m.snakes) {
      sizes.push_back(o->pts.size());
      for (auto& p : o->pts) m.points_dp.add(std::move(p));
      o->pts.clear();
    }
    // the free list in no particular order, as the deaths of a long game leave it
    host::Random r(5);
    for (int i = m.points_dp.end_pos - 1; i > 0; --i)
      std::swap(m.points_dp.os[size_t(i)], m.points_dp.os[size_t(r.below(i + 1))]);
    for (size_t left = 1; left;) {
      left = 0;
      for (size_t s = 0; s < m.snakes.size(); ++s) {
        Snake& o = *m.snakes[s];
        if (o.pts.size() >= sizes[s]) continue;
        const double a = 0.02 * double(o.pts.size());
        o.pts.insert(o.pts.begin(), m.takePoint(o.xx - 42 * double(o.pts.size()) * std::cos(a), o.yy + 300 * std::sin(a)));
        left += o.pts.size() < sizes[s];
      }
    }
    for (auto& o : m.snakes) o->lnp = o->pts.back().get();
  }
  long points = 0;
  for (auto& o : m.snakes) points += long(o->pts.size());
  std::vector<double> qx(size_t(points) + 1), qy(size_t(points) + 1);
  std::vector<char> other(2400 * 1024);
  for (auto _ : state) {
    state.PauseTiming();
    for (size_t i = 0; i < other.size(); i += 64) other[i] = char(i);
    benchmark::ClobberMemory();
    state.ResumeTiming();
    for (auto& o : m.snakes) {
      // as buildSegments reads them, fetching ahead
      const size_t np = o->pts.size();
      constexpr size_t kAhead = 48;
      for (size_t k = 0; k < kAhead && k < np; ++k) __builtin_prefetch(o->pts[np - 1 - k].get());
      for (size_t k = 0; k < np; ++k) {
        if (k + kAhead < np) __builtin_prefetch(o->pts[np - 1 - kAhead - k].get());
        const SnakePoint& p = *o->pts[np - 1 - k];
        qx[k + 1] = p.xx + p.fx;
        qy[k + 1] = p.yy + p.fy;
      }
      benchmark::DoNotOptimize(qx.data());
      benchmark::DoNotOptimize(qy.data());
    }
  }
  state.counters["points"] = double(points);
}
BENCHMARK(BM_BodyPointWalk)->Arg(0)->Arg(1)->ArgNames({"recycled"})->Unit(benchmark::kMicrosecond);
}  // namespace
