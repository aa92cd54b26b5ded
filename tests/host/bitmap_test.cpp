/*
 * Checks the drawing code in host by reading pixels back: bitmap storage and clipping, path fills,
 * blur, shadow and bevel filters, colour transforms, text and SVG pictures. The tests draw into
 * small bitmaps of their own and sample chosen points through getPixel32 or alphaAt, or total the
 * coverage with alphaSum. Exact values are expected where the arithmetic settles them, and ranges
 * or tolerances where anti-aliasing, blur or 8-bit rounding leave some play. The font test
 * registers the fonts before it measures or draws text.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "host/bitmap.h"
#include "host/filters.h"
#include "host/fonts.h"
#include "host/svg_asset.h"

using host::Bitmap;

namespace {
// Pixels read as 0xAARRGGBB in an unsigned word, so the shift leaves just the alpha byte, 0 to
// 255.
int alphaAt(const Bitmap& b, int x, int y) { return int(b.getPixel32(x, y) >> 24); }
// The total is in alpha steps; dividing it by 255 gives the covered area in whole pixels.
double alphaSum(const Bitmap& b) {
  double s = 0;
  for (int y = 0; y < b.height(); ++y)
    for (int x = 0; x < b.width(); ++x) s += alphaAt(b, x, y);
  return s;
}
}  // namespace

TEST(Bitmap, StraightColourRoundTripsThroughPremultipliedStorage) {
  Bitmap b(4, 4);
  EXPECT_EQ(b.getPixel32(0, 0), 0u);
  b.setPixel32(1, 1, 0xFF123456);
  EXPECT_EQ(b.getPixel32(1, 1), 0xFF123456u);
  // Alpha 0x80 is 128, so red 255 is stored as 128 (0x80) and green 128 as 128 × 128 / 255 = 64
  // (0x40).
  b.setPixel32(2, 2, 0x80FF8000);
  // stored premultiplied: half alpha halves the colour words
  EXPECT_EQ(b.words()[2 * b.strideWords() + 2], 0x80804000u);
  // Reading divides the alpha out again: green 64 × 255 / 128 = 127.5 has to round up to 0x80 for
  // the colour to survive the trip.
  EXPECT_EQ(b.getPixel32(2, 2), 0x80FF8000u);
  // outside: ignored and zero
  b.setPixel32(-1, 9, 0xFFFFFFFF);
  EXPECT_EQ(b.getPixel32(-1, 9), 0u);
  // The result is a premultiplied word: full red under alpha 0x80 becomes 0x80, not 0xFF.
  EXPECT_EQ(host::withColorKeepAlpha(0x80000000u, 255, 0, 0), 0x80800000u);
}

TEST(Bitmap, RefusesBadSizesWithoutCrashing) {
  // Zero, negative and oversized dimensions all give an empty bitmap; the third is refused for its
  // width alone, as its height is only 2.
  Bitmap a(0, 10), b(-5, 3), c(100000, 2);
  EXPECT_TRUE(a.empty());
  EXPECT_TRUE(b.empty());
  EXPECT_TRUE(c.empty());
  // Drawing on, blurring and reading an empty bitmap must do nothing and give 0, so callers need
  // no size check of their own.
  a.fillCircle(1, 1, 1, 0);
  host::blur(a, 4, 4, 3);
  EXPECT_EQ(a.getPixel32(0, 0), 0u);
}

TEST(Bitmap, DiscIsAntiAliasedAndCopiesClip) {
  Bitmap b(64, 64);
  // The radius equals half the bitmap, so the disc touches all four sides while the corners stay
  // clear.
  b.fillCircle(32, 32, 32, 0x000000, 1);
  EXPECT_EQ(alphaAt(b, 32, 32), 255);
  EXPECT_EQ(alphaAt(b, 0, 0), 0);
  int edge = alphaAt(b, 32, 0);  // the pixel the rim cuts through
  EXPECT_GT(edge, 0);
  EXPECT_LT(edge, 255);
  // coverage adds up to the disc's area
  EXPECT_NEAR(alphaSum(b) / 255.0, M_PI * 32 * 32, 20);

  Bitmap dst(10, 10, 0xFF0000FF);
  dst.copyPixels(b, -28, -28);  // the disc's centre lands at (4, 4); the rest is clipped
  EXPECT_EQ(dst.getPixel32(4, 4), 0xFF000000u);
  Bitmap big(96, 96);
  // A positive offset moves the source right and down: its centre (32, 32) lands at (48, 48), and
  // column 15 lies just left of the copied area, so it stays transparent.
  big.copyPixels(b, 16, 16);
  EXPECT_EQ(big.getPixel32(48, 48), 0xFF000000u);
  EXPECT_EQ(big.getPixel32(15, 48), 0u);
}

TEST(Bitmap, VerticalGradientAndPolygonAndAlphaCopy) {
  Bitmap b(10, 100);
  host::Path p;
  p.rect(0, 0, 10, 100);
  b.fillPath(p, host::Fill::vertical(0, 100, {{0, 0x000000, 1}, {255, 0xFFFFFF, 1}}));
  // The gradient runs from black to white, so the blue byte alone tells the grey level; row 50 is
  // halfway, about 128.
  uint32_t top = b.getPixel32(5, 0) & 255, mid = b.getPixel32(5, 50) & 255, bot = b.getPixel32(5, 99) & 255;
  EXPECT_LT(top, 5u);
  EXPECT_NEAR(double(mid), 128, 4);
  EXPECT_GT(bot, 250u);

  Bitmap mask(10, 100);
  mask.fillPolygon({{0, 0}, {5, 0}, {5, 100}, {0, 100}}, 0, 1);
  // The mask is opaque black over columns 0 to 4. Only its alpha may come across: column 2 keeps
  // the gradient's grey, column 8 turns transparent.
  b.copyAlphaFrom(mask);
  EXPECT_EQ(alphaAt(b, 2, 50), 255);
  EXPECT_EQ(alphaAt(b, 8, 50), 0);
  EXPECT_NEAR(double(b.getPixel32(2, 50) & 255), 128, 4);
}

TEST(Filters, BoxBlurOfAnyWidthKeepsMassAndSpreadsEvenly) {
  // quality 1, width 3: a lone pixel spreads into three thirds per axis
  Bitmap b(9, 9);
  // 255 / 9 is about 28 for each pixel of the 3 × 3 block; column 2 is two away from the centre,
  // out of reach.
  b.setPixel32(4, 4, 0xFFFFFFFF);
  host::blur(b, 3, 3, 1);
  EXPECT_NEAR(alphaAt(b, 4, 4), 255 / 9.0, 1);
  EXPECT_NEAR(alphaAt(b, 3, 5), 255 / 9.0, 1);
  EXPECT_EQ(alphaAt(b, 2, 4), 0);
  // an even width (24, quality 3) spreads symmetrically and keeps the total away from the edges
  Bitmap d(96, 96);
  d.fillCircle(48, 48, 16, 0xFF0000, 1);
  double before = alphaSum(d);
  host::blur(d, 24, 24, 3);
  EXPECT_NEAR(alphaSum(d), before, before * 0.02);
  EXPECT_EQ(alphaAt(d, 30, 47), alphaAt(d, 65, 47));  // pixel centres mirror about 48
  // The blur carries alpha out of the disc: the middle falls below 255, and column 20, 12 pixels
  // outside the rim at 32, gains some.
  EXPECT_LT(alphaAt(d, 48, 48), 255);
  EXPECT_GT(alphaAt(d, 20, 48), 0);
  // premultiplied blur: colour stays pure red, no dark fringe
  EXPECT_EQ(d.getPixel32(20, 48) & 0xFFFFFF, 0xFF0000u);
}

TEST(Filters, DropShadowFallsBelowAndGlowStrengthens) {
  Bitmap b(40, 40);
  b.fillPath(host::Path().rect(10, 10, 20, 20), host::Fill::solid(0xFFFFFF));
  host::ShadowFilter f;
  // Angle 90 points down the screen, so the square's shadow covers rows 14 to 34 before blurring.
  // Row 32 is below the square but inside the shadow; row 8 is above both.
  f.distance = 4;
  f.angleDeg = 90;
  f.blurX = f.blurY = 2;
  f.quality = 1;
  host::applyShadow(b, f);
  EXPECT_EQ(b.getPixel32(20, 20), 0xFFFFFFFFu);  // the picture stays on top
  EXPECT_GT(alphaAt(b, 20, 32), 100);            // shadow below
  EXPECT_EQ(b.getPixel32(20, 32) & 0xFFFFFF, 0u);
  EXPECT_EQ(alphaAt(b, 20, 8), 0);               // nothing above

  // The disc ends 11.5 from its centre at 35, so a sample at 52 lies outside it and sees the glow
  // alone.
  auto glowAt = [](double strength) {
    Bitmap g(70, 70);
    g.fillCircle(35, 35, 11.5, 0x80FF80, 1);
    host::applyShadow(g, host::glowFilter(12, 0x80FF80, 1, strength));
    return g;
  };
  Bitmap g1 = glowAt(1), g2 = glowAt(2);
  EXPECT_GT(alphaAt(g1, 35, 52), 0);
  EXPECT_GT(alphaAt(g2, 35, 52), alphaAt(g1, 35, 52));
  EXPECT_EQ(alphaAt(g2, 35, 52), alphaAt(g2, 52, 35));  // distance 0: round glow
  uint32_t c = g2.getPixel32(35, 52);  // the glow's own colour (8-bit premultiplied storage rounds a little)
  EXPECT_NEAR(double((c >> 16) & 255), 0x80, 4);
  // Full green is stored equal to the alpha, so it reads back as exactly 0xFF whatever the alpha;
  // red 0x80 has to be rounded.
  EXPECT_EQ((c >> 8) & 255, 0xFFu);

  host::ShadowFilter k = host::glowFilter(6);
  k.knockout = true;
  Bitmap kb(40, 40);
  kb.fillPath(host::Path().rect(10, 10, 20, 20), host::Fill::solid(0xFFFFFF));
  host::applyShadow(kb, k);
  EXPECT_EQ(alphaAt(kb, 20, 20), 0);  // knock-out leaves only the glow outside
  EXPECT_GT(alphaAt(kb, 20, 8), 0);
}

TEST(Filters, InnerBevelLightsTheTopAndDarkensTheBottom) {
  Bitmap b(60, 60);
  b.fillPath(host::Path().rect(10, 10, 40, 40), host::Fill::solid(0x40FF60));
  host::BevelFilter f;
  f.distance = 4;
  f.angleDeg = 90;
  f.shadowAlpha = 0.75;
  f.blurX = f.blurY = 20;
  f.quality = 3;
  host::applyBevel(b, f);
  // The samples lie just inside the top and bottom edges of the square, which spans 10 to 50. Red
  // 0x40 has room to rise under the highlight and green 0xFF has room to fall under the shadow.
  uint32_t top = b.getPixel32(30, 11), bottom = b.getPixel32(30, 48), centre = b.getPixel32(30, 30);
  EXPECT_GT((top >> 16) & 255, 0x40u);     // toward white
  EXPECT_LT((bottom >> 8) & 255, 0xFFu);   // toward black
  EXPECT_EQ(alphaAt(b, 5, 5), 0);           // nothing outside
  EXPECT_EQ(centre >> 24, 255u);
}

TEST(Filters, ColourTransformWorksOnStraightColour) {
  Bitmap b(2, 1, 0xFF080808);
  b.setPixel32(1, 0, 0x80C8C8C8);
  host::ColorTransform t;
  t.rMul = t.gMul = t.bMul = 0.6;
  t.rAdd = t.gAdd = t.bAdd = 4;
  host::applyColorTransform(b, t);
  EXPECT_EQ(b.getPixel32(0, 0), 0xFF090909u);  // 8 × 0.6 + 4 = 8.8
  // Only the colour terms are set, so alpha stays 0x80. At that alpha one stored step is worth
  // about two steps of straight colour, hence the tolerance of 1.
  uint32_t p = b.getPixel32(1, 0);
  EXPECT_EQ(p >> 24, 0x80u);
  EXPECT_NEAR(double(p & 255), 124, 1);  // 200 × 0.6 + 4
}

TEST(Fonts, AdvancesScaleWithSizeAndWrapBreaksAtSpaces) {
  host::registerFonts();
  host::TextFormat f;
  f.size = 52;
  double bars = host::textAdvance(f, "||");
  EXPECT_GT(bars, 5);
  f.size = 26;
  EXPECT_NEAR(host::textAdvance(f, "||") * 2, bars, 0.01);
  f.size = 52;
  EXPECT_NEAR(host::lineHeight(f), 52 * 1.117, 1.5);  // Liberation Sans: ascent + descent

  host::TextFormat v;
  v.font = host::Font::Verdana;
  v.size = 35;
  v.wrap = true;
  // The field holds the first word with 5 units to spare, so the second word must go to a line of
  // its own.
  v.width = host::textAdvance(v, "Classic") + 5;
  host::TextMetrics m = host::measureText(v, "Classic mode");
  ASSERT_EQ(m.lines.size(), 2u);
  EXPECT_NEAR(m.height, 2 * host::lineHeight(v), 1e-9);
  v.width = 10;  // a word wider than the field is split at characters
  EXPECT_GT(host::measureText(v, "Joystick").lines.size(), 2u);

  Bitmap b(200, 80);
  host::TextFormat w;
  w.size = 40;
  w.rgb = 0xFFFFFF;
  host::drawText(b, w, "Wg", 6, 6);
  // Asks for at least 100 full pixels of ink, enough to tell drawn text from a blank bitmap
  // without fixing the glyph shapes.
  EXPECT_GT(alphaSum(b), 255 * 100);
}

TEST(Picture, RendersSvgAndStandsInForMissingFiles) {
  host::Picture p = host::Picture::fromSvg(
      R"(<svg xmlns="http://www.w3.org/2000/svg" width="100" height="40"><rect x="0" y="0" width="50" height="40" fill="#ff0000"/></svg>)",
      "test", 1, 1);
  ASSERT_FALSE(p.isStandIn());
  EXPECT_EQ(p.width(), 100);
  EXPECT_EQ(p.height(), 40);
  Bitmap b(51, 21);
  // At half size the red rectangle ends near column 25, so column 10 is red and column 40 falls in
  // the empty right half of the picture.
  p.draw(b, host::Affine::translation(1, 1).then(host::Affine::scaling(0.5)));
  EXPECT_EQ(b.getPixel32(10, 10), 0xFFFF0000u);
  EXPECT_EQ(b.getPixel32(40, 10), 0u);

  host::Picture missing = host::Picture::fromFile("/nonexistent/none.svg", 400, 400);
  EXPECT_TRUE(missing.isStandIn());
  EXPECT_EQ(missing.width(), 400);
  Bitmap s(442, 442);
  missing.draw(s, host::Affine::translation(21, 21));
  EXPECT_GT(alphaAt(s, 221, 221), 0);
  EXPECT_EQ(alphaAt(s, 5, 5), 0);

  host::Picture broken = host::Picture::fromSvg("<svg this is not xml", "broken", 10, 10);
  EXPECT_TRUE(broken.isStandIn());
}
