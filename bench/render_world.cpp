// One frame of a crowded world, drawn: 60 snakes of 100 to 1,000 points curling around the view,
// 3,000 resting and 200 moving pellets, 50 prey. The world update and redraw run on the CPU as the
// game runs them (the texture pass made every picture; nothing is sent to a GPU). Also counts the
// heap allocations of a frame, which should be none once the segment pool has grown.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "gpu/scene.h"
#include "host/host.h"
#include "rules/constants.h"
#include "shell/main.h"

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

namespace {

using namespace wrendal;

struct DrawnWorld {
  host::HeadlessHost host{1280, 720};
  gpu::Scene scene;
  std::unique_ptr<Main> m;
  gpu::NullRenderer renderer;

  DrawnWorld() {
    auto dir = std::filesystem::temp_directory_path() / "wrendal-bench-render-world";
    std::filesystem::create_directories(dir);
    host.setDataDir(dir.string());
    m = std::make_unique<Main>(host, nullptr, false, false, false, true, scene);
    scene.createRoot();  // layers, tables and every texture
    m->login_layer->visible = false;
    m->playing = true;
    m->jcfr = 1;
    m->gameRadius = rules::offline::game_radius;
    m->gameRadius98 = rules::offline::game_radius98;
    m->sector_size = rules::offline::sector_size;
    m->setMscps(rules::offline::mscps);

    const double cx = m->gameRadius, cy = m->gameRadius;
    host::Random r(11);
    for (int s = 0; s < 60; ++s) {
      const int n = 100 + r.below(901);
      // the body curls back behind the head, so long snakes stay near the view
      double x = cx - 700 + r.next() * 1400, y = cy - 400 + r.next() * 800;
      const double heading = r.next() * rules::pi2;
      const double bend = (0.02 + r.next() * 0.05) * (r.below(2) ? 1 : -1);
      std::vector<std::pair<double, double>> at;
      double px = x, py = y, a = heading + rules::pi1;
      for (int k = 0; k < n; ++k) {
        at.push_back({px, py});
        px += std::cos(a) * 42;
        py += std::sin(a) * 42;
        a += bend;
      }
      PointList pts;
      for (size_t k = at.size(); k-- > 0;) pts.push_back(m->takePoint(at[k].first, at[k].second));
      auto o = m->newSnake(s + 1, x, y, s % 44, heading, std::move(pts));
      o->cpid = n;
      o->nick = "snake " + std::to_string(s);
      o->sp = 0;  // heads stay put, so the bench measures the same world every frame
      m->sizeRefresh(*o);
      o->sep = o->wsep;
      o->alive_amt = 1;
      if (s == 0) m->snake = o;
    }
    for (int i = 0; i < 3200; ++i) {
      Food* f = m->addFoodInCell(cx - 1100 + r.next() * 2200, cy - 650 + r.next() * 1300, 2 + r.next() * 14, false,
                                 r.below(9));
      if (i < 3000) {
        f->fr = f->rad = f->lrrad = 1;
        m->joinFoodBatch(*f);
      } else {
        f->rsp = 1e-9;  // keeps growing: redrawn every frame
        f->fr = 0.5;
      }
    }
    for (int i = 0; i < 50; ++i) {
      Prey* p = m->newPrey(i, cx - 600 + r.next() * 1200, cy - 350 + r.next() * 700, 6, r.below(9), 2, 0, 0, 3);
      p->fr = p->rad = 1;
    }
    m->rank = 1;
    m->snake_count = 60;
    m->wumsts = true;
  }

  void frame() {
    m->vfr = 2.08;
    m->fr += m->vfr;
    m->vfrb = 2;
    m->vfrb2 = 4;
    for (auto& p : m->preys) {
      p->dir = 2;
      p->wang = p->ang + 3;
    }
    m->updateSnakes();
    // every sixth snake boosts: its glow bands run down the body
    for (size_t i = 0; i < m->snakes.size(); i += 6) m->snakes[i]->tsp = m->snakes[i]->msp;
    m->updatePreys();
    m->updateFoods();
    m->redraw();
  }
};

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
