#pragma once
// A Main on the headless host for the texture tests: bitmaps can be registered and packed without
// running the whole of rootCreated.
#include <gtest/gtest.h>

#include <memory>

#include "gpu/scene.h"
#include "host/host.h"
#include "shell/main.h"

namespace wrendal::testing {

struct TextureMain {
  explicit TextureMain(bool finalBuild = true) : host(1280, 720) {
    main = std::make_unique<Main>(host, true, false, false, finalBuild, scene);
  }
  host::HeadlessHost host;
  gpu::Scene scene;
  std::unique_ptr<Main> main;
};

// Straight 0xAARRGGBB of a sheet texture's pixel.
inline uint32_t sheetPixel(const gpu::SubTexture& t, int dx, int dy) {
  const auto& px = t.texture->pixels();
  int x = int(t.x) + dx, y = int(t.y) + dy;
  return host::unpremultiply(px[size_t(y) * t.texture->width() + x]);
}

}  // namespace wrendal::testing
