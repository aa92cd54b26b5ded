// The real renderer against Mesa's software GL: pixels read back from an offscreen frame.
#include "gpu/gl_renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "gl_host.h"

using namespace gltest;

namespace {

void expectNear(std::array<int, 4> got, std::array<int, 3> want, int tol, const char* what) {
  for (int i = 0; i < 3; ++i) EXPECT_NEAR(got[size_t(i)], want[size_t(i)], tol) << what << " channel " << i;
}

TEST(GlRenderer, TintedHalfAlphaAndAdditiveImages) {
  gpu::Container root;
  auto white = solid(8, 8, 0xFFFFFFFF);
  auto red = solid(8, 8, 0xFFFF0000);
  auto green = solid(8, 8, 0xFF00FF00);
  // opaque tinted
  auto* tinted = root.addChild(imageOf(white, 4, 4));
  tinted->color = 0x3366CC;
  // half alpha over black
  auto* half = root.addChild(imageOf(red, 20, 4));
  half->alpha = 0.5f;
  // additive red over green
  root.addChild(imageOf(green, 36, 4));
  auto* add = root.addChild(imageOf(red, 36, 4));
  add->additive = true;
  // additive at half alpha over green
  root.addChild(imageOf(green, 52, 4));
  auto* addHalf = root.addChild(imageOf(red, 52, 4));
  addHalf->additive = true;
  addHalf->alpha = 0.5f;

  Frame f = renderAndRead(root);
  ASSERT_EQ(f.w, kW);
  ASSERT_EQ(f.h, kH);
  expectNear(f.at(8, 8), {0x33, 0x66, 0xCC}, 1, "tinted");
  expectNear(f.at(24, 8), {128, 0, 0}, 2, "half alpha");
  expectNear(f.at(40, 8), {255, 255, 0}, 1, "additive");
  expectNear(f.at(56, 8), {128, 255, 0}, 2, "additive half");
  expectNear(f.at(2, 2), {0, 0, 0}, 0, "cleared to black");
}

TEST(GlRenderer, ScreenshotWritesPngOfTheStage) {
  gpu::Container root;
  root.addChild(imageOf(solid(16, 16, 0xFF0000FF), 0, 0));
  host::SdlHost& h = glHost();
  h.render(root);
  const std::string path = testing::TempDir() + "wrendal-shot.png";
  std::remove(path.c_str());
  ASSERT_TRUE(h.screenshot(path));
  std::ifstream in(path, std::ios::binary);
  std::vector<unsigned char> png((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ASSERT_GT(png.size(), 33u);
  EXPECT_EQ(0, std::memcmp(png.data(), "\x89PNG\r\n\x1a\n", 8));
  auto be32 = [&](size_t o) { return (png[o] << 24) | (png[o + 1] << 16) | (png[o + 2] << 8) | png[o + 3]; };
  EXPECT_EQ(be32(16), kW);  // IHDR width
  EXPECT_EQ(be32(20), kH);
}

}  // namespace
