#pragma once
// One headless SdlHost for every GL test of the process. GL tests must not skip: if no context can
// be made here, CI's Mesa is broken too and that should be seen.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "gpu/display.h"
#include "host/sdl_host.h"

namespace gltest {

constexpr int kW = 128, kH = 96;

inline host::SdlHost& glHost() {
  static host::SdlHost* h = [] {
    auto* s = new host::SdlHost();
    host::HostConfig cfg;
    cfg.headless = true;
    cfg.width = kW;
    cfg.height = kH;
    cfg.fixedFrameMs = 16;
    cfg.dataDir = testing::TempDir() + "wrendal-gl-host";
    if (!s->open(cfg)) ADD_FAILURE() << "no headless GL context: " << s->error();
    return s;
  }();
  if (!h->isOpen()) ADD_FAILURE() << "no headless GL context: " << h->error();
  h->onTouch = nullptr;
  h->onKey = nullptr;
  h->onText = nullptr;
  h->onActivate = nullptr;
  h->onDeactivate = nullptr;
  return *h;
}

struct Frame {
  std::vector<uint8_t> rgba;
  int w = 0, h = 0;
  // r, g, b, a of stage pixel (x, y), top row first.
  std::array<int, 4> at(int x, int y) const {
    const uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
};

inline Frame renderAndRead(gpu::DisplayObject& root) {
  host::SdlHost& h = glHost();
  h.render(root);
  Frame f;
  EXPECT_TRUE(h.renderer().readPixels(f.rgba, f.w, f.h));
  return f;
}

// A texture of one premultiplied ARGB colour.
inline std::shared_ptr<gpu::Texture> solid(int w, int h, uint32_t argb, bool mips = false) {
  return std::make_shared<gpu::Texture>(w, h, std::vector<uint32_t>(size_t(w) * size_t(h), argb), mips);
}

inline std::unique_ptr<gpu::Image> imageOf(std::shared_ptr<gpu::Texture> t, float x, float y) {
  auto img = std::make_unique<gpu::Image>(gpu::SubTexture(std::move(t)));
  img->x = x;
  img->y = y;
  return img;
}

}  // namespace gltest
