// The start-up texture pass: every picture made, packed and uploaded as the game does it in
// rootCreated. It runs while the player waits for the menu, so it has to stay short.
#include <benchmark/benchmark.h>

#include <memory>

#include "host/bitmap.h"
#include "host/filters.h"
#include "base/log.h"
#include "host/svg_asset.h"
#include "shell/main.h"

namespace {

void BM_TexturePass(benchmark::State& state) {
  base::setLogFile("/dev/null");
  for (auto _ : state) {
    state.PauseTiming();
    auto h = std::make_unique<host::HeadlessHost>();
    auto scene = std::make_unique<gpu::Scene>();
    auto m = std::make_unique<wrendal::Main>(*h, true, false, false, true, *scene);
    state.ResumeTiming();
    m->buildTextures();
    benchmark::DoNotOptimize(m->sprite_textures.data());
    state.PauseTiming();
    m.reset();
    state.ResumeTiming();
  }
  base::setLogFile("");
}
BENCHMARK(BM_TexturePass)->Unit(benchmark::kMillisecond);

// The largest single filter job of the pass: a skin picture's dark halo on 442 × 442.
void BM_SkinHalo(benchmark::State& state) {
  for (auto _ : state) {
    host::Bitmap bm(442, 442);
    bm.fillCircle(221, 221, 200, 0x3080FF, 1);
    host::ShadowFilter f = host::glowFilter(16);
    host::applyShadow(bm, f);
    benchmark::DoNotOptimize(bm.words());
  }
}
BENCHMARK(BM_SkinHalo)->Unit(benchmark::kMillisecond);

// The 44 skin pictures rendered from their SVG files at their own size (the vector renderer's
// share of the pass).
void BM_RenderSkinPictures(benchmark::State& state) {
  base::setLogFile("/dev/null");
  for (auto _ : state) {
    for (int s = 1; s <= 44; ++s) {
      char name[16];
      std::snprintf(name, sizeof name, "skin_%02d", s);
      host::Picture p = host::Picture::load(name, 400, 400);
      host::Bitmap bm(442, 442);
      p.draw(bm, host::Affine::translation(21, 21));
      benchmark::DoNotOptimize(bm.words());
    }
  }
  base::setLogFile("");
}
BENCHMARK(BM_RenderSkinPictures)->Unit(benchmark::kMillisecond);

void BM_BlurColour96(benchmark::State& state) {
  host::Bitmap src(96, 96);
  src.fillCircle(48, 48, 32, 0xFF4040, 1);
  for (auto _ : state) {
    host::Bitmap bm = src.clone();
    host::blur(bm, 24, 24, 3);
    benchmark::DoNotOptimize(bm.words());
  }
}
BENCHMARK(BM_BlurColour96)->Unit(benchmark::kMicrosecond);

}  // namespace
