// The real renderer against Mesa's software GL: pixels read back from an offscreen frame.
#include "gpu/gl_renderer.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <algorithm>
#include <cstdlib>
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

gpu::GlRenderer& gl() { return glHost().glRenderer(); }

void fillBatch(gpu::QuadBatch& b, const std::shared_ptr<gpu::Texture>& t, int n, uint32_t lastTint = 0xFFFFFF) {
  b.clear();
  for (int i = 0; i < n; ++i) {
    gpu::Image img{gpu::SubTexture(t)};
    img.x = float(4 + (i % 8) * 12);
    img.y = float(4 + (i / 8 % 6) * 12);
    if (i == n - 1) img.color = lastTint;
    b.addImage(img);
  }
}

TEST(GlRenderer, RebuiltBatchUploadsOnlyWhenItChanged) {
  gpu::Container root;
  auto t = solid(8, 8, 0xFFFFFFFF);
  auto* moving = root.addChild(std::make_unique<gpu::QuadBatch>());
  auto* still = root.addChild(std::make_unique<gpu::QuadBatch>());
  fillBatch(*still, solid(4, 4, 0xFF00FF00), 2);
  fillBatch(*moving, t, 3);
  renderAndRead(root);
  EXPECT_EQ(moving->uploads(), 1u);
  EXPECT_EQ(still->uploads(), 1u);
  EXPECT_EQ(gl().lastFrame().batchUploads, 2);
  for (int frame = 0; frame < 5; ++frame) {
    glHost().beginFrame();
    fillBatch(*moving, t, 3);  // cleared and rebuilt, same quads
    renderAndRead(root);
    EXPECT_EQ(gl().lastFrame().batchUploads, 0) << "frame " << frame;
  }
  EXPECT_EQ(moving->uploads(), 1u);
  EXPECT_EQ(still->uploads(), 1u);

  // The last quad changes colour: only then is the batch sent again, and the change shows.
  fillBatch(*moving, t, 3, 0xFF0000);
  Frame f = renderAndRead(root);
  EXPECT_EQ(moving->uploads(), 2u);
  EXPECT_EQ(still->uploads(), 1u);
  expectNear(f.at(4 + 2 * 12 + 4, 8), {255, 0, 0}, 1, "changed quad");
  expectNear(f.at(4 + 1 * 12 + 4, 8), {255, 255, 255}, 1, "unchanged quad");

  // Growing past the GPU buffer's room is an upload too, and every quad is drawn.
  fillBatch(*moving, t, 40);
  f = renderAndRead(root);
  EXPECT_EQ(moving->uploads(), 3u);
  expectNear(f.at(4 + 7 * 12 + 4, 4 + 4 * 12 + 4), {255, 255, 255}, 1, "quad 39");
}

// A batch changed in two places far apart sends just those two quads, and draws exactly as the
// same quads sent whole to a new buffer.
TEST(GlRenderer, ChangedQuadsAloneAreSentAndDrawLikeAWholeUpload) {
  auto t = solid(8, 8, 0xFFFFFFFF);
  auto build = [&](gpu::QuadBatch& b, uint32_t tint3, uint32_t tint36) {
    b.clear();
    for (int i = 0; i < 40; ++i) {
      gpu::Image img{gpu::SubTexture(t)};
      img.x = float(4 + (i % 8) * 12);
      img.y = float(4 + (i / 8) * 12);
      img.color = i == 3 ? tint3 : i == 36 ? tint36 : 0xFFFFFF;
      b.addImage(img);
    }
  };
  gpu::Container root;
  auto* batch = root.addChild(std::make_unique<gpu::QuadBatch>());
  build(*batch, 0xFFFFFF, 0xFFFFFF);
  renderAndRead(root);
  build(*batch, 0xFF0000, 0x0000FF);
  const Frame partly = renderAndRead(root);
  EXPECT_EQ(gl().lastFrame().batchUploads, 1);
  EXPECT_EQ(gl().lastFrame().uploadRanges, 2);
  EXPECT_EQ(gl().lastFrame().bytesUploaded, 2 * 4 * sizeof(gpu::Vertex));
  expectNear(partly.at(4 + 3 * 12 + 4, 8), {255, 0, 0}, 0, "quad 3");
  expectNear(partly.at(4 + 4 * 12 + 4, 4 + 4 * 12 + 4), {0, 0, 255}, 0, "quad 36");

  gpu::Container fresh;
  fresh.addChild(std::make_unique<gpu::QuadBatch>(*batch));
  const Frame whole = renderAndRead(fresh);
  EXPECT_EQ(gl().lastFrame().bytesUploaded, 40 * 4 * sizeof(gpu::Vertex));
  EXPECT_TRUE(partly.rgba == whole.rgba) << "the partly sent batch draws as the whole one";
}

TEST(GlRenderer, OneDrawPerBatchAndMergedLooseImages) {
  auto a = solid(4, 4, 0xFFFFFFFF), b = solid(4, 4, 0xFF808080);
  {
    gpu::Container root;
    auto* big = root.addChild(std::make_unique<gpu::QuadBatch>());
    auto* small = root.addChild(std::make_unique<gpu::QuadBatch>());
    // more quads than 16-bit indices reach
    fillBatch(*big, a, 20000);
    fillBatch(*small, b, 10);
    renderAndRead(root);
    EXPECT_EQ(gl().drawCallsLastFrame(), 2);
  }
  struct Case {
    const char* order;  // textures of consecutive loose images; '+' marks an additive one
    int draws;
  };
  const Case cases[] = {{"aaaa", 1}, {"aaba", 3}, {"abab", 4}, {"aa+aa", 3}, {"bbbb", 1}};
  for (const Case& c : cases) {
    gpu::Container root;
    bool additive = false;
    for (const char* p = c.order; *p; ++p) {
      if (*p == '+') {
        additive = true;
        continue;
      }
      auto* img = root.addChild(imageOf(*p == 'a' ? a : b, float(p - c.order) * 5, 0));
      img->additive = additive;
      additive = false;
    }
    renderAndRead(root);
    EXPECT_EQ(gl().drawCallsLastFrame(), c.draws) << c.order;
  }
}

// GLES 2 without 32-bit indices: a batch longer than 16-bit indices reach is drawn in pieces.
TEST(GlRenderer, BigBatchWithShortIndicesDrawsEveryQuad) {
  gpu::Container root;
  auto* big = root.addChild(std::make_unique<gpu::QuadBatch>());
  auto t = solid(4, 4, 0xFFFFFFFF);
  gpu::Image img{gpu::SubTexture(t)};
  for (int i = 0; i < 20000; ++i) {
    // everything off stage but quads 16383 (the last of the first piece) and 19999
    img.x = i == 16383 ? 10.0f : (i == 19999 ? 30.0f : -50.0f);
    img.color = i == 16383 ? 0xFF0000 : 0x00FF00;
    big->addImage(img);
  }
  gl().useShortIndicesOnly(true);
  Frame f = renderAndRead(root);
  gl().useShortIndicesOnly(false);
  EXPECT_EQ(gl().drawCallsLastFrame(), 2);
  EXPECT_EQ(gl().lastFrame().glError, 0u);
  expectNear(f.at(12, 2), {255, 0, 0}, 0, "last quad of the first piece");
  expectNear(f.at(32, 2), {0, 255, 0}, 0, "last quad of the batch");
  renderAndRead(root);
  EXPECT_EQ(gl().drawCallsLastFrame(), 1);
}

TEST(GlRenderer, PremultipliedEdgesHaveNoDarkFringe) {
  gpu::Container root;
  auto* bg = root.addChild(imageOf(solid(4, 4, 0xFFFFFFFF), 0, 0));
  bg->setScale(40);
  // opaque red | half-covered red | nothing, magnified so that filtering blends across the edges
  auto edge = std::make_shared<gpu::Texture>(3, 1, std::vector<uint32_t>{0xFFFF0000, 0x80800000, 0x00000000}, false);
  auto* img = root.addChild(imageOf(edge, 8, 8));
  img->scaleX = 32;
  img->scaleY = 16;
  Frame f = renderAndRead(root);
  int blended = 0;
  for (int x = 8; x < 8 + 96; ++x) {
    auto p = f.at(x, 16);
    EXPECT_GE(p[0], 254) << "red dips at x " << x;
    EXPECT_NEAR(p[1], p[2], 1) << "x " << x;
    if (p[1] > 10 && p[1] < 245) ++blended;
  }
  EXPECT_GT(blended, 20) << "the magnified edge is filtered";
  expectNear(f.at(8 + 48, 16), {255, 127, 127}, 2, "half-covered texel");
}

TEST(GlRenderer, TransformsAlphaAndVisibilityDownTheTree) {
  gpu::Container root;
  root.setScale(0.5f);  // like the scene root's layout scale
  auto* layer = root.addChild(std::make_unique<gpu::Container>());
  layer->alpha = 0.5f;
  layer->setPosition(100, 40);
  auto* img = layer->addChild(imageOf(solid(40, 20, 0xFFFFFFFF), 0, 0));
  img->alpha = 0.5f;
  img->pivotX = 20;
  img->pivotY = 10;
  img->rotation = 1.5707963f;  // now 20 wide, 40 tall in layer space; 10 x 20 on screen
  auto* hidden = root.addChild(std::make_unique<gpu::Container>());
  hidden->visible = false;
  hidden->addChild(imageOf(solid(8, 8, 0xFFFF0000), 0, 0));
  Frame f = renderAndRead(root);
  expectNear(f.at(50, 20), {64, 64, 64}, 2, "alpha 0.5 x 0.5");
  expectNear(f.at(53, 28), {64, 64, 64}, 2, "inside the rotated picture");
  expectNear(f.at(57, 20), {0, 0, 0}, 0, "beyond its rotated width");
  expectNear(f.at(50, 32), {0, 0, 0}, 0, "beyond its rotated height");
  expectNear(f.at(1, 1), {0, 0, 0}, 0, "invisible container");
}

// Fills a container with a bit of everything a flattened layer may hold.
void buildMixed(gpu::Container& c, const std::shared_ptr<gpu::Texture>& a, const std::shared_ptr<gpu::Texture>& b) {
  for (int i = 0; i < 6; ++i) {
    auto* img = c.addChild(imageOf(i % 3 == 2 ? b : a, float(6 + i * 14), 10));
    img->color = i % 2 ? 0xFF8040 : 0x40C0FF;
    img->alpha = 0.3f + 0.1f * float(i);
  }
  auto* add = c.addChild(imageOf(b, 20, 14));
  add->additive = true;
  auto* sub = c.addChild(std::make_unique<gpu::Container>());
  sub->setPosition(10, 40);
  sub->alpha = 0.7f;
  auto* rot = sub->addChild(imageOf(a, 30, 10));
  rot->rotation = 0.6f;
  rot->setScale(1.5f);
  auto* batch = sub->addChild(std::make_unique<gpu::QuadBatch>());
  batch->x = 50;
  fillBatch(*batch, b, 4);
}

TEST(GlRenderer, FlattenedContainerLooksTheSameAndIsCached) {
  auto a = solid(10, 10, 0xFFFFFFFF), b = solid(12, 8, 0xC0404040);
  gpu::Container root;
  auto* layer = root.addChild(std::make_unique<gpu::Container>());
  layer->setPosition(3, 2);
  layer->alpha = 0.9f;
  buildMixed(*layer, a, b);
  Frame plain = renderAndRead(root);
  const int plainDraws = gl().drawCallsLastFrame();

  layer->flatten();
  Frame flat = renderAndRead(root);
  int worst = 0, lit = 0;
  for (size_t i = 0; i < plain.rgba.size(); ++i) {
    worst = std::max(worst, std::abs(int(plain.rgba[i]) - int(flat.rgba[i])));
    if (i % 4 == 0 && plain.rgba[i] > 20) ++lit;
  }
  EXPECT_LE(worst, 2);
  EXPECT_GT(lit, 500) << "the scene draws something";
  EXPECT_LE(gl().drawCallsLastFrame(), plainDraws);

  // Later frames reuse the cache: nothing uploaded, and changes show only after flatten() again.
  renderAndRead(root);
  EXPECT_EQ(gl().lastFrame().batchUploads, 0);
  EXPECT_EQ(gl().lastFrame().streamedQuads, 0u);
  auto* first = static_cast<gpu::Image*>(layer->childAt(0));
  first->color = 0xFF0000;
  first->alpha = 1;
  Frame stale = renderAndRead(root);
  EXPECT_EQ(stale.rgba, flat.rgba);
  layer->flatten();
  Frame fresh = renderAndRead(root);
  expectNear(fresh.at(3 + 6 + 5, 2 + 10 + 5), {255 * 9 / 10, 0, 0}, 2, "re-flattened");

  layer->unflatten();
  first->color = 0x00FF00;
  Frame live = renderAndRead(root);
  expectNear(live.at(3 + 6 + 5, 2 + 10 + 5), {0, 230, 0}, 2, "unflattened again");
}

TEST(GlRenderer, MipmappedSheetSamplesItsAverageWhenShrunk) {
  // 2048 x 2048 sheet of columns: three white, one black. At 1/32 size the mipmap chain gives
  // the average, 3/4 white; sampling the full-size picture would give stripes or half grey.
  std::vector<uint32_t> px(2048 * 2048);
  for (size_t i = 0; i < px.size(); ++i) px[i] = (i % 4 == 3) ? 0xFF000000 : 0xFFFFFFFF;
  auto sheet = std::make_shared<gpu::Texture>(2048, 2048, px, true);
  auto flat = std::make_shared<gpu::Texture>(2048, 2048, std::move(px), false);
  gpu::Container root;
  auto* a = root.addChild(imageOf(sheet, 0, 0));
  a->setScale(1.0f / 32);
  auto* b = root.addChild(imageOf(flat, 64, 0));
  b->setScale(1.0f / 32);
  const uint64_t before = gl().totalTextureUploads();
  Frame f = renderAndRead(root);
  EXPECT_EQ(gl().lastFrame().glError, 0u);
  EXPECT_EQ(gl().totalTextureUploads(), before + 2);
  for (int y : {5, 32, 60}) expectNear(f.at(32, y), {191, 191, 191}, 4, "mipmapped");
  EXPECT_GT(std::abs(f.at(64 + 32, 32)[0] - 191), 30) << "without mipmaps the stripes alias";

  // Unchanged textures are not sent again.
  renderAndRead(root);
  EXPECT_EQ(gl().lastFrame().textureUploads, 0);
}

TEST(GlRenderer, TextureReadFromItsSourceInBandsLooksAsFromMemory) {
  // The same mipmapped picture, once held in memory, once handed over a few rows at a time (as the
  // texture cache on disk hands the sheets): drawn at full size and shrunk, texel for texel alike.
  std::vector<uint32_t> px(256 * 256);
  for (size_t i = 0; i < px.size(); ++i) {
    const uint32_t a = (i * 7) % 256 < 128 ? 0xFF : 0x80, c = uint32_t(i * 2654435761u >> 24) % (a + 1);
    px[i] = a << 24 | c << 16 | ((c * 3) % (a + 1)) << 8 | ((i / 256) % (a + 1));
  }
  auto held = std::make_shared<gpu::Texture>(256, 256, px, true);
  auto streamed = std::make_shared<gpu::Texture>(256, 256, std::vector<uint32_t>(), true, false);
  streamed->setPixelSource([px](const gpu::Texture::RowSink& sink) {
    for (int y = 0; y < 256; y += 10)
      if (!sink(y, std::min(10, 256 - y), px.data() + size_t(y) * 256)) return false;
    return true;
  });
  // a source that fails is asked once and leaves its texture blank, without a GL error
  auto broken = std::make_shared<gpu::Texture>(64, 64, std::vector<uint32_t>(), true, false);
  int asked = 0;
  broken->setPixelSource([&asked](const gpu::Texture::RowSink&) { return ++asked, false; });

  for (float scale : {0.4f, 1.0f / 7, 1.0f / 40}) {
    Frame f[2];
    for (int i = 0; i < 2; ++i) {
      gpu::Container root;
      root.addChild(imageOf(i ? streamed : held, 0, 0))->setScale(scale);
      root.addChild(imageOf(broken, 110, 0))->setScale(0.5f);
      f[i] = renderAndRead(root);
      EXPECT_EQ(gl().lastFrame().glError, 0u);
    }
    EXPECT_TRUE(f[0].rgba == f[1].rgba) << "scale " << scale;
  }
  EXPECT_FALSE(streamed->pixelsResident()) << "its pixels go once the GPU holds them";
  EXPECT_EQ(asked, 1);
}

TEST(GlRenderer, RepeatingTextureTilesOneQuad) {
  // 4 x 4 texels: two red columns, then two blue; a region 4 times as wide repeats them
  std::vector<uint32_t> px(16);
  for (size_t i = 0; i < px.size(); ++i) px[i] = (i % 4 < 2) ? 0xFFFF0000 : 0xFF0000FF;
  auto tile = std::make_shared<gpu::Texture>(4, 4, px, true);
  tile->setRepeat(true);
  // the same columns in a size that may not repeat: clamped, the last column runs on
  std::vector<uint32_t> px5(20);
  for (size_t i = 0; i < px5.size(); ++i) px5[i] = (i % 5 < 2) ? 0xFFFF0000 : 0xFF0000FF;
  auto npot = std::make_shared<gpu::Texture>(5, 4, px5, false);
  npot->setRepeat(true);
  gpu::Container root;
  auto* a = root.addChild(std::make_unique<gpu::Image>(gpu::SubTexture(tile, 0, 0, 16, 4)));
  a->setScale(5);  // texel k's centre falls on pixel 5k + 2's
  auto* b = root.addChild(std::make_unique<gpu::Image>(gpu::SubTexture(npot, 0, 0, 20, 4)));
  b->setScale(5);
  b->y = 32;
  Frame f = renderAndRead(root);
  EXPECT_EQ(gl().lastFrame().glError, 0u);
  EXPECT_EQ(gl().lastFrame().quads, 2u);
  for (int k = 0; k < 16; ++k) {
    const bool red = k % 4 < 2;
    expectNear(f.at(5 * k + 2, 8), {red ? 255 : 0, 0, red ? 0 : 255}, 1, "repeated");
  }
  for (int k = 5; k < 20; ++k) expectNear(f.at(5 * k + 2, 40), {0, 0, 255}, 1, "clamped");
}

TEST(GlRenderer, OpaqueCoverHidesWhatIsUnderItAndLooksTheSame) {
  // a busy scene, then a picture over the whole view: opaque, half transparent, or one pixel short
  std::vector<uint32_t> px(64 * 64);
  for (size_t i = 0; i < px.size(); ++i) px[i] = 0xFF000000u | uint32_t(i * 2654435761u >> 8);
  auto cover = std::make_shared<gpu::Texture>(64, 64, std::move(px), true);
  struct Case {
    const char* name;
    float alpha, x;
    bool hidesTheRest;
  };
  const Case cases[] = {{"covering", 1, 0, true}, {"half transparent", 0.5f, 0, false}, {"one pixel short", 1, 1, false}};
  for (const Case& c : cases) {
    Frame frames[2];
    int draws[2];
    for (bool opaque : {false, true}) {
      gpu::Container root;
      root.addChild(imageOf(solid(8, 8, 0xFFFF0000), 4, 4));
      root.addChild(imageOf(solid(8, 8, 0x80008000), 30, 30))->additive = true;
      auto* top = root.addChild(std::make_unique<gpu::Image>(gpu::SubTexture(cover)));
      top->scaleX = float(kW) / 64;
      top->scaleY = float(kH) / 64;
      top->x = c.x;
      top->alpha = c.alpha;
      top->opaque = opaque;
      frames[opaque] = renderAndRead(root);
      draws[opaque] = gl().drawCallsLastFrame();
    }
    EXPECT_EQ(frames[1].rgba, frames[0].rgba) << c.name << ": the flag changes nothing on screen";
    EXPECT_EQ(draws[0], 3) << c.name;
    EXPECT_EQ(draws[1], c.hidesTheRest ? 1 : 3) << c.name;
  }
}

TEST(GlRenderer, CountsTheViewsCoveredByHowTheyAreBlended) {
  // an opaque floor over the view, a blended picture half off its right edge, an additive one turned
  // by 45 degrees (its bounding box is larger than it)
  gpu::Container root;
  auto* floor = root.addChild(imageOf(solid(kW, kH, 0xFF203040), 0, 0));
  floor->opaque = true;
  root.addChild(imageOf(solid(64, 48, 0x80800000), float(kW - 32), 0));
  auto* turned = root.addChild(imageOf(solid(16, 16, 0xFF00FF00), 60, 40));
  turned->additive = true;
  turned->rotation = 3.14159265f / 4;
  const double view = double(kW) * kH;
  gl().countCoverage(true);
  const Frame counted = renderAndRead(root);
  const auto s = gl().lastFrame();
  gl().countCoverage(false);
  EXPECT_NEAR(s.opaqueScreens, 1.0, 1e-6);
  EXPECT_NEAR(s.blendedScreens, 32 * 48 / view, 1e-6);
  EXPECT_NEAR(s.additiveScreens, 16 * 16 / view, 1e-4);
  const Frame plain = renderAndRead(root);
  EXPECT_EQ(gl().lastFrame().opaqueScreens, 0) << "not counted unless asked";
  EXPECT_EQ(plain.rgba, counted.rgba) << "counting changes nothing on screen";
}

TEST(GlRenderer, MagnifiedMipmappedPictureLooksAsWithoutMipmaps) {
  // One mipmapped texture drawn enlarged and shrunk in the same frame: the enlarged copy matches
  // the plain texture exactly, the shrunk one still takes the mipmap average.
  std::vector<uint32_t> px(64 * 64);
  for (size_t i = 0; i < px.size(); ++i) px[i] = (i % 4 == 3) ? 0xFF000000 : 0xFFFFFFFF;
  auto mipped = std::make_shared<gpu::Texture>(64, 64, px, true);
  auto plain = std::make_shared<gpu::Texture>(64, 64, std::move(px), false);
  Frame f[2];
  for (int i = 0; i < 2; ++i) {
    gpu::Container root;
    root.addChild(imageOf(i ? mipped : plain, 0, 0))->setScale(1.5f);
    root.addChild(imageOf(mipped, 100, 0))->setScale(1.0f / 16);
    f[i] = renderAndRead(root);
    EXPECT_EQ(gl().lastFrame().glError, 0u);
  }
  for (int y = 0; y < 96; ++y)
    for (int x = 0; x < 96; ++x) ASSERT_EQ(f[1].at(x, y), f[0].at(x, y)) << x << "," << y;
  expectNear(f[1].at(102, 2), {191, 191, 191}, 4, "shrunk");
}

TEST(GlRenderer, NonPowerOfTwoTextureAskingForMipmapsStillDraws) {
  gpu::Container root;
  auto* img = root.addChild(imageOf(solid(100, 60, 0xFF00C0FF, true), 0, 0));
  img->setScale(0.25f);
  Frame f = renderAndRead(root);
  EXPECT_EQ(gl().lastFrame().glError, 0u);
  expectNear(f.at(10, 7), {0, 0xC0, 0xFF}, 1, "NPOT, no mipmaps");
}

TEST(GlRenderer, NewPixelsAreUploadedAgain) {
  gpu::Container root;
  auto t = solid(8, 8, 0xFFFF0000);
  root.addChild(imageOf(t, 0, 0));
  renderAndRead(root);
  t->setPixels(std::vector<uint32_t>(64, 0xFF0000FF));
  Frame f = renderAndRead(root);
  EXPECT_EQ(gl().lastFrame().textureUploads, 1);
  expectNear(f.at(3, 3), {0, 0, 255}, 0, "new pixels");
}

TEST(GlRenderer, DeadTexturesAndBatchesFreeTheirNames) {
  gpu::Container root;
  auto* b = root.addChild(std::make_unique<gpu::QuadBatch>());
  {
    auto t = solid(8, 8, 0xFFFFFFFF);
    fillBatch(*b, t, 2);
    renderAndRead(root);
    root.disposeChild(b);  // the batch held the last reference to t
  }
  renderAndRead(root);
  EXPECT_EQ(gl().lastFrame().namesDeleted, 2);
}

TEST(GlRenderer, LostContextUploadsEverythingAgain) {
  host::SdlHost& h = glHost();
  gpu::Container root;
  auto t = solid(8, 8, 0xFFFFFFFF);
  auto* tinted = root.addChild(imageOf(t, 4, 4));
  tinted->color = 0x20A060;
  auto* batch = root.addChild(std::make_unique<gpu::QuadBatch>());
  fillBatch(*batch, solid(4, 4, 0xFFFF00FF), 1);
  batch->y = 40;
  auto* flat = root.addChild(std::make_unique<gpu::Container>());
  flat->addChild(imageOf(solid(6, 6, 0xFF0000FF), 60, 4));
  flat->flatten();
  Frame before = renderAndRead(root);

  ASSERT_TRUE(h.recreateContext());
  Frame after = renderAndRead(root);
  EXPECT_EQ(gl().lastFrame().glError, 0u);
  EXPECT_EQ(gl().lastFrame().textureUploads, 3);
  EXPECT_EQ(gl().lastFrame().batchUploads, 2);  // the batch and the flattened layer's cache
  EXPECT_EQ(before.rgba, after.rgba);
}

}  // namespace
