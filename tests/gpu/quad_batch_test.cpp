// CPU side of the batches: where addImage puts a quad, what colour it packs, and when a rebuilt
// batch needs an upload.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "gpu/display.h"

namespace {

// One picture placement and where its corners must land. The fields down to `rotation`, which is
// in radians, are copied onto an Image; `outer` is the extra matrix handed to addImage and applies
// after the image's own placement.
struct QuadCase {
  const char* name;
  float x, y, pivotX, pivotY, scaleX, scaleY, rotation;
  gpu::Matrix outer;
  float corners[8];  // (0,0) (w,0) (0,h) (w,h) of a 32 x 16 picture
};

// Sets only the offset and leaves the rest of a default Matrix as it is; the cases whose outer is
// {} expect such a matrix to change nothing.
gpu::Matrix translate(float tx, float ty) {
  gpu::Matrix m;
  m.tx = tx;
  m.ty = ty;
  return m;
}

const float kHalfPi = 1.5707963267948966f;

// The pivot is the picture point that lands on x, y, and scale and rotation act around it. In
// "pivot+scale" the left edge is 100 + (0 - 16) * 2 = 68 and the right edge 100 + (32 - 16) * 2 =
// 132. A quarter turn takes an offset (x, y) to (-y, x), so in "rotated pivot" the first corner's
// offset (-16, -8) becomes (8, -16) and lands on (58, 34).
const QuadCase kQuads[] = {
    // name            x    y   pivot      scale     rot      outer            corners
    {"plain",          10,  20, 0,  0,     1,  1,    0,       {},              {10, 20, 42, 20, 10, 36, 42, 36}},
    {"pivot+scale",    100, 100, 16, 8,    2,  2,    0,       {},              {68, 84, 132, 84, 68, 116, 132, 116}},
    {"rotated 90",     0,   0,  0,  0,     1,  1,    kHalfPi, {},              {0, 0, 0, 32, -16, 0, -16, 32}},
    {"rotated pivot",  50,  50, 16, 8,     1,  1,    kHalfPi, {},              {58, 34, 58, 66, 42, 34, 42, 66}},
    {"mirrored",       0,   0,  16, 0,     -1, 1,    0,       {},              {16, 0, -16, 0, 16, 16, -16, 16}},
    {"uneven scale",   0,   0,  0,  0,     0.5f, 3,  0,       {},              {0, 0, 16, 0, 0, 48, 16, 48}},
    {"outer moved",    10,  20, 0,  0,     1,  1,    0,       translate(-10, 5), {0, 25, 32, 25, 0, 41, 32, 41}},
};

class QuadMath : public testing::TestWithParam<QuadCase> {};

TEST_P(QuadMath, CornersAndTextureCoordinates) {
  const QuadCase& c = GetParam();
  // The pixel vector is empty because addImage needs just the texture's size; nothing here is
  // drawn or uploaded.
  auto tex = std::make_shared<gpu::Texture>(64, 32, std::vector<uint32_t>{}, false);
  gpu::Image img(gpu::SubTexture(tex, 16, 8, 32, 16));
  img.x = c.x;
  img.y = c.y;
  img.pivotX = c.pivotX;
  img.pivotY = c.pivotY;
  img.scaleX = c.scaleX;
  img.scaleY = c.scaleY;
  img.rotation = c.rotation;
  gpu::QuadBatch b;
  b.addImage(img, 1.0f, c.outer);
  ASSERT_EQ(b.numQuads(), 1u);
  auto v = b.vertices();
  // The 32 x 16 cut at (16, 8) of a 64 x 32 texture: u runs from 16/64 to 48/64 and v from 8/32 to
  // 24/32. These stay the same in each case, as placement moves the corners but not what they
  // sample.
  const float uv[8] = {0.25f, 0.25f, 0.75f, 0.25f, 0.25f, 0.75f, 0.75f, 0.75f};
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(v[size_t(i)].x, c.corners[2 * i], 1e-4) << "corner " << i;
    EXPECT_NEAR(v[size_t(i)].y, c.corners[2 * i + 1], 1e-4) << "corner " << i;
    EXPECT_FLOAT_EQ(v[size_t(i)].u, uv[2 * i]);
    EXPECT_FLOAT_EQ(v[size_t(i)].v, uv[2 * i + 1]);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, QuadMath, testing::ValuesIn(kQuads),
                         [](const auto& info) {
                           // GoogleTest accepts only letters, digits and underscores in a
                           // parameter name, so "pivot+scale" becomes "pivot_scale". Names must
                           // still differ after this replacement.
                           std::string n = info.param.name;
                           for (char& ch : n)
                             if (!isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return n;
                         });

// Expected bytes are channel * alpha * alphaMul, rounded: 0xFF8000 at 0.5 gives 255 * 0.5 = 127.5,
// so 128 for red, 128 * 0.5 = 64 for green, and 128 for alpha itself.
struct ColorCase {
  uint32_t tint;
  float alpha, alphaMul;
  uint8_t r, g, b, a;  // premultiplied bytes in memory
};

TEST(QuadBatch, PacksTintTimesAlphaPremultiplied) {
  const ColorCase cases[] = {
      {0xFFFFFF, 1.0f, 1.0f, 255, 255, 255, 255},
      {0xFF8000, 0.5f, 1.0f, 128, 64, 0, 128},
      {0xFF8000, 0.5f, 0.5f, 64, 32, 0, 64},   // image alpha × batch-time alpha
      {0x3366CC, 1.0f, 1.0f, 0x33, 0x66, 0xCC, 255},
      {0xFFFFFF, 2.0f, 1.0f, 255, 255, 255, 255},  // above 1 acts as 1
      {0xFFFFFF, -1.0f, 1.0f, 0, 0, 0, 0},
      {0xFFFFFF, NAN, 1.0f, 0, 0, 0, 0},
  };
  auto tex = std::make_shared<gpu::Texture>(4, 4, std::vector<uint32_t>{}, false);
  for (const ColorCase& c : cases) {
    gpu::Image img{gpu::SubTexture(tex)};
    img.color = c.tint;
    img.alpha = c.alpha;
    gpu::QuadBatch b;
    b.addImage(img, c.alphaMul);
    ASSERT_EQ(b.numQuads(), 1u);
    const uint32_t got = b.vertices()[0].rgba;
    // Read byte by byte, since the order in memory is what a vertex attribute of four bytes sees,
    // whatever the integer looks like.
    const uint8_t* p = reinterpret_cast<const uint8_t*>(&got);
    EXPECT_EQ(p[0], c.r) << std::hex << c.tint << " alpha " << c.alpha;
    EXPECT_EQ(p[1], c.g) << std::hex << c.tint << " alpha " << c.alpha;
    EXPECT_EQ(p[2], c.b) << std::hex << c.tint << " alpha " << c.alpha;
    EXPECT_EQ(p[3], c.a) << std::hex << c.tint << " alpha " << c.alpha;
    for (auto& v : b.vertices()) EXPECT_EQ(v.rgba, got);
  }
}

TEST(QuadBatch, FirstTextureDecidesAndBadImagesAreSkipped) {
  auto a = std::make_shared<gpu::Texture>(4, 4, std::vector<uint32_t>{}, false);
  auto other = std::make_shared<gpu::Texture>(4, 4, std::vector<uint32_t>{}, false);
  auto empty = std::make_shared<gpu::Texture>(0, 0, std::vector<uint32_t>{}, false);
  gpu::QuadBatch b;
  b.addImage(gpu::Image{});                        // no texture
  b.addImage(gpu::Image{gpu::SubTexture(empty)});  // nothing to sample
  EXPECT_EQ(b.numQuads(), 0u);
  b.addImage(gpu::Image{gpu::SubTexture(a)});
  b.addImage(gpu::Image{gpu::SubTexture(other)});
  b.addImage(gpu::Image{gpu::SubTexture(a)});
  // Two, not three: the quad from `other` is dropped without ending the batch, so the later one
  // from `a` still goes in.
  EXPECT_EQ(b.numQuads(), 2u);
  EXPECT_EQ(b.texture(), a);
  b.clear();
  b.addImage(gpu::Image{gpu::SubTexture(other)});  // a cleared batch takes any texture
  EXPECT_EQ(b.texture(), other);
}

// What the GPU holds stays valid while a rebuilt batch repeats it; only what changed is sent.
using Runs = std::vector<std::pair<size_t, size_t>>;  // [first, end) in quads

// Keeps one batch and one texture over several builds, so that each build is compared with what
// the batch held before.
struct Rebuilt {
  std::shared_ptr<gpu::Texture> tex = std::make_shared<gpu::Texture>(8, 8, std::vector<uint32_t>{}, false);
  gpu::QuadBatch b;
  bool viaRun = false;  // the middle half of the quads put through a QuadBatch::Run
  // Quad i sits at x = 10 * i, or one further if listed in `moved`, which is enough to make its
  // vertices differ. Indices at or beyond n have no effect.
  void build(size_t n, const std::vector<size_t>& moved = {}) {
    b.clear();
    gpu::Image img{gpu::SubTexture(tex)};
    auto place = [&](size_t i) {
      img.x = float(i * 10) + (std::find(moved.begin(), moved.end(), i) != moved.end() ? 1.0f : 0.0f);
    };
    // Without viaRun both bounds are n, so the first loop places everything and the rest is
    // skipped. With it, 150 quads split into 0-36 by addImage, 37-112 by the run and 113-149 by
    // addImage again.
    const size_t from = viaRun ? n / 4 : n, to = viaRun ? n - n / 4 : n;
    for (size_t i = 0; i < from; ++i) place(i), b.addImage(img);
    if (from < to) {
      // A run takes bare vertices with no image to name their texture, so the batch is told it
      // first.
      b.useTexture(tex);
      gpu::QuadBatch::Run run(b);
      for (size_t i = from; i < to; ++i) {
        place(i);
        gpu::Vertex q[4];
        gpu::writeQuad(img.texture, img.localMatrix(), gpu::packColor(img.color, img.alpha), q);
        // The stored quad is read only when compare() allows it. An equal one is kept without
        // writing; otherwise makeRoom() comes before the write, and at() is asked again after it,
        // not reused from the comparison.
        if (run.compare() && std::memcmp(run.at(), q, sizeof q) == 0) {
          run.keep();
        } else {
          run.makeRoom();
          std::memcpy(run.at(), q, sizeof q);
          run.take();
        }
      }
      // Ends the run before addImage goes on appending to the same batch.
      run.done();
    }
    for (size_t i = to; i < n; ++i) place(i), b.addImage(img);
  }
  // forEachChange reports a first vertex and a vertex count, while joinGap is in quads: vertices 8
  // to 11 become {2, 3}. Between moved quads 2 and 7 lie four unchanged ones, so a joinGap of 4
  // merges them and 3 does not.
  Runs changes(size_t joinGap) const {
    Runs r;
    b.forEachChange(joinGap, [&](size_t first, size_t n) { r.push_back({first / 4, (first + n) / 4}); });
    return r;
  }
};

// `quads` and `moved` describe the second build; the first is always 150 unmoved quads, marked as
// uploaded.
struct ChangeCase {
  const char* name;
  size_t quads;
  std::vector<size_t> moved;
  size_t joinGap;
  Runs want;
};

std::vector<size_t> span(size_t from, size_t to) {
  std::vector<size_t> v;
  for (size_t i = from; i < to; ++i) v.push_back(i);
  return v;
}

TEST(QuadBatch, RebuildSendsOnlyTheChangedQuads) {
  const ChangeCase cases[] = {
      {"same quads", 150, {}, 0, {}},
      {"a shorter prefix", 100, {}, 0, {}},
      {"two apart", 150, {2, 7}, 0, {{2, 3}, {7, 8}}},
      {"two joined across the gap", 150, {2, 7}, 4, {{2, 8}}},
      {"gap one wider than joined", 150, {2, 7}, 3, {{2, 3}, {7, 8}}},
      {"a run across words of the marks", 150, span(58, 70), 0, {{58, 70}}},
      {"mostly changed: the rest is sent uncompared", 150, span(0, 40), 0, {{0, 150}}},
      {"mostly changed from the middle on", 150, span(40, 80), 0, {{40, 150}}},
      {"first and last", 150, {0, 149}, 0, {{0, 1}, {149, 150}}},
      {"grown: the new end too", 160, {3}, 0, {{3, 4}, {150, 160}}},
      {"grown: joined to the new end", 160, {148}, 2, {{148, 160}}},
      {"shortened: only what is drawn", 100, {99, 120}, 0, {{99, 100}}},
  };
  // the same whether the quads are added one by one or partly put as a run
  for (bool viaRun : {false, true}) {
    for (const ChangeCase& c : cases) {
      // A fresh batch per case, so no marks carry over from the one before.
      Rebuilt r;
      r.viaRun = viaRun;
      r.build(150);
      EXPECT_EQ(r.changes(0), (Runs{{0, 150}})) << c.name << ": a new batch is sent whole";
      r.b.markUploaded();
      r.build(c.quads, c.moved);
      // dirty() must agree with the list of changes: a shorter prefix of the same quads has
      // nothing to send and is not dirty.
      EXPECT_EQ(r.b.dirty(), !c.want.empty()) << c.name << " " << viaRun;
      EXPECT_EQ(r.changes(c.joinGap), c.want) << c.name << " " << viaRun;
    }
  }
}

TEST(QuadBatch, ChangeNotYetSentStaysMarkedUntilUploaded) {
  Rebuilt r;
  r.build(150);
  r.b.markUploaded();
  r.build(150, {5, 100});
  // Not drawn this frame; the next rebuild equals the store but not the GPU's copy.
  r.build(150, {5, 100});
  EXPECT_EQ(r.changes(0), (Runs{{5, 6}, {100, 101}}));
  r.build(150);  // moved back: the GPU's copy is still the old one, so it is sent anyway
  EXPECT_EQ(r.changes(0), (Runs{{5, 6}, {100, 101}}));
  r.b.markUploaded();
  EXPECT_FALSE(r.b.dirty());
  // Counted in vertices: 150 quads of 4.
  EXPECT_EQ(r.b.gpuCount(), 600u);

  // Sent while shorter: the quads past it no longer count as on the GPU.
  r.build(80, {10});
  r.b.markUploaded();
  r.build(150);
  // Quad 10 was uploaded in its moved place and is now back, so it differs; 80 to 149 are sent
  // although their vertices equal those uploaded before the batch shrank.
  EXPECT_EQ(r.changes(0), (Runs{{10, 11}, {80, 150}}));

  r.b.markUploaded();
  gpu::QuadBatch copy(r.b);
  EXPECT_EQ(copy.numQuads(), 150u);
  EXPECT_EQ(copy.gl.name, 0u) << "a copy has no GPU buffer of its own";
  EXPECT_TRUE(copy.dirty());
  // Stands for an upload, as no GL call is made here; it gives the copy a baseline for the rebuild
  // below.
  copy.markUploaded();
  copy.clear();
  // Full alpha and an identity matrix must reproduce the vertices bit for bit, or the copy would
  // turn dirty.
  copy.addBatch(r.b, 1.0f, gpu::Matrix{});
  EXPECT_FALSE(copy.dirty()) << "a copy rebuilt alike";
  r.b.forgetUpload();
  EXPECT_EQ(r.changes(0), (Runs{{0, 150}})) << "a lost buffer is sent whole";
}

TEST(QuadBatch, AddBatchTransformsAndFades) {
  auto tex = std::make_shared<gpu::Texture>(8, 8, std::vector<uint32_t>{}, false);
  gpu::QuadBatch inner;
  gpu::Image img{gpu::SubTexture(tex)};
  img.x = 1;
  inner.addImage(img);
  gpu::QuadBatch outer;
  outer.addBatch(inner, 0.5f, translate(100, 200));
  ASSERT_EQ(outer.numQuads(), 1u);
  // Vertex 3 is the far corner: 1 + 8 + 100 = 109 across and 0 + 8 + 200 = 208 down.
  EXPECT_FLOAT_EQ(outer.vertices()[3].x, 109);
  EXPECT_FLOAT_EQ(outer.vertices()[3].y, 208);
  const uint32_t c = outer.vertices()[0].rgba;
  // Colours are premultiplied, so fading by 0.5 scales red as well as alpha: 255 * 0.5 rounds to
  // 128 in both.
  EXPECT_EQ(c >> 24, 128u);
  EXPECT_EQ(c & 0xFF, 128u);
}

}  // namespace
