// Setting text with the bitmap font: one line (cut at a width) or wrapped lines, each glyph
// struck twice.
#include "render/bitmap_font.h"

#include <algorithm>
#include <cmath>

namespace wrendal {

TextExtent BitmapFont::drawText(const std::string& text, gpu::QuadBatch* batch, double x, double y,
                                const TextStyle& style) {
  const double f = style.size / chsz;
  const double maxWidth = style.maxWidth;
  // only the printable ASCII glyphs exist; anything else is dropped before layout
  // one scratch list for every call: name labels are laid out every frame, and a frame of the
  // world allocates nothing
  static std::vector<Char*> cs;
  cs.clear();
  for (unsigned char c : text)
    if (c >= 32 && c <= 126) cs.push_back(&chars[c]);

  auto stamp = [&](Char* ch, double px, double py) {
    if (!batch) return;
    gpu::Image& ii = ch->ii;
    ii.x = float(px);
    ii.y = float(py);
    ii.setScale(float(f));
    ii.color = style.colour & 0xFFFFFF;
    ii.alpha = float(style.alpha);
    // twice at the same place: the double strike thickens the anti-aliased edges
    batch->addImage(ii);
    batch->addImage(ii);
  };

  TextExtent out;
  const double lh = chars_lh * f;
  if (!style.wrap) {
    double sum = 0;
    for (Char* ch : cs) sum += ch->w;
    double p = 0;
    if (style.align == TextAlign::centre) p = -sum * f / 2;
    else if (style.align == TextAlign::right) p = -sum * f;
    for (Char* ch : cs) {
      double px = x + p;
      p += ch->w * f;
      if (p >= maxWidth) break;  // cut: this glyph is not stamped
      out.w += ch->w * f;
      stamp(ch, px, y);
    }
    out.h = lh;
    return out;
  }

  // Measuring pass: a line breaks after the last space that still fitted; a word longer than the
  // line is split before the character that overflows.
  std::vector<size_t> breaks;
  double p = 0, q = 0, W = 0, pk = 0;
  bool haveK = false;
  size_t k = 0;
  // the line ends after the last space that fitted, or else before `at`, the pen then at `rest`
  auto breakLine = [&](size_t at, double rest) {
    W = std::max(W, q);
    if (haveK) {
      breaks.push_back(k);
      haveK = false;
      p = q = p - pk;
    } else {
      breaks.push_back(at);
      p = q = rest;
    }
  };
  for (size_t i = 0; i < cs.size(); ++i) {
    const double a = cs[i]->w * f;
    p += a;
    q += a;
    const bool space = cs[i] == &chars[32];
    if (space) {
      if (p - a > maxWidth) {
        breakLine(i + 1, 0);
      } else {
        haveK = true;
        k = i + 1;
        pk = p;
      }
    } else if (p > maxWidth) {
      breakLine(i, a);
    }
  }
  W = std::max(W, q);

  // Centred or right-aligned wrapping is not used by the game; it aligns each line by its width
  // without trailing spaces.
  auto lineShift = [&](size_t from) {
    if (style.align == TextAlign::left) return 0.0;
    size_t to = cs.size();
    for (size_t b : breaks)
      if (b > from) {
        to = b;
        break;
      }
    while (to > from && cs[to - 1] == &chars[32]) --to;
    double lw = 0;
    for (size_t i = from; i < to; ++i) lw += cs[i]->w * f;
    return style.align == TextAlign::centre ? -lw / 2 : -lw;
  };

  // Drawing pass: nothing is cut in wrap mode.
  double v = 0;
  p = lineShift(0);
  size_t nb = 0;
  for (size_t i = 0; i < cs.size(); ++i) {
    if (nb < breaks.size() && i == breaks[nb]) {
      v += lh;
      ++nb;
      p = lineShift(i);
    }
    stamp(cs[i], x + p, y + v);
    p += cs[i]->w * f;
  }
  out.w = W;
  out.h = v + lh;
  return out;
}

}  // namespace wrendal
