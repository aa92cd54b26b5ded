// The crowded frame (crowded_world.h) at the size a player sees it, every pixel filled: drawn by the
// real GL renderer into a 1280 x 720 offscreen target and waited for with glFinish, so the driver's
// raster work is inside the time. On the software driver this is what a frame costs at a desk;
// the submission-only figures beside it say how much of that is ours.
#include <benchmark/benchmark.h>
#include <epoxy/gl.h>

#include "base/log.h"
#include "crowded_world.h"
#include "host/sdl_host.h"

namespace {

host::SdlHost* filledHost(benchmark::State& state) {
  static host::SdlHost* h = [] {
    auto* s = new host::SdlHost();
    host::HostConfig cfg;
    cfg.headless = true;
    cfg.width = 1280;
    cfg.height = 720;
    cfg.fixedFrameMs = 16;  // no pacing
    if (!s->open(cfg)) base::logf("bench: %s", s->error().c_str());
    return s;
  }();
  if (!h->isOpen()) state.SkipWithError("no GL context");
  return h;
}

void BM_CrowdedFrameFilled(benchmark::State& state) {
  host::SdlHost* h = filledHost(state);
  if (!h->isOpen()) return;
  benchworld::DrawnWorld w;
  // the count's pass over the quads is left out of the time: it is taken on a frame of its own
  auto& gl = h->glRenderer();
  gl.countCoverage(true);
  w.frame();
  h->render(*w.scene.root());
  h->present();
  const auto covered = gl.lastFrame();
  gl.countCoverage(false);
  auto frame = [&] {
    w.frame();
    h->render(*w.scene.root());
    h->present();
    glFinish();
  };
  for (int i = 0; i < 10; ++i) frame();
  for (auto _ : state) frame();
  state.counters["width"] = h->stageWidth();
  state.counters["height"] = h->stageHeight();
  state.counters["draw_calls"] = gl.lastFrame().drawCalls;
  // overdraw: views drawn a frame, by how they are blended
  state.counters["opaque_screens"] = covered.opaqueScreens;
  state.counters["blended_screens"] = covered.blendedScreens;
  state.counters["additive_screens"] = covered.additiveScreens;
}
// real time: the driver's raster threads do most of the work, and their CPU is not this thread's
BENCHMARK(BM_CrowdedFrameFilled)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
