#pragma once
// The game's embedded fonts and text rendered into bitmaps (cairo + FreeType, loaded by file path).
// "Arial" is Liberation Sans, "Verdana Bold" is DejaVu Sans Bold, "Avenir" is DejaVu Sans. A face
// whose file is missing falls back to cairo's own sans, with a log line.
#include <cstdint>
#include <string>
#include <vector>

#include "host/bitmap.h"

namespace host {

enum class Font { Arial, Verdana, Avenir };
enum class TextAlign { Left, Center, Right };

// A host text field's format. With wrap, lines break at spaces (a longer word at a character) to
// fit `width`; without it the text is one line. Alignment places each line inside the field's
// `width` when that is set, otherwise around x (x is the left edge, the centre or the right edge).
struct TextFormat {
  Font font = Font::Arial;
  double size = 12;
  uint32_t rgb = 0x000000;
  double alpha = 1;
  bool bold = false;
  TextAlign align = TextAlign::Left;
  bool wrap = false;
  double width = 0;
};

struct TextMetrics {
  double width = 0;   // widest line's advance
  double height = 0;  // lines × line height
  std::vector<std::string> lines;
};

// Loads the three faces; later calls return at once. Called by the start-up sequence, and on
// first use otherwise. False when some face fell back.
bool registerFonts();
// The file a face is loaded from.
std::string fontPath(Font f, bool bold);

// Advance width of `utf8` on one line.
double textAdvance(const TextFormat& fmt, const std::string& utf8);
// Ascent + descent of the face at fmt.size: the height of one rendered line.
double lineHeight(const TextFormat& fmt);
double fontAscent(const TextFormat& fmt);
// Lays the text out as the format says (wrapping included).
TextMetrics measureText(const TextFormat& fmt, const std::string& utf8);
// Draws the text with its box's top-left at (x, y), anti-aliased.
void drawText(Bitmap& bm, const TextFormat& fmt, const std::string& utf8, double x, double y);

}  // namespace host
