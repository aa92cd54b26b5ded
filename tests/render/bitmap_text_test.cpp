/*
 * Checks the glyph table and how drawText lays strings out as quads and measures them. One Main is
 * built for the whole suite with its glyphs already packed, and the tests only read it, each
 * stamping into batches of its own. Expected positions are worked out from the same glyph widths
 * drawText uses, scaled by size / 52, so they hold whatever the exact font metrics are. Each glyph
 * is stamped twice, so glyph i owns quads 2i and 2i + 1.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "render_fixture.h"

using wrendal::TextAlign;
using wrendal::TextExtent;
using wrendal::testing::TextureMain;

namespace {

class BitmapText : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // Glyph pictures have to be registered between startTextures and finishTextures, which packs
    // them; the images are made last because they refer to the packed textures. m() can be used
    // only after this has run.
    g = new TextureMain();
    auto& m = *g->main;
    m.checkSheetExistence(0);
    m.startTextures();
    m.makeFontGlyphs();
    m.finishTextures();
    m.makeGlyphImages();
  }
  static void TearDownTestSuite() {
    delete g;
    g = nullptr;
  }
  static wrendal::Main& m() { return *g->main; }
  // The cast to uint8_t keeps characters above 127 from becoming negative and then huge indices.
  static double w(char c) { return m().chars[size_t(uint8_t(c))].w; }
  // x of the glyph cell's left edge for quad q (the quad starts 6 design pixels before it)
  static double cellX(const gpu::QuadBatch& b, size_t q, double f) { return b.vertices()[q * 4].x + 6 * f; }
  static double cellY(const gpu::QuadBatch& b, size_t q, double f) { return b.vertices()[q * 4].y + 6 * f; }
  static TextureMain* g;
};
TextureMain* BitmapText::g = nullptr;

}  // namespace

TEST_F(BitmapText, GlyphsHaveTheirAdvancesAndLineHeight) {
  EXPECT_NEAR(m().chars_lh, 58.1, 1.0);  // Liberation Sans at 52: ascent + descent
  for (int c = 32; c <= 126; ++c) {
    const auto& ch = m().chars[size_t(c)];
    ASSERT_NE(ch.t, nullptr) << c;
    EXPECT_EQ(ch.sz, 52);
    // The cell is wider than the advance by a 6-pixel margin on either side, which is also why the
    // pivot is 6 and cellX adds 6 * f. The space is one pixel narrower.
    EXPECT_EQ(ch.t->r.w, ch.w + (c == 32 ? 11 : 12)) << c;
    EXPECT_EQ(ch.t->r.h, int(std::ceil(m().chars_lh + 12)));
    EXPECT_EQ(ch.ii.pivotX, 6);
    EXPECT_EQ(ch.w, std::floor(ch.w));  // whole pixels
  }
  EXPECT_EQ(m().chars[31].t, nullptr);
  EXPECT_GT(w('W'), w('i'));
  // Arial-compatible metrics: 'A' advances about 0.667 em
  EXPECT_NEAR(w('A'), std::ceil(52 * 0.667), 1);
}

TEST_F(BitmapText, EmptyAndUnprintableTextStampNothing) {
  for (bool wrap : {false, true}) {
    // The newline counts as unprintable too: it stamps nothing and starts no new line, so the
    // height stays at one line.
    for (const char* s : {"", "\x01\x7f\xe9\n"}) {
      gpu::QuadBatch b;
      TextExtent r = m().drawText(s, &b, 10, 10, {.size = 26, .colour = 0xFFFFFF, .wrap = wrap});
      EXPECT_EQ(b.numQuads(), 0u);
      EXPECT_EQ(r.w, 0);
      // Text without a single glyph still reports one line's height, scaled by 26 / 52 = 0.5.
      EXPECT_DOUBLE_EQ(r.h, m().chars_lh * 0.5);
    }
  }
}

TEST_F(BitmapText, SingleLineAlignmentDoubleStrikeAndTint) {
  gpu::QuadBatch b;
  const double f = 0.5;
  TextExtent r = m().drawText("Hi", &b, 100, 20,
                              {.size = 26, .colour = 0x336699, .alpha = 0.5, .align = TextAlign::centre});
  ASSERT_EQ(b.numQuads(), 4u);  // two glyphs, each stamped twice
  // Centring moves the start left by half the drawn width; at half scale that is a quarter of the
  // summed advances.
  EXPECT_NEAR(cellX(b, 0, f), 100 - (w('H') + w('i')) / 4, 1e-4);
  EXPECT_NEAR(cellX(b, 1, f), cellX(b, 0, f), 1e-6);
  // Quad 2 is the first stamp of 'i', one scaled 'H' advance further right.
  EXPECT_NEAR(cellX(b, 2, f), 100 - (w('H') + w('i')) / 4 + w('H') / 2, 1e-4);
  EXPECT_NEAR(cellY(b, 0, f), 20, 1e-4);
  EXPECT_DOUBLE_EQ(r.w, (w('H') + w('i')) * f);
  EXPECT_DOUBLE_EQ(r.h, m().chars_lh * f);
  EXPECT_EQ(b.vertices()[0].rgba, gpu::packColor(0x336699, 0.5f));
  // right-aligned text ends at x
  gpu::QuadBatch rb;
  m().drawText("Hi", &rb, 100, 0, {.size = 52, .align = TextAlign::right});
  EXPECT_NEAR(cellX(rb, 0, 1), 100 - w('H') - w('i'), 1e-4);
  // measuring without a batch gives the same extent
  TextExtent mr = m().drawText("Hi", nullptr, 100, 20,
                               {.size = 26, .colour = 0x336699, .alpha = 0.5, .align = TextAlign::centre});
  EXPECT_DOUBLE_EQ(mr.w, r.w);
}

// Without wrap, the text stops before the first glyph whose right edge would reach maxWidth. The
// limit is exclusive: a line of exactly 125 would already be too long.
TEST_F(BitmapText, LongLineIsCutWhereTheRunningPositionReachesMaxWidth) {
  const std::string name = "AVeryLongLeaderboardNicknameIndeed";
  const double f = 11.0 / 52;
  gpu::QuadBatch b;
  TextExtent r = m().drawText(name, &b, 0, 0, {.size = 11, .colour = 0xFFFFFF, .maxWidth = 125});
  size_t n = b.numQuads() / 2;
  ASSERT_GT(n, 3u);
  ASSERT_LT(n, name.size());
  double stamped = 0;
  for (size_t i = 0; i < n; ++i) stamped += w(name[i]) * f;
  EXPECT_NEAR(r.w, stamped, 1e-9);
  EXPECT_LT(stamped, 125);
  EXPECT_GE(stamped + w(name[n]) * f, 125);  // the next glyph would have reached it
}

TEST_F(BitmapText, WrapBreaksAfterTheLastFittingSpace) {
  const double f = 1;
  const double first = w('a') + w('b') + w('c') + w(' ');
  const double whole = first + w('d') + w('e') + w('f');
  // The narrowest width equals "abc " exactly and the widest is one short of the full text; each
  // must give the same break after the space.
  for (double maxW : {first, first + 1, whole - 1}) {
    gpu::QuadBatch b;
    TextExtent r = m().drawText("abc def", &b, 10, 5, {.size = 52, .maxWidth = maxW, .wrap = true});
    // Seven characters, the space included, stamped twice. Quad 6 is therefore the space and quad
    // 8 the 'd'.
    ASSERT_EQ(b.numQuads(), 14u) << maxW;
    EXPECT_NEAR(cellX(b, 8, f), 10, 1e-4) << maxW;  // 'd' starts the second line
    EXPECT_NEAR(cellY(b, 8, f), 5 + m().chars_lh, 1e-4);
    EXPECT_NEAR(cellY(b, 6, f), 5, 1e-4);            // the space stays on the first line
    EXPECT_DOUBLE_EQ(r.h, 2 * m().chars_lh);
    EXPECT_GE(r.w, first);
  }
  // everything fits: one line, width of the whole
  gpu::QuadBatch one;
  TextExtent r1 = m().drawText("abc def", &one, 0, 0, {.size = 52, .maxWidth = whole + 1, .wrap = true});
  EXPECT_DOUBLE_EQ(r1.h, m().chars_lh);
  EXPECT_DOUBLE_EQ(r1.w, whole);
}

TEST_F(BitmapText, WrapSplitsAWordWiderThanTheLine) {
  const std::string word = "mmmmmmmmmm";
  // The extra pixel keeps three glyphs under the limit, while a fourth would pass it.
  const double maxW = 3 * w('m') + 1;
  gpu::QuadBatch b;
  TextExtent r = m().drawText(word, &b, 0, 0, {.size = 52, .maxWidth = maxW, .wrap = true});
  ASSERT_EQ(b.numQuads(), 20u);  // nothing is cut in wrap mode
  // three glyphs per line, each line starting at the left edge
  for (size_t i = 0; i < word.size(); ++i) {
    // Column is i % 3 and row is i / 3: glyph 7 sits one advance in on the third line. Ten glyphs
    // fill lines of 3, 3, 3 and 1, hence the four line heights below.
    EXPECT_NEAR(cellX(b, 2 * i, 1), double(i % 3) * w('m'), 1e-3) << i;
    EXPECT_NEAR(cellY(b, 2 * i, 1), double(i / 3) * m().chars_lh, 1e-3) << i;
  }
  EXPECT_DOUBLE_EQ(r.h, 4 * m().chars_lh);
}
