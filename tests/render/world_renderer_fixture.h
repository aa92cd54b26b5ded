#pragma once
// A world renderer with stand-in art for the world and HUD renderer tests: every picture the
// renderers stamp is a small named region of a stand-in sheet, so a test can read a batch back as
// a list of named stamps (what, where, how big, turned how far, how opaque, what tint). The
// renderer is built on its own, from the world of a headless Main (which builds the tables), its
// own art, font and batches.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../world/world_fixture.h"
#include "render/body_kernels.h"
#include "render/world_renderer.h"
#include "shell/main.h"

namespace wrendal::test {

struct Stamp {
  std::string name;
  double x = 0, y = 0;     // the quad's centre (for centred pivots: where the pivot went)
  double left = 0, top = 0;  // the picture's top-left corner as placed
  double sx = 0, sy = 0;   // scale along the picture's width and height
  double rot = 0;          // rotation, radians
  double alpha = 0;
  uint32_t tint = 0;       // 0xRRGGBB
};

// Tints read back from premultiplied vertex colours are off by a rounding or two.
inline ::testing::AssertionResult tintNear(uint32_t got, uint32_t want) {
  for (int sh : {0, 8, 16})
    if (std::abs(int((got >> sh) & 0xFF) - int((want >> sh) & 0xFF)) > 2)
      return ::testing::AssertionFailure() << std::hex << got << " vs " << want;
  return ::testing::AssertionSuccess();
}

// Runs the body kernels at a level for as long as it lives, then at the one before. Skips the
// test, naming the level, where the processor lacks it.
struct AtSimdLevel {
  SimdLevel before = simdLevel();
  ~AtSimdLevel() { useSimdLevel(before); }
};
#define USE_SIMD_LEVEL(level)                                                                   \
  AtSimdLevel simdLevelGuard;                                                                   \
  if (!simdLevelAvailable(level)) GTEST_SKIP() << "this processor lacks " << simdLevelName(level); \
  ASSERT_EQ(useSimdLevel(level), level)

inline std::string simdLevelCase(const ::testing::TestParamInfo<SimdLevel>& info) {
  return simdLevelName(info.param);
}

struct WorldRenderFixture : WorldFixture {
  static constexpr int kSheet = 256, kCell = 4;

  std::shared_ptr<gpu::Texture> sheet0 = blank(), skinSheet[3] = {blank(), blank(), blank()};
  std::map<std::pair<const gpu::Texture*, std::pair<int, int>>, std::string> names;
  int used = 0;
  std::vector<std::unique_ptr<gpu::Image>> preyImages;

  gpu::QuadBatch snakeBatch, skin1, skin2, skin3, addBatch, movingFood, lengthBatch, arrowBatch, arrowAdd;

  static std::shared_ptr<gpu::Texture> blank() {
    return std::make_shared<gpu::Texture>(kSheet, kSheet, std::vector<uint32_t>(size_t(kSheet) * kSheet, ~0u), false);
  }

  // A named 4 × 4 region of `sheet`.
  gpu::SubTexture region(const std::shared_ptr<gpu::Texture>& sheet, const std::string& name) {
    int k = used++;
    int x = (k % (kSheet / kCell)) * kCell, y = (k / (kSheet / kCell)) * kCell;
    names[{sheet.get(), {x, y}}] = name;
    return gpu::SubTexture(sheet, float(x), float(y), kCell, kCell);
  }
  gpu::Image centred(const std::shared_ptr<gpu::Texture>& sheet, const std::string& name) {
    gpu::Image img(region(sheet, name));
    img.alignPivotCenter();
    return img;
  }

  WorldArt art;
  BitmapFont font;
  // the renderer's slots (a test may point one elsewhere)
  gpu::QuadBatch *bodies = &snakeBatch, *skins1 = &skin1, *skins2 = &skin2, *skins3 = &skin3, *glow = &addBatch,
                 *moving = &movingFood;
  WorldRenderer r{m.world_, art, font, {moving, bodies, skins1, skins2, skins3, glow}};

  WorldRenderFixture() {
    art.kmc_iis.assign(29, {});
    art.kmc_add_iis.clear();
    for (int c = 0; c < 29; ++c) {
      for (int s = 0; s < 7; ++s) art.kmc_iis[size_t(c)].push_back(centred(sheet0, "disc" + std::to_string(c) + "." +
                                                                                std::to_string(s)));
      art.kmc_add_iis.push_back(centred(sheet0, "glow" + std::to_string(c)));
      art.kmc_add_iis.back().additive = true;
      auto prey = std::make_unique<gpu::Image>(centred(sheet0, "prey" + std::to_string(c)));
      m.pellet_pictures[size_t(c)].prey = {{prey.get(), 80, 80}};
      preyImages.push_back(std::move(prey));
    }
    art.ksmc_ii = centred(sheet0, "shadow");
    art.border_ii = gpu::Image(region(sheet0, "border"));
    art.border_ii.pivotY = kCell / 2.0f;
    art.eye_ii = centred(sheet0, "eye");
    art.antenna_segment_ii = gpu::Image(region(sheet0, "link"));
    art.antenna_width = 31;
    for (int s = 1; s <= 44; ++s) {
      art.image_skin[size_t(s)] = centred(skinSheet[s <= 16 ? 0 : s <= 32 ? 1 : 2], "skin" + std::to_string(s));
    }
    // glyphs: every printable character 20 design pixels wide (the HUD draws with the game's font)
    font.chars_lh = 60;
    for (int c = 32; c <= 126; ++c) {
      Char& ch = font.chars[size_t(c)];
      ch.w = 20;
      ch.ii = gpu::Image(region(sheet0, std::string("char ") + char(c)));
      ch.ii.pivotX = ch.ii.pivotY = 6;
    }
    static_cast<BitmapFont&>(m) = font;

    m.length_batch = &lengthBatch;
    m.setMscps(411);
    m.gameRadius = 100000;
    m.gameRadius98 = 98000;
    view(5000, 5000, 400, 240);
  }

  // Boxes around a view of half size (hx, hy) in world units, as the camera would set them.
  void view(double x, double y, double hx, double hy) {
    m.view_xx = x;
    m.view_yy = y;
    m.view_ang = std::atan2(y - m.gameRadius, x - m.gameRadius);
    m.view_dist = std::hypot(x - m.gameRadius, y - m.gameRadius);
    auto box = [&](double margin, double& x1, double& y1, double& x2, double& y2) {
      x1 = x - (hx + margin);
      y1 = y - (hy + margin);
      x2 = x + hx + margin;
      y2 = y + hy + margin;
    };
    box(84, m.bpx1, m.bpy1, m.bpx2, m.bpy2);
    box(24, m.fpx1, m.fpy1, m.fpx2, m.fpy2);
    box(210, m.apx1, m.apy1, m.apx2, m.apy2);
    box(1500, m.spx1, m.spy1, m.spx2, m.spy2);
  }

  // The world's part of a frame before drawing (what is in view, the antennas' swing, the prey
  // flag), then the world drawn.
  void draw() {
    m.updateVisibility();
    m.world_.moveAntennas(m.fr, m.choosing_skin);
    m.world_.notePreyInFoodBox();
    r.draw();
  }
  // One antenna's swing, as the world's step moves each.
  bool moveAntenna(Snake& o) { return m.world_.moveAntenna(o, m.fr, m.choosing_skin); }

  // A snake with its head at (x, y), heading +x, n points trailing along -x `step` apart (the
  // newest on the head), fully faded in.
  Snake& snakeAt(double x, double y, int n, int skin = 0, double step = 42) {
    auto o = m.newSnake(int(m.snakes.size()) + 1, x, y, skin, 0, line(n, x, y, step));
    o->alive_amt = 1;
    o->cfl = o->tl;
    return *o;
  }

  std::vector<Stamp> stamps(const gpu::QuadBatch& b) const {
    std::vector<Stamp> out;
    auto v = b.vertices();
    const gpu::Texture* t = b.texture().get();
    for (size_t q = 0; q + 4 <= v.size(); q += 4) {
      const gpu::Vertex* p = &v[q];
      Stamp s;
      int u = int(std::lround(std::min(p[0].u, p[3].u) * kSheet)), w = int(std::lround(std::min(p[0].v, p[3].v) * kSheet));
      auto it = names.find({t, {u, w}});
      s.name = it == names.end() ? "?" : it->second;
      const double ex = p[1].x - p[0].x, ey = p[1].y - p[0].y, fx = p[2].x - p[0].x, fy = p[2].y - p[0].y;
      s.sx = std::hypot(ex, ey) / kCell;
      s.sy = std::hypot(fx, fy) / kCell;
      s.rot = std::atan2(ey, ex);
      s.left = p[0].x;
      s.top = p[0].y;
      s.x = (p[0].x + p[1].x + p[2].x + p[3].x) / 4;
      s.y = (p[0].y + p[1].y + p[2].y + p[3].y) / 4;
      const uint32_t c = p[0].rgba, a = c >> 24;
      s.alpha = a / 255.0;
      auto ch = [&](int shift) { return a ? std::min(255u, (((c >> shift) & 0xFF) * 255 + a / 2) / a) : 0u; };
      s.tint = ch(0) << 16 | ch(8) << 8 | ch(16);
      out.push_back(s);
    }
    return out;
  }

  static std::vector<Stamp> named(const std::vector<Stamp>& all, const std::string& prefix) {
    std::vector<Stamp> out;
    for (const auto& s : all)
      if (s.name.rfind(prefix, 0) == 0) out.push_back(s);
    return out;
  }

  // Lines of text in a batch: consecutive glyphs on one baseline. `y` is the line's y as given
  // to drawText (the glyph pivot is (6, 6)); size is the text size.
  struct Line {
    std::string text;
    double x = 0, y = 0, size = 0, alpha = 0;
    uint32_t tint = 0;
  };
  std::vector<Line> lines(const gpu::QuadBatch& b) const {
    std::vector<Line> out;
    auto all = stamps(b);
    for (size_t i = 0; i + 1 < all.size(); i += 2) {
      const Stamp& g = all[i];
      if (g.name.rfind("char ", 0) != 0) continue;
      const double y = g.top + 6 * g.sy;
      if (out.empty() || std::fabs(out.back().y - y) > 1e-3) {
        out.push_back({"", g.left + 6 * g.sx, y, g.sx * 52, g.alpha, g.tint});
      }
      out.back().text += g.name.back();
    }
    return out;
  }

  // The text a batch of glyphs spells, each glyph counted once (every glyph is struck twice).
  std::string text(const gpu::QuadBatch& b) const {
    std::string out;
    auto all = stamps(b);
    for (size_t i = 0; i + 1 < all.size(); i += 2)
      if (all[i].name.rfind("char ", 0) == 0) out += all[i].name.back();
    return out;
  }
};

}  // namespace wrendal::test
