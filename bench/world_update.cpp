// One frame of the world update in a crowded arena: 60 snakes of 100 to 1,000 points, 3,000
// resting pellets, 200 growing ones and 50 prey, all inside the view.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "shell/main.h"

namespace {

using namespace wrendal;

struct CrowdedWorld {
  host::HeadlessHost host;
  gpu::Scene scene;
  std::unique_ptr<Main> m;
  std::shared_ptr<gpu::Texture> tex = std::make_shared<gpu::Texture>(8, 8, std::vector<uint32_t>(64, ~0u), false);
  gpu::Image img{gpu::SubTexture(tex)};
  gpu::Container layer;
  gpu::QuadBatch moving;

  explicit CrowdedWorld(bool offline) {
    auto dir = std::filesystem::temp_directory_path() / "wrendal-bench-world";
    std::filesystem::create_directories(dir);
    host.setDataDir(dir.string());
    m = std::make_unique<Main>(host, false, false, false, true, scene);
    m->buildRendererTables();
    m->world_.setGrowthSteps(411);
    m->world_.gameRadius = 1e6;
    m->world_.gameRadius98 = 0.98e6;
    m->single_player = offline;
    for (auto& c : m->world_.pellet_pictures) c.food[0].ii = &img;
    m->food_layer = &layer;
    m->moving_food_batch = &moving;
    m->mww2 = 400;
    m->mhh2 = 240;
    const double cx = 1e6, cy = 1e6;
    host::Random r(7);
    for (int s = 0; s < 60; ++s) {
      int n = 100 + r.below(901);
      // each snake its own lane, heading +x, so offline heads never meet a body
      double y = cy - 6000 + s * 200, x = cx - 3000 + r.next() * 2000;
      PointList pts;
      for (int k = n - 1; k >= 0; --k) pts.push_back(m->world_.takePoint(x - k * 42, y));
      auto o = m->world_.newSnake(s + 1, x, y, s % 44, 0, std::move(pts));
      o->cpid = n;
      o->sp = 5 + r.next() * 6;
      o->iiv = s % 2 == 0;
      m->world_.sizeRefresh(*o);
      if (s == 0) m->world_.snake = o;
    }
    for (int i = 0; i < 3200; ++i) {
      Food* f = m->world_.addFoodInCell(cx - 1500 + r.next() * 3000, cy - 1500 + r.next() * 3000, 2 + r.next() * 14, false,
                                 r.below(9));
      if (i < 3000) {
        f->fr = 1;
        f->rad = 1;
        m->joinFoodBatch(*f);
      } else {
        f->rsp = 1e-9;  // keeps growing: redrawn every frame
        f->fr = 0.5;
      }
    }
    for (int i = 0; i < 50; ++i) m->world_.newPrey(i, cx + r.next() * 800, cy + r.next() * 800, 6, r.below(9), 2, 0, 0, 3);
    for (auto& p : m->world_.preys) p->fr = 1;
    m->updateCamera();
  }

  void frame() {
    m->vfr = 2.08;
    m->fr += m->vfr;
    m->vfrb = 2;
    m->vfrb2 = 4;
    // the preys keep turning so they stay near
    for (auto& p : m->world_.preys) {
      p->dir = 2;
      p->wang = p->ang + 3;
    }
    m->updateSnakes();
    m->updatePreys();
    m->updateFoods();
    m->updateCamera();
  }
};

void BM_WorldUpdateOnline(benchmark::State& state) {
  CrowdedWorld w(false);
  for (int i = 0; i < 20; ++i) w.frame();
  for (auto _ : state) w.frame();
  state.counters["snakes"] = double(w.m->snakes.size());
  state.counters["foods"] = double(w.m->foods.size());
}
BENCHMARK(BM_WorldUpdateOnline)->Unit(benchmark::kMicrosecond);

// Offline the update also tests every head against every body and grows new points.
void BM_WorldUpdateOffline(benchmark::State& state) {
  CrowdedWorld w(true);
  for (int i = 0; i < 20; ++i) w.frame();
  for (auto _ : state) w.frame();
  state.counters["snakes"] = double(w.m->snakes.size());
  state.counters["pooled_points"] = double(w.m->points_dp.end_pos);
}
BENCHMARK(BM_WorldUpdateOffline)->Unit(benchmark::kMicrosecond);

}  // namespace
