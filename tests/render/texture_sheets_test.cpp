/*
 * Checks how pictures become records, are packed onto 2048 pixel sheets and come back as texture
 * regions. The first five tests drive the steps by hand: startTextures opens a pass,
 * prepareTexture or prepareTextureFromClip hands out a record that still owns its bitmap, and
 * finishTextures places the records, copies their pixels and fills in their regions. The last two
 * run the whole pass by creating the scene's root, sharing one static pointer to the game, and
 * look at the exported files and the on-screen view of the sheets.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>

#include "host/svg_asset.h"
#include "render_fixture.h"

using wrendal::TextureRecord;
using wrendal::testing::sheetPixel;
using wrendal::testing::TextureMain;

TEST(TextureSheets, CheckSheetExistenceGrowsUpToNineOnly) {
  TextureMain g;
  auto& m = *g.main;
  m.checkSheetExistence(0);
  ASSERT_EQ(m.texture_sheets.size(), 1u);
  // The argument is an index, not a count: asking for sheet 3 also creates 1 and 2, which makes
  // four.
  m.checkSheetExistence(3);
  EXPECT_EQ(m.texture_sheets.size(), 4u);
  EXPECT_EQ(m.texture_sheets[3].width(), 2048);
  EXPECT_EQ(m.texture_sheets[3].getPixel32(100, 100), 0u);
  // Asking for a sheet that already exists neither adds nor drops any.
  m.checkSheetExistence(2);
  EXPECT_EQ(m.texture_sheets.size(), 4u);
  m.checkSheetExistence(10);  // refused
  EXPECT_EQ(m.texture_sheets.size(), 4u);

  // a record for sheet 10 is kept but never packed
  m.startTextures();
  TextureRecord* bad = m.prepareTexture(host::Bitmap(8, 8, 0xFFFFFFFF), 10, "bad");
  m.finishTextures();
  EXPECT_FALSE(bad->texture.valid());
  EXPECT_EQ(m.textures.size(), 1u);
}

TEST(TextureSheets, InsetShrinksTheRegionOnEverySide) {
  TextureMain g;
  auto& m = *g.main;
  m.checkSheetExistence(0);
  m.startTextures();
  host::Bitmap bm(32, 32, 0xFF0000FF);
  bm.fillRect(4, 4, 24, 24, 0xFF00FF00);
  TextureRecord* t = m.prepareTexture(std::move(bm), 0, "inset");
  // Set between prepareTexture and finishTextures, because the region is worked out in the latter.
  // The side becomes 32 - 2 × 4 = 24, while r keeps the full packed 32.
  t->inset = 4;
  TextureRecord* plain = m.prepareTexture(host::Bitmap(10, 6, 0xFFFF0000), 0, "plain");
  m.finishTextures();
  ASSERT_TRUE(t->texture.valid());
  EXPECT_EQ(t->texture.w, 24);
  EXPECT_EQ(t->texture.h, 24);
  EXPECT_EQ(t->texture.x, t->r.x + 4);
  EXPECT_EQ(t->texture.y, t->r.y + 4);
  EXPECT_EQ(t->r.w, 32);
  // the region holds exactly the uniform inner square
  EXPECT_EQ(sheetPixel(t->texture, 0, 0), 0xFF00FF00u);
  // Pixel 23 of the region is pixel 27 of the bitmap, the last green one (4 + 24 - 1); an inset
  // off by one would show blue here or at (0, 0).
  EXPECT_EQ(sheetPixel(t->texture, 23, 23), 0xFF00FF00u);
  EXPECT_EQ(sheetPixel(plain->texture, 9, 5), 0xFFFF0000u);
  EXPECT_EQ(plain->texture.w, 10);
  // the source bitmaps are released once copied
  EXPECT_TRUE(t->bm.empty());
  EXPECT_TRUE(t->texture.texture->mipmaps());
  EXPECT_EQ(t->texture.texture, m.sprite_textures[0]);
}

TEST(TextureSheets, PackedPicturesNeverOverlapAndKeepEightPixelsApart) {
  TextureMain g;
  auto& m = *g.main;
  m.checkSheetExistence(0);
  m.startTextures();
  // A fixed seed gives the same sizes, 4 to 123 pixels a side, on every run, so a failure can be
  // repeated.
  std::mt19937 rng(7);
  std::vector<TextureRecord*> recs;
  for (int i = 0; i < 300; ++i) {
    int w = 4 + int(rng() % 120), h = 4 + int(rng() % 120);
    // Records alternate between sheets 0 and 1, though only sheet 0 was asked for above; the
    // second sheet has to come into being along the way.
    recs.push_back(m.prepareTexture(host::Bitmap(w, h, 0xFFFFFFFF), i % 2, "r" + std::to_string(i)));
  }
  m.finishTextures();
  for (size_t i = 0; i < recs.size(); ++i) {
    const auto& a = recs[i]->r;
    ASSERT_TRUE(recs[i]->placed) << i;
    EXPECT_GE(a.x, 0);
    EXPECT_GE(a.y, 0);
    EXPECT_LE(a.x + a.w, 2048);
    EXPECT_LE(a.y + a.h, 2048);
    for (size_t j = i + 1; j < recs.size(); ++j) {
      // Each sheet has its own coordinates, so rectangles on different sheets may coincide.
      if (recs[j]->sheet != recs[i]->sheet) continue;
      const auto& b = recs[j]->r;
      // grown by the padding, two rectangles on one sheet must still not meet
      bool apart = a.x + a.w + 8 <= b.x || b.x + b.w + 8 <= a.x || a.y + a.h + 8 <= b.y || b.y + b.h + 8 <= a.y;
      EXPECT_TRUE(apart) << i << " and " << j;
    }
  }
  EXPECT_EQ(m.sprite_textures.size(), 2u);
}

TEST(TextureSheets, APictureMayFillTheSheetButAnOversizedOneIsReported) {
  TextureMain g;
  auto& m = *g.main;
  m.checkSheetExistence(0);
  m.startTextures();
  // The eight pixels of padding are owed between pictures, not at the sheet's edge, so exactly
  // 2048 × 2048 still fits.
  TextureRecord* full = m.prepareTexture(host::Bitmap(2048, 2048, 0xFF102030), 0, "full");
  // One pixel too wide, and sent to sheet 1 so that the full sheet 0 cannot be the reason it is
  // left out.
  TextureRecord* wide = m.prepareTexture(host::Bitmap(2049, 4, 0xFFFFFFFF), 1, "wide");
  m.finishTextures();
  EXPECT_TRUE(full->placed);
  EXPECT_EQ(full->r.x, 0);
  EXPECT_EQ(full->r.y, 0);
  EXPECT_EQ(sheetPixel(full->texture, 2047, 2047), 0xFF102030u);
  EXPECT_FALSE(wide->placed);
  EXPECT_FALSE(wide->texture.valid());
}

TEST(TextureSheets, ClipBoundsTranslationAndScale) {
  TextureMain g;
  auto& m = *g.main;
  m.checkSheetExistence(0);
  m.startTextures();
  // a picture whose bounds are (-3.5, 2, 100, 40), filled red all over
  host::Picture pic = host::Picture::fromSvg(
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="40" viewBox="-3.5 2 100 40">)"
      R"(<rect x="-3.5" y="2" width="100" height="40" fill="#ff0000"/></svg>)",
      "bounds", 1, 1);
  ASSERT_FALSE(pic.isStandIn());
  EXPECT_DOUBLE_EQ(pic.bounds().x, -3.5);
  EXPECT_DOUBLE_EQ(pic.bounds().y, 2);
  TextureRecord* t = m.prepareTextureFromClip(pic, 0.5, 1, "clip");
  EXPECT_EQ(t->bm.width(), 51);   // ceil(ceil(102) × 0.5)
  EXPECT_EQ(t->bm.height(), 21);  // ceil(ceil(42) × 0.5)
  EXPECT_EQ(t->sheet, 1);
  EXPECT_EQ(m.texture_sheets.size(), 2u);
  // translated by (5, -1) before scaling: the picture spans x 0.75..50.75 and y 0.5..20.5
  EXPECT_EQ(t->bm.getPixel32(1, 1), 0xFFFF0000u);
  EXPECT_EQ(t->bm.getPixel32(49, 19), 0xFFFF0000u);
  // The picture covers a quarter of this pixel across (from 0.75) and half of it down (from 0.5),
  // about an eighth in all, so its alpha must lie strictly between clear and opaque.
  uint32_t a0 = t->bm.getPixel32(0, 0) >> 24;
  EXPECT_GT(a0, 0u);
  EXPECT_LT(a0, 255u);

  // scale 1: one pixel of margin on the top-left; a missing asset draws its stand-in
  host::Picture missing = host::Picture::load("no_such_picture_anywhere", 30, 20);
  TextureRecord* s = m.prepareTextureFromClip(missing, 1, 0, "missing");
  EXPECT_EQ(s->bm.width(), 32);
  EXPECT_EQ(s->bm.height(), 22);
  // Column 0 is the margin and stays clear; (16, 11) is the middle of the 32 × 22 bitmap.
  EXPECT_EQ(s->bm.getPixel32(0, 10) >> 24, 0u);
  EXPECT_GT(s->bm.getPixel32(16, 11) >> 24, 0u);
}

namespace {

struct FullPass {
  // build() overwrites this pointer without freeing the old game, so each test deletes it and sets
  // it back to null at its end.
  static TextureMain* g;
  static void build(bool finalBuild) {
    g = new TextureMain(finalBuild);
    g->scene.createRoot();  // rootCreated runs the texture pass
  }
};
TextureMain* FullPass::g = nullptr;

// A PNG opens with an 8-byte signature, then the IHDR chunk's length and type, 4 bytes each; the
// width follows at offset 16 and the height at 20, both big-endian. The buffer starts zeroed, so a
// file that can't be opened reads as 0. The offset may not exceed 20, as only 24 bytes are read.
uint32_t pngDimension(const std::string& path, int offset) {
  std::ifstream in(path, std::ios::binary);
  unsigned char b[24] = {};
  in.read(reinterpret_cast<char*>(b), 24);
  return uint32_t(b[offset]) << 24 | uint32_t(b[offset + 1]) << 16 | uint32_t(b[offset + 2]) << 8 | b[offset + 3];
}

}  // namespace

TEST(TexturePass, EveryRecordIsPlacedAndExportedWithItsRegion) {
  FullPass::build(true);
  auto& m = *FullPass::g->main;
  for (const auto& r : m.texture_records) EXPECT_TRUE(r->placed) << r->name;
  EXPECT_EQ(m.sheet_inspector, nullptr);
  EXPECT_TRUE(m.bg_texture.valid());
  EXPECT_EQ(m.bg_texture.w, 518);

  // The process id keeps test runs going on side by side out of each other's folder; clearing it
  // first removes what an earlier run with the same id left.
  std::string dir = (std::filesystem::temp_directory_path() / ("wrendal-sheets-" + std::to_string(getpid()))).string();
  std::filesystem::remove_all(dir);
  ASSERT_TRUE(m.exportSheets(dir));
  EXPECT_EQ(pngDimension(dir + "/sheet0.png", 16), 2048u);
  EXPECT_EQ(pngDimension(dir + "/sheet0.png", 20), 2048u);
  std::ifstream in(dir + "/sheets.json");
  nlohmann::json j = nlohmann::json::parse(in);
  const auto& recs = j.at("records");
  struct Want {
    const char* name;
    int w, h;
  };
  for (Want w : {Want{"kmc_0_0", 64, 64}, Want{"kmc_28_6", 64, 64}, Want{"kmc_add_5", 96, 96}, Want{"food_3", 70, 70},
                 Want{"prey_28", 80, 80}, Want{"ksmc", 110, 110}, Want{"bgp", 518, 518}, Want{"border", 60, 12}}) {
    // This must come before the lookups: recs is const, and operator[] on a const json object may
    // not be given a missing key.
    ASSERT_TRUE(recs.contains(w.name)) << w.name;
    EXPECT_EQ(recs[w.name]["w"], w.w) << w.name;
    EXPECT_EQ(recs[w.name]["h"], w.h) << w.name;
    EXPECT_EQ(recs[w.name]["sheet"], 0) << w.name;
  }
  ASSERT_TRUE(recs.contains("char_65"));
  ASSERT_TRUE(recs.contains("char_32"));
  // the region given is the one after the inset
  const TextureRecord* bgp = m.bgp_t;
  EXPECT_EQ(recs["bgp"]["x"], bgp->r.x + 1);
  EXPECT_EQ(recs["bgp"]["y"], bgp->r.y + 1);
  std::filesystem::remove_all(dir);
  delete FullPass::g;
  FullPass::g = nullptr;
}

TEST(TexturePass, NonFinalBuildShowsTheSheetsAtAnEighth) {
  FullPass::build(false);
  auto& m = *FullPass::g->main;
  ASSERT_NE(m.sheet_inspector, nullptr);
  EXPECT_EQ(m.sheet_inspector->parent, m.starfield);
  ASSERT_EQ(m.sheet_inspector->numChildren(), m.texture_sheets.size());
  auto* img0 = static_cast<gpu::Image*>(m.sheet_inspector->childAt(0));
  // 2048 / 8 = 256 pixels a side.
  EXPECT_EQ(img0->texture.w, 256);
  EXPECT_EQ(img0->x, 0);
  // the empty corner of sheet 0 shows the translucent red underlay
  uint32_t corner = host::unpremultiply(img0->texture.texture->pixels()[255 * 256 + 255]);
  // Index 255 × 256 + 255 is the last pixel of the 256 × 256 picture. Its colour is stored
  // multiplied by alpha, so full red at alpha 0x40 only reads as 0xFF again once that is undone.
  EXPECT_EQ(corner, 0x40FF0000u);
  // Folders can't be made under /proc, so the export has nowhere to write.
  EXPECT_FALSE(m.exportSheets("/proc/no-such-place/sheets"));  // a failure, not a crash
  delete FullPass::g;
  FullPass::g = nullptr;
}
