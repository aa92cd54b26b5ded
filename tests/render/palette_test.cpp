#include <gtest/gtest.h>

#include "render_fixture.h"

using wrendal::testing::TextureMain;

namespace {

// The body, pellet and world pictures of all 29 colours, made once for the suite (drawn but not
// packed, so their bitmaps can be read).
class PaletteArt : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    g = new TextureMain();
    auto& m = *g->main;
    m.checkSheetExistence(0);
    m.startTextures();
    m.makeBodyTextures();
    m.makePerColorTextures();
    m.makeWorldTextures();
    m.paintTextures();  // pictures are drawn from their recipes; read them before packing
  }
  static void TearDownTestSuite() {
    delete g;
    g = nullptr;
  }
  static wrendal::Main& m() { return *g->main; }
  static uint32_t disc(int entry, int shade, int x, int y) { return m().kmc_ts[entry][shade]->bm.getPixel32(x, y); }
  static TextureMain* g;
};
TextureMain* PaletteArt::g = nullptr;

}  // namespace

TEST_F(PaletteArt, PaletteMatchesTheColourTable) {
  const uint32_t want[29] = {0xC080FF, 0x9099FF, 0x80D0D0, 0x80FF80, 0xEEEE70, 0xFFA060, 0xFF9090, 0xFF4040,
                             0xE030E0, 0xFFFFFF, 0x9099FF, 0x505050, 0xFFC050, 0x288860, 0x6475FF, 0x7886FF,
                             0x4854FF, 0xA050FF, 0xFFE040, 0x3844FF, 0x3844FF, 0x4E23C0, 0xFF5609, 0x65C8E8,
                             0x808490, 0x3CC048, 0x00FF53, 0xD94545, 0xFF4040};
  ASSERT_EQ(m().rrs.size(), 29u);
  ASSERT_EQ(m().ggs.size(), 29u);
  ASSERT_EQ(m().bbs.size(), 29u);
  for (int i = 0; i < 29; ++i) {
    EXPECT_EQ(uint32_t(m().rrs[i] << 16 | m().ggs[i] << 8 | m().bbs[i]), want[i]) << i;
    EXPECT_EQ(m().per_color_imgs[i].cs, want[i]) << i;
  }
}

// Worked pixels of the body discs: (entry, shade, x, y) → straight colour.
struct DiscPixel {
  int entry, shade, x, y;
  uint32_t argb;
};

TEST_F(PaletteArt, BodyDiscSamplePixels) {
  const DiscPixel cases[] = {
      {3, 0, 32, 32, 0xFF9CFF9C},   // centre, factor 1.22, green clamped
      {7, 6, 32, 32, 0xFFC63131},   // darkest shade, factor 0.78
      {28, 0, 32, 32, 0xFFFF4040},  // hue sweep starts at its base colour, brightness capped at 1
      {28, 6, 32, 32, 0xFF867CF5},  // 95 % of the way to 0x8080FF
      {24, 0, 32, 2, 0xFF8F6C27},   // gold rim near the top edge
      {26, 0, 32, 2, 0xFF7BFF88},   // pale green rim near the top edge
      {3, 0, 0, 0, 0x00000000},     // outside the disc
      {10, 0, 58, 32, 0xFFFFFFFF},  // centre of the star at angle 0
  };
  for (const auto& c : cases)
    EXPECT_EQ(disc(c.entry, c.shade, c.x, c.y), c.argb) << "entry " << c.entry << " shade " << c.shade << " at "
                                                        << c.x << "," << c.y;
  // entry 1 shares entry 10's colour but has no stars
  EXPECT_NE(disc(1, 0, 58, 32), 0xFFFFFFFFu);
  EXPECT_EQ(disc(1, 0, 32, 32), disc(10, 0, 32, 32));
  // entry 19's small stars are white at alpha 0.7 over the disc
  uint32_t star = disc(19, 0, 58, 32), plain = disc(20, 0, 58, 32);
  EXPECT_GT(star & 255, plain & 255);
  // the rim pixel the disc's edge cuts is partly covered
  uint32_t a = disc(3, 0, 32, 0) >> 24;
  EXPECT_GT(a, 0u);
  EXPECT_LT(a, 255u);
  // shades darken monotonically for a standard entry
  for (int j = 1; j < 7; ++j) EXPECT_LT(disc(5, j, 32, 32) & 0xFF00, disc(5, j - 1, 32, 32) & 0xFF00) << j;
}

TEST_F(PaletteArt, GlowPelletsRingTileAndBorder) {
  // glow: the darkest disc blurred on 96 × 96, spreading past the disc symmetrically
  const host::Bitmap& glow = m().kmc_add_ts[7]->bm;
  EXPECT_EQ(glow.width(), 96);
  EXPECT_GT(glow.getPixel32(8, 48) >> 24, 0u);
  EXPECT_EQ(glow.getPixel32(8, 47) >> 24, glow.getPixel32(87, 47) >> 24);
  EXPECT_EQ(m().kmc_ts[7].size(), 7u);

  const auto& pc = m().per_color_imgs[3];
  EXPECT_EQ(pc.textures[0]->bm.width(), 70);
  EXPECT_EQ(pc.pr_textures[0]->bm.width(), 80);
  EXPECT_EQ(pc.fws[0], 70);
  EXPECT_EQ(pc.fw2s[0], 35);
  EXPECT_EQ(pc.pr_fh2s[0], 40);
  EXPECT_EQ(pc.textures[0]->bm.getPixel32(35, 35), 0xFF80FF80u);
  // the glow reaches well past the 11.5 radius, fading outward
  uint32_t near = pc.textures[0]->bm.getPixel32(35, 50) >> 24, far = pc.textures[0]->bm.getPixel32(35, 58) >> 24;
  EXPECT_GT(near, 60u);
  EXPECT_GT(far, 0u);
  EXPECT_LT(far, near);
  EXPECT_EQ(pc.textures[0]->bm.getPixel32(0, 0) >> 24, 0u);

  const host::Bitmap& ring = m().ksmc_t->bm;
  EXPECT_EQ(ring.width(), 110);
  EXPECT_EQ(ring.getPixel32(55, 31), 0xFF000000u);  // on the radius: full
  EXPECT_EQ(ring.getPixel32(55, 60), 0x00000000u);  // the centre, 29 px in: nothing
  EXPECT_EQ(ring.getPixel32(55, 41), 0x7F000000u);  // 19 from the centre: t = 0.5

  const host::Bitmap& tile = m().bgp_t->bm;
  EXPECT_EQ(tile.width(), 520);
  EXPECT_EQ(m().bgp_t->inset, 1);
  EXPECT_EQ(m().bgw, 512);
  EXPECT_EQ(m().bgw2, 256);
  // the overlap repeats the pattern's start, so tiles 512 apart meet without a seam
  for (int k = 0; k < 8; ++k) {
    const int o = k % 5;  // within the 8-px overlap
    EXPECT_EQ(tile.getPixel32(k * 37, 3 + o), tile.getPixel32(k * 37, 515 + o));
    EXPECT_EQ(tile.getPixel32(2 + o, k * 41), tile.getPixel32(514 + o, k * 41));
    EXPECT_EQ(tile.getPixel32(k * 37, 3 + o) >> 24, 255u);
  }

  EXPECT_EQ(m().border_t->bm.getPixel32(10, 10), 0xFF440000u);
  EXPECT_EQ(m().border_t->inset, 2);
}

TEST(PaletteImages, ImagesAfterPackingHaveTheirPivotsAndBlending) {
  TextureMain g;
  auto& m = *g.main;
  m.checkSheetExistence(0);
  m.startTextures();
  m.makeBodyTextures();
  m.makePerColorTextures();
  m.makeWorldTextures();
  m.finishTextures();
  m.makeWorldImages();
  ASSERT_EQ(m.kmc_iis.size(), 29u);
  ASSERT_EQ(m.kmc_iis[4].size(), 7u);
  EXPECT_EQ(m.kmc_iis[4][2].pivotX, 32);
  EXPECT_EQ(m.kmc_iis[4][2].texture.w, 64);
  EXPECT_FALSE(m.kmc_iis[4][2].additive);
  EXPECT_EQ(m.kmc_add_iis[4].pivotX, 48);
  EXPECT_TRUE(m.kmc_add_iis[4].additive);
  EXPECT_EQ(m.per_color_imgs[4].imgs[0].pivotX, 35);
  EXPECT_TRUE(m.per_color_imgs[4].imgs[0].additive);
  EXPECT_EQ(m.per_color_imgs[4].pr_imgs[0].pivotY, 40);
  EXPECT_EQ(m.ksmc_ii.pivotY, 55);
  EXPECT_EQ(m.border_ii.pivotX, 0);
  EXPECT_EQ(m.border_ii.pivotY, 6);
  EXPECT_EQ(m.border_ii.texture.w, 60);
  EXPECT_EQ(m.border_ii.texture.h, 12);
  EXPECT_EQ(m.bg_texture.w, 518);
  // every world picture shares sheet 0's texture, so one batch can draw them all
  EXPECT_EQ(m.kmc_iis[4][2].texture.texture, m.sprite_textures[0]);
  EXPECT_EQ(m.per_color_imgs[4].imgs[0].texture.texture, m.sprite_textures[0]);
}
