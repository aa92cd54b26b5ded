#pragma once
// The bitmap font: the glyphs the texture pass bakes (render/bitmap_text.cpp) and drawText, which
// stamps tinted, scaled glyph quads into a batch. The world, the HUD and the menus all set their
// text with it; nothing is laid out by the font renderer at run time.
#include <cstdint>
#include <string>
#include <vector>

#include "gpu/display.h"

namespace wrendal {

struct TextureRecord;

// One glyph of the bitmap font.
struct Char {
  double w = 0;              // advance in design pixels (at size sz)
  double sz = 52;
  TextureRecord* t = nullptr;
  gpu::Image ii;             // pivot (6, 6): its position is the glyph cell's top-left
};

// What drawText measured: the drawn width and the height down to the last line's bottom.
struct TextExtent {
  double w = 0, h = 0;
};

// Where drawText puts a line against its x: starting there, centred on it, or ending there.
enum class TextAlign { left, centre, right };

// How drawText sets a text. Callers name only what differs, as in {.size = 11, .colour = 0xFFFFFF}.
struct TextStyle {
  double size = 12;            // glyph scale: size / 52
  uint32_t colour = 0x000000;  // tint of the white glyphs
  double alpha = 1;
  TextAlign align = TextAlign::left;  // wrapped text: each line by its own width
  double maxWidth = 2147483647;       // one line: cut where the pen reaches it; wrapped: the line width
  bool wrap = false;                  // break into lines after the last space that fits
};

struct BitmapFont {
  std::vector<Char> chars = std::vector<Char>(256);  // filled for 32..126
  double chsz = 52;     // design size of the font
  double chars_lh = 0;  // line height in design pixels

  // Stamps text into `batch`, set as `style` says. batch may be null: the text is then only
  // measured. The glyphs' images are moved to each place they are stamped at.
  TextExtent drawText(const std::string& text, gpu::QuadBatch* batch, double x, double y, const TextStyle& style = {});
};

}  // namespace wrendal
