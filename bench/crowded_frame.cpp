// The crowded frame (crowded_world.h), three ways and a reference, in one binary so the ratio is
// fair:
//   BM_CrowdedFrameCpu    world update + redraw, null renderer: the client's CPU cost of a frame
//   BM_CrowdedFrame       the same, drawn by the real GL renderer: one draw per batch, only the
//                         quads that changed uploaded (here 7 or 8 body quads of each snake, the
//                         antennas, the boost glow and the end of the moving food: about 99 KB of
//                         the 2.4 MB of vertices)
//   BM_CrowdedFrameNaive  the same quads drawn one draw call per sprite, as a plain sprite engine
//                         would (each sprite its own batch)
//   BM_CrowdedFramePixels as BM_CrowdedFrame, pixels filled too: for reference, not in the ratio
// GL runs on the headless context into a 64 x 36 target. The scene is laid out for 1280 x 720, so
// the target shows a corner of it at full size, overdrawn many times, and the software driver's
// raster threads would weigh as much as the rest of the frame (and swing with the machine's load).
// So pixel filling is turned off where the context can (GL or GLES 3.0 rasterizer discard): every
// draw is still set up, uploaded and taken through the vertex stage, and its triangles are dropped
// just before rasterisation. Where the context cannot, the bench says so and pixels count. The
// naive run prints how many times slower it is than the median of our runs; with repetitions the
// median of that figure is the ratio of the two medians.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "base/log.h"
#include "crowded_world.h"
#include "host/sdl_host.h"

namespace {

using benchworld::DrawnWorld;

host::SdlHost* glHost(benchmark::State& state) {
  static host::SdlHost* h = [] {
    auto* s = new host::SdlHost();
    host::HostConfig cfg;
    cfg.headless = true;
    cfg.width = 64;
    cfg.height = 36;
    cfg.fixedFrameMs = 16;  // no pacing
    if (!s->open(cfg)) base::logf("bench: %s", s->error().c_str());
    return s;
  }();
  if (!h->isOpen()) state.SkipWithError("no GL context");
  return h;
}

// Turns pixel filling on or off on the bench's context (current after glHost); false when it
// cannot be turned off, said once.
bool fillPixels(bool on) {
  static const bool canDiscard = [] {
    if (epoxy_gl_version() >= 30) {
      while (glGetError() != GL_NO_ERROR) {
      }
      glEnable(GL_RASTERIZER_DISCARD);
      const bool ok = glGetError() == GL_NO_ERROR;
      glDisable(GL_RASTERIZER_DISCARD);
      if (ok) return true;
    }
    base::logf("bench: %s cannot discard before rasterisation", (const char*)glGetString(GL_VERSION));
    std::printf("crowded frame: this GL context cannot turn pixel filling off: the GL figures include it\n");
    return false;
  }();
  if (!canDiscard) return false;
  if (on)
    glDisable(GL_RASTERIZER_DISCARD);
  else
    glEnable(GL_RASTERIZER_DISCARD);
  return true;
}

// Wall time per frame of each run of BM_CrowdedFrame: the naive runs are set against their median.
std::vector<double> g_oursMs;

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t h = v.size() / 2;
  return v.size() % 2 ? v[h] : (v[h - 1] + v[h]) / 2;
}

double msPerFrame(std::chrono::steady_clock::time_point t0, long frames) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / double(frames);
}

void BM_CrowdedFrameCpu(benchmark::State& state) {
  DrawnWorld w;
  for (int i = 0; i < 30; ++i) w.frame();
  for (auto _ : state) {
    w.frame();
    w.renderer.render(*w.scene.root(), 1280, 720);
  }
  state.counters["quads"] = double(w.m->snake_batch->numQuads() + w.m->snake_add_batch->numQuads());
}
BENCHMARK(BM_CrowdedFrameCpu)->Unit(benchmark::kMillisecond);

void runOurs(benchmark::State& state, bool pixels) {
  host::SdlHost* h = glHost(state);
  if (!h->isOpen()) return;
  const bool discarding = fillPixels(pixels) && !pixels;
  DrawnWorld w;
  for (int i = 0; i < 30; ++i) {
    w.frame();
    h->render(*w.scene.root());
    h->present();
  }
  long frames = 0;
  const long allocs = benchworld::allocations();
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    w.frame();
    h->render(*w.scene.root());
    h->present();
    ++frames;
  }
  const double ms = msPerFrame(t0, frames);
  state.counters["allocs_per_frame"] = double(benchworld::allocations() - allocs) / double(frames);
  // the library's first short guesses of how many frames to run stay out of the median
  if (!pixels && frames >= 20) g_oursMs.push_back(ms);
  const auto& last = h->glRenderer().lastFrame();
  state.counters["draw_calls"] = last.drawCalls;
  state.counters["batch_uploads"] = last.batchUploads;
  state.counters["bytes_uploaded"] = double(last.bytesUploaded);
  state.counters["upload_ranges"] = last.uploadRanges;
  state.counters["frame_ms"] = ms;
  state.counters["pixels_filled"] = discarding ? 0 : 1;
}

void BM_CrowdedFrame(benchmark::State& state) { runOurs(state, false); }
BENCHMARK(BM_CrowdedFrame)->Unit(benchmark::kMillisecond);

void BM_CrowdedFramePixels(benchmark::State& state) { runOurs(state, true); }
BENCHMARK(BM_CrowdedFramePixels)->Unit(benchmark::kMillisecond);

// Every quad of the world's per-frame batches as a batch of its own, placed like the world.
struct NaiveScene {
  gpu::Container root;
  gpu::Container* sprites;
  std::vector<gpu::QuadBatch*> pool;
  NaiveScene() { sprites = root.addChild(std::make_unique<gpu::Container>()); }

  void rebuild(wrendal::Main& m) {
    size_t used = 0;
    const gpu::Container* g = m.game_layer;
    const gpu::Container* holder = m.gameholder_layer;
    sprites->x = holder->x + g->x * holder->scaleX;
    sprites->y = holder->y + g->y * holder->scaleY;
    sprites->setScale(holder->scaleX);
    std::vector<gpu::QuadBatch*> batches;
    if (m.food_layer)
      for (size_t i = 0; i < m.food_layer->numChildren(); ++i)
        if (m.food_layer->childAt(i)->kind == gpu::DisplayObject::Kind::QuadBatch)
          batches.push_back(static_cast<gpu::QuadBatch*>(m.food_layer->childAt(i)));
    for (gpu::QuadBatch* b : {m.moving_food_batch, m.snake_batch, m.snake_skin_batch_1, m.snake_skin_batch_2,
                              m.snake_skin_batch_3, m.snake_add_batch})
      batches.push_back(b);
    for (gpu::QuadBatch* b : batches) {
      if (!b || !b->texture()) continue;
      auto v = b->vertices();
      for (size_t q = 0; q + 4 <= v.size(); q += 4) {
        if (used == pool.size()) pool.push_back(sprites->addChild(std::make_unique<gpu::QuadBatch>()));
        gpu::QuadBatch& one = *pool[used++];
        one.clear();
        one.additive = b->additive;
        one.useTexture(b->texture());
        one.addQuad(&v[q]);
      }
    }
    for (size_t i = used; i < pool.size(); ++i) pool[i]->clear();
  }
};

void BM_CrowdedFrameNaive(benchmark::State& state) {
  host::SdlHost* h = glHost(state);
  if (!h->isOpen()) return;
  const bool discarding = fillPixels(false);
  DrawnWorld w;
  NaiveScene naive;
  auto frame = [&] {
    w.frame();
    naive.rebuild(*w.m);
    h->render(naive.root);
    h->present();
  };
  for (int i = 0; i < 3; ++i) frame();
  long frames = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    frame();
    ++frames;
  }
  const double naiveMs = msPerFrame(t0, frames);
  state.counters["draw_calls"] = h->glRenderer().lastFrame().drawCalls;
  state.counters["frame_ms"] = naiveMs;
  state.counters["pixels_filled"] = discarding ? 0 : 1;
  // against the median of our runs, so that the median of these is the ratio of the medians
  const double ours = median(g_oursMs);
  if (ours > 0) {
    state.counters["times_slower_than_ours"] = naiveMs / ours;
    std::printf("crowded frame: naive %.2f ms, ours %.2f ms (median of %zu runs): ours is %.1fx faster\n", naiveMs,
                ours, g_oursMs.size(), naiveMs / ours);
  }
}
BENCHMARK(BM_CrowdedFrameNaive)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
