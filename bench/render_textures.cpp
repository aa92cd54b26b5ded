// The start-up texture pass: every picture made, packed and uploaded as the game does it in
// rootCreated. It runs while the player waits for the menu, so it has to stay short.
#include <benchmark/benchmark.h>

#include "host/bitmap.h"
#include "host/filters.h"
#include "host/log.h"
#include "shell/main.h"

namespace {

void BM_TexturePass(benchmark::State& state) {
  host::setLogFile("/dev/null");
  for (auto _ : state) {
    host::HeadlessHost h;
    gpu::Scene scene;
    wrendal::Main m(h, nullptr, true, false, false, true, scene);
    m.buildTextures();
    benchmark::DoNotOptimize(m.sprite_textures.data());
  }
  host::setLogFile("");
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
