// The palette's body pictures (seven shaded discs and a glow per colour) and the colour-free world
// pictures: shadow ring, background tile, border strip. All baked once, so the world renderer only
// places quads.
#include <algorithm>
#include <cmath>

#include "host/filters.h"
#include "base/log.h"
#include "host/svg_asset.h"
#include "shell/main.h"

namespace wrendal {
namespace {

constexpr int kDisc = 64;

inline double clamp01(double v) { return v < 0 ? 0 : v > 1 ? 1 : v; }

// Collects the n × n square at (x, y) of a side-wide sheet from its rows as they go by.
struct SquareCut {
  int side, x, y, n;
  std::vector<uint32_t> out = std::vector<uint32_t>(size_t(n) * size_t(n));
  void rows(int y0, int rows, const uint32_t* px) {
    for (int row = std::max(y0, y); row < std::min(y0 + rows, y + n); ++row)
      std::copy_n(px + size_t(row - y0) * size_t(side) + size_t(x), n, &out[size_t(row - y) * size_t(n)]);
  }
};

// The background tile's period (its first n × n pixels from the region's corner: the pattern
// repeats every n) as a mipmapped, repeating texture of its own. Its pixels come from the sheet:
// at once if the sheet holds them, else when the sheet's first upload reads them from the texture
// cache; after a lost context they are cut from the sheet again.
std::shared_ptr<gpu::Texture> repeatingTile(const gpu::SubTexture& region, int n) {
  const std::shared_ptr<gpu::Texture>& sheet = region.texture;
  const int side = sheet ? sheet->width() : 0;
  const int x = int(region.x), y = int(region.y);
  if (!sheet || sheet->height() != side || n <= 0 || x < 0 || y < 0 || x + n > side || y + n > side ||
      region.w < n || region.h < n)
    return nullptr;
  auto tile = std::make_shared<gpu::Texture>(n, n, std::vector<uint32_t>(), true, false);
  tile->setRepeat(true);
  std::weak_ptr<gpu::Texture> sheetRef = sheet, tileRef = tile;
  tile->setPixelSource([sheetRef, side, x, y, n](const gpu::Texture::RowSink& sink) {
    auto s = sheetRef.lock();
    SquareCut cut{side, x, y, n};
    if (!s || !s->streamPixels([&](int y0, int rows, const uint32_t* px) {
          cut.rows(y0, rows, px);
          return true;
        }))
      return false;
    return sink(0, n, cut.out.data());
  });
  if (sheet->pixelsResident()) {
    SquareCut cut{side, x, y, n};
    cut.rows(0, side, sheet->pixels().data());
    tile->setPixels(std::move(cut.out));
  } else if (gpu::Texture::PixelSource read = sheet->pixelSource()) {
    sheet->setPixelSource([read, tileRef, side, x, y, n](const gpu::Texture::RowSink& sink) {
      auto t = tileRef.lock();
      const bool fill = t && !t->pixelsResident();
      SquareCut cut{side, x, fill ? y : 0, fill ? n : 0};
      const bool ok = read([&](int y0, int rows, const uint32_t* px) {
        cut.rows(y0, rows, px);
        return sink(y0, rows, px);
      });
      if (ok && fill) t->setPixels(std::move(cut.out));
      return ok;
    });
  }
  return tile;
}

// The per-pixel profiles every disc shares: the cylinder-plus-radial brightness and the two rim
// weights. Worked out once instead of 203 times.
struct DiscProfiles {
  double k[kDisc * kDisc], eGold[kDisc * kDisc], ePale[kDisc * kDisc];
  DiscProfiles() {
    for (int y = 0; y < kDisc; ++y) {
      for (int x = 0; x < kDisc; ++x) {
        const double dx = x - 32, dy = y - 32;
        double kk = std::sqrt(clamp01(1 - std::fabs(dy) / 32));  // a horizontal cylinder
        double k2 = clamp01(1 - std::sqrt(dx * dx + dy * dy) / 66);  // radial falloff
        const int i = y * kDisc + x;
        k[i] = kk + (k2 - kk) * 0.5;
        double e = std::sqrt(0.25 * dx * dx + dy * dy) / 32;
        eGold[i] = std::min(1.0, std::pow(e * 1.05, 4));
        ePale[i] = std::min(1.0, e * e);
      }
    }
  }
};

// Shades a black anti-aliased disc in place: the disc's coverage stays its alpha, the colour
// comes from the brightness profile and the entry's own rule.
void shadeDisc(host::Bitmap& bm, int entry, int shade, int r0, int g0, int b0) {
  static const DiscProfiles prof;
  uint32_t* px = bm.words();
  const int st = bm.strideWords();
  const double shadeK = 1.22 - 0.44 * shade / 6.0;
  const double sweep = 0.5 - 0.5 * std::cos(M_PI * shade / 7);
  for (int y = 0; y < kDisc; ++y) {
    for (int x = 0; x < kDisc; ++x) {
      uint32_t& p = px[size_t(y) * st + x];
      if ((p >> 24) == 0) continue;  // outside the disc nothing shows, whatever the colour
      const int i = y * kDisc + x;
      double k = prof.k[i];
      double r = r0, g = g0, b = b0;
      if (entry == 24) {  // gold rim
        k *= shadeK;
        const double e = prof.eGold[i];
        r += (306 - r) * e;
        g += (230.4 - g) * e;
        b += (76.8 - b) * e;
      } else if (entry == 26) {  // pale green rim
        const double e = prof.ePale[i];
        k *= shadeK;
        r *= k, g *= k, b *= k;
        k = 1;
        r += (140.8 - r) * e;
        g += (280.5 - g) * e;
        b += (149.6 - b) * e;
      } else if (entry == 28) {  // hue sweep from red toward blue, no darkening
        r += (128 - r) * sweep;
        g += (128 - g) * sweep;
        b += (255 - b) * sweep;
        k = std::min(1.0, k * 1.1);
      } else {
        k *= shadeK;
      }
      auto ch = [k](double c) {
        double v = std::floor(c * k);
        return v <= 0 ? 0u : v >= 255 ? 255u : uint32_t(v);
      };
      p = host::withColorKeepAlpha(p, ch(r), ch(g), ch(b));
    }
  }
  bm.markDirty();
}

struct StarSet {
  int entry;
  std::vector<double> steps;  // angle = 2π × step / div
  double div, inner, outer, alpha;
};

const StarSet kStars[] = {
    {10, {-1, 0, 1}, 8, 2.4, 6.2, 1.0},
    {19, {-2, -1, 0, 1, 2}, 15, 1.2, 3.1, 0.7},
    {20, {-1.5, -0.5, 0.5, 1.5}, 15, 1.4, 3.6, 0.7},
};

void drawStars(host::Bitmap& bm, int entry) {
  for (const auto& s : kStars) {
    if (s.entry != entry) continue;
    for (double step : s.steps) {
      double a = 2 * M_PI * step / s.div;
      double cx = 32 + 26 * std::cos(a), cy = 32 + 26 * std::sin(a);
      std::vector<host::Point> pts;
      for (int m = 0; m < 5; ++m) {
        double ai = 2 * M_PI * m / 5, ao = 2 * M_PI * (m + 0.5) / 5;
        pts.push_back({cx + s.inner * std::cos(ai), cy + s.inner * std::sin(ai)});
        pts.push_back({cx + s.outer * std::cos(ao), cy + s.outer * std::sin(ao)});
      }
      bm.fillPolygon(pts, 0xFFFFFF, s.alpha);
    }
  }
}

// One shaded disc: the anti-aliased black disc's coverage, shaded and starred.
host::Bitmap bodyDisc(int entry, int shade, int r, int g, int b) {
  host::Bitmap bm(kDisc, kDisc);
  bm.fillCircle(32, 32, 32, 0x000000, 1);
  shadeDisc(bm, entry, shade, r, g, b);
  drawStars(bm, entry);
  return bm;
}

}  // namespace

void Main::makeBodyTextures() {
  const size_t n = rrs.size();
  kmc_ts.assign(n, {});
  kmc_add_ts.assign(n, nullptr);
  for (size_t i = 0; i < n; ++i) {
    const int e = int(i), r = rrs[i], g = ggs[i], b = bbs[i];
    for (int j = 0; j < 7; ++j)
      kmc_ts[i].push_back(prepareTexturePainted([=] { return bodyDisc(e, j, r, g, b); }, 0,
                                                "kmc_" + std::to_string(i) + "_" + std::to_string(j)));
    // the glow is the darkest shade, blurred
    kmc_add_ts[i] = prepareTexturePainted(
        [=] {
          host::Bitmap glow(96, 96);
          glow.copyPixels(bodyDisc(e, 6, r, g, b), 16, 16);
          host::blur(glow, 24, 24, 3);
          return glow;
        },
        0, "kmc_add_" + std::to_string(i));
  }
}

void Main::makeWorldTextures() {
  // Shadow ring: centred 5 px below the picture's centre, radius 29, fading over 20 px each way.
  host::Bitmap ring(110, 110);
  {
    uint32_t* px = ring.words();
    for (int y = 0; y < 110; ++y) {
      for (int x = 0; x < 110; ++x) {
        double dx = 55 - x, dy = 60 - y;
        double t = std::min(1.0, std::fabs(std::sqrt(dx * dx + dy * dy) - 29) * 0.05);
        px[size_t(y) * ring.strideWords() + x] = uint32_t(255 * (1 - t)) << 24;  // black
      }
    }
    ring.markDirty();
  }
  ksmc_t = prepareTexture(std::move(ring), 0, "ksmc");

  // Background tile: the 512-px pattern four times over 520 px, so the 8-px overlap repeats the
  // pattern's start and neighbouring tiles meet without a seam; then darkened.
  bgp_t = prepareTexturePainted(
      [] {
        host::Bitmap tile(520, 520, 0xFF080808);
        // rendered once and stamped four times: the vector renderer is the slow part
        host::Picture pattern = host::Picture::load("bg_pattern", 512, 512);
        host::Bitmap once(512, 512);
        pattern.draw(once);
        for (int oy = 0; oy <= 512; oy += 512)
          for (int ox = 0; ox <= 512; ox += 512) tile.draw(once, host::Affine::translation(ox, oy), false);
        host::ColorTransform dim;
        dim.rMul = dim.gMul = dim.bMul = 0.6;
        dim.rAdd = dim.gAdd = dim.bAdd = 4;
        host::applyColorTransform(tile, dim);
        return tile;
      },
      0, "bgp");
  bgp_t->inset = 1;
  bgw = bgh = 512;
  bgw2 = bgh2 = 256;

  border_t = prepareTexture(host::Bitmap(64, 16, 0xFF440000), 0, "border");
  border_t->inset = 2;
}

void Main::makeWorldImages() {
  kmc_iis.assign(kmc_ts.size(), {});
  for (size_t i = 0; i < kmc_ts.size(); ++i) {
    for (TextureRecord* t : kmc_ts[i]) {
      gpu::Image img = imageOf(t);
      img.pivotX = img.pivotY = 32;
      kmc_iis[i].push_back(img);
    }
  }
  kmc_add_iis.clear();
  for (TextureRecord* t : kmc_add_ts) {
    gpu::Image img = imageOf(t);
    img.alignPivotCenter();
    img.additive = true;
    kmc_add_iis.push_back(img);
  }
  for (PerColor& pc : per_color_imgs) {
    pc.imgs.clear();
    for (size_t k = 0; k < pc.textures.size(); ++k) {
      gpu::Image img = imageOf(pc.textures[k]);
      img.pivotX = float(pc.fw2s[k]);
      img.pivotY = float(pc.fh2s[k]);
      img.additive = true;
      pc.imgs.push_back(img);
    }
    pc.pr_imgs.clear();
    for (size_t k = 0; k < pc.pr_textures.size(); ++k) {
      gpu::Image img = imageOf(pc.pr_textures[k]);
      img.pivotX = float(pc.pr_fw2s[k]);
      img.pivotY = float(pc.pr_fh2s[k]);
      img.additive = true;
      pc.pr_imgs.push_back(img);
    }
  }
  ksmc_ii = imageOf(ksmc_t);
  ksmc_ii.pivotX = ksmc_ii.pivotY = 55;
  border_ii = imageOf(border_t);
  border_ii.pivotX = 0;
  border_ii.pivotY = 6;
  if (bgp_t) {
    bg_texture = bgp_t->texture;
    bg_tile_texture = repeatingTile(bg_texture, bgw);
  }
  // the world's view of the pellets: its images and sizes by size class
  for (size_t i = 0; i < per_color_imgs.size() && i < pellet_pictures.size(); ++i) {
    PerColor& pc = per_color_imgs[i];
    ColorPellets& cp = pellet_pictures[i];
    cp.food.clear();
    for (size_t k = 0; k < pc.imgs.size(); ++k) cp.food.push_back({&pc.imgs[k], pc.fws[k], pc.fhs[k]});
    cp.prey.clear();
    for (size_t k = 0; k < pc.pr_imgs.size(); ++k) cp.prey.push_back({&pc.pr_imgs[k], pc.pr_fws[k], pc.pr_fhs[k]});
  }
}

}  // namespace wrendal
