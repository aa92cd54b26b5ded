// A sprite stamped straight into a batch writes the very bytes stamp() writes through its image.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <vector>

#include "render/stamp.h"

namespace {

TEST(StampSprite, WritesTheQuadOfStampBitForBit) {
  auto tex = std::make_shared<gpu::Texture>(64, 32, std::vector<uint32_t>(64 * 32, 0xFFFFFFFF), false);
  gpu::Image img(gpu::SubTexture(tex, 8, 4, 20, 10));
  img.pivotX = 3;
  img.pivotY = 7.5f;
  const wrendal::Sprite sprite = wrendal::spriteOf(img);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    double x, y, rotation, scaleX, scaleY;
    uint32_t tint;
    double alpha;
  };
  // upright and -0 turns, turned, negative and zero scales, places at -0 and far out, alphas out
  // of range and NaN, a tint with bits above the colour
  const Case cases[] = {
      {100.25, 200.75, 0, 1.5, 1.5, 0xFFFFFF, 1},      {0, -0.0, 0, 2, 2, 0xFF8040, 0.5},
      {-0.0, 0, -0.0, 1, 1, 0x123456, 0.25},           {33.3, -12.1, 1.3, 0.7, 2.2, 0xABCDEF, 0.9},
      {21600.1, 21599.9, -2.9, 0.3, 0.3, 0x7F7F7F, 2}, {5, 5, 1e-9, -1.5, 1, 0xFF000000u | 0x00FF00, -0.2},
      {5, 5, 3.14159, 0, 1, 0xFFFFFF, nan},            {1e7, -1e7, 100.0, 1e-3, 4, 0x010203, 0.001},
      {0, -0.0, 0, 1, 0, 0xFFFFFF, 1},  // the corner's offset is -0: 0 × w + (-0) makes it +0
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const Case& c = cases[i];
    gpu::QuadBatch viaImage, viaSprite;
    wrendal::stamp(viaImage, img, c.x, c.y, c.rotation, c.scaleX, c.scaleY, c.tint, c.alpha);
    wrendal::stampSprite(viaSprite, sprite, c.x, c.y, c.rotation, c.scaleX, c.scaleY, c.tint, c.alpha);
    ASSERT_EQ(viaImage.numQuads(), 1u) << i;
    ASSERT_EQ(viaSprite.numQuads(), 1u) << i;
    EXPECT_EQ(std::memcmp(viaImage.vertices().data(), viaSprite.vertices().data(), 4 * sizeof(gpu::Vertex)), 0)
        << "case " << i;
  }

  // a batch of another texture takes neither
  gpu::QuadBatch other;
  other.useTexture(std::make_shared<gpu::Texture>(8, 8, std::vector<uint32_t>(64, 0), false));
  wrendal::stampSprite(other, sprite, 1, 1, 0, 1, 1, 0xFFFFFF, 1);
  EXPECT_EQ(other.numQuads(), 0u);
}

}  // namespace
