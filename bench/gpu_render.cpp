// One frame of the real renderer on whatever GL the machine has (llvmpipe here): a 20,000-quad
// batch rebuilt and uploaded, plus the same batch left alone, drawn into a 1280 x 720 offscreen stage.
#include <benchmark/benchmark.h>

#include <memory>

#include "gpu/display.h"
#include "base/log.h"
#include "host/sdl_host.h"

namespace {

host::SdlHost* openHost(benchmark::State& state) {
  static host::SdlHost* h = [] {
    auto* s = new host::SdlHost();
    host::HostConfig cfg;
    cfg.headless = true;
    cfg.fixedFrameMs = 16;  // no pacing
    if (!s->open(cfg)) base::logf("bench: %s", s->error().c_str());
    return s;
  }();
  if (!h->isOpen()) state.SkipWithError("no GL context");
  return h;
}

void fill(gpu::QuadBatch& b, const gpu::Image& proto, float phase) {
  gpu::Image img = proto;
  b.clear();
  for (int i = 0; i < 20000; ++i) {
    img.x = float(i % 200) * 6.4f + phase;
    img.y = float(i / 200) * 7.2f;
    img.rotation = float(i) * 0.01f;
    b.addImage(img);
  }
}

void BM_RenderFrame(benchmark::State& state) {
  host::SdlHost* h = openHost(state);
  if (!h->isOpen()) return;
  const bool moving = state.range(0) != 0;
  auto sheet = std::make_shared<gpu::Texture>(2048, 2048, std::vector<uint32_t>(2048 * 2048, 0x80808080u), true);
  gpu::Image proto(gpu::SubTexture(sheet, 0, 0, 16, 16));
  proto.alignPivotCenter();
  gpu::Container root;
  auto* batch = root.addChild(std::make_unique<gpu::QuadBatch>());
  fill(*batch, proto, 0);
  h->render(root);
  h->present();
  float phase = 0;
  for (auto _ : state) {
    if (moving) fill(*batch, proto, phase += 0.25f);
    h->render(root);
    h->present();  // waits for the frame
  }
  state.counters["uploads"] = double(batch->uploads());
}
BENCHMARK(BM_RenderFrame)->Arg(0)->Arg(1)->ArgNames({"moving"})->Unit(benchmark::kMillisecond);

}  // namespace
