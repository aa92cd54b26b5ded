// CPU cost of stamping images into a batch: the world renderer rebuilds ~20,000 quads a frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "gpu/display.h"

namespace {

constexpr int kQuads = 20000;

std::shared_ptr<gpu::Texture> sheet() {
  static auto t = std::make_shared<gpu::Texture>(2048, 2048, std::vector<uint32_t>{}, true);
  return t;
}

// Every quad moves each frame, as snake bodies do: rotated, scaled, tinted discs.
void BM_AddImageMoving(benchmark::State& state) {
  gpu::Image img(gpu::SubTexture(sheet(), 0, 0, 64, 64));
  img.alignPivotCenter();
  gpu::QuadBatch batch;
  float phase = 0;
  for (auto _ : state) {
    batch.clear();
    phase += 0.01f;
    for (int i = 0; i < kQuads; ++i) {
      img.x = float(i % 200) * 7 + phase;
      img.y = float(i / 200) * 7;
      img.rotation = float(i) * 0.001f + phase;
      img.setScale(0.45f);
      img.alpha = 0.8f;
      img.color = 0x20FFA0u + uint32_t(i & 0xFF);
      batch.addImage(img);
    }
    batch.markUploaded();
    benchmark::DoNotOptimize(batch.vertices().data());
  }
  state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_AddImageMoving);

// The same quads every frame (a still layer rebuilt anyway): each is compared with what the GPU has.
void BM_AddImageUnchanged(benchmark::State& state) {
  gpu::Image img(gpu::SubTexture(sheet(), 0, 0, 64, 64));
  img.alignPivotCenter();
  gpu::QuadBatch batch;
  for (auto _ : state) {
    batch.clear();
    for (int i = 0; i < kQuads; ++i) {
      img.x = float(i % 200) * 7;
      img.y = float(i / 200) * 7;
      img.rotation = float(i) * 0.001f;
      batch.addImage(img);
    }
    if (batch.dirty()) batch.markUploaded();
    benchmark::DoNotOptimize(batch.vertices().data());
  }
  state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_AddImageUnchanged);

// Unrotated pictures (food pellets, text): no sine or cosine.
void BM_AddImageUnrotated(benchmark::State& state) {
  gpu::Image img(gpu::SubTexture(sheet(), 0, 0, 32, 32));
  gpu::QuadBatch batch;
  float phase = 0;
  for (auto _ : state) {
    batch.clear();
    phase += 0.5f;
    for (int i = 0; i < kQuads; ++i) {
      img.x = float(i % 200) * 7 + phase;
      img.y = float(i / 200) * 7;
      batch.addImage(img);
    }
    batch.markUploaded();
    benchmark::DoNotOptimize(batch.vertices().data());
  }
  state.SetItemsProcessed(state.iterations() * kQuads);
}
BENCHMARK(BM_AddImageUnrotated);

}  // namespace
