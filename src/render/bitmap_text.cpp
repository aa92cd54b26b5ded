// The bitmap font's glyphs: 95 white glyphs of "Arial" at 52 px, baked once by the texture pass
// (render/bitmap_font.cpp sets text with them).
#include <cmath>

#include "host/fonts.h"
#include "shell/main.h"

namespace wrendal {
namespace {

host::TextFormat glyphFormat() {
  host::TextFormat f;
  f.font = host::Font::Arial;
  f.size = 52;
  f.rgb = 0xFFFFFF;
  return f;
}

}  // namespace

void Main::makeFontGlyphs() {
  const host::TextFormat fmt = glyphFormat();
  std::string all;
  for (int c = 32; c <= 126; ++c) all += char(c);
  chars_lh = host::measureText(fmt, all).height;
  const double bars = host::textAdvance(fmt, "||");
  for (int c = 32; c <= 126; ++c) {
    // the advance between two bars includes the glyph's spacing against its neighbours
    double a = host::textAdvance(fmt, std::string("|") + char(c) + "|") - bars;
    const int w = int(std::ceil(a + 12)), h = int(std::ceil(chars_lh + 12));
    Char& ch = chars[size_t(c)];
    ch.sz = chsz;
    ch.w = w - (c == 32 ? 11 : 12);
    ch.t = prepareTexturePainted(
        [fmt, w, h, c] {
          host::Bitmap bm(w, h);
          host::drawText(bm, fmt, std::string(1, char(c)), 6, 6);
          return bm;
        },
        0, "char_" + std::to_string(c), true);
  }
}

void Main::makeGlyphImages() {
  for (int c = 32; c <= 126; ++c) {
    Char& ch = chars[size_t(c)];
    ch.ii = imageOf(ch.t);
    ch.ii.pivotX = ch.ii.pivotY = 6;
  }
}

}  // namespace wrendal
